#include "ticketcategorytableview.h"

#include "widgets/uimetrics.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollBar>

#include <functional>

namespace {

// Resizes of the table fix its width instead of laying it out again.
class WidthFilter : public QObject
{
public:
    WidthFilter(TicketCategoryTableView *table, std::function<void()> fit)
        : QObject(table)
        , m_fit(std::move(fit))
    { }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Resize)
            return false;
        m_fit();
        return true;
    }

private:
    std::function<void()> m_fit;
};

} // namespace

int TicketCategoryTableView::cellWidth()
{
    return (contentWidth - px10) / 3;
}

TicketCategoryTableView::TicketCategoryTableView(QWidget *parent)
    : QTableView(parent)
{
    setShowGrid(false);
    setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setFixedWidth(0);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setCornerButtonEnabled(false);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(false);
    verticalHeader()->setStretchLastSection(false);
    // Cells take the size their painter asks for, one tag cell each.
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setSelectionMode(QAbstractItemView::SingleSelection);
    installEventFilter(new WidthFilter(this, [this] { fitWidth(); }));
}

void TicketCategoryTableView::setModel(QAbstractItemModel *model)
{
    if (model == this->model())
        return;
    for (const QMetaObject::Connection &connection : qAsConst(m_modelConnections))
        disconnect(connection);
    m_modelConnections.clear();
    QTableView::setModel(model);
    if (!model)
        return;
    const auto fit = [this] {
        fitWidth();
    };
    m_modelConnections << connect(model, &QAbstractItemModel::modelReset, this, fit)
                       << connect(model, &QAbstractItemModel::layoutChanged, this, fit)
                       << connect(model, &QAbstractItemModel::columnsInserted, this, fit)
                       << connect(model, &QAbstractItemModel::columnsRemoved, this, fit);
}

void TicketCategoryTableView::fitToContents()
{
    resizeColumnsToContents();
    resizeRowsToContents();
    fitWidth();
}

void TicketCategoryTableView::fitWidth()
{
    const int columns = model() ? model()->columnCount() : 0;
    setFixedWidth(qMin(columns, kMaxColumns) * cellWidth());
}

void TicketCategoryTableView::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down)
        moveCurrent(key);
    event->accept();
}

void TicketCategoryTableView::moveCurrent(int key)
{
    QAbstractItemModel *grid = model();
    if (!grid)
        return;
    const int columns = grid->columnCount();
    const bool down = key == Qt::Key_Down;
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        if (down) {
            setCurrentIndex(grid->index(0, 0));
            return;
        }
        for (int row = kRows - 1; row >= 0; --row) {
            const QModelIndex cell = grid->index(row, columns - 1);
            if (grid->flags(cell) != Qt::NoItemFlags) {
                setCurrentIndex(cell);
                return;
            }
        }
        return;
    }
    int row = current.row();
    int column = current.column();
    if (row > kRows - 1)
        row = down ? 0 : kRows - 1;
    // A hole after the last tag cannot be current (it has no flags): the
    // walk goes on over it, so Down after the last tag wraps to the first.
    for (int step = 0; step < kRows * kMaxColumns; ++step) {
        if (down) {
            if (row < kRows - 1) {
                ++row;
            } else {
                row = 0;
                column = column + 1 < columns ? column + 1 : 0;
            }
        } else {
            if (row > 0) {
                --row;
            } else {
                row = kRows - 1;
                column = column > 0 ? column - 1 : columns - 1;
            }
        }
        const QModelIndex next = grid->index(row, column);
        if (grid->flags(next) != Qt::NoItemFlags) {
            setCurrentIndex(next);
            return;
        }
    }
}

void TicketCategoryTableView::mouseMoveEvent(QMouseEvent *event)
{
    const QModelIndex under = indexAt(event->pos());
    const bool outside = under.isValid()
        && (!model() || model()->flags(under) == Qt::NoItemFlags || under.row() > kRows - 1
            || under.column() > kMaxColumns - 1);
    if (outside) {
        viewport()->setCursor(Qt::ArrowCursor);
        return;
    }
    QTableView::mouseMoveEvent(event);
    const bool pointing = under.isValid() && under.row() != currentIndex().row()
        && model()->flags(under) != Qt::NoItemFlags;
    viewport()->setCursor(pointing ? Qt::PointingHandCursor : Qt::ArrowCursor);
}
