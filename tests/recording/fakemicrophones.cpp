#include "fakemicrophones.h"

#include <QElapsedTimer>
#include <QMutexLocker>

#include <cmath>

namespace {

class ToneSource : public PcmSource
{
public:
    ToneSource(const PcmFormat &format, bool startFails, std::shared_ptr<std::atomic<int>> reads)
        : m_format(format)
        , m_startFails(startFails)
        , m_reads(std::move(reads))
    { }

    bool start() override
    {
        if (m_startFails)
            return false;
        m_clock.start();
        return true;
    }
    int error() const override { return m_startFails ? 1 : 0; }
    int bufferSize() const override { return 17640; }
    int periodSize() const override { return 3528; }
    void stop() override { }

    QByteArray readAll() override
    {
        ++*m_reads;
        const qint64 due = m_clock.nsecsElapsed() * m_format.sampleRate() / 1000000000;
        const int channels = m_format.channelCount();
        const int bytesPerSample = m_format.sampleSize() / 8;
        QByteArray bytes(int(due - m_produced) * m_format.bytesPerFrame(), '\0');
        char *out = bytes.data();
        for (; m_produced < due; ++m_produced) {
            const double phase = 2 * M_PI * 440.0 * double(m_produced) / m_format.sampleRate();
            const auto sample = qint16(std::lround(16000 * std::sin(phase)));
            for (int c = 0; c < channels; ++c) {
                memcpy(out, &sample, sizeof sample);
                out += bytesPerSample;
            }
        }
        return bytes;
    }

private:
    PcmFormat m_format;
    bool m_startFails;
    std::shared_ptr<std::atomic<int>> m_reads;
    QElapsedTimer m_clock;
    qint64 m_produced = 0;
};

} // namespace

bool FakeMicrophones::isFormatSupported(const QString &device, const PcmFormat &) const
{
    QMutexLocker lock(&m_mutex);
    ++m_formatChecks;
    if (formatChecksBeforeRefusal >= 0 && m_formatChecks > formatChecksBeforeRefusal)
        return false;
    return devices.contains(device) && !refusingFormat.contains(device);
}

std::unique_ptr<PcmSource> FakeMicrophones::createSource(const QString &device,
                                                         const PcmFormat &format)
{
    QMutexLocker lock(&m_mutex);
    m_opened << device;
    return std::make_unique<ToneSource>(format, startFails, reads);
}

QStringList FakeMicrophones::opened() const
{
    QMutexLocker lock(&m_mutex);
    return m_opened;
}
