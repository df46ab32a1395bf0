#pragma once

#include <QWidget>

class ComboBoxPropertyDelegate;
class CustomQListView;
class QAbstractItemModel;
class QVBoxLayout;

// The frameless pop-up list of the pickers: a list with a soft shadow in a
// translucent window, as tall as its rows but never more than 16, opened
// next to an anchor. The owner makes one per opening (delete on close) and
// gives it a model that it keeps as a child of the pop-up.
class DropBase : public QWidget
{
    Q_OBJECT

public:
    static constexpr int MaxVisibleRows = 16;

    void setModel(QAbstractItemModel *model);
    // Row -1 for none.
    void setCurrentIndex(int row);
    int currentRow() const { return m_current; }
    int textWidth(const QString &text) const;
    // The row height, and the list font at height / 2.8 pixels.
    void setItemHeight(int height);
    CustomQListView *listView() const { return m_list; }
    ComboBoxPropertyDelegate *delegate() const { return m_delegate; }
    // The pop-up's height for the model's rows.
    int dropHeight() const;

public slots:
    // width is the list's; with directionUp the list ends at globalPos.y,
    // else it starts below it; either way it starts at globalPos.x.
    void showDrop(const QPoint &globalPos, int width, bool directionUp = true);

signals:
    void currentIndexChanged(int index);
    void currentTextChanged(const QString &text);

protected:
    DropBase(CustomQListView *list, const QString &textColor, QWidget *parent);
    virtual void selected(const QModelIndex &index) = 0;
    // Hides the pop-up; the current row again closes it and gives false,
    // another row becomes current, is reported and gives true.
    bool chooseRow(const QModelIndex &index);
    void paintEvent(QPaintEvent *event) override;

private:
    CustomQListView *m_list;
    QVBoxLayout *m_layout;
    ComboBoxPropertyDelegate *m_delegate;
    int m_extraTop = 0;
    int m_extraBottom = 0;
    int m_current = -1;
};

// A plain list: a click hides it; the current row again closes it without
// a signal, another row becomes current and is reported.
class DropCustom : public DropBase
{
    Q_OBJECT

public:
    explicit DropCustom(QWidget *parent = nullptr);

protected:
    void selected(const QModelIndex &index) override;
};

// The watchers list (a ComboBoxWatchersModel): a press on a user row asks
// the model to toggle that user once; further presses are ignored until the
// owner confirms the new state with setExcludeUsers(). Row 0 is the header
// and inert. Closes whenever it is hidden.
class DropWatchers : public DropBase
{
    Q_OBJECT

public:
    explicit DropWatchers(QWidget *parent = nullptr);

    // The users who do not watch, as the service now has them.
    void setExcludeUsers(const QList<int> &users);
    bool isChangePending() const { return m_pending; }

protected:
    void selected(const QModelIndex &index) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool m_pending = false;
};

// The priority list: grey text on the right, the selected row filled;
// Alt+1 to Alt+8 choose row 7 to row 0 and close it.
class DropProperty : public DropBase
{
    Q_OBJECT

public:
    explicit DropProperty(QWidget *parent = nullptr);

protected:
    void selected(const QModelIndex &index) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Key presses on the list (which has the focus) come here too.
    bool eventFilter(QObject *watched, QEvent *event) override;
};
