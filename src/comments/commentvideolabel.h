#pragma once

#include "commentimagelabel.h"
#include "commentplayer.h"

#include <QDateTime>
#include <QRect>
#include <QString>

#include <memory>

class DisplayVideo;
class InlineVideo;
class QLabel;
class RoundedMaskTable;

// A video of the comment list: its thumbnail with rounded corners, a play
// icon and, while the mouse is over it before the first play, a badge with
// the duration. A click plays it in place (InlineVideo) with a compact bar
// whose full-screen button opens the full-screen viewer over the same
// player.
class CommentVideoLabel : public CommentImageLabel
{
    Q_OBJECT

public:
    CommentVideoLabel(const QString &fileUrl, qint64 authorId, const QDateTime &created,
                      QWidget *parent);
    explicit CommentVideoLabel(QWidget *parent = nullptr);
    ~CommentVideoLabel() override;

    void setVideo(const QString &fileUrl, qint64 authorId, const QDateTime &created);
    void setDurationText(const QString &text);
    void setFileName(const QString &name) { m_fileName = name; }
    // Corners of the mask: 1 top-left, 2 top-right, 4 bottom-left, 8
    // bottom-right; 0 keeps no mask. The next paint builds it anew.
    void setRoundedCorners(int corners);
    // Where the masks come from: shared by the labels of one list; without
    // one each label draws its own.
    void setMaskTable(std::shared_ptr<RoundedMaskTable> masks) { m_masks = std::move(masks); }
    // What makes the player on the first play; empty: the real one.
    void setPlayerFactory(CommentPlayerFactory factory);
    void setPlayIconSize(int size);

    InlineVideo *video() const { return m_video; }
    QString fileUrl() const;
    QString durationText() const { return m_durationText; }
    QLabel *durationLabel() const { return m_durationLabel; }
    bool isHovered() const { return m_hovered; }
    int roundedCorners() const { return m_roundedCorners; }
    // Where the duration badge sits in a label of that rectangle.
    QRect badgeRect(const QRect &label) const;

signals:
    void resetOnUpdate();

public slots:
    void startPlay();
    void repeatPlay();
    void stopPlay();
    // The viewer opened over the player, null before the first play.
    DisplayVideo *displayFullScreen();
    void showPlayerControls();
    void hidePlayerControls();

protected:
    bool event(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateMask();

    InlineVideo *m_video = nullptr;
    QLabel *m_durationLabel;
    QString m_durationText;
    bool m_hovered = false;
    qint64 m_authorId = -1;
    QDateTime m_created;
    QString m_fileName;
    QRect m_maskRect;
    int m_roundedCorners = 0;
    std::shared_ptr<RoundedMaskTable> m_masks;
};
