#pragma once

#include <QStyledItemDelegate>

// Paints one tag cell of the tag completer's grid: an inset, elided name on
// a grey background when hovered (or selected, with the fill flag).
class TicketCategoryComboBoxDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // Role of a flag that mutes a selected cell's text.
    static constexpr int kMutedRole = Qt::UserRole;

    explicit TicketCategoryComboBoxDelegate(QObject *parent = nullptr);

    void setTextAlignment(int alignment) { m_alignment = alignment; }
    int textAlignment() const { return m_alignment; }
    // With the flag a selected cell is filled like a hovered one instead of
    // taking a selection text colour.
    void setFillSelected(bool on) { m_fillSelected = on; }
    bool fillSelected() const { return m_fillSelected; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    int m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool m_fillSelected = false;
};
