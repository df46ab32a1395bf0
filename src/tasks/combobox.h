#pragma once

#include "tasks/droplist.h"

#include <QColor>
#include <QFrame>
#include <QStringList>

class QLabel;

// A light combo box: a rounded field with an optional small icon and the
// current item's text, lighter under the pointer, that opens the task
// drop-down list just below itself when clicked.
class ComboBox : public QFrame
{
    Q_OBJECT

public:
    explicit ComboBox(QWidget *parent = nullptr);

    // Replaces the items and selects the first one.
    void setItems(const QStringList &items);
    // Shows the icon at the text's height; a null pixmap hides it.
    void setIcon(const QPixmap &pixmap);
    int currentIndex() const { return m_currentIndex; }
    // The item at the current index, or empty outside the items.
    QString currentText() const;
    QStringList items() const { return m_items; }
    // These show from the next time the pointer enters or leaves.
    void setBackgroundColor(const QColor &color) { m_normalColor = color; }
    void setHoverColor(const QColor &color) { m_hoverColor = color; }
    DropDown *dropList() { return &m_dropList; }

signals:
    void clicked();
    void currentIndexChanged(int index);
    // Only for a choice in the drop list.
    void activated(int index);

public slots:
    // Opens the list below the field, as wide as the field.
    void showDropBox();
    void setCurrentIndex(int index);
    void clear();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void restyle();

    bool m_pressed = false;
    bool m_hoverColorEnabled = true;
    int m_currentIndex = -1;
    DropDown m_dropList;
    QStringList m_items;
    QLabel *m_textLabel;
    QLabel *m_iconLabel;
    QColor m_normalColor;
    QColor m_hoverColor;
    QColor m_currentColor;
};
