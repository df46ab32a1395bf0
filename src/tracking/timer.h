#pragma once

#include "entities/entitybase.h"

#include <QDateTime>
#include <QString>

class Task;

// The service's record of one stretch of tracked work. It converts between
// the service's JSON object, the local map form (the stored data of the
// action queue's start and stop rows) and its fields; it computes nothing.
//
// Dates are UTC. The service writes them as "yyyy-MM-dd HH:mm:ss"; any other
// text gives a null date.
class Timer : public EntityBase
{
    Q_OBJECT

public:
    explicit Timer(QObject *parent = nullptr);

    int idIssue() const { return m_idIssue; }
    void setIdIssue(int id) { m_idIssue = id; }
    int idUser() const { return m_idUser; }
    int idProject() const { return m_idProject; }
    void setIdProject(int id) { m_idProject = id; }
    QDateTime dtaStart() const { return m_dtaStart; }
    void setDtaStart(const QDateTime &start) { m_dtaStart = start; }
    QDateTime dtaEnd() const { return m_dtaEnd; }
    void setDtaEnd(const QDateTime &end) { m_dtaEnd = end; }
    int spentSec() const { return m_spentSec; }
    bool isBug() const { return m_isBug; }
    void setIsBug(bool bug) { m_isBug = bug; }
    QString note() const { return m_note; }
    void setNote(const QString &note) { m_note = note; }
    QString noteHash() const { return m_noteHash; }

    // The task's ticket, project, bug flag and timer note; the other fields
    // stay.
    void fillFromTask(const Task &task);

    // A service date text read as UTC; null for any other form.
    static QDateTime parseServiceDate(const QString &text);

    // Fills the timer from a reply of the service: from the object under key,
    // or from the whole reply for an empty key. A body that is not JSON
    // clears it.
    void fromReply(const QByteArray &body, const QString &key);

public slots:
    void fromJson(const QJsonObject &object) override;
    void clear() override;
    QVariant toVariant() const override;
    // An invalid variant leaves the timer as it is.
    void fromVariant(const QVariant &variant) override;

private:
    int m_idIssue = -1;
    int m_idUser = -1;
    int m_idProject = -1;
    QDateTime m_dtaStart;
    QDateTime m_dtaEnd;
    int m_spentSec = 0;
    bool m_isBug = false;
    QString m_note;
    QString m_noteHash;
};

// The factory of timer collections.
EntityBase *newTimer(QObject *parent);
