#pragma once

#include <QTimer>
#include <QWidget>

// The red dot that blinks among the recording controls while a recording
// runs: shown 500 ms, hidden 500 ms, from start() until stop().
class VideoRecIndicatorLabel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kBlinkMs = 500;

    VideoRecIndicatorLabel(int size, QWidget *parent = nullptr);

    bool isDotVisible() const { return m_dotVisible; }
    bool isBlinking() const { return m_blinkTimer.isActive(); }

    void start();
    void stop();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer m_blinkTimer;
    bool m_dotVisible = true;
};
