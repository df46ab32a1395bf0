#pragma once

#include <QBasicTimer>
#include <QColor>
#include <QWidget>

// A ring of lines that turns while work is under way, with a fading trail
// behind the brightest line. It sits centred on its parent and is hidden
// while it does not turn; its timer runs only while it turns. With
// disableParent set, the parent is disabled from start() to stop().
class BusySpinner : public QWidget
{
    Q_OBJECT

public:
    explicit BusySpinner(QWidget *parent, bool centreOnParent = true, bool disableParent = true);

    // The geometry of the ring, in pixels.
    void setInnerRadius(int radius);
    void setLineLength(int length);
    void setLineWidth(int width);
    int innerRadius() const { return m_innerRadius; }
    int lineLength() const { return m_lineLength; }
    int lineWidth() const { return m_lineWidth; }

    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    int numberOfLines() const { return LineCount; }
    // Milliseconds between two steps of the ring.
    int stepInterval() const;

    bool isSpinning() const { return m_timer.isActive(); }

public slots:
    void start();
    void stop();

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    static constexpr int LineCount = 12;
    static constexpr double RevolutionsPerSecond = 1.0;

    void place();

    int m_innerRadius = 10;
    int m_lineLength = 10;
    int m_lineWidth = 2;
    QColor m_color = Qt::black;
    int m_step = 0;
    bool m_centreOnParent;
    bool m_disableParent;
    QBasicTimer m_timer;
};
