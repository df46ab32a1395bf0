// What scrolling a long comment thread costs: 1,000 comments of mixed kinds
// through CommentsModel, shown in CommentsView with its row delegate, beside
// a plain QListView that has the same number of rows at the same heights and
// a trivial delegate (a white row and one line of text).
//
//   bench_commentsscroll [--step PIXELS] [--rounds N] [--probe 1]
//                         (default 120: one wheel notch; 5 paired rounds)
//
// Each side runs in a process of its own (the program starts itself with
// --side comments|plain), so that its resident memory is its own. A side
// shows its window, then scrolls from the top to the bottom in fixed steps
// twice: cold (the delegate's row caches and the pixmap cache emptied first)
// and warm (the second pass over what the first one left). A frame is one
// step of the scroll bar and a synchronous repaint of the whole viewport,
// with the events that follow it handled. Reported per side and pass: the
// median, 95th percentile and worst of the frame time, both on the wall
// clock and as the GUI thread's own CPU time (which leaves out the time the
// thread waited for a core on a loaded machine), and after the scroll the
// resident set (VmRSS) and its peak (VmHWM) from /proc/self/status; then the
// ratios of the comments side to the plain one. A round runs the two sides
// back to back; the figures are min, median and max over the rounds, the
// ratios those of the per-round ratios. Runs on any Qt platform; the
// figures in the notes come from an X server. With --probe 1 every event of
// the GUI thread is timed and each frame over 16 ms (or a pass's worst)
// is printed with what ran in it; the probe costs time itself, so take the
// figures from runs without it.
#include "benchspread.h"
#include "comments/commentdelegate.h"
#include "comments/commentitem.h"
#include "comments/commentsmodel.h"
#include "comments/commentsview.h"
#include "core/globals.h"
#include "core/options.h"
#include "entities/comment.h"
#include "entities/entitycollection.h"
#include "entities/user.h"
#include "eventprobe.h"
#include "platform/html/safetextdocument.h"
#include "processmemory.h"
#include "widgets/formmetrics.h"
#include "widgets/uimetrics.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QPixmapCache>
#include <QProcess>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <map>

namespace {

constexpr int kComments = 1000;
constexpr int kMe = 7;
constexpr int kViewHeight = 900;

QString words(int count, int seed)
{
    static const char *const pool[]
        = {"deploy",     "the",        "build", "review",  "after",  "lunch",
           "screenshot", "timer",      "queue", "offline", "and",    "fix",
           "a",          "regression", "in",    "export",  "report", "client"};
    QString text;
    for (int i = 0; i < count; ++i) {
        if (i)
            text += QLatin1Char(' ');
        text += QLatin1String(pool[(seed * 7 + i * 13) % int(std::size(pool))]);
    }
    return text;
}

QJsonObject fileJson(int id, int w, int h, bool audio)
{
    const QJsonObject sizes {{"w", w}, {"h", h}};
    QJsonObject file {
        {"id", id},
        {"file_name", audio ? "voice.ogg" : "clip.png"},
        {"info",
         QJsonObject {
             {"file", QJsonObject {{"url", "https://files.test/f"}, {"sizes", sizes}}},
             {"medium", QJsonObject {{"url", "https://files.test/m"}, {"sizes", sizes}}}}}};
    if (audio) {
        file.insert("is_audio", true);
        file.insert("duration", 14);
    }
    return file;
}

// Comment i of the thread: its kind, author, depth and flags follow i, so
// every run measures the same rows.
QJsonObject commentJson(int i)
{
    const int id = 1 + i;
    const QString uid = QStringLiteral("u%1").arg(id);
    // Runs of two or three comments per author, replies down to depth 4.
    const int user = (i / 3) % 4 == 0 ? kMe : 20 + (i / 2) % 5;
    const int depth = 1 + (i / 4) % 4;
    QJsonObject object {{"id", id},
                        {"id_user", user},
                        {"depth", depth},
                        {"is_active", true},
                        {"is_read", i % 9 != 0},
                        {"author_name", QStringLiteral("Author %1").arg(user)},
                        {"dta_create",
                         QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC)
                             .addSecs(i * 1500)
                             .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
                        {"seen_by", i % 2 ? QJsonArray {3} : QJsonArray {}}};
    QJsonArray files;
    QString text;
    switch (i % 12) {
    case 0: // one short line
        text = QStringLiteral("<div data-uid=\"%1\">%2</div>").arg(uid, words(4, i));
        break;
    case 1: // plain text with an address, linkified by the model
        text
            = words(12, i) + QStringLiteral(" https://example.test/t/%1 ").arg(i) + words(6, i + 1);
        break;
    case 2: // long text in several blocks with markup
        text = QStringLiteral("<div data-uid=\"%1a\"><b>%2</b> %3</div><div data-uid=\"%1b\">%4"
                              "</div><div data-uid=\"%1c\"><ul><li>%5</li><li>%6</li></ul></div>")
                   .arg(uid, words(3, i), words(60, i), words(90, i + 2), words(8, i + 3),
                        words(10, i + 4));
        break;
    case 3: // text, picture with a caption, text
        files.append(fileJson(id * 10, 640 + i % 400, 360 + i % 300, false));
        text = QStringLiteral("<div data-uid=\"%1a\">%2</div><div class=\"bu-image-wrapper\" "
                              "data-uid=\"%1b\"><img class=\"bu-image\" data-id=\"%3\" "
                              "src=\"https://files.test/%3.png\"><div class=\"bu-image-comment\">"
                              "%4</div></div><div data-uid=\"%1c\">%5</div>")
                   .arg(uid, words(20, i))
                   .arg(id * 10)
                   .arg(words(5, i + 1), words(14, i + 2));
        break;
    case 4: // a medium paragraph
        text = QStringLiteral("<div data-uid=\"%1\">%2</div>").arg(uid, words(35, i));
        break;
    case 5: // a separator between two texts
        text = QStringLiteral("<div data-uid=\"%1a\">%2</div><div contenteditable=\"false\"><hr />"
                              "</div><div data-uid=\"%1b\">%3</div>")
                   .arg(uid, words(10, i), words(16, i + 1));
        break;
    case 6: // a system note
        object.insert("type", "system");
        text = QStringLiteral("Status changed to %1").arg(words(2, i));
        break;
    case 7: // a video
        files.append(fileJson(id * 10, 1280, 720, false));
        text = QStringLiteral("<div class=\"bu-video-wrapper\" data-uid=\"%1\"><video "
                              "class=\"bu-video\" data-id=\"%2\" src=\"https://files.test/v\">"
                              "</video><div class=\"bu-video-comment\">%3</div></div>")
                   .arg(uid)
                   .arg(id * 10)
                   .arg(words(4, i));
        break;
    case 8: // a voice message after a line
        files.append(fileJson(id * 10, 0, 0, true));
        text = QStringLiteral("<div data-uid=\"%1a\">%2</div><div data-uid=\"%1b\"><a "
                              "class=\"bu-file\" data-id=\"%3\" href=\"https://files.test/a\">"
                              "voice.ogg</a></div>")
                   .arg(uid, words(6, i))
                   .arg(id * 10);
        break;
    case 9: // edited, a picture alone
        object.insert("is_edited", true);
        files.append(fileJson(id * 10, 300 + i % 200, 500, false));
        text = QStringLiteral("<div class=\"bu-image-wrapper\" data-uid=\"%1\"><img "
                              "class=\"bu-image\" data-id=\"%2\" src=\"https://files.test/p\">"
                              "</div>")
                   .arg(uid)
                   .arg(id * 10);
        break;
    case 10: // deleted
        object.insert("is_active", false);
        text = words(5, i);
        break;
    default: // two short blocks with a link
        text = QStringLiteral("<div data-uid=\"%1a\">%2 <a href=\"https://example.test/%3\">"
                              "link</a></div><div data-uid=\"%1b\">%4</div>")
                   .arg(uid, words(8, i))
                   .arg(i)
                   .arg(words(3, i + 5));
        break;
    }
    object.insert("text", text);
    if (!files.isEmpty())
        object.insert("comment_files", files);
    // Every seventh comment with a block uid starred on its first block.
    const int kind = i % 12;
    const bool lettered = kind == 2 || kind == 3 || kind == 5 || kind == 8 || kind == 11;
    const bool single = kind == 0 || kind == 4 || kind == 7 || kind == 9;
    if (i % 7 == 3 && (lettered || single))
        object.insert("sections", QJsonArray {lettered ? uid + QLatin1Char('a') : uid});
    return object;
}

QJsonArray thread()
{
    QJsonArray array;
    for (int i = 0; i < kComments; ++i)
        array.append(commentJson(i));
    return array;
}

QString kindName(int type)
{
    switch (type) {
    case CommentItem::Header:
        return QStringLiteral("header");
    case CommentItem::Text:
        return QStringLiteral("text");
    case CommentItem::Image:
        return QStringLiteral("picture");
    case CommentItem::Video:
        return QStringLiteral("video");
    case CommentItem::Audio:
        return QStringLiteral("voice");
    case CommentItem::Note:
        return QStringLiteral("note");
    case CommentItem::EditorRow:
        return QStringLiteral("editor");
    case CommentItem::TopRow:
        return QStringLiteral("top");
    case CommentItem::Separator:
        return QStringLiteral("separator");
    case CommentItem::Edited:
        return QStringLiteral("edited");
    default:
        return QStringLiteral("other");
    }
}

CommentItem itemAt(const QAbstractItemModel &model, int row)
{
    return model.index(row, 0).data(CommentsModel::ItemRole).value<CommentItem>();
}

// The reference rows: a fixed height each, a white fill and one elided
// line of the row's plain text.
class PlainDelegate : public QStyledItemDelegate
{
public:
    PlainDelegate(QVector<int> heights, QStringList texts, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_heights(std::move(heights))
        , m_texts(std::move(texts))
    { }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        return QSize(columnWidth(), m_heights.value(index.row()));
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        painter->fillRect(option.rect, Qt::white);
        painter->setPen(Qt::black);
        const QString text = option.fontMetrics.elidedText(m_texts.value(index.row()),
                                                           Qt::ElideRight, option.rect.width());
        painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignTop, text);
    }

private:
    QVector<int> m_heights;
    QStringList m_texts;
};

struct Pass
{
    double medianMs = 0;
    double p95Ms = 0;
    double worstMs = 0;
    int frames = 0;
};

struct Passes
{
    Pass wall;
    Pass cpu;
};

double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

Pass summarise(QVector<double> ms)
{
    Pass pass;
    pass.frames = ms.size();
    if (ms.isEmpty())
        return pass;
    std::sort(ms.begin(), ms.end());
    const int n = ms.size();
    pass.medianMs = n % 2 ? ms.at(n / 2) : (ms.at(n / 2 - 1) + ms.at(n / 2)) / 2;
    pass.p95Ms = ms.at(qMax(0, int(std::ceil(0.95 * n)) - 1));
    pass.worstMs = ms.last();
    return pass;
}

EventProbe *probe = nullptr;

struct ProbedFrame
{
    qint64 fromNs = 0;
    qint64 toNs = 0;
    double wallMs = 0;
    double cpuMs = 0;
    double scrollCpuMs = 0; // the scroll bar's move
    double repaintCpuMs = 0; // the viewport's repaint
    int value = 0;
};

// The frames over 16 ms of a pass and the one with the most CPU time, with
// the events that ran in them and the CPU time of the scroll bar's move and
// of the viewport's repaint, which are called directly.
void printFrames(const char *pass, const QVector<ProbedFrame> &frames)
{
    if (frames.isEmpty())
        return;
    QVector<ProbedFrame> slow;
    for (const ProbedFrame &frame : frames) {
        if (frame.wallMs > 16)
            slow.append(frame);
    }
    const ProbedFrame busiest = *std::max_element(
        frames.cbegin(), frames.cend(),
        [](const ProbedFrame &a, const ProbedFrame &b) { return a.cpuMs < b.cpuMs; });
    if (std::none_of(slow.cbegin(), slow.cend(),
                     [&](const ProbedFrame &f) { return f.value == busiest.value; }))
        slow.append(busiest);
    for (const ProbedFrame &frame : qAsConst(slow)) {
        std::fprintf(
            stderr, "%s frame at %d px: wall %.2f ms, cpu %.2f ms (scroll %.2f, repaint %.2f)\n",
            pass, frame.value, frame.wallMs, frame.cpuMs, frame.scrollCpuMs, frame.repaintCpuMs);
        probe->print(stderr, frame.fromNs, frame.toNs, 300000);
    }
}

// One pass from the top to the bottom; the top frame counts too.
Passes scrollPass(QAbstractItemView &view, int step, const char *name)
{
    QVector<ProbedFrame> probed;
    if (probe)
        probe->clear();
    QScrollBar *bar = view.verticalScrollBar();
    bar->setValue(0);
    QCoreApplication::processEvents();
    QVector<double> frames;
    QVector<double> cpuFrames;
    QElapsedTimer timer;
    for (int value = 0;; value = qMin(value + step, bar->maximum())) {
        const double cpuStart = threadCpuMs();
        const qint64 probeStart = probe ? probe->nowNs() : 0;
        timer.start();
        bar->setValue(value);
        const double cpuScrolled = probe ? threadCpuMs() : 0;
        view.viewport()->repaint();
        const double cpuRepainted = probe ? threadCpuMs() : 0;
        QCoreApplication::processEvents();
        frames.append(double(timer.nsecsElapsed()) / 1e6);
        cpuFrames.append(threadCpuMs() - cpuStart);
        if (probe)
            probed.append({probeStart, probe->nowNs(), frames.last(), cpuFrames.last(),
                           cpuScrolled - cpuStart, cpuRepainted - cpuScrolled, value});
        if (value >= bar->maximum())
            break;
    }
    if (probe)
        printFrames(name, probed);
    return {summarise(frames), summarise(cpuFrames)};
}

int fail(const QString &message)
{
    std::fprintf(stderr, "bench_commentsscroll: %s\n", qPrintable(message));
    return 1;
}

// Runs one side and prints its figures as one "side" line for the parent.
int runSide(const QString &side, int step)
{
    Globals::instance().options()->currentUser().setId(kMe);
    EntityCollection comments(newComment);
    CommentsModel model(&comments);
    comments.setFromJsonArray(thread());
    const int rows = model.rowCount();

    std::map<QString, int> kinds;
    for (int row = 0; row < rows; ++row)
        ++kinds[kindName(itemAt(model, row).type)];
    QStringList kindList;
    for (const auto &kind : kinds)
        kindList << QStringLiteral("%1=%2").arg(kind.first).arg(kind.second);

    const QSize windowSize(columnWidth() + scaledPx(60), kViewHeight);
    CommentsView commentsView;
    QListView plainView;
    CommentItemCacheDelegate *delegate = nullptr;
    QAbstractItemView *view = nullptr;
    if (side == QLatin1String("comments")) {
        commentsView.setModel(&model);
        delegate = new CommentItemCacheDelegate(&commentsView);
        commentsView.setItemDelegate(delegate);
        view = &commentsView;
    } else {
        // The heights the comments delegate gives the same rows, measured
        // by one that is gone before the reference shows.
        QVector<int> heights;
        QStringList texts;
        {
            CommentsView measuring;
            CommentItemCacheDelegate sizes(&measuring);
            QStyleOptionViewItem option;
            option.initFrom(&measuring);
            for (int row = 0; row < rows; ++row) {
                const QModelIndex index = model.index(row, 0);
                heights.append(sizes.sizeHint(option, index).height());
                const CommentItem item = itemAt(model, row);
                texts.append(html::SafeTextDocument::plainText(item.html).simplified());
            }
        }
        plainView.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        plainView.setSelectionMode(QAbstractItemView::NoSelection);
        plainView.setModel(&model);
        plainView.setItemDelegate(new PlainDelegate(heights, texts, &plainView));
        view = &plainView;
    }
    view->resize(windowSize);
    view->show();
    for (int i = 0; i < 50 && !view->isVisible(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();
    const int contentHeight = view->verticalScrollBar()->maximum() + view->viewport()->height();
    const ProcessMemory loaded = processMemory();

    if (delegate)
        delegate->clearCache();
    QPixmapCache::clear();
    if (probe)
        probe->arm(true);
    const Passes coldPasses = scrollPass(*view, step, "cold");
    const Passes warmPasses = scrollPass(*view, step, "warm");
    if (probe)
        probe->arm(false);
    const Pass &cold = coldPasses.wall;
    const Pass &warm = warmPasses.wall;
    const ProcessMemory after = processMemory();

    int cachedRows = 0;
    for (int row = 0; delegate && row < rows; ++row)
        cachedRows += delegate->hasRowPixmap(row) ? 1 : 0;
    std::printf("side %s rows %d height %d platform %s kinds %s\n", qPrintable(side), rows,
                contentHeight, qPrintable(QGuiApplication::platformName()),
                qPrintable(kindList.join(QLatin1Char(','))));
    std::printf("side %s cold %.3f %.3f %.3f %d warm %.3f %.3f %.3f %d memory %.1f %.1f %.1f "
                "pixmaps %d %.1f cpu %.3f %.3f %.3f %.3f %.3f %.3f\n",
                qPrintable(side), cold.medianMs, cold.p95Ms, cold.worstMs, cold.frames,
                warm.medianMs, warm.p95Ms, warm.worstMs, warm.frames, loaded.rssMiB, after.rssMiB,
                after.hwmMiB, cachedRows,
                delegate ? double(delegate->rowPixmapBytes()) / (1024.0 * 1024.0) : 0.0,
                coldPasses.cpu.medianMs, coldPasses.cpu.p95Ms, coldPasses.cpu.worstMs,
                warmPasses.cpu.medianMs, warmPasses.cpu.p95Ms, warmPasses.cpu.worstMs);
    return 0;
}

struct SideFigures
{
    QStringList info;
    QStringList figures;
};

bool runChild(const QString &program, const QString &side, int step, bool probing, SideFigures &out)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments {QStringLiteral("--side"), side, QStringLiteral("--step"),
                           QString::number(step)};
    if (probing)
        arguments << QStringLiteral("--probe") << QStringLiteral("1");
    child.start(program, arguments);
    if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit
        || child.exitCode() != 0)
        return false;
    const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines) {
        const QStringList fields = QString::fromUtf8(line).split(QLatin1Char(' '));
        if (fields.size() > 3 && fields.at(0) == QLatin1String("side")) {
            if (fields.at(2) == QLatin1String("rows"))
                out.info = fields;
            else
                out.figures = fields;
        }
    }
    return out.info.size() >= 10 && out.figures.size() >= 26;
}

double ratio(double a, double b)
{
    return b > 0 ? a / b : 0;
}

void printRow(const char *name, const QVector<double> &comments, const QVector<double> &plain)
{
    QVector<double> ratios;
    for (int i = 0; i < comments.size() && i < plain.size(); ++i)
        ratios << ratio(comments.at(i), plain.at(i));
    const Spread c = spreadOf(comments);
    const Spread p = spreadOf(plain);
    const Spread r = spreadOf(ratios);
    std::printf("%-20s %7.2f %7.2f %7.2f | %7.2f %7.2f %7.2f | %5.2f %5.2f %5.2f\n", name, c.min,
                c.median, c.max, p.min, p.median, p.max, r.min, r.median, r.max);
}

int runBoth(const QString &program, int step, int rounds, bool probing)
{
    QVector<SideFigures> comments;
    QVector<SideFigures> plain;
    for (int round = 0; round < rounds; ++round) {
        SideFigures c;
        SideFigures p;
        if (!runChild(program, QStringLiteral("comments"), step, probing, c))
            return fail(QStringLiteral("the comments side failed"));
        if (!runChild(program, QStringLiteral("plain"), step, probing, p))
            return fail(QStringLiteral("the plain side failed"));
        if (p.info.at(3) != c.info.at(3) || p.info.at(5) != c.info.at(5))
            return fail(QStringLiteral("the two sides differ in rows or height"));
        std::printf("round %d: worst frame cold %.2f / %.2f ms, warm %.2f / %.2f ms "
                    "(comments / plain)\n",
                    round, c.figures.at(5).toDouble(), p.figures.at(5).toDouble(),
                    c.figures.at(10).toDouble(), p.figures.at(10).toDouble());
        comments << c;
        plain << p;
    }
    const SideFigures &first = comments.first();
    std::printf("\n%d comments, %s rows, %s px of content, step %d px, platform %s, %d rounds\n",
                kComments, qPrintable(first.info.at(3)), qPrintable(first.info.at(5)), step,
                qPrintable(first.info.at(7)), rounds);
    std::printf("rows by kind: %s\n", qPrintable(first.info.at(9)));

    const auto column = [](const QVector<SideFigures> &sides, int at) {
        QVector<double> values;
        for (const SideFigures &side : sides)
            values << side.figures.at(at).toDouble();
        return values;
    };
    std::printf("\n%-20s %23s | %23s | %17s\n", "", "comments: min med max", "plain: min med max",
                "ratio: min med max");
    const char *const names[] = {"median", "p95", "worst"};
    for (int pass = 0; pass < 2; ++pass) {
        const int base = 3 + pass * 5;
        for (int k = 0; k < 3; ++k) {
            const QString name = QStringLiteral("%1 %2 (ms)").arg(pass ? "warm" : "cold", names[k]);
            printRow(qPrintable(name), column(comments, base + k), column(plain, base + k));
        }
    }
    for (int pass = 0; pass < 2; ++pass) {
        const int base = 20 + pass * 3;
        for (int k = 0; k < 3; ++k) {
            const QString name = QStringLiteral("%1 %2 CPU").arg(pass ? "warm" : "cold", names[k]);
            printRow(qPrintable(name), column(comments, base + k), column(plain, base + k));
        }
    }
    std::printf("(CPU: the GUI thread's CPU time per frame, in ms)\n");
    std::printf("frames per pass: %d\n", int(first.figures.at(6).toDouble()));
    const char *const memoryNames[] = {"VmRSS load (MiB)", "VmRSS scroll (MiB)", "VmHWM (MiB)"};
    for (int k = 0; k < 3; ++k)
        printRow(memoryNames[k], column(comments, 13 + k), column(plain, 13 + k));
    std::printf("\nrow pixmaps kept after the scroll: %d rows, %.1f MiB (budget %d MiB)\n",
                int(first.figures.at(17).toDouble()), first.figures.at(18).toDouble(),
                CommentItemCacheDelegate::RowPixmapBudgetBytes / (1024 * 1024));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    EventProbe app(argc, argv);
    QString side;
    int step = 120;
    int rounds = 5;
    bool probing = false;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--side"))
            side = args.at(i + 1);
        else if (args.at(i) == QLatin1String("--step"))
            step = qMax(1, args.at(i + 1).toInt());
        else if (args.at(i) == QLatin1String("--rounds"))
            rounds = qMax(1, args.at(i + 1).toInt());
        else if (args.at(i) == QLatin1String("--probe"))
            probing = args.at(i + 1) == QLatin1String("1");
        else
            return fail(QStringLiteral("unknown argument ") + args.at(i));
    }
    if (side.isEmpty())
        return runBoth(QCoreApplication::applicationFilePath(), step, rounds, probing);
    if (side != QLatin1String("comments") && side != QLatin1String("plain"))
        return fail(QStringLiteral("--side is comments or plain"));

    for (const char *file : {":/assets/fonts/tavo-font.ttf", ":/assets/fonts/OpenSans-Regular.ttf"})
        QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(15);
    QApplication::setFont(font);
    baseFontPixelSize = 15;
    buildUiMetrics(100);
    if (probing)
        probe = &app;
    return runSide(side, step);
}
