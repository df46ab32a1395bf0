#include "neweventapi.h"

#include "api/apirequest.h"
#include "core/globals.h"
#include "entities/entitycollection.h"
#include "entities/entityindex.h"
#include "entities/jsonvalues.h"
#include "entities/project.h"
#include "entities/requests/replyjson.h"

#include <QJsonArray>

#include <algorithm>
#include <limits>

namespace {

// The service sends ids and counts as decimal text; anything else reads as 0.
int decimal(const QJsonValue &value)
{
    return ReplyJson::idFromText(JsonValues::toString(value));
}

void clearCounts()
{
    Globals &globals = Globals::instance();
    const int size = globals.projects()->constList().size();
    for (int row = 0; row < size; ++row) {
        if (Project *project = globals.projectAt(row))
            project->setEventsCount(0);
    }
}

} // namespace

NewEventAPI::NewEventAPI(QObject *parent)
    : GetAPI(parent)
{ }

QNetworkRequest NewEventAPI::request()
{
    // No paging items: the reply is one list of all projects.
    return ApiRequest::plain(ApiRequest::url(QStringLiteral("events/counts-by-project-unread")));
}

void NewEventAPI::parse(const QByteArray &body)
{
    clearCounts();
    const auto reply = ApiRequest::replyObject(body);
    qint64 total = 0;
    if (reply) {
        const EntityIndex projects(*Globals::instance().projects());
        const QJsonArray counts = reply->value(QStringLiteral("counts_by_project")).toArray();
        for (const QJsonValue &value : counts) {
            const QJsonObject element = value.toObject();
            Project *project
                = projects.find<Project>(decimal(element.value(QStringLiteral("id_project"))));
            if (!project)
                continue;
            const int count = decimal(element.value(QStringLiteral("count")));
            project->setEventsCount(count);
            total += count;
        }
    }
    // Summed wide: counts near the limit of int must not wrap the total.
    constexpr qint64 most = std::numeric_limits<int>::max();
    constexpr qint64 least = std::numeric_limits<int>::min();
    emit countChanged(int(std::clamp(total, least, most)));
}
