// The text browser: its height follows the content, links open only with
// web and mail schemes, and images come only from the web (through the
// shared image downloader) or from the program's own resources.
#include "widgetfixtures.h"

#include "comments/textbrowser.h"
#include "core/globals.h"
#include "entities/imagedownloader.h"
#include "heldpictureserver.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

using namespace WidgetFixtures;

namespace {

// Records the links the desktop would open.
class LinkRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened << url; }
};

QPixmap picture(const QColor &color)
{
    QPixmap pixmap(8, 6);
    pixmap.fill(color);
    return pixmap;
}

QByteArray png(const QColor &color)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture(color).save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TestTextBrowser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void heightFollowsContent();
    void links_data();
    void links();
    void imageSchemes_data();
    void imageSchemes();
    void downloadedImageArrives();
    void browserGoneBeforeTheImage();

private:
    LinkRecorder m_recorder;
    QTemporaryDir m_folder;
    const QStringList m_schemes {"http", "https", "mailto", "file", "ftp", "tavo"};
};

void TestTextBrowser::initTestCase()
{
    setUpInterface(15);
    for (const QString &scheme : m_schemes)
        QDesktopServices::setUrlHandler(scheme, &m_recorder, "open");
    QVERIFY(m_folder.isValid());
    QVERIFY(picture(Qt::red).save(m_folder.filePath("local.png")));
}

void TestTextBrowser::cleanupTestCase()
{
    for (const QString &scheme : m_schemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

void TestTextBrowser::heightFollowsContent()
{
    TextBrowser browser;
    QCOMPARE(browser.document()->documentMargin(), 0.0);
    QCOMPARE(browser.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(browser.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    const QMargins margins = browser.contentsMargins();
    // An empty document still holds one empty line.
    const int empty = browser.contentHeight() - margins.top() - margins.bottom();
    QVERIFY2(empty >= 0 && empty <= browser.fontMetrics().lineSpacing() + 2,
             qPrintable(QString::number(empty)));

    browser.setHtml("<p>" + QString("Start the timer on a task to track your time. ").repeated(8)
                    + "</p>");
    browser.resize(px300 * 2, 50);
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    const int wide = browser.height();
    QCOMPARE(wide, browser.contentHeight());
    QCOMPARE(browser.sizeHint().height(), wide);
    QVERIFY(wide > margins.top() + margins.bottom() + empty);

    browser.resize(px250, browser.height());
    QTRY_VERIFY(browser.height() > wide);
    QCOMPARE(browser.height(), browser.contentHeight());
    QCOMPARE(browser.verticalScrollBar()->value(), 0);
}

void TestTextBrowser::links_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("opened");

    QTest::newRow("https") << "https://tavo.example/help" << true;
    QTest::newRow("http") << "http://tavo.example/help" << true;
    QTest::newRow("mailto") << "mailto:support@tavo.example" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("ftp") << "ftp://tavo.example/x" << false;
    QTest::newRow("own scheme") << "tavo://quit" << false;
    QTest::newRow("relative") << "../secret.txt" << false;
}

// A real click on the link, as a user makes it.
void TestTextBrowser::links()
{
    QFETCH(QString, link);
    QFETCH(bool, opened);

    TextBrowser browser;
    browser.setHtml(
        QString("<a href=\"%1\">%2</a>").arg(link, QString("open this link ").repeated(4)));
    browser.resize(px300 * 2, 100);
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    if (!opened)
        QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression("TextBrowser: refused to open a link with the scheme"));
    m_recorder.opened.clear();
    const QPoint onLink(px10, browser.fontMetrics().height() / 2);
    QTest::mouseClick(browser.viewport(), Qt::LeftButton, Qt::NoModifier, onLink);
    QCOMPARE(m_recorder.opened, opened ? QList<QUrl> {QUrl(link)} : QList<QUrl>());
    QCOMPARE(browser.source(), QUrl()); // never navigated
}

void TestTextBrowser::imageSchemes_data()
{
    QTest::addColumn<bool>("imageLoading");
    QTest::addColumn<QString>("url"); // "%local" stands for a picture on disk
    QTest::addColumn<bool>("loaded");

    const QString web = "https://img.tavo.example/cached.png";
    QTest::newRow("web picture from the cache") << true << web << true;
    QTest::newRow("web picture, loading off") << false << web << false;
    QTest::newRow("local file") << true << "%local" << false;
    QTest::newRow("local file, loading off") << false << "%local" << false;
    QTest::newRow("relative path") << true << "local.png" << false;
    QTest::newRow("data address") << true << "data:image/png;base64,iVBORw0KGgo=" << false;
    QTest::newRow("own resource") << false << "qrc:/assets/images/arrow_cursor.png" << true;
}

void TestTextBrowser::imageSchemes()
{
    QFETCH(bool, imageLoading);
    QFETCH(QString, url);
    QFETCH(bool, loaded);

    if (url == "%local")
        url = QUrl::fromLocalFile(m_folder.filePath("local.png")).toString();
    ImageDownloader::insertPixmap("https://img.tavo.example/cached.png", picture(Qt::green));
    TextBrowser browser;
    if (imageLoading)
        browser.enableImageLoading();
    if (!loaded)
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("TextBrowser: refused to load a resource"));
    const QVariant resource = browser.loadResource(QTextDocument::ImageResource, QUrl(url));
    QCOMPARE(resource.isValid(), loaded);
    if (loaded)
        QVERIFY(!resource.value<QPixmap>().isNull() || !resource.value<QImage>().isNull()
                || !resource.toByteArray().isEmpty());
}

void TestTextBrowser::downloadedImageArrives()
{
    HeldPictureServer server(png(Qt::blue));
    const QString url = server.url("blue.png");
    TextBrowser browser;
    browser.enableImageLoading();
    browser.setHtml(QString("<img src=\"%1\" width=8 height=6>").arg(url));
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    QTRY_COMPARE(server.requests(), 1);
    server.release();
    QTRY_VERIFY(browser.document()->resource(QTextDocument::ImageResource, QUrl(url)).isValid());
    const QPixmap shown
        = browser.document()->resource(QTextDocument::ImageResource, QUrl(url)).value<QPixmap>();
    QCOMPARE(shown.toImage().pixelColor(1, 1), QColor(Qt::blue));

    // Now in the shared cache: a second browser gets it at once.
    TextBrowser second;
    second.enableImageLoading();
    QVERIFY(second.loadResource(QTextDocument::ImageResource, QUrl(url)).isValid());
    QCOMPARE(server.requests(), 1);
}

// The picture of a browser that is gone when the download ends is kept in the
// shared cache and goes to no one.
void TestTextBrowser::browserGoneBeforeTheImage()
{
    HeldPictureServer server(png(Qt::yellow));
    const QString url = server.url("yellow.png");
    QSignalSpy finished(Globals::instance().imageDownloader(), &ImageDownloader::urlFinished);
    auto browser = std::make_unique<TextBrowser>();
    browser->enableImageLoading();
    QVERIFY(!browser->loadResource(QTextDocument::ImageResource, QUrl(url)).isValid());
    QTRY_COMPARE(server.requests(), 1);
    browser.reset();
    server.release();
    QTRY_COMPARE(finished.size(), 1);
    QPixmap cached;
    QVERIFY(ImageDownloader::findPixmap(url, cached));
}

QTEST_MAIN(TestTextBrowser)
#include "tst_textbrowser.moc"
