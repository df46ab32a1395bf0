#include "capture_frame/captureoutputs.h"

#include "capture_frame/captureerrordialog.h"
#include "capture_frame/capturefiles.h"
#include "capture_frame/mediametadata.h"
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

CaptureOutputs::CaptureOutputs(CaptureErrorDialog *saveErrors, CacheManager *cache,
                               Settings *settings, QObject *parent)
    : QObject(parent)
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
