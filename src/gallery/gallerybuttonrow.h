#pragma once

#include <QWidget>

class QComboBox;
class QPushButton;

// The row under the gallery's grid: the auto-show and filter choices, the
// selection buttons (Select all, Deselect All, Delete selected), then, on
// the right, "Open in browser" and "Close". In selection mode the choices
// give way to the selection buttons and Delete is enabled.
class GalleryButtonRow : public QWidget
{
    Q_OBJECT

public:
    explicit GalleryButtonRow(QWidget *parent = nullptr);

    QComboBox *autoShowBox() const { return m_autoShowBox; }
    QComboBox *filterBox() const { return m_filterBox; }
    QPushButton *selectButton() const { return m_selectButton; }
    QPushButton *deselectButton() const { return m_deselectButton; }
    QPushButton *deleteButton() const { return m_deleteButton; }
    QPushButton *browserButton() const { return m_browserButton; }
    QPushButton *closeButton() const { return m_closeButton; }

    void setSelectionMode(bool on);

private:
    QComboBox *m_autoShowBox;
    QComboBox *m_filterBox;
    QPushButton *m_selectButton;
    QPushButton *m_deselectButton;
    QPushButton *m_deleteButton;
    QPushButton *m_browserButton;
    QPushButton *m_closeButton;
};
