#pragma once

#include <QFont>
#include <QStyledItemDelegate>

// Paints a tag cell of the tag table: a check box glyph, the name and, at
// the right, the weight in grey. A press in the check box toggles the cell;
// a press elsewhere on a tag asks for the tag to be edited.
class ManageCategoriesDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit ManageCategoriesDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

signals:
    void selectedIndex(const QModelIndex &index);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    int m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QFont m_iconFont;
    QFont m_textFont;
};
