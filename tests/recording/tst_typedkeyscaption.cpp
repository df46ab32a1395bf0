#include "recording/typedkeyscaption.h"
#include "tracking/keymouseeventstracker.h"
#include "widgets/uimetrics.h"

#include "artefacts.h"

#include <QApplication>
#include <QTest>

class TestTypedKeysCaption : public QObject
{
    Q_OBJECT

    static QImage white(const QSize &size, double dpr)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        image.setDevicePixelRatio(dpr);
        return image;
    }

    // The rows and columns that the caption's box darkened.
    static QRect darkened(const QImage &image)
    {
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 200)
                    box |= QRect(x, y, 1, 1);
        return box;
    }

private slots:
    void shownFor400Ms()
    {
        TypedKeysCaption caption;
        QVERIFY(caption.currentText().isNull());
        QObject context;
        caption.subscribe(&context);
        emit KeyMouseEventsTracker::instance()->keyPressed(QStringLiteral("CTRL+S"));
        QCOMPARE(caption.currentText(), QStringLiteral("CTRL+S"));
        QTest::qWait(250);
        QCOMPARE(caption.currentText(), QStringLiteral("CTRL+S"));
        caption.keyPressed(QStringLiteral("A")); // a new press starts the time again
        QTest::qWait(250);
        QCOMPARE(caption.currentText(), QStringLiteral("A"));
        QTest::qWait(200);
        QVERIFY(caption.currentText().isNull());
    }

    void paints_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("dpr");
        QTest::addColumn<QString>("text");
        QTest::newRow("short") << QSize(640, 360) << 1.0 << QStringLiteral("CTRL+SHIFT+P");
        QTest::newRow("short, dpr 2") << QSize(640, 360) << 2.0 << QStringLiteral("ENTER");
        QTest::newRow("wider than the frame")
            << QSize(240, 160) << 1.0
            << QStringLiteral("a long run of typed words that cannot fit");
    }

    // A dark box of alpha 150 centred across, its bottom M(20) above the
    // frame's bottom, never wider than the frame.
    void paints()
    {
        QFETCH(QSize, size);
        QFETCH(double, dpr);
        QFETCH(QString, text);
        QImage image = white(size, dpr);
        TypedKeysCaption::paint(image, text, dpr);
        image.save(
            artefactPath(QStringLiteral("tst_typedkeyscaption"),
                         QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_') + ".png"));
        const QRect box = darkened(image);
        QVERIFY(!box.isEmpty());
        QVERIFY2(box.width() <= size.width(), qPrintable(QString::number(box.width())));
        // Logical coordinates: the painter works in them.
        const int bottom = int(size.height() / dpr - px20);
        QVERIFY2(qAbs(box.bottom() / dpr - bottom) <= 1.5,
                 qPrintable(QString::number(box.bottom())));
        QVERIFY(qAbs((box.left() + box.right()) / 2.0 / dpr - size.width() / 2.0 / dpr) <= 2);
        // Black of alpha 150 over white: 255 * (1 - 150 / 255) = 105.
        const QColor corner = image.pixelColor(box.left() + 1, box.bottom() - 1);
        QVERIFY2(qAbs(corner.red() - 105) <= 2, qPrintable(corner.name()));
        // White text inside.
        bool white = false;
        for (int x = box.left(); x <= box.right() && !white; ++x)
            white = qGray(image.pixel(x, box.center().y())) > 200;
        QVERIFY(white);
    }

    void nothingWithoutText()
    {
        QImage image = white(QSize(100, 80), 1.0);
        TypedKeysCaption::paint(image, QString(), 1.0);
        QVERIFY(darkened(image).isEmpty());
    }
};

QTEST_MAIN(TestTypedKeysCaption)
#include "tst_typedkeyscaption.moc"
