// What becomes of a screenshot: a PNG file in the recordings folder, a
// picture on the clipboard or a shared link. Each first enters the cache of
// recent screenshots and is uploaded from there.

#include "capture_frame/captureframe.h"

#include "capture_frame/capturefiles.h"
#include "capture_frame/mediametadata.h"
#include "capture_frame/selectiongeometry.h"
#include "core/globalhotkey.h"
#include "core/globals.h"
#include "core/settings.h"
#include "gallery/cachemanager.h"
#include "gallery/linkpreview.h"
#include "widgets/infodialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QFile>
#include <QFutureWatcher>
#include <QImageWriter>
#include <QPainter>
#include <QPointer>
#include <QtConcurrent>

namespace {

// The one save-error dialog of the process; a further error meanwhile is
// only logged. It has no parent, so it stays after the window has gone.
QPointer<InfoDialog> saveErrorDialog;

struct SaveResult
{
    QString path;
    QString error;
};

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

void CaptureFrame::showSaveError(const QString &path, const QString &error)
{
    const QString message = tr("Error saving screenshot to %1.\n\n%2").arg(path, error);
    qDebug().noquote() << message;
    if (saveErrorDialog)
        return;
    qInfo() << "CaptureFrame:: show error dialog";
    saveErrorDialog = new InfoDialog;
    saveErrorDialog->setText(message);
    saveErrorDialog->show();
}

void CaptureFrame::onScreenshotSave()
{
    if (m_mode == Recording)
        return;
    qDebug() << "CaptureFrame::onScreenshotSave";
    const Settings *settings = Globals::instance().settings();
    const QString folder = settings->recordingDir();
    const QDateTime now = QDateTime::currentDateTime();
    const int gallery = settings->galleryVisibleAfterScreenshot();
    const QImage picture = resultPixmap().toImage();
    closeAndReset();

    // Encoding and writing run off the GUI thread; the window may be gone
    // when they end.
    auto *watcher = new QFutureWatcher<SaveResult>(qApp);
    connect(watcher, &QFutureWatcher<SaveResult>::finished, qApp, [watcher, gallery] {
        const SaveResult result = watcher->result();
        watcher->deleteLater();
        if (result.error.isEmpty()) {
            qInfo() << "CaptureFrame: screenshot saved to" << result.path;
            emit Globals::instance().noticeRequested(tr("Screenshot saved"), result.path);
            showGalleryAfterScreenshot(gallery);
        } else {
            showSaveError(result.path, result.error);
        }
    });
    watcher->setFuture(QtConcurrent::run(writePng, picture, folder, now));
}

void CaptureFrame::onScreenshotToBuffer()
{
    if (m_mode == Recording)
        return;
    qInfo() << "CaptureFrame::screenshot to buffer";
    QApplication::clipboard()->setPixmap(resultPixmap(), QClipboard::Clipboard);
    emit Globals::instance().noticeRequested(tr("Screenshot copied"),
                                             tr("The picture is on the clipboard."));
    const int gallery = Globals::instance().settings()->galleryVisibleAfterScreenshot();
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
    Globals::instance().cacheManager()->push(renderSelection(m_selection), QRect());
    updateControls();
    m_renderingToCache = false;
}

void CaptureFrame::showGalleryAfterScreenshot(int setting)
{
    if (setting == 2 || setting == 3)
        emit Globals::instance().settings()->screenshotsManagerHotKey()->activated();
}

void CaptureFrame::onSharedLinkReady()
{
    closeAndReset();
    updateControls();
    updateCursor();
    auto *preview = new LinkPreview;
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->hide();
    preview->setLink(Globals::instance().cacheManager()->link());
    preview->showWindow();
}

void CaptureFrame::onShareError(const QString &error)
{
    updateControls();
    updateCursor();
    showHint(error, 0, 750, 0, true);
}
