#pragma once

#include "tasks/comboboxframe.h"
#include "tasks/dropdownicon.h"

#include <memory>

class ComboBoxIconModel;

// A compact combo box of pictures: it shows the current row's picture (and
// text, when the rows have texts) and opens a list of the pictures on a
// click. The priority chooser of the task creator.
class ComboBoxIcon : public ComboBoxFrame
{
    Q_OBJECT

public:
    explicit ComboBoxIcon(QWidget *parent = nullptr);
    ~ComboBoxIcon() override;

    // One row per picture, without texts; then row 4 becomes current.
    void setIcons(const QStringList &paths);
    // Rows of texts in place of the pictures; then row 0 becomes current.
    void setItems(const QStringList &texts);
    // Marks the row in the open list only: no signal, the current row stays.
    void setDropIndex(int row);
    DropDownIcon *dropDown() { return &m_drop; }
    ComboBoxIconModel *model() const { return m_model.get(); }

public slots:
    void setCurrentIndex(int index);
    void clear();

protected:
    void openList(const QPoint &globalPos, int width) override;
    QString styleSheetFor(const QColor &background) const override;

private:
    // Declared before the list, so the list goes first.
    std::unique_ptr<ComboBoxIconModel> m_model;
    DropDownIcon m_drop;
};
