#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

// The widget a MediaPlayer draws its picture into (the player holds it in a
// guarded pointer, so a renderer may go first): the latest frame, scaled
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

    void showFrame(const QImage &frame);
    void clearFrame();

signals:
    void frameShown();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_frame;
    QColor m_background = Qt::black;
};
