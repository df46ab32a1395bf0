#pragma once

#include <QPointer>
#include <QWidget>

class ClickableLabel;
class MediaPlayer;
class TrimSlider;

// The common part of the player control bars: a play/pause button and a
// position slider with trim handles over one media player, the position and
// duration, and the time texts. The visible bar is the inner panel
// controlsWidget(), the only item of the bar's own layout. The bar never
// owns the player; the owner keeps it alive while the bar is bound to it.
class PlayerControlsBase : public QWidget
{
    Q_OBJECT

public:
    static constexpr int PlayGlyph = 0xF04B;
    static constexpr int PauseGlyph = 0xF04C;

    explicit PlayerControlsBase(QWidget *parent = nullptr);
    ~PlayerControlsBase() override;

    // Binds the bar to the player; once per player.
    virtual void setPlayer(MediaPlayer *player);

    // ms as the bar shows it: never past the duration, with hours in time
    // mode 2 or from an hour on.
    QString timeText(qint64 ms) const;

    qint64 position() const { return m_position; }
    qint64 duration() const { return m_duration; }
    int timeMode() const { return m_timeMode; }
    // The glyph the play button shows.
    int playGlyph() const { return m_glyph; }
    QWidget *controlsWidget() const { return m_controlsWidget; }
    ClickableLabel *playButton() const { return m_playButton; }
    TrimSlider *slider() const { return m_slider; }

signals:
    void currentPositionChanged(qlonglong position);
    void playStopRequested();
    void trimmed(bool trimmed);

public slots:
    void setDuration(qlonglong duration);
    void setPosition(qlonglong pos);
    void onStoppedAt(qlonglong milliseconds);
    void onStarted();
    void setPaused(bool on);
    void enableTrimmed();
    void resetTrim();
    void sliderMoved(int pos);

protected:
    virtual void setIcon(ClickableLabel *button, int glyph) = 0;
    // The common tail of every bar's layout; overrides call it last.
    virtual void setupLayout();
    virtual void updatePositionText() = 0;
    virtual void updateDurationText() = 0;

    void showGlyph(int glyph);
    // Puts the panel into the bar's own layout.
    void takePanel();

    QWidget *m_controlsWidget;
    ClickableLabel *m_playButton;
    TrimSlider *m_slider;
    qint64 m_position = 0;
    qint64 m_duration = 0;
    int m_timeMode = 1;

private:
    int m_glyph = PlayGlyph;
};
