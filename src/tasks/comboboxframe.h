#pragma once

#include <QColor>
#include <QFrame>
#include <QStringList>

class DropList;
class QLabel;

// The field shared by the combo boxes: an icon and the current row's text
// side by side in a frame that takes the hover colour under the pointer,
// reports a click (a press, then a release inside) and opens its drop list
// just below itself. A subclass owns the list, opens it and gives the sheet.
class ComboBoxFrame : public QFrame
{
    Q_OBJECT

public:
    int currentIndex() const { return m_currentIndex; }
    // The text of the current row, or empty outside the rows.
    QString currentText() const;
    QStringList items() const { return m_items; }
    // These show from the next time the pointer enters or leaves.
    void setBackgroundColor(const QColor &color) { m_normalColor = color; }
    void setHoverColor(const QColor &color) { m_hoverColor = color; }

signals:
    void clicked();
    void currentIndexChanged(int index);
    // Only for a choice in the drop list.
    void activated(int index);

public slots:
    // Opens the list below the field, as wide as the field.
    void showDropBox();

protected:
    // The list may still be unbuilt (a member of the subclass): it is used
    // only after construction.
    ComboBoxFrame(DropList *list, QWidget *parent);

    // The texts of the rows, shown by the list too; the text label is made
    // wide enough for the longest. Then row 0 becomes current.
    void setTexts(const QStringList &items);
    // The rows' texts without touching the list or the current row.
    void replaceTexts(const QStringList &items) { m_items = items; }
    // Makes index current (a change is reported, and a choice in the list
    // also as activated) and shows its text.
    void showIndex(int index);
    virtual void openList(const QPoint &globalPos, int width) = 0;
    // The sheet that paints the field in a background colour.
    virtual QString styleSheetFor(const QColor &background) const = 0;
    QLabel *textLabel() const { return m_textLabel; }
    QLabel *iconLabel() const { return m_iconLabel; }

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void restyle();

    DropList *m_list;
    bool m_pressed = false;
    int m_currentIndex = -1;
    QStringList m_items;
    QLabel *m_textLabel;
    QLabel *m_iconLabel;
    QColor m_normalColor;
    QColor m_hoverColor;
    QColor m_currentColor;
};
