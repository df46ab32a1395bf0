#pragma once

#include <cstring>

// A library that most sessions never call is opened on its first use, not
// with the program: each library the program names is opened, relocated
// and bound before the first window, whether it is used or not.
namespace SharedLibrary {

// Opens the library by its soname (the file of the major version the
// program was built against) and keeps it open; null, with a log line
// beginning with what, when it cannot be opened.
void *open(const char *what, const char *soname);

// The address of a function or object in an opened library; null, with a
// log line, when the library has no such symbol.
void *symbol(void *library, const char *what, const char *name);

// As symbol, into a pointer of the symbol's own type (a function pointer
// from decltype of its declaration, or a pointer to the object); false when
// it is missing.
template<typename Pointer>
bool resolve(void *library, const char *what, const char *name, Pointer &out)
{
    void *address = library ? symbol(library, what, name) : nullptr;
    static_assert(sizeof out == sizeof address, "function and data pointers differ");
    std::memcpy(&out, &address, sizeof out);
    return address != nullptr;
}

} // namespace SharedLibrary
