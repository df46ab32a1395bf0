#include "ticketsmodel.h"

#include "entities/entitycollection.h"
#include "entities/ticket.h"
#include "tasks/requests/ticketsapi.h"

TicketsModel::TicketsModel(EntityCollection *tickets, TicketsAPI *ticketsApi, QObject *parent)
    : QAbstractListModel(parent)
    , m_tickets(tickets)
    , m_ticketsApi(ticketsApi)
    , m_count(tickets->constList().size())
{
    qRegisterMetaType<Ticket *>("Ticket*");
    connectCollection();
    // A failed page change must not scroll a later reload of the form's own.
    connect(m_ticketsApi, &BaseAPI::error, this, [this] { m_moveToEnd = false; });
}

void TicketsModel::connectCollection()
{
    connect(m_tickets, &EntityCollection::beforeAllUpdated, this, &TicketsModel::beginResetModel);
    connect(m_tickets, &EntityCollection::allUpdated, this, &TicketsModel::onAllUpdated);
    connect(m_tickets, &EntityCollection::entityUpdated, this, [this](int row) {
        if (row < 0 || row >= m_count)
            return;
        const QModelIndex changed = index(row + LeadingRows);
        emit dataChanged(changed, changed);
    });
    connect(m_tickets, &EntityCollection::appendNewDataBegin, this, [this](int first, int last) {
        m_inserting = last - first + 1;
        beginInsertRows(QModelIndex(), first + LeadingRows, last + LeadingRows);
    });
    connect(m_tickets, &EntityCollection::appendNewDataEnd, this, [this] {
        m_count += m_inserting;
        m_inserting = 0;
        endInsertRows();
    });
}

void TicketsModel::onAllUpdated()
{
    const int current = m_ticketsApi->currentPage();
    const int count = m_ticketsApi->pageCount();
    m_pageText = QStringLiteral("Page %1 of %2").arg(current).arg(count);
    if (count == 0)
        m_pageState = SinglePage;
    else if (current == 1)
        m_pageState = count == 1 ? SinglePage : FirstPage;
    else
        m_pageState = current == count ? LastPage : MiddlePage;
    m_count = m_tickets->constList().size();
    endResetModel();
    if (current != 1 && m_moveToEnd)
        emit moveToEnd();
    m_moveToEnd = false;
}

int TicketsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_count + LeadingRows + 1;
}

Ticket *TicketsModel::ticketAtRow(int row) const
{
    return qobject_cast<Ticket *>(m_tickets->entityAt(row - LeadingRows));
}

QVariant TicketsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const int row = index.row();
    if (row < LeadingRows)
        return QVariant();
    if (row == pagerRow()) {
        if (role == PageTextRole)
            return m_pageText;
        if (role == PageStateRole)
            return m_pageState;
        return QVariant();
    }
    Ticket *ticket = ticketAtRow(row);
    if (!ticket)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return QStringLiteral("%1: %2").arg(QString::number(ticket->number()),
                                            ticket->description());
    case Qt::DecorationRole:
        return ticket->thumbPixmap();
    case TicketRole:
        return QVariant::fromValue(ticket);
    case CursorShapeRole:
        return int(Qt::PointingHandCursor);
    case SearchTextRole:
        return m_searchText;
    default:
        return QVariant();
    }
}

bool TicketsModel::canFetchMore(const QModelIndex &) const
{
    return false;
}

void TicketsModel::fetchMore(const QModelIndex &)
{ }

void TicketsModel::previousPage()
{
    if (m_ticketsApi->isBusy() || m_ticketsApi->currentPage() <= 1)
        return;
    // Arriving at page 1 shows the top of the list.
    m_moveToEnd = m_ticketsApi->currentPage() != 2;
    m_ticketsApi->sendPreviousPage();
}

void TicketsModel::nextPage()
{
    if (m_ticketsApi->isBusy() || !m_ticketsApi->hasNextPage())
        return;
    m_moveToEnd = true;
    m_ticketsApi->sendNextPage();
}
