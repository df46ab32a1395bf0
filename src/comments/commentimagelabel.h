#pragma once

#include <QLabel>
#include <QPixmap>
#include <QSize>

// A picture label that shows its picture scaled to its own width, never
// taller than the picture, with a pointing hand; a left click (press and
// release inside) emits clicked(). The base of the media labels of the
// comment list and of the editor's previews.
class CommentImageLabel : public QLabel
{
    Q_OBJECT

public:
    explicit CommentImageLabel(QWidget *parent = nullptr);

    void setImage(const QPixmap &pixmap);
    void updateScaledPixmap();
    QSize sizeHint() const override;
    QSize naturalPictureSize() const { return naturalSize; }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    QPixmap sourcePixmap;
    QSize naturalSize {-1, -1};
    bool pressed = false;
};
