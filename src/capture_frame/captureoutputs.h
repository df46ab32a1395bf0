#pragma once

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QPixmap>

class CacheManager;
class CaptureErrorDialog;
class Settings;

// What becomes of a finished screenshot: a PNG file in the recordings
// folder (written off the GUI thread), a picture on the clipboard or a
// shared link's preview, and the gallery shown afterwards as the setting
// asks. The window renders the picture and closes; the end of a save is
// reported here, so it needs no window.
class CaptureOutputs : public QObject
{
    Q_OBJECT

public:
    // saveErrors outlives the windows (the process has one save-error dialog).
    CaptureOutputs(CaptureErrorDialog *saveErrors, CacheManager *cache, Settings *settings,
                   QObject *parent = nullptr);

    // The setting of the gallery after a screenshot, read before the window
    // closes.
    int galleryAfterScreenshot() const;
    // Writes picture as a new PNG in folder named after when; the notice or
    // the error dialog follows when the file is written.
    void save(const QImage &picture, const QString &folder, const QDateTime &when, int gallery);
    void copyToClipboard(const QPixmap &picture);
    void showLinkPreview();
    // Shows the gallery for the settings 2 and 3.
    static void showGalleryAfterScreenshot(Settings *settings, int setting);

private:
    CaptureErrorDialog *m_saveErrors;
    CacheManager *m_cache;
    Settings *m_settings;
};
