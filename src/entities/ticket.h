#pragma once

#include "entitybase.h"

#include <QList>
#include <QPixmap>
#include <QString>

// One task of a project as the service describes it ("issue" in its
// replies). The task requests refill the shared ticket of the hub's task
// collection in place from their replies; views follow through dataUpdated.
//
// Holds the fields the task requests read and change, and the thumbnail;
// the rest of the service's task object (texts, dates, seconds) joins with
// the task lists.
class Ticket : public EntityBase
{
    Q_OBJECT

public:
    explicit Ticket(QObject *parent = nullptr);

    int idProject() const { return m_idProject; }
    int number() const { return m_number; }
    QString name() const { return m_name; }
    QString status() const { return m_status; }
    int idAssignedUser() const { return m_idAssignedUser; }
    int idCategory() const { return m_idCategory; }
    int priorityWeight() const { return m_priorityWeight; }
    // The weight minus 21, unbounded: a weight of 22 gives 1.
    int priorityIndex() const { return m_priorityWeight - 21; }
    bool isBug() const { return m_isBug; }
    bool isStarred() const { return m_isStarred; }
    // The due date in the service's own text form; empty when none.
    QString dtaDueOn() const { return m_dtaDueOn; }
    bool isBlockDueOn() const { return m_isBlockDueOn; }
    // The users excluded from the task's watchers.
    QList<int> watchersExclude() const { return m_watchersExclude; }
    QString thumbUrl() const { return m_thumbUrl; }
    // Null while no thumbnail is held.
    QPixmap thumbPixmap() const { return m_thumbPixmap; }

public slots:
    // Overwrites every field from the service's task object (a missing or
    // mistyped member gives the field's default), then loads the thumbnail:
    // dataUpdated follows at once without one, else when it has arrived.
    void fromJson(const QJsonObject &object) override;
    // Every field to its default; the due date and its block stay.
    void clear() override;
    QVariant toVariant() const override;
    // Clears, then takes the fields of a map made by toVariant; the due date
    // and its block stay, the excluded watchers are emptied.
    void fromVariant(const QVariant &variant) override;

private:
    int m_idProject = -1;
    int m_number = -1;
    QString m_name;
    QString m_status;
    int m_idAssignedUser = -1;
    int m_idCategory = -1;
    int m_priorityWeight = -1;
    bool m_isBug = false;
    bool m_isStarred = false;
    QString m_dtaDueOn;
    bool m_isBlockDueOn = false;
    QList<int> m_watchersExclude;
    QString m_thumbUrl;
    QPixmap m_thumbPixmap;
};

// The factory of the hub's task collection.
EntityBase *newTicket(QObject *parent);
