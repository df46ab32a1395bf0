#pragma once

#include "gallery/viewerfiles.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <optional>

class ClickableLabel;
class QLabel;
class User;

// The base of the full-screen viewers: a frameless, always-on-top popup with
// a dark translucent background over the screen under the pointer (or a
// centred window half the screen high), the author's avatar and a caption of
// name and date in the top-left corner, a close and an optional download
// button in the top-right corner, and Escape to close (or first to leave
// the viewer's edit mode). It deletes itself when it closes and is the
// registered full-screen viewer while it exists.
class FullScreenDisplayBase : public QWidget
{
    Q_OBJECT

public:
    FullScreenDisplayBase(qint64 userId, const QDateTime &date, QWidget *parent, bool withDownload,
                          bool fullScreen);

    virtual bool isEditMode() const { return false; }
    void setBlockClose(bool block) { m_blockClose = block; }

    QLabel *avatarLabel() const { return m_avatarLabel; }
    QLabel *captionLabel() const { return m_captionLabel; }
    ClickableLabel *closeButton() const { return m_closeButton; }
    ClickableLabel *downloadButton() const { return m_downloadButton; }

    // What the viewer asks of the desktop and the disk: the desktop's own
    // dialogs, clipboard and files unless set (tests).
    const ViewerHooks &hooks() const { return m_hooks; }
    void setHooks(ViewerHooks hooks) { m_hooks = std::move(hooks); }

    // The date in company time: moved by the local offset less the
    // company's (minutes east of UTC; none without a company), shown at the
    // local offset.
    static QDateTime companyTime(const QDateTime &date, int localOffsetSeconds,
                                 std::optional<int> companyOffsetMinutes);
    // The caption's rich text; the name is shown literally.
    static QString captionHtml(const QString &name, const QDateTime &shownDate);

signals:
    void clicked();
    void downloadSig();
    void editMode(bool isEditMode);

public slots:
    void onDownloadClicked();
    void setAvatarOnline();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    ClickableLabel *makeButton(ushort glyph);
    void buildCaption(User *user);
    void onEscape();

    bool m_withDownload;
    qint64 m_userId;
    QLabel *m_avatarLabel;
    bool m_blockClose = false;
    QDateTime m_date;
    QLabel *m_captionLabel = nullptr;
    ClickableLabel *m_closeButton = nullptr;
    ClickableLabel *m_downloadButton = nullptr;
    ViewerHooks m_hooks = defaultViewerHooks();
};
