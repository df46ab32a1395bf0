#include "../widgets/widgetfixtures.h"

#include "api/serviceconstants.h"
#include "comments/attachwidget.h"
#include "comments/baseeditor.h"
#include "comments/commenttextedit.h"
#include "core/globals.h"
#include "core/options.h"
#include "entities/requests/commentcreateattachmentapi.h"
#include "fakeservice.h"
#include "heldpool.h"
#include "logcapture.h"
#include "widgets/clickablelabel.h"
#include "widgets/fontellobutton.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <optional>

using namespace WidgetFixtures;

namespace {

class Editor : public BaseEditor
{
public:
    Editor()
    {
        auto *column = new QVBoxLayout(this);
        column->addWidget(textEdit);
        column->addWidget(attachmentArea());
        column->addWidget(m_sendButton);
        for (QWidget *unplaced :
             {static_cast<QWidget *>(replyCloseButton()), static_cast<QWidget *>(replyIconButton()),
              controlsWidget, static_cast<QWidget *>(micLabel()),
              static_cast<QWidget *>(lineButton), static_cast<QWidget *>(attachButton)})
            unplaced->hide();
        m_sendButton->setText(QStringLiteral("Send"));
        textEdit->setMinHeight(40);
        textEdit->setMaxHeight(200);
        resize(900, 300);
    }
    using BaseEditor::attachmentArea;
    using BaseEditor::attachments;
    using BaseEditor::uploadsRunning;

    QList<AttachWidget *> tiles() const { return attachmentArea()->findChildren<AttachWidget *>(); }
};

QString writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(content);
    return path;
}

QMessageBox *openBox()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            return box;
    return nullptr;
}

} // namespace

class TestEditorAttachments : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sizeLimit_data();
    void sizeLimit();
    void dialogAttachesAndRemembersTheFolder();
    void uploadOutcomes_data();
    void uploadOutcomes();
    void mediaGoIntoTheText();
    void removingTiles();
    void removingATileBeforeItsUploadIsSent();
    void clearingAbortsRunningUploads();
    void voiceMessageFile_data();
    void voiceMessageFile();

private:
    QJsonArray uploads();

    FakeService service;
    QTemporaryDir dir;
};

void TestEditorAttachments::initTestCase()
{
    setUpInterface(15);
    QVERIFY(dir.isValid());
}

void TestEditorAttachments::init()
{
    FakeService fresh;
    QVERIFY2(fresh.open(), qPrintable(fresh.errorString()));
    service = fresh;
    QVERIFY(Service::setApiBaseUrl(service.baseUrl()));
    Globals::instance().options()->accessToken() = QStringLiteral("seed-token-7f3a9c2e");
}

void TestEditorAttachments::cleanup()
{
    while (QMessageBox *box = openBox())
        delete box;
}

QJsonArray TestEditorAttachments::uploads()
{
    return service.data().value("stored").toObject().value("commentUploads").toArray();
}

void TestEditorAttachments::sizeLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("fits");
    QTest::newRow("exactly 300 MiB") << qint64(314572800) << true;
    QTest::newRow("one byte more") << qint64(314572801) << false;
    QTest::newRow("400 MiB") << qint64(400) * 1024 * 1024 << false;
}

void TestEditorAttachments::sizeLimit()
{
    QFETCH(qint64, size);
    QFETCH(bool, fits);
    const QString path = dir.filePath(QStringLiteral("sparse-%1.bin").arg(size));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(size)); // sparse: takes no room
    file.close();
    QCOMPARE(BaseEditor::fitsAsAttachment(path), fits);
    if (fits)
        return;
    Editor editor;
    LogCapture log;
    editor.attachFiles({path}, false);
    QVERIFY(log.contains(QStringLiteral("Skipping attachment file, it's too big:")));
    QVERIFY(editor.attachments().isEmpty());
    QCOMPARE(editor.uploadsRunning(), 0);
    QVERIFY(QFile::remove(path));
}

void TestEditorAttachments::dialogAttachesAndRemembersTheFolder()
{
    QDir(dir.path()).mkpath(QStringLiteral("picked"));
    const QString first = writeFile(dir.filePath("picked/notes.txt"), "notes");
    const QString big = dir.filePath("picked/big.bin");
    {
        QFile file(big);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(qint64(400) * 1024 * 1024));
    }
    const QString third = writeFile(dir.filePath("picked/report.pdf"), "%PDF-1.4 tiny");
    Editor editor;
    editor.show();
    QString asked;
    editor.setFileChooser([&](const QString &start) {
        asked = start;
        return QStringList {first, big, third};
    });
    LogCapture log;
    editor.onAttach();
    QCOMPARE(editor.attachments().keys(), (QList<int> {1, 2}));
    QCOMPARE(editor.attachments().value(1).fileName, QStringLiteral("notes.txt"));
    QCOMPARE(editor.attachments().value(2).fileName, QStringLiteral("report.pdf"));
    QVERIFY(log.contains(QStringLiteral("Skipping attachment file, it's too big:")));
    QCOMPARE(Globals::instance().lastFolder(), QUrl::fromLocalFile(dir.filePath("picked")));
    QVERIFY(!editor.sendButton()->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(editor.uploadsRunning(), 0, 10000);
    QVERIFY(editor.sendButton()->isEnabled());
    // The two uploads run at once: the service numbers them as they arrive.
    QCOMPARE((QSet<int> {editor.attachments().value(1).id, editor.attachments().value(2).id}),
             (QSet<int> {951, 952}));
    QVERIFY(editor.attachments().value(1).fileUrl.endsWith(QLatin1String("/notes.txt")));
    QVERIFY(editor.attachments().value(2).fileUrl.endsWith(QLatin1String("/report.pdf")));
    QCOMPARE(editor.tiles().size(), 2);
    for (AttachWidget *tile : editor.tiles())
        QCOMPARE(tile->progressBar()->value(), tile->progressBar()->maximum());
    keepArtefact(editor, QStringLiteral("attached"));

    // What the service received: one "files[]" part each, named after the file.
    const QJsonArray received = uploads();
    QCOMPARE(received.size(), 2);
    QJsonObject part;
    for (const QJsonValue &upload : received) {
        const QJsonObject candidate = upload.toArray().at(0).toObject();
        QCOMPARE(candidate.value("name").toString(), QStringLiteral("files[]"));
        if (candidate.value("filename").toString() == QLatin1String("report.pdf"))
            part = candidate;
    }
    QVERIFY(!part.isEmpty());
    QCOMPARE(QByteArray::fromBase64(part.value("dataBase64").toString().toLatin1()),
             QByteArray("%PDF-1.4 tiny"));

    // A second dialog starts in the remembered folder; nothing chosen changes nothing.
    editor.setFileChooser([&](const QString &start) {
        asked = start;
        return QStringList();
    });
    editor.onAttach();
    QCOMPARE(asked, dir.filePath("picked"));
    QCOMPARE(editor.attachments().size(), 2);
    QVERIFY(QFile::remove(big));
}

void TestEditorAttachments::uploadOutcomes_data()
{
    QTest::addColumn<QJsonObject>("script");
    QTest::addColumn<QString>("box"); // empty: no box
    QTest::newRow("server error with a message")
        << QJsonObject {{"path", "/comments/create-attachments"},
                        {"status", 500},
                        {"json",
                         QJsonObject {{"name", "Internal"}, {"message", "Disk <b>full</b>"}}}}
        << "Disk <b>full</b>";
    QTest::newRow("server error without a message")
        << QJsonObject {{"path", "/comments/create-attachments"},
                        {"status", 500},
                        {"json", QJsonObject {{"name", "Internal"}, {"message", ""}}}}
        << "";
    QTest::newRow("no answer within 8000 ms")
        << QJsonObject {{"path", "/comments/create-attachments"}, {"pass", true}, {"delayMs", 9500}}
        << "";
}

void TestEditorAttachments::uploadOutcomes()
{
    QFETCH(QJsonObject, script);
    QFETCH(QString, box);
    QVERIFY(service.script(script));
    const QString good = writeFile(dir.filePath("good.txt"), "good");
    const QString bad = writeFile(dir.filePath("bad.txt"), "bad");
    Editor editor;
    editor.show();
    // Each upload has its own request; both run at once.
    editor.attachFiles({bad}, false);
    editor.attachFiles({good}, false);
    QCOMPARE(editor.uploadsRunning(), 2);
    QVERIFY(!editor.sendButton()->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(editor.uploadsRunning(), 0, 15000);
    QVERIFY(editor.sendButton()->isEnabled());
    // Only the one that went through stays (the scripted reply meets the
    // first upload to arrive).
    QTRY_COMPARE(editor.tiles().size(), 1);
    QCOMPARE(editor.attachments().size(), 1);
    QVERIFY(editor.attachments().first().id > 0);
    QMessageBox *shown = openBox();
    QCOMPARE(shown != nullptr, !box.isEmpty());
    if (shown) {
        QCOMPARE(shown->windowTitle(), QStringLiteral("Server error"));
        QCOMPARE(shown->text(), box);
        QCOMPARE(shown->textFormat(), Qt::PlainText);
        QCOMPARE(shown->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Close));
    }
}

void TestEditorAttachments::mediaGoIntoTheText()
{
    const QString photo = writeFile(dir.filePath("Photo.JPG"), "jpeg");
    const QString clip = writeFile(dir.filePath("clip.mp4"), "mp4");
    const QString notes = writeFile(dir.filePath("notes2.pdf"), "pdf");
    Editor editor;
    editor.show();
    editor.setFileChooser([&](const QString &) { return QStringList {photo, notes, clip}; });
    editor.onAttach();
    // The picture and the video sit in the text; the PDF is an attachment.
    QCOMPARE(editor.input()->findChildren<AttachWidget *>().size(), 2);
    QCOMPARE(editor.input()->toPlainText().count(QChar::ObjectReplacementCharacter), 2);
    QCOMPARE(editor.attachments().size(), 1);
    QCOMPARE(editor.attachments().first().fileName, QStringLiteral("notes2.pdf"));
    // Inline uploads count too: the send button waits for all three.
    QCOMPARE(editor.uploadsRunning(), 3);
    QVERIFY(!editor.sendButton()->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(editor.uploadsRunning(), 0, 10000);
    QVERIFY(editor.sendButton()->isEnabled());
    QCOMPARE(uploads().size(), 3);
}

void TestEditorAttachments::removingTiles()
{
    QVERIFY(service.script(
        QJsonObject {{"path", "/comments/create-attachments"}, {"pass", true}, {"delayMs", 3000}}));
    const QString slow = writeFile(dir.filePath("slow.txt"), "slow");
    const QString quick = writeFile(dir.filePath("quick.txt"), "quick");
    Editor editor;
    editor.show();
    LogCapture log;
    editor.attachFiles({slow, quick}, false);
    QTRY_COMPARE_WITH_TIMEOUT(editor.uploadsRunning(), 1, 10000);
    // Tiles stand in key order; the one whose record has no id still uploads.
    const int runningKey = editor.attachments().value(1).id == -1 ? 1 : 2;
    const auto tileAt = [&](int key) {
        return qobject_cast<AttachWidget *>(
            editor.attachmentArea()->layout()->itemAt(key - 1)->widget());
    };
    QPointer<AttachWidget> running = tileAt(runningKey);
    QPointer<AttachWidget> done = tileAt(3 - runningKey);
    QVERIFY(running && done);

    // Removing a finished upload drops only its record.
    QTest::mouseClick(done->crossButton(), Qt::LeftButton);
    QTRY_VERIFY(!done);
    QCOMPARE(editor.uploadsRunning(), 1);
    QCOMPARE(editor.attachments().keys(), (QList<int> {runningKey}));

    // Removing a running one aborts it, silently.
    QTest::mouseClick(running->crossButton(), Qt::LeftButton);
    QTRY_VERIFY(!running);
    QCOMPARE(editor.uploadsRunning(), 0);
    QVERIFY(editor.attachments().isEmpty());
    QVERIFY(editor.sendButton()->isEnabled());
    QVERIFY(!openBox());
    QVERIFY(editor.attachmentArea()->isHidden());
}

void TestEditorAttachments::removingATileBeforeItsUploadIsSent()
{
    // The file is copied off the GUI thread before its upload goes out; the
    // pool is held, so the tile goes before that.
    const QString path = writeFile(dir.filePath("unsent.txt"), "unsent");
    Editor editor;
    editor.show();
    std::optional<HeldPool> held(std::in_place);
    editor.attachFiles({path}, false);
    QCOMPARE(editor.uploadsRunning(), 1);
    QVERIFY(!editor.sendButton()->isEnabled());
    const QPointer<CommentCreateAttachmentAPI> upload = editor.attachments().value(1).request;
    QVERIFY(upload && !upload->isBusy());
    QPointer<AttachWidget> tile = editor.tiles().value(0);
    QVERIFY(tile);
    QTest::mouseClick(tile->crossButton(), Qt::LeftButton);
    // The editor no longer waits for it: Send works again.
    QCOMPARE(editor.uploadsRunning(), 0);
    QVERIFY(editor.sendButton()->isEnabled());
    QTRY_VERIFY(!tile);
    held.reset();
    QTRY_VERIFY(!upload);
    QCOMPARE(editor.uploadsRunning(), 0);
    QVERIFY(uploads().isEmpty());
    QVERIFY(!openBox());
}

void TestEditorAttachments::clearingAbortsRunningUploads()
{
    QVERIFY(service.script(
        QJsonObject {{"path", "/comments/create-attachments"}, {"pass", true}, {"delayMs", 3000}}));
    const QString slow = writeFile(dir.filePath("slow2.txt"), "slow");
    Editor editor;
    QSignalSpy modes(&editor, &BaseEditor::replyMode);
    editor.replyComment(301, 77, QString(), QStringLiteral("Eve"), QString());
    editor.attachFiles({slow}, false);
    QCOMPARE(editor.uploadsRunning(), 1);
    LogCapture log;
    // Leaving reply mode drops the draft: the tile goes and its upload stops.
    editor.clearReplyComment();
    QVERIFY(log.contains(QStringLiteral("~AttachWidget: uploading aborted")));
    QTRY_COMPARE(editor.uploadsRunning(), 0);
    QVERIFY(editor.attachments().isEmpty());
    QVERIFY(editor.tiles().isEmpty());
    QVERIFY(!openBox());
    QCOMPARE(modes.count(), 2);
}

void TestEditorAttachments::voiceMessageFile_data()
{
    QTest::addColumn<bool>("succeeds");
    QTest::newRow("uploaded: deleted") << true;
    QTest::newRow("failed: kept") << false;
}

void TestEditorAttachments::voiceMessageFile()
{
    QFETCH(bool, succeeds);
    if (!succeeds)
        QVERIFY(service.script(QJsonObject {{"path", "/comments/create-attachments"},
                                            {"status", 500},
                                            {"json", QJsonObject {{"message", ""}}}}));
    const QString voice = writeFile(dir.filePath("voice_message_1.ogg"), "OggS fake");
    Editor editor;
    editor.micAudioConvertFinished(voice);
    QCOMPARE(editor.attachments().size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(editor.uploadsRunning(), 0, 10000);
    QCOMPARE(QFile::exists(voice), !succeeds);
    QCOMPARE(editor.attachments().size(), succeeds ? 1 : 0);
}

QTEST_MAIN(TestEditorAttachments)
#include "tst_editorattachments.moc"
