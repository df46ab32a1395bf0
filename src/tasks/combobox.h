#pragma once

#include "pickers/droplist.h"
#include "tasks/comboboxframe.h"

#include <QStringList>

// A light combo box: a rounded field with an optional small icon and the
// current item's text, lighter under the pointer, that opens the task
// drop-down list just below itself when clicked.
class ComboBox : public ComboBoxFrame
{
    Q_OBJECT

public:
    explicit ComboBox(QWidget *parent = nullptr);

    // Replaces the items and selects the first one.
    void setItems(const QStringList &items) { setTexts(items); }
    // Shows the icon at the text's height; a null pixmap hides it.
    void setIcon(const QPixmap &pixmap);
    DropDown *dropList() { return &m_dropList; }

public slots:
    void setCurrentIndex(int index) { showIndex(index); }
    void clear();

protected:
    void openList(const QPoint &globalPos, int width) override;
    QString styleSheetFor(const QColor &background) const override;

private:
    DropDown m_dropList;
};
