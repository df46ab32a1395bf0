// What scrolling a long comment list costs: 1,000 comments of mixed kinds
// (headers, short and long texts, links, notes, separators, "edited" marks,
// replies, pictures) in the comments view, scrolled from top to bottom in
// steps of 120 pixels with one synchronous repaint per step; first with
// empty row caches (cold), then again (warm). Beside it, in the same run, a
// plain QListView with as many rows of the same heights showing the rows'
// plain text. Prints the median and 95th percentile time per frame, their
// ratio to the plain list, and the resident memory after the scrolls. The
// row pixmaps are held to their byte budget, so a second full pass renders
// again what the first one pushed out; the last pass scrolls over rows the
// budget still holds.

#include "comments/commentdelegate.h"
#include "comments/commentitem.h"
#include "comments/commentsview.h"
#include "core/globals.h"
#include "core/options.h"
#include "entities/user.h"
#include "entities/comment.h"
#include "entities/commentfile.h"
#include "widgets/formmetrics.h"
#include "widgets/uimetrics.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QListView>
#include <QPixmap>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kComments = 1000;
constexpr int kStep = 120;
const QSize kViewSize(1100, 800);

QString words(int count, int seed)
{
    static const QStringList pool {"the", "build", "passes", "again", "after", "we",
                                   "moved", "review", "notes", "into", "a", "single",
                                   "page", "with", "links", "and", "pictures"};
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << pool.at((seed * 7 + i * 3) % pool.size());
    return out.join(QLatin1Char(' '));
}

struct CommentList
{
    CommentList()
    {
        auto append = [this](Comment *comment, int type, const QString &html, bool ends) {
            CommentItem item;
            item.comment = comment;
            item.type = type;
            item.html = html;
            item.rowKey = QString::number(comment->id()) + QLatin1Char('/') + QString::number(model.rowCount());
            item.endsTextRun = ends;
            if (type == CommentItem::Image)
                item.file = qobject_cast<CommentFile *>(comment->commentFiles()->constList().value(0));
            auto *cell = new QStandardItem;
            cell->setData(QVariant::fromValue(item), Qt::UserRole);
            model.appendRow(cell);
        };
        Comment *previous = nullptr;
        for (int i = 0; i < kComments; ++i) {
            QJsonObject object {{"id", i + 1},
                                {"id_user", 100 + i % 3},
                                {"depth", 1 + (i % 7 == 3 ? 1 : 0) + (i % 11 == 5 ? 1 : 0)},
                                {"is_read", i % 9 != 0},
                                {"is_active", true},
                                {"is_edited", i % 13 == 0},
                                {"type", i % 17 == 0 ? "system" : "simple"},
                                {"author_name", QStringLiteral("Person %1").arg(i % 3)},
                                {"dta_create", "2024-03-05 10:00:00"}};
            if (i % 10 == 4) {
                const QJsonObject sizes {{"w", 640}, {"h", 400}};
                const QJsonObject file {{"url", "https://f.test/x.png"}, {"sizes", sizes}};
                const QJsonObject info {{"file", file}};
                object.insert("comment_files",
                              QJsonArray {QJsonObject {{"id", 5000 + i}, {"info", info}}});
            }
            auto *comment = new Comment(&owner);
            comment->fromJson(object);
            if (i % 10 == 4) {
                // The picture is there already: no download in the measurement.
                QPixmap picture(640, 400);
                picture.fill(QColor(40 + i % 200, 90, 160));
                qobject_cast<CommentFile *>(comment->commentFiles()->constList().first())
                    ->setThumbnail(picture);
            }
            if (model.rowCount() == 0)
                append(comment, CommentItem::TopRow, QString(), false);
            if (!previous || previous->idUser() != comment->idUser()
                || previous->depth() != comment->depth())
                append(comment, CommentItem::Header, QString(), false);
            if (comment->type() == Comment::System) {
                append(comment, CommentItem::Note, "<div style='color:green;font-style: italic;'>Status changed</div>", true);
            } else {
                append(comment, CommentItem::Text,
                       QStringLiteral("<div>%1 <a href=\"https://a.test/%2\">link %2</a></div>")
                           .arg(words(4 + (i * 13) % 60, i)).arg(i), i % 10 != 4 && i % 8 != 2);
                if (i % 8 == 2) {
                    append(comment, CommentItem::Separator, QString(), false);
                    append(comment, CommentItem::Text, "<div>" + words(12, i + 1) + "</div>", true);
                }
                if (i % 10 == 4)
                    append(comment, CommentItem::Image, QString(), true);
                if (comment->isEdited())
                    append(comment, CommentItem::Edited, "<div style='color:gray;'>edited</div>", true);
            }
            previous = comment;
        }
        append(previous, CommentItem::EditorRow, QString(), false);
    }

    QObject owner;
    QStandardItemModel model;
};

struct Frames
{
    std::vector<double> ms;
    double median() { return at(0.5); }
    double p95() { return at(0.95); }
    double at(double q)
    {
        std::sort(ms.begin(), ms.end());
        return ms.empty() ? 0 : ms[std::min(ms.size() - 1, size_t(q * double(ms.size())))];
    }
};

// From `from` pixels above the end (all of it with -1) down to the end.
Frames scroll(QAbstractItemView &view, int from = -1)
{
    Frames frames;
    QScrollBar *bar = view.verticalScrollBar();
    const int start = from < 0 ? 0 : qMax(0, bar->maximum() - from);
    bar->setValue(start);
    view.viewport()->repaint();
    QElapsedTimer timer;
    for (int value = start; value <= bar->maximum(); value += kStep) {
        bar->setValue(value);
        timer.start();
        view.viewport()->repaint();
        frames.ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return frames;
}

double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

void report(const char *what, Frames frames, double reference)
{
    const double median = frames.median();
    std::printf("%-34s frames %4zu  median %7.3f ms  p95 %7.3f ms  median / plain list %5.2f\n",
                what, frames.ms.size(), median, frames.p95(),
                reference > 0 ? median / reference : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(15);
    QApplication::setFont(font);
    baseFontPixelSize = 15;
    buildUiMetrics(100);
    // The signed-in user, as the program has it before any comment shows.
    Globals::instance().options()->currentUser().setId(100);

    CommentList list;
    const double before = residentMiB();

    // The plain list: the same number of rows and the same heights.
    CommentsView view;
    auto *delegate = new CommentItemCacheDelegate(&view);
    view.setModel(&list.model);
    view.setItemDelegate(delegate);
    view.resize(kViewSize);
    view.show();
    QStandardItemModel plainModel;
    QStyleOptionViewItem option;
    option.initFrom(&view);
    for (int row = 0; row < list.model.rowCount(); ++row) {
        const QModelIndex index = list.model.index(row, 0);
        const CommentItem item = index.data(Qt::UserRole).value<CommentItem>();
        QTextDocument text;
        text.setHtml(item.html);
        auto *cell = new QStandardItem(text.toPlainText());
        cell->setSizeHint(delegate->sizeHint(option, index));
        plainModel.appendRow(cell);
    }
    QListView plain;
    plain.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    plain.setUniformItemSizes(false);
    plain.setModel(&plainModel);
    plain.resize(kViewSize);
    plain.show();
    QApplication::processEvents();

    const Frames plainCold = scroll(plain);
    Frames plainWarm = scroll(plain);
    delegate->clearCache();
    view.doItemsLayout();
    const Frames cold = scroll(view);
    Frames warm = scroll(view);
    // The last 8,000 pixels again: rows the byte budget still holds.
    Frames held = scroll(view, 8000);
    const double after = residentMiB();

    std::printf("%d comments, %d rows, %d px per step, view %dx%d\n", kComments,
                list.model.rowCount(), kStep, kViewSize.width(), kViewSize.height());
    const double reference = plainWarm.median();
    report("plain QListView, first pass", plainCold, reference);
    report("plain QListView, second pass", plainWarm, reference);
    report("comments view, cold caches", cold, reference);
    report("comments view, second full pass", warm, reference);
    report("comments view, last 8000 px again", held, reference);
    std::printf("row pixmaps after the scrolls: %.1f MiB\n",
                delegate->rowPixmapBytes() / (1024.0 * 1024.0));
    std::printf("resident memory: %.1f MiB before the views, %.1f MiB after the scrolls\n",
                before, after);
    return 0;
}
