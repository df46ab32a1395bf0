#pragma once

#include <QObject>

class QEvent;

// The application-wide event filter: reports every mouse-button press
// delivered to an object of the process (except the framework's internal
// top-level window objects), so that inline editors can finish when the user
// clicks elsewhere. Never stops an event. GUI thread only.
class AppEventFilter : public QObject
{
    Q_OBJECT

public:
    explicit AppEventFilter(QObject *parent = nullptr);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // event is the press itself, valid only while the signal is delivered:
    // connect directly.
    void mousePressed(QObject *watched, QEvent *event);
    // Declared for the main window; not emitted.
    void desktopWidgetMetaCall();
};
