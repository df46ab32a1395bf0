#include "microphonefixture.h"

#include "encoderfixture.h"
#include "mediatools.h"

#include "recording/screenshotencoder.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTest>

#include <cmath>

namespace microphonefixture {

int recordRealTime(ScreenshotEncoder &encoder, int leadMs, double seconds, int firstIndex)
{
    QTest::qWait(leadMs);
    if (firstIndex == 0)
        encoder.setStartTime(QDateTime::currentMSecsSinceEpoch());
    QElapsedTimer clock;
    clock.start();
    const QSize size(32, 32);
    int i = firstIndex;
    for (int n = 0; clock.elapsed() < qint64(seconds * 1000); ++n, ++i) {
        encoder.encode(qint64(i) * 100, encoderfixture::picture(size, i));
        QTest::qWait(int(qMax<qint64>(1, qint64(n + 1) * 100 - clock.elapsed())));
    }
    return i;
}

double soundLevel(const QString &file)
{
    const QByteArray pcm = mediatools::run(
        mediatools::ffmpegPath(),
        {"-v", "error", "-i", file, "-map", "0:a:0", "-f", "s16le", "-ac", "1", "-"});
    const auto *samples = reinterpret_cast<const qint16 *>(pcm.constData());
    const int count = pcm.size() / 2;
    if (count == 0)
        return 0;
    double sum = 0;
    for (int i = 0; i < count; ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / count) / 32768.0;
}

double streamDuration(const QString &file, const QString &stream)
{
    const QByteArray out
        = mediatools::run(mediatools::ffprobePath(),
                          {"-v", "error", "-select_streams", stream, "-show_entries",
                           "stream=duration", "-of", "csv=p=0", file});
    return out.trimmed().toDouble();
}

} // namespace microphonefixture
