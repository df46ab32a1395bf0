#include "managecategoriesmodel.h"

ManageCategoriesModel::ManageCategoriesModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

int ManageCategoriesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : (m_tags.size() + 1) / 2;
}

int ManageCategoriesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

int ManageCategoriesModel::tagAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return -1;
    const int tag = index.row() + index.column() * rowCount();
    return tag < m_tags.size() ? tag : -1;
}

QVariant ManageCategoriesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this)
        return QVariant();
    const int tag = tagAt(index);
    if (role == TagIndexRole)
        return tag;
    if (tag < 0)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return m_tags.at(tag).first;
    case TagWeightRole:
        return m_tags.at(tag).second;
    case Qt::CheckStateRole:
        return m_checked.contains(QPersistentModelIndex(index)) ? Qt::Checked : Qt::Unchecked;
    case TagIdRole:
        return tag < m_ids.size() ? m_ids.at(tag) : -1;
    default:
        return QVariant();
    }
}

bool ManageCategoriesModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.model() != this)
        return false;
    if (value.toInt() == Qt::Checked)
        m_checked.insert(QPersistentModelIndex(index));
    else
        m_checked.remove(QPersistentModelIndex(index));
    emit checked(!m_checked.isEmpty());
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags ManageCategoriesModel::flags(const QModelIndex &index) const
{
    const Qt::ItemFlags base = QAbstractTableModel::flags(index);
    if (!index.isValid())
        return base;
    if (index.column() == 1 && tagAt(index) < 0)
        return Qt::NoItemFlags;
    return base | Qt::ItemIsUserCheckable;
}

void ManageCategoriesModel::setCategories(const QList<Tag> &tags, const QList<int> &ids)
{
    beginResetModel();
    m_checked.clear();
    m_tags = tags;
    m_ids = ids;
    // Without ids a tag is known by its position.
    if (m_ids.size() != m_tags.size()) {
        m_ids.clear();
        for (int i = 0; i < m_tags.size(); ++i)
            m_ids << i;
    }
    endResetModel();
}

void ManageCategoriesModel::checkAll(bool check)
{
    m_checked.clear();
    if (check) {
        const int rows = rowCount();
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < 2; ++column) {
                if (row + column * rows < m_tags.size())
                    m_checked.insert(QPersistentModelIndex(index(row, column)));
            }
        }
    }
    emit layoutChanged();
}

int ManageCategoriesModel::positionOfId(int id) const
{
    return m_ids.indexOf(id);
}

QList<QModelIndex> ManageCategoriesModel::checkedIndexes() const
{
    QList<QModelIndex> indexes;
    indexes.reserve(m_checked.size());
    for (const QPersistentModelIndex &index : m_checked) {
        if (index.isValid())
            indexes << index;
    }
    return indexes;
}
