#pragma once

#include "pickers/droplist.h"

class ComboBoxIconModel;

// The pop-up list of the icon combo box: the pictures (or texts) in a white
// card with a soft shadow, at most 16 rows high and without scroll bars,
// whose current row stays marked when it opens.
class DropDownIcon : public DropList
{
    Q_OBJECT

public:
    explicit DropDownIcon(QWidget *parent = nullptr);

    // The list shows the pictures; a string-list model made before is
    // deleted.
    void setModel(ComboBoxIconModel *model);
    void setItemHeight(int height) { setRowHeight(height); }
    // Marks the row in the list only; nothing is reported.
    void setCurrentIndex(int row);

public slots:
    // Opens with the list's top left at globalPos and the list width wide;
    // the shadow margin lies outside.
    void showDrop(const QPoint &globalPos, int width);
};
