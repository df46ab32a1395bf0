// The BGRX to YUV 4:2:0 conversion of the encoder, against libswscale's
// default BT.601 conversion and against known colours.

#include "recording/yuvconvert.h"

#include <QImage>
#include <QtTest>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace {

struct Planes
{
    QByteArray y, u, v;
    int strides[3];
    std::uint8_t *data[3];

    Planes(int width, int height)
        : y(width * height, '\0')
        , u(((width + 1) / 2) * ((height + 1) / 2), '\0')
        , v(u.size(), '\0')
        , strides {width, (width + 1) / 2, (width + 1) / 2}
        , data {reinterpret_cast<std::uint8_t *>(y.data()),
                reinterpret_cast<std::uint8_t *>(u.data()),
                reinterpret_cast<std::uint8_t *>(v.data())}
    { }
};

Planes convert(const QImage &image)
{
    Planes planes(image.width(), image.height());
    bgrxToYuv420p(image.constBits(), int(image.bytesPerLine()), image.width(), image.height(),
                  planes.data, planes.strides);
    return planes;
}

// A smooth picture: neighbouring pixels differ little, so the filters of
// libswscale and the 2 x 2 mean agree.
QImage gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                           qRgb(x * 255 / (width - 1), y * 255 / (height - 1),
                                (x + y) * 255 / (width + height - 2)));
    return image;
}

int maxDifference(const std::uint8_t *a, int aStride, const std::uint8_t *b, int bStride, int w,
                  int h)
{
    int most = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            most = std::max(most, std::abs(int(a[y * aStride + x]) - int(b[y * bStride + x])));
    return most;
}

} // namespace

class TestYuvConvert : public QObject
{
    Q_OBJECT

private slots:
    void colours_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("u");
        QTest::addColumn<int>("v");
        QTest::newRow("black") << QColor(Qt::black) << 16 << 128 << 128;
        QTest::newRow("white") << QColor(Qt::white) << 235 << 128 << 128;
        QTest::newRow("red") << QColor(Qt::red) << 81 << 90 << 240;
        QTest::newRow("green") << QColor(Qt::green) << 145 << 54 << 34;
        QTest::newRow("blue") << QColor(Qt::blue) << 41 << 240 << 110;
    }

    // Flat pictures of an odd size: every sample, the repeated last row and
    // column too, carries the colour's studio-range values.
    void colours()
    {
        QFETCH(QColor, colour);
        QFETCH(int, y);
        QFETCH(int, u);
        QFETCH(int, v);
        QImage image(5, 3, QImage::Format_RGB32);
        image.fill(colour);
        const Planes planes = convert(image);
        for (char c : planes.y)
            QCOMPARE(int(std::uint8_t(c)), y);
        QCOMPARE(planes.u.size(), 6);
        for (char c : planes.u)
            QCOMPARE(int(std::uint8_t(c)), u);
        for (char c : planes.v)
            QCOMPARE(int(std::uint8_t(c)), v);
    }

    // Chroma is the mean of its 2 x 2 block; luma stays per pixel.
    void chromaOfABlock()
    {
        QImage image(2, 2, QImage::Format_RGB32);
        image.setPixel(0, 0, qRgb(255, 0, 0));
        image.setPixel(1, 0, qRgb(0, 0, 255));
        image.setPixel(0, 1, qRgb(255, 0, 0));
        image.setPixel(1, 1, qRgb(0, 0, 255));
        const Planes planes = convert(image);
        QCOMPARE(int(std::uint8_t(planes.y.at(0))), 81);
        QCOMPARE(int(std::uint8_t(planes.y.at(1))), 41);
        QCOMPARE(int(std::uint8_t(planes.u.at(0))), (90 + 240 + 1) / 2);
        QCOMPARE(int(std::uint8_t(planes.v.at(0))), (240 + 110) / 2);
    }

    // Rows are converted many pixels at a time with a pixel-wise tail: any
    // two columns of a noisy picture come out as they do on their own. 61
    // columns take each step: 16 pixels (AVX2), 8 (SSE2), one at a time.
    void wideRowsLikeNarrow()
    {
        QImage image(61, 4, QImage::Format_RGB32);
        quint32 seed = 12345;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                seed = seed * 1103515245u + 12345u;
                image.setPixel(x, y, 0xff000000u | (seed >> 8));
            }
        const Planes whole = convert(image);
        for (int x = 0; x + 1 < image.width(); x += 2) {
            const Planes part = convert(image.copy(x, 0, 2, image.height()));
            for (int y = 0; y < image.height(); ++y)
                for (int dx = 0; dx < 2; ++dx)
                    QCOMPARE(whole.y.at(y * whole.strides[0] + x + dx), part.y.at(y * 2 + dx));
            for (int y = 0; y < image.height() / 2; ++y) {
                QCOMPARE(whole.u.at(y * whole.strides[1] + x / 2), part.u.at(y));
                QCOMPARE(whole.v.at(y * whole.strides[2] + x / 2), part.v.at(y));
            }
        }
    }

    void likeLibswscale_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1080p") << QSize(1920, 1080);
        QTest::newRow("even, small") << QSize(102, 76);
    }

    // On a smooth picture the result is libswscale's within one step, with
    // image rows padded beyond the width.
    void likeLibswscale()
    {
        QFETCH(QSize, size);
        const QImage wide = gradient(size.width() + 6, size.height());
        const QImage image = wide.copy(0, 0, size.width(), size.height());
        AVFrame *reference = av_frame_alloc();
        reference->format = AV_PIX_FMT_YUV420P;
        reference->width = size.width();
        reference->height = size.height();
        QCOMPARE(av_frame_get_buffer(reference, 0), 0);
        SwsContext *scaler = sws_getContext(size.width(), size.height(), AV_PIX_FMT_BGR0,
                                            size.width(), size.height(), AV_PIX_FMT_YUV420P,
                                            SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
        QVERIFY(scaler);
        const std::uint8_t *in[1] = {wide.constBits()};
        const int inStride[1] = {int(wide.bytesPerLine())};
        QCOMPARE(
            sws_scale(scaler, in, inStride, 0, size.height(), reference->data, reference->linesize),
            size.height());
        sws_freeContext(scaler);

        Planes planes(size.width(), size.height());
        bgrxToYuv420p(wide.constBits(), int(wide.bytesPerLine()), size.width(), size.height(),
                      planes.data, planes.strides);
        const int w = size.width();
        const int h = size.height();
        QVERIFY(maxDifference(planes.data[0], planes.strides[0], reference->data[0],
                              reference->linesize[0], w, h)
                <= 1);
        for (int p = 1; p < 3; ++p)
            QVERIFY2(maxDifference(planes.data[p], planes.strides[p], reference->data[p],
                                   reference->linesize[p], w / 2, h / 2)
                         <= 1,
                     qPrintable(QStringLiteral("plane %1").arg(p)));
        av_frame_free(&reference);
    }
};

QTEST_APPLESS_MAIN(TestYuvConvert)
#include "tst_yuvconvert.moc"
