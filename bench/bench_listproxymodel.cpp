// What typing into the task-name field costs with a few hundred tags: the
// folded grid resets on every change of its source (a new prefix, a tag
// added one by one). Side by side: the same source under a
// QIdentityProxyModel, which passes row insertions on as row insertions.
// Both with a table view attached, as the completer's pop-up has one.

#include "widgets/listproxymodel.h"

#include <QApplication>
#include <QCompleter>
#include <QIdentityProxyModel>
#include <QStringListModel>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

QStringList tags(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("tag %1 %2").arg(QChar('a' + i % 26)).arg(i);
    return list;
}

std::unique_ptr<QAbstractItemModel> proxyOver(QAbstractItemModel *source, bool folded)
{
    if (folded) {
        auto grid = std::make_unique<ListProxyModel>(5);
        grid->setSourceModel(source);
        return grid;
    }
    auto identity = std::make_unique<QIdentityProxyModel>();
    identity->setSourceModel(source);
    return identity;
}

// Tags added one at a time to the source, as many rows as the argument.
void insertOneByOne(benchmark::State &state, bool folded)
{
    const QStringList names = tags(int(state.range(0)));
    for (auto _ : state) {
        QStringListModel source;
        auto proxy = proxyOver(&source, folded);
        QTableView view;
        view.setModel(proxy.get());
        for (const QString &name : names) {
            const int row = source.rowCount();
            source.insertRows(row, 1);
            source.setData(source.index(row), name);
        }
        benchmark::DoNotOptimize(view.model()->columnCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Typing "tag a 1" key by key: every prefix refilters the tag names.
void typePrefix(benchmark::State &state, bool folded)
{
    QStringListModel names(tags(int(state.range(0))));
    QCompleter filter(&names);
    filter.setCaseSensitivity(Qt::CaseInsensitive);
    auto proxy = proxyOver(filter.completionModel(), folded);
    QTableView view;
    view.setModel(proxy.get());
    const QString typed = QStringLiteral("tag a 1");
    for (auto _ : state) {
        for (int i = 1; i <= typed.size(); ++i)
            filter.setCompletionPrefix(typed.left(i));
        filter.setCompletionPrefix(QString());
        benchmark::DoNotOptimize(view.model()->rowCount());
    }
}

} // namespace

BENCHMARK_CAPTURE(insertOneByOne, folded, true)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(insertOneByOne, identity, false)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(typePrefix, folded, true)->Arg(300)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(typePrefix, identity, false)->Arg(300)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
