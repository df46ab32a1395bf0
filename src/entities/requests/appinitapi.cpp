#include "appinitapi.h"

#include "api/apirequest.h"
#include "core/globals.h"
#include "core/options.h"
#include "core/safefilename.h"
#include "core/settings.h"
#include "core/settingswriter.h"
#include "entities/company.h"
#include "entities/entitycollection.h"
#include "entities/jsonvalues.h"
#include "entities/user.h"

#include <QJsonObject>
#include <QPointer>
#include <QVariantMap>

const QString AppInitAPI::companyProjectsKey = QStringLiteral("CompanyProjects");

AppInitAPI::AppInitAPI(QObject *parent)
    : GetAPI(parent)
    , m_company(new Company(this))
{ }

QString AppInitAPI::userGroup(const QString &email)
{
    return safeFileName(User::normalizedEmail(email));
}

QNetworkRequest AppInitAPI::request()
{
    return ApiRequest::plain(ApiRequest::url(QStringLiteral("auth/init")));
}

void AppInitAPI::parse(const QByteArray &body)
{
    const auto reply = ApiRequest::replyObject(body);
    if (!reply)
        return;
    parseAppInit(*reply);
}

void AppInitAPI::parseAppInit(const QJsonObject &object)
{
    Globals &globals = Globals::instance();
    User &user = globals.options()->currentUser();
    fillUser(user, object);
    const QVariant snapshot = user.toVariant();

    QPointer<AppInitAPI> self(this);
    emit beforeReturningFinished();
    if (!self)
        return;

    const QJsonObject global = object.value(QStringLiteral("user_settings_global")).toObject();
    globals.settings()->applyServerSettings(
        global.value(QStringLiteral("client_settings")).toArray());

    // Only the roles survive what the receivers did to the user.
    const AuthItems roles = user.authItems();
    user.fromVariant(snapshot);
    user.setAuthItems(roles);

    applyCompanies(object.value(QStringLiteral("companies")).toArray(), user);
    readHiddenProjects(object.value(QStringLiteral("hidden_projects")).toArray());
}

void AppInitAPI::fillUser(User &user, const QJsonObject &object)
{
    UserSettings settings;
    settings.fromJson(object.value(QStringLiteral("user_settings")).toObject());
    user.setUserSettings(settings);
    AuthItems roles;
    roles.fromJson(object.value(QStringLiteral("auth_items")).toObject());
    user.setAuthItems(roles);
    user.fromJson(object.value(QStringLiteral("user")).toObject());
}

void AppInitAPI::applyCompanies(const QJsonArray &companies, const User &user)
{
    EntityCollection *collection = Globals::instance().companies();
    QList<int> oldIds;
    for (int row = 0; row < collection->constList().size(); ++row)
        oldIds.append(collection->idAt(row));
    QList<int> ids;
    for (const QJsonValue &company : companies)
        ids.append(JsonValues::toInt(company.toObject().value(QStringLiteral("id")), 0));

    const QList<int> added = newCompanyIds(oldIds, ids);
    m_hasCompanyProjects = !added.isEmpty();

    for (const QJsonValue &company : companies) {
        const QJsonObject fields = company.toObject();
        if (JsonValues::toInt(fields.value(QStringLiteral("id")), 0) == user.idCompany()) {
            m_company->fromJson(fields);
            break;
        }
    }
    collection->setFromJsonArray(companies);

    if (m_hasCompanyProjects) {
        collection->setCurrentId(added.first());
        rememberNewCompanies(user.email(), added);
    }
}

QList<int> AppInitAPI::newCompanyIds(const QList<int> &oldIds, QList<int> ids)
{
    if (oldIds.isEmpty() || oldIds.size() > ids.size())
        return {};
    for (int id : oldIds)
        ids.removeOne(id);
    ids.removeOne(-1);
    return ids;
}

void AppInitAPI::rememberNewCompanies(const QString &email, const QList<int> &ids)
{
    SettingsWriter &store = SettingsWriter::shared();
    const QString mapKey = userGroup(email) + QLatin1Char('/') + companyProjectsKey;
    QVariantMap projects = store.value(mapKey).toMap();
    for (int id : ids) {
        const QString key = QString::number(id);
        projects.insert(key, projects.value(key).toList());
    }
    store.setValue(mapKey, projects);
}

void AppInitAPI::readHiddenProjects(const QJsonArray &projects)
{
    QVector<qint32> &hidden = Globals::instance().hiddenProjects();
    hidden.clear();
    for (const QVariant &id : projects.toVariantList())
        hidden.append(id.toInt());
}
