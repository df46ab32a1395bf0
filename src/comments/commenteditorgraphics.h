#pragma once

#include "commentimagelabel.h"

#include <QString>

class FontelloButton;
class InlineVideo;
class QLabel;

// The picture of an attachment preview in the editor: hover buttons to
// delete the attachment or to add a caption, and a click that opens a
// picture in the full-screen image viewer or plays a video in place
// (InlineVideo), from where it goes full screen.
class CommentEditorGraphics : public CommentImageLabel
{
    Q_OBJECT

public:
    explicit CommentEditorGraphics(QWidget *parent = nullptr);

    void setVideoUrl(const QString &url);
    QString videoUrl() const { return address; }
    void showPlayIcon();
    void setBaseName(const QString &name) { baseName = name; }
    bool isVideo() const { return m_isVideo; }
    void updatePlayIcon(const QSize &size);

    FontelloButton *deleteButton() const { return m_deleteButton; }
    FontelloButton *captionButton() const { return m_captionButton; }
    QLabel *playIcon() const;
    InlineVideo *video() const { return m_video; }

signals:
    void closed();
    void caption();

public slots:
    void startPlay();
    void repeatPlay();
    void stopPlay();
    void displayFullScreen();
    void showPlayerControls();
    void hidePlayerControls();

protected:
    bool event(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeOverlays();

    InlineVideo *m_video = nullptr;
    QString address;
    QString baseName;
    FontelloButton *m_deleteButton;
    FontelloButton *m_captionButton;
    bool m_isVideo = false;
    bool captionOnFirstResize = true;
};
