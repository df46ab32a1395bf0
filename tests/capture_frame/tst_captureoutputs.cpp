// What becomes of a screenshot, against the fake service: the saved PNG
// with its metadata, the errors that outlive the window, the clipboard,
// the cache, the gallery and the shared link.

#include "../widgets/paintfixtures.h"
#include "framefixture.h"
#include "logcapture.h"
#include "servicecall.h"

#include "capture_frame/captureerrordialog.h"
#include "capture_frame/drawer/coloredrectangle.h"
#include "capture_frame/screenbutton.h"
#include "capture_frame/screenshotsbuttonmenu.h"
#include "core/globalhotkey.h"
#include "core/globals.h"
#include "core/options.h"
#include "core/settings.h"
#include "entities/cachestorage.h"
#include "entities/user.h"
#include "gallery/cachemanager.h"
#include "gallery/linkpreview.h"
#include "widgets/animatedlabel.h"
#include "widgets/infodialog.h"

#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace PaintFixtures;
using namespace servicecall;

namespace {

const QRect kArea(100, 80, 201, 151);
const QColor kDesktop(0x30, 0x80, 0x50);

CaptureFrame *editingFrame()
{
    return FrameFixture::openScreenshot(kArea, kDesktop, true);
}

// A click on a button of the shown tool bar; empty when it got it.
QString clickTool(CaptureFrame *frame, int index)
{
    frame->grab(); // painting places the bars, as the shown window has them
    return FrameFixture::clickOn(
        FrameFixture::part<ScreenshotsButtonMenu>(frame)->buttons().at(index));
}

QList<InfoDialog *> dialogs()
{
    return FrameFixture::shownWindows<InfoDialog>();
}

QList<LinkPreview *> previews()
{
    return FrameFixture::shownWindows<LinkPreview>();
}

QStringList pngs(const QString &folder)
{
    return QDir(folder).entryList({"*.png"}, QDir::Files, QDir::Name);
}

// The chunk types of a PNG file, in order.
QStringList chunkTypes(const QByteArray &png)
{
    QStringList types;
    for (int at = 8; at + 8 <= png.size();) {
        const quint32 length = quint32(uchar(png[at])) << 24 | quint32(uchar(png[at + 1])) << 16
            | quint32(uchar(png[at + 2])) << 8 | quint32(uchar(png[at + 3]));
        types << QString::fromLatin1(png.mid(at + 4, 4));
        at += 12 + int(length);
    }
    return types;
}

} // namespace

class TestCaptureOutputs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        useMetrics(15);
        CacheStorage::instance().initDb(QStringLiteral("capture@tavo.test"));
        Globals::instance().options()->currentUser().setId(5151);
        Globals::instance().settings()->setAutoSelectPainterToolEnabled(false);
    }
    void init()
    {
        Globals::instance().cacheManager()->clear();
        m_service = FakeService();
        QVERIFY2(open(m_service), qPrintable(m_service.errorString()));
        QVERIFY(m_folder.isValid());
        Globals::instance().settings()->setRecordingDir(m_folder.path() + "/shots");
        Globals::instance().settings()->setGalleryVisibleAfterScreenshot(1);
    }
    void cleanup()
    {
        for (InfoDialog *dialog : dialogs())
            dialog->close();
        for (LinkPreview *preview : previews())
            preview->close();
        QDir(m_folder.path() + "/shots").removeRecursively();
    }

    void savesCountedPngsWithMetadata();
    void saveErrorsOutliveTheWindow();
    void closedErrorDialogMakesRoom();
    void nothingWhileRecording();
    void copyPutsTheCachedPictureOnTheClipboard();
    void selectedObjectWithoutMarks();
    void galleryAfterScreenshot_data();
    void galleryAfterScreenshot();
    void shareShowsTheLink();
    void shareErrorsInTheHint_data();
    void shareErrorsInTheHint();

private:
    FakeService m_service;
    QTemporaryDir m_folder;
};

void TestCaptureOutputs::savesCountedPngsWithMetadata()
{
    const QString folder = Globals::instance().settings()->recordingDir();
    QStringList saved;
    // Three saves; the minute may turn meanwhile, so the names are checked
    // against the minute each file was written in.
    for (int i = 0; i < 3; ++i) {
        CaptureFrame *frame = editingFrame();
        QPointer<CaptureFrame> guard(frame);
        SHOWN_CLICK(clickTool(frame, ScreenshotsButtonMenu::SaveIndex));
        QTRY_VERIFY(guard.isNull()); // the window is gone at once
        QTRY_COMPARE(pngs(folder).size(), i + 1);
        // Uploaded privately, and answered before the next window opens.
        QTRY_COMPARE(storedUploads(m_service).size(), i + 1);
        QTRY_VERIFY(!Globals::instance().cacheManager()->name(0).startsWith("tavo-screen-"));
    }
    const QStringList names = pngs(folder);
    QRegularExpression pattern(QStringLiteral("^Tavo_\\d{4}_\\d{4}(_[23])?\\.png$"));
    for (const QString &name : names)
        QVERIFY2(pattern.match(name).hasMatch(), qPrintable(name));
    if (names.first().left(14) == names.last().left(14))
        QCOMPARE(names,
                 (QStringList {names.first(), names.first().left(14) + "_2.png",
                               names.first().left(14) + "_3.png"}));

    QFile file(folder + "/" + names.first());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray png = file.readAll();
    const QStringList types = chunkTypes(png);
    QVERIFY2(types.contains("eXIf"), qPrintable(types.join(',')));
    QVERIFY2(types.contains("tEXt") || types.contains("iTXt"), qPrintable(types.join(',')));
    const QImage image = QImage::fromData(png, "PNG");
    QCOMPARE(image.size(), kArea.size());
    QCOMPARE(image.pixelColor(10, 10), kDesktop);
    QCOMPARE(Globals::instance().cacheManager()->size(), 3);
    for (const QJsonValue &upload : storedUploads(m_service))
        QVERIFY(part(upload.toArray(), "is_shared").isEmpty()
                || partData(part(upload.toArray(), "is_shared")) != "1");
}

void TestCaptureOutputs::saveErrorsOutliveTheWindow()
{
    const QStringList cases {m_folder.path() + "/missing/shots", "/proc"};
    const QStringList texts {"Output directory doesn't exist and cannot be created.",
                             "Saving image has failed."};
    for (int i = 0; i < 2; ++i) {
        LogCapture log;
        Globals::instance().settings()->setRecordingDir(cases[i]);
        const int cached = Globals::instance().cacheManager()->size();
        CaptureFrame *frame = editingFrame();
        QPointer<CaptureFrame> guard(frame);
        QTest::keyClick(frame, Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE(dialogs().size(), 1);
        QVERIFY(guard.isNull());
        QVERIFY2(dialogs().first()->text().startsWith("Error saving screenshot to " + cases[i]),
                 qPrintable(dialogs().first()->text()));
        QVERIFY(dialogs().first()->text().endsWith(texts[i]));
        QVERIFY(log.contains("CaptureFrame:: show error dialog"));
        // The picture is cached anyway.
        QCOMPARE(Globals::instance().cacheManager()->size(), cached + 1);

        // A second error meanwhile is only logged.
        CaptureFrame *second = editingFrame();
        QTest::keyClick(second, Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(log.count(QStringLiteral("Error saving screenshot to")) >= 2);
        QTest::qWait(50);
        QCOMPARE(dialogs().size(), 1);
        dialogs().first()->close();
        QTRY_COMPARE(dialogs().size(), 0);
    }
}

void TestCaptureOutputs::closedErrorDialogMakesRoom()
{
    CaptureErrorDialog errors;
    QVERIFY(errors.show(QStringLiteral("first")));
    QVERIFY(!errors.show(QStringLiteral("second"))); // the first is open
    QCOMPARE(dialogs().size(), 1);
    // A closed dialog is deleted at the next turn of the event loop; an
    // error before that turn shows a dialog of its own.
    dialogs().first()->close();
    QVERIFY(errors.show(QStringLiteral("third")));
    QCOMPARE(dialogs().size(), 1);
    QCOMPARE(dialogs().first()->text(), QStringLiteral("third"));
    dialogs().first()->close();
}

void TestCaptureOutputs::nothingWhileRecording()
{
    const QString folder = Globals::instance().settings()->recordingDir();
    CaptureFrame *frame = editingFrame();
    frame->lockForRecording();
    QApplication::clipboard()->setText("untouched");
    QTest::keyClick(frame, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(frame, Qt::Key_C, Qt::ControlModifier);
    for (int index : {ScreenshotsButtonMenu::SaveIndex, ScreenshotsButtonMenu::CopyIndex})
        emit FrameFixture::part<ScreenshotsButtonMenu>(frame)->modeSelected(index);
    QTest::qWait(100);
    QVERIFY(frame->isVisible());
    QCOMPARE(pngs(folder).size(), 0);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("untouched"));
    QCOMPARE(Globals::instance().cacheManager()->size(), 0);
    frame->closeAndReset();
    delete frame;
}

void TestCaptureOutputs::copyPutsTheCachedPictureOnTheClipboard()
{
    CaptureFrame *frame = editingFrame();
    QPointer<CaptureFrame> guard(frame);
    const double dpr = frame->devicePixelRatioF();
    QTest::keyClick(frame, Qt::Key_C, Qt::ControlModifier);
    QTRY_VERIFY(guard.isNull());
    const QImage copied = QApplication::clipboard()->image();
    QCOMPARE(copied.size(), (QSizeF(kArea.size()) * dpr).toSize());
    const QImage cached = Globals::instance().cacheManager()->pixmap(0).toImage();
    QCOMPARE(copied.convertToFormat(QImage::Format_RGB32),
             cached.convertToFormat(QImage::Format_RGB32));
    QCOMPARE(copied.pixelColor(5, 5), kDesktop);
    QTRY_COMPARE(storedUploads(m_service).size(), 1);
}

void TestCaptureOutputs::selectedObjectWithoutMarks()
{
    // Each share enters the cache first; the uploads fail, so the window
    // stays open with its object.
    for (int i = 0; i < 2; ++i)
        QVERIFY(m_service.script(reply("/draw-screens/create", 500,
                                       QJsonObject {{"name", "Failed"}, {"message", "No."}})));
    CaptureFrame *frame = editingFrame();
    QSignalSpy errors(Globals::instance().cacheManager(), &CacheManager::shareApiError);
    auto object = PainterObjectSharedPtr(new ColoredRectangle(QRect(150, 120, 60, 40), Qt::red, 4));
    frame->appendObject(object);
    ScreenButton *share = FrameFixture::part<ScreenshotsButtonMenu>(frame)->buttons().at(
        ScreenshotsButtonMenu::ShareIndex);
    QTRY_VERIFY(share->isVisible());
    QString missed = FrameFixture::clickOn(share);
    QVERIFY2(missed.isEmpty(), qPrintable(missed));
    const QImage plain = Globals::instance().cacheManager()->pixmap(0).toImage();
    QVERIFY(errors.wait(10000));
    // A second click on the checked Share button asks for colours; another
    // button takes the check first.
    missed = FrameFixture::clickOn(FrameFixture::part<ScreenshotsButtonMenu>(frame)->buttons().at(
        ScreenshotsButtonMenu::RectangleIndex));
    QVERIFY2(missed.isEmpty(), qPrintable(missed));
    QVERIFY(!share->isChecked());
    frame->selectPaintedObject(object);
    missed = FrameFixture::clickOn(share);
    QVERIFY2(missed.isEmpty(), qPrintable(missed));
    QCOMPARE(Globals::instance().cacheManager()->size(), 2);
    const QImage selected = Globals::instance().cacheManager()->pixmap(0).toImage();
    QCOMPARE(selected, plain);
    QVERIFY(object->isSelected()); // shown selected again
    QVERIFY(!inkBox(plain, [](const QColor &c) { return same(c, Qt::red, 30); }).isNull());
    frame->closeAndReset();
    delete frame;
}

void TestCaptureOutputs::galleryAfterScreenshot_data()
{
    QTest::addColumn<int>("setting");
    QTest::addColumn<bool>("opens");
    QTest::newRow("never") << 1 << false;
    QTest::newRow("always") << 2 << true;
    QTest::newRow("after screenshot") << 3 << true;
    QTest::newRow("after video") << 4 << false;
}

void TestCaptureOutputs::galleryAfterScreenshot()
{
    QFETCH(int, setting);
    QFETCH(bool, opens);
    Globals::instance().settings()->setGalleryVisibleAfterScreenshot(setting);
    QSignalSpy gallery(Globals::instance().settings()->screenshotsManagerHotKey(),
                       &GlobalHotKey::activated);
    QTest::keyClick(editingFrame(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(gallery.count(), opens ? 1 : 0);
    QTest::keyClick(editingFrame(), Qt::Key_S, Qt::ControlModifier);
    QTRY_COMPARE(pngs(Globals::instance().settings()->recordingDir()).size(), 1);
    QTRY_COMPARE(gallery.count(), opens ? 2 : 0);
    CaptureFrame *sharing = editingFrame();
    SHOWN_CLICK(clickTool(sharing, ScreenshotsButtonMenu::ShareIndex));
    QCOMPARE(gallery.count(), opens ? 3 : 0);
    QTRY_COMPARE(previews().size(), 1);
}

void TestCaptureOutputs::shareShowsTheLink()
{
    CaptureFrame *frame = editingFrame();
    QPointer<CaptureFrame> guard(frame);
    SHOWN_CLICK(clickTool(frame, ScreenshotsButtonMenu::ShareIndex));
    QVERIFY(frame->isVisible()); // until the link is there
    QTRY_COMPARE(previews().size(), 1);
    QVERIFY(guard.isNull());
    LinkPreview *preview = previews().first();
    CacheManager *cache = Globals::instance().cacheManager();
    QVERIFY(!cache->link().isEmpty());
    QCOMPARE(preview->link(), cache->link());
    QCOMPARE(preview->size(),
             QSize(preview->field().fontMetrics().horizontalAdvance(cache->link()) + px50,
                   scaledPx(110)));
    QCOMPARE(preview->focusWidget(), preview->copyButton());
    QVERIFY(preview->testAttribute(Qt::WA_DeleteOnClose));

    const QJsonArray parts = storedUploads(m_service).last().toArray();
    QCOMPARE(partData(part(parts, "is_shared")), QByteArray("1"));
    const QJsonObject img = part(parts, "img");
    QCOMPARE(img.value("headers").toObject().value("content-type").toString(), "image/jpeg");
    const QByteArray jpeg = partData(img);
    QCOMPARE(QImage::fromData(jpeg, "JPEG").size(), kArea.size());
    QVERIFY(jpeg.contains("Exif"));
    // Upload, then activation.
    QStringList paths;
    for (const QJsonValue &request : m_service.requests())
        paths << request.toObject().value("path").toString();
    const int create = paths.indexOf(QRegularExpression(".*/draw-screens/create$"));
    const int activate = paths.indexOf(QRegularExpression(".*/draw-screens/activate$"));
    QVERIFY2(create >= 0 && activate > create, qPrintable(paths.join(' ')));
}

void TestCaptureOutputs::shareErrorsInTheHint_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::newRow("the upload fails") << "/draw-screens/create" << 500;
    QTest::newRow("the activation is refused") << "/draw-screens/activate" << 404;
}

void TestCaptureOutputs::shareErrorsInTheHint()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    QVERIFY(m_service.script(
        reply(path, status, QJsonObject {{"name", "Failed"}, {"message", "Service says no."}})));
    CaptureFrame *frame = editingFrame();
    QSignalSpy errors(Globals::instance().cacheManager(), &CacheManager::shareApiError);
    SHOWN_CLICK(clickTool(frame, ScreenshotsButtonMenu::ShareIndex));
    QVERIFY(errors.wait(10000));
    AnimatedLabel *hint = FrameFixture::part<AnimatedLabel>(frame, QStringLiteral("hintLabel"));
    QCOMPARE(hint->textLabel()->text(), errors.first().first().toString());
    QCOMPARE(hint->displayInterval(), 750);
    QVERIFY(hint->isVisibleTo(frame));
    QVERIFY(frame->isVisible()); // the window stays
    QCOMPARE(previews().size(), 0);
    frame->closeAndReset();
    QTRY_COMPARE(QApplication::topLevelWidgets().contains(frame), false);
}

QTEST_MAIN(TestCaptureOutputs)
#include "tst_captureoutputs.moc"
