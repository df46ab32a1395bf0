#pragma once

#include "playercontrolsbase.h"

class QLabel;

// The video bar in two forms: the full bar (play, slider, times and a
// Share/Trim button that enableShare() brings in) and the compact bar (play,
// times over the slider, a full-screen button). The application style sheet
// styles its slider by this class name.
class VideoPlayerControls : public PlayerControlsBase
{
    Q_OBJECT

public:
    static constexpr int FullScreenGlyph = 0xF065;
    static constexpr ushort ShareGlyph = 0xE84F;

    VideoPlayerControls(QWidget *parent, bool full);

    void setPlayer(MediaPlayer *player) override;
    // Shows the Share/Trim button of a full bar; only the first call acts.
    void enableShare();
    // Whether the global cursor lies outside the visible panel.
    bool isCursorOutside() const;

    bool isFull() const { return m_full; }
    bool isTrimmedState() const { return m_trimmedState; }
    ClickableLabel *fullScreenButton() const { return m_fullScreenButton; }
    ClickableLabel *shareButton() const { return m_shareButton; }
    QLabel *positionLabel() const { return m_positionLabel; }
    QLabel *durationLabel() const { return m_durationLabel; }

    static QString shareText();

signals:
    void fullScreenRequested();
    void shareVideo();
    void trimVideo();

protected:
    void setIcon(ClickableLabel *button, int glyph) override;
    void setupLayout() override;
    void updatePositionText() override;
    void updateDurationText() override;

private:
    void layOutFull();
    void layOutCompact();
    void onShareClicked();

    ClickableLabel *m_fullScreenButton = nullptr;
    QLabel *m_positionLabel;
    QLabel *m_durationLabel;
    ClickableLabel *m_shareButton = nullptr;
    bool m_trimmedState = false;
    bool m_full;
};
