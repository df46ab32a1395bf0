#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Runs a function once, after a top-level widget's window has been painted
// for the first time: work a window does not need for its first picture
// waits until that picture is on screen. A window that is not shown when the
// event loop next turns runs the function then; one that is shown but never
// exposed runs it after a second at the latest. The function does not run
// if the widget is deleted first.
class AfterFirstPaint : public QObject
{
    Q_OBJECT

public:
    static constexpr int LatestMs = 1000;

    static void run(QWidget *window, std::function<void()> function);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AfterFirstPaint(QWidget *window, std::function<void()> function);
    void check();
    void finish();

    QWidget *m_window;
    std::function<void()> m_function;
    bool m_done = false;
};
