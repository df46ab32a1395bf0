#include "widgets/alphablur.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

namespace {

// The blur by its definition: three rounded box averages of half-width
// radius / 2 along each row, then three down each column, every read past
// an end taking the end value; the target repeats the last row and column.
QImage referenceBlur(const QImage &source, const QSize &targetSize, int radius)
{
    const QImage src = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = src.width();
    const int h = src.height();
    QVector<int> alpha(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            alpha[y * w + x] = qAlpha(src.pixel(x, y));
    const int k = std::max(0, radius / 2);
    const auto box = [k](QVector<int> line) {
        const int n = line.size();
        QVector<int> out(n);
        for (int i = 0; i < n; ++i) {
            int sum = 0;
            for (int j = i - k; j <= i + k; ++j)
                sum += line[std::clamp(j, 0, n - 1)];
            out[i] = (sum + (2 * k + 1) / 2) / (2 * k + 1);
        }
        return out;
    };
    for (int y = 0; k > 0 && y < h; ++y) {
        QVector<int> line = alpha.mid(y * w, w);
        line = box(box(box(line)));
        std::copy(line.begin(), line.end(), alpha.begin() + y * w);
    }
    for (int x = 0; k > 0 && x < w; ++x) {
        QVector<int> line(h);
        for (int y = 0; y < h; ++y)
            line[y] = alpha[y * w + x];
        line = box(box(box(line)));
        for (int y = 0; y < h; ++y)
            alpha[y * w + x] = line[y];
    }
    QImage target(targetSize, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < targetSize.height(); ++y)
        for (int x = 0; x < targetSize.width(); ++x)
            target.setPixel(x, y,
                            qRgba(0, 0, 0, alpha[std::min(y, h - 1) * w + std::min(x, w - 1)]));
    return target;
}

QImage noise(const QSize &size, quint32 seed)
{
    QImage image(size, QImage::Format_ARGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgba(0, 0, 0, int(random.bounded(256))));
    return image;
}

// A white rounded sheet on transparency, as the comment rows' shadows use.
QImage sheet(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(6.5, 4.5, size.width() - 13, size.height() - 12), 4, 4);
    return image;
}

} // namespace

class TestAlphaBlur : public QObject
{
    Q_OBJECT

private slots:
    void matchesDefinition_data();
    void matchesDefinition();
    void leavesTargetAloneWithoutSource();
};

void TestAlphaBlur::matchesDefinition_data()
{
    QTest::addColumn<QImage>("source");
    QTest::addColumn<QSize>("target");
    QTest::addColumn<int>("radius");
    QTest::newRow("noise, row shadow radius") << noise(QSize(61, 37), 1) << QSize(61, 37) << 9;
    QTest::newRow("noise, target larger") << noise(QSize(23, 17), 2) << QSize(40, 30) << 9;
    QTest::newRow("noise, target smaller") << noise(QSize(50, 40), 3) << QSize(35, 12) << 18;
    QTest::newRow("window wider than the image") << noise(QSize(5, 4), 4) << QSize(7, 6) << 14;
    QTest::newRow("one line, stretched down") << sheet(QSize(90, 1)) << QSize(80, 25) << 9;
    QTest::newRow("one column") << noise(QSize(1, 33), 5) << QSize(3, 33) << 6;
    QTest::newRow("one pixel") << noise(QSize(1, 1), 6) << QSize(4, 4) << 9;
    QTest::newRow("rounded sheet, odd radius") << sheet(QSize(120, 45)) << QSize(110, 35) << 7;
    QTest::newRow("radius 2, smallest window") << noise(QSize(19, 11), 7) << QSize(19, 11) << 2;
    QTest::newRow("radius 1 copies") << noise(QSize(13, 9), 8) << QSize(13, 9) << 1;
    QTest::newRow("opaque stays opaque") << [] {
        QImage image(30, 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        return image;
    }() << QSize(30, 20) << 9;
}

void TestAlphaBlur::matchesDefinition()
{
    QFETCH(QImage, source);
    QFETCH(QSize, target);
    QFETCH(int, radius);
    QImage blurred(target, QImage::Format_ARGB32_Premultiplied);
    blurred.fill(Qt::red);
    blurAlpha(source, blurred, radius);
    const QImage expected = referenceBlur(source, target, radius);
    for (int y = 0; y < target.height(); ++y) {
        for (int x = 0; x < target.width(); ++x) {
            if (blurred.pixel(x, y) != expected.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2): %3, expected %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(blurred.pixel(x, y), 8, 16)
                                     .arg(expected.pixel(x, y), 8, 16)));
        }
    }
}

void TestAlphaBlur::leavesTargetAloneWithoutSource()
{
    QImage blurred(8, 8, QImage::Format_ARGB32_Premultiplied);
    blurred.fill(Qt::red);
    blurAlpha(QImage(), blurred, 9);
    QCOMPARE(blurred.pixel(3, 3), QColor(Qt::red).rgba());
}

QTEST_MAIN(TestAlphaBlur)
#include "tst_alphablur.moc"
