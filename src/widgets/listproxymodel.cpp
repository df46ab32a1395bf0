#include "listproxymodel.h"

ListProxyModel::ListProxyModel(int rowsPerColumn, QObject *parent)
    : QAbstractItemModel(parent)
    , m_rows(qMax(1, rowsPerColumn))
{ }

void ListProxyModel::setSourceModel(QAbstractItemModel *model)
{
    if (model == m_source)
        return;
    beginResetModel();
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = model;
    if (model) {
        connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this,
                [this] { emit layoutAboutToBeChanged(); });
        connect(model, &QAbstractItemModel::layoutChanged, this, [this] { emit layoutChanged(); });
        for (auto signal :
             {&QAbstractItemModel::rowsAboutToBeInserted, &QAbstractItemModel::rowsAboutToBeRemoved,
              &QAbstractItemModel::columnsAboutToBeInserted,
              &QAbstractItemModel::columnsAboutToBeRemoved})
            connect(model, signal, this, [this] { beginResetModel(); });
        for (auto signal :
             {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved,
              &QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved})
            connect(model, signal, this, [this] { endResetModel(); });
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this,
                [this] { beginResetModel(); });
        connect(model, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &topLeft, const QModelIndex &bottomRight,
                       const QVector<int> &roles) {
                    emit dataChanged(mapFromSource(topLeft), mapFromSource(bottomRight), roles);
                });
    }
    endResetModel();
}

int ListProxyModel::sourceRows() const
{
    return m_source ? m_source->rowCount() : 0;
}

QModelIndex ListProxyModel::cellOf(int sourceRow) const
{
    return createIndex(sourceRow % m_rows, sourceRow / m_rows);
}

QModelIndex ListProxyModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid() || !m_source)
        return {};
    const int row = proxyIndex.row() + proxyIndex.column() * m_rows;
    if (proxyIndex.row() < 0 || proxyIndex.column() < 0 || row >= sourceRows())
        return {};
    return m_source->index(row, 0);
}

QModelIndex ListProxyModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    return cellOf(sourceIndex.row());
}

QModelIndex ListProxyModel::index(int row, int column, const QModelIndex &) const
{
    return createIndex(row, column);
}

QModelIndex ListProxyModel::parent(const QModelIndex &index) const
{
    const QModelIndex source = mapToSource(index);
    if (!source.isValid())
        return {};
    const QModelIndex sourceParent = m_source->parent(source);
    return sourceParent.isValid() ? cellOf(sourceParent.row()) : QModelIndex();
}

int ListProxyModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return qMin(sourceRows(), m_rows);
}

// Up to 10 items take two columns whatever the rows per column: the grid is
// made for 5 rows.
int ListProxyModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    const int n = sourceRows();
    if (n <= m_rows)
        return 1;
    return n <= kTwoColumnLimit ? 2 : kMaxColumns;
}

// The grid is flat: even the root answers false.
bool ListProxyModel::hasChildren(const QModelIndex &parent) const
{
    const QModelIndex source = mapToSource(parent);
    return source.isValid() && m_source->hasChildren(source);
}

Qt::ItemFlags ListProxyModel::flags(const QModelIndex &index) const
{
    const QModelIndex source = mapToSource(index);
    return source.isValid() ? m_source->flags(source) : Qt::NoItemFlags;
}

QVariant ListProxyModel::data(const QModelIndex &index, int role) const
{
    const QModelIndex source = mapToSource(index);
    return source.isValid() ? m_source->data(source, role) : QVariant();
}
