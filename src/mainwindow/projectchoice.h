#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class Company;
class EntityCollection;
struct FormMemory;

// Decides which project the main form shows after a projects reply, notices
// projects the user was newly given access to, and keeps the user's pending
// join notices ("CompanyProjects": company id in decimal -> project ids) in
// the settings group of the signed-in user. The form makes a project current
// through the hook given to setProjectSwitch(); everything it shows in
// answer arrives through the signals.
class ProjectChoice : public QObject
{
    Q_OBJECT

public:
    // The memory outlives the choice: its projects flag holds across
    // sign-ins.
    ProjectChoice(EntityCollection *companies, EntityCollection *projects, FormMemory *memory,
                  QObject *parent = nullptr);

    void setUserEmail(const QString &email) { m_userEmail = email; }
    // Called first by applyCurrentProject() with the collection's current id.
    void setProjectSwitch(std::function<void(int projectId)> switchProject)
    {
        m_switchProject = std::move(switchProject);
    }

    bool companyProjectsStored() const { return m_companyProjectsStored; }
    void setCompanyProjectsStored(bool stored) { m_companyProjectsStored = stored; }

    // The start-up reply's word on new companies, settled against what the
    // settings still hold: a stored map that is empty, or of a user with a
    // single company, is dropped. Returns companyProjectsStored().
    bool settleStoredNotices(bool hasCompanyProjects);
    // The projects reply of the company shown (-1: none yet).
    void onProjectsReply(int companyId);
    // The join notice was dismissed: the company's entry leaves the map.
    void dismissNotice(int companyId);
    // Makes the collection's current project the form's and caches the list
    // under the company, then emits projectApplied().
    void applyCurrentProject(int companyId);

    // The company to show: the wanted one when the collection holds it, else
    // the first company; -1 without companies.
    static int companyOrFirst(const EntityCollection *companies, int wantedId);

signals:
    void projectApplied();
    void noticeRequested(const QStringList &projectNames, const QString &companyName);
    void companySwitchRequested(int companyId);

private:
    // Step for a list that grew since it was cached; true when it decided
    // the reply on its own.
    bool selectAddedProjects(int companyId);
    void finishPendingNotice(int companyId);
    // Writes the map, or removes the key when the map is empty.
    // The stored company projects of this user: the key, and the map
    // written (an empty one removes the key).
    QString mapKey() const;
    void writeMap(const QVariantMap &map) const;
    QList<int> projectIds() const;
    QList<int> cachedProjectIds(int companyId) const;
    QStringList namesOf(const QList<int> &ids, bool selectFirstIfAll, int companyId);
    Company *company(int companyId) const;
    bool noticeAllowed(const QStringList &names, const Company *company) const;
    QString group() const;

    EntityCollection *m_companies;
    EntityCollection *m_projects;
    FormMemory *m_memory;
    QString m_userEmail;
    std::function<void(int)> m_switchProject;
    bool m_companyProjectsStored = false;
    // The company an automatic switch just left (-1: none), and whether such
    // a switch found the other company without projects as well; the latter
    // holds until a reply lists projects.
    int m_switchedFrom = -1;
    bool m_bothEmpty = false;
};
