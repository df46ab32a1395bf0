#pragma once

#include "entities/requests/commentcreateattachmentapi.h"

#include <QFrame>
#include <QPointer>
#include <QString>

class FontelloButton;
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

    QProgressBar *progressBar() const { return m_progress; }
    FontelloButton *crossButton() const { return m_cross; }

signals:
    void cancelled();
    void hided(const QString &str);
    void resized();
    void lostFocus();
    void textChanged(const QString &text);

public slots:
    // Large files are shown on a scale of 0 to 1000.
    void uploadProgress(qlonglong bytesSent, qlonglong bytesTotal);
    void setUploadFinished(const QString &mime);
    void cancel();

private:
    QProgressBar *m_progress;
    QPointer<CommentCreateAttachmentAPI> m_request;
    int m_tileWidth;
    int m_index = -1;
    FontelloButton *m_cross;
};
