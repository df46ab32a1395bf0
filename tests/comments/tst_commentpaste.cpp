#include "../widgets/widgetfixtures.h"

#include "api/serviceconstants.h"
#include "comments/attachdocumentobject.h"
#include "comments/attachwidget.h"
#include "comments/commenteditorgraphics.h"
#include "comments/commenttextedit.h"
#include "comments/inlinevideo.h"
#include "comments/interactiveviewer.h"
#include "comments/mediafetch.h"
#include "comments/viewertextedit.h"
#include "core/globals.h"
#include "core/options.h"
#include "entities/requests/commentcreateattachmentapi.h"
#include "fakeservice.h"
#include "gallery/displayimage.h"
#include "gallery/videoplayercontrols.h"
#include "heldpool.h"
#include "logcapture.h"
#include "platform/media/mediaplayer.h"
#include "platform/media/mediarenderer.h"
#include "widgets/fontellobutton.h"
#include "widgets/uimetrics.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>

using namespace WidgetFixtures;

namespace {

class Input : public CommentTextEdit
{
public:
    Input()
    {
        resize(600, 300);
        setMinHeight(0);
        setMaxHeight(2000);
    }
    using CommentTextEdit::inlineAttachments;

    QList<AttachWidget *> tiles() const { return findChildren<AttachWidget *>(); }
    QString shownText() const
    {
        QString text = toPlainText();
        return text.replace(QChar::ObjectReplacementCharacter, QLatin1Char('#'));
    }
};

QImage sampleImage()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(0x40, 0x90, 0x20));
    return image;
}

using MimeMaker = std::function<QMimeData *(const QString &folder)>;

} // namespace

Q_DECLARE_METATYPE(MimeMaker)

class TestCommentPaste : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void whatGoesIn_data();
    void whatGoesIn();
    void screenshotsAreNumbered();
    void selectionBecomesTheCaption();
    void failedUploadRemovesTheTile();
    void cancelDuringUpload_data();
    void cancelDuringUpload();
    void closingDuringUpload();
    void lateReplyFillsAHiddenTile();
    void previewSizes_data();
    void previewSizes();
    void captionEditor();
    void viewerHighlight();
    void pictureClickOpensTheViewer();
    void videoPlaysInline();

private:
    QJsonArray uploads()
    {
        return service.data().value("stored").toObject().value("commentUploads").toArray();
    }

    FakeService service;
    QTemporaryDir dir;
};

void TestCommentPaste::initTestCase()
{
    setUpInterface(15);
    QVERIFY(dir.isValid());
    for (const char *name : {"shot.PNG", "notes.txt", "clip.mp4", "anim.gif"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("content");
    }
}

void TestCommentPaste::init()
{
    FakeService fresh;
    QVERIFY2(fresh.open(), qPrintable(fresh.errorString()));
    service = fresh;
    QVERIFY(Service::setApiBaseUrl(service.baseUrl()));
    Globals::instance().options()->accessToken() = QStringLiteral("seed-token-7f3a9c2e");
}

void TestCommentPaste::whatGoesIn_data()
{
    QTest::addColumn<MimeMaker>("mime");
    QTest::addColumn<QString>("text"); // %1: the folder
    QTest::addColumn<int>("tiles");

    QTest::newRow("URLs first: picture, text file, video") << MimeMaker([](const QString &folder) {
        auto *data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(folder + "/shot.PNG"),
                       QUrl::fromLocalFile(folder + "/notes.txt"),
                       QUrl::fromLocalFile(folder + "/clip.mp4")});
        data->setText(QStringLiteral("ignored"));
        data->setImageData(sampleImage());
        return data;
    }) << "\n#\n%1/notes.txt\n#\n" << 2;
    QTest::newRow("a GIF goes in as its path") << MimeMaker([](const QString &folder) {
        auto *data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(folder + "/anim.gif")});
        return data;
    }) << "%1/anim.gif" << 0;
    QTest::newRow("a remote picture goes in as text") << MimeMaker([](const QString &) {
        auto *data = new QMimeData;
        data->setUrls({QUrl(QStringLiteral("https://example.test/p.png"))});
        return data;
    }) << "https://example.test/p.png" << 0;
    QTest::newRow("text before an image") << MimeMaker([](const QString &) {
        auto *data = new QMimeData;
        data->setText(QStringLiteral("hello"));
        data->setImageData(sampleImage());
        return data;
    }) << "hello" << 0;
    QTest::newRow("a browser paste is plain text") << MimeMaker([](const QString &) {
        auto *data = new QMimeData;
        data->setText(QStringLiteral("bold <b> text"));
        data->setHtml(QStringLiteral("<b>bold &lt;b&gt; text</b>"));
        return data;
    }) << "bold <b> text" << 0;
    QTest::newRow("an image alone") << MimeMaker([](const QString &) {
        auto *data = new QMimeData;
        data->setImageData(sampleImage());
        return data;
    }) << "\n#\n" << 1;
}

void TestCommentPaste::whatGoesIn()
{
    QFETCH(MimeMaker, mime);
    QFETCH(QString, text);
    QFETCH(int, tiles);
    Input input;
    input.show();
    QSignalSpy started(&input, &CommentTextEdit::inlineUploadStarted);
    QSignalSpy finished(&input, &CommentTextEdit::inlineUploadFinished);
    QSignalSpy typed(&input, &CommentTextEdit::textEditedByUser);
    const std::unique_ptr<QMimeData> data(mime(dir.path()));
    input.insertFromMimeData(data.get());
    QCOMPARE(input.shownText(), text.arg(dir.path()));
    QCOMPARE(input.tiles().size(), tiles);
    QCOMPARE(input.inlineAttachments.size(), tiles);
    QCOMPARE(started.count(), tiles);
    QVERIFY(!input.document()->toHtml().contains(QLatin1String("font-weight:600")));
    if (tiles == 0)
        return;
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), tiles, 10000);
    for (const AttachInfo &record : qAsConst(input.inlineAttachments))
        QVERIFY(record.id > 0);
    for (AttachWidget *tile : input.tiles())
        QCOMPARE(tile->progressBar()->value(), 100);
    QCOMPARE(uploads().size(), tiles);
    QString name = QStringLiteral("pasted-%1").arg(QString::fromLatin1(QTest::currentDataTag()));
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
    keepArtefact(input, name);
}

void TestCommentPaste::screenshotsAreNumbered()
{
    Input input;
    input.show();
    QSignalSpy finished(&input, &CommentTextEdit::inlineUploadFinished);
    QMimeData data;
    data.setImageData(sampleImage());
    input.insertFromMimeData(&data);
    QCOMPARE(input.inlineAttachments.value(1).fileName, QStringLiteral("screenshot_1"));
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    input.clearAll();
    input.insertFromMimeData(&data);
    QCOMPARE(input.inlineAttachments.keys(), (QList<int> {2}));
    QCOMPARE(input.inlineAttachments.value(2).fileName, QStringLiteral("screenshot_2"));
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 10000);
    // The bytes went out as a PNG named "screenshot.png".
    const QJsonObject part = uploads().at(1).toArray().at(0).toObject();
    QCOMPARE(part.value("filename").toString(), QStringLiteral("screenshot.png"));
    const QByteArray png = QByteArray::fromBase64(part.value("dataBase64").toString().toLatin1());
    QCOMPARE(QImage::fromData(png, "PNG").size(), QSize(40, 30));
}

void TestCommentPaste::selectionBecomesTheCaption()
{
    Input input;
    input.show();
    QVERIFY(QTest::qWaitForWindowExposed(&input));
    input.setPlainText(QStringLiteral("hello world"));
    QTextCursor cursor = input.textCursor();
    cursor.setPosition(6);
    cursor.setPosition(11, QTextCursor::KeepAnchor);
    input.setTextCursor(cursor);
    QMimeData data;
    data.setImageData(sampleImage());
    input.insertFromMimeData(&data);
    QCOMPARE(input.shownText(), QStringLiteral("hello \n#\n"));
    AttachWidget *tile = input.tiles().value(0);
    QVERIFY(tile);
    // The preview shows once the picture is there; its caption editor then
    // takes the selected text.
    tile->setupPixmap(QPixmap::fromImage(sampleImage()));
    QTRY_COMPARE(tile->caption(), QStringLiteral("world"));
}

void TestCommentPaste::failedUploadRemovesTheTile()
{
    QVERIFY(service.script(QJsonObject {{"path", "/comments/create-attachments"},
                                        {"status", 500},
                                        {"json", QJsonObject {{"message", "broken"}}}}));
    Input input;
    input.show();
    QSignalSpy finished(&input, &CommentTextEdit::inlineUploadFinished);
    input.setPlainText(QStringLiteral("text"));
    input.moveCursor(QTextCursor::End);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(dir.filePath("shot.PNG"))});
    input.insertFromMimeData(&data);
    QPointer<AttachWidget> tile = input.tiles().value(0);
    QVERIFY(tile);
    QVERIFY(input.document()->isUndoAvailable());
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    QTRY_VERIFY(!tile);
    QVERIFY(input.inlineAttachments.isEmpty());
    QCOMPARE(input.shownText(), QStringLiteral("text\n"));
    QVERIFY(!input.document()->isUndoAvailable());
    QVERIFY(input.attachHandler()->positions.isEmpty());
}

void TestCommentPaste::cancelDuringUpload_data()
{
    QTest::addColumn<bool>("sent");
    // The file is copied off the GUI thread before its upload goes out: a
    // cancel then has no reply to end the upload.
    QTest::newRow("while the file is copied") << false;
    QTest::newRow("while it is sent") << true;
}

void TestCommentPaste::cancelDuringUpload()
{
    QFETCH(bool, sent);
    QVERIFY(service.script(
        QJsonObject {{"path", "/comments/create-attachments"}, {"pass", true}, {"delayMs", 3000}}));
    Input input;
    input.show();
    QVERIFY(QTest::qWaitForWindowExposed(&input));
    QSignalSpy started(&input, &CommentTextEdit::inlineUploadStarted);
    QSignalSpy finished(&input, &CommentTextEdit::inlineUploadFinished);
    std::optional<HeldPool> held;
    if (!sent)
        held.emplace();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(dir.filePath("clip.mp4"))});
    input.insertFromMimeData(&data);
    QPointer<AttachWidget> tile = input.tiles().value(0);
    QVERIFY(tile);
    const QPointer<CommentCreateAttachmentAPI> upload
        = input.inlineAttachments.value(input.inlineAttachments.firstKey()).request;
    QVERIFY(upload);
    if (sent)
        QTRY_VERIFY(upload && upload->isBusy());
    else
        QVERIFY(!upload->isBusy());
    input.grab();
    QVERIFY(tile->crossButton()->isVisible());
    LogCapture log;
    QTest::mouseClick(tile->crossButton(), Qt::LeftButton);
    // Every upload that started ends once, or the editor waits for it.
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(started.count(), 1);
    QTRY_VERIFY(!tile);
    QVERIFY(input.inlineAttachments.isEmpty());
    QVERIFY(!input.document()->isUndoAvailable());
    held.reset();
    QTRY_VERIFY(!upload);
    QCOMPARE(finished.count(), 1);
}

// An input closed while its upload is still on the way: the tile aborts the
// upload as it goes, and the aborted reply must not reach the input that is
// half gone.
void TestCommentPaste::closingDuringUpload()
{
    QVERIFY(service.script(
        QJsonObject {{"path", "/comments/create-attachments"}, {"pass", true}, {"delayMs", 3000}}));
    QPointer<CommentCreateAttachmentAPI> upload;
    {
        Input input;
        input.show();
        QVERIFY(QTest::qWaitForWindowExposed(&input));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(dir.filePath("clip.mp4"))});
        input.insertFromMimeData(&data);
        QCOMPARE(input.inlineAttachments.size(), 1);
        upload = input.inlineAttachments.first().request;
        QVERIFY(upload);
        QTRY_VERIFY(upload->isBusy());
    }
    QTRY_VERIFY(!upload);
}

void TestCommentPaste::lateReplyFillsAHiddenTile()
{
    QVERIFY(service.script(
        QJsonObject {{"path", "/comments/create-attachments"}, {"pass", true}, {"delayMs", 1500}}));
    Input input;
    input.show();
    QVERIFY(QTest::qWaitForWindowExposed(&input));
    QSignalSpy finished(&input, &CommentTextEdit::inlineUploadFinished);
    input.setPlainText(QStringLiteral("above"));
    input.moveCursor(QTextCursor::End);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(dir.filePath("shot.PNG"))});
    input.insertFromMimeData(&data);
    input.grab();
    QPointer<AttachWidget> tile = input.tiles().value(0);
    QVERIFY(tile && tile->isVisible());
    // The user deletes the tile's line while the upload runs.
    QTextCursor line = input.textCursor();
    line.setPosition(5);
    line.setPosition(7, QTextCursor::KeepAnchor);
    input.setTextCursor(line);
    QTest::keyClick(&input, Qt::Key_Delete);
    QVERIFY(tile->isHidden());
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    // The reply still fills the record, and undo brings the tile back.
    QVERIFY(tile);
    QVERIFY(input.inlineAttachments.value(1).id > 0);
    input.undo();
    input.grab();
    QVERIFY(tile->isVisible());
}

void TestCommentPaste::previewSizes_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("preview");
    QTest::addColumn<int>("tileHeight");
    QTest::addColumn<int>("playSide");
    QTest::newRow("wide 4000x1000") << QSize(4000, 1000) << QSize(604, 151) << 161 << 100;
    QTest::newRow("small wide 50x20") << QSize(50, 20) << QSize(100, 100) << 110 << 50;
    QTest::newRow("small tall 20x50") << QSize(20, 50) << QSize(100, 50) << 60 << 50;
    QTest::newRow("tall 1000x4000") << QSize(1000, 4000) << QSize(604, 2416) << 2426 << 100;
}

void TestCommentPaste::previewSizes()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, preview);
    QFETCH(int, tileHeight);
    QFETCH(int, playSide);
    QCOMPARE(scaledPx(915) + 2 * scaledPx(20) - 2 * scaledPx(38), 879);
    QCOMPARE(AttachWidget::previewSize(picture, 100), preview);
    QCOMPARE(AttachWidget::minimumTileHeight(preview.height()), tileHeight);

    QWidget host;
    host.resize(1000, 800);
    auto *tile = new AttachWidget(QStringLiteral("p.png"), nullptr, &host, false);
    host.show();
    QPixmap pixmap(picture);
    pixmap.fill(Qt::darkCyan);
    tile->setupPixmap(pixmap);
    QCOMPARE(tile->preview()->minimumSize(), preview);
    QVERIFY(tile->preview()->isVisible());
    QVERIFY(tile->crossButton()->isHidden());
    QVERIFY(tile->progressBar()->isHidden());
    QCOMPARE(tile->preview()->graphics()->playIcon()->pixmap(Qt::ReturnByValue).width(), playSide);
}

void TestCommentPaste::captionEditor()
{
    QWidget host;
    auto *editor = new ViewerTextEdit(&host);
    editor->hide();
    QTextDocument probe;
    probe.setDocumentMargin(scaledPx(8));
    probe.setDefaultFont(editor->font());
    probe.setPlainText(QStringLiteral("abs"));
    QCOMPARE(editor->height(), qRound(probe.size().height()) + scaledPx(3));
    QCOMPARE(editor->lineHeight(), editor->height());
    editor->setPendingText(QStringLiteral("later"));
    host.show();
    editor->show();
    QSignalSpy lost(editor, &ViewerTextEdit::lostFocus);
    QVERIFY(editor->toPlainText().isEmpty());
    QTRY_COMPARE(editor->toPlainText(), QStringLiteral("later"));
    QCOMPARE(editor->textCursor().position(), 5);
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(lost.count(), 1);
    QCOMPARE(editor->toPlainText(), QStringLiteral("later"));
    QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(lost.count(), 1);
    QVERIFY(editor->toPlainText().size() > 5);
    // Never lower than one line; taller with more text.
    editor->clear();
    QCOMPARE(editor->height(), editor->lineHeight());
    editor->setPlainText(QStringLiteral("a\nb\nc\nd"));
    QVERIFY(editor->height() > editor->lineHeight());
    // A second show does not set the pending text again.
    editor->setPendingText(QStringLiteral("again"));
    editor->hide();
    editor->show();
    QTest::qWait(200);
    QVERIFY(!editor->toPlainText().contains(QLatin1String("again")));
}

void TestCommentPaste::viewerHighlight()
{
    QWidget host;
    host.resize(400, 300);
    auto *viewer = new InteractiveViewer(&host);
    auto *elsewhere = new QLineEdit(&host);
    elsewhere->move(0, 260);
    viewer->resize(300, 200);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    host.activateWindow();
    // The first resize opens the caption editor, which takes the focus.
    QTRY_VERIFY(viewer->captionEditor()->isVisible());
    QTRY_VERIFY(viewer->isEditing());
    const QPoint edge(scaledPx(2), viewer->height() / 2);
    const QImage editing = render(viewer);
    keepArtefact(editing, QStringLiteral("viewer-editing"));
    QVERIFY2(near(editing.pixelColor(edge), QColor("#4d90fe"), 20),
             qPrintable(editing.pixelColor(edge).name()));
    // Focus elsewhere: an empty caption editor goes, the highlight too.
    elsewhere->setFocus();
    QTRY_VERIFY(!viewer->isEditing());
    QVERIFY(viewer->captionEditor()->isHidden());
    QVERIFY(!near(render(viewer).pixelColor(edge), QColor("#ffd25c"), 20));
    enter(viewer);
    QVERIFY(viewer->isHovered());
    const QImage hovered = render(viewer);
    keepArtefact(hovered, QStringLiteral("viewer-hovered"));
    QVERIFY2(near(hovered.pixelColor(edge), QColor("#ffd25c"), 20),
             qPrintable(hovered.pixelColor(edge).name()));
    leave(viewer);
    QVERIFY(!viewer->isHovered());
    QVERIFY(!near(render(viewer).pixelColor(edge), QColor("#ffd25c"), 20));
}

void TestCommentPaste::pictureClickOpensTheViewer()
{
    QWidget host;
    host.resize(400, 300);
    auto *picture = new CommentEditorGraphics(&host);
    picture->setVideoUrl(service.baseUrl() + QStringLiteral("/files/none.png"));
    QPixmap pixmap(200, 100);
    pixmap.fill(Qt::darkGreen);
    picture->setImage(pixmap);
    host.show();
    picture->show();
    play(picture, QStringLiteral("pLin rLin"));
    QTRY_VERIFY(picture->findChild<DisplayImage *>());
    delete picture->findChild<DisplayImage *>();
    // A video starts no image viewer.
    picture->showPlayIcon();
    play(picture, QStringLiteral("pLin rLin"));
    QVERIFY(!picture->findChild<DisplayImage *>());
}

// A dropped video is uploaded, shows the thumbnail the service sends back
// and plays in place from the service's copy with the real player.
void TestCommentPaste::videoPlaysInline()
{
    QString fixture;
    MediaFetch::instance().fetch(
        service.baseUrl() + "/files/clip.mp4", this,
        [&fixture](const QString &path, const QString &) { fixture = path; });
    QTRY_VERIFY(!fixture.isEmpty());
    const QString clip = dir.filePath("real.mp4");
    QFile::remove(clip);
    QVERIFY(QFile::copy(fixture, clip));
    Input input;
    input.resize(800, 500);
    input.show();
    QSignalSpy finished(&input, &CommentTextEdit::inlineUploadFinished);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(clip)});
    input.insertFromMimeData(&data);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    const AttachInfo record = input.inlineAttachments.first();
    QVERIFY(record.isVideo);
    QVERIFY(!record.isImage);
    QCOMPARE(record.mimeType, QStringLiteral("video/mp4"));
    QVERIFY2(record.fileUrl.startsWith(service.baseUrl() + "/files/u/"),
             qPrintable(record.fileUrl));
    QVERIFY(record.mediumUrl.endsWith("/thumb.png"));
    QCOMPARE(QSize(record.mediumWidth, record.mediumHeight), QSize(320, 240));
    AttachWidget *tile = input.tiles().value(0);
    QVERIFY(tile);
    QTRY_VERIFY_WITH_TIMEOUT(tile->preview()->isVisible(), 10000);
    CommentEditorGraphics *picture = tile->preview()->graphics();
    QVERIFY(picture->isVideo());
    QVERIFY(!picture->playIcon()->isHidden());
    keepArtefact(input, QStringLiteral("video-preview"));

    QTest::mouseClick(picture, Qt::LeftButton, Qt::NoModifier, picture->rect().center());
    InlineVideo *video = picture->video();
    MediaPlayer *player = video->player();
    QVERIFY(player);
    QSignalSpy started(player, &MediaPlayer::started);
    QSignalSpy stopped(player, &MediaPlayer::stopped);
    QVERIFY(started.count() > 0 || started.wait(30000));
    QCOMPARE(QFileInfo(player->file()).size(), QFileInfo(clip).size());
    QTRY_VERIFY_WITH_TIMEOUT(!video->renderer()->frame().isNull(), 30000);
    QVERIFY(!video->controls()->isHidden());
    QCOMPARE(video->hideTimer()->interval(), 1000);
    keepArtefact(input, QStringLiteral("video-playing-inline"));
    QVERIFY(stopped.count() > 0 || stopped.wait(30000));
    QVERIFY(!picture->playIcon()->isHidden());
    QVERIFY(video->renderer()->isHidden());
}

int main(int argc, char **argv)
{
    // No sound device in the tests.
    qputenv("QT_GSTREAMER_PLAYBIN_AUDIOSINK", "fakesink");
    QApplication app(argc, argv);
    TestCommentPaste test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_commentpaste.moc"
