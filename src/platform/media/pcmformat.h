#pragma once

#include <QString>

// The layout of PCM samples: what a microphone is opened with and what the
// encoder resamples from. A plain value, so that the program can speak of
// formats without the sound library loaded.
class PcmFormat
{
public:
    enum SampleType { SignedInt, UnSignedInt, Float };
    enum Endian { BigEndian, LittleEndian };

    int sampleRate() const { return m_sampleRate; }
    void setSampleRate(int rate) { m_sampleRate = rate; }
    int channelCount() const { return m_channels; }
    void setChannelCount(int channels) { m_channels = channels; }
    // Bits per sample.
    int sampleSize() const { return m_sampleSize; }
    void setSampleSize(int bits) { m_sampleSize = bits; }
    SampleType sampleType() const { return m_sampleType; }
    void setSampleType(SampleType type) { m_sampleType = type; }
    Endian byteOrder() const { return m_byteOrder; }
    void setByteOrder(Endian order) { m_byteOrder = order; }
    QString codec() const { return m_codec; }
    void setCodec(const QString &codec) { m_codec = codec; }

    int bytesPerFrame() const { return m_sampleSize / 8 * m_channels; }

    bool operator==(const PcmFormat &other) const
    {
        return m_sampleRate == other.m_sampleRate && m_channels == other.m_channels
            && m_sampleSize == other.m_sampleSize && m_sampleType == other.m_sampleType
            && m_byteOrder == other.m_byteOrder && m_codec == other.m_codec;
    }
    bool operator!=(const PcmFormat &other) const { return !(*this == other); }

    // The format of every recording: 44100 Hz, 2 channels, 16-bit signed
    // little-endian samples, codec "audio/pcm".
    static PcmFormat recording()
    {
        PcmFormat f;
        f.setSampleRate(44100);
        f.setChannelCount(2);
        f.setSampleSize(16);
        f.setCodec(QStringLiteral("audio/pcm"));
        f.setByteOrder(LittleEndian);
        f.setSampleType(SignedInt);
        return f;
    }

private:
    int m_sampleRate = -1;
    int m_channels = -1;
    int m_sampleSize = -1;
    SampleType m_sampleType = SignedInt;
    Endian m_byteOrder = LittleEndian;
    QString m_codec;
};
