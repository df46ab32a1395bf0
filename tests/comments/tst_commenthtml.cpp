#include "../widgets/widgetfixtures.h"

#include "comments/attachdocumentobject.h"
#include "comments/attachwidget.h"
#include "comments/baseeditor.h"
#include "comments/commentfragments.h"
#include "comments/commenthtmlexport.h"
#include "comments/commenttextedit.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>

#include <functional>

using namespace WidgetFixtures;

namespace {

class Input : public CommentTextEdit
{
public:
    using CommentTextEdit::inlineAttachments;

    // A tile on a line of its own at the end, for upload n.
    void addTile(int n, const AttachInfo &record)
    {
        if (record.id != -2)
            inlineAttachments.insert(n, record);
        auto *tile = new AttachWidget(record.fileName, nullptr, this, true);
        tile->setIndex(n);
        moveCursor(QTextCursor::End);
        QTextCursor cursor = textCursor();
        cursor.insertText(QStringLiteral("\r\n"));
        cursor.insertText(QString(QChar::ObjectReplacementCharacter),
                          AttachDocumentObject::createFormat(tile));
        cursor.insertText(QStringLiteral("\r\n"), QTextCharFormat());
        setTextCursor(cursor);
    }
};

AttachInfo uploaded(int id, bool image, bool video)
{
    AttachInfo record(QStringLiteral("/tmp/shot.png"), nullptr);
    record.id = id;
    record.isImage = image;
    record.isVideo = video;
    record.fileUrl = QStringLiteral("https://files.example/f/%1?a=1&b=%20").arg(id);
    record.mediumUrl = QStringLiteral("https://files.example/m/%1.jpg").arg(id);
    record.mimeType = video ? QStringLiteral("video/mp4") : QStringLiteral("image/png");
    record.fileWidth = 1920;
    record.fileHeight = 1080;
    record.mediumWidth = 800;
    record.mediumHeight = 600;
    return record;
}

using Draft = std::function<void(Input &)>;

// The body's content between its start tag and "</body>".
QString bodyContent(const QString &html)
{
    const int body = html.indexOf(QLatin1String("<body"));
    const int start = html.indexOf(QLatin1Char('>'), body) + 1;
    const int end = html.lastIndexOf(QLatin1String("</body>"));
    return html.mid(start, end - start);
}

class Editor : public BaseEditor
{
public:
    using BaseEditor::attachments;
    using BaseEditor::textEdit;
    using BaseEditor::uploadsRunning;
};

AttachInfo fileRecord(int id, const QString &name, const QString &url)
{
    AttachInfo record;
    record.fileName = name; // as the service may name it, slashes and all
    record.id = id;
    record.fileUrl = url;
    return record;
}

} // namespace

Q_DECLARE_METATYPE(Draft)
Q_DECLARE_METATYPE(AttachInfo)

class TestCommentHtml : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpInterface(15); }
    void cleanUp_data();
    void cleanUp();
    void inputStaysAsItWas();
    void wrapLines_data();
    void wrapLines();
    void fragments_data();
    void fragments();
    void assembly();
    void assemblyWaitsForUploads();
};

void TestCommentHtml::cleanUp_data()
{
    QTest::addColumn<Draft>("draft");
    QTest::addColumn<QString>("body");

    const auto text = [](const QString &plain) {
        return Draft([plain](Input &input) { input.setPlainText(plain); });
    };
    const QString image42 = commentfragments::image(uploaded(42, true, false), QString(), false);
    QTest::newRow("empty input") << text("") << "";
    QTest::newRow("one paragraph") << text("hello") << "<div>hello</div>";
    QTest::newRow("empty line in the middle")
        << text("a\n\nb") << "<div>a</div><div><br /></div><div>b</div>";
    QTest::newRow("first line of blanks only") << text("   \nhello") << "<div>hello</div>";
    QTest::newRow("leading and trailing blanks") << text("   hello  ") << "<div>hello</div>";
    QTest::newRow("empty lines around") << text("\n\n a\n\n\n") << "<div>a</div>";
    QTest::newRow("line break inside a paragraph")
        << text(QStringLiteral("a") + QChar(QChar::LineSeparator) + QStringLiteral("b"))
        << "<div>a</div><div><br /></div><div>b</div>";
    QTest::newRow("typed markup and placeholders stay text")
        << text("<div>x</div> & %1 %20") << "<div>&lt;div&gt;x&lt;/div&gt; &amp; %1 %20</div>";
    QTest::newRow("typed marker stays text") << text("_!~_5_~!_") << "<div>_!~_5_~!_</div>";
    // Pasted from rich editors: the character and the text around it stay.
    QTest::newRow("typed object replacement character")
        << text(QStringLiteral("ab") + QChar(QChar::ObjectReplacementCharacter)
                + QStringLiteral("cd\nxy") + QChar(QChar::ObjectReplacementCharacter))
        << "<div>ab&#xfffc;cd</div><div>xy&#xfffc;</div>";
    QTest::newRow("typed object character beside an image") << Draft([](Input &input) {
        input.setPlainText(QStringLiteral("look") + QChar(QChar::ObjectReplacementCharacter));
        input.addTile(1, uploaded(42, true, false));
        input.textCursor().insertText(QString(QChar::ObjectReplacementCharacter) + "after");
    }) << "<div>look&#xfffc;</div>" + image42 + "<div>&#xfffc;after</div>";
    QTest::newRow("20 blanks, text, 20 empty lines") << text(
        QString(20, QLatin1Char(' ')) + QStringLiteral("x") + QString(20, QLatin1Char('\n')))
                                                     << "<div>x</div>";
    QTest::newRow("1000 blanks in a paragraph")
        << text(QStringLiteral("a") + QString(1000, QLatin1Char(' ')) + QStringLiteral("b"))
        << "<div>a" + QString(1000, QLatin1Char(' ')) + "b</div>";
    QTest::newRow("1000 blank lines")
        << text(QString(1000, QLatin1Char('\n')) + QStringLiteral("x")) << "<div>x</div>";
    QTest::newRow("separator below text") << Draft([](Input &input) {
        input.setPlainText(QStringLiteral("above"));
        input.moveCursor(QTextCursor::End);
        input.insertSeparatorLine();
        input.textCursor().insertText(QStringLiteral("below"));
    }) << "<div>above</div><div><hr /></div><div>below</div>";
    QTest::newRow("separator alone")
        << Draft([](Input &input) { input.insertSeparatorLine(); }) << "<div><hr /></div>";
    QTest::newRow("image below a line of text") << Draft([](Input &input) {
        input.setPlainText(QStringLiteral("look"));
        input.addTile(1, uploaded(42, true, false));
    }) << "<div>look</div>" + image42;
    QTest::newRow("image between two lines") << Draft([](Input &input) {
        input.setPlainText(QStringLiteral("look"));
        input.addTile(1, uploaded(42, true, false));
        input.textCursor().insertText(QStringLiteral("after"));
    }) << "<div>look</div>" + image42 + "<div>after</div>";
    QTest::newRow("image on the first line")
        << Draft([](Input &input) { input.addTile(1, uploaded(42, true, false)); }) << image42;
    QTest::newRow("video without caption") << Draft([](Input &input) {
        input.setPlainText(QStringLiteral("clip"));
        input.addTile(2, uploaded(43, false, true));
        input.textCursor().insertText(QStringLiteral("end"));
    })
                                           << "<div>clip</div>"
            + commentfragments::video(uploaded(43, false, true), QString()) + "<div>end</div>";
    QTest::newRow("upload not answered leaves nothing") << Draft([](Input &input) {
        input.setPlainText(QStringLiteral("a"));
        input.addTile(1, AttachInfo(QStringLiteral("x.png"), nullptr));
        input.addTile(2, AttachInfo(QStringLiteral("y.png"), nullptr));
        input.textCursor().insertText(QStringLiteral("b"));
    }) << "<div>a</div><div>b</div>";
    QTest::newRow("tile without a record stays as nothing") << Draft([](Input &input) {
        input.setPlainText(QStringLiteral("a"));
        AttachInfo none;
        none.id = -2; // no record stored
        input.addTile(7, none);
        input.textCursor().insertText(QStringLiteral("b"));
    }) << "<div>a</div><div>b</div>";
}

void TestCommentHtml::cleanUp()
{
    QFETCH(Draft, draft);
    QFETCH(QString, body);
    Input input;
    input.resize(400, 300);
    input.show();
    draft(input);
    const QString html = input.toCommentHtml();
    QCOMPARE(bodyContent(html), body);
    QVERIFY(html.startsWith(QLatin1String("<!DOCTYPE")));
    QVERIFY(html.endsWith(QLatin1String("</body></html>")));
    QVERIFY(html.contains(QLatin1String("<body style=")));
}

void TestCommentHtml::inputStaysAsItWas()
{
    Input input;
    input.resize(400, 300);
    input.show();
    QVERIFY(QTest::qWaitForWindowExposed(&input));
    input.setPlainText(QStringLiteral("first"));
    input.addTile(1, uploaded(42, true, false));
    input.textCursor().insertText(QStringLiteral("second"));
    input.insertSeparatorLine();
    input.grab();
    const QString before = input.toHtml();
    const int undoSteps = input.document()->availableUndoSteps();
    AttachWidget *tile = input.findChild<AttachWidget *>();
    QVERIFY(tile && tile->isVisible());
    QTextCursor start = input.textCursor();
    start.setPosition(0);
    input.setTextCursor(start);

    QSignalSpy typed(&input, &CommentTextEdit::textEditedByUser);
    QSignalSpy changed(&input, &QTextEdit::textChanged);
    const QString html = input.toCommentHtml();
    QVERIFY(html.contains(QLatin1String("data-id=\"42\"")));
    QCOMPARE(input.toHtml(), before);
    QCOMPARE(input.document()->availableUndoSteps(), undoSteps);
    QVERIFY(typed.isEmpty());
    QVERIFY(changed.isEmpty());
    input.grab();
    QVERIFY(tile->isVisible());
    QCOMPARE(input.textCursor().position(), input.document()->characterCount() - 1);
}

void TestCommentHtml::wrapLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("wrapped");
    QTest::newRow("text") << "abc"
                          << "<div>abc</div>";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("break") << "a<br />b"
                           << "<div>a</div><div><br /></div><div>b</div>";
    QTest::newRow("break alone") << "<br/>"
                                 << "<div><br /></div>";
    QTest::newRow("holds a div") << "x<div class=\"y\"></div>"
                                 << "x<div class=\"y\"></div>";
}

void TestCommentHtml::wrapLines()
{
    QFETCH(QString, line);
    QFETCH(QString, wrapped);
    QCOMPARE(wrapHtmlLine(line), wrapped);
}

void TestCommentHtml::fragments_data()
{
    QTest::addColumn<AttachInfo>("record");
    QTest::addColumn<QString>("fragment");

    AttachInfo image = uploaded(42, true, false);
    QTest::newRow("image without caption")
        << image
        << "<div class=\"bu-image-wrapper\"><img class=\"bu-image\" data-id=\"42\" "
           "src=\"https://files.example/m/42.jpg\" width=\"800\" height=\"600\" "
           "alt=\"Screenshot-42\" /> </div>\n";
    image.caption = QStringLiteral("a\"><b>x</b>&%1%20");
    QTest::newRow("image with a hostile caption")
        << image
        << "<div class=\"bu-image-wrapper\"><img class=\"bu-image\" data-id=\"42\" "
           "src=\"https://files.example/m/42.jpg\" width=\"800\" height=\"600\" "
           "alt=\"Screenshot-42\" /><div class=\"bu-image-comment\">a&quot;&gt;&lt;b&gt;x&lt;/b&gt;"
           "&amp;%1%20</div></div>\n";
    AttachInfo video = uploaded(43, false, true);
    QTest::newRow("video without caption")
        << video
        << "<div class=\"bu-video-wrapper\"><video class=\"bu-video\" data-id=\"43\" "
           "width=\"1920\" "
           "height=\"[1080]\"><source type=\"video/mp4\" "
           "src=\"https://files.example/f/43?a=1&amp;b=%20\" "
           "/><a class=\"bu-video-fallback-link\" "
           "href=\"https://files.example/f/43?a=1&amp;b=%20\"><img "
           "class=\"bu-video-fallback-img\" src=\"https://files.example/m/43.jpg\" width=\"800\" "
           "height=\"600\" alt=\"Poster-43\" /></a></video></div>\n";
    video.caption = QStringLiteral("see %2");
    QTest::newRow("video with a caption")
        << video
        << "<div class=\"bu-video-wrapper\"><div class=\"bu-video-buttons-wrapper\"> <video "
           "class=\"bu-video\" data-id=\"43\" width=\"1920\" height=\"[1080]\"><source "
           "type=\"video/mp4\"src=\"https://files.example/f/43?a=1&amp;b=%20\" /><a "
           "class=\"bu-video-fallback-link\" href=\"https://files.example/f/43?a=1&amp;b=%20\">  "
           "<img "
           "class=\"bu-video-fallback-img\" src=\"https://files.example/m/43.jpg\" "
           "alt=\"Poster-43\" "
           "width=\"800\" height=\"600\" /></a>  </video><div class=\"bu-video-comment\">see "
           "%2</div>"
           "</div></div>";
    QTest::newRow("file with a hostile name")
        << fileRecord(7, QStringLiteral("a\"><b>x</b>&%1%20.pdf"),
                      QStringLiteral("https://f/a%20b?x=1&y=%1"))
        << "<div><a href=\"https://f/a%20b?x=1&amp;y=%1\" class=\"bu-file\" data-id=\"7\">"
           "a&quot;&gt;&lt;b&gt;x&lt;/b&gt;&amp;%1%20.pdf</a></div>\n";
}

void TestCommentHtml::fragments()
{
    QFETCH(AttachInfo, record);
    QFETCH(QString, fragment);
    Editor editor;
    const QString made = record.isVideo ? editor.videoFragment(record)
        : record.isImage                ? editor.imageFragment(record)
                                        : editor.fileFragment(record);
    QCOMPARE(made, fragment);
}

void TestCommentHtml::assembly()
{
    Editor editor;
    QString html;
    QCOMPARE(editor.composeCommentHtml(&html), BaseEditor::Draft::Empty);
    QVERIFY(html.isEmpty());

    // Attachments in key order, whatever order their replies came in, just
    // before the end of the body.
    editor.textEdit->setPlainText(QStringLiteral("hi"));
    editor.attachments().insert(3, uploaded(45, false, true));
    editor.attachments().insert(
        1, fileRecord(44, QStringLiteral("notes.pdf"), QStringLiteral("https://f/44")));
    editor.attachments().insert(2, uploaded(46, true, false));
    QCOMPARE(editor.composeCommentHtml(&html), BaseEditor::Draft::Ready);
    const QString fragments = editor.fileFragment(editor.attachments().value(1))
        + editor.imageFragment(editor.attachments().value(2))
        + editor.videoFragment(editor.attachments().value(3));
    QCOMPARE(bodyContent(html), QStringLiteral("<div>hi</div>") + fragments);
    QVERIFY(html.endsWith(fragments + QStringLiteral("</body></html>")));
    QCOMPARE(html.count(QStringLiteral("</body>")), 1);

    // Attachments alone are a comment; so is a separator alone, in its
    // stored form.
    editor.textEdit->clearAll();
    QCOMPARE(editor.composeCommentHtml(&html), BaseEditor::Draft::Ready);
    QCOMPARE(bodyContent(html), fragments);
    editor.attachments().clear();
    editor.textEdit->insertSeparatorLine();
    QCOMPARE(editor.composeCommentHtml(&html), BaseEditor::Draft::Ready);
    QCOMPARE(bodyContent(html), QStringLiteral("<div contenteditable=\"false\"><hr /></div>"));
    // A draft of blank lines counts as text.
    editor.textEdit->setPlainText(QStringLiteral("\n\n"));
    QCOMPARE(editor.composeCommentHtml(&html), BaseEditor::Draft::Ready);
    QCOMPARE(bodyContent(html), QString());
}

void TestCommentHtml::assemblyWaitsForUploads()
{
    Editor editor;
    QSignalSpy status(&editor, &BaseEditor::statusShowed);
    editor.textEdit->setPlainText(QStringLiteral("text"));
    editor.attachments().insert(
        1, fileRecord(44, QStringLiteral("a.pdf"), QStringLiteral("https://f/44")));
    editor.attachments().insert(2, AttachInfo(QStringLiteral("b.pdf"), nullptr)); // still uploading
    QString html = QStringLiteral("untouched");
    QCOMPARE(editor.composeCommentHtml(&html), BaseEditor::Draft::Uploading);
    QCOMPARE(html, QStringLiteral("untouched"));
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.at(0).at(0).toString(), QStringLiteral("Wait for the uploads to finish."));
    QCOMPARE(editor.textEdit->toPlainText(), QStringLiteral("text"));

    // A running inline upload counts too.
    editor.attachments().remove(2);
    editor.attachmentUploadingStarted();
    QCOMPARE(editor.composeCommentHtml(&html), BaseEditor::Draft::Uploading);
    editor.attachmentUploadingFinished();
    QCOMPARE(editor.composeCommentHtml(&html), BaseEditor::Draft::Ready);
}

QTEST_MAIN(TestCommentHtml)
#include "tst_commenthtml.moc"
