#include "alphablur.h"

#include <QImage>
#include <QVector>

#include <algorithm>

namespace {

// Rounded division of every possible window sum by the window, looked up
// instead of divided per value.
QVector<quint8> divisionTable(int window)
{
    QVector<quint8> table(255 * window + 1);
    for (int sum = 0; sum < table.size(); ++sum)
        table[sum] = static_cast<quint8>((sum + window / 2) / window);
    return table;
}

// One box pass of half-width k along a line of n values, edges clamped.
void boxPass(const quint8 *in, int n, int k, quint8 *out, const quint8 *divide)
{
    int sum = 0;
    for (int i = -k; i <= k; ++i)
        sum += in[std::clamp(i, 0, n - 1)];
    // Clamped only where the window reaches past an end.
    const int inner = std::max(0, std::min(n, n - k - 1));
    int i = 0;
    for (; i < std::min(k, inner); ++i) {
        out[i] = divide[sum];
        sum += in[i + k + 1] - in[0];
    }
    for (; i < inner; ++i) {
        out[i] = divide[sum];
        sum += in[i + k + 1] - in[i - k];
    }
    for (; i < n; ++i) {
        out[i] = divide[sum];
        sum += in[n - 1] - in[std::clamp(i - k, 0, n - 1)];
    }
}

// The same pass down the columns of a w x h block, all columns at once, so
// that every step reads whole rows.
void columnPass(const quint8 *in, int w, int h, int k, quint8 *out, const quint8 *divide,
                QVector<int> &sums)
{
    sums.fill(0, w);
    int *sum = sums.data();
    for (int i = -k; i <= k; ++i) {
        const quint8 *row = in + std::clamp(i, 0, h - 1) * w;
        for (int x = 0; x < w; ++x)
            sum[x] += row[x];
    }
    for (int y = 0; y < h; ++y) {
        quint8 *target = out + y * w;
        for (int x = 0; x < w; ++x)
            target[x] = divide[sum[x]];
        const quint8 *leaving = in + std::clamp(y - k, 0, h - 1) * w;
        const quint8 *entering = in + std::clamp(y + k + 1, 0, h - 1) * w;
        for (int x = 0; x < w; ++x)
            sum[x] += entering[x] - leaving[x];
    }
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

    // Three passes along the rows, then three down the columns.
    const int k = std::max(0, radius / 2);
    if (k > 0) {
        const QVector<quint8> table = divisionTable(2 * k + 1);
        const quint8 *divide = table.constData();
        QVector<quint8> a(std::max(sw, sh));
        QVector<quint8> b(std::max(sw, sh));
        for (int y = 0; y < sh; ++y) {
            quint8 *line = alpha.data() + y * sw;
            boxPass(line, sw, k, a.data(), divide);
            boxPass(a.constData(), sw, k, b.data(), divide);
            boxPass(b.constData(), sw, k, line, divide);
        }
        QVector<quint8> scratch(sw * sh);
        QVector<int> sums;
        columnPass(alpha.constData(), sw, sh, k, scratch.data(), divide, sums);
        columnPass(scratch.constData(), sw, sh, k, alpha.data(), divide, sums);
        columnPass(alpha.constData(), sw, sh, k, scratch.data(), divide, sums);
        alpha.swap(scratch);
    }

    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(target.scanLine(y));
        const quint8 *from = alpha.constData() + std::min(y, sh - 1) * sw;
        for (int x = 0; x < width; ++x)
            row[x] = qRgba(0, 0, 0, from[std::min(x, sw - 1)]);
    }
}
