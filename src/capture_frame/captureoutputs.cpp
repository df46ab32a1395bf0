#include "capture_frame/captureoutputs.h"

#include "capture_frame/captureerrordialog.h"
#include "capture_frame/capturefiles.h"
#include "capture_frame/capturestate.h"
#include "capture_frame/capturewindowops.h"
#include "capture_frame/drawer/drawer.h"
#include "capture_frame/mediametadata.h"
#include "capture_frame/regionselection.h"
#include "capture_frame/selectiongeometry.h"
#include "core/globalhotkey.h"
#include "core/globals.h"
#include "core/settings.h"
#include "gallery/cachemanager.h"
#include "gallery/linkpreview.h"

#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QFile>
#include <QFutureWatcher>
#include <QImageWriter>
#include <QPainter>
#include <QtConcurrent>

namespace {

// The texts keep the capture window's translation context.

struct SaveResult
{
    QString path;
    QString error;
};

void reportSaveError(CaptureErrorDialog *saveErrors, const QString &path, const QString &error)
{
    const QString message
        = QCoreApplication::translate("CaptureFrame", "Error saving screenshot to %1.\n\n%2")
              .arg(path, error);
    qDebug().noquote() << message;
    saveErrors->show(message);
}

SaveResult writePng(const QImage &picture, const QString &folder, const QDateTime &when)
{
    CaptureFiles::Failure failure;
    std::unique_ptr<QFile> file
        = CaptureFiles::createNew(folder, when, QStringLiteral("png"), &failure);
    if (!file) {
        const QString path = CaptureFiles::countedName(folder, when, QStringLiteral("png"));
        return {path,
                failure == CaptureFiles::Failure::Folder
                    ? QCoreApplication::translate(
                        "CaptureFrame", "Output directory doesn't exist and cannot be created.")
                    : QCoreApplication::translate("CaptureFrame", "Saving image has failed.")};
    }
    QImageWriter writer(file.get(), "png");
    if (!writer.write(picture) || !file->flush()) {
        qWarning() << "CaptureFrame: writing" << file->fileName()
                   << "failed:" << writer.errorString() << file->errorString();
        file->close();
        file->remove();
        return {file->fileName(),
                QCoreApplication::translate("CaptureFrame", "Saving image has failed.")};
    }
    file->close();
    updateMediaMetadata(file->fileName());
    return {file->fileName(), QString()};
}

} // namespace

CaptureOutputs::CaptureOutputs(CaptureState *state, CaptureWindowOps *ops,
                               CaptureErrorDialog *saveErrors, CacheManager *cache,
                               Settings *settings, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_ops(ops)
    , m_saveErrors(saveErrors)
    , m_cache(cache)
    , m_settings(settings)
{ }

int CaptureOutputs::galleryAfterScreenshot() const
{
    return m_settings->galleryVisibleAfterScreenshot();
}

void CaptureOutputs::save(const QImage &picture, const QString &folder, const QDateTime &when,
                          int gallery)
{
    // The window that asked has closed and may be gone when the file is
    // written: the report needs only what outlives it.
    auto *watcher = new QFutureWatcher<SaveResult>(qApp);
    CaptureErrorDialog *saveErrors = m_saveErrors;
    Settings *settings = m_settings;
    connect(watcher, &QFutureWatcher<SaveResult>::finished, qApp,
            [watcher, gallery, saveErrors, settings] {
                const SaveResult result = watcher->result();
                watcher->deleteLater();
                if (result.error.isEmpty()) {
                    qInfo() << "CaptureFrame: screenshot saved to" << result.path;
                    emit Globals::instance().noticeRequested(
                        QCoreApplication::translate("CaptureFrame", "Screenshot saved"),
                        result.path);
                    showGalleryAfterScreenshot(settings, gallery);
                } else {
                    reportSaveError(saveErrors, result.path, result.error);
                }
            });
    watcher->setFuture(QtConcurrent::run(writePng, picture, folder, when));
}

void CaptureOutputs::copyToClipboard(const QPixmap &picture)
{
    QApplication::clipboard()->setPixmap(picture, QClipboard::Clipboard);
    emit Globals::instance().noticeRequested(
        QCoreApplication::translate("CaptureFrame", "Screenshot copied"),
        QCoreApplication::translate("CaptureFrame", "The picture is on the clipboard."));
}

void CaptureOutputs::showLinkPreview()
{
    auto *preview = new LinkPreview;
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->hide();
    preview->setLink(m_cache->link());
    preview->showWindow();
}

void CaptureOutputs::showGalleryAfterScreenshot(Settings *settings, int setting)
{
    if (setting == 2 || setting == 3)
        emit settings->screenshotsManagerHotKey()->activated();
}

void CaptureOutputs::saveScreenshot()
{
    if (m_state->mode() == CaptureState::Recording)
        return;
    qDebug() << "CaptureFrame::onScreenshotSave";
    const QString folder = m_settings->recordingDir();
    const QDateTime now = QDateTime::currentDateTime();
    const int gallery = galleryAfterScreenshot();
    const QImage picture = resultPixmap().toImage();
    // Written off the GUI thread; the end is reported after the window has
    // closed, to what outlives it.
    save(picture, folder, now, gallery);
    m_ops->closeAndReset();
}

void CaptureOutputs::copyScreenshot()
{
    if (m_state->mode() == CaptureState::Recording)
        return;
    qInfo() << "CaptureFrame::screenshot to buffer";
    copyToClipboard(resultPixmap());
    const int gallery = galleryAfterScreenshot();
    m_ops->closeAndReset();
    showGalleryAfterScreenshot(m_settings, gallery);
}

void CaptureOutputs::shareScreenshot()
{
    captureSelectionToCache();
    m_cache->requestSharedLink();
    showGalleryAfterScreenshot(m_settings, m_settings->galleryVisibleAfterScreenshot());
}

QPixmap CaptureOutputs::resultPixmap()
{
    m_state->canvas()->selectPaintedObject();
    captureSelectionToCache();
    m_cache->requestPrivateLink();
    return m_cache->pixmap(0);
}

QPixmap CaptureOutputs::renderSelection(const QRect &selection)
{
    Drawer *canvas = m_state->canvas();
    const bool rendering = m_renderingToCache;
    m_renderingToCache = true;
    struct Mark
    {
        PainterObjectSharedPtr object;
        bool selected = false;
    };
    QVector<Mark> marks;
    const QVector<PainterObjectSharedPtr> &objects = canvas->paintedObjects();
    for (const PainterObjectSharedPtr &object :
         {canvas->selectedObject(), objects.isEmpty() ? nullptr : objects.last()}) {
        if (!object || (!marks.isEmpty() && marks.first().object == object))
            continue;
        marks.append({object, object->isSelected()});
        object->setHovered(false);
        object->setSelected(false);
    }
    if (const PainterObjectSharedPtr hovered = canvas->hoveredObject()) {
        hovered->setHovered(false);
        hovered->setSelected(false);
    }

    // Only the region is painted: nothing else is kept.
    const double dpr = canvas->devicePixelRatioF();
    const QRect device = SelectionGeometry::toDevicePixels(selection, dpr);
    QPixmap frame(device.size());
    frame.setDevicePixelRatio(dpr);
    frame.fill(Qt::black);
    {
        QPainter painter(&frame);
        painter.translate(-QPointF(device.topLeft()) / dpr);
        canvas->paintFrame(&painter);
    }
    for (const Mark &mark : qAsConst(marks))
        mark.object->setSelected(mark.selected);
    m_renderingToCache = rendering;
    return frame;
}

void CaptureOutputs::captureSelectionToCache()
{
    m_renderingToCache = true;
    m_cache->push(renderSelection(m_state->region().rect()), QRect());
    m_ops->updateControls();
    m_renderingToCache = false;
}

void CaptureOutputs::onSharedLinkReady()
{
    m_ops->closeAndReset();
    m_ops->updateControls();
    m_state->canvas()->updateCursor();
    showLinkPreview();
}

void CaptureOutputs::onShareError(const QString &error)
{
    m_ops->updateControls();
    m_state->canvas()->updateCursor();
    m_ops->showHint(error, 0, 750, 0, true);
}
