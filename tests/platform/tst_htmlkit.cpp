#include "platform/html/htmldocument.h"
#include "platform/html/safehtml.h"
#include "platform/html/safetextdocument.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QUrl>

using namespace html;

// Records every resource the base document is asked for and what the safe
// loader gave for it.
class RecordingSafeDocument : public SafeTextDocument
{
public:
    QList<QUrl> asked;
    QList<bool> given;

protected:
    QVariant loadResource(int type, const QUrl &name) override
    {
        const QVariant value = SafeTextDocument::loadResource(type, name);
        asked.append(name);
        given.append(value.isValid());
        return value;
    }
};

class TestHtmlKit : public QObject
{
    Q_OBJECT

private slots:
    void outerHtmlIsTheWrittenSource_data();
    void outerHtmlIsTheWrittenSource();
    void findsByClassAndTag();
    void nullNodesAnswerNothing();
    void deepNestingStaysBounded();
    void whitelist_data();
    void whitelist();
    void safeDocumentLoadsOnlyResources_data();
    void safeDocumentLoadsOnlyResources();
};

void TestHtmlKit::outerHtmlIsTheWrittenSource_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("outer");
    QTest::newRow("non-ASCII before and inside")
        << "é😀<div data-uid=\"a\">ü<b>x</b></div>"
        << "div" << 0 << "<div data-uid=\"a\">ü<b>x</b></div>";
    QTest::newRow("second block") << "<div>a</div>\n<div class='x'>ж<br />b</div>tail"
                                  << "div" << 1 << "<div class='x'>ж<br />b</div>";
    QTest::newRow("void element") << "<p>a<hr />b</p>"
                                  << "hr" << 0 << "<hr />";
    QTest::newRow("end tag missing") << "<div>abc"
                                     << "div" << 0 << "<div>abc";
    QTest::newRow("implied end") << "<ul><li>one<li>two</ul>"
                                 << "li" << 0 << "<li>one";
    QTest::newRow("made-up body") << "x<div>y</div>"
                                  << "body" << 0 << "x<div>y</div>";
    QTest::newRow("upper-case tags") << "<DIV Class=A>t</DIV>"
                                     << "div" << 0 << "<DIV Class=A>t</DIV>";
}

void TestHtmlKit::outerHtmlIsTheWrittenSource()
{
    QFETCH(QString, source);
    QFETCH(QString, tag);
    QFETCH(int, which);
    QFETCH(QString, outer);
    const HtmlDocument document = HtmlDocument::parse(source);
    QVERIFY(document.isValid());
    const QVector<HtmlNode> found = document.root().elementsByTag(tag);
    QVERIFY(found.size() > which);
    const HtmlNode node = found.at(which);
    QCOMPARE(node.outerHtml(), outer);
    // Where it starts in the source (UTF-16), and its content without its
    // own tags.
    QCOMPARE(source.mid(node.sourceOffset(), outer.size()), outer);
    const QString inner = node.innerHtml();
    QVERIFY2(outer.contains(inner), qPrintable(inner));
    if (tag == "div" && which == 0 && outer.endsWith("</div>"))
        QCOMPARE(inner, outer.mid(outer.indexOf('>') + 1).chopped(6));
}

void TestHtmlKit::findsByClassAndTag()
{
    const HtmlDocument document = HtmlDocument::parse(
        "<div class='Wrap one' data-uid='u'><img class=' bu-image\tx' data-id='7'>"
        "<span class='WRAP'>s</span><span class='wrapper'></span></div><p>tail</p>");
    const HtmlNode body = document.body();
    QCOMPARE(body.tagName(), QString("body"));
    const QVector<HtmlNode> blocks = body.childElements();
    QCOMPARE(blocks.size(), 2);
    const HtmlNode block = blocks.first();
    // The node itself counts, names compare without case, whole words only.
    const QVector<HtmlNode> wraps = block.elementsByClass("wrap");
    QCOMPARE(wraps.size(), 2);
    QCOMPARE(wraps.at(0).tagName(), QString("div"));
    QCOMPARE(wraps.at(1).tagName(), QString("span"));
    QVERIFY(block.hasClass("ONE"));
    QVERIFY(!block.hasClass("wrapp"));
    const QVector<HtmlNode> images = block.elementsByClass("bu-image");
    QCOMPARE(images.size(), 1);
    QCOMPARE(images.first().attribute("DATA-ID"), QString("7"));
    QVERIFY(images.first().hasAttribute("class"));
    QVERIFY(!images.first().hasAttribute("src"));
    QCOMPARE(block.attribute("data-uid"), QString("u"));
    QCOMPARE(block.elementsByTag("span").size(), 2);
    QCOMPARE(block.children().size(), 3);
    QCOMPARE(blocks.at(1).children().first().text(), QString("tail"));
}

void TestHtmlKit::nullNodesAnswerNothing()
{
    const HtmlNode node;
    QVERIFY(node.isNull());
    QVERIFY(node.tagName().isEmpty());
    QVERIFY(node.attribute("x").isEmpty());
    QVERIFY(node.children().isEmpty());
    QVERIFY(node.elementsByClass("x").isEmpty());
    QVERIFY(node.outerHtml().isEmpty());
    QVERIFY(safeOuterHtml(node).isEmpty());
    // A text without a body element (a frameset) has no body node.
    const HtmlDocument frames = HtmlDocument::parse("<frameset><frame src='a'></frameset>");
    QVERIFY(frames.isValid());
    QVERIFY(frames.body().isNull());
}

void TestHtmlKit::deepNestingStaysBounded()
{
    const int depth = 20000;
    const QString source
        = QString("<div>").repeated(depth) + "deep" + QString("</div>").repeated(depth);
    const HtmlDocument document = HtmlDocument::parse(source);
    const HtmlNode body = document.body();
    QCOMPARE(body.elementsByTag("div").size(), depth);
    QCOMPARE(body.outerHtml(), source);
    const QString safe = safeInnerHtml(body);
    QVERIFY(safe.contains("deep"));
    QVERIFY(safe.count("<div>") < 300);
}

void TestHtmlKit::whitelist_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("safe");
    QTest::newRow("picture of a device") << "<img src=\"/dev/zero\">hi"
                                         << "hi";
    QTest::newRow("picture with a handler") << "<img src=x onerror=alert(1)>"
                                            << "";
    QTest::newRow("file link") << "<a href=\"file:///etc/passwd\">f</a>"
                               << "f";
    QTest::newRow("script link") << "<a href=\"javascript:alert(1)\">j</a>"
                                 << "j";
    QTest::newRow("script link, blanks and case") << "<a href=\"  JaVaScRiPt:alert(1)\">j</a>"
                                                  << "j";
    QTest::newRow("script link, entity") << "<a href=\"&#106;avascript:alert(1)\">j</a>"
                                         << "j";
    QTest::newRow("relative link") << "<a href=\"/dev/zero\">r</a>"
                                   << "r";
    QTest::newRow("data link") << "<a href=\"data:text/html,x\">d</a>"
                               << "d";
    QTest::newRow("web link keeps href only")
        << "<a href=\" https://x.test/?a=1&amp;b=2\" onclick=\"x()\" target=\"_blank\">ok</a>"
        << "<a href=\"https://x.test/?a=1&amp;b=2\">ok</a>";
    QTest::newRow("reference in an address is read once")
        << "<a href=\"https://x.test/?q=&amp;lt;b&amp;gt;\">r</a>"
        << "<a href=\"https://x.test/?q=&amp;lt;b&amp;gt;\">r</a>";
    QTest::newRow("mail link") << "<a class='m' href=\"mailto:a@b.test\">m</a>"
                               << "<a class=\"m\" href=\"mailto:a@b.test\">m</a>";
    QTest::newRow("quote in href") << "<a href='https://x.test/\"onclick=\"y'>q</a>"
                                   << "<a href=\"https://x.test/&quot;onclick=&quot;y\">q</a>";
    QTest::newRow("script") << "<script>alert(1)</script>text"
                            << "text";
    QTest::newRow("style element") << "<style>b{background:url(/dev/zero)}</style><b>t</b>"
                                   << "<b>t</b>";
    QTest::newRow("style with url")
        << "<span style=\"color:red;background:url(/dev/zero); font-weight : bold\">s</span>"
        << "<span style=\"color:red;font-weight:bold;\">s</span>";
    QTest::newRow("style expression") << "<span style=\"color:expression(alert(1))\">s</span>"
                                      << "<span>s</span>";
    QTest::newRow("style escape") << "<span style=\"color:\\75rl(x)\">s</span>"
                                  << "<span>s</span>";
    QTest::newRow("style colours")
        << "<i style=\"color: rgb(1, 2, 3); font-style: italic; text-decoration: underline\">c</i>"
        << "<i style=\"color:rgb(1, 2, 3);font-style:italic;text-decoration:underline;\">c</i>";
    QTest::newRow("handlers go, kept attributes stay")
        << "<div onmouseover=\"x()\" class=\"c\" data-uid=\"u\" data-id=\"3\" "
           "contenteditable=\"false\" id=\"i\">d</div>"
        << "<div class=\"c\" data-uid=\"u\" data-id=\"3\" contenteditable=\"false\">d</div>";
    QTest::newRow("svg with script")
        << "<svg><script>alert(1)</script><a href=\"javascript:x\">l</a></svg>"
        << "l";
    QTest::newRow("frame") << "<iframe src=\"/dev/zero\"></iframe>after"
                           << "after";
    QTest::newRow("object and embed")
        << "<object data=\"/dev/zero\">o</object><embed src=\"/dev/zero\">e"
        << "oe";
    QTest::newRow("table keeps text") << "<table><tr><td>cell</td></tr></table>"
                                      << "cell";
    QTest::newRow("text stays escaped") << "<p title=\"x\">a &lt; b &amp; c</p>"
                                        << "<p>a &lt; b &amp; c</p>";
    QTest::newRow("comment dropped") << "<!-- c --><b>b</b>"
                                     << "<b>b</b>";
    QTest::newRow("void elements") << "a<br>b<hr>"
                                   << "a<br />b<hr />";
    QTest::newRow("lists and quotes")
        << "<ul><li>1</li></ul><blockquote><pre><code>x</code></pre></blockquote>"
        << "<ul><li>1</li></ul><blockquote><pre><code>x</code></pre></blockquote>";
}

void TestHtmlKit::whitelist()
{
    QFETCH(QString, source);
    QFETCH(QString, safe);
    const HtmlNode body = HtmlDocument::parse(source).body();
    QCOMPARE(safeInnerHtml(body), safe);
}

void TestHtmlKit::safeDocumentLoadsOnlyResources_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("device") << "<img src=\"/dev/zero\">" << false;
    QTest::newRow("local file") << "<img src=\"file:///etc/hostname\">" << false;
    QTest::newRow("relative") << "<img src=\"picture.png\">" << false;
    QTest::newRow("web") << "<img src=\"http://127.0.0.1:9/x.png\">" << false;
    QTest::newRow("resource") << "<img src=\":/assets/images/playIcon.svg\">" << true;
    QTest::newRow("resource url") << "<img src=\"qrc:/assets/images/playIcon.svg\">" << true;
}

void TestHtmlKit::safeDocumentLoadsOnlyResources()
{
    QFETCH(QString, source);
    QFETCH(bool, loaded);
    RecordingSafeDocument document;
    document.setHtml(source);
    QImage image(200, 100, QImage::Format_ARGB32);
    QPainter painter(&image);
    document.drawContents(&painter);
    painter.end();
    QVERIFY(!document.asked.isEmpty());
    for (int i = 0; i < document.asked.size(); ++i)
        QVERIFY2(document.given.at(i) == loaded, qPrintable(document.asked.at(i).toString()));
}

QTEST_MAIN(TestHtmlKit)
#include "tst_htmlkit.moc"
