#pragma once

#include "platform/media/mediamodule.h"

class QMediaPlayer;

// One file played through Qt Multimedia's QMediaPlayer, its pictures taken
// from a video surface of its own.
class QtPlayerBackend : public PlayerBackend
{
public:
    QtPlayerBackend();
    ~QtPlayerBackend() override;

    void setListener(Listener *listener) override;
    void setMedia(const QUrl &url) override;
    void play() override;
    void pause() override;
    void stop() override;
    void setPosition(qint64 ms) override;
    qint64 position() const override;
    qint64 duration() const override;
    State state() const override;
    Status mediaStatus() const override;
    void setNotifyInterval(int ms) override;
    int notifyInterval() const override;
    QString errorString() const override;
    void retire(int ms) override;

private:
    class FrameSink;
    // Deletes the player once control is back in the event loop, and this
    // with it.
    void dispose();

    QMediaPlayer *m_player;
    FrameSink *m_sink;
    Listener *m_listener = nullptr;
    bool m_disposing = false;
};
