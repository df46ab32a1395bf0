#pragma once

// A canvas for the annotation tests: the drawing canvas with its frame
// painted over a plain ground, its state opened up for checks, and input
// helpers that send the events a person's mouse would.

#include "capture_frame/drawer/drawer.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTest>

class TestCanvas : public Drawer
{
public:
    TestCanvas()
    {
        resize(400, 300);
        setMouseTracking(true);
    }

    QImage imageDisplay() override
    {
        QPixmap pixmap(size());
        pixmap.fill(QColor(0x50, 0x50, 0x50));
        QPainter painter(&pixmap);
        paintFrame(&painter);
        painter.end();
        return pixmap.toImage();
    }

    bool spaceHeld() const { return m_spaceHeld; }
    bool ctrlHeld() const { return m_ctrlHeld; }
    bool leftPressed() const { return m_leftPressed; }
    void setFrameMode(int mode) { m_mode = mode; }
    QPoint currentPoint() const { return m_currentPoint; }

    // Input as a person gives it.
    void press(const QPoint &p, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mousePress(this, button, mods, p);
    }
    void release(const QPoint &p, Qt::MouseButton button = Qt::LeftButton,
                 Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseRelease(this, button, mods, p);
    }
    void moveTo(const QPoint &p, Qt::MouseButtons buttons = Qt::LeftButton,
                Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QMouseEvent event(QEvent::MouseMove, p, mapToGlobal(p), Qt::NoButton, buttons, mods);
        QApplication::sendEvent(this, &event);
    }
    // A drag in steps of a few pixels.
    void drag(const QPoint &from, const QPoint &to, int steps = 10)
    {
        press(from);
        for (int i = 1; i <= steps; ++i)
            moveTo(from + (to - from) * i / steps);
        release(to);
    }
};
