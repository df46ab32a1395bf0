#pragma once

#include <QObject>
#include <QString>

#include <functional>

class AnimatedLabel;
class QScreen;
class QWidget;

// The two captions of the capture window, children of it: the guidance hint
// and the tool hint. They take the same place near the top of the screen
// under the pointer, so only one shows at a time. It also keeps the two
// counters (in the settings group "ScreenshotMode") that retire the hints
// of region selection after they have been shown three times.
class CaptureCaptions : public QObject
{
    Q_OBJECT

public:
    // The screen a caption appears on: the one under the pointer.
    using ScreenSource = std::function<QScreen *()>;

    // What the guidance of region selection should do now.
    enum class SelectHint {
        Keep, // leave the caption as it is
        OfferLastArea, // "click now to select the last area"
        ClickAndDrag, // "click and drag to select"
        Hide,
    };

    CaptureCaptions(QWidget *window, ScreenSource screen);

    void show(const QString &text, int rollInMs, int displayMs, int rollOutMs, bool countdown);
    void showTool(const QString &text, int rollInMs, int displayMs, int rollOutMs, bool countdown);
    // The guidance hint slides out now; the tool hint stays.
    void rollDown();
    // The guidance hint goes at once.
    void hide();
    // Both captions go at once.
    void stop();
    bool toolHintShown() const;
    // The next hint for tool (a canvas drawing mode) unless one is shown;
    // without a tool (0) only once an object is selected, as it is about
    // moving it.
    void showNextToolHint(int tool, bool objectSelected);

    // For a pointer inside or outside the offered area (atStart: the window
    // has just opened); an offer shown is counted.
    SelectHint selectHint(bool inside, bool atStart);
    // The text of an offer or of the click-and-drag guidance; it names a
    // recording area when forRecording.
    static QString selectHintText(SelectHint hint, bool forRecording);
    // A region was chosen by clicking or dragging.
    void countClickDrag();

private:
    void start(AnimatedLabel *label, const QString &text, int rollInMs, int displayMs,
               int rollOutMs, bool countdown);
    static void saveCounter(const QString &key, int value);

    ScreenSource m_screen;
    AnimatedLabel *m_hintLabel;
    AnimatedLabel *m_toolHintLabel;
    int m_clickDragNotificationCount = 0;
    int m_hoverPrevAreaNotificationCount = 0;
    bool m_pointerInOfferedArea = false;
};
