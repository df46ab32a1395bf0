#pragma once

#include <QMutex>

struct AVFormatContext;
struct AVPacket;

// The output file as the encoder thread and the microphone thread share
// it: every packet write holds the one mutex, and a closed gate (before the
// trailer is written) takes no more packets.
class MuxerGate
{
public:
    explicit MuxerGate(AVFormatContext *context);

    // Interleaves and writes the packet (taking its data). Returns 0 or the
    // libav error; a closed gate drops the packet and returns 0. The first
    // failure is kept.
    int write(AVPacket *packet);
    void close();
    // Drops every later packet of that stream (a track that stopped late).
    void closeStream(int streamIndex);
    // 0 while every write succeeded.
    int firstError() const;

private:
    mutable QMutex m_mutex;
    AVFormatContext *m_context;
    int m_firstError = 0;
    quint64 m_closedStreams = 0;
};
