#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QPair>
#include <QPersistentModelIndex>
#include <QSet>
#include <QString>

// The tags of a project in two columns: the first column holds the first
// half (rounded up) from top to bottom, the second column the rest, so the
// cell (row, column) shows tag row + column * rowCount(). With an odd count
// the last cell of the second column is an empty cell without flags.
// Cells can be checked for a group action.
class ManageCategoriesModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Roles {
        TagWeightRole = Qt::UserRole + 1,
        TagIndexRole,
        // The id of the cell's tag: the one given with the tags, else its position.
        TagIdRole,
    };

    using Tag = QPair<QString, QString>;

    explicit ManageCategoriesModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Name and weight text per tag, in the order shown; ids, when given,
    // one per tag. Every cell is unchecked afterwards.
    void setCategories(const QList<Tag> &tags, const QList<int> &ids = QList<int>());
    // Checks every tag cell (or none) without emitting checked().
    void checkAll(bool check);

    int tagCount() const { return m_tags.size(); }
    // The position of the tag with this id, -1 when no tag has it.
    int positionOfId(int id) const;
    // The checked cells, in no particular order.
    QList<QModelIndex> checkedIndexes() const;

signals:
    // A cell was checked or unchecked; check: at least one cell is checked.
    void checked(bool check);

private:
    // The tag number of the cell, -1 for the empty cell and invalid indexes.
    int tagAt(const QModelIndex &index) const;

    QList<Tag> m_tags;
    QList<int> m_ids;
    QSet<QPersistentModelIndex> m_checked;
};
