#pragma once

#include "platform/media/mediaplayer.h"

#include <QStringList>

// A player that plays nothing: it writes each call into a shared log and
// changes its state the way the real one does; the test reports the
// player's start, end and errors itself.
class FakePlayer : public MediaPlayer
{
public:
    FakePlayer(QObject *parent, QStringList *log)
        : MediaPlayer(parent)
        , m_log(log)
    { }

    void setFile(const QString &file) override
    {
        m_log->append(QStringLiteral("setFile"));
        m_fakeFile = file;
    }
    QString file() const override { return m_fakeFile; }
    void play() override
    {
        m_log->append(QStringLiteral("play"));
        if (m_state == PlayerState::Paused)
            resume();
    }
    void pause(bool on) override
    {
        m_log->append(on ? QStringLiteral("pause") : QStringLiteral("resume"));
        if (on && m_state == PlayerState::Playing) {
            m_state = PlayerState::Paused;
            emit paused(true);
        } else if (!on && m_state == PlayerState::Paused) {
            resume();
        }
    }
    void togglePause() override
    {
        m_log->append(QStringLiteral("togglePause"));
        if (m_state == PlayerState::Playing) {
            m_state = PlayerState::Paused;
            emit paused(true);
        } else if (m_state == PlayerState::Paused) {
            resume();
        }
    }
    void stop() override
    {
        m_log->append(QStringLiteral("stop"));
        end();
    }
    void setPosition(qint64 ms) override { m_log->append(QStringLiteral("seek %1").arg(ms)); }
    bool isPlaying() const override { return m_state != PlayerState::Stopped; }
    bool isPaused() const override { return m_state == PlayerState::Paused; }
    PlayerState state() const override { return m_state; }

    // What the back end reports.
    void begin()
    {
        m_state = PlayerState::Playing;
        emit started();
    }
    void end()
    {
        if (m_state == PlayerState::Stopped)
            return;
        m_state = PlayerState::Stopped;
        emit stopped();
    }
    void fail()
    {
        emit error(QStringLiteral("cannot decode"));
        end();
    }

private:
    void resume()
    {
        m_state = PlayerState::Playing;
        emit paused(false);
    }

    QStringList *m_log;
    QString m_fakeFile;
    PlayerState m_state = PlayerState::Stopped;
};
