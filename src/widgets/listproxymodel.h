#pragma once

#include <QAbstractItemModel>
#include <QPointer>

// Lays a flat list out column by column: source row s shows at row s mod N,
// column s div N, in at most three columns (a completer's grid of tags). Any
// insertion or removal in the source resets the grid, since one new row
// moves every later cell.
class ListProxyModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    static constexpr int kMaxColumns = 3;
    static constexpr int kTwoColumnLimit = 10;

    explicit ListProxyModel(int rowsPerColumn, QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *model);
    QAbstractItemModel *sourceModel() const { return m_source; }
    int rowsPerColumn() const { return m_rows; }

    // Source row <-> proxy cell; an invalid index where there is no item.
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    int sourceRows() const;
    QModelIndex cellOf(int sourceRow) const;

    int m_rows;
    QPointer<QAbstractItemModel> m_source;
};
