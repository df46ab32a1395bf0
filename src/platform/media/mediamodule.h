#pragma once

#include "pcmformat.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

// What the sound and video library (Qt Multimedia with its audio back ends
// and codecs: megabytes of code and relocations that a start without
// recording or playback does not need) does for the program. It is linked
// into lib/libtavo_media.so beside the program file, which the first use
// loads (medialibrary.h); programs that link it themselves register it.
// Everything here is declared in headers alone, so the library needs none
// of the program's own code.

// One opened microphone delivering PCM bytes in the format it was made
// with. Made, used and destroyed on the microphone thread.
class PcmSource
{
public:
    virtual ~PcmSource() = default;

    // Starts capturing; false when the input reports an error (error()).
    virtual bool start() = 0;
    // The input's error code (0: none).
    virtual int error() const = 0;
    // Everything captured since the last call.
    virtual QByteArray readAll() = 0;
    virtual int bufferSize() const = 0;
    virtual int periodSize() const = 0;
    virtual void stop() = 0;
};

// An audio input of the machine and whether it takes a given format.
struct AudioInput
{
    QString name;
    bool supportsFormat = false;
};

// How a voice message is encoded (values the recorder does not know are
// left to its defaults: -1 for the channels and the rate, 0 for the bit
// rate).
struct VoiceEncoding
{
    enum Quality { VeryLowQuality, LowQuality, NormalQuality, HighQuality, VeryHighQuality };
    enum Mode {
        ConstantQualityEncoding,
        ConstantBitRateEncoding,
        AverageBitRateEncoding,
        TwoPassEncoding
    };

    QString codec;
    int channelCount = -1;
    int sampleRate = -1;
    int bitRate = 0;
    Quality quality = NormalQuality;
    Mode mode = ConstantQualityEncoding;
};

// The library's sound recorder (voice messages), on the GUI thread.
class SoundRecorder
{
public:
    enum State { StoppedState, RecordingState, PausedState };

    virtual ~SoundRecorder() = default;
    // Called with each new state; empty: no calls.
    virtual void setStateListener(std::function<void(State)> listener) = 0;
    virtual QStringList supportedAudioCodecs() const = 0;
    virtual void setEncoding(const VoiceEncoding &encoding) = 0;
    virtual void setOutputLocation(const QUrl &location) = 0;
    virtual void record() = 0;
    virtual void stop() = 0;
    virtual State state() const = 0;
    virtual QString errorString() const = 0;
};

// The library's player of one file, on the GUI thread. Its reports go to
// the listener.
class PlayerBackend
{
public:
    enum State { StoppedState, PlayingState, PausedState };
    enum Status {
        UnknownMediaStatus,
        NoMedia,
        LoadingMedia,
        LoadedMedia,
        StalledMedia,
        BufferingMedia,
        BufferedMedia,
        EndOfMedia,
        InvalidMedia
    };

    class Listener
    {
    public:
        virtual void backendState(State state) = 0;
        virtual void backendPosition(qint64 position) = 0;
        virtual void backendStatus(Status status) = 0;
        virtual void backendDuration(qint64 duration) = 0;
        // code is never 0 (no error); errorString() tells.
        virtual void backendError(int code) = 0;
        // A decoded picture shows at ms (-1: unknown); true when the
        // picture itself is wanted, which then comes to frame().
        virtual bool acceptFrame(qint64 ms) = 0;
        virtual void frame(const QImage &picture) = 0;

    protected:
        virtual ~Listener() = default;
    };

    virtual ~PlayerBackend() = default;
    // Null: no more reports.
    virtual void setListener(Listener *listener) = 0;
    // An empty address unloads the file.
    virtual void setMedia(const QUrl &url) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual void setPosition(qint64 ms) = 0;
    virtual qint64 position() const = 0;
    virtual qint64 duration() const = 0;
    virtual State state() const = 0;
    virtual Status mediaStatus() const = 0;
    virtual void setNotifyInterval(int ms) = 0;
    virtual int notifyInterval() const = 0;
    virtual QString errorString() const = 0;
    // The owner goes while a file loads: the back end reports no more,
    // finishes that load (or gives up after ms) and then deletes itself.
    virtual void retire(int ms) = 0;
};

// The library's entry points.
struct MediaModule
{
    // The default input (an empty name without one) and every input in the
    // system's order, each with whether it takes format.
    AudioInput (*defaultInput)(const PcmFormat &format);
    QList<AudioInput> (*inputs)(const PcmFormat &format);
    // Whether the named input (the default one when it has that name, else
    // the first of that name) takes format; false when there is none.
    bool (*inputSupports)(const QString &device, const PcmFormat &format);
    // The named input (as above) opened for format; null without one.
    std::unique_ptr<PcmSource> (*openInput)(const QString &device, const PcmFormat &format);
    std::unique_ptr<SoundRecorder> (*createRecorder)();
    std::unique_ptr<PlayerBackend> (*createPlayer)();
};

// The C entry of lib/libtavo_media.so, which gives its entry points.
using MediaModuleEntry = const MediaModule *(*)();
constexpr const char *MediaModuleEntryName = "tavo_media_module";
