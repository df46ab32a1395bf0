#pragma once

#include "capture_frame/controlsplacement.h"

#include <QObject>
#include <QRect>

#include <functional>
#include <optional>

class QHBoxLayout;
class QPushButton;
class QScreen;
class QWidget;
class StyledWidget;
class VideoRecIndicatorLabel;

// The corner controls of the capture window: Cancel and STOP (with its
// blinking dot) in one corner widget, and the invisible widget in the
// bottom corner that keeps the pointer's cursor an arrow. While a recording
// runs, pressing the corner widget or STOP stops it and the pointer over
// them shows a hand and a darker STOP.
class CaptureControls : public QObject
{
    Q_OBJECT

public:
    // recording tells whether the window records now.
    CaptureControls(QWidget *window, std::function<bool()> recording);

    StyledWidget *widget() const { return m_widget; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    StyledWidget *stopButton() const { return m_stopButton; }
    VideoRecIndicatorLabel *recIndicator() const { return m_recIndicator; }
    StyledWidget *cancelWidget() const { return m_cancelWidget; }

    // STOP's background opacity: 0.3 when a recording starts, 0.7 once faded.
    void setStopOpacity(double opacity);

    enum class Shown { Recording, Video, Screenshot, ScreenshotSelecting };
    // Which controls show for the window's state.
    void showFor(Shown state);
    // Puts the corner widget in corner position (0 top left, 1 top right,
    // 2 bottom left, 3 bottom right) of w, and the cursor widget at the
    // bottom left of the available area av (bottom right for position 2).
    void place(int position, const QRect &w, const QRect &av, bool video);
    // place on screen: the reference area is the available one (wide) or
    // the whole screen, mapped into the window; returns it (the gallery
    // strip lies along its bottom).
    QRect placeOn(QScreen *screen, int position, bool available, bool video);
    // Reads the desktop's work area again (at each opening and when the
    // screens change).
    void refreshWorkArea();
    // Where the controls may go on screen: its available area, narrowed to
    // the desktop's work area on the side of corner position when the
    // available area is as high as the screen.
    QRect availableGeometry(QScreen *screen, int position) const;

signals:
    void cancelClicked();
    // A press on the corner widget or STOP during a recording.
    void stopPressed();
    // The pointer left the corner widget (its style is back to rest).
    void left();

private:
    void installFilters();
    void setStopStyle(const QString &style);

    std::function<bool()> m_recording;
    StyledWidget *m_widget;
    QHBoxLayout *m_layout;
    QPushButton *m_cancelButton;
    StyledWidget *m_stopButton;
    VideoRecIndicatorLabel *m_recIndicator;
    StyledWidget *m_cancelWidget;
    double m_stopOpacity = 0;
    std::optional<ControlsPlacement::WorkArea> m_workArea;
};
