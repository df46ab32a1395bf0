#pragma once

#include <QObject>
#include <QRect>

class CacheManager;
class CaptureState;
class CaptureWindowOps;
class CaptureGalleryStrip;
class CaptureOutputs;
class CaptureToolBars;
class DesktopFreezer;
class QPixmap;
class QWidget;

// A cached screenshot opened again in the capture window for editing: the
// work so far goes into the cache (unless no region was chosen yet), the
// annotations and their history go, the picture becomes the background
// centred on the screen the window opened on, and the region is the
// picture's rectangle.
class CaptureRestorer : public QObject
{
    Q_OBJECT

public:
    CaptureRestorer(CaptureState *state, CaptureWindowOps *ops, QWidget *window,
                    CaptureOutputs *outputs, DesktopFreezer *freezer, CaptureToolBars *toolBars,
                    CaptureGalleryStrip *galleryStrip, CacheManager *cache);

    // Restores picture (device pixels) centred on screen (window
    // coordinates).
    void restore(const QPixmap &picture, const QRect &screen);
    // The strip's entry at index, with the tool bar under it; an index
    // beyond the cache does nothing.
    void restoreRecent(int index, const QRect &screen);

private:
    CaptureState *m_state;
    CaptureWindowOps *m_ops;
    QWidget *m_window;
    CaptureOutputs *m_outputs;
    DesktopFreezer *m_freezer;
    CaptureToolBars *m_toolBars;
    CaptureGalleryStrip *m_galleryStrip;
    CacheManager *m_cache;
};
