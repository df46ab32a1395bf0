#include "alphablur.h"

#include <QImage>
#include <QVector>

#include <algorithm>

namespace {

// One box pass of half-width k over n values read with stride `step`,
// edges clamped; results go to out (contiguous).
void boxPass(const quint8 *in, int n, int step, int k, quint8 *out)
{
    const int window = 2 * k + 1;
    int sum = 0;
    for (int i = -k; i <= k; ++i)
        sum += in[std::clamp(i, 0, n - 1) * step];
    for (int i = 0; i < n; ++i) {
        out[i] = static_cast<quint8>((sum + window / 2) / window);
        const int leaving = std::clamp(i - k, 0, n - 1);
        const int entering = std::clamp(i + k + 1, 0, n - 1);
        sum += in[entering * step] - in[leaving * step];
    }
}

// Three passes along a line of n values; a and b are scratch space.
void blurLine(quint8 *values, int n, int step, int k, QVector<quint8> &a, QVector<quint8> &b)
{
    a.resize(n);
    b.resize(n);
    boxPass(values, n, step, k, a.data());
    boxPass(a.constData(), n, 1, k, b.data());
    boxPass(b.constData(), n, 1, k, a.data());
    for (int i = 0; i < n; ++i)
        values[i * step] = a[i];
}

} // namespace

void blurAlpha(const QImage &source, QImage &target, int radius)
{
    const int width = target.width();
    const int height = target.height();
    if (width <= 0 || height <= 0 || source.isNull() || source.width() <= 0)
        return;
    const QImage src = source.format() == QImage::Format_ARGB32_Premultiplied
        ? source
        : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);

    // Blurred over the whole source, so that what lies beyond the target's
    // edges still reaches into it.
    const int sw = src.width();
    const int sh = src.height();
    QVector<quint8> alpha(sw * sh);
    for (int y = 0; y < sh; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        for (int x = 0; x < sw; ++x)
            alpha[y * sw + x] = static_cast<quint8>(qAlpha(row[x]));
    }

    const int k = std::max(0, radius / 2);
    if (k > 0) {
        QVector<quint8> a;
        QVector<quint8> b;
        for (int y = 0; y < sh; ++y)
            blurLine(alpha.data() + y * sw, sw, 1, k, a, b);
        for (int x = 0; x < sw; ++x)
            blurLine(alpha.data() + x, sh, sw, k, a, b);
    }

    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(target.scanLine(y));
        const quint8 *from = alpha.constData() + std::min(y, sh - 1) * sw;
        for (int x = 0; x < width; ++x)
            row[x] = qRgba(0, 0, 0, from[std::min(x, sw - 1)]);
    }
}
