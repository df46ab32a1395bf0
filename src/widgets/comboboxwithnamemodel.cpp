#include "comboboxwithnamemodel.h"

#include "widgets/uimetrics.h"

ComboBoxWithNameModel::ComboBoxWithNameModel(QObject *parent)
    : QStringListModel(parent)
{ }

void ComboBoxWithNameModel::setStringListWithName(const QStringList &list, const QString &name)
{
    if (name.isEmpty()) {
        setStringList(list);
        return;
    }
    m_name = name;
    m_hasName = true;
    setStringList(QStringList {QStringLiteral("-")} + list);
}

QVariant ComboBoxWithNameModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (index.row() == 0) {
        if (role == Qt::UserRole)
            return m_hasName;
        if (m_hasName && role == Qt::UserRole + 1)
            return m_name;
        if (m_hasName && role == Qt::FontRole)
            return nameFont();
    }
    return QStringListModel::data(index, role);
}

Qt::ItemFlags ComboBoxWithNameModel::flags(const QModelIndex &index) const
{
    if (m_hasName && index.isValid() && index.row() == 0)
        return Qt::NoItemFlags;
    return QStringListModel::flags(index);
}

QFont ComboBoxWithNameModel::nameFont() const
{
    if (!m_fontReady) {
        const QVariant base = QStringListModel::data(index(0, 0), Qt::FontRole);
        QFont font = base.isValid() ? base.value<QFont>() : QFont();
        font.setItalic(true);
        font.setWeight(57);
        if (font.pixelSize() > 0)
            font.setPixelSize(font.pixelSize() - px2);
        m_nameFont = font;
        m_fontReady = true;
    }
    return m_nameFont;
}
