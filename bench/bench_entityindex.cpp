// What a reply that names every task costs to apply: the unread counts of n
// tasks written into a collection of n tasks, each looked up by a scan of the
// collection (entityById) against one hash index built for the reply.

#include "entities/entitycollection.h"
#include "entities/entityindex.h"
#include "entities/ticket.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>

#include <benchmark/benchmark.h>

namespace {

// n tasks with ids 1000 .. 1000 + n - 1, and a reply naming each once, in
// an order unrelated to the rows.
struct Fixture
{
    explicit Fixture(int n)
        : tickets(newTicket)
    {
        QJsonArray array;
        for (int i = 0; i < n; ++i)
            array.append(QJsonObject {{"id", 1000 + i}});
        tickets.setFromJsonArray(array);
        for (int i = 0; i < n; ++i)
            ids.append(1000 + (i * 7919) % n);
    }
    EntityCollection tickets;
    QVector<int> ids;
};

void applyCounts(benchmark::State &state, bool indexed)
{
    Fixture fixture(int(state.range(0)));
    int count = 0;
    for (auto _ : state) {
        ++count;
        if (indexed) {
            const EntityIndex index(fixture.tickets);
            for (int id : fixture.ids)
                index.find<Ticket>(id)->setUnreadEvents(count);
        } else {
            for (int id : fixture.ids)
                qobject_cast<Ticket *>(fixture.tickets.entityById(id))->setUnreadEvents(count);
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK_CAPTURE(applyCounts, scan, false)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(applyCounts, index, true)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
