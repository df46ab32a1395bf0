#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QEvent>
#include <QObject>

#include <functional>

class QMouseEvent;
class QPaintEvent;
class QResizeEvent;

// Objects that call one function for one kind of event of another object,
// so a screen can react to a child's or the application's events without a
// subclass. Constructing one does not install it: the creator calls
// installEventFilter on the object to watch, which may differ from the
// parent. A function that returns true consumes the event. Each is removed
// from the watched object's filters when its parent destroys it.

// Every event of one type.
class EventFilter : public QObject
{
    Q_OBJECT

public:
    using Function = std::function<bool(QEvent *)>;
    EventFilter(QObject *parent, int eventType, Function function);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_type;
    Function m_function;
};

// Every event of one type, as a mouse event: the function gets null when
// the event of that type is no mouse event (a leave event, for example).
class MouseEventFilter : public QObject
{
    Q_OBJECT

public:
    using Function = std::function<bool(QMouseEvent *)>;
    MouseEventFilter(QObject *parent, int eventType, Function function);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_type;
    Function m_function;
};

class ResizeEventFilter : public QObject
{
    Q_OBJECT

public:
    using Function = std::function<bool(QResizeEvent *)>;
    ResizeEventFilter(QObject *parent, Function function);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Function m_function;
};

class PaintEventFilter : public QObject
{
    Q_OBJECT

public:
    using Function = std::function<bool(QPaintEvent *)>;
    PaintEventFilter(QObject *parent, Function function);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Function m_function;
};

// Every native event, installed on the event dispatcher.
class NativeEventFilter : public QAbstractNativeEventFilter
{
public:
    using Function = std::function<bool(const QByteArray &, void *, long *)>;
    explicit NativeEventFilter(Function function);
    ~NativeEventFilter() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, long *result) override;

private:
    Function m_function;
};
