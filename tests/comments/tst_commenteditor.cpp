#include "../widgets/widgetfixtures.h"
#include "editorservice.h"

#include "comments/commenteditor.h"
#include "comments/commenttextedit.h"
#include "logcapture.h"
#include "widgets/uimetrics.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

using namespace WidgetFixtures;

namespace {

// The comment editor with the base editor's members in reach.
class Editor : public CommentEditor
{
public:
    Editor() { resize(commentColumnWidth(), height()); }
    static int commentColumnWidth() { return scaledPx(915) + 2 * scaledPx(20) - 2 * scaledPx(38); }

    using BaseEditor::attachmentArea;
    using BaseEditor::baseHeight;
    using BaseEditor::controlsWidget;
    using BaseEditor::m_sendButton;
    using BaseEditor::replyFrame;
    using BaseEditor::statusTimer;
    using BaseEditor::textEdit;
    using BaseEditor::ticketId;
};

// The height of the input's document holding `lines` lines of text.
int documentHeight(const QFont &font, int lines)
{
    QTextDocument document;
    document.setDefaultFont(font);
    QStringList text;
    for (int i = 0; i < lines; ++i)
        text << QStringLiteral("line %1").arg(i + 1);
    document.setPlainText(text.join(QLatin1Char('\n')));
    return int(document.size().height());
}

QString lines(int count)
{
    QStringList text;
    for (int i = 0; i < count; ++i)
        text << QStringLiteral("line %1").arg(i + 1);
    return text.join(QLatin1Char('\n'));
}

QColor pixel(const QImage &image, const QPoint &at)
{
    return image.pixelColor(at);
}

// The send button's blue, the controls row's grey and the white writing
// frame, on a grab of the editor kept as an artefact.
void checkLook(Editor &editor, const QString &artefact)
{
    const QImage shot = keepArtefact(editor, artefact);
    // The send button's blue, off its white text.
    const QPoint button
        = editor.m_sendButton->mapTo(&editor, QPoint(4, editor.m_sendButton->height() / 2));
    QVERIFY2(near(pixel(shot, button), QColor(0x38, 0x6a, 0xb3)),
             qPrintable(pixel(shot, button).name()));
    // The controls row, left of the send button.
    const QPoint controls
        = editor.m_sendButton->mapTo(&editor, QPoint(-20, editor.m_sendButton->height() / 2));
    QVERIFY2(near(pixel(shot, controls), QColor(0xfa, 0xfa, 0xfa)),
             qPrintable(pixel(shot, controls).name()));
    // The writing frame is white at the input's right end.
    const QPoint writing = editor.textEdit->mapTo(
        &editor, QPoint(editor.textEdit->width() - 5, editor.textEdit->height() / 2));
    QCOMPARE(pixel(shot, writing), QColor(Qt::white));
}

} // namespace

class TestCommentEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void structureAndLook();
    void lookWhileReplying();
    void heights_data();
    void heights();
    void sends_data();
    void sends();
    void failedSendKeepsTheDraft();
    void oneSendInFlight();
    void notConnected();

private:
    FakeService service;
    SocketIO *socket = nullptr;
    QTemporaryDir dir;
};

void TestCommentEditor::initTestCase()
{
    setUpInterface(15);
    qRegisterMetaType<int64_t>("int64_t");
    qApp->setStyleSheet(appStyleSheet);
    QVERIFY(dir.isValid());
    QVERIFY2(EditorService::start(service, this, &socket), qPrintable(service.errorString()));
    QVERIFY(EditorService::setTasks(service, {EditorService::task(301)}));
}

void TestCommentEditor::init()
{
    QVERIFY(service.clearRequests());
}

void TestCommentEditor::structureAndLook()
{
    Editor editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    for (const char *name :
         {"propertyControlsWidget", "commentEditorReplyFrame", "commentEditorFrame",
          "commentEditorControlsWidget", "commentEditorAttachmentsWidget",
          "sendTicketCommentButton", "attachLabel"})
        QVERIFY2(editor.findChild<QWidget *>(QString::fromLatin1(name)), name);
    QCOMPARE(editor.replyFrame()->objectName(), QStringLiteral("commentEditorReplyFrame"));
    QCOMPARE(editor.m_sendButton->text(), QStringLiteral("Send"));
    QCOMPARE(editor.m_sendButton->minimumSize(), QSize(100, 40));
    const int side = ((2 * 33) / 3) * 64 / 40;
    QCOMPARE(editor.findChild<QWidget *>("propertyControlsWidget")->height(), side + 8);
    QCOMPARE(editor.styleSheet(),
             QStringLiteral(
                 "CommentEditor { background-color: transparent; }\n"
                 "CommentEditor QFrame#commentEditorReplyFrame { background-color: white; }\n"
                 "CommentEditor QFrame#commentEditorFrame { background-color: white; "
                 "border-radius: 3px; border: 1px solid transparent; }\n"
                 "CommentEditor QWidget#commentEditorControlsWidget { background-color: #fafafa; "
                 "border-bottom-right-radius: 3; border-bottom-left-radius: 3; }\n"
                 "CommentEditor QWidget#commentEditorAttachmentsWidget { background-color: "
                 "transparent; border-top-right-radius: 3; border-top-left-radius: 3; }\n"
                 "CommentEditor QPushButton#sendTicketCommentButton { background: #386ab3; "
                 "color: white; border-radius: 3px; border-width: 0px; border-color: transparent; "
                 "padding-top: 8px; padding-bottom: 8px; padding-left: 26px; "
                 "padding-right: 26px; }"));
    QCOMPARE(editor.height(), 240);
    QCOMPARE(editor.heightWithoutControls(), 240 - (side + 8) - 16);

    checkLook(editor, QStringLiteral("writing"));

    // The placeholder: "Reply" in light grey, italic; its darkest pixels
    // are the grey itself (no caret: the input has no focus).
    editor.textEdit->clearFocus();
    const QImage input = render(editor.textEdit->viewport());
    int darkest = 255;
    QColor darkestColor;
    for (int y = 0; y < input.height(); ++y)
        for (int x = 0; x < input.width(); ++x) {
            const QColor c = input.pixelColor(x, y);
            if (c.red() < darkest) {
                darkest = c.red();
                darkestColor = c;
            }
        }
    QVERIFY2(near(darkestColor, QColor(0xbb, 0xbb, 0xbb), 12), qPrintable(darkestColor.name()));
    QVERIFY(editor.textEdit->placeholderFont().italic());
    editor.textEdit->setPlainText(QStringLiteral("x"));
    int darkAfter = 255;
    const QImage typed = render(editor.textEdit->viewport());
    for (int y = 0; y < typed.height(); ++y)
        for (int x = 0; x < typed.width(); ++x)
            darkAfter = std::min(darkAfter, typed.pixelColor(x, y).red());
    QVERIFY2(darkAfter < 0x60, "typed text is dark, the placeholder is gone");
}

// An inline reply floats the editor over the comments below the answered
// one: its frame, controls row and send button keep their look then, and
// after the reply.
void TestCommentEditor::lookWhileReplying()
{
    Editor editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    const QString writing = editor.styleSheet();
    editor.replyComment(301, 77, QStringLiteral("uid-1"), QStringLiteral("Eve"),
                        QStringLiteral("quoted words"));
    QVERIFY(editor.isReplyMode());
    QCOMPARE(editor.styleSheet(), writing);
    checkLook(editor, QStringLiteral("replying"));
    editor.clearReplyComment();
    QVERIFY(!editor.isReplyMode());
    QCOMPARE(editor.styleSheet(), writing);
    checkLook(editor, QStringLiteral("after-reply"));
}

void TestCommentEditor::heights_data()
{
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<bool>("reply");
    QTest::addColumn<bool>("attachment");
    QTest::newRow("one line") << 1 << false << false;
    QTest::newRow("five lines") << 5 << false << false;
    QTest::newRow("six lines") << 6 << false << false;
    QTest::newRow("twelve lines") << 12 << false << false;
    QTest::newRow("reply, one line") << 1 << true << false;
    QTest::newRow("reply, nine lines") << 9 << true << false;
    QTest::newRow("attachment, three lines") << 3 << false << true;
    QTest::newRow("attachment, eight lines") << 8 << false << true;
}

// Base height up to five lines, then growth by exactly the excess; the
// reply frame adds m(20), the attachments their area's height.
void TestCommentEditor::heights()
{
    QFETCH(int, lineCount);
    QFETCH(bool, reply);
    QFETCH(bool, attachment);
    Editor editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.setTicketId(301);
    const QFont font = editor.textEdit->document()->defaultFont();
    const int five = documentHeight(font, 5);
    if (reply)
        editor.replyComment(301, 401, QStringLiteral("sec-a"), QStringLiteral("Bob"),
                            QStringLiteral("<p>Looks good.</p>"));
    if (attachment) {
        const QString path = dir.filePath(QStringLiteral("notes-%1.txt").arg(lineCount));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("notes");
        file.close();
        editor.attachFiles({path}, false);
        QVERIFY(editor.attachmentArea()->isVisible());
        QVERIFY(QTest::qWaitFor([&] { return editor.m_sendButton->isEnabled(); }, 10000));
    }
    editor.textEdit->setPlainText(lines(lineCount));
    QCoreApplication::processEvents();
    const int growth = std::max(documentHeight(font, lineCount) - five, 0);
    const int extra
        = (reply ? 20 : 0) + (attachment ? editor.attachmentArea()->sizeHint().height() : 0);
    QCOMPARE(editor.baseHeight, 240);
    QCOMPARE(editor.height(), 240 + growth + extra);
    QCOMPARE(editor.findChild<QWidget *>("propertyControlsWidget")->isVisible(), !reply);
    // The chips row keeps its height while hidden.
    QCOMPARE(editor.heightWithoutControls(), editor.height() - (((2 * 33) / 3) * 64 / 40 + 8) - 16);
    const QString tag = QString::fromLatin1(QTest::currentDataTag())
                            .replace(QLatin1Char(' '), QLatin1Char('-'))
                            .remove(QLatin1Char(','));
    const QImage shot = keepArtefact(editor, QStringLiteral("height-") + tag);
    // The writing frame ends with the controls row where the chips' room
    // begins; while replying (no chips) at the bottom margin.
    const int x = editor.m_sendButton->mapTo(&editor, QPoint(-20, 0)).x();
    const int bottom = (reply ? editor.height() - 16 : editor.heightWithoutControls()) - 1;
    QVERIFY2(near(shot.pixelColor(x, bottom - 2), QColor(0xfa, 0xfa, 0xfa)),
             qPrintable(shot.pixelColor(x, bottom - 2).name()));
    QVERIFY(!near(shot.pixelColor(x, bottom + 3), QColor(0xfa, 0xfa, 0xfa)));
    if (reply)
        editor.clearReplyComment();
}

void TestCommentEditor::sends_data()
{
    QTest::addColumn<int>("replyTo");
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("query");
    QTest::newRow("comment") << -1 << ""
                             << "/comments/create"
                             << "id_issue=301";
    QTest::newRow("reply to a section") << 401 << "sec-a"
                                        << "/comments/reply"
                                        << "id_comment=401&uid_section=sec-a";
    QTest::newRow("reply to the whole comment") << 401 << ""
                                                << "/comments/reply"
                                                << "id_comment=401";
}

void TestCommentEditor::sends()
{
    QFETCH(int, replyTo);
    QFETCH(QString, uid);
    QFETCH(QString, path);
    QFETCH(QString, query);
    Editor editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.setTicketId(301);
    if (replyTo != -1)
        editor.replyComment(301, replyTo, uid, QStringLiteral("Bob"),
                            QStringLiteral("Looks good."));
    QSignalSpy loaded(socket, &SocketIO::newIssueCommentRequested);
    QTest::keyClicks(editor.textEdit, QStringLiteral("Fish & <chips>"));
    QTest::mouseClick(editor.m_sendButton, Qt::LeftButton);
    QVERIFY(loaded.wait(10000));

    const QJsonArray sent = EditorService::requestsTo(service, path);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).toObject().value("method").toString(), QStringLiteral("POST"));
    QCOMPARE(EditorService::queryOf(sent.at(0)), query);
    const QJsonObject body = EditorService::bodyOf(sent.at(0));
    QCOMPARE(body.keys(), QStringList {"text"});
    QVERIFY2(body.value("text").toString().contains(
                 QStringLiteral("<div>Fish &amp; &lt;chips&gt;</div>")),
             qPrintable(body.value("text").toString()));

    // The list loads the comment: the new one, or the one answered.
    const QJsonArray comments = service.data().value("comments").toArray();
    const int created = comments.last().toObject().value("id").toInt();
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(loaded.at(0).at(0).value<int64_t>(), int64_t(replyTo == -1 ? created : replyTo));
    QCOMPARE(loaded.at(0).at(1).value<int64_t>(), int64_t(301));
    QCOMPARE(loaded.at(0).at(2).toBool(), true);
    QCOMPARE(editor.textEdit->toPlainText(), QString());
    QVERIFY(!editor.textEdit->isReadOnly());
    QVERIFY(!editor.isReplyMode());
    QVERIFY(!editor.replyFrame()->isVisible());
    QVERIFY(editor.findChild<QWidget *>("propertyControlsWidget")->isVisible());
}

void TestCommentEditor::failedSendKeepsTheDraft()
{
    Editor editor;
    editor.show();
    editor.setTicketId(301);
    QVERIFY(service.script(QJsonObject {{"path", "/comments/create"},
                                        {"status", 500},
                                        {"json", QJsonObject {{"message", "Database down"}}}}));
    QSignalSpy shown(&editor, &BaseEditor::statusShowed);
    QSignalSpy cleared(&editor, &BaseEditor::statusCleared);
    QSignalSpy loaded(socket, &SocketIO::newIssueCommentRequested);
    // Timed from the status itself: the spy's wait may return late under load.
    QElapsedTimer since;
    connect(&editor, &BaseEditor::statusShowed, &editor, [&since] { since.start(); });
    QTest::keyClicks(editor.textEdit, QStringLiteral("Keep me"));
    editor.onSend();
    QVERIFY(shown.wait(10000));
    QCOMPARE(shown.last().at(0).toString(),
             QStringLiteral("Network connection failed. Try again later."));
    QCOMPARE(editor.textEdit->toPlainText(), QStringLiteral("Keep me"));
    QVERIFY(!editor.textEdit->isReadOnly());
    QCOMPARE(loaded.size(), 0);
    QCOMPARE(editor.statusTimer.interval(), 4000);
    QVERIFY(cleared.wait(6000));
    // The status timer is a coarse one: Qt moves its end to a round
    // boundary up to 5 % (200 ms) early, counted in whole milliseconds, so
    // it may end 200.9 ms early.
    QVERIFY2(since.elapsed() >= 3799, qPrintable(QString::number(since.elapsed())));

    // Sent again once the service answers: a new request, and the draft goes.
    editor.onSend();
    QVERIFY(loaded.wait(10000));
    QCOMPARE(EditorService::requestsTo(service, "/comments/create").size(), 2);
    QCOMPARE(editor.textEdit->toPlainText(), QString());
}

// A double click and the send key during a slow send post one comment; the
// draft cannot change meanwhile.
void TestCommentEditor::oneSendInFlight()
{
    Editor editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.setTicketId(301);
    QVERIFY(service.script(
        QJsonObject {{"path", "/comments/create"}, {"pass", true}, {"delayMs", 1500}}));
    QSignalSpy loaded(socket, &SocketIO::newIssueCommentRequested);
    QTest::keyClicks(editor.textEdit, QStringLiteral("Once"));
    QTest::mouseDClick(editor.m_sendButton, Qt::LeftButton);
    QTest::mouseClick(editor.m_sendButton, Qt::LeftButton);
    QVERIFY(editor.isSending());
    QVERIFY(editor.textEdit->isReadOnly());
    QTest::keyClick(editor.textEdit, Qt::Key_Enter, Qt::ControlModifier);
    QTest::keyClicks(editor.textEdit, QStringLiteral(" more"));
    QCOMPARE(editor.textEdit->toPlainText(), QStringLiteral("Once"));
    QVERIFY(loaded.wait(10000));
    QTest::qWait(300);
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(EditorService::requestsTo(service, "/comments/create").size(), 1);
    QVERIFY(!editor.isSending());
    QVERIFY(!editor.textEdit->isReadOnly());
}

void TestCommentEditor::notConnected()
{
    SocketIO closed;
    Globals::instance().setSocketIO(&closed);
    {
        Editor editor;
        editor.show();
        editor.setTicketId(301);
        QSignalSpy shown(&editor, &BaseEditor::statusShowed);
        QTest::keyClicks(editor.textEdit, QStringLiteral("Offline draft"));
        QTest::mouseClick(editor.m_sendButton, Qt::LeftButton);
        QTest::keyClick(editor.textEdit, Qt::Key_Enter, Qt::ControlModifier);
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(0).at(0).toString(), QStringLiteral("Not connected. Try again later."));
        QCOMPARE(editor.statusTimer.interval(), 4000);
        QCOMPARE(editor.textEdit->toPlainText(), QStringLiteral("Offline draft"));
        QVERIFY(!editor.isSending());
    }
    Globals::instance().setSocketIO(socket);
    QTest::qWait(200);
    QCOMPARE(EditorService::requestsTo(service, "/comments/create").size(), 0);
}

QTEST_MAIN(TestCommentEditor)
#include "tst_commenteditor.moc"
