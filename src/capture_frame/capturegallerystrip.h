#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>

#include <functional>

class ScreenshotsView;
class StyledWidget;
class StyledWidget2;
class QWidget;

// The strip of recent screenshots along the bottom of the capture window,
// and the thin opener beneath it. The pointer entering the opener shows the
// strip (opened); 300 ms after the pointer left the strip it goes again,
// unless the pointer came back (closed). Both are children of the window
// given; the window places them and keeps the opener's visibility.
class CaptureGalleryStrip : public QObject
{
    Q_OBJECT

public:
    // Where the pointer is, in screen coordinates.
    using CursorSource = std::function<QPoint()>;

    static constexpr int HideDelayMs = 300;

    CaptureGalleryStrip(QWidget *window, CursorSource cursor);

    QWidget *strip() const;
    QWidget *opener() const;
    ScreenshotsView *view() const { return m_view; }

    // Lays both along the bottom of area (window coordinates), the strip
    // wide enough for its thumbnails.
    void place(const QRect &area);
    // Hides the thumbnails of the recent screenshots (one of them is being
    // edited).
    void hideThumbnails();

signals:
    void opened();
    void closed();

private:
    void open();
    void closeUnlessPointed();

    CursorSource m_cursor;
    StyledWidget *m_strip;
    StyledWidget2 *m_opener;
    ScreenshotsView *m_view;
};
