// The gallery window as a person closes it and reads it: Escape and its own
// Close button through the shown window, a screenshot whose picture could
// not be fetched marked as such, not left as a tile still loading, and the
// grid's repaint drawing the tiles, not the empty rows under them, nor
// asking the style where each tile goes.
#include "gallery/cachethumbnails.h"
#include "gallery/gallerybuttons.h"
#include "gallery/galleryrowdelegate.h"
#include "gallery/screenshotsvideoform.h"

#include "core/globals.h"
#include "core/options.h"
#include "core/settings.h"
#include "entities/entitycollection.h"
#include "entities/user.h"
#include "widgets/clickablelabel.h"
#include "widgets/uimetrics.h"

#include "artefacts.h"
#include "picturefixture.h"
#include "servicecall.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QJsonArray>
#include <QJsonDocument>
#include <QListWidget>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <algorithm>

namespace {

constexpr int Wait = 20000;
const QString kTest = QStringLiteral("tst_gallerywindow");

QJsonObject screen(int id, const QDateTime &created, const QString &url)
{
    return QJsonObject {
        {"id", id},
        {"type", "image"},
        {"dta_create", created.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
        {"url", url},
        {"is_shared", false},
        {"hash", QString("h%1").arg(id)},
        {"shared_url", QJsonValue()},
        {"activated", false}};
}

// Pixels of the reddish mark colour in a picture.
int markPixels(const QImage &picture)
{
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (c.red() > 150 && c.green() < 110 && c.blue() < 80)
                ++count;
        }
    return count;
}

// Counts the paint events of the objects it watches.
class EventFilterCounter : public QObject
{
public:
    explicit EventFilterCounter(QHash<QObject *, int> *paints)
        : m_paints(paints)
    { }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++(*m_paints)[watched];
        return false;
    }

private:
    QHash<QObject *, int> *m_paints;
};

// Forwards everything to the application's style; counts the item view rows
// painted.
class RowPaintCounter : public QProxyStyle
{
public:
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        if (element == CE_ItemViewItem)
            ++rowPaints;
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    mutable int rowPaints = 0;
};

} // namespace

class TestGalleryWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void closesThroughTheWindow_data();
    void closesThroughTheWindow();
    void opensTheCompanyPageInTheBrowser();
    void failedThumbnailIsMarked();
    void rowsUnderTilesPaintNothing();
    void tilesSitWhereTheStockDelegatePutsThem();
    void rowWithoutItsSizeIsOneCell();
    void markShowsInTheCornerOfTheTileUnderThePointer();
    void storedScreenshotRepaintsItsTileOnScreen();

private:
    // Serves count screenshots with ids from firstId on, a minute apart.
    bool serveScreens(int count, int firstId);
    bool showForm(ScreenshotsVideoForm &form);
    // Shows the gallery's screenshots view on the fake service's list.
    bool showScreenshots(ScreenshotsVideoForm &form, const QString &email);

    FakeService m_service;
    QTemporaryDir m_dir;
    RowPaintCounter *m_style = nullptr; // the application's
};

void TestGalleryWindow::initTestCase()
{
    QVERIFY(QFontDatabase::addApplicationFont(":/assets/fonts/tavo-font.ttf") >= 0);
    QVERIFY2(servicecall::open(m_service), qPrintable(m_service.errorString()));
    QVERIFY(m_dir.isValid());
    m_style = new RowPaintCounter;
    QApplication::setStyle(m_style);
}

void TestGalleryWindow::init()
{
    Settings *settings = Globals::instance().settings();
    settings->setRecordingDir(m_dir.path());
    settings->setScreenGalleryGeometry(QRect());
    settings->setScreenshotThumbsSize(scaledPx(80));
}

void TestGalleryWindow::cleanup()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<ScreenshotsVideoForm *>(widget))
            delete widget;
    }
}

bool TestGalleryWindow::showForm(ScreenshotsVideoForm &form)
{
    form.resize(900, 500);
    form.show();
    form.activateWindow();
    return QTest::qWaitForWindowExposed(&form);
}

bool TestGalleryWindow::showScreenshots(ScreenshotsVideoForm &form, const QString &email)
{
    CacheThumbnails::Session session = CacheThumbnails::currentSession();
    session.email = email;
    session.token = servicecall::kSeedToken;
    form.thumbnails()->setSession(session);
    QMetaObject::invokeMethod(form.thumbnails(), "updateThumbsCache", Qt::BlockingQueuedConnection);
    if (!showForm(form))
        return false;
    QSignalSpy loaded(&form, &ScreenshotsVideoForm::loaded);
    QTest::qWait(600);
    form.filterBox()->setCurrentIndex(2);
    return loaded.count() > 0 || loaded.wait(Wait);
}

bool TestGalleryWindow::serveScreens(int count, int firstId)
{
    const QDateTime base(QDate::currentDate().addDays(-1), QTime(13, 0));
    QJsonArray screens;
    for (int i = 0; i < count; ++i) {
        const QString id = QString::number(firstId + i);
        const QString url = picturefixture::serve(
            m_service, QStringLiteral("/files/%1.jpg").arg(id),
            picturefixture::imageBytes(QColor::fromHsv(i * 60, 200, 200), "JPG", QSize(96, 64)));
        if (url.isEmpty())
            return false;
        screens.append(screen(id.toInt(), base.addSecs(-60 * i), url));
    }
    return m_service.patchData(QJsonObject {{"drawScreens", screens}});
}

void TestGalleryWindow::closesThroughTheWindow_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Escape") << "escape";
    QTest::newRow("Close button") << "button";
}

void TestGalleryWindow::closesThroughTheWindow()
{
    QFETCH(QString, way);

    ScreenshotsVideoForm form;
    QVERIFY(showForm(form));
    QWindow *window = form.windowHandle();
    QPushButton *close = form.closeButton();
    QVERIFY(close && close->isVisible());
    // The button sits in the row, inside the window and beside the others.
    const QRect button(close->mapTo(&form, QPoint(0, 0)), close->size());
    QVERIFY2(form.rect().contains(button), "the Close button is cut off");
    const QRect browser(form.browserButton()->mapTo(&form, QPoint(0, 0)),
                        form.browserButton()->size());
    QVERIFY(!button.intersects(browser));
    form.grab().save(artefactPath(kTest, QStringLiteral("item9-gallery-close.png")));
    if (way == QLatin1String("escape")) {
        QTest::keyClick(window, Qt::Key_Escape);
    } else {
        const QPoint at = button.center();
        QCOMPARE(form.childAt(at), static_cast<QWidget *>(close));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
    }
    QTRY_VERIFY(form.isHidden());
}

// "Open in browser" clicked on the shown window hands the company's
// screenshots page to this window's opener.
void TestGalleryWindow::opensTheCompanyPageInTheBrowser()
{
    Globals &globals = Globals::instance();
    globals.companies()->setFromJsonArray(
        QJsonDocument::fromJson(R"([{"id": 31, "uid": "harbour-uid"}])").array());
    globals.options()->currentUser().fromJson({{"id_company", 31}});

    ScreenshotsVideoForm form;
    QList<QUrl> opened;
    form.setUrlOpener([&opened](const QUrl &url) {
        opened.append(url);
        return true;
    });
    QVERIFY(showForm(form));
    QPushButton *browser = form.browserButton();
    QVERIFY(browser->isVisible() && browser->isEnabled());
    const QPoint at = browser->mapTo(&form, browser->rect().center());
    QCOMPARE(form.childAt(at), static_cast<QWidget *>(browser));
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    QTRY_COMPARE(opened.size(), 1);
    QCOMPARE(opened[0], QUrl(QStringLiteral("https://tavo.app/c/harbour-uid/screenshots")));

    globals.options()->currentUser().clear();
    globals.companies()->setFromJsonArray({});
}

void TestGalleryWindow::failedThumbnailIsMarked()
{
    const QDateTime base(QDate::currentDate().addDays(-1), QTime(12, 0));
    const QString good = picturefixture::serve(
        m_service, QStringLiteral("/files/2201.jpg"),
        picturefixture::imageBytes(QColor(40, 160, 60), "JPG", QSize(96, 64)));
    const QString missing
        = picturefixture::serve(m_service, QStringLiteral("/files/2202.jpg"), "gone", 0, 404);
    QVERIFY(!good.isEmpty() && !missing.isEmpty());
    QVERIFY(m_service.patchData(QJsonObject {
        {"drawScreens",
         QJsonArray {screen(2201, base, good), screen(2202, base.addSecs(-60), missing)}}}));

    ScreenshotsVideoForm form;
    QVERIFY(showScreenshots(form, QStringLiteral("gallerywindow@tavo.test")));

    const auto tileOf = [&](const QString &id) -> ImageButtonBig * {
        for (ImageButtonBig *tile : form.findChildren<ImageButtonBig *>())
            if (tile->isVisible() && tile->id() == id)
                return tile;
        return nullptr;
    };
    QTRY_VERIFY_WITH_TIMEOUT(CacheThumbnails::hasFailedDownload(QStringLiteral("2202")), Wait);
    QTRY_VERIFY_WITH_TIMEOUT(tileOf("2201") && tileOf("2201")->hasPicture(), Wait);
    ImageButtonBig *failed = tileOf("2202");
    QVERIFY(failed);
    QVERIFY(!failed->hasPicture());
    QTRY_VERIFY(markPixels(failed->grab().toImage()) > 20);
    form.grab().save(artefactPath(kTest, QStringLiteral("item9-failed-thumbnail.png")));
    // The shown picture carries no mark.
    QCOMPARE(markPixels(tileOf("2201")->grab().toImage()), 0);
}

// Each row of the grid is covered by its tile: a repaint of the shown grid
// paints the tiles and leaves the empty rows under them alone, and looks
// as it does with every row painted the stock way, with the list focused
// (its current row keeps its stock look) and after Tab took the focus on.
void TestGalleryWindow::rowsUnderTilesPaintNothing()
{
    QVERIFY(serveScreens(6, 2301));
    ScreenshotsVideoForm form;
    QVERIFY(showScreenshots(form, QStringLiteral("gallerywindow-rows@tavo.test")));
    const auto pictured = [&] {
        int count = 0;
        for (ImageButtonBig *tile : form.findChildren<ImageButtonBig *>())
            count += tile->isVisible() && tile->hasPicture() ? 1 : 0;
        return count;
    };
    QTRY_COMPARE_WITH_TIMEOUT(pictured(), 6, Wait);

    QListWidget *list = form.listWidget();
    QAbstractItemDelegate *own = list->itemDelegate();
    QStyledItemDelegate stock;
    const auto paintBoth = [&](QImage *ownLook, int *ownRows, QImage *stockLook, int *stockRows) {
        // Both looks of the rows as they lie now: a layout the list still
        // owes (rows hidden by the end of the load) would run between them,
        // and so would the scroll bar's hiding that the layout queues.
        list->doItemsLayout();
        QCoreApplication::sendPostedEvents();
        m_style->rowPaints = 0;
        *ownLook = form.grab().toImage();
        *ownRows = m_style->rowPaints;
        list->setItemDelegate(&stock);
        m_style->rowPaints = 0;
        *stockLook = form.grab().toImage();
        *stockRows = m_style->rowPaints;
        list->setItemDelegate(own);
    };
    // The window opens with the list focused on its first row: that row is
    // painted the stock way, under its tile.
    QImage ownLook;
    QImage stockLook;
    int ownRows = -1;
    int stockRows = -1;
    QVERIFY(list->hasFocus());
    QCOMPARE(list->currentIndex().row(), 0);
    paintBoth(&ownLook, &ownRows, &stockLook, &stockRows);
    ownLook.save(artefactPath(kTest, QStringLiteral("rows-under-tiles-focused.png")));
    stockLook.save(artefactPath(kTest, QStringLiteral("stock-focused.png")));
    QCOMPARE(ownRows, 1);
    QVERIFY2(stockRows >= 6, qPrintable(QString::number(stockRows)));
    QCOMPARE(ownLook, stockLook);

    // Tab moves the focus on to the window's controls: no row is painted.
    QTest::keyClick(form.windowHandle(), Qt::Key_Tab);
    QVERIFY(!list->hasFocus());
    paintBoth(&ownLook, &ownRows, &stockLook, &stockRows);
    ownLook.save(artefactPath(kTest, QStringLiteral("rows-under-tiles.png")));
    QCOMPARE(ownRows, 0);
    QVERIFY2(stockRows >= 6, qPrintable(QString::number(stockRows)));
    QCOMPARE(ownLook, stockLook);
}

// The rows' delegate puts every tile where the stock delegate would, at the
// first tile size and after a size step, though it asks the style only once
// per row size.
void TestGalleryWindow::tilesSitWhereTheStockDelegatePutsThem()
{
    QVERIFY(serveScreens(14, 2401));
    ScreenshotsVideoForm form;
    QVERIFY(showScreenshots(form, QStringLiteral("gallerywindow-places@tavo.test")));
    QCOMPARE(form.visibleTileCount(), 14);
    QListWidget *list = form.listWidget();
    QAbstractItemDelegate *own = list->itemDelegate();
    QVERIFY(qobject_cast<GalleryRowDelegate *>(own));
    QStyledItemDelegate stock;
    const auto places = [&](QAbstractItemDelegate *delegate) {
        list->setItemDelegate(delegate);
        list->doItemsLayout();
        QList<QRect> all;
        for (ImageButtonBig *tile : form.tiles()) {
            if (tile->isVisible())
                all << tile->geometry();
        }
        return all;
    };
    for (int step = 0; step < 2; ++step) {
        const QList<QRect> stockPlaces = places(&stock);
        const QList<QRect> ownPlaces = places(own);
        QCOMPARE(ownPlaces.size(), 14);
        QCOMPARE(ownPlaces, stockPlaces);
        // Every tile in its row, the rows in a grid of cells.
        for (int row = 0; row < 14; ++row)
            QVERIFY(list->visualItemRect(list->item(row)).contains(ownPlaces[row]));
        QVERIFY(ownPlaces[1].left() > ownPlaces[0].left());
        emit form.changeSize(true);
    }
}

void TestGalleryWindow::rowWithoutItsSizeIsOneCell()
{
    QListWidget list;
    list.setGridSize(QSize(34, 30));
    auto *delegate = new GalleryRowDelegate(&list);
    list.setItemDelegate(delegate);
    list.model()->insertRows(0, 2);
    list.item(1)->setSizeHint(QSize(20, 10));
    QStyleOptionViewItem option;
    option.widget = &list;
    QCOMPARE(delegate->sizeHint(option, list.model()->index(0, 0)), QSize(34, 30));
    QCOMPARE(delegate->sizeHint(option, list.model()->index(1, 0)), QSize(20, 10));
}

// A tile's check mark is made when the pointer first comes over the tile;
// it shows in the tile's top-right corner, also after Ctrl and the wheel
// made the tiles larger, and a click on it through the window checks the
// tile. Tiles the pointer never reached have made none.
void TestGalleryWindow::markShowsInTheCornerOfTheTileUnderThePointer()
{
    QVERIFY(serveScreens(6, 2501));
    ScreenshotsVideoForm form;
    QVERIFY(showScreenshots(form, QStringLiteral("gallerywindow-marks@tavo.test")));
    QWindow *window = form.windowHandle();
    QListWidget *list = form.listWidget();
    const QList<ImageButtonBig *> tiles = form.tiles();
    QCOMPARE(form.visibleTileCount(), 6);
    for (ImageButtonBig *tile : tiles)
        QVERIFY(!tile->hasCheckLabel());

    const int inset = scaledPx(7);
    const int side = qRound(px2 + 1.4 * px20);
    const auto clickAt = [&](QWidget *widget) {
        const QPoint at = widget->mapTo(&form, widget->rect().center());
        QCOMPARE(form.childAt(at), widget);
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
    };
    const auto hoverAndCheck = [&](ImageButtonBig *tile, const QString &png) {
        QTest::mouseMove(window, tile->mapTo(&form, tile->rect().center()));
        QTRY_VERIFY(tile->isHovered());
        QVERIFY(tile->hasCheckLabel());
        ClickableLabel *mark = tile->checkLabel();
        QVERIFY(mark->isVisible());
        QCOMPARE(mark->geometry(), QRect(tile->width() - inset - side, inset, side, side));
        form.grab().save(artefactPath(kTest, png));
        clickAt(mark);
        QTRY_VERIFY(tile->isSelected());
        QCOMPARE(form.selectedCount(), 1);
        QCOMPARE(mark->text(), QString(QChar(0xE80F)));
        clickAt(form.deselectButton());
        QTRY_COMPARE(form.selectedCount(), 0);
        QVERIFY(!tile->isSelected());
    };
    // The pointer comes into the window by its margin.
    QTest::mouseMove(window, QPoint(2, 2));
    hoverAndCheck(tiles[1], QStringLiteral("mark-on-hover.png"));
    QTest::mouseMove(window, QPoint(2, 2));
    QTRY_VERIFY(!tiles[1]->isHovered());
    QVERIFY(tiles[1]->checkLabel()->isHidden());

    // Two size steps, as the window system sends Ctrl and the wheel.
    QTest::keyPress(window, Qt::Key_Control, Qt::ControlModifier);
    const QPoint over = list->viewport()->mapTo(&form, list->viewport()->rect().center());
    for (int step = 0; step < 2; ++step) {
        QWindowSystemInterface::handleWheelEvent(window, over, form.mapToGlobal(over), QPoint(),
                                                 QPoint(0, 120), Qt::ControlModifier);
        QWindowSystemInterface::flushWindowSystemEvents();
    }
    const int larger = scaledPx(80) + 2 * roundUpToEven(scaledPx(2));
    QCOMPARE(form.thumbSize(), larger);
    QTRY_VERIFY(list->visualItemRect(list->item(4)).contains(tiles[4]->geometry()));
    QCOMPARE(tiles[4]->size(), QSize(larger, larger));
    hoverAndCheck(tiles[4], QStringLiteral("mark-on-hover-larger.png"));
    for (int i : {0, 2, 3, 5})
        QVERIFY2(!tiles[i]->hasCheckLabel(), qPrintable(QString::number(i)));
}

// A stored screenshot repaints its tile when that tile is on screen, and
// not while the list is scrolled away from it; scrolled to it through the
// window with the wheel, its tile repaints again.
void TestGalleryWindow::storedScreenshotRepaintsItsTileOnScreen()
{
    QVERIFY(serveScreens(70, 2601));
    ScreenshotsVideoForm form;
    QVERIFY(showScreenshots(form, QStringLiteral("gallerywindow-repaints@tavo.test")));
    QListWidget *list = form.listWidget();
    QWidget *viewport = list->viewport();
    const auto pictured = [&] {
        int count = 0;
        for (ImageButtonBig *tile : form.tiles())
            count += tile->isVisible() && tile->hasPicture() ? 1 : 0;
        return count;
    };
    const auto onScreen = [&](ImageButtonBig *tile) {
        return tile->isVisible() && tile->geometry().intersects(viewport->contentsRect());
    };
    const QList<ImageButtonBig *> tiles = form.tiles();
    ImageButtonBig *first = tiles.first();
    ImageButtonBig *last = tiles[69];
    QVERIFY(onScreen(first));
    QVERIFY(!onScreen(last));
    // Every tile on screen shows its picture before the counting starts.
    QTRY_VERIFY_WITH_TIMEOUT(
        std::all_of(tiles.cbegin(), tiles.cbegin() + 70,
                    [&](ImageButtonBig *t) { return !onScreen(t) || t->hasPicture(); }),
        Wait);
    QVERIFY(pictured() > 0);
    QHash<QObject *, int> paints;
    EventFilterCounter counter(&paints);
    for (ImageButtonBig *tile : {first, last})
        tile->installEventFilter(&counter);
    const auto stored = [&](ImageButtonBig *tile) {
        paints.clear();
        emit form.thumbnails()->updatedById(tile->id());
        // The repaint it asks for is a posted event.
        QCoreApplication::sendPostedEvents();
        return paints;
    };
    QCOMPARE(stored(first).value(first), 1);
    QCOMPARE(stored(last).value(last), 0);

    QWindow *window = form.windowHandle();
    const QPoint over = viewport->mapTo(&form, viewport->rect().center());
    QScrollBar *bar = list->verticalScrollBar();
    for (int turn = 0; turn < 40 && bar->value() < bar->maximum(); ++turn) {
        QWindowSystemInterface::handleWheelEvent(window, over, form.mapToGlobal(over), QPoint(),
                                                 QPoint(0, -120));
        QWindowSystemInterface::flushWindowSystemEvents();
    }
    QTRY_VERIFY(onScreen(last));
    QVERIFY(!onScreen(first));
    QTRY_VERIFY_WITH_TIMEOUT(last->hasPicture(), Wait);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(stored(last).value(last), 1);
    QCOMPARE(stored(first).value(first), 0);
}

QTEST_MAIN(TestGalleryWindow)
#include "tst_gallerywindow.moc"
