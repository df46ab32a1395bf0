#include "gallery/screenshotsvideoform.h"

#include "core/globals.h"
#include "core/settings.h"
#include "entities/imagedownloader.h"
#include "entities/jpgexif.h"
#include "gallery/displayimage.h"
#include "gallery/displayvideo.h"
#include "gallery/gallerybuttons.h"
#include "gallery/galleryitems.h"
#include "gallery/selector.h"
#include "gallery/viewerarrows.h"
#include "platform/media/mediaplayer.h"
#include "platform/media/mediarenderer.h"
#include "widgets/categorydialogconfirm.h"
#include "widgets/clickablelabel.h"
#include "widgets/eventfilters.h"
#include "widgets/uimetrics.h"

#include "artefacts.h"
#include "mediatools.h"
#include "picturefixture.h"
#include "servicecall.h"

#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QJsonArray>
#include <QKeyEvent>
#include <QListWidget>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {

constexpr int Wait = 20000;

QString serviceTime(const QDateTime &local)
{
    return local.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QJsonObject screen(int id, const QDateTime &created, const QString &url)
{
    return QJsonObject {{"id", id},
                        {"type", "image"},
                        {"dta_create", serviceTime(created)},
                        {"url", url},
                        {"is_shared", false},
                        {"hash", QString("h%1").arg(id)},
                        {"shared_url", QJsonValue()},
                        {"activated", false}};
}

void wheel(QWidget *widget, int delta)
{
    const QPoint at(widget->width() / 2, widget->height() / 2);
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

// Counts the tiles that are hidden.
class TileHides : public QObject
{
public:
    int count = 0;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && qobject_cast<ImageButtonBig *>(watched))
            ++count;
        return false;
    }
};

// Calls back with every widget that is shown.
class ShowWatch : public QObject
{
public:
    explicit ShowWatch(std::function<void(QObject *)> shown)
        : m_shown(std::move(shown))
    { }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            m_shown(watched);
        return false;
    }

private:
    std::function<void(QObject *)> m_shown;
};

// Takes file drops and reads the file at once, as a file manager would.
class DropTarget : public QWidget
{
public:
    DropTarget() { setAcceptDrops(true); }
    QList<QUrl> urls;
    QByteArray bytes;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        if (event->mimeData()->hasUrls())
            event->acceptProposedAction();
    }
    void dropEvent(QDropEvent *event) override
    {
        urls = event->mimeData()->urls();
        QFile file(urls.value(0).toLocalFile());
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
        event->acceptProposedAction();
    }
};

} // namespace

class TestScreenshotsVideoForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void serviceIds_data();
    void serviceIds();
    void mergeOrder();
    void deleteQuestions_data();
    void deleteQuestions();
    void browserUrls_data();
    void browserUrls();
    void views_data();
    void views();
    void moreThanOnePage();
    void growingGridKeepsItsTilesShown();
    void clearEndsAnUnfinishedFill_data();
    void clearEndsAnUnfinishedFill();
    void serviceDataNeverBecomesAPath();
    void selectionAndDeletion();
    void deletingRecordingsSendsNoRequest();
    void thumbnailersAtMostFive_data();
    void thumbnailersAtMostFive();
    void tileSizeSteps();
    void filterWhileBusyWaits();
    void offDesktopGeometryIsCentred();
    void neighbours_data();
    void neighbours();
    void imageViewerArrows();
    void imageViewerWithOneScreenshot();
    void videoViewerArrows();
    void videoViewerKeyRepeat();
    void dragCopies_data();
    void dragCopies();
    void dragOutWithXdotool();
    void lastTileScrolledToAndCheckedWithXdotool();

private:
    bool showForm(ScreenshotsVideoForm &form);
    bool load(ScreenshotsVideoForm &form, int filterRow);
    QList<QDateTime> makeRecordings(int count, int gapMs = 5);
    // Serves count screenshots with ids from tag on, newest first, a minute
    // apart; the ids in the reply's order.
    QStringList serveScreens(int count, const QString &tag);
    // Gives the form's cache a session, so that the screenshots download.
    void startCache(ScreenshotsVideoForm &form);
    bool waitCached(const QStringList &ids);
    // Three recordings and as many screenshots as the window has tiles: a
    // load of them needs rows beyond the tiles.
    bool serveMoreThanTiles();

    FakeService m_service;
    QTemporaryDir m_dir;
    QString m_clip;
    QString m_recordings;
    QDateTime m_base;
};

void TestScreenshotsVideoForm::initTestCase()
{
    QVERIFY(QFontDatabase::addApplicationFont(":/assets/fonts/tavo-font.ttf") >= 0);
    QVERIFY2(servicecall::open(m_service), qPrintable(m_service.errorString()));
    QVERIFY(m_dir.isValid());
    m_clip = m_dir.filePath("clip.mp4");
    QVERIFY(mediatools::makeClip(m_clip, "color=c=green:s=64x64:r=5:d=1",
                                 {"-c:v", "libx264", "-pix_fmt", "yuv420p"}));
    m_base = QDateTime(QDate::currentDate().addDays(-1), QTime(12, 0));
    QCursor::setPos(300, 300);
}

void TestScreenshotsVideoForm::init()
{
    m_recordings = m_dir.filePath(QString("rec-%1-%2")
                                      .arg(QTest::currentTestFunction())
                                      .arg(QString(QTest::currentDataTag()).replace(' ', '_')));
    QDir().mkpath(m_recordings);
    Settings *settings = Globals::instance().settings();
    settings->setRecordingDir(m_recordings);
    settings->setScreenGalleryGeometry(QRect());
    settings->setScreenshotThumbsSize(scaledPx(80));
}

void TestScreenshotsVideoForm::cleanup()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<ScreenshotsVideoForm *>(widget))
            delete widget;
    }
}

bool TestScreenshotsVideoForm::serveMoreThanTiles()
{
    makeRecordings(3);
    QJsonArray screens;
    for (int i = 0; i < ScreenshotsVideoForm::MaxEntries; ++i)
        screens.append(screen(3000 - i, m_base.addSecs(-i), "https://files.tavo.test/x.jpg"));
    return m_service.patchData(QJsonObject {{"drawScreens", screens}});
}

// Recordings newest last, written gapMs apart (their dates are their birth
// times), and a file that is no recording; the dates, oldest first.
QList<QDateTime> TestScreenshotsVideoForm::makeRecordings(int count, int gapMs)
{
    QList<QDateTime> dates;
    for (int i = 0; i < count; ++i) {
        const QString path
            = m_recordings + QStringLiteral("/Tavo_0312_14%1_00.mp4").arg(i, 2, 10, QChar('0'));
        if (!QFile::copy(m_clip, path))
            return {};
        QFileInfo info(path);
        dates << (info.birthTime().isValid() ? info.birthTime() : info.lastModified());
        QTest::qWait(gapMs);
    }
    QFile::copy(m_clip, m_recordings + "/notes.mp4");
    return dates;
}

bool TestScreenshotsVideoForm::showForm(ScreenshotsVideoForm &form)
{
    form.resize(900, 500);
    form.show();
    return QTest::qWaitForWindowExposed(&form);
}

bool TestScreenshotsVideoForm::load(ScreenshotsVideoForm &form, int filterRow)
{
    QSignalSpy loaded(&form, &ScreenshotsVideoForm::loaded);
    if (form.filterBox()->currentIndex() == filterRow) {
        form.updateFromServer();
    } else {
        QTest::qWait(600); // no load runs: the filter applies at once
        form.filterBox()->setCurrentIndex(filterRow);
    }
    return loaded.count() > 0 || loaded.wait(Wait);
}

void TestScreenshotsVideoForm::serviceIds_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("usable");
    QTest::newRow("number") << "12" << true;
    QTest::newRow("minus one") << "-1" << false;
    QTest::newRow("zero") << "0" << false;
    QTest::newRow("plus sign") << "+5" << false;
    QTest::newRow("leading zero") << "007" << false;
    QTest::newRow("letters") << "abc" << false;
    QTest::newRow("path") << "/home/u/x.mp4" << false;
    QTest::newRow("empty") << "" << false;
}

void TestScreenshotsVideoForm::serviceIds()
{
    QFETCH(QString, id);
    QFETCH(bool, usable);
    QCOMPARE(GalleryItems::isServiceId(id), usable);
    QCOMPARE(GalleryItems::usableEntries({DrawImg {id, "u", m_base}}).size(), usable ? 1 : 0);
}

void TestScreenshotsVideoForm::mergeOrder()
{
    const QDateTime t = m_base;
    const QList<DrawImg> entries {{"3", "u3", t}, {"1", "u1", t.addMSecs(1)}, {"2", "u2", t}};
    QMap<QDateTime, QString> videos {{t, "/r/a.mp4"}, {t.addMSecs(2), "/r/b.mp4"}};
    const QList<GalleryItems::Item> items = GalleryItems::merge(entries, videos);
    QStringList order;
    for (const auto &item : items)
        order << (item.recording ? item.path : item.id);
    // Newest first; at equal times the screenshots in the reply's order, then recordings.
    QCOMPARE(order, QStringList({"/r/b.mp4", "1", "3", "2", "/r/a.mp4"}));
}

void TestScreenshotsVideoForm::deleteQuestions_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("text");
    QTest::newRow("one screenshot") << 1 << 1 << "Delete a screenshot?";
    QTest::newRow("three videos") << 3 << 2 << "Delete 3 videos?";
    QTest::newRow("two elements") << 2 << 3 << "Delete 2 elements?";
}

void TestScreenshotsVideoForm::deleteQuestions()
{
    QFETCH(int, count);
    QFETCH(int, category);
    QFETCH(QString, text);
    QCOMPARE(GalleryItems::deleteQuestion(count, category), text);
}

void TestScreenshotsVideoForm::browserUrls_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QString>("url");
    QTest::newRow("plain") << "https://app.tavo.test"
                           << "acme-uid"
                           << "https://app.tavo.test/c/acme-uid/screenshots";
    QTest::newRow("uid stays one segment") << "https://app.tavo.test/x?y=1"
                                           << "a/../b?c"
                                           << "https://app.tavo.test/c/a%2F..%2Fb%3Fc/screenshots";
    QTest::newRow("no company") << "https://app.tavo.test"
                                << ""
                                << "";
    QTest::newRow("not https") << "http://app.tavo.test"
                               << "acme"
                               << "";
    QTest::newRow("no host") << ""
                             << "acme"
                             << "";
}

void TestScreenshotsVideoForm::browserUrls()
{
    QFETCH(QString, base);
    QFETCH(QString, uid);
    QFETCH(QString, url);
    const QUrl made = ScreenshotsVideoForm::browserUrl(base, uid);
    QCOMPARE(made.isValid(), !url.isEmpty());
    if (made.isValid())
        QCOMPARE(made.toString(QUrl::FullyEncoded), url);
}

void TestScreenshotsVideoForm::views_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("All") << 1
                         << QStringList {"Tavo_0312_1402_00.mp4",
                                         "905",
                                         "Tavo_0312_1401_00.mp4",
                                         "904",
                                         "903",
                                         "Tavo_0312_1400_00.mp4",
                                         "902",
                                         "901"};
    QTest::newRow("Only images") << 2 << QStringList {"905", "904", "903", "902", "901"};
    QTest::newRow("Only videos") << 3
                                 << QStringList {"Tavo_0312_1402_00.mp4", "Tavo_0312_1401_00.mp4",
                                                 "Tavo_0312_1400_00.mp4"};
}

void TestScreenshotsVideoForm::views()
{
    QFETCH(int, row);
    QFETCH(QStringList, order);
    const QList<QDateTime> r = makeRecordings(3, 1200);
    QCOMPARE(r.size(), 3);
    // Whole seconds (the service's resolution) between the recordings: 905
    // between the last two, 904 and 903 at one time between the first two,
    // 902 and 901 before the first.
    const auto after = [](const QDateTime &t) {
        QDateTime whole = t.addMSecs(-t.time().msec());
        return whole < t ? whole.addSecs(1) : whole.addSecs(1);
    };
    const QDateTime times[]
        = {after(r[1]), after(r[0]), after(r[0]), r[0].addMSecs(-r[0].time().msec()).addSecs(-1),
           r[0].addMSecs(-r[0].time().msec()).addSecs(-2)};
    QJsonArray screens;
    for (int i = 0; i < 5; ++i) {
        const QString url = picturefixture::serve(
            m_service, QStringLiteral("/files/%1.jpg").arg(905 - i),
            picturefixture::imageBytes(QColor::fromHsv(60 * i, 200, 220), "JPG", QSize(64, 64)));
        screens.append(screen(905 - i, times[i], url));
    }
    QVERIFY(m_service.patchData(QJsonObject {{"drawScreens", screens}}));
    ScreenshotsVideoForm form;
    startCache(form);
    QVERIFY(showForm(form));
    QVERIFY(load(form, row));
    QStringList shown;
    for (const GalleryItems::Item &item : form.items())
        shown << (item.recording ? QFileInfo(item.path).fileName() : item.id);
    QCOMPARE(shown, order);
    QCOMPARE(form.visibleTileCount(), order.size());
    const QList<ImageButtonBig *> tiles = form.tiles();
    for (int i = 0; i < order.size(); ++i)
        QCOMPARE(tiles[i]->type(), order[i].endsWith(".mp4") ? 1 : 0);
    // The thumbnails come in: downloads for the screenshots, frames for the recordings.
    QVERIFY(QTest::qWaitFor([&] { return form.runningThumbnailers() == 0; }, Wait));
    QTest::qWait(1500);
    form.grab().save(
        artefactPath("tst_screenshotsvideoform",
                     QStringLiteral("%1.png").arg(QTest::currentDataTag()).replace(' ', '_')));
}

void TestScreenshotsVideoForm::moreThanOnePage()
{
    QJsonArray screens;
    for (int i = 0; i < 520; ++i)
        screens.append(screen(2000 - i, m_base.addSecs(-i), "https://files.tavo.test/x.jpg"));
    QVERIFY(m_service.patchData(QJsonObject {{"drawScreens", screens}}));
    ScreenshotsVideoForm form;
    QVERIFY(showForm(form));
    QVERIFY(load(form, 2));
    QCOMPARE(form.items().size(), 500);
    QCOMPARE(form.visibleTileCount(), 500);
    QCOMPARE(form.items().first().id, QStringLiteral("2000"));
}

// A load with more items than tiles adds rows to the list: the tiles it
// had stay shown meanwhile (hiding and showing them again cost an X round
// trip each while the pointer is over the window).
void TestScreenshotsVideoForm::growingGridKeepsItsTilesShown()
{
    QVERIFY(serveMoreThanTiles());
    ScreenshotsVideoForm form;
    QVERIFY(showForm(form));
    QCOMPARE(form.tiles().size(), ScreenshotsVideoForm::MaxEntries);
    TileHides hides;
    qApp->installEventFilter(&hides);
    QSignalSpy loaded(&form, &ScreenshotsVideoForm::loaded);
    QVERIFY(load(form, 1));
    QCOMPARE(form.items().size(), ScreenshotsVideoForm::MaxEntries + 3);
    QCOMPARE(form.visibleTileCount(), ScreenshotsVideoForm::MaxEntries + 3);
    QCOMPARE(loaded.count(), 1);
    qApp->removeEventFilter(&hides);
    QCOMPARE(hides.count, 0);
    const QList<ImageButtonBig *> tiles = form.tiles();
    for (int i = 0; i < tiles.size(); ++i)
        QCOMPARE(tiles[i]->index(), i);
}

// The tiles are filled over several turns of the event loop: clearing the
// window on the way ends the fill, which then neither makes tiles again nor
// reports a load, and leaves none of the tiles made for it on screen.
void TestScreenshotsVideoForm::clearEndsAnUnfinishedFill_data()
{
    QTest::addColumn<bool>("afterExtraTile");
    QTest::newRow("rows added") << false;
    QTest::newRow("extra tile shown") << true;
}

void TestScreenshotsVideoForm::clearEndsAnUnfinishedFill()
{
    QFETCH(bool, afterExtraTile);
    QVERIFY(serveMoreThanTiles());
    ScreenshotsVideoForm form;
    QVERIFY(showForm(form));
    const QList<ImageButtonBig *> made = form.tiles();
    const auto clear = [&form] {
        QMetaObject::invokeMethod(&form, &ScreenshotsVideoForm::hideAndClear, Qt::QueuedConnection);
    };
    // The first step of the fill adds the rows beyond the 500 tiles; the
    // tiles for them are made in the steps after it.
    QSignalSpy rowsAdded(form.listWidget()->model(), &QAbstractItemModel::rowsInserted);
    ShowWatch extraShown([&](QObject *shown) {
        auto *tile = qobject_cast<ImageButtonBig *>(shown);
        if (tile && !made.contains(tile))
            clear();
    });
    if (afterExtraTile)
        qApp->installEventFilter(&extraShown);
    else
        connect(form.listWidget()->model(), &QAbstractItemModel::rowsInserted, &form, clear);
    QSignalSpy loaded(&form, &ScreenshotsVideoForm::loaded);
    form.updateFromServer();
    QVERIFY(rowsAdded.wait(Wait));
    QTRY_VERIFY_WITH_TIMEOUT(form.listWidget()->count() == 0, Wait);
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(loaded.count(), 0);
    QCOMPARE(form.listWidget()->count(), 0);
    QVERIFY(form.tiles().isEmpty());
    qApp->removeEventFilter(&extraShown);
    for (ImageButtonBig *tile : form.listWidget()->viewport()->findChildren<ImageButtonBig *>())
        QVERIFY(tile->isHidden());
}

void TestScreenshotsVideoForm::serviceDataNeverBecomesAPath()
{
    makeRecordings(1);
    const QString victim = m_dir.filePath("keep-me.mp4");
    QVERIFY(QFile::copy(m_clip, victim));
    QJsonArray screens {screen(-1, m_base.addSecs(300), victim),
                        screen(77, m_base.addSecs(200), "https://files.tavo.test/77.jpg")};
    QVERIFY(m_service.patchData(QJsonObject {{"drawScreens", screens}}));
    ScreenshotsVideoForm form;
    QVERIFY(showForm(form));
    QVERIFY(load(form, 1));
    QCOMPARE(form.items().size(), 2);
    for (const GalleryItems::Item &item : form.items())
        QVERIFY(item.path != victim && item.url != victim);
    // Deleting everything removes the scanned recording only.
    m_service.script(servicecall::reply("/draw-screens/delete", 200, QJsonObject()));
    form.selectAll();
    form.deleteButton()->click();
    QVERIFY(form.confirmation());
    emit form.confirmation()->accepted();
    QVERIFY(QFile::exists(victim));
}

void TestScreenshotsVideoForm::selectionAndDeletion()
{
    QJsonArray screens;
    for (int i = 0; i < 4; ++i)
        screens.append(screen(800 + i, m_base.addSecs(-60 * i), "https://files.tavo.test/x.jpg"));
    QVERIFY(m_service.patchData(QJsonObject {{"drawScreens", screens}}));
    ScreenshotsVideoForm form;
    QVERIFY(showForm(form));
    QVERIFY(load(form, 2));
    QVERIFY(form.filterBox()->isVisible());
    QVERIFY(!form.selectButton()->isVisible());
    QVERIFY(!form.deleteButton()->isEnabled());
    const QList<ImageButtonBig *> tiles = form.tiles();
    QTest::mouseClick(tiles[2]->checkLabel(), Qt::LeftButton);
    QCOMPARE(form.selectedCount(), 1);
    QVERIFY(!form.filterBox()->isVisible());
    QVERIFY(form.selectButton()->isVisible());
    QVERIFY(form.deleteButton()->isEnabled());
    // In the selection mode a press on a tile marks it and opens nothing.
    QTest::mousePress(tiles[0], Qt::LeftButton, {}, QPoint(10, 30));
    QCOMPARE(form.selectedCount(), 2);
    QVERIFY(tiles[0]->isSelected());

    form.deleteButton()->click();
    QVERIFY(form.confirmation());
    QCOMPARE(form.confirmation()->messageLabel()->text(), QStringLiteral("Delete 2 screenshots?"));
    QPointer<CategoryDialogConfirm> first = form.confirmation();
    form.deleteButton()->click();
    QVERIFY(QTest::qWaitFor([&] { return first.isNull(); }, 3000));
    QVERIFY(m_service.clearRequests());
    form.deleteButton()->click();
    QVERIFY(form.confirmation());
    QSignalSpy loaded(&form, &ScreenshotsVideoForm::loaded);
    emit form.confirmation()->accepted();
    QVERIFY(loaded.wait(Wait));
    QJsonObject deletion;
    for (const QJsonValue &r : m_service.requests()) {
        if (r.toObject().value("path").toString() == "/draw-screens/delete")
            deletion = r.toObject();
    }
    QCOMPARE(servicecall::jsonBody(deletion).value("ids").toArray(), QJsonArray({"800", "802"}));
    QCOMPARE(form.items().size(), 2);
    QCOMPARE(form.selectedCount(), 0);
}

void TestScreenshotsVideoForm::deletingRecordingsSendsNoRequest()
{
    makeRecordings(3);
    ScreenshotsVideoForm form;
    QVERIFY(showForm(form));
    QVERIFY(load(form, 3));
    QCOMPARE(form.items().size(), 3);
    QVERIFY(m_service.clearRequests());
    QTest::mouseClick(form.tiles()[0]->checkLabel(), Qt::LeftButton);
    form.deleteButton()->click();
    QCOMPARE(form.confirmation()->messageLabel()->text(), QStringLiteral("Delete a video?"));
    QSignalSpy loaded(&form, &ScreenshotsVideoForm::loaded);
    emit form.confirmation()->accepted();
    QVERIFY(loaded.count() > 0 || loaded.wait(Wait));
    QVERIFY(!QFile::exists(m_recordings + "/Tavo_0312_1402_00.mp4"));
    QVERIFY(QFile::exists(m_recordings + "/notes.mp4"));
    QCOMPARE(form.items().size(), 2);
    for (const QJsonValue &r : m_service.requests())
        QVERIFY(r.toObject().value("path").toString() != "/draw-screens/delete");
}

void TestScreenshotsVideoForm::thumbnailersAtMostFive_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("running");
    QTest::addColumn<QList<int>>("waiting");
    // The newest five start at once, the oldest three wait.
    QTest::newRow("Only videos: five at once") << 3 << 5 << QList<int> {0, 1, 2};
    // All wait; the first in path order starts.
    QTest::newRow("All: one after the other") << 1 << 1 << QList<int> {1, 2, 3, 4, 5, 6, 7};
}

void TestScreenshotsVideoForm::thumbnailersAtMostFive()
{
    QFETCH(int, row);
    QFETCH(int, running);
    QFETCH(QList<int>, waiting);
    // The cache starts on an empty folder, so that no frame is there yet.
    ScreenshotsVideoForm form;
    startCache(form);
    makeRecordings(8);
    QStringList paths;
    for (int i = 0; i < 8; ++i)
        paths << m_recordings + QStringLiteral("/Tavo_0312_14%1_00.mp4").arg(i, 2, 10, QChar('0'));
    QVERIFY(showForm(form));
    int started = -1;
    QStringList queued;
    int most = 0;
    connect(&form, &ScreenshotsVideoForm::loaded, this, [&] {
        started = form.runningThumbnailers();
        queued = form.queuedThumbnails();
    });
    QVERIFY(load(form, row));
    QCOMPARE(started, running);
    QStringList expected;
    for (int i : qAsConst(waiting))
        expected << paths[i];
    QCOMPARE(queued, expected);
    QVERIFY(QTest::qWaitFor(
        [&] {
            most = qMax(most, form.runningThumbnailers());
            return form.runningThumbnailers() == 0;
        },
        Wait));
    QCOMPARE(most, running);
    QVERIFY(form.queuedThumbnails().isEmpty());
    for (const QString &path : qAsConst(paths))
        QVERIFY2(CacheThumbnails::contains(path), qPrintable(path));
}

void TestScreenshotsVideoForm::tileSizeSteps()
{
    QVERIFY(m_service.patchData(QJsonObject {
        {"drawScreens", QJsonArray {screen(5, m_base, "https://files.tavo.test/x.jpg")}}}));
    ScreenshotsVideoForm form;
    QVERIFY(showForm(form));
    QVERIFY(load(form, 2));
    const int start = form.thumbSize();
    QCOMPARE(start, scaledPx(80));
    // As X11 reports them: the Ctrl key's own events carry the state before it.
    QTest::keyPress(&form, Qt::Key_Control, Qt::NoModifier);
    wheel(&form, -120);
    QCOMPARE(form.thumbSize(), start);
    const int step = roundUpToEven(scaledPx(2));
    wheel(&form, 120);
    QCOMPARE(form.thumbSize(), start + step);
    // Over the list the wheel resizes and does not scroll.
    wheel(form.listWidget()->viewport(), 120);
    QCOMPARE(form.thumbSize(), start + 2 * step);
    QCOMPARE(form.tiles()[0]->size(), QSize(form.thumbSize(), form.thumbSize()));
    QCOMPARE(Globals::instance().settings()->screenshotThumbsSize(), form.thumbSize());
    while (form.thumbSize() <= scaledPx(100))
        wheel(&form, 120);
    int before = form.thumbSize();
    wheel(&form, 120);
    QCOMPARE(form.thumbSize(), before + 2 * step);
    while (form.thumbSize() <= scaledPx(300))
        wheel(&form, 120);
    before = form.thumbSize();
    wheel(&form, 120);
    QCOMPARE(form.thumbSize(), before + 4 * step);
    QSignalSpy loaded(&form, &ScreenshotsVideoForm::loaded);
    QTest::keyRelease(&form, Qt::Key_Control, Qt::ControlModifier);
    QVERIFY(loaded.wait(Wait));
    // Without Ctrl the wheel changes nothing.
    before = form.thumbSize();
    wheel(&form, 120);
    QCOMPARE(form.thumbSize(), before);
}

void TestScreenshotsVideoForm::filterWhileBusyWaits()
{
    makeRecordings(2);
    ScreenshotsVideoForm form;
    QVERIFY(showForm(form));
    QVERIFY(load(form, 1));
    QVERIFY(form.isBusy());
    form.filterBox()->setCurrentIndex(3);
    QCOMPARE(form.category(), 3);
    QVERIFY(QTest::qWaitFor([&] { return form.category() == 2; }, 3000));
    QVERIFY(QTest::qWaitFor([&] { return form.items().size() == 2; }, Wait));
}

void TestScreenshotsVideoForm::offDesktopGeometryIsCentred()
{
    Globals::instance().settings()->setScreenGalleryGeometry(QRect(5000, 5000, 900, 500));
    ScreenshotsVideoForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QRect g = form.geometry();
    QCOMPARE(g.size(), QSize(900, 500));
    QVERIFY2(QRect(0, 0, 1920, 1080).contains(g.center()),
             qPrintable(QString("%1,%2").arg(g.x()).arg(g.y())));
    form.move(100, 120);
    form.hide();
    QCOMPARE(Globals::instance().settings()->screenGalleryGeometry().topLeft(),
             form.geometry().topLeft());
}

QStringList TestScreenshotsVideoForm::serveScreens(int count, const QString &tag)
{
    QJsonArray screens;
    QStringList ids;
    const int first = tag.toInt();
    for (int i = 0; i < count; ++i) {
        const int id = first + i;
        const QString url = picturefixture::serve(
            m_service, QStringLiteral("/files/%1.jpg").arg(id),
            picturefixture::imageBytes(QColor::fromHsv(40 * i, 200, 220), "JPG", QSize(96, 64)));
        screens.append(screen(id, m_base.addSecs(-60 * i), url));
        ids << QString::number(id);
    }
    if (!m_service.patchData(QJsonObject {{"drawScreens", screens}}))
        return {};
    return ids;
}

void TestScreenshotsVideoForm::startCache(ScreenshotsVideoForm &form)
{
    CacheThumbnails::Session session = CacheThumbnails::currentSession();
    session.email = QStringLiteral("gallery@tavo.test");
    session.token = servicecall::kSeedToken;
    form.thumbnails()->setSession(session);
    QMetaObject::invokeMethod(form.thumbnails(), "updateThumbsCache", Qt::BlockingQueuedConnection);
}

bool TestScreenshotsVideoForm::waitCached(const QStringList &ids)
{
    return QTest::qWaitFor(
        [&] {
            for (const QString &id : ids) {
                if (CacheThumbnails::thumbPath(id).isEmpty())
                    return false;
            }
            return true;
        },
        Wait);
}

void TestScreenshotsVideoForm::neighbours_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("current");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("expected");
    const QStringList abc {"a", "b", "c"};
    QTest::newRow("before") << abc << "b" << -1 << "a";
    QTest::newRow("after") << abc << "b" << 1 << "c";
    QTest::newRow("none before the first") << abc << "a" << -1 << "";
    QTest::newRow("none after the last") << abc << "c" << 1 << "";
    QTest::newRow("last occurrence counts") << QStringList {"a", "b", "a", "c"} << "a" << 1 << "c";
    QTest::newRow("gone: after is the first") << abc << "x" << 1 << "a";
    QTest::newRow("gone: nothing before") << abc << "x" << -1 << "";
    QTest::newRow("alone") << QStringList {"a"} << "a" << 1 << "";
}

void TestScreenshotsVideoForm::neighbours()
{
    QFETCH(QStringList, list);
    QFETCH(QString, current);
    QFETCH(int, offset);
    QFETCH(QString, expected);
    QCOMPARE(ViewerArrows::neighbour(list, current, offset), expected);
}

namespace {

enum class Step { RightArrow, LeftArrow, RightKey, LeftKey, WheelDown, WheelUp };

void take(QWidget *viewer, ViewerArrows *arrows, Step step)
{
    const auto click = [](QWidget *arrow) {
        QTest::mouseClick(arrow, Qt::LeftButton, {}, arrow->rect().center());
    };
    switch (step) {
    case Step::RightArrow:
        click(arrows->right());
        break;
    case Step::LeftArrow:
        click(arrows->left());
        break;
    case Step::RightKey:
        QTest::keyClick(viewer, Qt::Key_Right);
        break;
    case Step::LeftKey:
        QTest::keyClick(viewer, Qt::Key_Left);
        break;
    case Step::WheelDown:
    case Step::WheelUp: {
        const QPoint at(viewer->width() / 2, viewer->height() / 2);
        QWheelEvent event(at, viewer->mapToGlobal(at), QPoint(),
                          QPoint(0, step == Step::WheelUp ? 120 : -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewer, &event);
        break;
    }
    }
}

// The video viewer a click on a tile opened, once it is there.
DisplayVideo *openedViewer()
{
    DisplayVideo *viewer = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *v = qobject_cast<DisplayVideo *>(w))
                    viewer = v;
            }
            return viewer != nullptr;
        },
        3000);
    return viewer;
}

} // namespace

void TestScreenshotsVideoForm::imageViewerArrows()
{
    const QStringList ids = serveScreens(3, "1101");
    QCOMPARE(ids.size(), 3);
    ScreenshotsVideoForm form;
    startCache(form);
    QVERIFY(showForm(form));
    QVERIFY(load(form, 2));
    // Against the grid's order, so that right is the next tile.
    QCOMPARE(form.ids(), QStringList({ids[2], ids[1], ids[0]}));
    QVERIFY(waitCached(ids));
    ImageButtonBig *tile = form.tiles()[1];
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
    // The picture decodes off the GUI thread: the viewer follows.
    QVERIFY(!form.findChild<DisplayImage *>());
    QTRY_VERIFY(form.findChild<DisplayImage *>());
    QPointer<DisplayImage> viewer = form.findChild<DisplayImage *>();
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    QCOMPARE(viewer->imageId(), ids[1]);
    auto *arrows = viewer->findChild<ViewerArrows *>();
    QVERIFY(arrows);

    const int side = scaledPx(40);
    const int middle = (viewer->height() - 1) / 2;
    QCOMPARE(arrows->right()->size(), QSize(side, side));
    QCOMPARE(arrows->right()->pos(), QPoint(viewer->width() - side - scaledPx(10) - 1, middle));
    QCOMPARE(arrows->left()->pos(), QPoint(scaledPx(10), middle));
    QCOMPARE(arrows->left()->text(), QString(QChar(0xE834)));
    QCOMPARE(arrows->right()->text(), QString(QChar(0xE835)));
    QCOMPARE(arrows->left()->font().family(), QStringLiteral("Fontello"));
    QCOMPARE(arrows->left()->font().pixelSize(), scaledPx(19));
    QVERIFY(QFontMetrics(arrows->left()->font()).inFontUcs4(0xE834));
    QVERIFY(QFontMetrics(arrows->right()->font()).inFontUcs4(0xE835));
    QCOMPARE(arrows->right()->hoverBackgroundColor(), QColor(170, 170, 170, 127));
    QCOMPARE(arrows->right()->hoverTextColor(), QColor(Qt::white));
    const QImage shot = viewer->grab().toImage();
    shot.save(artefactPath("tst_screenshotsvideoform", "image-viewer-arrows.png"));
    // Inside the round arrow, left of its glyph: rgba(96, 96, 96, 80) over the
    // viewer's rgba(0, 0, 0, 220); outside the circle's corner the viewer alone.
    const QPoint disc = arrows->right()->pos() + QPoint(side / 6, side / 2);
    const QColor inDisc = shot.pixelColor(disc);
    const double a = 80 / 255.0;
    const double outAlpha = a + (220 / 255.0) * (1 - a);
    QVERIFY2(qAbs(inDisc.red() - 96 * a / outAlpha) <= 3
                 && qAbs(inDisc.alpha() - 255 * outAlpha) <= 3,
             qPrintable(inDisc.name(QColor::HexArgb)));
    const QColor corner = shot.pixelColor(arrows->right()->pos() + QPoint(1, 1));
    QVERIFY2(corner.red() <= 2 && qAbs(corner.alpha() - 220) <= 2,
             qPrintable(corner.name(QColor::HexArgb)));

    struct Case
    {
        Step step;
        int shown;
    };
    const Case cases[]
        = {{Step::RightArrow, 2}, {Step::RightArrow, 2}, {Step::LeftArrow, 1}, {Step::LeftKey, 0},
           {Step::LeftKey, 0},    {Step::WheelDown, 1},  {Step::RightKey, 2},  {Step::WheelUp, 1}};
    // A press on the viewer's own background closes it: kept for the message
    // should the viewer go away during the steps.
    QString backgroundPress;
    viewer->installEventFilter(new EventFilter(viewer, QEvent::MouseButtonPress, [&](QEvent *e) {
        const auto *press = static_cast<QMouseEvent *>(e);
        backgroundPress = QStringLiteral("%1,%2%3")
                              .arg(press->pos().x())
                              .arg(press->pos().y())
                              .arg(press->spontaneous() ? " (spontaneous)" : "");
        return false;
    }));
    int step = 0;
    for (const Case &c : cases) {
        take(viewer, arrows, c.step);
        QTRY_VERIFY2(!viewer || viewer->imageId() == ids[c.shown],
                     qPrintable((viewer ? viewer->imageId() : QString()) + " shown, " + ids[c.shown]
                                + " wanted"));
        QVERIFY2(viewer,
                 qPrintable(QStringLiteral("the viewer closed at step %1; a press on "
                                           "its background: %2")
                                .arg(step)
                                .arg(backgroundPress.isEmpty() ? "none" : backgroundPress)));
        ++step;
    }
    // Two quick steps go two pictures on, however long each decodes.
    take(viewer, arrows, Step::LeftArrow);
    QTRY_COMPARE(viewer->imageId(), ids[0]);
    take(viewer, arrows, Step::RightArrow);
    take(viewer, arrows, Step::RightArrow);
    QTRY_COMPARE(viewer->imageId(), ids[2]);
    take(viewer, arrows, Step::LeftArrow);
    QTRY_COMPARE(viewer->imageId(), ids[1]);

    // While a region is marked the arrows are hidden and the keys do nothing.
    QTest::mouseClick(viewer->selector(), Qt::LeftButton, {}, QPoint(1, 1));
    QVERIFY(viewer->selector()->isEditing());
    QVERIFY(!arrows->left()->isVisible() && !arrows->right()->isVisible());
    take(viewer, arrows, Step::RightKey);
    take(viewer, arrows, Step::WheelDown);
    QCOMPARE(viewer->imageId(), ids[1]);
    // Escape leaves the edit mode first.
    QTest::keyClick(viewer, Qt::Key_Escape);
    QVERIFY(!viewer->selector()->isEditing());
    QVERIFY(arrows->left()->isVisible() && arrows->right()->isVisible());

    // A reload that drops the shown screenshot: left goes to the first id,
    // right does nothing.
    QJsonArray rest;
    rest.append(screen(ids[0].toInt(), m_base, QStringLiteral("https://files.tavo.test/x.jpg")));
    rest.append(screen(ids[2].toInt(), m_base.addSecs(-120),
                       QStringLiteral("https://files.tavo.test/y.jpg")));
    QVERIFY(m_service.patchData(QJsonObject {{"drawScreens", rest}}));
    QSignalSpy loaded(&form, &ScreenshotsVideoForm::loaded);
    form.updateFromServer();
    QVERIFY(loaded.wait(Wait));
    QCOMPARE(form.ids(), QStringList({ids[2], ids[0]}));
    take(viewer, arrows, Step::RightArrow);
    QCOMPARE(viewer->imageId(), ids[1]);
    take(viewer, arrows, Step::LeftArrow);
    QTRY_COMPARE(viewer->imageId(), ids[2]);
    viewer->close();
    QVERIFY(QTest::qWaitFor([&] { return viewer.isNull(); }, 3000));
}

void TestScreenshotsVideoForm::imageViewerWithOneScreenshot()
{
    const QStringList ids = serveScreens(1, "1201");
    ScreenshotsVideoForm form;
    startCache(form);
    QVERIFY(showForm(form));
    QVERIFY(load(form, 2));
    QVERIFY(waitCached(ids));
    QTest::mouseClick(form.tiles()[0], Qt::LeftButton, {}, form.tiles()[0]->rect().center());
    QTRY_VERIFY(form.findChild<DisplayImage *>());
    QPointer<DisplayImage> viewer = form.findChild<DisplayImage *>();
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    auto *arrows = viewer->findChild<ViewerArrows *>();
    QVERIFY(arrows);
    QVERIFY(arrows->left()->isVisible() && arrows->right()->isVisible());
    for (Step step : {Step::RightArrow, Step::LeftArrow, Step::RightKey, Step::WheelUp})
        take(viewer, arrows, step);
    QCOMPARE(viewer->imageId(), ids[0]);
    viewer->close();
}

void TestScreenshotsVideoForm::videoViewerArrows()
{
    const QList<QDateTime> dates = makeRecordings(3);
    QCOMPARE(dates.size(), 3);
    MediaPlayer shared;
    MediaPlayer *player = &shared;
    ScreenshotsVideoForm form(nullptr, [player] { return player; });
    QVERIFY(showForm(form));
    QVERIFY(load(form, 3));
    const QString r0 = m_recordings + "/Tavo_0312_1400_00.mp4";
    const QString r1 = m_recordings + "/Tavo_0312_1401_00.mp4";
    const QString r2 = m_recordings + "/Tavo_0312_1402_00.mp4";
    QCOMPARE(form.videos(), QStringList({r0, r1, r2}));
    // The newest tile.
    QTest::mouseClick(form.tiles()[0], Qt::LeftButton, {}, form.tiles()[0]->rect().center());
    QPointer<DisplayVideo> viewer = openedViewer();
    QVERIFY(viewer);
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    QCOMPARE(player->file(), r2);
    // Its spinner keeps it disabled until the recording plays.
    QVERIFY(QTest::qWaitFor([&] { return viewer->isEnabled(); }, Wait));
    auto *arrows = viewer->findChild<ViewerArrows *>();
    QVERIFY(arrows);
    viewer->grab().save(artefactPath("tst_screenshotsvideoform", "video-viewer-arrows.png"));
    struct Case
    {
        Step step;
        QString file;
    };
    const Case cases[] = {{Step::RightArrow, r1}, {Step::RightKey, r0}, {Step::WheelDown, r0},
                          {Step::LeftArrow, r1},  {Step::WheelUp, r2},  {Step::LeftKey, r2},
                          {Step::RightKey, r1}};
    for (const Case &c : cases) {
        take(viewer, arrows, c.step);
        QCOMPARE(player->file(), c.file);
    }
    viewer->close();
    QVERIFY(QTest::qWaitFor([&] { return viewer.isNull(); }, 3000));
}

// A person holds an arrow key down, back and forth across short recordings:
// the key repeats 25 to 50 times a second (the rate is the person's
// setting), each press moving on while the recording shown still loads. The
// viewer ends on the recording the person let go at and shows it, and then
// closes without harm.
void TestScreenshotsVideoForm::videoViewerKeyRepeat()
{
    const QList<QColor> colours {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255),
                                 QColor(255, 255, 0)};
    const int count = colours.size();
    QStringList files;
    for (int i = 0; i < count; ++i) {
        // Five pictures of a screen's size each: a file the decoder holds
        // whole until its end.
        files << m_recordings + QStringLiteral("/Tavo_0312_14%1_00.mp4").arg(i, 2, 10, QChar('0'));
        QVERIFY(mediatools::makeClip(
            files[i], QStringLiteral("color=c=%1:s=1280x720:r=5:d=1").arg(colours[i].name()),
            {"-c:v", "libx264", "-pix_fmt", "yuv420p"}));
    }
    auto player = std::make_unique<MediaPlayer>();
    MediaPlayer *shown = player.get();
    auto form = std::make_unique<ScreenshotsVideoForm>(nullptr, [shown] { return shown; });
    QVERIFY(showForm(*form));
    QVERIFY(load(*form, 3));
    QCOMPARE(form->videos(), files);
    QTest::mouseClick(form->tiles()[0], Qt::LeftButton, {}, form->tiles()[0]->rect().center());
    QPointer<DisplayVideo> viewer = openedViewer();
    QVERIFY(viewer);
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    QVERIFY(QTest::qWaitFor([&] { return viewer->isEnabled(); }, Wait));

    // Right runs to the oldest recording and stays, left back to the newest.
    const int repeatMs[] = {20, 25, 30, 35, 40};
    const int rounds = 20;
    int at = count - 1;
    for (int round = 0; round < rounds; ++round) {
        const Qt::Key key = round % 2 == 0 ? Qt::Key_Right : Qt::Key_Left;
        for (int press = 0; press < count + 1; ++press) {
            QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString(), press > 0);
            QApplication::sendEvent(viewer, &event);
            at = qBound(0, at + (key == Qt::Key_Right ? -1 : 1), count - 1);
            QCOMPARE(shown->file(), files[at]);
            QTest::qWait(repeatMs[round % std::size(repeatMs)]);
        }
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(viewer, &release);
    }
    QCOMPARE(shown->file(), files[at]);
    QTRY_VERIFY_WITH_TIMEOUT(shown->state() == PlayerState::Playing, Wait);
    const auto shownColour = [&] {
        const QImage frame = viewer->renderer()->frame();
        return frame.isNull() ? QColor() : frame.pixelColor(frame.width() / 2, frame.height() / 2);
    };
    const auto near = [](const QColor &a, const QColor &b) {
        return qAbs(a.red() - b.red()) < 48 && qAbs(a.green() - b.green()) < 48
            && qAbs(a.blue() - b.blue()) < 48;
    };
    QTRY_VERIFY2(near(shownColour(), colours[at]), qPrintable(shownColour().name()));
    viewer->grab().save(artefactPath("tst_screenshotsvideoform", "video-viewer-key-repeat.png"));
    QTest::keyClick(viewer, Qt::Key_Escape);
    QVERIFY(QTest::qWaitFor([&] { return viewer.isNull(); }, 3000));
    form.reset();
    player.reset();
}

void TestScreenshotsVideoForm::dragCopies_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("screenshot with its date") << "dated";
    QTest::newRow("screenshot without a date record") << "undated";
    QTest::newRow("screenshot not downloaded") << "missing";
    QTest::newRow("recording") << "recording";
}

void TestScreenshotsVideoForm::dragCopies()
{
    QFETCH(QString, kind);
    makeRecordings(1);
    const QString tag = QString::number(
        1300 + 10 * QString("dated undated missing recording").split(' ').indexOf(kind));
    QStringList ids = serveScreens(1, tag);
    if (kind == "missing") {
        QJsonArray unreachable {screen(ids[0].toInt(), m_base, "https://127.0.0.1:1/none.jpg")};
        QVERIFY(m_service.patchData(QJsonObject {{"drawScreens", unreachable}}));
    }
    ScreenshotsVideoForm form;
    startCache(form);
    QVERIFY(showForm(form));
    QVERIFY(load(form, kind == "recording" ? 3 : 2));
    if (kind == "dated" || kind == "undated")
        QVERIFY(waitCached(ids));
    if (kind == "undated")
        ImageDownloader::storeUrlRecord(ids[0], JpgExif());

    QList<QUrl> urls;
    QPixmap picture;
    QPointer<QDrag> drag;
    QByteArray atDrop;
    QElapsedTimer sinceDrag;
    form.setDragRunner([&](QDrag *d) {
        drag = d;
        connect(d, &QObject::destroyed, [&] { sinceDrag.start(); });
        urls = d->mimeData()->urls();
        picture = d->pixmap();
        QTest::qWait(300); // the drop comes after the copy
        QFile file(urls.value(0).toLocalFile());
        if (file.open(QIODevice::ReadOnly))
            atDrop = file.readAll();
        return Qt::CopyAction;
    });
    ImageButtonBig *tile = form.tiles()[0];
    QTest::mousePress(tile, Qt::LeftButton, {}, tile->rect().center());
    const QPoint moved = tile->rect().center() + QPoint(8, 8);
    QMouseEvent move(QEvent::MouseMove, moved, tile->mapToGlobal(moved), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tile, &move);
    QTest::mouseRelease(tile, Qt::LeftButton, {}, moved);

    if (kind == "missing") {
        QVERIFY(urls.isEmpty());
        return;
    }
    QCOMPARE(urls.size(), 1);
    QVERIFY(!picture.isNull());
    const QString dropped = urls[0].toLocalFile();
    if (kind == "recording") {
        QCOMPARE(dropped, m_recordings + "/Tavo_0312_1400_00.mp4");
        return;
    }
    const QString expectedName = kind == "dated"
        ? "tavo-screen-" + m_base.toString("yyyy-MM-dd-hh-mm-ss") + ".jpg"
        : ids[0] + ".jpg";
    QCOMPARE(QFileInfo(dropped).fileName(), expectedName);
    QFile cached(CacheThumbnails::thumbPath(ids[0]));
    QVERIFY(cached.open(QIODevice::ReadOnly));
    QCOMPARE(atDrop, cached.readAll());
    const QFileInfo folder(QFileInfo(dropped).path());
    // The owner's alone.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
        | QFileDevice::ExeOther;
    QCOMPARE(folder.permissions() & others, QFileDevice::Permissions());
    // Gone with its folder 2000 ms after the drag object.
    QVERIFY(QTest::qWaitFor([&] { return drag.isNull(); }, 3000));
    QVERIFY(QTest::qWaitFor([&] { return !QFileInfo::exists(dropped); }, 5000));
    QVERIFY2(sinceDrag.elapsed() >= ScreenshotsVideoForm::DragCopyLifeMs,
             qPrintable(QString::number(sinceDrag.elapsed())));
    QVERIFY(!QFileInfo::exists(folder.filePath()));
}

void TestScreenshotsVideoForm::dragOutWithXdotool()
{
    const QStringList ids = serveScreens(2, "1401");
    Globals::instance().settings()->setScreenGalleryGeometry(QRect(40, 60, 700, 420));
    ScreenshotsVideoForm form;
    startCache(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(load(form, 2));
    QVERIFY(waitCached(ids));
    DropTarget target;
    target.setGeometry(1000, 100, 400, 400);
    target.setWindowTitle("drop here");
    target.show();
    QVERIFY(QTest::qWaitForWindowExposed(&target));
    form.raise();
    QTest::qWait(300);

    const QPoint from = form.tiles()[0]->mapToGlobal(form.tiles()[0]->rect().center());
    const QPoint to = target.mapToGlobal(target.rect().center());
    QStringList args {"mousemove",
                      QString::number(from.x()),
                      QString::number(from.y()),
                      "sleep",
                      "0.3",
                      "mousedown",
                      "1",
                      "sleep",
                      "0.2"};
    for (int i = 1; i <= 12; ++i) {
        const QPoint p = from + (to - from) * i / 12;
        args << "mousemove" << QString::number(p.x()) << QString::number(p.y()) << "sleep"
             << "0.1";
    }
    args << "sleep"
         << "0.3"
         << "mouseup"
         << "1";
    QProcess xdotool;
    xdotool.start(QStringLiteral("/usr/bin/xdotool"), args);
    QVERIFY2(xdotool.waitForStarted(), "xdotool");
    bool hidden = false;
    QVERIFY(QTest::qWaitFor(
        [&] {
            hidden = hidden || !form.isVisible();
            return !target.urls.isEmpty() || xdotool.state() == QProcess::NotRunning;
        },
        Wait));
    // It may have ended inside the drag's own event loop already.
    QVERIFY(xdotool.state() == QProcess::NotRunning || xdotool.waitForFinished(Wait));
    QVERIFY2(xdotool.exitCode() == 0, xdotool.readAllStandardError().constData());
    QCOMPARE(target.urls.size(), 1);
    QVERIFY(hidden || !form.isVisible());
    QFile cached(CacheThumbnails::thumbPath(ids[0]));
    QVERIFY(cached.open(QIODevice::ReadOnly));
    QCOMPARE(target.bytes, cached.readAll());
    QVERIFY(QFileInfo(target.urls[0].toLocalFile()).fileName().startsWith("tavo-screen-"));
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        artefactPath("tst_screenshotsvideoform", "dragged-out.png"));
    QVERIFY(
        QTest::qWaitFor([&] { return !QFileInfo::exists(target.urls[0].toLocalFile()); }, 6000));
}

namespace {

// Runs xdotool with args to its end; its error output when it failed.
QString xdotool(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/xdotool"), args);
    if (!process.waitForFinished(Wait))
        return QStringLiteral("xdotool did not end");
    return process.exitCode() == 0 ? QString()
                                   : QString::fromLocal8Bit(process.readAllStandardError());
}

QStringList moveTo(const QPoint &global)
{
    return {"mousemove", QString::number(global.x()), QString::number(global.y())};
}

} // namespace

// More items than the window made tiles: every tile sits in its row, and a
// person scrolls with the wheel to the end of the grid and checks the last
// tile, one of those made for the load.
void TestScreenshotsVideoForm::lastTileScrolledToAndCheckedWithXdotool()
{
    QVERIFY(serveMoreThanTiles());
    Globals::instance().settings()->setScreenGalleryGeometry(QRect(40, 60, 900, 500));
    ScreenshotsVideoForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.raise();
    QVERIFY(load(form, 1));
    const int count = ScreenshotsVideoForm::MaxEntries + 3;
    QCOMPARE(form.items().size(), count);
    QListWidget *list = form.listWidget();
    const QList<ImageButtonBig *> tiles = form.tiles();
    QCOMPARE(tiles.size(), count);
    for (int row = 0; row < count; ++row) {
        const QRect cell = list->visualItemRect(list->item(row));
        QCOMPARE(cell.size(), list->gridSize());
        QVERIFY2(cell.contains(tiles[row]->geometry()), qPrintable(QString::number(row)));
    }

    QScrollBar *bar = list->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QWidget *viewport = list->viewport();
    const QString scrolled
        = xdotool(moveTo(viewport->mapToGlobal(viewport->rect().center())) << "click"
                                                                           << "--repeat"
                                                                           << "60"
                                                                           << "--delay"
                                                                           << "15"
                                                                           << "5");
    QVERIFY2(scrolled.isEmpty(), qPrintable(scrolled));
    QTRY_COMPARE_WITH_TIMEOUT(bar->value(), bar->maximum(), Wait);
    ImageButtonBig *last = tiles.last();
    QTRY_VERIFY_WITH_TIMEOUT(viewport->rect().contains(last->geometry()), Wait);
    QVERIFY(last->isVisible());

    // Over the tile its check mark shows; a click on the mark checks it.
    QString moved = xdotool(moveTo(last->mapToGlobal(last->rect().center())));
    QVERIFY2(moved.isEmpty(), qPrintable(moved));
    QTRY_VERIFY_WITH_TIMEOUT(last->checkLabel()->isVisible(), Wait);
    ClickableLabel *mark = last->checkLabel();
    moved = xdotool(moveTo(mark->mapToGlobal(mark->rect().center())) << "click"
                                                                     << "1");
    QVERIFY2(moved.isEmpty(), qPrintable(moved));
    QTRY_VERIFY_WITH_TIMEOUT(last->isSelected(), Wait);
    QCOMPARE(form.selectedCount(), 1);
    QVERIFY(form.deleteButton()->isEnabled());
    form.grab().save(artefactPath("tst_screenshotsvideoform", "last-tile-checked.png"));
}

QTEST_MAIN(TestScreenshotsVideoForm)
#include "tst_screenshotsvideoform.moc"
