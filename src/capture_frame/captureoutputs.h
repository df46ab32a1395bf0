#pragma once

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QPixmap>

class CacheManager;
class CaptureState;
class CaptureWindowOps;
class CaptureErrorDialog;
class Settings;

// What becomes of a finished screenshot: a PNG file in the recordings
// folder (written off the GUI thread), a picture on the clipboard or a
// shared link's preview, and the gallery shown afterwards as the setting
// asks. Each first renders the region of the canvas, without selection
// marks, into the cache of recent screenshots, which uploads it. Save and
// copy close the window; the end of a save is reported to what outlives
// it.
class CaptureOutputs : public QObject
{
    Q_OBJECT

public:
    // saveErrors outlives the windows (the process has one save-error dialog).
    CaptureOutputs(CaptureState *state, CaptureWindowOps *ops, CaptureErrorDialog *saveErrors,
                   CacheManager *cache, Settings *settings, QObject *parent = nullptr);

    // Save, copy and share of the canvas's region; save and copy do nothing
    // while a recording runs.
    void saveScreenshot();
    void copyScreenshot();
    void shareScreenshot();
    // The region as shown enters the cache as its newest picture.
    void captureSelectionToCache();
    // The final picture, cached and uploaded privately on the way.
    QPixmap resultPixmap();
    // The region as shown, without selection marks, in device pixels.
    QPixmap renderSelection(const QRect &selection);
    // Set while the canvas paints for the cache: it leaves out its handles.
    bool isRenderingToCache() const { return m_renderingToCache; }
    // The cache's answers to a share: the link is there, or an error.
    void onSharedLinkReady();
    void onShareError(const QString &error);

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
    CaptureState *m_state;
    CaptureWindowOps *m_ops;
    bool m_renderingToCache = false;
    CaptureErrorDialog *m_saveErrors;
    CacheManager *m_cache;
    Settings *m_settings;
};
