#include "encoderfixture.h"

#include "recording/screenshotencoder.h"

#include <QPainter>
#include <QRandomGenerator>

namespace encoderfixture {

QImage picture(const QSize &size, int index, bool noisy)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb((x * 255) / qMax(1, size.width()), (y * 255) / qMax(1, size.height()),
                           (index * 7) & 0xff);
    }
    if (noisy) {
        QRandomGenerator random {quint32(index)};
        for (int y = 0; y < size.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < size.width(); ++x)
                line[x] = random.generate() | 0xff000000u;
        }
    }
    QPainter painter(&image);
    const int block = qMax(2, size.width() / 8);
    painter.fillRect((index * 3) % qMax(1, size.width() - block), size.height() / 3, block, block,
                     Qt::white);
    return image;
}

void encodeFrames(ScreenshotEncoder &encoder, const QSize &size, int fps, int frames,
                  int firstIndex, bool noisy)
{
    for (int i = firstIndex; i < firstIndex + frames; ++i)
        encoder.encode(qint64(i) * 1000 / fps, picture(size, i, noisy));
}

} // namespace encoderfixture
