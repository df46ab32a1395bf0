#pragma once

#include "playercontrolsbase.h"

#include <QColor>
#include <QLabel>
#include <QUrl>
#include <QVector>

#include <functional>

class QAction;

// The waveform of a voice message; a left release inside reports its x.
class AudioWaveLabel : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;

signals:
    void audioFormClicked(int position);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// The voice-message bar of the comments: a play button and a clickable
// waveform over the time texts; its slider is hidden. It carries a
// "Download" action that the owner shows among its own.
class AudioPlayerControlsAdv : public PlayerControlsBase
{
    Q_OBJECT

public:
    // Opens an address with the desktop; tests replace it.
    using UrlOpener = std::function<bool(const QUrl &url)>;
    void setUrlOpener(UrlOpener opener) { m_urlOpener = std::move(opener); }

    AudioPlayerControlsAdv(const QColor &foreground, const QColor &background,
                           QWidget *parent = nullptr);

    void setData(const QString &url, int durationMs, const QVector<int> &levels);
    void setPlayer(MediaPlayer *player) override;

    QLabel *timeLabel() const { return m_timeLabel; }
    QLabel *durationLabel() const { return m_durationLabel; }
    QLabel *noteLabel() const { return m_noteLabel; }
    AudioWaveLabel *waveLabel() const { return m_waveLabel; }
    QAction *downloadAction() const { return m_download; }
    qint64 audioDuration() const { return m_audioDuration; }
    // The bars drawn as played at the last redraw.
    int playedBars() const { return m_played; }

    // "mm:ss" of a message length.
    static QString lengthText(int durationMs);

protected:
    void setIcon(ClickableLabel *button, int glyph) override;
    void setupLayout() override;
    void updatePositionText() override;
    void updateDurationText() override;

private:
    void updateTexts();
    void showPlaying(bool playing);
    void seekToWave(int x);
    void download();

    QWidget *m_rightWidget;
    QLabel *m_timeLabel;
    QLabel *m_durationLabel;
    QString m_url;
    QLabel *m_noteLabel;
    qint64 m_audioDuration = 0;
    QVector<int> m_levels;
    QColor m_foregroundColor;
    QColor m_backgroundColor;
    AudioWaveLabel *m_waveLabel;
    QAction *m_download;
    int m_played = 0;
    UrlOpener m_urlOpener;
};
