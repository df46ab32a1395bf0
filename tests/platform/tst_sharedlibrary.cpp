// The HTML parser's and the JPEG library are opened on their first use, not
// with the program; a library or symbol that is not there is a logged null,
// not a crash.
#include "logcapture.h"
#include "mappedlibrary.h"
#include "platform/html/htmldocument.h"
#include "platform/jpeg/stripjpegencoder.h"
#include "platform/sharedlibrary/sharedlibrary.h"

#include <QImage>
#include <QTest>

class TestSharedLibrary : public QObject
{
    Q_OBJECT

private slots:
    void openedOnFirstUse();
    void missingPieces_data();
    void missingPieces();
    void resolvesTyped();
};

void TestSharedLibrary::openedOnFirstUse()
{
    QVERIFY(!isMapped("/libgumbo.so"));
    QVERIFY(!isMapped("/libjpeg.so"));

    // Each of the parser's calls: parse, the known and the unknown tag's
    // name, an attribute, and the tree's release.
    {
        const html::HtmlDocument document = html::HtmlDocument::parse(
            QStringLiteral("<p class=\"x\">one <mytag>two</mytag></p>"));
        const QVector<html::HtmlNode> marked = document.body().elementsByClass(QStringLiteral("x"));
        QCOMPARE(marked.size(), 1);
        QCOMPARE(marked.first().tagName(), QStringLiteral("p"));
        QCOMPARE(marked.first().attribute(QStringLiteral("class")), QStringLiteral("x"));
        const QVector<html::HtmlNode> own = document.body().elementsByTag(QStringLiteral("mytag"));
        QCOMPARE(own.size(), 1);
        QCOMPARE(own.first().tagName(), QStringLiteral("mytag"));
        QCOMPARE(own.first().children().first().text(), QStringLiteral("two"));
    }
    QVERIFY(isMapped("/libgumbo.so"));
    QVERIFY(!isMapped("/libjpeg.so"));

    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(20, 120, 220));
    const QByteArray jpeg = StripJpegEncoder::encode(image, 80, 1);
    QVERIFY(jpeg.startsWith("\xff\xd8"));
    QVERIFY(isMapped("/libjpeg.so"));
    QImage decoded;
    QVERIFY(decoded.loadFromData(jpeg, "JPEG"));
    QCOMPARE(decoded.size(), image.size());
}

void TestSharedLibrary::missingPieces_data()
{
    QTest::addColumn<QByteArray>("soname");
    QTest::addColumn<QByteArray>("symbol");
    QTest::addColumn<QString>("logged");
    QTest::newRow("no library") << QByteArray("libtavo-no-such-library.so.1") << QByteArray("cos")
                                << QStringLiteral("test library: cannot load libtavo-no-such");
    QTest::newRow("no symbol") << QByteArray("libm.so.6") << QByteArray("tavo_no_such_symbol")
                               << QStringLiteral("test library: the library has no symbol "
                                                 "tavo_no_such_symbol");
}

void TestSharedLibrary::missingPieces()
{
    QFETCH(QByteArray, soname);
    QFETCH(QByteArray, symbol);
    QFETCH(QString, logged);
    LogCapture log;
    void *library = SharedLibrary::open("test library", soname.constData());
    double (*function)(double) = [](double x) {
        return x;
    };
    QVERIFY(!SharedLibrary::resolve(library, "test library", symbol.constData(), function));
    QVERIFY(!function);
    QVERIFY2(log.contains(logged), qPrintable(log.lines().join(QLatin1Char('\n'))));
    QCOMPARE(log.count(QStringLiteral("test library:")), 1);
}

void TestSharedLibrary::resolvesTyped()
{
    void *library = SharedLibrary::open("test library", "libm.so.6");
    QVERIFY(library);
    double (*cosine)(double) = nullptr;
    QVERIFY(SharedLibrary::resolve(library, "test library", "cos", cosine));
    QCOMPARE(cosine(0.0), 1.0);
}

QTEST_GUILESS_MAIN(TestSharedLibrary)
#include "tst_sharedlibrary.moc"
