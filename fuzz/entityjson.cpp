// The entities as the service's JSON fills them: tasks, companies, users and
// their settings and roles, projects, timers, and the collections that hold
// them.
//
// Input: one byte that picks the reader, then the JSON text of the reply
// part it reads.

#include "fuzzapp.h"
#include "fuzzinput.h"

#include "api/authitems.h"
#include "entities/company.h"
#include "entities/entitycollection.h"
#include "entities/project.h"
#include "entities/ticket.h"
#include "entities/user.h"
#include "entities/usersettings.h"
#include "tracking/timer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

namespace {

void readObject(int reader, const QJsonObject &object)
{
    switch (reader) {
    case 0: {
        Ticket ticket;
        ticket.fromJson(object);
        break;
    }
    case 1: {
        Company company;
        company.fromJson(object);
        Company::screensQualityFromJson(object.value(QStringLiteral("screens_quality")));
        break;
    }
    case 2: {
        User user;
        user.fromJson(object);
        break;
    }
    case 3: {
        UserSettings settings;
        settings.fromJson(object);
        break;
    }
    case 4: {
        Project project;
        project.fromJson(object);
        break;
    }
    case 5: {
        Timer timer;
        timer.fromJson(object);
        break;
    }
    default: {
        AuthItems items;
        items.fromJson(object);
        break;
    }
    }
}

void readArray(int reader, const QJsonArray &array)
{
    const EntityCollection::Factory factories[] = {newTicket, newCompany, newProject};
    EntityCollection collection(factories[reader % 3]);
    collection.setFromJsonArray(array);
    collection.appendFromJsonArray(array);
    if (!array.isEmpty())
        collection.appendFromJsonObject(array.first().toObject());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzApp::startApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const int reader = input.pick(7);
    const QJsonDocument document = QJsonDocument::fromJson(input.rest());
    if (document.isArray())
        readArray(reader, document.array());
    else
        readObject(reader, document.object());
    FuzzApp::settle();
    return 0;
}
