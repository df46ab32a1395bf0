#include "task.h"

#include "entities/ticket.h"
#include "tracking/taskowner.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QVariantMap>

namespace {

const QString kProjectId = QStringLiteral("projectId");
const QString kTicketId = QStringLiteral("ticketId");
const QString kTicketNum = QStringLiteral("ticketNum");
const QString kNote = QStringLiteral("note");
const QString kOriginalNote = QStringLiteral("originalNote");
const QString kNoteHash = QStringLiteral("noteHash");
const QString kDescription = QStringLiteral("description");
const QString kIsBug = QStringLiteral("isBug");
const QString kSpentTime = QStringLiteral("spentTime");
const QString kBugTime = QStringLiteral("bugTime");
const QString kUserNote = QStringLiteral("userNote");

QString md5Hex(const QString &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

} // namespace

QString taskKeyHash(int projectId, int ticketId, const QString &note)
{
    return md5Hex(QStringLiteral("%1.%2.%3").arg(projectId).arg(ticketId).arg(note));
}

QString noteHashOf(int projectId, int ticketId, const QString &note)
{
    auto id = [](int value) {
        return value == -1 ? QString() : QString::number(value);
    };
    return md5Hex(id(projectId) + QLatin1Char('|') + id(ticketId) + QLatin1Char('|') + note);
}

QString ticketTitle(const Ticket *ticket)
{
    if (!ticket)
        return QString();
    const QString tag = ticket->tag1();
    const QString name = ticket->name();
    if (!tag.isEmpty() && !name.isEmpty())
        return tag + QStringLiteral("   >   ") + name;
    if (!tag.isEmpty())
        return tag;
    if (!name.isEmpty())
        return name;
    return ticketDescriptionExcerpt(ticket);
}

QString ticketDescriptionExcerpt(const Ticket *ticket)
{
    if (!ticket)
        return QString();
    const QString text = ticket->description().simplified();
    if (text.size() <= Task::DescriptionLength)
        return text;
    QString excerpt = text.left(Task::DescriptionLength);
    const int blank = excerpt.lastIndexOf(QLatin1Char(' '));
    if (blank > 0)
        excerpt.truncate(blank);
    else if (excerpt.at(excerpt.size() - 1).isHighSurrogate())
        excerpt.chop(1); // never half a character
    return excerpt;
}

Task::Task(int projectId, int ticketId, const QString &note, TaskOwner *manager)
    : m_projectId(projectId)
    , m_ticketId(ticketId)
    , m_manager(manager)
    , m_note(note)
    , m_noteHash(noteHashOf(projectId, ticketId, note))
    , m_taskKey(taskKeyHash(projectId, ticketId, note))
{ }

Ticket *Task::ticket() const
{
    return m_manager && m_ticketId >= 0 ? m_manager->ticket(m_ticketId) : nullptr;
}

QString Task::originalNote() const
{
    if (!m_originalNote.isEmpty())
        return m_originalNote;
    if (const Ticket *current = ticket())
        return ticketTitle(current);
    return m_note;
}

QString Task::title() const
{
    return ticketTitle(ticket());
}

QString Task::timerNote() const
{
    return m_ticketId != -1 && m_note == originalNote() ? QString() : m_note;
}

QString Task::ticketNumberPrefix() const
{
    return m_ticketId < 0 ? QString() : QStringLiteral("%1. ").arg(m_ticketNum);
}

QString Task::titleWithUserNote() const
{
    QString text = title();
    if (!m_userNote.isEmpty())
        text += QStringLiteral(" (") + m_userNote + QLatin1Char(')');
    return text;
}

QString Task::displayName() const
{
    if (!isValid())
        return QStringLiteral("none");
    return ticketNumberPrefix() + (m_note.isEmpty() ? titleWithUserNote() : m_note);
}

bool Task::matchesTicket(const Ticket *ticket) const
{
    return ticket && ticket->idProject() == m_projectId && ticket->id() == m_ticketId;
}

void Task::initFromTicket(const Ticket *ticket)
{
    if (!matchesTicket(ticket))
        return;
    m_description = ticketDescriptionExcerpt(ticket);
    m_ticketNum = ticket->number();
    m_bug = ticket->isBug();
    m_originalNote = ticketTitle(ticket);
    m_noteHash = noteHashOf(m_projectId, m_ticketId, timerNote());
    syncFromTicket();
}

void Task::syncFromTicket()
{
    const Ticket *current = ticket();
    if (!matchesTicket(current))
        return;
    m_spentTime = current->spentTime();
    m_bugTime = current->spentTimeBugs();
    if (m_originalNote.isEmpty()) {
        m_originalNote = ticketTitle(current);
        m_noteHash = noteHashOf(m_projectId, m_ticketId, timerNote());
    }
}

void Task::reload()
{
    syncFromTicket();
    if (m_manager)
        m_manager->pullSpentTime(this);
}

void Task::copyDetailsFrom(const Task *other)
{
    if (!other)
        return;
    m_description = other->m_description;
    m_ticketNum = other->m_ticketNum;
    m_bug = other->isBug();
}

void Task::logNotes(const char *when, const QString &newUserNote) const
{
    qDebug().noquote() << "Task::setUserNote:" << when << m_note << m_userNote << newUserNote
                       << m_taskKey;
}

void Task::setUserNote(const QString &userNote)
{
    logNotes("before", userNote);
    m_note = userNote.isEmpty() ? QString()
                                : title() + QStringLiteral(" (") + userNote + QLatin1Char(')');
    m_userNote = userNote;
    m_noteHash = noteHashOf(m_projectId, m_ticketId, m_note);
    m_taskKey = taskKeyHash(m_projectId, m_ticketId, m_note);
    logNotes("after", userNote);
    reload();
}

void Task::rememberTicketTimes()
{
    const Ticket *current = ticket();
    if (!matchesTicket(current))
        return;
    m_ticketSpentAtStart = current->spentTime();
    m_ticketBugTimeAtStart = current->spentTimeBugs();
}

void Task::updateTicketTimes(int elapsedSeconds)
{
    Ticket *current = ticket();
    if (!matchesTicket(current))
        return;
    current->setSpentTime(m_ticketSpentAtStart + elapsedSeconds);
    if (isBug())
        current->setSpentTimeBugs(m_ticketBugTimeAtStart + elapsedSeconds);
}

void Task::addSpentTime(int seconds)
{
    m_spentTime += seconds;
    if (isBug())
        m_bugTime += seconds;
}

void Task::addTrackedTime(int seconds)
{
    addSpentTime(seconds);
    updateTicketTimes(seconds);
    if (m_manager)
        m_manager->touchTask(this);
}

QVariant Task::toVariant() const
{
    QVariantMap map;
    map.insert(kProjectId, m_projectId);
    map.insert(kTicketId, m_ticketId);
    map.insert(kTicketNum, m_ticketNum);
    map.insert(kNote, m_note);
    map.insert(kOriginalNote, originalNote());
    map.insert(kNoteHash, m_noteHash);
    map.insert(kDescription, m_description);
    map.insert(kIsBug, isBug());
    map.insert(kSpentTime, m_spentTime);
    map.insert(kBugTime, m_bugTime);
    map.insert(kUserNote, m_userNote);
    return map;
}

void Task::fromVariant(const QVariant &variant)
{
    const QVariantMap map = variant.toMap();
    m_projectId = map.value(kProjectId, -1).toInt();
    m_ticketId = map.value(kTicketId, -1).toInt();
    m_ticketNum = map.value(kTicketNum, -1).toInt();
    m_note = map.value(kNote).toString();
    m_originalNote = map.value(kOriginalNote).toString();
    m_noteHash = map.value(kNoteHash).toString();
    m_description = map.value(kDescription).toString();
    m_bug = map.value(kIsBug, false).toBool();
    m_spentTime = map.value(kSpentTime, 0).toInt();
    m_bugTime = map.value(kBugTime, 0).toInt();
    m_userNote = map.value(kUserNote).toString();
    m_taskKey = taskKeyHash(m_projectId, m_ticketId, m_note);
}
