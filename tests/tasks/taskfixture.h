#pragma once

// A task list to paint without the service: a model with the task model's
// row layout and roles (three host rows, tasks, pager) over tasks held by the
// test.

#include "entities/ticket.h"
#include "tasks/ticketsmodel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardItemModel>

#include <memory>
#include <vector>

class TaskFixture : public QStandardItemModel
{
public:
    explicit TaskFixture(QObject *parent = nullptr)
        : QStandardItemModel(parent)
    { }

    // Replaces the rows: the tasks, then a pager in state pageState.
    void load(const QJsonArray &tasks, const QString &search = QString(),
              int pageState = TicketsModel::FirstPage)
    {
        clear();
        m_tickets.clear();
        for (int row = 0; row < TicketsModel::LeadingRows; ++row)
            appendRow(new QStandardItem);
        for (const QJsonValue &value : tasks) {
            auto ticket = std::make_unique<Ticket>();
            ticket->fromJson(value.toObject());
            auto *item = new QStandardItem;
            item->setData(QVariant::fromValue(ticket.get()), TicketsModel::TicketRole);
            item->setData(search, TicketsModel::SearchTextRole);
            item->setData(int(Qt::PointingHandCursor), TicketsModel::CursorShapeRole);
            appendRow(item);
            m_tickets.push_back(std::move(ticket));
        }
        auto *pager = new QStandardItem;
        pager->setData(QStringLiteral("Page 1 of 3"), TicketsModel::PageTextRole);
        pager->setData(pageState, TicketsModel::PageStateRole);
        appendRow(pager);
    }

    Ticket *ticket(int i) const { return m_tickets.at(size_t(i)).get(); }
    int taskRow(int i) const { return TicketsModel::LeadingRows + i; }
    // Announces a change of task i's ticket, as the task model does.
    void ticketChanged(int i)
    {
        const QModelIndex changed = index(taskRow(i), 0);
        emit dataChanged(changed, changed);
    }

private:
    std::vector<std::unique_ptr<Ticket>> m_tickets;
};

// A task as the service sends it.
inline QJsonObject task(int id, const QJsonObject &fields = QJsonObject())
{
    QJsonObject object {{"id", id},
                        {"number", id - 300},
                        {"name", QStringLiteral("Task %1").arg(id)},
                        {"description", "Short description"},
                        {"priority_weight", 23},
                        {"id_assigned_user", -1},
                        {"author_name", "Bob Sample"},
                        {"dta_create", "2024-03-05 10:00:00"}};
    for (auto it = fields.begin(); it != fields.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}
