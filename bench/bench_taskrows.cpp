// What painting the task list costs: 1,000 task rows through the task row
// painter (each card rendered through its widget tree, then the cached
// image), side by side with a plain QStyledItemDelegate drawing the same
// texts in the same row sizes. Also prints the card cache's memory for one
// page of 20 tasks at device pixel ratio 1 and 2.

#include "entities/entitycollection.h"
#include "entities/ticket.h"
#include "tasks/hoveringlistview.h"
#include "tasks/requests/ticketsapi.h"
#include "tasks/ticketitemdelegate.h"
#include "tasks/ticketsmodel.h"
#include "widgets/uimetrics.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int kRows = 1000;

QJsonArray tasks(int count)
{
    QJsonArray array;
    for (int i = 0; i < count; ++i) {
        array.append(QJsonObject {
            {"id", 1000 + i},
            {"number", 100 + i},
            {"name", QStringLiteral("Backlog item %1").arg(i)},
            {"tag1", i % 3 == 0 ? "Frontend" : ""},
            {"description", QStringLiteral("Details of item %1 over\na second line").arg(i)},
            {"priority_weight", 22 + i % 5},
            {"id_assigned_user", i % 2 == 0 ? 101 : -1},
            {"assignee_name", i % 2 == 0 ? "Ada Example" : ""},
            {"author_name", "Bob Sample"},
            {"dta_create", "2024-03-05 10:00:00"},
            {"spent_time", i * 37},
            {"unread_events", i % 5},
            {"is_starred", i % 7 == 0},
        });
    }
    return array;
}

// The task list of the program over a collection of count tasks.
struct TaskList
{
    explicit TaskList(int count)
        : collection(newTicket)
        , api(&collection)
        , model(&collection, &api)
        , delegate(&view)
    {
        collection.setFromJsonArray(tasks(count));
        view.setModel(&model);
        view.setItemDelegate(&delegate);
    }

    QModelIndex task(int i) const { return model.index(TicketsModel::LeadingRows + i, 0); }

    EntityCollection collection;
    TicketsAPI api;
    TicketsModel model;
    HoveringListView view;
    TicketItemDelegate delegate;
};

// The same texts as plain rows for the reference delegate.
QStandardItemModel *plainRows(TaskList &list)
{
    auto *model = new QStandardItemModel;
    for (int i = 0; i < kRows; ++i) {
        const Ticket *ticket = list.task(i).data(TicketsModel::TicketRole).value<Ticket *>();
        model->appendRow(
            new QStandardItem(QStringLiteral("%1. %2 %3\n%4\n%5 by %6  %7")
                                  .arg(ticket->number())
                                  .arg(ticket->tag1(), ticket->name(), ticket->description(),
                                       ticket->dtaCreate().toString(), ticket->authorName(),
                                       ticket->assigneeName())));
    }
    return model;
}

QStyleOptionViewItem rowOption(const QWidget &view, int height)
{
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.rect = QRect(0, 0, TicketCard::imageWidth(), height);
    return option;
}

// Cold: every card rendered once; warm: the cached images drawn.
void taskRows(benchmark::State &state, bool warm)
{
    TaskList list(kRows);
    QImage target(TicketCard::imageWidth(), 200, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    const int height = list.delegate.sizeHint(QStyleOptionViewItem(), list.task(0)).height();
    const QStyleOptionViewItem option = rowOption(list.view, height);
    for (int i = 0; warm && i < 20; ++i)
        list.delegate.paint(&painter, option, list.task(i));
    for (auto _ : state) {
        if (!warm)
            list.delegate.clearCaches();
        for (int i = 0; i < kRows; ++i)
            list.delegate.paint(&painter, option, list.task(i % (warm ? 20 : kRows)));
    }
    state.counters["time_per_row"] = benchmark::Counter(
        double(kRows) * state.iterations(),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

void plainDelegate(benchmark::State &state)
{
    TaskList list(kRows);
    QScopedPointer<QStandardItemModel> model(plainRows(list));
    QStyledItemDelegate delegate;
    QImage target(TicketCard::imageWidth(), 200, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    const int height = list.delegate.sizeHint(QStyleOptionViewItem(), list.task(0)).height();
    const QStyleOptionViewItem option = rowOption(list.view, height);
    for (auto _ : state) {
        for (int i = 0; i < kRows; ++i)
            delegate.paint(&painter, option, model->index(i, 0));
    }
    state.counters["time_per_row"] = benchmark::Counter(
        double(kRows) * state.iterations(),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

void printPageMemory()
{
    for (qreal ratio : {1.0, 2.0}) {
        TaskList list(20);
        QImage target(TicketCard::imageWidth() * int(ratio), 200,
                      QImage::Format_ARGB32_Premultiplied);
        target.setDevicePixelRatio(ratio);
        QPainter painter(&target);
        const int height = list.delegate.sizeHint(QStyleOptionViewItem(), list.task(0)).height();
        list.delegate.clearCaches();
        for (int i = 0; i < 20; ++i)
            list.delegate.paint(&painter, rowOption(list.view, height), list.task(i));
        std::printf("card cache, one page of 20 at ratio %.0f: %d images, %.1f MiB "
                    "(plain images; hovered ones add one image per hovered row)\n",
                    ratio, list.delegate.cachedImageCount(),
                    double(list.delegate.cachedImageBytes()) / (1024.0 * 1024.0));
    }
}

} // namespace

BENCHMARK_CAPTURE(taskRows, rendered, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(taskRows, cached, true)->Unit(benchmark::kMillisecond);
BENCHMARK(plainDelegate)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(15);
    QApplication::setFont(font);
    baseFontPixelSize = 15;
    buildUiMetrics(100);
    printPageMemory();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
