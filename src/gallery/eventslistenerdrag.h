#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Watches every drag-leave event of the application while a drag out of
// window runs: when the pointer is outside the window, the window hides so
// that the drop can reach what lies below it. It never consumes an event;
// made a child of the drag, it ends with it.
class EventsListenerDrag : public QObject
{
    Q_OBJECT

public:
    EventsListenerDrag(QObject *parent, QWidget *window);
    ~EventsListenerDrag() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_window;
};
