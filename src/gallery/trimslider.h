#pragma once

#include "platform/media/playerstate.h"

#include <QSlider>
#include <QString>

class ClickableLabel;

// The position slider of the media player with an optional trim mode: two
// handles on top of the slider choose the part of the video to keep, the
// playhead stays between them, and the parts outside are painted apart.
// Values are the player's positions in milliseconds.
class TrimSlider : public QSlider
{
    Q_OBJECT

public:
    explicit TrimSlider(Qt::Orientation orientation, QWidget *parent = nullptr);

    // Switches trim mode on; called once.
    void initTrimSlider();
    void emitTrimmedRange();
    void emitFullRange();
    // Puts both handles back at the ends.
    void resetTrim();

    bool isTrimmed() const { return m_trimmed; }
    ClickableLabel *leftHandle() const { return m_left; }
    ClickableLabel *rightHandle() const { return m_right; }
    // The slider value that the playhead's left edge at this pixel stands for.
    int valueAt(int pixel) const;
    int leftValue() const;
    int rightValue() const;
    int span() const { return m_span; }

public slots:
    void updateTrimPos(PlayerState state);
    void setValueTrim(int value);

signals:
    void trimmed(bool isTrimmed);
    void trimmedRange(qlonglong left, qlonglong right);
    void pause(bool pause);
    void play();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void dragLeft(int step);
    void dragRight(int step);
    void afterDrag(int value, bool moved);
    int handleWidth() const;

    ClickableLabel *m_left = nullptr;
    ClickableLabel *m_right = nullptr;
    bool m_trimmed = false;
    bool m_trimEnabled = false;
    int m_handleTop = 0;
    int m_handleHeight = 0;
    int m_sliderMax = 0;
    int m_playheadWidth = 1;
    int m_rightEnd = 1;
    int m_span = 1;
    int m_playheadExtent = 1;
    int m_barThickness = 1;
    PlayerState m_state = PlayerState::Stopped;
    QString m_accentStyle;
    QString m_whiteStyle;
};
