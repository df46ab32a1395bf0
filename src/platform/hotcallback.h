#pragma once

#include "platform/hotpath.h"

#include <new>
#include <type_traits>
#include <utility>

template<typename Signature> class HotCallback;

// A callback for the input hook's per-read path: a small function object (a
// lambda that captures a pointer or two by value) kept in place and called
// through one function pointer. std::function does the same, but its
// invoker is a template of the library's that lands among the program's
// ordinary code: each call from the hook's thread, which sleeps between
// reads, then touches a page of code of its own. This invoker is marked
// hot, so it joins the hook's other hot functions.
template<typename R, typename... Args> class HotCallback<R(Args...)>
{
public:
    HotCallback() = default;

    template<typename F,
             typename = std::enable_if_t<!std::is_same<std::decay_t<F>, HotCallback>::value>>
    HotCallback(F function) // not explicit: set from a lambda, as a std::function is
    {
        static_assert(sizeof(F) <= sizeof(m_storage) && alignof(F) <= alignof(void *),
                      "a HotCallback keeps a function object of two pointers at most");
        static_assert(std::is_trivially_copyable<F>::value
                          && std::is_trivially_destructible<F>::value,
                      "a HotCallback copies its function object as bytes");
        new (m_storage) F(function);
        m_call = &invoke<F>;
    }

    explicit operator bool() const { return m_call != nullptr; }

    R operator()(Args... args) const { return m_call(m_storage, std::forward<Args>(args)...); }

private:
    template<typename F> TAVO_HOT_PATH static R invoke(const unsigned char *storage, Args... args)
    {
        return (*std::launder(reinterpret_cast<const F *>(storage)))(std::forward<Args>(args)...);
    }

    alignas(void *) unsigned char m_storage[2 * sizeof(void *)] {};
    R (*m_call)(const unsigned char *, Args...) = nullptr;
};
