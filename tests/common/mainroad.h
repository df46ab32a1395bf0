#pragma once

#include <QImage>
#include <QJsonArray>
#include <QRect>
#include <QString>
#include <QVector>

#include <functional>

class FakeService;
class TavoProcess;

// What the main road of the built program needs: the fake service's data for
// it, the timer actions the service accepted, and where the main form's
// parts are in a picture of the window (found by what their painters draw,
// since a person finds them by their looks too).
namespace MainRoad {

// Sets the first company's screenshot interval (seconds) and, with tasks >
// 0, makes the session's tasks that many open tasks of the signed-in user in
// the first project (the seed's backlog tasks, moved), so that every list of
// that project holds exactly them.
bool seed(FakeService &service, int screensIntervalSeconds, int tasks = 0);

// The accepted timer actions of one kind ("start", "stop", "activity",
// "screenshot", ...), oldest first.
QJsonArray timerLog(FakeService &service, const QString &action);
// Waits until at least count actions of that kind arrived; the last list.
QJsonArray waitForTimerLog(FakeService &service, const QString &action, int count, int timeoutMs);

// Bounding boxes of the blocks of one colour in area of image, left to
// right (Qt::Horizontal: blocks whose columns touch are one) or top to
// bottom (Qt::Vertical: blocks whose rows touch are one).
QVector<QRect> blocksOfColour(const QImage &image, QRgb colour, const QRect &area,
                              Qt::Orientation along = Qt::Horizontal);
// The most frequent colour in area other than those in except.
QRgb commonColour(const QImage &image, const QRect &area, const QVector<QRgb> &except);

// The start/stop button of the current-task bar: the largest block of one
// colour in the right half of the bar (the window's top band of
// barHeight pixels), other than white and the bar's own background; its
// fill in *fill.
QRect startStopButton(const QImage &window, int barHeight, QRgb *fill = nullptr);
// The task cards of the list, top to bottom: the blue stripe at the left
// edge of a card of an assigned task, from its top to its bottom.
QVector<QRect> taskStripes(const QImage &window);
// The discs of the projects without a logo in the projects pane (left of
// the first card's stripe), top to bottom.
QVector<QRect> projectDiscs(const QImage &window, const QRect &firstCard);

} // namespace MainRoad

// The main window of a running tavo, looked at and clicked as a person
// does, with the steps of the main road. Each step waits (60 s at most, for
// a busy machine) for its result on the screen and keeps the last picture
// it looked at as an artefact of the test; on failure errorString() says
// what did not show.
class RoadWindow
{
public:
    // Finds the program's main window; artefacts go under test.
    bool find(const TavoProcess &tavo, const QString &test);
    // Signs the seeded user in on the sign-in page of a program just
    // started, then finds the main window once the main form shows.
    bool signIn(TavoProcess &tavo, const QString &test);
    QString errorString() const { return m_error; }
    QPoint origin() const { return m_origin; }

    QImage grab() const;
    // Grabs the window until found says yes; keeps the last picture as
    // the artefact name.
    bool lookUntil(const QString &name, const std::function<bool(const QImage &)> &found,
                   QImage *image = nullptr, int timeoutMs = 60000);
    // A left click at a point of the window.
    bool click(const QPoint &inWindow) const;

    // Waits until the task list shows count cards (any when count < 0).
    bool waitForCards(int count, const QString &name, QVector<QRect> *cards,
                      QImage *image = nullptr);
    // Clicks card; the task is handed to the current-task bar once its
    // start button takes another colour than the disabled one.
    bool pickTask(const QRect &card, const QString &name);
    // Clicks the start button and, on the consent page that the first start
    // shows, "I agree, start the timer" (a button of the enabled button's
    // colour right of the red "I don't agree"); then waits for the running
    // bar (its background and the red stop button).
    bool startWithConsent(const QString &consentName, const QString &runningName);
    // Whether the bar shows a running timer now.
    bool isRunning() const;
    // Waits for the enabled start button (the consent was given), clicks it
    // and waits for the running bar.
    bool start(const QString &name);
    // Clicks the stop button and waits for the idle bar with the enabled
    // start button.
    bool stop(const QString &name);

    // The bar's colours while the timer runs.
    static constexpr QRgb RunningBar = 0xff1660a1;
    static constexpr QRgb StopButton = 0xffda0000;
    // The current-task bar's height at the default scale.
    static constexpr int BarHeight = 60;
    // Room for the task creator and three task cards below it.
    static constexpr int MinimumHeight = 960;

private:
    bool fail(const QString &what, const QString &name);
    void pointerOffTheButton() const;
    // The idle bar with the start button as it takes a click; m_button is
    // where the button is.
    bool startButtonShown(const QImage &picture, QRgb *fill);

    QString m_window;
    QString m_test;
    QPoint m_origin;
    QString m_error;
    QRect m_button;
    QRgb m_disabled = 0;
    QRgb m_enabled = 0;
};
