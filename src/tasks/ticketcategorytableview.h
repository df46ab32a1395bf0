#pragma once

#include <QList>
#include <QTableView>

// The grid popup of the task-name field's tag completer: up to 5 rows by 3
// columns of tag cells, filled column by column. Up and Down walk the grid
// column by column with wrap-around; every other key is swallowed. Its width
// follows its model's column count.
class TicketCategoryTableView : public QTableView
{
    Q_OBJECT

public:
    static constexpr int kRows = 5;
    static constexpr int kMaxColumns = 3;

    explicit TicketCategoryTableView(QWidget *parent = nullptr);

    // The width of one tag cell.
    static int cellWidth();

    // Cells and rows as large as their tags, the width as the columns'.
    void fitToContents();

    // The width follows the model's columns also when a new filter changes
    // them while the table is open.
    void setModel(QAbstractItemModel *model) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void moveCurrent(int key);
    void fitWidth();

    QList<QMetaObject::Connection> m_modelConnections;
};
