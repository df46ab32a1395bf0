// Other people's comments that cost a lot to show.
//
// rowsOfOneComment: thousands of links; the rows of one comment made (link
// finding, the safe HTML and its link records) and laid out at the view's
// width, on the GUI thread as the comments page does it. The peer in the
// same run is a comment of the same length without a single address. "ms"
// is the time of one comment: the window stands still that long; "rows ms"
// the part of it that makes the rows; "more ms" the first click on "Show
// more" (rows made again and laid out), "more@10 ms" the tenth. Min, median
// and max over the rounds.
//
// pictureMemory: a comment picture of a few hundred kilobytes that stands
// for 100 million pixels (made here as a PNG of 10000 x 10000 black RGB
// pixels), decoded as the program does it and, as the peer, decoded whole
// by QPixmap. "MiB" is the resident memory after the decode.

#include "benchspread.h"
#include "comments/commentitem.h"
#include "comments/commentrowgeometry.h"
#include "comments/commentsmodel.h"
#include "entities/comment.h"
#include "entities/entitycollection.h"
#include "entities/imagedownloader.h"
#include "widgets/uimetrics.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <fstream>
#include <string>

namespace {

// 0: addresses as anchors, 1: bare addresses, 2: plain words of the same
// length.
QString commentText(int kind, int count)
{
    QString text = QStringLiteral("<p>");
    for (int i = 0; i < count; ++i) {
        const QString address
            = QStringLiteral("https://example.test/p/%1").arg(i, 5, 10, QLatin1Char('0'));
        if (kind == 0)
            text += QStringLiteral("<a href=\"%1\">%1</a> ").arg(address);
        else if (kind == 1)
            text += address + QLatin1Char(' ');
        else
            text += QString(address.size(), QLatin1Char('w')) + QLatin1Char(' ');
    }
    return text + QStringLiteral("</p>");
}

// The text rows' heights at the view's width, as the view asks for them.
int layOut(const CommentsModel &model, const QFont &font)
{
    int height = 0;
    for (int row = 0; row < model.rowCount(); ++row) {
        const auto item = model.index(row).data(CommentsModel::ItemRole).value<CommentItem>();
        if (!item.html.isEmpty())
            height += CommentRowGeometry::rowTextHeight(item.html, 600, font);
    }
    return height;
}

CommentItem showMoreRow(const CommentsModel &model)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        const auto item = model.index(row).data(CommentsModel::ItemRole).value<CommentItem>();
        if (item.showsMore)
            return item;
    }
    return CommentItem();
}

void setSpread(benchmark::State &state, const char *name, const QVector<double> &values)
{
    const Spread spread = spreadOf(values);
    state.counters[std::string(name) + " min"] = spread.min;
    state.counters[std::string(name) + " med"] = spread.median;
    state.counters[std::string(name) + " max"] = spread.max;
}

void rowsOfOneComment(benchmark::State &state)
{
    const int kind = int(state.range(0));
    const int count = int(state.range(1));
    const QJsonObject json {
        {"id", 1}, {"id_user", 7}, {"is_active", true}, {"text", commentText(kind, count)}};
    QFont font;
    font.setPixelSize(15);
    QVector<double> total;
    QVector<double> rows;
    QVector<double> more;
    QVector<double> tenth;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        EntityCollection collection(newComment);
        CommentsModel model(&collection);
        collection.setFromJsonArray(QJsonArray {json});
        rows << clock.nsecsElapsed() / 1e6;
        benchmark::DoNotOptimize(layOut(model, font));
        total << clock.nsecsElapsed() / 1e6;
        // A click on "Show more": the comment's rows made again, longer,
        // and laid out.
        for (int click = 1; click <= 10; ++click) {
            const CommentItem item = showMoreRow(model);
            if (!item.comment)
                break;
            clock.restart();
            model.showMore(item);
            benchmark::DoNotOptimize(layOut(model, font));
            if (click == 1)
                more << clock.nsecsElapsed() / 1e6;
            else if (click == 10)
                tenth << clock.nsecsElapsed() / 1e6;
        }
    }
    setSpread(state, "ms", total);
    setSpread(state, "rows ms", rows);
    setSpread(state, "more ms", more);
    setSpread(state, "more@10 ms", tenth);
    static const char *names[] = {"anchors", "bare addresses", "no address (peer)"};
    state.SetLabel(names[kind]);
}

QByteArray chunk(const char *type, const QByteArray &data)
{
    QByteArray out;
    const quint32 length = quint32(data.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((length >> shift) & 0xff));
    const QByteArray body = QByteArray(type) + data;
    out += body;
    const quint32 crc
        = quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size())));
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((crc >> shift) & 0xff));
    return out;
}

// A PNG of side x side black RGB pixels, compressed row by row.
QByteArray blackPng(int side)
{
    QByteArray header;
    for (int value : {side, side})
        for (int shift = 24; shift >= 0; shift -= 8)
            header.append(char((value >> shift) & 0xff));
    header += QByteArray("\x08\x02\x00\x00\x00", 5);
    z_stream zs {};
    deflateInit(&zs, 9);
    const QByteArray row(1 + 3 * side, 0);
    QByteArray compressed;
    QByteArray buffer(1 << 16, 0);
    for (int y = 0; y <= side; ++y) {
        const bool last = y == side;
        zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(row.constData()));
        zs.avail_in = last ? 0 : uInt(row.size());
        do {
            zs.next_out = reinterpret_cast<Bytef *>(buffer.data());
            zs.avail_out = uInt(buffer.size());
            deflate(&zs, last ? Z_FINISH : Z_NO_FLUSH);
            compressed.append(buffer.constData(), buffer.size() - int(zs.avail_out));
        } while (zs.avail_out == 0);
    }
    deflateEnd(&zs);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", compressed)
        + chunk("IEND", QByteArray());
}

double residentMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return -1;
}

void pictureMemory(benchmark::State &state)
{
    static const QByteArray png = blackPng(10000);
    const bool peer = state.range(0) == 1;
    double after = 0;
    bool decoded = false;
    for (auto _ : state) {
        const QPixmap pixmap = peer ? [] {
            QPixmap whole;
            whole.loadFromData(png);
            return whole;
        }()
                                    : ImageDownloader::decodePicture(png, QStringLiteral("bench"));
        after = residentMiB();
        decoded = !pixmap.isNull();
    }
    state.counters["MiB"] = after;
    state.counters["KiB of PNG"] = png.size() / 1024.0;
    state.counters["decoded"] = decoded ? 1 : 0;
    state.SetLabel(peer ? "decoded whole (peer)" : "as the program decodes it");
}

} // namespace

BENCHMARK(pictureMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK(rowsOfOneComment)
    ->ArgsProduct({{0, 1, 2}, {500, 5000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    buildUiMetrics();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
