// The gallery of the built tavo on the test display against the fake
// service, driven the way a person drives it: the hot key, the wheel, clicks
// and drags with xdotool; what to click is found by its colour in pictures
// of the screen (kept under artefacts/tst_galleryprocess/).
#include "artefacts.h"
#include "fakeservice.h"
#include "mainroad.h"
#include "mediatools.h"
#include "picturefixture.h"
#include "servicecall.h"
#include "tavoprocess.h"
#include "testneeds.h"

#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonObject>
#include <QScreen>
#include <QTest>
#include <QUrl>

#include <functional>

namespace {

const QString kTest = QStringLiteral("tst_galleryprocess");
const QString kGallery = QStringLiteral("My Screenshots and Videos");
constexpr int kScreens = 150;
constexpr int kOpened = 2; // the red screenshot
constexpr int kDeleted = 5; // the blue one
const QColor kRed(230, 20, 20);
const QColor kBlue(20, 40, 230);
const QColor kGreen(0, 128, 0); // the recording's first seconds
const QColor kMagenta(255, 0, 255); // its last ones

QImage screen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
        QImage::Format_RGB32);
}

bool near(QRgb pixel, const QColor &colour, int tolerance = 40)
{
    return qAbs(qRed(pixel) - colour.red()) <= tolerance
        && qAbs(qGreen(pixel) - colour.green()) <= tolerance
        && qAbs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// The bounding box of the pixels of about that colour in area (every second
// pixel looked at); null when there are fewer than minPixels of them.
QRect boxOf(const QImage &image, const QColor &colour, const QRect &area, int minPixels = 100)
{
    QRect box;
    int count = 0;
    const QRect within = area & image.rect();
    for (int y = within.top(); y <= within.bottom(); y += 2) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = within.left(); x <= within.right(); x += 2) {
            if (near(line[x], colour)) {
                box |= QRect(x, y, 2, 2);
                ++count;
            }
        }
    }
    return count >= minPixels ? box : QRect();
}

// The longest run of white pixels in a row of the lower fifth of image: the
// video bar's slider.
QRect sliderLine(const QImage &image)
{
    QRect best;
    for (int y = image.height() * 4 / 5; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width();) {
            if (!near(line[x], Qt::white, 10)) {
                ++x;
                continue;
            }
            int end = x;
            while (end < image.width() && near(line[end], Qt::white, 10))
                ++end;
            if (end - x > best.width())
                best = QRect(x, y, end - x, 1);
            x = end;
        }
    }
    return best;
}

bool xdo(const QStringList &arguments)
{
    bool ok = false;
    TavoProcess::xdotool(arguments, &ok);
    return ok;
}

QString number(int value)
{
    return QString::number(value);
}

// A press at from, a drag to to in steps, and the release.
bool drag(const QPoint &from, const QPoint &to)
{
    QStringList arguments {"mousemove",      "--sync",    number(from.x()),
                           number(from.y()), "mousedown", "1"};
    for (int i = 1; i <= 8; ++i) {
        const QPoint p = from + (to - from) * i / 8;
        arguments << "sleep"
                  << "0.05"
                  << "mousemove" << number(p.x()) << number(p.y());
    }
    arguments << "sleep"
              << "0.2"
              << "mouseup"
              << "1";
    return xdo(arguments);
}

} // namespace

class TestGalleryProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void browseViewDeleteShare();

private:
    // Grabs the screen until found says yes; keeps the last picture as the
    // artefact name.
    bool look(const QString &name, const std::function<bool(const QImage &)> &found,
              QImage *image = nullptr, int timeoutMs = 30000);
    // The files under the program's home named like pattern.
    QStringList filesInHome(const QString &pattern) const;

    FakeService m_service;
    TavoProcess m_tavo;
};

void TestGalleryProcess::initTestCase()
{
    TAVO_NEED(!qEnvironmentVariableIsEmpty("DISPLAY") && QFile::exists("/usr/bin/xdotool"),
              "a display and xdotool");
    QVERIFY2(m_service.open(), qPrintable(m_service.errorString()));
    QVERIFY(MainRoad::seed(m_service, 600));
    // Screenshots of a minute apart, newest first: greys, one red, one blue.
    const QDateTime newest = QDateTime::currentDateTime().addSecs(-3600);
    QJsonArray screens;
    for (int i = 0; i < kScreens; ++i) {
        const QColor colour = i == kOpened ? kRed
            : i == kDeleted                ? kBlue
                                           : QColor::fromHsv(0, 0, 80 + i);
        const int id = 3000 + i;
        const QString url
            = picturefixture::serve(m_service, QStringLiteral("/files/%1.jpg").arg(id),
                                    picturefixture::imageBytes(colour, "JPG", QSize(640, 360)));
        QVERIFY(!url.isEmpty());
        screens.append(QJsonObject {
            {"id", id},
            {"type", "image"},
            {"dta_create", newest.addSecs(-60 * i).toUTC().toString("yyyy-MM-dd HH:mm:ss")},
            {"url", url},
            {"is_shared", false},
            {"hash", QString("gp%1").arg(id)},
            {"shared_url", QJsonValue()},
            {"activated", false}});
    }
    QVERIFY(m_service.patchData(QJsonObject {{"drawScreens", screens}}));
}

void TestGalleryProcess::cleanup()
{
    m_tavo.keepLog(kTest);
    m_tavo.stop();
}

bool TestGalleryProcess::look(const QString &name, const std::function<bool(const QImage &)> &found,
                              QImage *image, int timeoutMs)
{
    QImage last;
    const bool seen = QTest::qWaitFor(
        [&] {
            last = screen();
            return found(last);
        },
        timeoutMs);
    last.save(artefactPath(kTest, name));
    if (image)
        *image = last;
    return seen;
}

QStringList TestGalleryProcess::filesInHome(const QString &pattern) const
{
    QDir home(m_tavo.dataFolder());
    home.cd(QStringLiteral("../../../HOME"));
    QStringList found;
    QDirIterator it(home.absolutePath(), {pattern}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

void TestGalleryProcess::browseViewDeleteShare()
{
    QVERIFY2(m_tavo.start(QStringLiteral(TAVO_PROGRAM), m_service.baseUrl(), m_service.socketUrl(),
                          m_service.caFile()),
             qPrintable(m_tavo.errorString()));
    RoadWindow road;
    QVERIFY2(road.signIn(m_tavo, kTest), qPrintable(road.errorString()));

    // A recording on the desktop, the default recordings folder: three
    // seconds green, then three magenta; newer than every screenshot.
    QDir home(m_tavo.dataFolder());
    home.cd(QStringLiteral("../../../HOME"));
    QVERIFY(home.mkpath(QStringLiteral("Desktop")));
    const QString recording = home.filePath(
        QDateTime::currentDateTime().toString(QStringLiteral("'Desktop/Tavo_'ddMM_HHmm_ss'.mp4'")));
    QVERIFY(mediatools::makeClip(
        recording,
        "color=c=green:s=320x240:r=10:d=3[a];color=c=magenta:s=320x240:r=10:d=3[b];"
        "[a][b]concat=n=2:v=1:a=0",
        {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "5"}));
    // Pictures are saved where the user saved last.
    QVERIFY(home.mkpath(QStringLiteral("Pictures")));
    QFile lastFolder(QDir(m_tavo.dataFolder()).filePath(QStringLiteral("lastFolder")));
    QVERIFY(lastFolder.open(QIODevice::WriteOnly));
    QDataStream stream(&lastFolder);
    stream << QUrl::fromLocalFile(home.filePath(QStringLiteral("Pictures")));
    lastFolder.close();

    // The hot key opens the gallery: the recording first, then the
    // screenshots, the red one among them.
    QVERIFY(xdo({"key", "alt+r"}));
    const QString window = m_tavo.visibleWindow(kGallery);
    QVERIFY2(!window.isEmpty(), "the gallery did not open on Alt+R");
    const QRect frame = TavoProcess::geometry(window);
    QRect red;
    QRect green;
    QVERIFY2(look("1-gallery.png",
                  [&](const QImage &picture) {
                      red = boxOf(picture, kRed, frame);
                      green = boxOf(picture, kGreen, frame);
                      return !red.isNull() && !green.isNull()
                          && !boxOf(picture, kBlue, frame).isNull();
                  }),
             "no thumbnails: see artefacts/tst_galleryprocess/1-gallery.png");
    QVERIFY(green.top() <= red.top());

    // The wheel scrolls the grid: the first row goes up out of sight, and
    // comes back.
    const QPoint middle = frame.center();
    QVERIFY(xdo({"mousemove", "--sync", number(middle.x()), number(middle.y())}));
    for (int i = 0; i < 15; ++i)
        QVERIFY(xdo({"click", "5"}));
    QVERIFY2(look("2-scrolled.png",
                  [&](const QImage &picture) { return boxOf(picture, kGreen, frame).isNull(); }),
             "the grid did not scroll: see artefacts/tst_galleryprocess/2-scrolled.png");
    for (int i = 0; i < 15; ++i)
        QVERIFY(xdo({"click", "4"}));
    QVERIFY(look("2-scrolled-back.png",
                 [&](const QImage &picture) { return boxOf(picture, kRed, frame) == red; }));

    // The red screenshot opens full screen.
    QVERIFY(TavoProcess::clickAt(red.center()));
    QRect shown;
    QVERIFY2(look("3-image-viewer.png",
                  [&](const QImage &picture) {
                      shown = boxOf(picture, kRed, picture.rect(), 10000);
                      return shown.width() > 300;
                  }),
             "no viewer: see artefacts/tst_galleryprocess/3-image-viewer.png");

    // A region of it: the first click marks the whole picture, the
    // bottom-right handle is dragged to the middle; Ctrl+S saves it.
    QVERIFY(TavoProcess::clickAt(shown.topLeft() + QPoint(20, 20)));
    QTest::qWait(300);
    QVERIFY(drag(shown.bottomRight() - QPoint(2, 2), shown.center()));
    QVERIFY(look(
        "4-region.png",
        [&](const QImage &picture) {
            const QRect bright = boxOf(picture, kRed, shown, 1000);
            return !bright.isNull() && bright.width() < shown.width() * 3 / 4;
        },
        nullptr, 5000));
    QVERIFY(xdo({"key", "ctrl+s"}));
    const QString saveDialog = m_tavo.visibleWindow(QStringLiteral("Save Image"));
    QVERIFY2(!saveDialog.isEmpty(), "no save dialog");
    look(
        "5-save-dialog.png", [](const QImage &) { return true; }, nullptr, 0);
    QVERIFY(m_tavo.focus(saveDialog));
    QVERIFY(xdo({"key", "Return"}));
    QStringList saved;
    QVERIFY(QTest::qWaitFor(
        [&] {
            saved = filesInHome(QStringLiteral("Tavo_*_crop"));
            return !saved.isEmpty() && QFileInfo(saved.first()).size() > 0;
        },
        15000));
    QTest::qWait(300);
    const QSize cropped = QImageReader(saved.first()).size();
    QVERIFY2(cropped.isValid() && cropped.width() < 640 && cropped.height() < 360,
             qPrintable(QString("%1x%2").arg(cropped.width()).arg(cropped.height())));

    // The recording opens full screen and plays; a click near the end of the
    // slider seeks into its magenta part.
    QVERIFY(look("6-gallery-again.png",
                 [&](const QImage &picture) { return boxOf(picture, kGreen, frame) == green; }));
    QVERIFY(TavoProcess::clickAt(green.center()));
    QImage picture;
    QVERIFY2(look(
                 "7-video-viewer.png",
                 [&](const QImage &image) {
                     return boxOf(image, kGreen, image.rect(), 10000).width() > 300;
                 },
                 &picture),
             "no video viewer: see artefacts/tst_galleryprocess/7-video-viewer.png");
    QVERIFY(xdo(
        {"mousemove", "--sync", number(picture.width() / 2), number(picture.height() * 9 / 10)}));
    QRect slider;
    QVERIFY2(look(
                 "8-video-bar.png",
                 [&](const QImage &image) {
                     slider = sliderLine(image);
                     return slider.width() > 200;
                 },
                 &picture),
             "no control bar: see artefacts/tst_galleryprocess/8-video-bar.png");
    QVERIFY(
        TavoProcess::clickAt(QPoint(slider.left() + slider.width() * 9 / 10, slider.center().y())));
    QVERIFY2(look("9-video-seeked.png",
                  [&](const QImage &image) {
                      return boxOf(image, kMagenta, image.rect(), 10000).width() > 300;
                  }),
             "the seek did not show the end: see artefacts/tst_galleryprocess/9-video-seeked.png");

    // "Share" right of the slider uploads the recording and shows its link.
    QVERIFY(m_service.clearRequests());
    const int shareX = slider.right() + (picture.width() - slider.right()) / 4;
    QVERIFY(xdo({"mousemove", "--sync", number(picture.width() / 2), number(slider.center().y())}));
    QVERIFY(TavoProcess::clickAt(QPoint(shareX, slider.center().y())));
    QJsonArray uploads;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     uploads
                         = m_service.data().value("stored").toObject().value("uploads").toArray();
                     return !uploads.isEmpty();
                 },
                 30000),
             "no upload: see artefacts/tst_galleryprocess/8-video-bar.png");
    bool video = false;
    for (const QJsonValue &part : uploads.last().toArray()) {
        const QJsonObject fields = part.toObject();
        if (fields.value("name").toString() == "img")
            video = fields.value("headers")
                        .toObject()
                        .value("content-type")
                        .toString()
                        .startsWith("video/")
                && fields.value("size").toInt() > 0;
    }
    QVERIFY(video);
    look(
        "10-shared.png", [](const QImage &) { return true; }, nullptr, 0);
    // The link shows in a window of its own once the service has answered.
    QVERIFY2(!m_tavo.visibleWindow(QStringLiteral("Your screenshot URL")).isEmpty(),
             "no link window: see artefacts/tst_galleryprocess/10-shared.png");
    look(
        "10-shared-link.png", [](const QImage &) { return true; }, nullptr, 0);
    // The share closed the viewer; the gallery stays (an Escape now would
    // close it).

    // The blue screenshot: its check mark, "Delete selected", "YES"; the
    // request reaches the service and its tile goes.
    QRect blue;
    QVERIFY(look("11-gallery-for-deletion.png", [&](const QImage &image) {
        blue = boxOf(image, kBlue, frame);
        return !blue.isNull() && boxOf(image, kMagenta, image.rect(), 10000).isNull();
    }));
    QVERIFY(TavoProcess::clickAt(QPoint(blue.right() - 12, blue.top() + 12)));
    QRect deleteButton;
    QVERIFY2(look("12-selected.png",
                  [&](const QImage &image) {
                      deleteButton = boxOf(image, QColor(0xc4, 0x45, 0x12), frame, 400);
                      return !deleteButton.isNull();
                  }),
             "no \"Delete selected\": see artefacts/tst_galleryprocess/12-selected.png");
    QVERIFY(TavoProcess::clickAt(deleteButton.center()));
    QRect yes;
    QVERIFY2(look("13-question.png",
                  [&](const QImage &image) {
                      // The question sits in the middle of the window; the
                      // same blue in the button row below is not it.
                      const QRect middle(frame.left(), frame.top() + frame.height() / 4,
                                         frame.width(), frame.height() / 2);
                      const QRect words = boxOf(image, QColor(0x25, 0x67, 0xc0), middle, 20);
                      // "NO" and "YES" side by side: YES is the right third.
                      yes = QRect(words.right() - words.width() / 3, words.top(), words.width() / 3,
                                  words.height());
                      return !words.isNull();
                  }),
             "no question: see artefacts/tst_galleryprocess/13-question.png");
    QVERIFY(m_service.clearRequests());
    QVERIFY(TavoProcess::clickAt(yes.center()));
    QJsonObject deletion;
    QVERIFY(QTest::qWaitFor(
        [&] {
            for (const QJsonValue &r : m_service.requests()) {
                if (r.toObject().value("path").toString() == "/draw-screens/delete")
                    deletion = r.toObject();
            }
            return !deletion.isEmpty();
        },
        15000));
    QCOMPARE(servicecall::jsonBody(deletion).value("ids").toArray(),
             QJsonArray({QString::number(3000 + kDeleted)}));
    QVERIFY2(look("14-deleted.png",
                  [&](const QImage &image) {
                      return boxOf(image, kBlue, frame).isNull()
                          && !boxOf(image, kRed, frame).isNull();
                  }),
             "the tile stayed: see artefacts/tst_galleryprocess/14-deleted.png");
}

QTEST_MAIN(TestGalleryProcess)
#include "tst_galleryprocess.moc"
