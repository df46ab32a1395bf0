#pragma once

#include "entities/requests/commentcreateattachmentapi.h"

#include <QFrame>
#include <QPixmap>
#include <QPointer>
#include <QString>

class FontelloButton;
class InteractiveViewer;
class QProgressBar;

// The tile of one attachment upload: a cross button that removes it and a
// bar with the file name that follows the upload. A tile destroyed while
// its upload still runs aborts it; the owner keeps the record and deletes
// the request.
class AttachWidget : public QFrame
{
    Q_OBJECT

public:
    // plain: the tile of a file attached below the text (the cross closes
    // it); otherwise the tile embedded in the text.
    AttachWidget(const QString &fileName, QPointer<CommentCreateAttachmentAPI> request,
                 QWidget *parent, bool plain);
    ~AttachWidget() override;

    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    void setTileWidth(int width);
    int tileWidth() const { return m_tileWidth; }
    // The text typed under the attachment; empty for a plain tile.
    void setCaption(const QString &caption);
    QString caption() const;
    QSize sizeHint() const override;

    InteractiveViewer *preview() const { return m_preview; }
    // The preview's size for a picture of that size (the stored interface
    // scale applied), and the tile's minimum height for that preview.
    static QSize previewSize(const QSize &picture, int scalePercent);
    static int minimumTileHeight(int previewHeight);
    QProgressBar *progressBar() const { return m_progress; }
    FontelloButton *crossButton() const { return m_cross; }

signals:
    void cancelled();
    void hided(const QString &str);
    void resized();
    void lostFocus();
    void textChanged(const QString &text);
    void pixmapDownloaded(const QPixmap &pixmap);

public slots:
    // Large files are shown on a scale of 0 to 1000.
    void uploadProgress(qlonglong bytesSent, qlonglong bytesTotal);
    void setUploadFinished(const QString &mime);
    void cancel();
    // Shows the uploaded picture (an empty baseName) or video in the
    // preview, from its medium rendition at thumbUrl.
    void updateVideo(const QString &url, const QString &thumbUrl,
                     const QString &baseName = QString());
    void setupPixmap(const QPixmap &pixmap);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QProgressBar *m_progress;
    QPointer<CommentCreateAttachmentAPI> m_request;
    InteractiveViewer *m_preview = nullptr;
    int m_tileWidth;
    int m_index = -1;
    FontelloButton *m_cross;
};
