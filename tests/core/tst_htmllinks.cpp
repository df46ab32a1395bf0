#include "core/globals.h"
#include "core/htmllinks.h"
#include "core/lastfolder.h"

#include <QFile>
#include <QGuiApplication>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

class TestHtmlLinksAndLastFolder : public QObject
{
    Q_OBJECT

private slots:
    void links_data();
    void links();
    void linksFoundWhereRecorded_data();
    void linksFoundWhereRecorded();
    void lastFolder();
    void damagedLastFolderKeepsValue();
    void hubKeepsLinksPerItem();
};

using Expected = QList<std::tuple<int, QString, QString, bool>>;
Q_DECLARE_METATYPE(Expected)

void TestHtmlLinksAndLastFolder::links_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<Expected>("expected");
    QTest::newRow("after six characters") << "<p>Hello <a href=\"https://x.test/a\">link</a></p>"
                                          << Expected {{6, "https://x.test/a", "link", false}};
    QTest::newRow("two links")
        << "<a href='u1'>one</a> and <a class=\"mention\" href=\"u2\">two</a>"
        << Expected {{0, "u1", "one", false}, {8, "u2", "two", true}};
    QTest::newRow("no href") << "x<a class=\"tag\">t</a>" << Expected {{1, "", "t", true}};
    QTest::newRow("other attributes")
        << "<a target=\"_blank\" href=\"u\">t</a>" << Expected {{0, "u", "t", false}};
    QTest::newRow("text over a line break")
        << "<a href=\"u\">a\nb</a>" << Expected {{0, "u", "a\nb", false}};
    // The parser reads one anchor, its class value holding the rest up to
    // the double quote: the address is the one of the link shown.
    QTest::newRow("href inside a class value")
        << "<a class=\"x' href='https://evil.example/'>visible</a>\" "
           "href=\"https://good.example/\">visible</a>"
        << Expected {{0, "https://good.example/", "visible", true}};
    QTest::newRow("unquoted and upper-case attributes")
        << "ab<A HREF=https://x.test/?a=1&amp;b=2 class=k>t <b>u</b></A>"
        << Expected {{2, "https://x.test/?a=1&b=2", "t <b>u</b>", true}};
    QTest::newRow("anchor in a comment is no link")
        << "<!-- <a href=\"https://evil.example/\">x</a> -->y" << Expected {};
    QTest::newRow("entities count as one")
        << "a&amp;b <a href=\"u\">t</a>" << Expected {{4, "u", "t", false}};
    // The blank the anchor starts with collapses into the one before it.
    QTest::newRow("blank at the start of an anchor")
        << "see <a href=\"u\"> Tom</a> and <a href=\"v\">Jim</a>"
        << Expected {{4, "u", " Tom", false}, {12, "v", "Jim", false}};
    QTest::newRow("characters of two, three and four bytes")
        << QString::fromUtf8("\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80 <a href=\"u\">t</a> "
                             "\xc3\xbc<a href=\"v\">w</a>")
        << Expected {{5, "u", "t", false}, {8, "v", "w", false}};
    QTest::newRow("private-use characters in the text")
        << QString("\ue000&#xe001; <a href=\"u\">t</a> \ue002<a href=\"v\">w</a>")
        << Expected {{3, "u", "t", false}, {6, "v", "w", false}};
}

void TestHtmlLinksAndLastFolder::links()
{
    QFETCH(QString, html);
    QFETCH(Expected, expected);
    const HtmlLinkPositions links = splitHtmlLinks(html);
    QCOMPARE(links.size(), expected.size());
    for (const auto &[pos, url, text, hasClass] : expected) {
        QVERIFY2(links.contains(pos), qPrintable(QString::number(pos)));
        const CachedText &link = links[pos];
        QCOMPARE(link.url, url);
        QCOMPARE(link.text, text);
        QCOMPARE(link.hasClass, hasClass);
        QVERIFY(link.rects.isEmpty());
    }
}

void TestHtmlLinksAndLastFolder::linksFoundWhereRecorded_data()
{
    QTest::addColumn<QString>("html");
    QString paragraphs;
    QString list = "<ul>";
    for (int i = 0; i < 150; ++i) {
        paragraphs += QString("<p>%1 <a href=\"https://p.test/%1\">page %1</a>,  and "
                              "<b>more</b></p>")
                          .arg(i);
        list += QString("<li> <a href=\"https://l.test/%1\"> item %1</a> </li>").arg(i);
    }
    QTest::newRow("150 links in paragraphs") << paragraphs;
    QTest::newRow("150 links in list items") << list + "</ul>";
    QTest::newRow("blanks around links")
        << "a  <a href=\"u\">  b</a>  <a href=\"v\">b</a><br> <a href=\"w\">\n b</a>";
    QTest::newRow("lone surrogate before links")
        << QString("a") + QChar(0xd800) + " <a href=\"u\">b</a> \u00e9 <a href=\"v\">c</a>";
    QTest::newRow("link in a table") << "<table><tr><td>x</td><td> <a href=\"u\">y</a></td></tr>"
                                        "</table> <a href=\"v\">y</a>";
}

// Each link's text is where its record says it starts in the rendered
// document, whatever blanks, blocks and other links come before it.
void TestHtmlLinksAndLastFolder::linksFoundWhereRecorded()
{
    QFETCH(QString, html);
    const HtmlLinkPositions links = splitHtmlLinks(html);
    QTextDocument document;
    document.setHtml(html);
    QCOMPARE(links.size(), html.count("<a "));
    for (auto it = links.cbegin(); it != links.cend(); ++it) {
        const QTextCursor found = findLinkText(document, it.key(), it.value());
        QVERIFY2(!found.isNull(), qPrintable(it.value().url));
        QCOMPARE(found.selectionStart(), it.key());
    }
}

void TestHtmlLinksAndLastFolder::lastFolder()
{
    LastFolder folder;
    QVERIFY(folder.read().isEmpty());
    const QUrl a = QUrl::fromLocalFile("/home/user/Pictures");
    folder.write(a);
    QCOMPARE(LastFolder().read(), a);
    QCOMPARE(folder.read(), a);

    // Writing the value just read touches nothing.
    QFile::remove(LastFolder::filePath());
    folder.write(a);
    QVERIFY(!QFile::exists(LastFolder::filePath()));
    folder.write(QUrl::fromLocalFile("/tmp"));
    QCOMPARE(LastFolder().read(), QUrl::fromLocalFile("/tmp"));
}

void TestHtmlLinksAndLastFolder::damagedLastFolderKeepsValue()
{
    LastFolder folder;
    folder.write(QUrl::fromLocalFile("/srv/a"));
    QCOMPARE(folder.read(), QUrl::fromLocalFile("/srv/a"));
    QFile file(LastFolder::filePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("\x00\x00\x01", 3);
    file.close();
    QCOMPARE(folder.read(), QUrl::fromLocalFile("/srv/a"));
}

void TestHtmlLinksAndLastFolder::hubKeepsLinksPerItem()
{
    Globals &hub = Globals::instance();
    hub.parseHtmlLinks("c1", "<a href=\"u\">t</a>");
    hub.parseHtmlLinks("c2", "no links");
    hub.parseHtmlLinks("c1", "ab <a href=\"v\">w</a>");
    QCOMPARE(hub.htmlLinkCache().size(), 2);
    QCOMPARE(hub.htmlLinkCache()["c1"].keys(), QList<int> {3});
    QVERIFY(hub.htmlLinkCache()["c2"].isEmpty());
    hub.htmlLinkCache().clear();
}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Vantoral");
    QCoreApplication::setApplicationName("Tavo");
    TestHtmlLinksAndLastFolder test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_htmllinks.moc"
