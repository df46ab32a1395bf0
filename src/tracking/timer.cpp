#include "timer.h"

#include "api/apirequest.h"
#include "api/servicetime.h"
#include "entities/jsonvalues.h"
#include "tracking/task.h"

#include <QVariantMap>

namespace {
const QString kId = QStringLiteral("id");
const QString kIdIssue = QStringLiteral("idIssue");
const QString kIdUser = QStringLiteral("idUser");
const QString kIdProject = QStringLiteral("idProject");
const QString kDtaStart = QStringLiteral("dtaStart");
const QString kDtaEnd = QStringLiteral("dtaEnd");
// Spelled so in stored rows.
const QString kSpentSec = QStringLiteral("spendSec");
const QString kIsBug = QStringLiteral("isBug");
const QString kNote = QStringLiteral("note");
const QString kNoteHash = QStringLiteral("noteHash");

QDateTime serviceDate(const QJsonValue &value)
{
    return value.isString() ? Timer::parseServiceDate(value.toString()) : QDateTime();
}
} // namespace

Timer::Timer(QObject *parent)
    : EntityBase(parent)
{ }

QDateTime Timer::parseServiceDate(const QString &text)
{
    return readServiceUtcTime(text);
}

void Timer::fromReply(const QByteArray &body, const QString &key)
{
    const auto reply = ApiRequest::replyObject(body);
    if (!reply)
        clear();
    else
        fromJson(key.isEmpty() ? *reply : reply->value(key).toObject());
}

void Timer::fromJson(const QJsonObject &object)
{
    using namespace JsonValues;
    setId(toInt(object.value(QStringLiteral("id")), -1));
    m_idIssue = toInt(object.value(QStringLiteral("id_issue")), -1);
    m_idUser = toInt(object.value(QStringLiteral("id_user")), -1);
    m_idProject = toInt(object.value(QStringLiteral("id_project")), -1);
    m_dtaStart = serviceDate(object.value(QStringLiteral("dta_start")));
    m_dtaEnd = serviceDate(object.value(QStringLiteral("dta_end")));
    m_spentSec = toInt(object.value(QStringLiteral("spent_sec")), 0);
    m_isBug = toBool(object.value(QStringLiteral("is_bug")));
    m_note = toString(object.value(QStringLiteral("note")));
    m_noteHash = toString(object.value(QStringLiteral("note_hash")));
}

void Timer::clear()
{
    setId(-1);
    m_idIssue = -1;
    m_idUser = -1;
    m_idProject = -1;
    m_dtaStart = QDateTime();
    m_dtaEnd = QDateTime();
    m_spentSec = 0;
    m_isBug = false;
    m_note.clear();
    m_noteHash.clear();
}

QVariant Timer::toVariant() const
{
    QVariantMap map;
    map.insert(kId, id());
    map.insert(kIdIssue, m_idIssue);
    map.insert(kIdUser, m_idUser);
    map.insert(kIdProject, m_idProject);
    map.insert(kDtaStart, m_dtaStart);
    map.insert(kDtaEnd, m_dtaEnd);
    map.insert(kSpentSec, m_spentSec);
    map.insert(kIsBug, m_isBug);
    map.insert(kNote, m_note);
    map.insert(kNoteHash, m_noteHash);
    return map;
}

void Timer::fromVariant(const QVariant &variant)
{
    if (!variant.isValid())
        return;
    clear();
    const QVariantMap map = variant.toMap();
    setId(map.value(kId).toInt());
    m_idIssue = map.value(kIdIssue).toInt();
    m_idUser = map.value(kIdUser).toInt();
    m_idProject = map.value(kIdProject).toInt();
    m_dtaStart = map.value(kDtaStart).toDateTime();
    m_dtaEnd = map.value(kDtaEnd).toDateTime();
    m_spentSec = map.value(kSpentSec).toInt();
    m_isBug = map.value(kIsBug).toBool();
    m_note = map.value(kNote).toString();
    m_noteHash = map.value(kNoteHash).toString();
}

EntityBase *newTimer(QObject *parent)
{
    return new Timer(parent);
}

void Timer::fillFromTask(const Task &task)
{
    m_idIssue = task.ticketId();
    m_idProject = task.projectId();
    m_isBug = task.isBug();
    m_note = task.timerNote();
}
