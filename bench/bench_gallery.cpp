// The gallery window opening on a large collection.
//
// 500 screenshots (1920 x 1080 JPEG, already downloaded into the thumbnail
// folder "s") and 50 recordings (5 s, 1080p H.264) in the mixed view "All",
// the window 1280 x 800. Measured from updateFromServer:
//   filled        the list reply is in and the tiles are filled;
//   first screen  every tile on screen shows its thumbnail;
//   all 550       every tile has shown its thumbnail, the list scrolled a
//                 page at a time as soon as the page on screen is complete;
//   frames        every recording has its stored frame;
//   stall         the longest gap of a 5 ms timer on the GUI thread, until
//                 the first screen is complete and over the whole first open;
//   busiest gap   the most CPU time the GUI thread spent between two ticks
//                 of that timer in the first open: the stall without the
//                 time the thread waited for a processor on a busy machine;
//   GUI CPU       all the CPU time the GUI thread spent in the first open,
//                 until every tile and every frame was there;
//   paints        in the first open: the window's paint passes (each one
//                 a flush to the screen) and how many a second, the tiles'
//                 own paints, and the paints of the whole grid.
// The bench's own checks of the tiles run on the GUI thread too: their time
// is left out of the stalls, the gaps and the GUI CPU.
//   second open   the hidden window opened again the hot key's way (hide,
//                 updateFromServer, show) until the first screen is complete;
//   repaint       the GUI thread's CPU for one repaint of the whole window
//                 on the first screen, every tile with its picture (median
//                 of 31);
//   resident set  the process's VmRSS once every tile has shown its
//                 thumbnail and every frame is stored, and its peak (VmHWM);
//   pixels        a hash of the grid as the screen shows it at the end of
//                 the first open (the last page) and then on the first page,
//                 and whether each is what a fresh paint of the grid gives.
// Against, in the same run: a plain loop of QImageReader reads, scaled to the
// tile height, of the screenshots the first screen holds and of all 500, and
// the ffmpeg program extracting one frame per recording, five at a time.
//
// The service is the fake one of the tests; every file goes to a temporary
// home. Run under a display (QT_QPA_PLATFORM=xcb) or offscreen.
//
//   bench_gallery [--probe]
//
// --probe times every event of the GUI thread in the first open and prints,
// for each gap of the stall timer over 16 ms (or the longest one) and for the
// five gaps with the most own CPU time, what ran in it, then every paint of
// the grid in the first half second with the region it painted. The probe
// costs time itself: take the figures from runs without it.

#include "api/serviceconstants.h"
#include "core/globals.h"
#include "core/options.h"
#include "core/settings.h"
#include "eventprobe.h"
#include "fakeservice.h"
#include "gallery/cachethumbnails.h"
#include "gallery/gallerybuttons.h"
#include "gallery/screenshotsvideoform.h"
#include "processmemory.h"
#include "widgets/uimetrics.h"

#include <QApplication>
#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonObject>
#include <QListWidget>
#include <QPaintEvent>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegion>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVector>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

constexpr int kScreens = 500;
constexpr int kRecordings = 50;
const QString kToken = QStringLiteral("seed-token-7f3a9c2e");
const QString kFfmpeg = QStringLiteral("/usr/bin/ffmpeg");

// A screenshot-like picture: blocks of colour with noise, so that the JPEG
// is as large as a real one.
QByteArray screenshotBytes(int seed)
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    QRandomGenerator random(quint32(seed) + 1);
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor::fromHsv(seed * 37 % 360, 60, 230));
    for (int i = 0; i < 60; ++i)
        painter.fillRect(random.bounded(1800), random.bounded(1000), random.bounded(40, 400),
                         random.bounded(10, 120), QColor::fromRgb(random.generate()));
    painter.end();
    for (int y = 0; y < image.height(); y += 2) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); x += 3)
            line[x] ^= random.bounded(16);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 80);
    return bytes;
}

int fail(const char *what)
{
    fprintf(stderr, "bench_gallery: %s\n", what);
    return 1;
}

bool run(const QStringList &arguments)
{
    QProcess process;
    process.start(kFfmpeg, arguments);
    return process.waitForFinished(600000) && process.exitCode() == 0;
}

qint64 threadCpuNs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The bench's own work on the GUI thread (its checks of the tiles), taken
// out of the gaps and the CPU time it reports: they tell what a person
// feels, and a person does not run those checks.
struct OwnWork
{
    qint64 wallNs = 0;
    qint64 cpuNs = 0;

    template<typename F> auto run(F &&work)
    {
        QElapsedTimer wall;
        wall.start();
        const qint64 cpu = threadCpuNs();
        const auto result = work();
        cpuNs += threadCpuNs() - cpu;
        wallNs += wall.nsecsElapsed();
        return result;
    }
};

// Processes events until done says yes; false after timeoutMs. It waits
// for events as the program's own loop does (the stall timer wakes it at
// least every 5 ms): a busy loop spent a third of the GUI thread's time in
// its own checks, and counted in the stalls measured. For the same reason
// done is asked at most once a millisecond, and its time goes to own: its
// look at every tile was a quarter of the GUI thread's time in the first
// open. Then, when done said no, next runs (counted: a scroll, as a person
// would).
bool spinUntil(const std::function<bool()> &done, OwnWork &own, int timeoutMs = 600000,
               const std::function<void()> &next = {})
{
    QElapsedTimer timer;
    timer.start();
    qint64 askedNs = 0;
    for (bool first = true;; first = false) {
        const qint64 now = timer.nsecsElapsed();
        if (first || now - askedNs >= 1000000) {
            if (own.run(done))
                return true;
            if (next)
                next();
            askedNs = now;
        }
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// The tiles on the list's viewport, found from the tile widgets themselves:
// asking the view for each row's rectangle costs milliseconds per check on
// the GUI thread, which would count in the stalls measured.
QList<ImageButtonBig *> tilesOnScreen(ScreenshotsVideoForm &form)
{
    QWidget *viewport = form.listWidget()->viewport();
    const QRect area = viewport->contentsRect();
    QList<ImageButtonBig *> shown;
    for (QObject *child : viewport->children()) {
        auto *tile = qobject_cast<ImageButtonBig *>(child);
        if (tile && !tile->isHidden() && tile->geometry().intersects(area))
            shown << tile;
    }
    return shown;
}

// The grid as the screen shows it: its hash, and whether a fresh paint of
// the grid gives the same.
QString gridPixels(ScreenshotsVideoForm &form)
{
    QWidget *viewport = form.listWidget()->viewport();
    const QRect area(viewport->mapTo(&form, QPoint(0, 0)), viewport->size());
    const QImage shown
        = form.screen()
              ->grabWindow(form.winId(), area.x(), area.y(), area.width(), area.height())
              .toImage()
              .convertToFormat(QImage::Format_RGB32);
    const QImage fresh = form.grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    const QByteArray bytes(reinterpret_cast<const char *>(shown.constBits()),
                           int(shown.sizeInBytes()));
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex())
        + (shown == fresh ? QStringLiteral(" (as painted afresh)")
                          : QStringLiteral(" (NOT as painted afresh)"));
}

bool screenComplete(ScreenshotsVideoForm &form)
{
    const QList<ImageButtonBig *> shown = tilesOnScreen(form);
    if (shown.isEmpty())
        return false;
    for (ImageButtonBig *tile : shown) {
        if (!tile || !tile->hasPicture())
            return false;
    }
    return true;
}

// Counts the paints of the window, its grid and its tiles while counting.
class PaintCounter : public QObject
{
public:
    struct GridPaint
    {
        qint64 atMs = 0;
        QRegion region;
    };

    PaintCounter(QWidget *window, QWidget *grid)
        : m_window(window)
        , m_grid(grid)
    {
        qApp->installEventFilter(this);
    }

    void start()
    {
        passes = tilePaints = wholeGrid = 0;
        gridPaints.clear();
        m_clock.start();
        m_counting = true;
    }
    void stop() { m_counting = false; }

    int passes = 0; // the window's paint passes
    int tilePaints = 0;
    int wholeGrid = 0; // paints of the grid's whole viewport
    QVector<GridPaint> gridPaints; // in the first half second

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_counting)
            return false;
        if (event->type() == QEvent::UpdateRequest && watched == m_window) {
            ++passes;
        } else if (event->type() == QEvent::Paint) {
            if (watched == m_grid) {
                const QRegion &region = static_cast<QPaintEvent *>(event)->region();
                if ((QRegion(m_grid->rect()) - region).isEmpty())
                    ++wholeGrid;
                if (m_clock.elapsed() < 500)
                    gridPaints.append({m_clock.elapsed(), region});
            } else if (qobject_cast<ImageButtonBig *>(watched)) {
                ++tilePaints;
            }
        }
        return false;
    }

private:
    QWidget *m_window;
    QWidget *m_grid;
    QElapsedTimer m_clock;
    bool m_counting = false;
};

struct Stall
{
    // A gap between two ticks, on the probe's clock.
    struct Gap
    {
        qint64 fromNs = 0;
        qint64 toNs = 0;
        qint64 wallNs = 0; // its length without the bench's own work
        qint64 cpuNs = 0; // the GUI thread's own time in it, the same
    };

    QTimer timer;
    QElapsedTimer clock;
    OwnWork own; // the bench's checks, left out of every figure below
    qint64 lastNs = 0;
    qint64 lastOwnWallNs = 0;
    qint64 lastOwnCpuNs = 0;
    qint64 longest = 0; // ms
    qint64 lastCpuNs = 0;
    qint64 busiestNs = 0; // GUI-thread CPU between two ticks
    EventProbe *probe = nullptr;
    qint64 startNs = 0;
    qint64 lastProbeNs = 0;
    QVector<Gap> gaps; // with the probe: every one
    Gap longestGap;

    void start()
    {
        clock.start();
        lastNs = 0;
        lastOwnWallNs = own.wallNs;
        lastOwnCpuNs = own.cpuNs;
        longest = 0;
        lastCpuNs = threadCpuNs();
        busiestNs = 0;
        gaps.clear();
        startNs = probe ? probe->nowNs() : 0;
        lastProbeNs = startNs;
        timer.setInterval(5);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::disconnect(&timer, nullptr, nullptr, nullptr);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.nsecsElapsed();
            const qint64 cpu = threadCpuNs();
            const qint64 wallNs = now - lastNs - (own.wallNs - lastOwnWallNs);
            const qint64 cpuNs = cpu - lastCpuNs - (own.cpuNs - lastOwnCpuNs);
            const qint64 wallMs = (wallNs + 500000) / 1000000;
            if (probe) {
                const Gap gap {lastProbeNs, probe->nowNs(), wallNs, cpuNs};
                lastProbeNs = gap.toNs;
                gaps.append(gap);
                if (wallMs > longest)
                    longestGap = gap;
            }
            longest = qMax(longest, wallMs);
            busiestNs = qMax(busiestNs, cpuNs);
            lastNs = now;
            lastCpuNs = cpu;
            lastOwnWallNs = own.wallNs;
            lastOwnCpuNs = own.cpuNs;
        });
        timer.start();
    }
};

// The gaps over 16 ms (or the longest one), then the five that held the
// most of the GUI thread's own time, the busiest first.
void printGaps(const Stall &stall)
{
    QVector<Stall::Gap> longGaps;
    for (const Stall::Gap &gap : stall.gaps) {
        if (gap.wallNs > 16000000)
            longGaps.append(gap);
    }
    if (longGaps.isEmpty())
        longGaps.append(stall.longestGap);
    QVector<Stall::Gap> busiest = stall.gaps;
    std::sort(busiest.begin(), busiest.end(),
              [](const Stall::Gap &a, const Stall::Gap &b) { return a.cpuNs > b.cpuNs; });
    busiest.resize(std::min(5, int(busiest.size())));
    const auto print = [&stall](const char *what, const Stall::Gap &gap) {
        std::fprintf(stderr, "%s of %.1f ms (own CPU %.1f ms) at %.1f ms:\n", what,
                     double(gap.wallNs) / 1e6, double(gap.cpuNs) / 1e6,
                     double(gap.fromNs - stall.startNs) / 1e6);
        stall.probe->print(stderr, gap.fromNs, gap.toNs, 300000);
    };
    for (const Stall::Gap &gap : qAsConst(longGaps))
        print("gap", gap);
    for (const Stall::Gap &gap : qAsConst(busiest))
        print("busy gap", gap);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(name, QDir(home.path()).filePath(QString::fromLatin1(name)).toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    EventProbe app(argc, argv);
    const bool probing = QCoreApplication::arguments().contains(QStringLiteral("--probe"));
    QCoreApplication::setOrganizationName(QStringLiteral("Vantoral"));
    QCoreApplication::setApplicationName(QStringLiteral("Tavo"));
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            fprintf(stderr, "%s\n", qPrintable(text));
    });
    buildUiMetrics(100);

    FakeServiceProcess ownService;
    FakeService service;
    if (!ownService.start() || !service.open() || !Service::setApiBaseUrl(service.baseUrl())) {
        fprintf(stderr, "cannot reach the fake service\n");
        return 1;
    }
    Globals::instance().options()->accessToken() = kToken;
    Globals::instance().options()->setCompanyId(QStringLiteral("acme-uid"));

    // The fixture: the screenshots already in "s", the list at the service,
    // the recordings a minute apart among them.
    fprintf(stderr, "making %d screenshots and %d recordings...\n", kScreens, kRecordings);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(data + QStringLiteral("/cache/s"));
    const QDateTime newest = QDateTime::currentDateTime().addDays(-1);
    QJsonArray screens;
    QStringList files;
    for (int i = 0; i < kScreens; ++i) {
        const QString id = QString::number(10000 + i);
        const QString path = data + QStringLiteral("/cache/s/") + id;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(screenshotBytes(i)) < 0)
            return fail("cannot write a screenshot");
        files << path;
        screens.append(QJsonObject {
            {"id", id.toInt()},
            {"type", "image"},
            {"dta_create", newest.addSecs(-60 * i).toUTC().toString("yyyy-MM-dd HH:mm:ss")},
            {"url", service.baseUrl() + "/files/" + id + ".jpg"},
            {"is_shared", false},
            {"hash", "h" + id},
            {"shared_url", QJsonValue()},
            {"activated", false}});
    }
    if (!service.patchData(QJsonObject {{"drawScreens", screens}}))
        return fail("the service took no screenshot list");
    const QString recordings = home.filePath(QStringLiteral("recordings"));
    QDir().mkpath(recordings);
    const QString clip = home.filePath(QStringLiteral("clip.mp4"));
    if (!run({"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=25:d=5", "-c:v",
              "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", clip}))
        return fail("ffmpeg made no recording");
    QStringList videos;
    for (int i = 0; i < kRecordings; ++i) {
        const QDateTime at = newest.addSecs(-600 * i - 30);
        const QString path = recordings + at.toString(QStringLiteral("'/Tavo_'ddMM_HHmm_ss'.mp4'"));
        if (!QFile::copy(clip, path))
            return fail("cannot copy a recording");
        QFile file(path);
        file.open(QIODevice::ReadWrite);
        file.setFileTime(at, QFileDevice::FileModificationTime);
        videos << path;
    }
    fprintf(stderr, "fixture ready\n");
    Settings *settings = Globals::instance().settings();
    settings->setRecordingDir(recordings);
    settings->setScreenGalleryGeometry(QRect(0, 0, 1280, 800));

    // The gallery.
    ScreenshotsVideoForm form;
    CacheThumbnails::Session session = CacheThumbnails::currentSession();
    session.email = QStringLiteral("bench@example.test");
    session.token = kToken;
    session.recordingDir = recordings;
    form.thumbnails()->setSession(session);
    QMetaObject::invokeMethod(form.thumbnails(), "updateThumbsCache", Qt::BlockingQueuedConnection);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return fail("the gallery did not show");
    QTest::qWait(1000);

    Stall stall;
    if (probing) {
        stall.probe = &app;
        app.arm(true);
    }
    PaintCounter paints(&form, form.listWidget()->viewport());
    stall.start();
    paints.start();
    const qint64 cpuAtOpen = threadCpuNs();
    const qint64 ownCpuAtOpen = stall.own.cpuNs;
    QElapsedTimer clock;
    clock.start();
    qint64 filledAt = -1;
    qint64 stallAtFill = -1;
    qint64 framesDone = -1;
    const auto framesStored = [&] {
        if (framesDone < 0 && std::all_of(videos.cbegin(), videos.cend(), [](const QString &v) {
                return CacheThumbnails::contains(v);
            }))
            framesDone = clock.elapsed();
    };
    QObject::connect(&form, &ScreenshotsVideoForm::loaded, [&] {
        if (filledAt < 0) {
            filledAt = clock.elapsed();
            stallAtFill = stall.longest;
        }
    });
    form.updateFromServer();
    if (!spinUntil(
            [&] {
                framesStored();
                return form.items().size() == kScreens + kRecordings && screenComplete(form);
            },
            stall.own, 120000)) {
        int pictured = 0;
        for (ImageButtonBig *tile : tilesOnScreen(form))
            pictured += tile->hasPicture() ? 1 : 0;
        fprintf(stderr, "items %d, tiles on screen %d, with a picture %d, first cached %d (%s)\n",
                int(form.items().size()), int(tilesOnScreen(form).size()), pictured,
                int(CacheThumbnails::contains(QStringLiteral("10000"))),
                qPrintable(CacheThumbnails::thumbPath(QStringLiteral("10000"))));
        return fail("the first screen never completed");
    }
    const qint64 firstScreen = clock.elapsed();
    const qint64 stallToFirstScreen = stall.longest;
    QStringList firstScreenFiles;
    for (ImageButtonBig *tile : tilesOnScreen(form)) {
        if (tile->type() == 0)
            firstScreenFiles << data + QStringLiteral("/cache/s/") + tile->id();
    }
    QSet<ImageButtonBig *> seen;
    QScrollBar *bar = form.listWidget()->verticalScrollBar();
    bool pageDone = false;
    const bool allShown = spinUntil(
        [&] {
            framesStored();
            pageDone = screenComplete(form);
            if (!pageDone)
                return false;
            for (ImageButtonBig *tile : tilesOnScreen(form))
                seen.insert(tile);
            return seen.size() >= kScreens + kRecordings;
        },
        stall.own, 600000,
        [&] {
            if (pageDone)
                bar->setValue(bar->value() + bar->pageStep());
        });
    const qint64 all = clock.elapsed();
    spinUntil(
        [&] {
            framesStored();
            return framesDone >= 0;
        },
        stall.own);
    const double firstCpuMs = (threadCpuNs() - cpuAtOpen - (stall.own.cpuNs - ownCpuAtOpen)) / 1e6;
    paints.stop();
    const qint64 openMs = clock.elapsed();
    const qint64 firstStall = stall.longest;
    const double firstBusiestMs = stall.busiestNs / 1e6;
    const ProcessMemory allTiles = processMemory();
    if (probing) {
        app.arm(false);
        printGaps(stall);
        stall.probe = nullptr;
        for (const PaintCounter::GridPaint &paint : qAsConst(paints.gridPaints)) {
            const QRect box = paint.region.boundingRect();
            std::fprintf(stderr, "grid paint at %4lld ms: %d rectangles in %dx%d+%d+%d\n",
                         paint.atMs, paint.region.rectCount(), box.width(), box.height(), box.x(),
                         box.y());
        }
    }

    const QString lastPage = gridPixels(form);
    bar->setValue(0);
    QTest::qWait(200);
    const QString firstPage = gridPixels(form);
    // One repaint of the whole first screen (every tile with its picture),
    // as a scroll or a layout of the list asks for: the GUI thread's CPU.
    QVector<qint64> repaints;
    for (int i = 0; i < 31; ++i) {
        const qint64 before = threadCpuNs();
        form.repaint();
        repaints.append(threadCpuNs() - before);
    }
    std::sort(repaints.begin(), repaints.end());
    form.hide();
    QTest::qWait(1000);
    stall.start();
    clock.restart();
    form.updateFromServer();
    form.show();
    spinUntil([&] { return form.isVisible() && screenComplete(form); }, stall.own);
    const qint64 secondOpen = clock.elapsed();
    const qint64 secondStall = stall.longest;
    stall.timer.stop();
    form.hide();

    // The references.
    const int side = form.thumbSize();
    const auto readAll = [side](const QStringList &paths) {
        int read = 0;
        for (const QString &path : paths) {
            QImageReader reader(path);
            const QSize size = reader.size();
            reader.setScaledSize(QSize(size.width() * side / qMax(1, size.height()), side));
            read += reader.read().isNull() ? 0 : 1;
        }
        return read;
    };
    clock.restart();
    const int readFirst = readAll(firstScreenFiles);
    const qint64 readerFirstScreen = clock.elapsed();
    clock.restart();
    const int read = readAll(files);
    const qint64 readerLoop = clock.elapsed();
    clock.restart();
    QTemporaryDir frames;
    QList<QProcess *> running;
    int next = 0;
    while (next < videos.size() || !running.isEmpty()) {
        while (running.size() < 5 && next < videos.size()) {
            auto *p = new QProcess;
            p->start(kFfmpeg,
                     {"-v", "error", "-y", "-ss", "1", "-i", videos[next], "-frames:v", "1", "-vf",
                      "scale=-2:180", frames.filePath(QString("%1.jpg").arg(next))});
            running << p;
            ++next;
        }
        running.first()->waitForFinished(60000);
        delete running.takeFirst();
    }
    const qint64 ffmpeg = clock.elapsed();

    printf("gallery: %d screenshots + %d recordings, window 1280x800, tile %d px, platform %s\n",
           kScreens, kRecordings, side, qPrintable(QGuiApplication::platformName()));
    printf("  tiles filled (list reply in)   %6lld ms (longest stall by then %lld ms)\n", filledAt,
           stallAtFill);
    printf("  first screen with thumbnails   %6lld ms\n", firstScreen);
    printf("  all %d tiles shown%s       %6lld ms\n", kScreens + kRecordings,
           allShown ? "" : " (not all!)", all);
    printf("  all %d recording frames        %6lld ms\n", kRecordings, framesDone);
    printf("  longest GUI stall to 1st screen %5lld ms\n", stallToFirstScreen);
    printf("  longest GUI stall (first open) %6lld ms\n", firstStall);
    printf("  busiest gap, GUI CPU (1st open) %5.1f ms\n", firstBusiestMs);
    printf("  GUI CPU, whole first open      %6.1f ms\n", firstCpuMs);
    printf("  paints, first open             %6d passes (%.0f a second), %d of tiles, "
           "%d of the whole grid\n",
           paints.passes, paints.passes * 1000.0 / qMax<qint64>(1, openMs), paints.tilePaints,
           paints.wholeGrid);
    printf("  second open, first screen      %6lld ms (longest stall %lld ms)\n", secondOpen,
           secondStall);
    printf("  resident set, all tiles shown  %6.1f MiB (peak %.1f MiB)\n", allTiles.rssMiB,
           allTiles.hwmMiB);
    printf("  pixels: last page %s, first page %s\n", qPrintable(lastPage), qPrintable(firstPage));
    printf("  repaint of the first screen    %6.2f ms CPU (min %.2f, max %.2f, 31 repaints)\n",
           repaints.at(15) / 1e6, repaints.first() / 1e6, repaints.last() / 1e6);
    printf("reference: QImageReader, 1st screen %3lld ms (%d pictures)\n", readerFirstScreen,
           readFirst);
    printf("reference: QImageReader loop     %6lld ms (%d pictures)\n", readerLoop, read);
    printf("reference: ffmpeg, 5 at a time   %6lld ms\n", ffmpeg);
    printf("ratios: all tiles / (reader + ffmpeg) %.2f, frames / ffmpeg %.2f, "
           "first screen / reader loop %.2f, first screen / its own reads %.2f\n",
           double(all) / qMax<qint64>(1, readerLoop + ffmpeg),
           double(framesDone) / qMax<qint64>(1, ffmpeg),
           double(firstScreen) / qMax<qint64>(1, readerLoop),
           double(firstScreen) / qMax<qint64>(1, readerFirstScreen));
    return allShown ? 0 : 1;
}
