// The window's side of the strip of recent screenshots: what its signals
// do, and reopening one of them for editing.

#include "capture_frame/captureframe.h"

#include "capture_frame/capturecontrols.h"
#include "capture_frame/capturetoolbars.h"
#include "capture_frame/desktopfreezer.h"

#include "capture_frame/capturegallerystrip.h"
#include "capture_frame/inputframesizelocker.h"
#include "capture_frame/screenshotsbuttonmenu.h"
#include "capture_frame/screenshotsview.h"
#include "core/globalhotkey.h"
#include "core/globals.h"
#include "core/screenhelpers.h"
#include "core/settings.h"
#include "gallery/cachemanager.h"
#include "widgets/uimetrics.h"

#include <QDebug>
#include <QPainter>
#include <QPushButton>

void CaptureFrame::createGalleryStrip()
{
    m_galleryStrip = new CaptureGalleryStrip(this, [] { return cursorPosition(); });
    connect(m_galleryStrip, &CaptureGalleryStrip::opened, this, [this] {
        if (!isVideo() && m_mode == SelectArea && m_controls->cancelButton()->isVisible())
            m_controls->cancelButton()->hide();
        updateControlsGeometry();
    });
    connect(m_galleryStrip, &CaptureGalleryStrip::closed, this,
            &CaptureFrame::updateControlsGeometry);
    ScreenshotsView *view = m_galleryStrip->view();
    connect(view, &ScreenshotsView::cancel, this, [this] {
        onCancel();
        emit Globals::instance().settings()->screenshotsManagerHotKey()->activated();
    });
    connect(view, &ScreenshotsView::clickedIdx, this, &CaptureFrame::onRecentClicked);
    connect(Globals::instance().cacheManager(), &CacheManager::reloadWebGallery, this,
            &CaptureFrame::loadFromWebGallery);
}

void CaptureFrame::placeGalleryStrip(const QRect &w)
{
    m_galleryStrip->place(w);
}

void CaptureFrame::loadFromWebGallery()
{
    m_galleryStrip->view()->load();
}

void CaptureFrame::onRecentClicked(int index)
{
    CacheManager *cache = Globals::instance().cacheManager();
    if (index < 0 || index >= cache->size())
        return;
    restoreImage(cache->pixmap(index));
    m_galleryStrip->strip()->hide();
    m_toolBars->screenshotsBar()->move(m_region.rect().left(), m_region.rect().bottom() + px10);
    m_toolBars->screenshotsBar()->show();
    m_toolBars->screenshotsBar()->raise();
}

void CaptureFrame::restoreImage(const QPixmap &pm)
{
    const double r = devicePixelRatioF();
    const QSize deviceSize(qRound(width() * r), qRound(height() * r));
    // The work so far, kept in the cache below unless nothing was chosen.
    const QPixmap work = m_mode != SelectArea ? renderSelection(m_region.rect()) : QPixmap();

    m_paintedObjects.clear();
    selectPaintedObject();
    hoverPaintedObject();
    m_undoStack.clear();

    QPixmap picture = pm;
    picture.setDevicePixelRatio(r);
    const QRect s = screenGeometry(m_screen).translated(-virtualDesktopGeometry().topLeft());
    const int w = qRound(pm.width() / r);
    const int h = qRound(pm.height() / r);
    const int x = (s.left() + s.right()) / 2 - (w - 1) / 2;
    const int y = (s.top() + s.bottom()) / 2 - (h - 1) / 2;
    m_region.setRect(QRect(x, y, w, h));
    m_toolBars->sizeInput()->releaseLockAndSetSize(QSize(w, h));

    QPixmap background(deviceSize);
    background.setDevicePixelRatio(r);
    if (width() != pm.width() || height() != pm.height())
        background.fill(Qt::black);
    qDebug() << "restoring pixmap" << pm << "@" << QPoint(x, y);
    {
        QPainter painter(&background);
        painter.drawPixmap(QPoint(x, y), picture);
    }
    m_freezer->setPicture(background);

    if (m_mode != SelectArea) {
        Globals::instance().cacheManager()->push(work, work.rect());
    } else {
        changeModeAfterRegionSelection();
        updateCursor();
        hideHint();
    }
    ScreenshotsView *view = m_galleryStrip->view();
    for (int i = 0; i < std::min(CacheManager::Capacity, view->count()); ++i)
        view->setRowHidden(i, true);
    updateControls();
    update();
}
