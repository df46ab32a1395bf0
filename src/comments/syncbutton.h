#pragma once

#include "widgets/clickablelabel.h"

#include <QBasicTimer>
#include <QPixmap>
#include <QSet>

class BaseAPI;

// A round icon button that shows two circular arrows while idle and a
// turning arc while any object it watches has work in flight. Watched
// objects report through enterAnimation() (work began) and exitAnimation()
// (work ended), identified as the signal's sender; the button turns from
// the first start until 100 ms after the last end, and is disabled while it
// turns. It watches the shared image downloader from the start.
//
// A watched object that is destroyed while its work is in flight counts as
// ended, and a request that ends in an authentication error too, so the
// button never stays disabled for good.
class SyncButton : public ClickableLabel
{
    Q_OBJECT

public:
    static constexpr int StepMs = 50;
    static constexpr int StopDelayMs = 100;

    explicit SyncButton(QWidget *parent = nullptr);

    // Watches a request: started() begins work, finished(), error() and
    // authenticationError() end it.
    void connectApi(BaseAPI *api);

    bool isAnimating() const { return m_rotationTimer.isActive(); }
    // The enabled state wanted while idle; applied at once when idle, at
    // the stop otherwise.
    void setEnabledState(bool enabled);
    void refreshIcon() { showStaticIcon(); }
    int angle() const { return m_angle; }
    // How many watched objects have work in flight.
    int runningCount() const { return m_runningSenders.size(); }

signals:
    void started();
    void finished();

public slots:
    void stopAnimation();
    void enterAnimation();
    void exitAnimation();

protected:
    void timerEvent(QTimerEvent *event) override;

private slots:
    void forgetSender(QObject *sender);

private:
    void showStaticIcon();
    void rotate();
    // Removes one sender; schedules the stop check when none is left.
    void removeSender(QObject *sender);

    QPixmap m_staticPixmap;
    QBasicTimer m_rotationTimer;
    int m_angle = 0;
    QSet<QObject *> m_runningSenders;
    bool m_enabledState = true;
};
