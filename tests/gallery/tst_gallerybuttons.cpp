#include "core/globals.h"
#include "core/globals_tables.h"
#include "gallery/cachethumbnails.h"
#include "gallery/gallerybuttons.h"
#include "gallery/thumbnailnotifier.h"
#include "gallery/thumbnailrenderpool.h"
#include "gallery/tilebackgrounds.h"
#include "widgets/uimetrics.h"

#include "artefacts.h"
#include "picturefixture.h"

#include <QDir>
#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <memory>

namespace {

// Every signal of a cell, in the order emitted.
QStringList *record(ImageButtonBig *cell)
{
    auto *log = new QStringList;
    QObject::connect(cell, &QObject::destroyed, [log] { delete log; });
    QObject::connect(cell, &ImageButtonBig::dragAndDrop, [log] { log->append("dragAndDrop"); });
    QObject::connect(cell, &ImageButtonBig::pressed, [log] { log->append("pressed"); });
    QObject::connect(cell, &ImageButtonBig::clicked, [log] { log->append("clicked"); });
    QObject::connect(cell, &ImageButtonBig::cancelled, [log] { log->append("cancelled"); });
    QObject::connect(cell, &ImageButtonBig::hover,
                     [log](bool on) { log->append(on ? "hover true" : "hover false"); });
    QObject::connect(cell, &ImageButtonBig::selected,
                     [log](bool on) { log->append(on ? "selected true" : "selected false"); });
    QObject::connect(cell, &ImageButtonBig::hideButton,
                     [log](bool on) { log->append(on ? "hideButton true" : "hideButton false"); });
    return log;
}

QPixmap quarters(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(200, 60, 60));
    QPainter(&image).fillRect(QRect(QPoint(0, 0), size / 2), QColor(60, 200, 60));
    return QPixmap::fromImage(image);
}

// The quarters as a PNG file's bytes, as a download brings them.
QByteArray quartersPng(const QSize &size)
{
    return picturefixture::encoded(quarters(size).toImage());
}

void send(QWidget *widget, QEvent::Type type)
{
    QEvent event(type);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

class TestGalleryButtons : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mouse_data();
    void mouse();
    void hoverAndChecks();
    void setSelectedShowsTheCheck();
    void setters();
    void styles();
    void noRequestForNoId();
    void renderedStates();
    void renderedReachTheWaitingTiles();
    void waitsForTheKeyOfItsPicture_data();
    void waitsForTheKeyOfItsPicture();
    void placeholderLooksAsItsSheet();
    void backgroundsGoWithTheApplication();
    void pictureLooksAsDrawnOnItsPlace_data();
    void pictureLooksAsDrawnOnItsPlace();
    void imageButton();

private:
    std::unique_ptr<ImageButtonBig> cell();
};

void TestGalleryButtons::initTestCase()
{
    QVERIFY(QFontDatabase::addApplicationFont(":/assets/fonts/tavo-font.ttf") >= 0);
    QCoreApplication::setOrganizationName("Vantoral");
    QCoreApplication::setApplicationName("Tavo");
}

std::unique_ptr<ImageButtonBig> TestGalleryButtons::cell()
{
    auto button = std::make_unique<ImageButtonBig>();
    button->resize(120, 120);
    return button;
}

void TestGalleryButtons::mouse_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("emitted");
    QTest::newRow("press, move one pixel, release inside")
        << QStringList {"press left 10 10", "move 11 10", "release left 11 10"}
        << QStringList {"pressed", "dragAndDrop", "clicked"};
    QTest::newRow("press, release outside")
        << QStringList {"press left 10 10", "release left 200 10"}
        << QStringList {"pressed", "cancelled"};
    QTest::newRow("right button: drag only")
        << QStringList {"press right 10 10", "move 12 12", "release right 12 12"}
        << QStringList {"dragAndDrop"};
    QTest::newRow("second move: one drag start")
        << QStringList {"press left 10 10", "move 11 10", "move 30 30", "release left 30 30"}
        << QStringList {"pressed", "dragAndDrop", "clicked"};
    QTest::newRow("enter, leave") << QStringList {"enter", "leave"}
                                  << QStringList {"hover true", "hover false"};
    QTest::newRow("disabled: leave only")
        << QStringList {"disable", "enter", "leave"} << QStringList {"hover false", "hover false"};
}

void TestGalleryButtons::mouse()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, emitted);
    auto button = cell();
    button->show();
    QVERIFY(QTest::qWaitForWindowExposed(button.get()));
    QStringList *log = record(button.get());
    for (const QString &step : steps) {
        const QStringList w = step.split(' ');
        const Qt::MouseButton which = w.value(1) == "right" ? Qt::RightButton : Qt::LeftButton;
        const QPoint at(w.value(w.size() - 2).toInt(), w.last().toInt());
        if (w[0] == "press")
            QTest::mousePress(button.get(), which, {}, at);
        else if (w[0] == "release")
            QTest::mouseRelease(button.get(), which, {}, at);
        else if (w[0] == "move") {
            QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, {});
            QCoreApplication::sendEvent(button.get(), &move);
        } else if (w[0] == "enter")
            send(button.get(), QEvent::Enter);
        else if (w[0] == "leave")
            send(button.get(), QEvent::Leave);
        else if (w[0] == "disable")
            button->setEnabled(false); // a change event: hover false
    }
    QCOMPARE(*log, emitted);
}

void TestGalleryButtons::hoverAndChecks()
{
    auto button = cell();
    button->show();
    QStringList *log = record(button.get());
    ClickableLabel *check = button->checkLabel();
    QVERIFY(check->isHidden());
    send(button.get(), QEvent::Enter);
    QVERIFY(button->isHovered());
    QVERIFY(check->isVisible());
    QTest::mouseClick(check, Qt::LeftButton);
    QVERIFY(button->isSelected());
    QCOMPARE(check->text(), QString(QChar(0xE80F)));
    QCOMPARE(check->backgroundColor(), QColor(56, 106, 179));
    QTest::mouseClick(check, Qt::LeftButton);
    QVERIFY(!button->isSelected());
    QCOMPARE(check->text(), QString(QChar(0xF096)));
    QCOMPARE(check->backgroundColor(), QColor(80, 80, 80, 127));
    send(button.get(), QEvent::Leave);
    QVERIFY(check->isHidden());
    QVERIFY(!button->isHovered());
    QCOMPARE(log->filter("selected"), (QStringList {"selected true", "selected false"}));
    button->clearHover();
    QCOMPARE(log->last(), QString("hover false"));
}

void TestGalleryButtons::setSelectedShowsTheCheck()
{
    auto button = cell();
    button->show();
    QStringList *log = record(button.get());
    button->setSelected(true);
    QVERIFY(button->checkLabel()->isVisible());
    QCOMPARE(button->checkLabel()->text(), QString(QChar(0xE80F)));
    QCOMPARE(button->checkLabel()->backgroundColor(), QColor(56, 106, 179));
    send(button.get(), QEvent::Enter);
    send(button.get(), QEvent::Leave);
    QVERIFY(button->checkLabel()->isVisible());
    QVERIFY(log->filter("selected").isEmpty());
    button->setSelected(false);
    QVERIFY(button->checkLabel()->isHidden());
}

void TestGalleryButtons::setters()
{
    auto button = cell();
    QStringList *log = record(button.get());
    const QPixmap picture = quarters(QSize(20, 20));
    auto shown = [&] {
        return !button->pixmap(Qt::ReturnByValue).isNull();
    };

    button->setType(0);
    button->setPicture(picture);
    QVERIFY(shown());
    button->setType(3); // keeps the picture
    QVERIFY(shown());
    button->setType(0);
    button->setPicture(picture);
    button->setType(1); // another type: cleared
    QVERIFY(!shown());
    button->setType(0);
    button->setId("5");
    button->setPicture(picture);
    button->setId("5");
    QVERIFY(shown());
    button->setId("6");
    QVERIFY(!shown());
    button->setPicture(picture);
    button->setPath("/p");
    QVERIFY(!shown());
    button->setIndex(4);
    button->setPicture(picture);
    button->reset();
    QVERIFY(!shown());
    QCOMPARE(button->id(), QString("-1"));
    QVERIFY(button->path().isEmpty());
    QCOMPARE(button->index(), -1);
    QCOMPARE(button->type(), 3);
    button->markShown();
    QCOMPARE(log->filter("hideButton"), (QStringList {"hideButton true", "hideButton false"}));
}

void TestGalleryButtons::styles()
{
    auto button = cell();
    const int r = px6 - px6 % 2;
    const QString pattern = "ImageButtonBig {color: black; background-color: transparent; "
                            "background: %2; border-top-left-radius: %1px; "
                            "border-top-right-radius: %1px; border-bottom-left-radius: %1px; "
                            "border-bottom-right-radius: %1px;}";
    QCOMPARE(button->cornerRadius(), r);
    QCOMPARE(button->styleSheet(), pattern.arg(r).arg("dark gray"));
    button->setPicture(quarters(QSize(10, 10)));
    QCOMPARE(button->styleSheet(), pattern.arg(r).arg("transparent"));
    button->setPicture(QPixmap());
    QCOMPARE(button->styleSheet(), pattern.arg(r).arg("dark gray"));
    const int side = qRound(px2 + 1.4 * px20);
    QCOMPARE(button->checkLabel()->size(), QSize(side, side));
    QCOMPARE(button->checkLabel()->font().family(), QString("Fontello"));
    QCOMPARE(button->checkLabel()->font().pixelSize(), px20);
}

void TestGalleryButtons::noRequestForNoId()
{
    auto button = cell();
    button->setType(0);
    button->setId("-1");
    QSignalSpy rendered(ThumbnailRenderPool::shared().notifier(), &ThumbnailNotifier::rendered);
    button->show();
    QVERIFY(QTest::qWaitForWindowExposed(button.get()));
    button->repaint();
    CacheThumbnails::waitForRenderings();
    QTest::qWait(50);
    QCOMPARE(rendered.count(), 0);
    QVERIFY(button->styleSheet().contains("dark gray"));
}

void TestGalleryButtons::renderedStates()
{
    CacheThumbnails::Session session;
    session.email = "tiles@tavo.test";
    CacheThumbnails cache(session);
    QVERIFY(cache.saveData("77", quartersPng(QSize(240, 240))));

    QWidget window;
    window.setStyleSheet("background: white;");
    window.resize(420, 160);
    ImageButtonBig plain(&window);
    ImageButtonBig hovered(&window);
    ImageButtonBig checked(&window);
    int x = 10;
    for (ImageButtonBig *button : {&plain, &hovered, &checked}) {
        button->setType(0);
        button->setId("77");
        button->setGeometry(x, 20, 120, 120);
        x += 135;
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Placeholders until the thumbnail is rendered, then the picture.
    QVERIFY(QTest::qWaitFor([&] { return !plain.pixmap(Qt::ReturnByValue).isNull(); }, 10000));
    QVERIFY(QTest::qWaitFor([&] { return !checked.pixmap(Qt::ReturnByValue).isNull(); }, 10000));
    QVERIFY(QTest::qWaitFor([&] { return !hovered.pixmap(Qt::ReturnByValue).isNull(); }, 10000));
    send(&hovered, QEvent::Enter);
    checked.setSelected(true);
    checked.checkLabel()->move(checked.width() - checked.checkLabel()->width() - px5, px5);
    const QImage shot = window.grab().toImage();
    shot.save(artefactPath("tst_gallerybuttons", "states.png"));

    // Plain: the picture's quarters, corners rounded away.
    const QColor green(60, 200, 60);
    const QColor red(200, 60, 60);
    auto near = [](const QColor &a, const QColor &b) {
        return qAbs(a.red() - b.red()) < 30 && qAbs(a.green() - b.green()) < 30
            && qAbs(a.blue() - b.blue()) < 30;
    };
    QVERIFY(near(shot.pixelColor(10 + 30, 20 + 30), green));
    QVERIFY(near(shot.pixelColor(10 + 90, 20 + 90), red));
    QVERIFY(near(shot.pixelColor(10, 20), Qt::white)); // outside the rounded corner
    // Hovered: accent frame on the edge; the picture zoomed behind it.
    const int hx = 145;
    QVERIFY(near(shot.pixelColor(hx + 60, 20 + 1), QColor(56, 106, 179)));
    QVERIFY(near(shot.pixelColor(hx + 1, 20 + 60), QColor(56, 106, 179)));
    QVERIFY(near(shot.pixelColor(hx + 30, 20 + 30), green));
    // Checked: the mark on the accent background.
    const QPoint mark = checked.mapTo(&window, checked.checkLabel()->geometry().topLeft());
    QVERIFY(near(shot.pixelColor(mark + QPoint(2, checked.checkLabel()->height() / 2)),
                 QColor(56, 106, 179)));
}

// A tile without its thumbnail waits for its own key alone: a thumbnail
// rendered reaches the tiles that show it (two of one picture, one hidden
// and shown again), not the others, and none that went meanwhile. Here the
// screenshots are downloaded after the tiles showed.
void TestGalleryButtons::renderedReachTheWaitingTiles()
{
    CacheThumbnails::Session session;
    session.email = "waiting@tavo.test";
    CacheThumbnails cache(session);
    const QByteArray png = quartersPng(QSize(200, 200));

    QWidget window;
    window.resize(560, 140);
    ImageButtonBig first(&window);
    ImageButtonBig second(&window);
    ImageButtonBig hidden(&window);
    ImageButtonBig other(&window);
    auto *gone = new ImageButtonBig(&window);
    int x = 0;
    for (ImageButtonBig *tile : {&first, &second, &hidden, &other, gone}) {
        tile->setType(ImageButtonBig::Screenshot);
        tile->setId(tile == &other ? "92" : "91");
        tile->setGeometry(x, 10, 100, 100);
        x += 110;
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.repaint();
    ThumbnailNotifier *notifier = ThumbnailRenderPool::shared().notifier();
    const QString key = CacheThumbnails::screenshotKey("91", QSize(100, 100), first.cornerRadius());
    const QString otherKey
        = CacheThumbnails::screenshotKey("92", QSize(100, 100), first.cornerRadius());
    QCOMPARE(notifier->waiterCount(key), 4);
    QCOMPARE(notifier->waiterCount(otherKey), 1);
    delete gone;
    hidden.hide();
    QCOMPARE(notifier->waiterCount(key), 3);

    QVERIFY(cache.saveData("91", png));
    QSignalSpy rendered(notifier, &ThumbnailNotifier::rendered);
    ThumbnailRenderPool::shared().renderBytes(key, "91", png, QSize(100, 100));
    QVERIFY(rendered.wait(10000));
    QTRY_VERIFY(first.hasPicture() && second.hasPicture());
    QCOMPARE(notifier->waiterCount(key), 0);
    QCOMPARE(notifier->waiterCount(otherKey), 1);
    QVERIFY(!other.hasPicture());
    QVERIFY(!hidden.hasPicture());
    hidden.show();
    QTRY_VERIFY(hidden.hasPicture());

    // A tile given another picture waits for that one instead.
    other.setId("91");
    other.repaint();
    QVERIFY(other.hasPicture());
    QCOMPARE(notifier->waiterCount(otherKey), 0);
    QCOMPARE(notifier->waiterCount(), 0);
}

void TestGalleryButtons::waitsForTheKeyOfItsPicture_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("idOrPath");
    QTest::addColumn<QSize>("size");
    const QString video = QDir::temp().filePath("tavo-waits/clip.mp4");
    QTest::newRow("resized") << int(ImageButtonBig::Screenshot) << "93" << QSize(90, 90);
    QTest::newRow("another screenshot")
        << int(ImageButtonBig::Screenshot) << "94" << QSize(100, 100);
    QTest::newRow("a recording") << int(ImageButtonBig::Video) << video << QSize(100, 100);
    QTest::newRow("a recording, resized") << int(ImageButtonBig::Video) << video << QSize(70, 70);
}

// A tile waiting for its thumbnail waits for the key of what it shows at
// its size, also after its size, picture or kind changed since it last
// waited: a key kept from before would never be reported.
void TestGalleryButtons::waitsForTheKeyOfItsPicture()
{
    QFETCH(int, type);
    QFETCH(QString, idOrPath);
    QFETCH(QSize, size);
    QWidget window;
    window.resize(200, 140);
    ImageButtonBig tile(&window);
    tile.setType(ImageButtonBig::Screenshot);
    tile.setId("93");
    tile.setGeometry(QRect(QPoint(10, 10), QSize(100, 100)));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    tile.repaint();
    ThumbnailNotifier *notifier = ThumbnailRenderPool::shared().notifier();
    const int corner = tile.cornerRadius();
    const QString before = CacheThumbnails::screenshotKey("93", QSize(100, 100), corner);
    QCOMPARE(notifier->waiterCount(before), 1);

    tile.setType(type);
    if (type == ImageButtonBig::Video)
        tile.setPath(idOrPath);
    else
        tile.setId(idOrPath);
    tile.resize(size);
    tile.repaint();
    const QString after = type == ImageButtonBig::Video
        ? CacheThumbnails::videoKey(idOrPath, size, corner)
        : CacheThumbnails::screenshotKey(idOrPath, size, corner);
    QCOMPARE(notifier->waiterCount(after), 1);
    QCOMPARE(notifier->waiterCount(before), 0);
    QCOMPARE(notifier->waiterCount(), 1);
}

void TestGalleryButtons::placeholderLooksAsItsSheet()
{
    // A tile waiting for its thumbnail shows its style sheet's rounded
    // placeholder; a plain label with the same sheet is what the style
    // paints. Also after a resize and after the tile had its picture.
    QWidget window;
    window.setStyleSheet("background: white;");
    window.resize(320, 200);
    ImageButtonBig tile(&window);
    QLabel reference(&window);
    reference.setStyleSheet(tile.styleFor(false).replace("ImageButtonBig", "QLabel"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    tile.setGeometry(10, 20, 100, 100);
    tile.setPicture(quarters(tile.size()));
    tile.repaint();
    tile.setPicture(QPixmap());
    tile.clear();
    const QColor white(Qt::white);
    for (const QSize &size : {QSize(120, 120), QSize(60, 90), QSize(120, 120)}) {
        tile.setGeometry(QRect(QPoint(10, 20), size));
        reference.setGeometry(QRect(QPoint(160, 20), size));
        const QImage shot = window.grab().toImage();
        const QString name = QString("placeholder-%1x%2.png").arg(size.width()).arg(size.height());
        shot.save(artefactPath("tst_gallerybuttons", name));
        const QImage shown = shot.copy(tile.geometry());
        QCOMPARE(shown, shot.copy(reference.geometry()));
        QCOMPARE(shown.pixelColor(0, 0), white);
        QVERIFY(shown.pixelColor(size.width() / 2, size.height() / 2) != white);
        QCOMPARE(shot.pixelColor(tile.geometry().right() + 2, 20 + size.height() / 2), white);
    }
}

// The painted backgrounds that tiles share are the application object's:
// none outlives it, and tiles painted after they went make them anew.
void TestGalleryButtons::backgroundsGoWithTheApplication()
{
    QWidget window;
    window.setStyleSheet("background: white;");
    window.resize(200, 120);
    ImageButtonBig first(&window);
    first.setGeometry(0, 0, 80, 80);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage before = window.grab().toImage().copy(first.geometry());
    QPointer<TileBackgrounds> &backgrounds = Globals::instance().tables().tileBackgrounds;
    QVERIFY(backgrounds);
    QCOMPARE(backgrounds->parent(), QCoreApplication::instance());
    QVERIFY(!backgrounds->pictures.isEmpty());

    delete backgrounds.data(); // as the application object's end does
    QVERIFY(!backgrounds);
    ImageButtonBig second(&window);
    second.setGeometry(100, 0, 80, 80);
    second.show();
    const QImage after = window.grab().toImage().copy(second.geometry());
    QCOMPARE(after, before);
    QVERIFY(backgrounds);
    QCOMPARE(backgrounds->pictures.size(), 1);
}

void TestGalleryButtons::pictureLooksAsDrawnOnItsPlace_data()
{
    QTest::addColumn<QSize>("tile");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<bool>("hovered");
    // After a first paint: the tile's new size, and whether it takes
    // another picture.
    QTest::addColumn<QSize>("resized");
    QTest::addColumn<bool>("repictured");
    QTest::newRow("plain") << QSize(120, 120) << QSize(120, 120) << false << QSize() << false;
    QTest::newRow("plain, picture scaled")
        << QSize(90, 90) << QSize(150, 150) << false << QSize() << false;
    QTest::newRow("plain, picture of another shape")
        << QSize(90, 90) << QSize(120, 60) << false << QSize() << false;
    QTest::newRow("plain, wide tile")
        << QSize(150, 70) << QSize(150, 70) << false << QSize() << false;
    QTest::newRow("plain, resized after a paint")
        << QSize(120, 120) << QSize(120, 120) << false << QSize(90, 90) << false;
    QTest::newRow("plain, another picture after a paint")
        << QSize(120, 120) << QSize(120, 120) << false << QSize() << true;
    QTest::newRow("hovered") << QSize(120, 120) << QSize(120, 120) << true << QSize() << false;
    QTest::newRow("hovered, picture scaled")
        << QSize(90, 90) << QSize(60, 60) << true << QSize() << false;
}

// A tile with its picture on a white window is what the picture clipped to
// the tile's rounded frame gives there (zoomed behind the accent frame when
// hovered), nothing more: the tile's own transparent background adds
// nothing. So it stays after the tile changed its size or its picture.
void TestGalleryButtons::pictureLooksAsDrawnOnItsPlace()
{
    QFETCH(QSize, tile);
    QFETCH(QSize, picture);
    QFETCH(bool, hovered);
    QFETCH(QSize, resized);
    QFETCH(bool, repictured);
    QWidget window;
    window.setStyleSheet("background: white;");
    window.resize(320, 200);
    ImageButtonBig button(&window);
    button.setGeometry(QRect(QPoint(13, 21), tile));
    QPixmap shown = quarters(picture);
    button.setPicture(shown);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (resized.isValid() || repictured) {
        window.repaint();
        if (resized.isValid())
            button.resize(resized);
        if (repictured) {
            QImage other = quarters(picture).toImage();
            QPainter(&other).fillRect(QRect(QPoint(0, 0), picture / 2), QColor(40, 40, 220));
            shown = QPixmap::fromImage(other);
            button.setPicture(shown);
        }
    }
    if (hovered) {
        send(&button, QEvent::Enter);
        // The check mark shows over the corner; the picture is looked at.
        button.checkLabel()->hide();
    }
    QCOMPARE(button.isHovered(), hovered);
    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString name = QString("picture-%1.png").arg(QTest::currentDataTag()).replace(' ', '_');
    shot.save(artefactPath("tst_gallerybuttons", name));

    const QSize size = button.size();
    const QRect area(QPoint(0, 0), size);
    QImage expected(size, QImage::Format_RGB32);
    expected.fill(Qt::white);
    QPainter painter(&expected);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(area), button.cornerRadius(), button.cornerRadius());
    painter.setClipPath(frame);
    if (hovered) {
        painter.drawPixmap(area.adjusted(-px10, -px10, px10, px10), shown);
        painter.setPen(QPen(QColor(56, 106, 179), px4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(frame);
    } else {
        painter.drawPixmap(area, shown);
    }
    painter.end();
    QCOMPARE(shot.copy(button.geometry()), expected);
}

void TestGalleryButtons::imageButton()
{
    ImageButton button;
    button.resize(100, 80);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QCOMPARE(button.mode(), 3);
    QSignalSpy close(&button, &ImageButton::buttonClose);
    QSignalSpy drag(&button, &ImageButton::dragAndDrop);
    QVERIFY(button.closeLabel()->isHidden());
    send(&button, QEvent::Enter);
    QVERIFY(button.closeLabel()->isVisible());
    const int side = qRound(px2 + 1.4 * px14);
    QCOMPARE(button.closeLabel()->size(), QSize(side, side));
    QCOMPARE(button.closeLabel()->text(), QString(QChar(0xE850)));
    QCOMPARE(button.closeLabel()->font().pixelSize(), int(0.5 * px14));
    QTest::mouseClick(button.closeLabel(), Qt::LeftButton);
    QCOMPARE(close.count(), 1);
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(50, 50));
    QMouseEvent move(QEvent::MouseMove, QPoint(51, 50), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&button, &move);
    QCoreApplication::sendEvent(&button, &move);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(51, 50));
    QCOMPARE(drag.count(), 1);
    send(&button, QEvent::Leave);
    QVERIFY(button.closeLabel()->isHidden());
    GalleryButton gallery;
    QCOMPARE(QString(gallery.metaObject()->className()), QString("GalleryButton"));
}

QTEST_MAIN(TestGalleryButtons)
#include "tst_gallerybuttons.moc"
