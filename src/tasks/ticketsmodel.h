#pragma once

#include "tasks/listroles.h"

#include <QAbstractListModel>
#include <QString>

class EntityCollection;
class Ticket;
class TicketsAPI;

// One page of the task list for the task list view: three leading rows
// without data (the painter hosts the task creator, the hint and the
// control bar on them), one row per task, and the pager row. The pager's
// clicks become requests of the previous or next page.
//
// The row count follows the collection's signals only: a task appended to
// the collection without a signal (a created task) appears at the next load.
class TicketsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles {
        TicketRole = ListRoles::EntityRole,
        CursorShapeRole = ListRoles::CursorShapeRole,
        SearchTextRole = Qt::UserRole + 2,
        PageTextRole = Qt::UserRole + 4,
        PageStateRole = Qt::UserRole + 5,
    };
    // Which arrows the pager shows.
    enum PageState {
        MiddlePage = 0, // both
        FirstPage = 1, // next only
        LastPage = 2, // previous only
        SinglePage = 3, // none: one page, or no page count known
    };
    static constexpr int LeadingRows = 3;

    // tickets: filled by ticketsApi; neither is owned.
    TicketsModel(EntityCollection *tickets, TicketsAPI *ticketsApi, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // The words to highlight; takes effect with the next load.
    void setSearchText(const QString &text) { m_searchText = text; }
    QString searchText() const { return m_searchText; }
    QString pageText() const { return m_pageText; }
    int pageState() const { return m_pageState; }
    // The model row of the pager.
    int pagerRow() const { return m_count + LeadingRows; }

    // Ask for the neighbouring page; nothing while a page is on its way or
    // when there is none.
    void previousPage();
    void nextPage();

signals:
    // The list should show its last rows (after a page change by the pager).
    void moveToEnd();

private:
    void connectCollection();
    void onAllUpdated();
    Ticket *ticketAtRow(int row) const;

    EntityCollection *m_tickets;
    TicketsAPI *m_ticketsApi;
    QString m_searchText;
    QString m_pageText;
    int m_pageState = SinglePage;
    bool m_moveToEnd = false;
    // Tasks shown; follows the collection's signals.
    int m_count = 0;
    int m_inserting = 0;
};
