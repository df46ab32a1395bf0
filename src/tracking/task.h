#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

class TaskOwner;
class Ticket;

// The registry key of a task: MD5 of "project.ticket.note" (ids in decimal,
// -1 written as "-1") as 32 lower-case hexadecimal digits.
QString taskKeyHash(int projectId, int ticketId, const QString &note);
// The hash naming a task's timers on the service: MD5 of
// "project|ticket|note", where an id of -1 is written as nothing.
QString noteHashOf(int projectId, int ticketId, const QString &note);
// "tag   >   name", or whichever of the two is set, or else the description
// excerpt; empty for no ticket.
QString ticketTitle(const Ticket *ticket);
// The ticket's description with white space simplified, cut to at most 150
// characters before the last blank; empty for no ticket.
QString ticketDescriptionExcerpt(const Ticket *ticket);

// One unit of tracked work: a project, optionally one of its tickets, and a
// note; the three identify the task within a company. A plain record that
// only its manager creates, persists and deletes; changes are announced by
// the manager. The task reaches its manager only through TaskOwner.
class Task
{
public:
    static constexpr int DescriptionLength = 150;

    Task(int projectId, int ticketId, const QString &note, TaskOwner *manager);

    int projectId() const { return m_projectId; }
    int ticketId() const { return m_ticketId; }
    int ticketNum() const { return m_ticketNum; }
    QString note() const { return m_note; }
    QString noteHash() const { return m_noteHash; }
    void setNoteHash(const QString &hash) { m_noteHash = hash; }
    QString description() const { return m_description; }
    QString userNote() const { return m_userNote; }
    // The key of the current project, ticket and note; the manager keeps the
    // task under the key it had when it was registered.
    QString taskKey() const { return m_taskKey; }
    int spentTime() const { return m_spentTime; }
    void setSpentTime(int seconds) { m_spentTime = seconds; }
    int bugTime() const { return m_bugTime; }
    void setBugTime(int seconds) { m_bugTime = seconds; }
    void setBug(bool bug) { m_bug = bug; }
    void toggleBug() { m_bug = !m_bug; }

    bool isValid() const { return m_projectId >= 0 || m_ticketId >= 0; }
    bool isTicket() const { return m_projectId >= 0 && m_ticketId >= 0; }
    // The bug flag; always false for an invalid task.
    bool isBug() const { return isValid() && m_bug; }

    // The manager's ticket of this task; null without one.
    Ticket *ticket() const;
    // The ticket's title as first taken, else the current one, else the note.
    QString originalNote() const;
    QString title() const;
    // What timers of this task send as note: empty for a ticket task whose
    // note is the ticket's title.
    QString timerNote() const;

    // "12. " for a ticket task; empty without a ticket.
    QString ticketNumberPrefix() const;
    // The title, then " (user note)" when there is one.
    QString titleWithUserNote() const;
    // The number prefix and the note (or the title); "none" when invalid.
    QString displayName() const;

    bool matchesTicket(const Ticket *ticket) const;
    // Takes description, number, bug flag, title and note hash from the
    // ticket (when it is this task's), then its seconds.
    void initFromTicket(const Ticket *ticket);
    // The ticket's seconds; the title and note hash only when not yet known.
    void syncFromTicket();
    // syncFromTicket, then asks the service for the seconds.
    void reload();
    // Description, number and bug flag of another task.
    void copyDetailsFrom(const Task *other);
    // The note becomes "title (user note)", or empty for an empty user note;
    // key and note hash follow. Then reloads.
    void setUserNote(const QString &userNote);

    // Timer accounting: the ticket's seconds when a timer starts, the
    // ticket's seconds while it runs, and the tracked seconds when it stops.
    void rememberTicketTimes();
    void updateTicketTimes(int elapsedSeconds);
    void addTrackedTime(int seconds);
    void addSpentTime(int seconds);

    QVariant toVariant() const;
    // Takes the stored fields (defaults for missing keys); the key is
    // recomputed, the note hash taken as stored.
    void fromVariant(const QVariant &variant);

private:
    void logNotes(const char *when, const QString &newUserNote) const;

    int m_projectId;
    int m_ticketId;
    int m_ticketNum = -1;
    TaskOwner *m_manager;
    QString m_note;
    QString m_originalNote;
    QString m_noteHash;
    QString m_description;
    QString m_taskKey;
    bool m_bug = false;
    int m_spentTime = 0;
    int m_bugTime = 0;
    int m_ticketSpentAtStart = 0;
    int m_ticketBugTimeAtStart = 0;
    QString m_userNote;
};

// The manager's taskUpdated signal carries it.
Q_DECLARE_METATYPE(Task *)
