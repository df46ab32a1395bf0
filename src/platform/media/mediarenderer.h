#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>

class MediaPlayer;

// The widget a MediaPlayer draws its picture into: the latest frame, scaled
// to fit with its aspect ratio kept and centred over the background colour.
class MediaRenderer : public QWidget
{
    Q_OBJECT

public:
    explicit MediaRenderer(QWidget *parent = nullptr);
    ~MediaRenderer() override;

    void setBackgroundColor(const QColor &color);
    QColor backgroundColor() const { return m_background; }
    // The latest frame; null before the first.
    QImage frame() const { return m_frame; }

    // Called by MediaPlayer::setRenderer.
    void attachTo(MediaPlayer *player) { m_player = player; }
    void showFrame(const QImage &frame);
    void clearFrame();

signals:
    void frameShown();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<MediaPlayer> m_player;
    QImage m_frame;
    QColor m_background = Qt::black;
};
