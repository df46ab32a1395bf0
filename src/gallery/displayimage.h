#pragma once

#include "fullscreendisplaybase.h"

#include <QByteArray>
#include <QDateTime>
#include <QPixmap>
#include <QString>

#include <optional>

class BusySpinner;
class QKeyEvent;
class Selector;
struct JpgExif;

// The full-screen image viewer. On a URL (a comment attachment) it loads the
// picture (from the table of downloaded bytes, the image downloader's cache
// or a download), shows the author's caption and saves the downloaded file
// through its download button; a left press anywhere closes it. On a pixmap
// (a gallery screenshot) it lets the user mark a rectangle, and Ctrl+C
// copies, Ctrl+S saves as JPEG with its tags, the marked part or the whole
// picture; both close the viewer.
class DisplayImage : public FullScreenDisplayBase
{
    Q_OBJECT

public:
    // What a save of the picture on a pixmap writes.
    struct SaveInfo
    {
        QDateTime dateTime;
        QString software;
        QString description;
        QString fileName;
    };

    DisplayImage(const QString &url, qint64 userId, const QDateTime &date, QWidget *parent);
    DisplayImage(const QPixmap &pixmap, const QString &id, QWidget *parent);

    void setFileName(const QString &name) { m_fileName = name; }
    void setImage(const QPixmap &pixmap, const QString &id);
    bool isEditMode() const override;

    Selector *selector() const { return m_selector; }
    BusySpinner *spinner() const { return m_spinner; }
    QPixmap shownPixmap() const { return m_shownPixmap; }
    QPixmap fullPixmap() const { return m_fullPixmap; }
    QString imageId() const { return m_imageId; }

    // A copy or save key is being handled.
    bool isKeyBusy() const;
    // The downloaded bytes of a URL, empty when the table has none.
    static QByteArray cachedBytes(const QString &url);
    static void cacheBytes(const QString &url, const QByteArray &bytes);
    static void clearByteCache();
    // The total bytes the table keeps at most; the least recently used go
    // first.
    static constexpr int ByteCacheBudgetKiB = 64 * 1024;

    // Whether the selection marks a part of a label of labelSize.
    static bool isCropping(bool editing, const QRect &selection, const QSize &labelSize);
    static SaveInfo saveInfo(const QString &imageId, bool cropping, const QDateTime &now,
                             const std::optional<JpgExif> &record);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void buildCommon();
    void showPixmap(const QPixmap &pixmap);
    void saveDownloaded();
    void handleKey(QKeyEvent *event);
    bool cropping() const;
    QPixmap pictureToKeep() const;
    void copyKey();
    void saveKey();
    QPoint toSelector(const QPoint &pos) const;
    void setCursorIfChanged(const QCursor &cursor);

    Selector *m_selector = nullptr;
    BusySpinner *m_spinner = nullptr;
    QString m_fileName;
    QPixmap m_shownPixmap;
    QPixmap m_fullPixmap;
    QString m_imageId;
    // A copy or save is under way (its dialog runs events): the keys that
    // arrive meanwhile are ignored.
    bool m_keyBusy = false;
};
