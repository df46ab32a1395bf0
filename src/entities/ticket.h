#pragma once

#include "entitybase.h"

#include <QDateTime>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <QString>

// One task of a project as the service describes it ("issue" in its
// replies): number, name, tag, people, dates, priority, tracked seconds,
// unread count, thumbnail and the users excluded from its watchers. Filled
// from the service's task object or from its cached map; the task requests
// refill the shared ticket of the hub's collection in place.
class Ticket : public EntityBase
{
    Q_OBJECT

public:
    explicit Ticket(QObject *parent = nullptr);

    QString name() const { return m_name; }
    QString tag1() const { return m_tag1; }
    QString description() const { return m_description; }
    int number() const { return m_number; }
    QString status() const { return m_status; }
    bool isOpen() const { return m_isOpen; }
    bool isBug() const { return m_isBug; }
    bool isStarred() const { return m_isStarred; }
    int idProject() const { return m_idProject; }
    int idAssignedUser() const { return m_idAssignedUser; }
    int idCategory() const { return m_idCategory; }
    QString assigneeName() const { return m_assigneeName; }
    QString authorName() const { return m_authorName; }
    QDateTime dtaCreate() const { return m_dtaCreate; }
    // The due date in the service's own text form; empty when none.
    QString dtaDueOn() const { return m_dtaDueOn; }
    bool isBlockDueOn() const { return m_isBlockDueOn; }
    int priorityWeight() const { return m_priorityWeight; }
    // The weight minus 21, unbounded: a weight of 22 gives 1.
    int priorityIndex() const { return m_priorityWeight - 21; }
    int spentTime() const { return m_spentTime; }
    int spentTimeBugs() const { return m_spentTimeBugs; }
    int unreadEvents() const { return m_unreadEvents; }
    QString thumbUrl() const { return m_thumbUrl; }
    QSize thumbSize() const { return m_thumbSize; }
    // Null while no thumbnail is held.
    QPixmap thumbPixmap() const { return m_thumbPixmap; }
    // The users excluded from the task's watchers.
    QList<int> watchersExclude() const { return m_watchersExclude; }

    // These emit dataUpdated on every call, also for an unchanged value.
    void setSpentTime(int seconds);
    void setSpentTimeBugs(int seconds);
    void setUnreadEvents(int count);
    // One unread event less; nothing (and no signal) at 0 or below.
    void decrementUnreadEvents();

public slots:
    // Overwrites every field the service sends (a missing or mistyped member
    // gives the field's default), then loads the thumbnail; emits
    // dataUpdated once, and again when a downloaded thumbnail arrives.
    void fromJson(const QJsonObject &object) override;
    // The due date, its block and the thumbnail picture stay.
    void clear() override;
    QVariant toVariant() const override;
    // Clears, then takes the cached fields; puts the cached thumbnail into
    // the shared pixmap cache. The due date and its block stay, the
    // excluded watchers are emptied.
    void fromVariant(const QVariant &variant) override;

private:
    void readNumbers(const QJsonObject &object);
    void readTexts(const QJsonObject &object);
    void readFlags(const QJsonObject &object);
    void readThumbs(const QJsonObject &object);
    void readWatchersExclude(const QJsonValue &value);

    int m_idCompany = -1;
    int m_idProject = -1;
    int m_idUser = -1;
    int m_idAssignedUser = -1;
    int m_idCategory = -1;
    int m_priorityWeight = -1;
    int m_priorityName = 0;
    int m_spentTime = 0;
    int m_spentTimeBugs = 0;
    int m_estimatedTime = -1;
    int m_number = -1;
    double m_percentDone = 0;
    int m_unreadEvents = 0;
    bool m_isBlockDueOn = false;
    QDateTime m_dtaCreate;
    QDateTime m_dtaLastEvent;
    QString m_dtaDueOn;
    QString m_name;
    QString m_tag1;
    QString m_authorName;
    QString m_assigneeName;
    QString m_categoryName;
    QString m_status;
    QString m_description;
    QString m_thumbUrl;
    QString m_thumbMediumUrl;
    QString m_device;
    QSize m_thumbSize;
    QSize m_thumbMediumSize;
    QPixmap m_thumbPixmap;
    bool m_isBug = false;
    bool m_isOpen = false;
    bool m_isRecentlyResolved = false;
    bool m_isStarred = false;
    bool m_isRead = false;
    QList<int> m_watchersExclude;
};

// The factory of the hub's ticket collection.
EntityBase *newTicket(QObject *parent);
