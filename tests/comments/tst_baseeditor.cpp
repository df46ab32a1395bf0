#include "../widgets/widgetfixtures.h"

#include "api/serviceconstants.h"
#include "api/socketio.h"
#include "comments/attachdocumentobject.h"
#include "comments/attachmenttray.h"
#include "comments/baseeditor.h"
#include "comments/commenttextedit.h"
#include "comments/syncbutton.h"
#include "core/globals.h"
#include "core/options.h"
#include "core/settings.h"
#include "entities/entitycollection.h"
#include "entities/user.h"
#include "fakeservice.h"
#include "logcapture.h"
#include "platform/html/safetextdocument.h"
#include "recording/recordaudiobase.h"
#include "recording/voicerecorderdevice.h"
#include "widgets/clickablelabel.h"
#include "widgets/delayedpixmap.h"
#include "widgets/elidedlabel.h"
#include "widgets/fontellobutton.h"
#include "widgets/uimetrics.h"

#include <QElapsedTimer>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace WidgetFixtures;

namespace {

qint64 fakeNow = 0;

qint64 readFakeClock()
{
    return fakeNow;
}

// A microphone that starts recording when asked, or fails to.
class FakeMicrophone : public VoiceRecorderDevice
{
public:
    explicit FakeMicrophone(bool works)
        : m_works(works)
    { }

    QStringList supportedAudioCodecs() const override { return {QStringLiteral("audio/pcm")}; }
    void setEncodingSettings(const VoiceEncoding &) override { }
    void setOutputLocation(const QUrl &location) override { m_location = location; }
    void record() override
    {
        if (!m_works)
            return;
        m_state = VoiceRecorderDevice::RecordingState;
        emit stateChanged(m_state);
    }
    void stop() override
    {
        ++stops;
        if (m_state == VoiceRecorderDevice::StoppedState)
            return;
        m_state = VoiceRecorderDevice::StoppedState;
        emit stateChanged(m_state);
    }
    VoiceRecorderDevice::State state() const override { return m_state; }
    QString errorString() const override { return QStringLiteral("no microphone"); }

    int stops = 0;
    QUrl m_location;

private:
    bool m_works;
    VoiceRecorderDevice::State m_state = VoiceRecorderDevice::StoppedState;
};

// The base editor as the comment editor sets it up, with its members in
// reach and its children in a plain layout.
class Editor : public BaseEditor
{
public:
    explicit Editor(VoiceRecorderDevice *microphone = nullptr)
        : BaseEditor(nullptr, microphone, readFakeClock)
    {
        setReplyFrame(new QFrame(this));
        replyFrame()->setObjectName(QStringLiteral("commentEditorReplyFrame"));
        replyFrame()->hide();
        auto *replyRow = new QHBoxLayout(replyFrame());
        replyRow->addWidget(replyIconButton());
        replyRow->addWidget(replyAuthorLabel());
        replyRow->addWidget(replyTextLabel(), 1);
        replyRow->addWidget(replyThumbnailLabel());
        replyRow->addWidget(replyCloseButton());
        auto *controls = new QHBoxLayout(controlsWidget);
        controls->addWidget(attachButton);
        controls->addWidget(lineButton);
        controls->addWidget(micLabel());
        controls->addWidget(syncButton);
        controls->addStretch();
        controls->addWidget(m_sendButton);
        m_sendButton->setText(QStringLiteral("Send"));
        auto *column = new QVBoxLayout(this);
        column->addWidget(replyFrame());
        column->addWidget(textEdit);
        column->addWidget(attachmentArea());
        column->addWidget(controlsWidget);
        textEdit->setMinHeight(2 * baseFontPixelSize);
        textEdit->setMaxHeight(10 * baseFontPixelSize);
        enableStatusAndTypingLine();
        resize(commentColumnWidth(), 200);
    }

    static int commentColumnWidth() { return scaledPx(915) + 2 * scaledPx(20) - 2 * scaledPx(38); }

    // Adds a record with a tile in the attachment area, as attaching does.
    QPointer<QLabel> addAttachment(const QString &name)
    {
        attachments().insert(attachmentTray()->nextKey(), AttachInfo(name, nullptr));
        auto *tile = new QLabel(name);
        attachmentArea()->layout()->addWidget(tile);
        updateAttachmentArea();
        return tile;
    }

    using BaseEditor::attachmentArea;
    using BaseEditor::attachments;
    using BaseEditor::indicatorPixmap;
    using BaseEditor::indicatorTimer;
    using BaseEditor::lineButton;
    using BaseEditor::micLabel;
    using BaseEditor::recorder;
    using BaseEditor::replyAuthorLabel;
    using BaseEditor::replyCloseButton;
    using BaseEditor::replyCommentId;
    using BaseEditor::replyDataUid;
    using BaseEditor::replyFrame;
    using BaseEditor::replyIconButton;
    using BaseEditor::replyTextLabel;
    using BaseEditor::replyThumbnailLabel;
    using BaseEditor::replyTicketId;
    using BaseEditor::shadow;
    using BaseEditor::statusTimer;
    using BaseEditor::syncButton;
    using BaseEditor::textEdit;
    using BaseEditor::textHeightPending;
    using BaseEditor::ticketId;
    using BaseEditor::ticketSwitched;
    using BaseEditor::uploadsRunning;
};

// Counts the uploads of the settings.
struct CountingUploader : SettingsUploader
{
    void upload() override { ++count; }
    static int count;
};
int CountingUploader::count = 0;

const QString kMicrophone = QString(QChar(0xf130));

} // namespace

class TestBaseEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void typingFrames_data();
    void typingFrames();
    void typingNeedsClientAndUser_data();
    void typingNeedsClientAndUser();
    void typingOfOthersShowsForTwoSeconds();
    void replyMode();
    void replyModeTransitions();
    void attachmentAreaRoundsTheFrame();
    void statusTimeouts();
    void microphone_data();
    void microphone();
    void microphoneWithTheRealRecorder();
    void sendButtonWhileNoUploadRuns();
    void sendKeysAreStoredWhenTheyChange();
    void separatorButton();
    void switchingTheTask();
    void geometrySignals();

private:
    // The typing frames the service received for a task, once every frame
    // sent so far has arrived.
    QStringList typingFrames(int taskId);

    FakeService service;
    SocketIO *socket = nullptr;
    int sentinels = 0;
};

void TestBaseEditor::initTestCase()
{
    setUpInterface(15);
    qRegisterMetaType<int64_t>("int64_t");
    QVERIFY2(service.open(), qPrintable(service.errorString()));
    const QString socketUrl = service.openSocketServer(20000, 20000);
    QVERIFY(!socketUrl.isEmpty());
    QVERIFY(Service::setSocketBaseUrl(socketUrl));
    QVERIFY(Service::setApiBaseUrl(service.baseUrl()));
    Options &options = *Globals::instance().options();
    options.accessToken() = QStringLiteral("seed-token-7f3a9c2e");
    options.setCompanyId(QStringLiteral("acme-uid"));
    options.currentUser().fromJson(
        {{"id", 101}, {"name", QStringLiteral("Ada \"A\" Example")}, {"avatar_url", ""}});
    socket = new SocketIO(this);
    QSignalSpy connected(socket, &SocketIO::socketConnected);
    socket->connect();
    QVERIFY(connected.wait(10000));
    Globals::instance().setSocketIO(socket);
    Globals::instance().tickets()->setFromJsonArray(
        {QJsonObject {{"id", 301}, {"id_project", 7}}, QJsonObject {{"id", 302}}});
}

void TestBaseEditor::init()
{
    fakeNow = 0;
}

QStringList TestBaseEditor::typingFrames(int taskId)
{
    // Frames arrive in order: once this one is there, so is every earlier one.
    const QString sentinel
        = QStringLiteral(R"(42["activity",{"is_active":%1}])")
              .arg(++sentinels % 2 ? QStringLiteral("true") : QStringLiteral("false"));
    socket->sendActivity(sentinels % 2);
    const int wanted = sentinels;
    QStringList typing;
    const bool arrived = QTest::qWaitFor(
        [&] {
            typing.clear();
            int seen = 0;
            for (const QJsonValue &frame : service.socketRecord().value("frames").toArray()) {
                const QString text = frame.toObject().value("text").toString();
                if (text.startsWith(QLatin1String(R"(42["activity")")))
                    ++seen;
                else if (text.startsWith(QLatin1String(R"(42["typing")"))
                         && text.contains(QStringLiteral("\"id_issue\":%1,").arg(taskId)))
                    typing << text;
            }
            return seen >= wanted;
        },
        10000);
    if (!arrived)
        qWarning() << "sentinel" << sentinel << "did not arrive";
    return typing;
}

void TestBaseEditor::typingFrames_data()
{
    // Times in ms after the editor was made: "+" types and must announce,
    // "-" types within the 2000 ms, "n" types with no task, "c" empties the
    // input from the program.
    QTest::addColumn<QString>("script");
    QTest::newRow("not before 2000 ms") << "1999:- 2000:+";
    QTest::newRow("one per 2000 ms, not restarted by a refused one") << "3000:+ 4500:- 5100:+";
    QTest::newRow("no task restarts the clock") << "2500:n 4000:- 4500:+";
    QTest::newRow("clearAll is not typing") << "2500:c 2600:+ 2700:c";
    QStringList continuous;
    for (int t = 0; t <= 10000; t += 100)
        continuous << QStringLiteral("%1:%2").arg(t).arg(t > 0 && t % 2000 == 0 ? '+' : '-');
    QTest::newRow("continuous typing for 10 s") << continuous.join(QLatin1Char(' '));
}

void TestBaseEditor::typingFrames()
{
    QFETCH(QString, script);
    static int task = 500;
    ++task;
    Editor editor;
    editor.show();
    editor.ticketId = task;
    int wanted = 0;
    for (const QString &step : script.split(QLatin1Char(' '))) {
        fakeNow = step.section(QLatin1Char(':'), 0, 0).toLongLong();
        const QChar mark = step.section(QLatin1Char(':'), 1).at(0);
        if (mark == QLatin1Char('c')) {
            editor.textEdit->setPlainText(QStringLiteral("draft"));
            editor.textEdit->clearAll();
            continue;
        }
        editor.ticketId = mark == QLatin1Char('n') ? -1 : task;
        QTest::keyClick(editor.textEdit, Qt::Key_A);
        editor.ticketId = task;
        wanted += mark == QLatin1Char('+') ? 1 : 0;
    }
    const QStringList frames = typingFrames(task);
    QCOMPARE(frames.size(), wanted);
    for (const QString &frame : frames)
        QCOMPARE(frame,
                 QStringLiteral(R"(42["typing",{"id_issue":%1,"type":"comment",)"
                                R"("user":{"avatar_url":"","id":101,)"
                                R"("name":"Ada \"A\" Example"}}])")
                     .arg(task));
}

void TestBaseEditor::typingNeedsClientAndUser_data()
{
    QTest::addColumn<bool>("client");
    QTest::addColumn<bool>("user");
    QTest::newRow("no realtime client") << false << true;
    QTest::newRow("no signed-in user") << true << false;
}

void TestBaseEditor::typingNeedsClientAndUser()
{
    QFETCH(bool, client);
    QFETCH(bool, user);
    User &current = Globals::instance().options()->currentUser();
    if (!client)
        Globals::instance().setSocketIO(nullptr);
    if (!user)
        current.setId(-1);
    LogCapture log;
    {
        Editor editor;
        editor.ticketId = 640;
        for (qint64 t : {2000, 4000, 6000}) {
            fakeNow = t;
            QTest::keyClick(editor.textEdit, Qt::Key_A);
        }
    }
    Globals::instance().setSocketIO(socket);
    current.setId(101);
    QCOMPARE(log.count(QStringLiteral("typing not sent")), 1);
    QVERIFY(typingFrames(640).isEmpty());
}

void TestBaseEditor::typingOfOthersShowsForTwoSeconds()
{
    Editor editor;
    editor.ticketId = 301;
    QSignalSpy typed(&editor, &BaseEditor::userTyped);
    QElapsedTimer shown;
    connect(&editor, &BaseEditor::userTyped, this, [&] {
        if (!shown.isValid())
            shown.start();
    });

    // Through the realtime socket, queued.
    QVERIFY(service.emitSocketEvent("typing",
                                    QJsonObject {{"type", "comment"},
                                                 {"id_issue", 301},
                                                 {"user", QJsonObject {{"name", "<b>Bob</b>"}}}}));
    QTRY_COMPARE(typed.count(), 1);
    QCOMPARE(editor.typingText(), QStringLiteral("<b>Bob</b> typing..."));

    // Other tasks are not shown; later events show the latest name and do
    // not extend the time.
    editor.onUserTyping(302, QStringLiteral("Eve"));
    QCOMPARE(typed.count(), 1);
    QTest::qWait(500);
    editor.onUserTyping(301, QStringLiteral("Carol"));
    QCOMPARE(editor.typingText(), QStringLiteral("Carol typing..."));
    QTest::qWait(500);
    editor.onUserTyping(301, QStringLiteral("%1 Dan"));
    QCOMPARE(editor.typingText(), QStringLiteral("%1 Dan typing..."));
    QTRY_VERIFY_WITH_TIMEOUT(editor.typingText().isEmpty(), 3000);
    const qint64 elapsed = shown.elapsed();
    QVERIFY2(elapsed >= 1800 && elapsed <= 2400, qPrintable(QString::number(elapsed)));
    QCOMPARE(typed.count(), 4);

    // The next event shows it again.
    editor.onUserTyping(301, QStringLiteral("Bob"));
    QCOMPARE(editor.typingText(), QStringLiteral("Bob typing..."));
}

void TestBaseEditor::replyMode()
{
    Editor editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.activateWindow();
    editor.ticketId = 301;
    editor.textEdit->setPlainText(QStringLiteral("draft"));
    QPointer<QLabel> tile = editor.addAttachment(QStringLiteral("notes.pdf"));
    QSignalSpy modes(&editor, &BaseEditor::replyMode);
    QSignalSpy finished(&editor, &BaseEditor::replyModeFinished);

    DelayedPixmap thumbnail;
    thumbnail.setPixmap(PaintFixtures::solid(QSize(40, 30), QColor(0x20, 0x80, 0x40)));
    const QString quoted = QStringLiteral("<p>Hello <i>there</i> <img src=\"http://x/y.png\"></p>");
    editor.replyComment(301, 77, QStringLiteral("uid-1"), QStringLiteral("<b>Eve</b>"), quoted,
                        &thumbnail);
    QVERIFY(editor.isReplyMode());
    QVERIFY(!editor.isAtBottom());
    QCOMPARE(editor.replyTicketId(), 301);
    QCOMPARE(editor.replyCommentId(), 77);
    QCOMPARE(editor.replyDataUid(), QStringLiteral("uid-1"));
    // Other users' names and text are plain text.
    QCOMPARE(editor.replyAuthorLabel()->textFormat(), Qt::PlainText);
    QCOMPARE(editor.replyAuthorLabel()->text(), QStringLiteral("<b>Eve</b>"));
    QCOMPARE(editor.replyTextLabel()->fullText(), html::SafeTextDocument::plainText(quoted));
    QVERIFY(editor.replyTextLabel()->fullText().startsWith(QStringLiteral("Hello there")));
    QVERIFY(editor.replyTextLabel()->isVisible());
    QVERIFY(editor.replyThumbnailLabel()->isVisible());
    QCOMPARE(editor.replyThumbnailLabel()->pixmap(Qt::ReturnByValue).size(), QSize(40, 30));
    QVERIFY(editor.replyFrame()->isVisible());
    QTRY_VERIFY(editor.textEdit->hasFocus());
    QVERIFY(editor.shadow());
    QCOMPARE(editor.graphicsEffect(), editor.shadow());
    QVERIFY(editor.shadow()->isEnabled());
    QCOMPARE(editor.shadow()->blurRadius(), qreal(scaledPx(15)));
    QCOMPARE(editor.shadow()->offset(), QPointF(0, 0));
    QCOMPARE(editor.shadow()->color(), QColor(63, 63, 63, 100));
    QCOMPARE(editor.styleSheet(),
             QStringLiteral(" CommentEditor { background-color: transparent; }"));
    QCOMPARE(modes.count(), 1);
    QCOMPARE(modes.at(0).at(0).toBool(), true);
    QCOMPARE(finished.count(), 0);
    // Entering keeps the draft.
    QCOMPARE(editor.textEdit->toPlainText(), QStringLiteral("draft"));
    keepArtefact(editor, QStringLiteral("reply"));

    // Leaving discards the draft and keeps the task.
    editor.clearReplyComment();
    QCOMPARE(modes.count(), 2);
    QCOMPARE(modes.at(1).at(0).toBool(), false);
    QCOMPARE(finished.count(), 1);
    QVERIFY(!editor.isReplyMode());
    QVERIFY(editor.isAtBottom());
    QCOMPARE(editor.replyRow(), -1);
    QCOMPARE(editor.replyCommentId(), -1);
    QVERIFY(editor.replyDataUid().isEmpty());
    QCOMPARE(editor.replyTicketId(), 301);
    QCOMPARE(editor.ticketId, 301);
    QVERIFY(editor.textEdit->document()->isEmpty());
    QVERIFY(editor.attachments().isEmpty());
    QVERIFY(!tile);
    QVERIFY(editor.attachmentArea()->isHidden());
    QVERIFY(editor.replyFrame()->isHidden());
    QVERIFY(editor.replyTextLabel()->isHidden());
    QVERIFY(editor.replyThumbnailLabel()->isHidden());
    QVERIFY(editor.replyAuthorLabel()->text().isEmpty());
    QVERIFY(!editor.shadow()->isEnabled());
    QCOMPARE(editor.styleSheet(),
             QStringLiteral(" CommentEditor { background-color: transparent; }\n"
                            "CommentEditor QFrame#commentEditorFrame { background-color: #ffffff; "
                            "border-radius: %1px; border: 1px solid transparent; }")
                 .arg(scaledPx(3)));
    keepArtefact(editor, QStringLiteral("writing"));

    // Outside reply mode clearing the reply emits nothing.
    editor.clearReplyComment();
    QCOMPARE(modes.count(), 2);
    QCOMPARE(finished.count(), 1);
}

void TestBaseEditor::replyModeTransitions()
{
    Editor editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QSignalSpy modes(&editor, &BaseEditor::replyMode);
    QSignalSpy finished(&editor, &BaseEditor::replyModeFinished);

    // With no arguments: reply mode without a frame and without the focus.
    editor.activateWindow();
    editor.sendButton()->setFocus();
    QTRY_VERIFY(editor.sendButton()->hasFocus());
    editor.replyComment();
    QVERIFY(editor.isReplyMode());
    QVERIFY(editor.replyFrame()->isHidden());
    QVERIFY(editor.sendButton()->hasFocus());
    QVERIFY(editor.replyTextLabel()->isHidden());
    QVERIFY(editor.replyThumbnailLabel()->isHidden());
    QVERIFY(editor.shadow()->isEnabled());

    // A second reply passes through writing.
    editor.setReplyRow(4);
    editor.textEdit->setPlainText(QStringLiteral("first"));
    editor.replyComment(301, 78, QString(), QStringLiteral("Eve"), QString());
    QList<bool> seen;
    for (const QList<QVariant> &signal : modes)
        seen << signal.at(0).toBool();
    QCOMPARE(seen, (QList<bool> {true, false, true}));
    QCOMPARE(finished.count(), 1);
    QVERIFY(editor.textEdit->document()->isEmpty());
    QCOMPARE(editor.replyRow(), -1);
    QVERIFY(editor.replyFrame()->isVisible());
    QVERIFY(editor.replyTextLabel()->isHidden());

    // Clearing the editor ends reply mode too.
    editor.clear();
    QCOMPARE(modes.count(), 4);
    QCOMPARE(finished.count(), 2);
    QVERIFY(!editor.isReplyMode());
}

void TestBaseEditor::attachmentAreaRoundsTheFrame()
{
    Editor editor;
    editor.show();
    const auto frameSheet = [](int radius) {
        return QStringLiteral("QFrame#commentEditorReplyFrame {border-top-right-radius: %1; "
                              "border-top-left-radius: %1}")
            .arg(radius);
    };
    QPointer<QLabel> first = editor.addAttachment(QStringLiteral("a.pdf"));
    QPointer<QLabel> second = editor.addAttachment(QStringLiteral("b.zip"));
    QVERIFY(editor.attachmentArea()->isVisible());
    QCOMPARE(editor.replyFrame()->styleSheet(), frameSheet(0));
    QCOMPARE(editor.attachments().keys(), (QList<int> {1, 2}));
    editor.replyComment(301, 77, QString(), QStringLiteral("Eve"), QStringLiteral("hi"));
    keepArtefact(editor, QStringLiteral("reply-with-attachments"));

    editor.clear();
    QVERIFY(!first && !second);
    QVERIFY(editor.attachments().isEmpty());
    QVERIFY(editor.attachmentArea()->isHidden());
    QCOMPARE(editor.replyFrame()->styleSheet(), frameSheet(scaledPx(3)));
    // Keys are never handed out twice.
    editor.addAttachment(QStringLiteral("c.txt"));
    QCOMPARE(editor.attachments().keys(), (QList<int> {3}));
}

void TestBaseEditor::statusTimeouts()
{
    Editor editor;
    QSignalSpy shown(&editor, &BaseEditor::statusShowed);
    QSignalSpy cleared(&editor, &BaseEditor::statusCleared);
    QElapsedTimer clock;
    clock.start();
    editor.showStatus(QStringLiteral("Sending"), 4000);
    QCOMPARE(shown.count(), 1);
    QCOMPARE(shown.at(0).at(0).toString(), QStringLiteral("Sending"));
    QVERIFY(editor.statusTimer.isSingleShot());
    QVERIFY(cleared.wait(6000));
    const qint64 elapsed = clock.elapsed();
    // A coarse timer may fire up to 5 % early.
    QVERIFY2(elapsed >= 3800 && elapsed < 5000, qPrintable(QString::number(elapsed)));
    QTest::qWait(300);
    QCOMPARE(cleared.count(), 1);

    // Timeout 0 stays until cleared...
    cleared.clear();
    editor.showStatus(QStringLiteral("Recording"), 0);
    QVERIFY(!editor.statusTimer.isActive());
    QTest::qWait(300);
    QVERIFY(cleared.isEmpty());
    editor.clearStatus();
    QCOMPARE(cleared.count(), 1);

    // ... unless an earlier status's timeout is still pending.
    cleared.clear();
    editor.showStatus(QStringLiteral("first"), 200);
    editor.showStatus(QStringLiteral("second"), 0);
    QVERIFY(cleared.wait(2000));
    QCOMPARE(cleared.count(), 1);
}

void TestBaseEditor::microphone_data()
{
    QTest::addColumn<bool>("works");
    QTest::addColumn<QString>("release"); // "in" stops, "out" cancels
    QTest::newRow("press and release inside") << true << "in";
    QTest::newRow("press and release outside") << true << "out";
    QTest::newRow("microphone that does not start") << false << "in";
}

void TestBaseEditor::microphone()
{
    QFETCH(bool, works);
    QFETCH(QString, release);
    auto *microphone = new FakeMicrophone(works);
    Editor editor(microphone);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QCOMPARE(editor.micLabel()->text(), kMicrophone);
    QVERIFY(!editor.indicatorPixmap().isNull());
    QCOMPARE(editor.indicatorPixmap().width(),
             qRound(editor.micLabel()->sizeHint().width() / 3 * editor.devicePixelRatioF()));
    QSignalSpy shown(&editor, &BaseEditor::statusShowed);
    QSignalSpy cleared(&editor, &BaseEditor::statusCleared);

    play(editor.micLabel(), QStringLiteral("pLin"));
    if (!works) {
        QVERIFY(!editor.indicatorTimer().isActive());
        QCOMPARE(editor.micLabel()->text(), kMicrophone);
        QVERIFY(shown.isEmpty());
        play(editor.micLabel(), QStringLiteral("rLin"));
        QVERIFY(shown.isEmpty());
        return;
    }
    QVERIFY(editor.recorder()->isRecording());
    QVERIFY(editor.indicatorTimer().isActive());
    QCOMPARE(editor.indicatorTimer().interval(), 500);
    QCOMPARE(shown.count(), 1);
    QCOMPARE(shown.at(0).at(0).toString(),
             QStringLiteral("Release outside of the flashing indicator to cancel"));
    QVERIFY(!editor.statusTimer.isActive());
    // The indicator flashes: shown, then gone, then shown.
    QVERIFY(editor.micLabel()->text().isEmpty());
    QCOMPARE(editor.micLabel()->pixmap(Qt::ReturnByValue).cacheKey(),
             editor.indicatorPixmap().cacheKey());
    QTRY_VERIFY_WITH_TIMEOUT(editor.micLabel()->pixmap(Qt::ReturnByValue).isNull(), 1000);
    QTRY_VERIFY_WITH_TIMEOUT(!editor.micLabel()->pixmap(Qt::ReturnByValue).isNull(), 1000);
    keepArtefact(editor, QStringLiteral("recording"));

    const QString recording = editor.recorder()->filePath();
    cleared.clear();
    play(editor.micLabel(), QStringLiteral("rL") + release);
    QVERIFY(!editor.indicatorTimer().isActive());
    QCOMPARE(editor.micLabel()->text(), kMicrophone);
    QVERIFY(editor.micLabel()->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(cleared.count(), 1);
    QCOMPARE(microphone->stops, 1);
    QCOMPARE(microphone->m_location.toLocalFile(), recording);
    if (release == QLatin1String("out"))
        QVERIFY(!QFile::exists(recording));
}

void TestBaseEditor::microphoneWithTheRealRecorder()
{
    Editor editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QSignalSpy shown(&editor, &BaseEditor::statusShowed);
    play(editor.micLabel(), QStringLiteral("pLin"));
    // Whether a microphone is there or not, the label follows the recorder.
    const bool recording = editor.recorder()->isRecording();
    QCOMPARE(editor.indicatorTimer().isActive(), recording);
    QCOMPARE(shown.count(), recording ? 1 : 0);
    QCOMPARE(editor.micLabel()->text().isEmpty(), recording);
    play(editor.micLabel(), QStringLiteral("rLout"));
    QVERIFY(!editor.recorder()->isRecording());
    QVERIFY(!editor.indicatorTimer().isActive());
    QCOMPARE(editor.micLabel()->text(), kMicrophone);
}

void TestBaseEditor::sendButtonWhileNoUploadRuns()
{
    Editor editor;
    editor.show();
    QVERIFY(editor.sendButton()->isEnabled());
    QVERIFY(editor.syncButton->isHidden());
    for (int running : {1, 2, 1, 0}) {
        while (editor.uploadsRunning() < running)
            editor.attachmentUploadingStarted();
        while (editor.uploadsRunning() > running)
            editor.attachmentUploadingFinished();
        QCOMPARE(editor.sendButton()->isEnabled(), running == 0);
    }
    // The busy indicator shows exactly while it turns.
    editor.syncButton->enterAnimation();
    QVERIFY(editor.syncButton->isAnimating());
    QVERIFY(editor.syncButton->isVisible());
    QVERIFY(editor.sendButton()->isEnabled());
    editor.syncButton->exitAnimation();
    QTRY_VERIFY(!editor.syncButton->isAnimating());
    QVERIFY(editor.syncButton->isHidden());
}

void TestBaseEditor::sendKeysAreStoredWhenTheyChange()
{
    Settings *settings = Globals::instance().settings();
    const QKeySequence original = settings->sendCommentKeySequence();
    settings->setUploaderFactory([](Settings *) { return std::make_unique<CountingUploader>(); });
    settings->setUploadEnabled(true);
    CountingUploader::count = 0;
    {
        Editor editor;
        QCOMPARE(CountingUploader::count, 0); // the stored value, nothing to store
        QCOMPARE(editor.input()->sendKeys(), original);
        editor.setSendActionKeySequence(original);
        QCOMPARE(CountingUploader::count, 0);
        const QKeySequence enter(QStringLiteral("Enter"));
        editor.setSendActionKeySequence(enter);
        QCOMPARE(CountingUploader::count, 1);
        QCOMPARE(settings->sendCommentKeySequence(), enter);
        QCOMPARE(editor.input()->sendKeys(), enter);
        editor.setSendActionKeySequence(enter);
        QCOMPARE(CountingUploader::count, 1);
        editor.setSendActionKeySequence(original);
        QCOMPARE(CountingUploader::count, 2);
    }
    settings->setUploadEnabled(false);
}

void TestBaseEditor::separatorButton()
{
    Editor editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    const int side = ((2 * scaledPx(33)) / 3) * 64 / 40;
    QCOMPARE(editor.lineButton->size(), QSize(side, side));
    QCOMPARE(editor.lineButton->font().family(), QStringLiteral("Fontello"));
    QCOMPARE(editor.lineButton->font().pixelSize(), side - scaledPx(4));
    QCOMPARE(editor.lineButton->text(), QString(QChar(0xe879)));
    QCOMPARE(editor.lineButton->textColor(), QColor(0x66, 0x65, 0x76));
    editor.textEdit->setPlainText(QStringLiteral("above"));
    editor.textEdit->moveCursor(QTextCursor::End);
    play(editor.lineButton, QStringLiteral("pLin rLin"));
    QCOMPARE(editor.textEdit->toPlainText(),
             QStringLiteral("above\n%1\n").arg(QString(QChar::ObjectReplacementCharacter)));
    keepArtefact(editor, QStringLiteral("separator"));
}

void TestBaseEditor::switchingTheTask()
{
    Editor editor;
    QSignalSpy changed(&editor, &BaseEditor::ticketChanged);
    LogCapture log;
    editor.setTicketId(-1);
    QCOMPARE(editor.ticketId, -1);
    QVERIFY(log.lines().isEmpty());

    // A task the hub does not know, and one without a project.
    editor.setTicketId(999);
    QCOMPARE(editor.ticketId, 999);
    QVERIFY(log.contains(QStringLiteral("setTicketId == null")));
    editor.setTicketId(302);
    QVERIFY(log.contains(QStringLiteral("setTicketId idProcjet == -1")));
    QCOMPARE(editor.ticketId, 302);
    QVERIFY(changed.isEmpty());

    // The project's users are asked for first, then they are at hand.
    editor.onUserTyping(302, QStringLiteral("Bob"));
    QVERIFY(!editor.typingText().isEmpty());
    editor.setTicketId(301);
    QVERIFY(editor.typingText().isEmpty());
    QVERIFY(editor.ticketSwitched);
    QVERIFY(log.contains(QStringLiteral("BaseEditor::setTicketId:  301  old ID: 302")));
    QVERIFY(changed.isEmpty());
    editor.setTicketId(301); // the pickers have not lowered the flag yet
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 301);

    // Once lowered, the same task does nothing.
    editor.ticketSwitched = false;
    log.clear();
    editor.setTicketId(301);
    QCOMPARE(changed.count(), 1);
    QVERIFY(log.lines().isEmpty());
    editor.clearId();
    QCOMPARE(editor.ticketId, -1);
}

void TestBaseEditor::geometrySignals()
{
    Editor editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QSignalSpy resized(&editor, &BaseEditor::resized);
    QSignalSpy window(&editor, &BaseEditor::resizedwindow);
    QSignalSpy height(&editor, &BaseEditor::heightTextChanged);
    editor.resize(editor.width(), editor.height() + 10);
    QTRY_COMPARE(window.count(), 1);
    QCOMPARE(resized.last().at(0).toRect(), editor.geometry());
    QVERIFY(height.isEmpty());
    editor.textHeightPending = true;
    editor.resize(editor.width(), editor.height() + 10);
    QTRY_COMPARE(height.count(), 1);
    QVERIFY(!editor.textHeightPending);
    resized.clear();
    editor.move(editor.pos() + QPoint(5, 5));
    QTRY_VERIFY(!resized.isEmpty());
    QCOMPARE(window.count(), 2);
}

QTEST_MAIN(TestBaseEditor)
#include "tst_baseeditor.moc"
