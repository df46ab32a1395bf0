#include "capture_frame/capturerestorer.h"

#include "capture_frame/capturegallerystrip.h"
#include "capture_frame/captureoutputs.h"
#include "capture_frame/capturestate.h"
#include "capture_frame/capturetoolbars.h"
#include "capture_frame/capturewindowops.h"
#include "capture_frame/desktopfreezer.h"
#include "capture_frame/drawer/drawer.h"
#include "capture_frame/inputframesizelocker.h"
#include "capture_frame/regionselection.h"
#include "capture_frame/screenshotsbuttonmenu.h"
#include "gallery/cachemanager.h"
#include "widgets/uimetrics.h"

#include <QWidget>

CaptureRestorer::CaptureRestorer(CaptureState *state, CaptureWindowOps *ops, QWidget *window,
                                 CaptureOutputs *outputs, DesktopFreezer *freezer,
                                 CaptureToolBars *toolBars, CaptureGalleryStrip *galleryStrip,
                                 CacheManager *cache)
    : QObject(window)
    , m_state(state)
    , m_ops(ops)
    , m_window(window)
    , m_outputs(outputs)
    , m_freezer(freezer)
    , m_toolBars(toolBars)
    , m_galleryStrip(galleryStrip)
    , m_cache(cache)
{ }

void CaptureRestorer::restoreRecent(int index, const QRect &screen)
{
    if (index < 0 || index >= m_cache->size())
        return;
    restore(m_cache->pixmap(index), screen);
    m_galleryStrip->strip()->hide();
    const QRect region = m_state->region().rect();
    ScreenshotsButtonMenu *bar = m_toolBars->screenshotsBar();
    bar->move(region.left(), region.bottom() + px10);
    bar->show();
    bar->raise();
}

void CaptureRestorer::restore(const QPixmap &picture, const QRect &screen)
{
    RegionSelection &region = m_state->region();
    const bool chosen = m_state->mode() != CaptureState::SelectArea;
    // The work so far, kept in the cache below unless nothing was chosen.
    const QPixmap work = chosen ? m_outputs->renderSelection(region.rect()) : QPixmap();

    m_ops->clearObjects();
    region.setRect(
        m_freezer->showPicture(picture, m_window->size(), m_window->devicePixelRatioF(), screen));
    m_toolBars->sizeInput()->releaseLockAndSetSize(region.rect().size());

    if (chosen) {
        m_cache->push(work, work.rect());
    } else {
        m_ops->changeModeAfterRegionSelection();
        m_state->canvas()->updateCursor();
        m_ops->hideHint();
    }
    m_galleryStrip->hideThumbnails();
    m_ops->updateControls();
    m_window->update();
}
