#pragma once

#include <QListView>
#include <QPoint>
#include <QStringList>

// A list of comment rows as its row delegate sees it: an item view with a
// text selection of its own, which the delegate highlights and whose text it
// hands back row by row while it paints; it tells while the wheel turns and
// places the widgets that float over it.
class CommentRowsView : public QListView
{
    Q_OBJECT

public:
    // What the delegate writes while it paints the selected rows.
    struct TextCollector
    {
        bool collected = false;
        // Selected plain text per row, indexed by row number.
        QStringList rowTexts;
    };

    explicit CommentRowsView(QWidget *parent = nullptr);

    virtual bool selecting() const = 0;
    virtual bool hasSelection() const = 0;
    // x in viewport pixels, y in content pixels.
    virtual QPoint selectionStart() const = 0;
    virtual QPoint selectionEnd() const = 0;
    virtual int selectionFirstRow() const = 0;
    virtual int selectionLastRow() const = 0;
    virtual TextCollector &textCollector() = 0;
    virtual bool wheelScrolling() const = 0;
    // Moves a widget floating over the list (the control bar, the comment
    // editor; any parent) so that it is centred in the viewport with its top
    // at y of the viewport.
    virtual void placeOverViewport(QWidget *widget, int y) const = 0;
};
