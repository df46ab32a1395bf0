#pragma once

class QWidget;

namespace Ui {
class MainForm;
}

// The look the main form's constructor gives its widget table on top of
// the form description, before any data arrives: sizes by the interface
// metrics, the lines, the widgets that float over the task list and the
// comments, the filters' icons and texts. Plain functions on the form's
// widgets; the form calls them in its construction order.
class FormAppearance
{
public:
    // The inset of the task list's control bar: the gap between a project
    // cell's half and a project icon's half, halved again.
    static int projectInset();

    // The panes, the lines, the task list with the hint bubble and the
    // control bar floating over its first rows.
    static void styleLists(Ui::MainForm *ui, QWidget *form);
    // The filters, the keyword field, the join notice; the application's
    // text colour.
    static void styleFilters(Ui::MainForm *ui, QWidget *form);
    // The bar's row lines up with the task cards beneath it, which leave
    // room for the list's scroll bar when it shows. Widgets take no
    // negative margins: without a scroll bar the right margin is 0.
    static void setControlBarRightMargin(Ui::MainForm *ui, bool scrollBarShown, int scrollBarWidth);
    // The comments page's header: the tag buttons, the number, the name and
    // the priority.
    static void styleCommentsHeader(Ui::MainForm *ui, QWidget *form);
    // The comments view, with the header and the editor floating over it.
    static void styleCommentsView(Ui::MainForm *ui);
};
