#pragma once

#include <QFont>
#include <QStringListModel>

// A string list with an optional heading row (the "name") above the
// choices, for CustomQComboBoxUp. The heading is row 0: its display text is
// "-", Qt::UserRole answers true, Qt::UserRole + 1 the name and
// Qt::FontRole the heading font (italic, weight 57, px2 smaller); it has no
// item flags, so it can be neither chosen nor selected.
class ComboBoxWithNameModel : public QStringListModel
{
    Q_OBJECT

public:
    explicit ComboBoxWithNameModel(QObject *parent = nullptr);

    // With a non-empty name the rows are the heading and then the items;
    // with an empty one only the items.
    void setStringListWithName(const QStringList &list, const QString &name);

    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QFont nameFont() const;

    QString m_name;
    bool m_hasName = false;
    mutable bool m_fontReady = false;
    mutable QFont m_nameFont;
};
