#pragma once

#include "commentimagelabel.h"

#include <QString>

class FontelloButton;
class QLabel;

// The picture of an attachment preview in the editor: hover buttons to
// delete the attachment or to add a caption, a play icon for a video, and a
// click that opens a picture in the full-screen image viewer.
class CommentEditorGraphics : public CommentImageLabel
{
    Q_OBJECT

public:
    explicit CommentEditorGraphics(QWidget *parent = nullptr);

    void setVideoUrl(const QString &url) { address = url; }
    QString videoUrl() const { return address; }
    void showPlayIcon();
    void setBaseName(const QString &name) { baseName = name; }
    bool isVideo() const { return m_isVideo; }
    void updatePlayIcon(const QSize &size);

    FontelloButton *deleteButton() const { return m_deleteButton; }
    FontelloButton *captionButton() const { return m_captionButton; }
    QLabel *playIcon() const { return m_playIcon; }

signals:
    void closed();
    void caption();

public slots:
    void startPlay();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeOverlays();

    QLabel *m_playIcon;
    QLabel *m_overlay;
    QString address;
    QString baseName;
    FontelloButton *m_deleteButton;
    FontelloButton *m_captionButton;
    bool m_isVideo = false;
    bool captionOnFirstResize = true;
};
