#pragma once

#include "media/caps.h"
#include "media/fracfps.h"

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

class QScreen;
class QThread;
class PipewireScreenDevPrivate;

// One capture session over all screens. Live devices keep every screen's
// newest image and compose rectangles of the desktop on request; screenshot
// devices wait for every screen's first image and compose the desktop once.
class PipewireScreenDev : public QObject
{
    Q_OBJECT

public:
    enum State { Pending = 0, Running = 1, Failed = 2 };

    // A live device at fps frames per second; its session starts at once.
    PipewireScreenDev(int fps, std::function<bool()> isGnome, std::function<bool()> keepPipewire,
                      QObject *parent);
    // A screenshot device on a thread of its own. Waits while another
    // screenshot device is being set up.
    PipewireScreenDev(std::function<bool()> isGnome, std::function<bool()> keepPipewire);
    ~PipewireScreenDev() override;

    int state() const;
    FracFps fps() const;
    QString media() const;
    QStringList medias() const;
    QString description(const QString &media) const;
    int defaultStream(const QString &mimeType) const;
    Caps caps(int stream) const;
    QList<int> streams() const;
    static QRect virtualGeometry();

    // The whole desktop (screenshot mode); null when the device failed.
    QPixmap pixmap();
    // Replaces pixmap by the picture of rect (desktop coordinates). False
    // when the device failed; true otherwise, pixmap untouched until every
    // screen has delivered a frame. Callable from several threads at once.
    bool grabPixmap(QPixmap &pixmap, const QRect &rect);

signals:
    void mediasChanged(const QStringList &medias);
    void mediaChanged(const QString &media);
    void streamsChanged(const QList<int> &streams);
    void loopChanged(bool loop);
    void fpsChanged(const FracFps &fps);
    void sizeChanged(const QString &media, const QSize &size);
    void error(const QString &message);

public slots:
    void setFps(const FracFps &fps);
    void resetFps();
    bool init();
    bool uninit();
    void screenAdded(QScreen *screen);
    void screenRemoved(QScreen *screen);
    void srceenResized(int screen);

private slots:
    void sessionReady();
    void sessionFailed();

private:
    int m_state = Pending;
    std::function<bool()> m_isGnome;
    std::function<bool()> m_keepPipewire;
    PipewireScreenDevPrivate *d = nullptr;
    std::unique_lock<std::mutex> m_screenshotLock;
    QThread *m_thread = nullptr;

    void initialize(int fps, bool screenshot);
    void watchScreen(QScreen *screen, int index);

    friend class PipewireScreenDevPrivate;
};
