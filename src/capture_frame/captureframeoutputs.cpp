// What becomes of a screenshot: a PNG file in the recordings folder, a
// picture on the clipboard or a shared link. Each first enters the cache of
// recent screenshots and is uploaded from there; the window renders the
// picture and its CaptureOutputs takes it on.

#include "capture_frame/captureframe.h"

#include "capture_frame/captureoutputs.h"
#include "capture_frame/selectiongeometry.h"
#include "core/globals.h"
#include "core/settings.h"
#include "gallery/cachemanager.h"

#include <QDebug>
#include <QPainter>

void CaptureFrame::onScreenshotSave()
{
    if (m_mode == Recording)
        return;
    qDebug() << "CaptureFrame::onScreenshotSave";
    const QString folder = Globals::instance().settings()->recordingDir();
    const QDateTime now = QDateTime::currentDateTime();
    const int gallery = m_outputs->galleryAfterScreenshot();
    const QImage picture = resultPixmap().toImage();
    // Written off the GUI thread; the end is reported after the window has
    // closed, to what outlives it.
    m_outputs->save(picture, folder, now, gallery);
    closeAndReset();
}

void CaptureFrame::onScreenshotToBuffer()
{
    if (m_mode == Recording)
        return;
    qInfo() << "CaptureFrame::screenshot to buffer";
    m_outputs->copyToClipboard(resultPixmap());
    const int gallery = m_outputs->galleryAfterScreenshot();
    closeAndReset();
    showGalleryAfterScreenshot(gallery);
}

void CaptureFrame::shareScreenshot()
{
    captureSelectionToCache();
    Globals::instance().cacheManager()->requestSharedLink();
    showGalleryAfterScreenshot(Globals::instance().settings()->galleryVisibleAfterScreenshot());
}

QPixmap CaptureFrame::resultPixmap()
{
    selectPaintedObject();
    captureSelectionToCache();
    CacheManager *cache = Globals::instance().cacheManager();
    cache->requestPrivateLink();
    return cache->pixmap(0);
}

QPixmap CaptureFrame::renderSelection(const QRect &selection)
{
    const bool rendering = m_renderingToCache;
    m_renderingToCache = true;
    struct Mark
    {
        PainterObjectSharedPtr object;
        bool selected = false;
    };
    QVector<Mark> marks;
    for (const PainterObjectSharedPtr &object :
         {m_selectedObject, m_paintedObjects.isEmpty() ? nullptr : m_paintedObjects.last()}) {
        if (!object || (!marks.isEmpty() && marks.first().object == object))
            continue;
        marks.append({object, object->isSelected()});
        object->setHovered(false);
        object->setSelected(false);
    }
    if (m_hoveredObject) {
        m_hoveredObject->setHovered(false);
        m_hoveredObject->setSelected(false);
    }

    // Only the region is painted: nothing else is kept.
    const double dpr = devicePixelRatioF();
    const QRect device = SelectionGeometry::toDevicePixels(selection, dpr);
    QPixmap frame(device.size());
    frame.setDevicePixelRatio(dpr);
    frame.fill(Qt::black);
    {
        QPainter painter(&frame);
        painter.translate(-QPointF(device.topLeft()) / dpr);
        paintFrame(&painter);
    }
    for (const Mark &mark : qAsConst(marks))
        mark.object->setSelected(mark.selected);
    m_renderingToCache = rendering;
    return frame;
}

void CaptureFrame::captureSelectionToCache()
{
    m_renderingToCache = true;
    Globals::instance().cacheManager()->push(renderSelection(m_region.rect()), QRect());
    updateControls();
    m_renderingToCache = false;
}

void CaptureFrame::showGalleryAfterScreenshot(int setting)
{
    CaptureOutputs::showGalleryAfterScreenshot(Globals::instance().settings(), setting);
}

void CaptureFrame::onSharedLinkReady()
{
    closeAndReset();
    updateControls();
    updateCursor();
    m_outputs->showLinkPreview();
}

void CaptureFrame::onShareError(const QString &error)
{
    updateControls();
    updateCursor();
    showHint(error, 0, 750, 0, true);
}
