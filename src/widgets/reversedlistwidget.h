#pragma once

#include <QHash>
#include <QModelIndex>
#include <QVector>
#include <QWidget>

class QAbstractItemModel;
class QScrollArea;
class QScrollBar;
class QVBoxLayout;

// A list shown newest-at-the-bottom over a model: row 0 sits at the bottom
// of a bottom-to-top layout inside a scroll area. New rows at the bottom
// keep the view at the bottom; rows added above keep the view's distance
// from the bottom.
class ReversedListWidget : public QWidget
{
    Q_OBJECT

public:
    // The data role the widget sets to true on every row it has taken in;
    // models that do not know it ignore it.
    static constexpr int ShownRole = Qt::UserRole + 0x100;

    // The scroll area shows the widget; it is not owned.
    ReversedListWidget(QScrollArea *scrollArea, QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model);
    QAbstractItemModel *model() const { return m_model; }
    QVBoxLayout *listLayout() const { return m_listLayout; }

signals:
    void messagesRead();

public slots:
    // Deletes every item of the layout and the widgets they hold.
    void clear();
    void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                       const QVector<int> &roles);
    void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void rowsInserted(const QModelIndex &parent, int first, int last);
    QScrollBar *scrollBar() const;

    QScrollArea *m_scrollArea;
    QVBoxLayout *m_listLayout = nullptr;
    QAbstractItemModel *m_model = nullptr;
    bool m_unread = false;
    QHash<int, QWidget *> m_items;
    // Whether the user left the view at its bottom.
    bool m_atBottom = true;
};
