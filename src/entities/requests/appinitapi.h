#pragma once

#include "api/getapi.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

class Company;
class User;

// The start-up data of a signed-in user ("auth/init"), and the parse of such
// data wherever it comes from (the main window hands over the "app_init"
// object of a sign-in). The parse fills the session's user with its settings
// record and roles, hands the client settings to Settings, refills the
// company collection and the hidden projects, and notes companies the user
// has joined since the collection was last filled.
class AppInitAPI : public GetAPI
{
    Q_OBJECT

public:
    explicit AppInitAPI(QObject *parent = nullptr);

    // One start-up object, in a fixed order; beforeReturningFinished() is
    // emitted after the user is filled and before settings and companies
    // are applied.
    void parseAppInit(const QJsonObject &object);

    // The user's own company of the last parse that listed it; owned by
    // this request.
    Company *company() const { return m_company; }
    // Whether the last parse found companies the collection did not hold.
    bool hasCompanyProjects() const { return m_hasCompanyProjects; }

    // The settings group that keeps what belongs to the user with this
    // e-mail address ("CompanyProjects"): the address encoded as one group
    // name, so that "/" or "\" cannot make nested groups.
    static QString userGroup(const QString &email);
    // The key in that group of the map from company id to the projects
    // whose join notice is pending.
    static const QString companyProjectsKey;

signals:
    // The user is filled; receivers (the settings page, the main form) run
    // before the settings and companies are applied. Changes they make to
    // the session user, other than its roles, are undone afterwards.
    void beforeReturningFinished();

protected:
    QNetworkRequest request() override;
    void parse(const QByteArray &body) override;

private:
    void fillUser(User &user, const QJsonObject &object);
    void applyCompanies(const QJsonArray &companies, const User &user);
    // The ids of companies that are new against oldIds: each old id (then
    // -1) takes away one occurrence; nothing unless the old list is not
    // empty and not longer than the new one.
    static QList<int> newCompanyIds(const QList<int> &oldIds, QList<int> ids);
    static void rememberNewCompanies(const QString &email, const QList<int> &ids);
    static void readHiddenProjects(const QJsonArray &projects);

    Company *m_company;
    bool m_hasCompanyProjects = false;
};
