#include "sharereply.h"

#include "api/drawimg.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

bool parseObject(const QByteArray &body, QJsonObject &object)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return false;
    object = document.object();
    return true;
}

} // namespace

void ShareReply::read(const QByteArray &body)
{
    QJsonObject reply;
    if (!parseObject(body, reply))
        return;
    m_hash = reply.value(QStringLiteral("hash")).toString();
    m_created = DrawImg::createdFromJson(reply.value(QStringLiteral("dta_create")));
    m_url = DrawImg::urlFromJson(reply);
    m_id = reply.value(QStringLiteral("id")).toInt(-1);
    m_shared = reply.value(QStringLiteral("is_shared")).toBool(false);
    if (m_shared)
        m_sharedUrl = reply.value(QStringLiteral("shared_url")).toString();
}

bool ShareReply::errorMessage(const QByteArray &body, QString &message)
{
    QJsonObject reply;
    if (!parseObject(body, reply))
        return false;
    message = reply.value(QStringLiteral("first_errors"))
                  .toObject()
                  .value(QStringLiteral("img"))
                  .toString();
    return true;
}
