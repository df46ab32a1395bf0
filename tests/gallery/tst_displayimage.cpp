#include "gallery/displayimage.h"

#include "core/globals.h"
#include "entities/imagedownloader.h"
#include "entities/jpgexif.h"
#include "gallery/selector.h"
#include "gallery/viewerfiles.h"
#include "platform/widgets/busyspinner.h"
#include "widgets/clickablelabel.h"

#include "artefacts.h"
#include "exiv2tags.h"
#include "logcapture.h"
#include "picturefixture.h"
#include "servicecall.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

using picturefixture::imageBytes;

namespace {

struct Dialog
{
    int asked = 0;
    QWidget *parent = nullptr;
    QString title, path, filter;
};

struct Message
{
    QString title, text;
};

// The first two bytes of the JPEG's first quantisation table and the table.
QByteArray quantisationTable(const QByteArray &jpeg)
{
    const int at = jpeg.indexOf(QByteArray("\xFF\xDB", 2));
    if (at < 0 || at + 4 > jpeg.size())
        return {};
    const int length = (quint8(jpeg[at + 2]) << 8) | quint8(jpeg[at + 3]);
    return jpeg.mid(at, length + 2);
}

// A picture whose left half is red and right half blue.
QPixmap halves(const QSize &size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::red);
    QPainter painter(&pixmap);
    painter.fillRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height(), Qt::blue);
    return pixmap;
}

bool waitGone(const QPointer<DisplayImage> &viewer)
{
    return QTest::qWaitFor([&] { return viewer.isNull(); }, 3000);
}

} // namespace

class TestDisplayImage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void loadingOnUrl_data();
    void loadingOnUrl();
    void downloadError();
    void callbackAfterClose_data();
    void callbackAfterClose();
    void leftPressCloses();
    void downloadButton_data();
    void downloadButton();
    void fileNames_data();
    void fileNames();
    void byteCacheBudget();
    void saveInfo_data();
    void saveInfo();
    void copyKeys_data();
    void copyKeys();
    void saveKeyWritesTaggedJpeg();
    void failedWriteKeepsTarget();
    void escapeAndKeysDuringDialog();
    void nullPictureIgnoresKeys();
    void writerKeepsTargetOnFailure();

private:
    QString serve(const QString &name, const QByteArray &bytes, int delayMs = 0, int status = 200);
    int requestsFor(const QString &name);
    DisplayImage *openOnPixmap(const QPixmap &pixmap, const QString &id);
    void select(DisplayImage *viewer, const QRect &selection);

    FakeService m_service;
    QTemporaryDir m_dir;
    Dialog m_dialog;
    QString m_answer;
    QList<Message> m_messages;
    std::function<void()> m_duringDialog;
    // What the viewers of a test ask through.
    ViewerHooks m_hooks;
};

void TestDisplayImage::initTestCase()
{
    QVERIFY2(servicecall::open(m_service), qPrintable(m_service.errorString()));
    QVERIFY(m_dir.isValid());
    QCursor::setPos(300, 300);
}

void TestDisplayImage::init()
{
    m_hooks = defaultViewerHooks();
    DisplayImage::clearByteCache();
    m_dialog = Dialog();
    m_answer.clear();
    m_messages.clear();
    m_duringDialog = nullptr;
    m_hooks.saveFileName = [this](QWidget *parent, const QString &title, const QString &path,
                                  const QString &filter) {
        ++m_dialog.asked;
        m_dialog = {m_dialog.asked, parent, title, path, filter};
        if (m_duringDialog)
            m_duringDialog();
        return m_answer;
    };
    m_hooks.information = [this](QWidget *, const QString &title, const QString &text) {
        m_messages.append({title, text});
    };
    Globals::instance().setLastFolder(QUrl::fromLocalFile(m_dir.path()));
}

void TestDisplayImage::cleanup()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<DisplayImage *>(widget))
            delete widget;
    }
}

QString TestDisplayImage::serve(const QString &name, const QByteArray &bytes, int delayMs,
                                int status)
{
    return picturefixture::serve(m_service, QStringLiteral("/viewer/") + name, bytes, delayMs,
                                 status);
}

int TestDisplayImage::requestsFor(const QString &name)
{
    int n = 0;
    for (const QJsonValue &r : m_service.requests())
        n += r.toObject().value("path").toString() == QLatin1String("/viewer/") + name ? 1 : 0;
    return n;
}

DisplayImage *TestDisplayImage::openOnPixmap(const QPixmap &pixmap, const QString &id)
{
    auto *viewer = new DisplayImage(pixmap, id, nullptr);
    viewer->setHooks(m_hooks);
    viewer->show();
    if (!QTest::qWaitForWindowExposed(viewer))
        return nullptr;
    return viewer;
}

// Marks selection on the viewer's label the way a person does: a first press
// starts edit mode with the whole label marked, then the top-left and the
// bottom-right handles are dragged.
void TestDisplayImage::select(DisplayImage *viewer, const QRect &selection)
{
    Selector *selector = viewer->selector();
    QTest::mouseClick(selector, Qt::LeftButton, {}, QPoint(1, 1));
    QVERIFY(selector->isEditing());
    selector->pressAt(selector->handles()[SelectorGeometry::BottomRight].center());
    selector->continueDrag(selection.bottomRight());
    selector->endDrag();
    selector->pressAt(selector->handles()[SelectorGeometry::TopLeft].center());
    selector->continueDrag(selection.topLeft());
    selector->endDrag();
    QCOMPARE(selector->selectionRect(), selection);
}

void TestDisplayImage::loadingOnUrl_data()
{
    QTest::addColumn<QByteArray>("cached");
    QTest::addColumn<int>("downloads");
    const QByteArray green = imageBytes(Qt::green, "PNG", QSize(40, 30));
    QTest::newRow("bytes kept") << green << 0;
    QTest::newRow("kept bytes undecodable") << QByteArray("not a picture") << 1;
    QTest::newRow("nothing kept") << QByteArray() << 1;
}

void TestDisplayImage::loadingOnUrl()
{
    QFETCH(QByteArray, cached);
    QFETCH(int, downloads);
    const QString name
        = QStringLiteral("load-%1.png").arg(QTest::currentDataTag()).replace(' ', '-');
    const QByteArray served = imageBytes(Qt::green, "PNG", QSize(40, 30));
    const QString url = serve(name, served, 100) + QStringLiteral("?access_token=secret-xyz");
    QVERIFY(!url.isEmpty());
    if (!cached.isEmpty())
        DisplayImage::cacheBytes(url, cached);

    LogCapture log;
    QPointer<DisplayImage> viewer
        = new DisplayImage(url, -1, QDateTime::currentDateTime(), nullptr);
    viewer->setHooks(m_hooks);
    viewer->show();
    QVERIFY(QTest::qWaitFor([&] { return !viewer->fullPixmap().isNull(); }, 5000));
    QCOMPARE(viewer->fullPixmap().size(), QSize(40, 30));
    QCOMPARE(viewer->fullPixmap().toImage().pixelColor(5, 5), QColor(Qt::green));
    QVERIFY(!viewer->spinner()->isSpinning());
    QVERIFY(viewer->isEnabled());
    QCOMPARE(requestsFor(name), downloads);
    // A download leaves its bytes for the next viewer; undecodable ones are gone.
    QCOMPARE(DisplayImage::cachedBytes(url), downloads ? served : cached);
    QVERIFY(!log.lines().join('\n').contains(QStringLiteral("secret-xyz")));
    if (!cached.isEmpty() && downloads)
        QVERIFY(
            log.contains(QStringLiteral("pixmap loaded from cache is null, downloading again")));

    viewer->grab().save(artefactPath("tst_displayimage", QStringLiteral("url-%1").arg(name)));
    viewer->close();
    QVERIFY(waitGone(viewer));
}

void TestDisplayImage::downloadError()
{
    const QString url = serve(QStringLiteral("missing.png"), "gone", 0, 404)
        + QStringLiteral("?access_token=secret-xyz");
    QPointer<DisplayImage> viewer
        = new DisplayImage(url, -1, QDateTime::currentDateTime(), nullptr);
    viewer->setHooks(m_hooks);
    viewer->show();
    QVERIFY(viewer->spinner()->isSpinning());
    QVERIFY(!viewer->isEnabled());
    QVERIFY(QTest::qWaitFor([&] { return !viewer->selector()->text().isEmpty(); }, 5000));
    QVERIFY2(viewer->selector()->text().startsWith(QStringLiteral("Error: ")),
             qPrintable(viewer->selector()->text()));
    QVERIFY(viewer->selector()->text().contains(QStringLiteral("missing.png")));
    QVERIFY(!viewer->selector()->text().contains(QStringLiteral("secret-xyz")));
    QVERIFY(!viewer->spinner()->isSpinning());
    QVERIFY(viewer->isVisible());
    QTest::qWait(50);
    viewer->grab().save(artefactPath("tst_displayimage", "error.png"));
}

void TestDisplayImage::callbackAfterClose_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("line");
    QTest::newRow("success") << 200
                             << "downloading url succeed but parent DisplayImage already destroyed";
    QTest::newRow("error") << 500 << "but parent DisplayImage already destroyed";
}

void TestDisplayImage::callbackAfterClose()
{
    QFETCH(int, status);
    QFETCH(QString, line);
    const QString name = QStringLiteral("late-%1.png").arg(status);
    const QString url = serve(name, imageBytes(Qt::red), 300, status)
        + QStringLiteral("?access_token=secret-xyz");
    LogCapture log;
    QPointer<DisplayImage> viewer
        = new DisplayImage(url, -1, QDateTime::currentDateTime(), nullptr);
    viewer->setHooks(m_hooks);
    viewer->show();
    viewer->close();
    QVERIFY(waitGone(viewer));
    QVERIFY(QTest::qWaitFor([&] { return log.contains(line); }, 5000));
    if (status != 200)
        QVERIFY(log.contains(QStringLiteral("failed with network error '")));
    QVERIFY(!log.lines().join('\n').contains(QStringLiteral("secret-xyz")));
}

void TestDisplayImage::leftPressCloses()
{
    const QString url = serve(QStringLiteral("press.png"), imageBytes(Qt::red));
    QPointer<DisplayImage> viewer
        = new DisplayImage(url, -1, QDateTime::currentDateTime(), nullptr);
    viewer->setHooks(m_hooks);
    viewer->show();
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    QVERIFY(QTest::qWaitFor([&] { return viewer->isEnabled(); }, 5000));
    QTest::mousePress(viewer, Qt::RightButton, {}, QPoint(200, 200));
    QVERIFY(viewer->isVisible());
    QTest::mousePress(viewer, Qt::LeftButton, {}, QPoint(200, 200));
    QVERIFY(waitGone(viewer));
}

void TestDisplayImage::downloadButton_data()
{
    QTest::addColumn<bool>("bytesKept");
    QTest::addColumn<int>("refetchStatus");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("written");
    QTest::newRow("bytes kept") << true << 200 << false << true;
    QTest::newRow("picture only in the downloader, fetched again") << false << 200 << false << true;
    QTest::newRow("fetching again fails") << false << 404 << false << false;
    QTest::newRow("dialog cancelled") << true << 200 << true << false;
}

void TestDisplayImage::downloadButton()
{
    QFETCH(bool, bytesKept);
    QFETCH(int, refetchStatus);
    QFETCH(bool, cancel);
    QFETCH(bool, written);
    const QByteArray served = imageBytes(Qt::magenta, "PNG", QSize(20, 10));
    const QString name
        = QStringLiteral("save-%1-%2-%3.png").arg(bytesKept).arg(refetchStatus).arg(cancel);
    const QString url = serve(name, served, 0, refetchStatus);
    if (bytesKept)
        DisplayImage::cacheBytes(url, served);
    else
        ImageDownloader::insertPixmap(url, picturefixture::filled(Qt::magenta, QSize(20, 10)));

    const QString target = m_dir.filePath(name);
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("earlier content") > 0);
    old.close();
    m_answer = cancel ? QString() : target;

    QPointer<DisplayImage> viewer
        = new DisplayImage(url, -1, QDateTime::currentDateTime(), nullptr);
    viewer->setHooks(m_hooks);
    viewer->setFileName(QStringLiteral("a:b/c\\d.png"));
    viewer->show();
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    QVERIFY(!viewer->fullPixmap().isNull());
    QTest::mouseClick(viewer->downloadButton(), Qt::LeftButton);
    QVERIFY(waitGone(viewer));
    QCOMPARE(m_dialog.asked, 1);
    QCOMPARE(m_dialog.title, QStringLiteral("Save Image"));
    QCOMPARE(m_dialog.path, m_dir.path() + QStringLiteral("/a_b_c\\d.png"));
    QCOMPARE(m_dialog.filter, QStringLiteral("Image Files (*.png *.jpg *.bmp);;All Files (*)"));

    if (!bytesKept && !cancel)
        QVERIFY(QTest::qWaitFor([&] { return requestsFor(name) == 1; }, 5000));
    QTest::qWait(200);
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), written ? served : QByteArray("earlier content"));
    const bool failed = !written && !cancel;
    QCOMPARE(m_messages.size(), failed ? 1 : 0);
    if (failed) {
        QCOMPARE(m_messages[0].title, QStringLiteral("Unable to save image"));
        QCOMPARE(m_messages[0].text, QStringLiteral("Error saving image"));
    }
}

void TestDisplayImage::fileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("fromService");
    QTest::newRow("backslash stays, colon and slash go") << "a\\b:c/d.png"
                                                         << "a\\b_c_d.png"
                                                         << "a\\b_c_d.png";
    QTest::newRow("every pattern character") << "1*2?3\"4<5>6|7"
                                             << "1_2_3_4_5_6_7"
                                             << "1_2";
    QTest::newRow("query dropped") << "shot.png?token=abc"
                                   << "shot.png_token=abc"
                                   << "shot.png";
    QTest::newRow("leading dots and ..") << "../.hidden..png"
                                         << ".._.hidden..png"
                                         << "__.hidden_png";
    QTest::newRow("control characters")
        << QString("a\nb\tc\x01.png") << QString("a\nb\tc\x01.png") << "abc.png";
    QTest::newRow("capped, extension kept")
        << QString(300, 'x') + ".jpeg" << QString(300, 'x') + ".jpeg"
        << QString(ViewerFiles::MaxNameLength - 5, 'x') + ".jpeg";
}

void TestDisplayImage::fileNames()
{
    QFETCH(QString, name);
    QFETCH(QString, plain);
    QFETCH(QString, fromService);
    QCOMPARE(ViewerFiles::cleanFileName(name), plain);
    QCOMPARE(ViewerFiles::cleanServiceFileName(name), fromService);
}

void TestDisplayImage::byteCacheBudget()
{
    const QByteArray piece(20 << 20, 'x');
    for (int i = 0; i < 4; ++i)
        DisplayImage::cacheBytes(QStringLiteral("u%1").arg(i), piece);
    // 80 MiB asked for: the oldest went, a read keeps an entry alive.
    QVERIFY(DisplayImage::cachedBytes("u0").isEmpty());
    QCOMPARE(DisplayImage::cachedBytes("u1").size(), piece.size());
    DisplayImage::cacheBytes("u4", piece);
    QCOMPARE(DisplayImage::cachedBytes("u1").size(), piece.size());
    QVERIFY(DisplayImage::cachedBytes("u2").isEmpty());
    QCOMPARE(DisplayImage::cachedBytes("u4").size(), piece.size());
}

void TestDisplayImage::saveInfo_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("cropping");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("software");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("recordTime");
    const QString own = QStringLiteral("Tavo ") + Globals::versionWithOs();
    QTest::newRow("no id, whole") << QString() << false << false << own << "-"
                                  << "Tavo_2512_0930" << false;
    QTest::newRow("no id, cropped") << QString() << true << false << own << "cropped"
                                    << "Tavo_2512_0930" << false;
    QTest::newRow("record, cropped") << "s77" << true << true << "Tavo 0.1 (Linux)"
                                     << "cropped from Tavo_0312_1405 id=s77"
                                     << "Tavo_0312_1405_crop" << true;
    QTest::newRow("record, whole") << "s77" << false << true << "Tavo 0.1 (Linux)"
                                   << "copied from Tavo_0312_1405 id=s77"
                                   << "Tavo_0312_1405" << true;
    QTest::newRow("no record") << "s78" << true << false << own << "cropped from Tavo_2512_0930"
                               << "Tavo_2512_0930" << false;
}

void TestDisplayImage::saveInfo()
{
    QFETCH(QString, id);
    QFETCH(bool, cropping);
    QFETCH(bool, found);
    QFETCH(QString, software);
    QFETCH(QString, description);
    QFETCH(QString, fileName);
    QFETCH(bool, recordTime);
    const QDateTime now(QDate(2026, 12, 25), QTime(9, 30));
    const QDateTime shot(QDate(2026, 12, 3), QTime(14, 5, 7));
    std::optional<JpgExif> record;
    if (found)
        record = JpgExif {QStringLiteral("Tavo 0.1 (Linux)"), shot};
    const DisplayImage::SaveInfo info = DisplayImage::saveInfo(id, cropping, now, record);
    QCOMPARE(info.software, software);
    QCOMPARE(info.description, description);
    QCOMPARE(info.fileName, fileName);
    QCOMPARE(info.dateTime, recordTime ? shot : now);
}

void TestDisplayImage::copyKeys_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QRect>("selection");
    QTest::addColumn<QColor>("colour");
    const int ctrl = int(Qt::ControlModifier);
    QTest::newRow("Ctrl+C, no selection") << ctrl << QRect() << QColor();
    QTest::newRow("Ctrl+Shift+C, no selection")
        << int(ctrl | Qt::ShiftModifier) << QRect() << QColor();
    QTest::newRow("Ctrl+C, right part") << ctrl << QRect(900, 100, 300, 200) << QColor(Qt::blue);
    QTest::newRow("Ctrl+Shift+C, left part")
        << int(ctrl | Qt::ShiftModifier) << QRect(20, 40, 400, 300) << QColor(Qt::red);
    QTest::newRow("whole label marked") << ctrl << QRect(0, 0, -1, -1) << QColor();
}

void TestDisplayImage::copyKeys()
{
    QFETCH(int, modifiers);
    QFETCH(QRect, selection);
    QFETCH(QColor, colour);
    const QPixmap picture = halves(QSize(3000, 2000));
    QPointer<DisplayImage> viewer = openOnPixmap(picture, QStringLiteral("s1"));
    QVERIFY(viewer);
    // 3000 x 2000 fits 1900 x 1060 as 1590 x 1060.
    QCOMPARE(viewer->geometry(), QRect(0, 0, 1920, 1080));
    QCOMPARE(viewer->selector()->geometry(), QRect(165, 10, 1590, 1060));
    QCOMPARE(viewer->shownPixmap().size(), QSize(1590, 1060));
    QRect expected(QPoint(0, 0), picture.size());
    if (selection == QRect(0, 0, -1, -1)) {
        QTest::mouseClick(viewer->selector(), Qt::LeftButton, {}, QPoint(3, 3));
        QVERIFY(viewer->isEditMode());
    } else if (!selection.isNull()) {
        select(viewer, selection);
        const double f = 2000.0 / 1060;
        expected = QRect(qRound(selection.x() * f), qRound(selection.y() * f),
                         qRound(selection.width() * f), qRound(selection.height() * f));
        viewer->grab().save(artefactPath("tst_displayimage",
                                         QStringLiteral("selection-%1.png").arg(selection.x())));
    }
    QApplication::clipboard()->clear();
    QTest::keyClick(viewer, Qt::Key_C, Qt::KeyboardModifiers(modifiers));
    QVERIFY(waitGone(viewer));
    const QImage copied = QApplication::clipboard()->image();
    QCOMPARE(copied.size(), expected.size());
    if (colour.isValid()) {
        QCOMPARE(copied.pixelColor(0, 0), colour);
        QCOMPARE(copied.pixelColor(copied.width() - 1, copied.height() - 1), colour);
    } else {
        QCOMPARE(copied.pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(copied.pixelColor(copied.width() - 1, 0), QColor(Qt::blue));
    }
}

void TestDisplayImage::saveKeyWritesTaggedJpeg()
{
    const QString id = QStringLiteral("shot-4411");
    const QDateTime shot(QDate(2026, 12, 3), QTime(14, 5, 0));
    ImageDownloader::storeUrlRecord(id, JpgExif {QStringLiteral("Tavo 0.1.400 (Linux)"), shot});
    const QPixmap picture = halves(QSize(3000, 2000));
    QPointer<DisplayImage> viewer = openOnPixmap(picture, id);
    QVERIFY(viewer);
    select(viewer, QRect(900, 100, 300, 200));
    const QString target = m_dir.filePath("saved.jpg");
    m_answer = target;
    QTest::keyClick(viewer, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(waitGone(viewer));
    QCOMPARE(m_dialog.asked, 1);
    QCOMPARE(m_dialog.path, m_dir.path() + QStringLiteral("/Tavo_0312_1405_crop"));
    QCOMPARE(m_dialog.filter, QStringLiteral("Image Files (*.jpg);;All Files (*)"));
    QVERIFY(m_messages.isEmpty());

    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray jpeg = file.readAll();
    QImage read;
    QVERIFY(read.loadFromData(jpeg, "JPG"));
    const double f = 2000.0 / 1060;
    QCOMPARE(read.size(), QSize(qRound(300 * f), qRound(200 * f)));
    // Quality 80: the same quantisation table as an encoding at 80.
    QByteArray reference;
    QBuffer buffer(&reference);
    QVERIFY(buffer.open(QIODevice::WriteOnly)
            && picture.copy(0, 0, 64, 64).save(&buffer, "JPG", 80));
    QVERIFY(!quantisationTable(jpeg).isEmpty());
    QCOMPARE(quantisationTable(jpeg), quantisationTable(reference));

    bool ran = false;
    const QMap<QString, QString> tags = exiv2TagsOfFile(target, &ran);
    QVERIFY(ran);
    QCOMPARE(tags.value("Exif.Image.Software"), QStringLiteral("Tavo 0.1.400 (Linux)"));
    QCOMPARE(tags.value("Exif.Image.ImageDescription"),
             QStringLiteral("cropped from Tavo_0312_1405 id=shot-4411"));
    QCOMPARE(tags.value("Exif.Photo.DateTimeOriginal"), QStringLiteral("2026:12:03 14:05:00"));
    QCOMPARE(Globals::instance().lastFolder(), QUrl::fromLocalFile(m_dir.path()));
}

void TestDisplayImage::failedWriteKeepsTarget()
{
    const QString target = m_dir.filePath("kept.jpg");
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("earlier picture") > 0);
    old.close();
    m_answer = target;
    int writes = 0;
    m_hooks.writeFile = [&writes](const QString &, const QByteArray &) {
        ++writes;
        return QStringLiteral("disk full");
    };
    QPointer<DisplayImage> viewer = openOnPixmap(halves(QSize(300, 200)), QStringLiteral("s9"));
    QVERIFY(viewer);
    QTest::keyClick(viewer, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(waitGone(viewer));
    QCOMPARE(writes, 1);
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages[0].title, QStringLiteral("Unable to save image"));
    QCOMPARE(m_messages[0].text, QStringLiteral("Error saving image"));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("earlier picture"));
}

void TestDisplayImage::escapeAndKeysDuringDialog()
{
    int copies = 0;
    m_hooks.copyToClipboard = [&copies](const QPixmap &) {
        ++copies;
    };
    QPointer<DisplayImage> viewer = openOnPixmap(halves(QSize(300, 200)), QStringLiteral("s10"));
    QVERIFY(viewer);
    viewer->activateWindow();
    bool busy = false, openAfterEscape = false;
    m_duringDialog = [&] {
        busy = viewer && viewer->isKeyBusy();
        QTest::keyClick(viewer, Qt::Key_Escape);
        QCoreApplication::processEvents();
        QTest::keyClick(viewer, Qt::Key_C, Qt::ControlModifier);
        QCoreApplication::processEvents();
        openAfterEscape = viewer && viewer->isVisible();
    };
    QTest::keyClick(viewer, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(busy);
    QVERIFY(openAfterEscape);
    QCOMPARE(copies, 0);
    QVERIFY(viewer && !viewer->isKeyBusy());
    // The cancelled dialog closes the viewer and writes nothing.
    QVERIFY(waitGone(viewer));
    QVERIFY(m_messages.isEmpty());
}

void TestDisplayImage::nullPictureIgnoresKeys()
{
    int copies = 0;
    m_hooks.copyToClipboard = [&copies](const QPixmap &) {
        ++copies;
    };
    QPointer<DisplayImage> viewer = openOnPixmap(QPixmap(), QStringLiteral("s11"));
    QVERIFY(viewer);
    QTest::keyClick(viewer, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(viewer, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(viewer && viewer->isVisible());
    QCOMPARE(copies, 0);
    QCOMPARE(m_dialog.asked, 0);
    QVERIFY(!viewer->isKeyBusy());
}

void TestDisplayImage::writerKeepsTargetOnFailure()
{
    const QString target = m_dir.filePath("real.bin");
    QVERIFY(ViewerFiles::writeWithSaveFile(target, "first").isEmpty());
    QVERIFY(ViewerFiles::writeWithSaveFile(target, "second").isEmpty());
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("second"));
    QVERIFY(
        !ViewerFiles::writeWithSaveFile(m_dir.filePath("no-such-folder/x.jpg"), "bytes").isEmpty());
}

QTEST_MAIN(TestDisplayImage)
#include "tst_displayimage.moc"
