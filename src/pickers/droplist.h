#pragma once

#include <QWidget>

class DropRowDelegate;
class QAbstractItemModel;
class QListView;
class QStringListModel;
class QVBoxLayout;

// The list part shared by the drop-down lists: a list view with a row
// painter, a string-list model made on demand, the height rule (as tall as
// its rows, at most 16 rows) and the selection, reported by
// currentIndexChanged and currentTextChanged after the list has closed.
class DropList : public QWidget
{
    Q_OBJECT

public:
    static constexpr int MaxVisibleRows = 16;

    void setStringList(const QStringList &strings);
    void setRowHeight(int height);
    QListView *listView() const { return m_listView; }
    // The pop-up's height for the model's rows.
    int dropHeight() const;

signals:
    void currentIndexChanged(int index);
    void currentTextChanged(const QString &text);

public slots:
    void selected();

protected:
    DropList(QWidget *parent, Qt::WindowFlags flags, DropRowDelegate *delegate);
    void paintEvent(QPaintEvent *event) override;
    // The layout's margins are final: remember the top and bottom ones.
    void readMargins();
    void setListModel(QAbstractItemModel *model);
    QVBoxLayout *layout() const { return m_layout; }

private:
    QListView *m_listView;
    QStringListModel *m_ownModel = nullptr;
    DropRowDelegate *m_delegate;
    QVBoxLayout *m_layout;
    int m_topMargin = 0;
    int m_bottomMargin = 0;
};

// The white pop-up list under a control (the task drop-down of the
// current-task bar, the list of the shared combo box), with a soft shadow.
class DropDown : public DropList
{
    Q_OBJECT

public:
    explicit DropDown(QWidget *parent = nullptr);

    // The list shows model; a string-list model made before is deleted.
    void setModel(QAbstractItemModel *model);

public slots:
    // Opens with the list's top left at globalPos and the list width wide,
    // with no current row.
    void showDrop(const QPoint &globalPos, int width);
};

// The dark microphone list: a child of the widget it opens over, kept
// inside the screen that holds its position.
class DropMic : public DropList
{
    Q_OBJECT

public:
    explicit DropMic(QWidget *parent = nullptr);

    void setCurrentIndex(int row);

public slots:
    void showDrop(const QPoint &globalPos, int width, const QWidget *par);
};
