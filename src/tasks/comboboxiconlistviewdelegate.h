#pragma once

#include "pickers/comboboxpropertydelegate.h"
#include "pickers/droprowdelegates.h"

// The rows of the icon drop-down: each picture at its own size on the left,
// then its text, on #ececec when selected or under the pointer; the rows
// are painted as the pickers paint theirs.
class ComboBoxIconListViewDelegate : public DropRowDelegate
{
    Q_OBJECT

public:
    explicit ComboBoxIconListViewDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    ComboBoxPropertyDelegate m_rows;
};
