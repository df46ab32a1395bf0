#include "api/authitems.h"
#include "core/formmemory.h"
#include "core/globals.h"
#include "core/options.h"
#include "core/settingswriter.h"
#include "entities/cachestorage.h"
#include "entities/company.h"
#include "entities/entitycollection.h"
#include "entities/entitycollectionwithall.h"
#include "entities/project.h"
#include "entities/requests/appinitapi.h"
#include "entities/user.h"
#include "mainwindow/projectchoice.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

const QString kUser = QStringLiteral("mara@example.test");
constexpr int kTheirs = 1; // a company the user works for
constexpr int kOwn = 2; // the user's own company

using IdList = QList<int>;

QJsonArray companiesJson(int count)
{
    QJsonArray array;
    array.append(QJsonObject {{"id", kTheirs}, {"name", "Larkspur"}, {"is_my", false}});
    if (count > 1)
        array.append(QJsonObject {{"id", kOwn}, {"name", "Own"}, {"is_my", true}});
    return array;
}

QJsonArray projectsJson(const IdList &ids)
{
    QJsonArray array;
    for (int id : ids)
        array.append(QJsonObject {{"id", id}, {"name", QStringLiteral("P%1").arg(id)}});
    return array;
}

// The stored notices, through the settings writer the choice writes with.
QString noticesKey()
{
    return AppInitAPI::userGroup(kUser) + QLatin1Char('/') + AppInitAPI::companyProjectsKey;
}

QVariantMap storedNotices()
{
    return SettingsWriter::shared().value(noticesKey()).toMap();
}

bool noticesKeyExists()
{
    return SettingsWriter::shared().contains(noticesKey());
}

void storeNotices(const QVariantMap &map)
{
    SettingsWriter::shared().setValue(noticesKey(), map);
}

IdList ids(const QVariant &list)
{
    IdList result;
    for (const QVariant &id : list.toList())
        result.append(id.toInt());
    return result;
}

void setOwner(bool owner)
{
    AuthItems items;
    items.fromJson(QJsonObject {{"owner", owner}, {"coder", false}});
    Globals::instance().options()->currentUser().setAuthItems(items);
}

} // namespace

class TestProjectChoice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void projectsReply_data();
    void projectsReply();
    void twoCompanies_data();
    void twoCompanies();
    void switchesFollowed_data();
    void switchesFollowed();
    void newCompanyNamesAllItsProjects();
    void settleStoredNotices_data();
    void settleStoredNotices();
    void dismissKeepsOtherCompanies();
    void unknownCompanyFallsBackToTheFirst();

private:
    void reply(int companyId, const IdList &projects, int currentId);

    std::unique_ptr<EntityCollection> m_companies;
    std::unique_ptr<EntityCollection> m_projects;
    std::unique_ptr<ProjectChoice> m_choice;
    FormMemory m_memory;
    QList<int> m_switched; // the ids handed to the form's project switch
};

void TestProjectChoice::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Vantoral"));
    QCoreApplication::setApplicationName(QStringLiteral("TavoProjectChoice"));
    CacheStorage::instance().initDb(kUser);
    Globals::instance().options()->currentUser().fromJson(QJsonObject {{"email", kUser}});
}

void TestProjectChoice::init()
{
    // What the last test handed to the writer lands before the file goes.
    SettingsWriter::shared().flush();
    QSettings().clear();
    CacheStorage::instance().removeData(CacheStorage::Projects, QString::number(kTheirs));
    CacheStorage::instance().removeData(CacheStorage::Projects, QString::number(kOwn));
    m_memory = FormMemory();
    setOwner(false);
    m_switched.clear();
    m_companies = std::make_unique<EntityCollection>(newCompany);
    m_companies->setFromJsonArray(companiesJson(1));
    m_projects = std::make_unique<EntityCollectionWithAll>(newProject);
    m_choice = std::make_unique<ProjectChoice>(m_companies.get(), m_projects.get(), &m_memory);
    m_choice->setUserEmail(kUser);
    m_choice->setProjectSwitch([this](int id) { m_switched.append(id); });
}

// The projects collection as the projects request leaves it: "All projects"
// first, then the listed projects.
void TestProjectChoice::reply(int companyId, const IdList &projects, int currentId)
{
    m_projects->clear();
    m_projects->appendFromJsonArray(projectsJson(projects));
    m_projects->setCurrentId(currentId);
    m_choice->onProjectsReply(companyId);
}

void TestProjectChoice::projectsReply_data()
{
    QTest::addColumn<IdList>("cached"); // empty: nothing cached yet
    QTest::addColumn<IdList>("projects"); // the reply's list
    QTest::addColumn<int>("currentId");
    QTest::addColumn<bool>("ownCompany");
    QTest::addColumn<bool>("owner");
    QTest::addColumn<int>("expectedCurrent");
    QTest::addColumn<QStringList>("notice"); // empty: none shown
    QTest::addColumn<IdList>("pending"); // stored for the company afterwards

    const IdList three {11, 12, 13};
    const IdList five {11, 12, 13, 14, 15};
    QTest::newRow("first reply, unknown current")
        << IdList() << three << 99 << false << false << 11 << QStringList() << IdList();
    QTest::newRow("first reply, known current")
        << IdList() << three << 12 << false << false << 12 << QStringList() << IdList();
    QTest::newRow("first reply, all projects")
        << IdList() << three << -1 << false << false << -1 << QStringList() << IdList();
    QTest::newRow("same list") << three << three << 12 << false << false << 12 << QStringList()
                               << IdList();
    QTest::newRow("two added, member") << three << five << 12 << false << false << 14
                                       << QStringList {"P14", "P15"} << IdList {14, 15};
    QTest::newRow("two added, own company")
        << three << five << 12 << true << false << 14 << QStringList() << IdList();
    QTest::newRow("two added, owner")
        << three << five << 12 << false << true << 14 << QStringList() << IdList();
    QTest::newRow("one removed") << five << three << 13 << false << false << 13 << QStringList()
                                 << IdList();
    QTest::newRow("empty reply") << three << IdList() << 12 << false << false << -1 << QStringList()
                                 << IdList();
}

void TestProjectChoice::projectsReply()
{
    QFETCH(IdList, cached);
    QFETCH(IdList, projects);
    QFETCH(int, currentId);
    QFETCH(bool, ownCompany);
    QFETCH(bool, owner);
    QFETCH(int, expectedCurrent);
    QFETCH(QStringList, notice);
    QFETCH(IdList, pending);

    QJsonArray companies;
    companies.append(QJsonObject {{"id", kTheirs}, {"name", "Larkspur"}, {"is_my", ownCompany}});
    m_companies->setFromJsonArray(companies);
    setOwner(owner);
    if (!cached.isEmpty())
        reply(kTheirs, cached, -1);
    m_switched.clear();

    QSignalSpy notices(m_choice.get(), &ProjectChoice::noticeRequested);
    QSignalSpy applied(m_choice.get(), &ProjectChoice::projectApplied);
    QSignalSpy switches(m_choice.get(), &ProjectChoice::companySwitchRequested);
    reply(kTheirs, projects, currentId);

    QCOMPARE(m_projects->currentId(), expectedCurrent);
    QCOMPARE(m_switched, IdList {expectedCurrent});
    QCOMPARE(applied.count(), 1);
    QCOMPARE(switches.count(), 0);
    QCOMPARE(notices.count(), notice.isEmpty() ? 0 : 1);
    if (!notice.isEmpty()) {
        QCOMPARE(notices.first().at(0).toStringList(), notice);
        QCOMPARE(notices.first().at(1).toString(), QStringLiteral("Larkspur"));
    }
    QCOMPARE(ids(storedNotices().value(QString::number(kTheirs))), pending);
    QCOMPARE(noticesKeyExists(), !pending.isEmpty());
    // The fresh list is what the next reply is compared with.
    const QVariantMap stored = CacheStorage::instance()
                                   .getData(CacheStorage::Projects, QString::number(kTheirs))
                                   .toMap();
    QCOMPARE(stored.value("list").toList().size(), projects.size());
    QCOMPARE(m_projects->cacheKey(), QString::number(kTheirs));
}

void TestProjectChoice::twoCompanies_data()
{
    QTest::addColumn<int>("company");
    QTest::addColumn<bool>("seenBefore");
    QTest::addColumn<int>("switchTo"); // -1: stays
    QTest::addColumn<bool>("seenAfter");
    QTest::newRow("their empty company") << kTheirs << true << kOwn << false;
    QTest::newRow("own empty company, nothing seen") << kOwn << false << kTheirs << false;
    QTest::newRow("own empty company after projects elsewhere") << kOwn << true << -1 << true;
}

void TestProjectChoice::twoCompanies()
{
    QFETCH(int, company);
    QFETCH(bool, seenBefore);
    QFETCH(int, switchTo);
    QFETCH(bool, seenAfter);
    m_companies->setFromJsonArray(companiesJson(2));
    m_memory.projectsSeen = seenBefore;
    QSignalSpy switches(m_choice.get(), &ProjectChoice::companySwitchRequested);
    reply(company, IdList(), -1);
    QCOMPARE(switches.count(), switchTo == -1 ? 0 : 1);
    if (switchTo != -1)
        QCOMPARE(switches.first().first().toInt(), switchTo);
    QCOMPARE(m_memory.projectsSeen, seenAfter);

    // A company with projects marks them seen and never switches.
    reply(company, IdList {11}, -1);
    QCOMPARE(switches.count(), switchTo == -1 ? 0 : 1);
    QVERIFY(m_memory.projectsSeen);
}

// The form answers each switch with the projects reply of the other
// company; two companies without projects must not send it back and forth.
void TestProjectChoice::switchesFollowed_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("seenBefore");
    QTest::addColumn<IdList>("theirProjects");
    QTest::addColumn<IdList>("ownProjects");
    QTest::addColumn<IdList>("switches");
    QTest::newRow("both empty, from theirs")
        << kTheirs << true << IdList() << IdList() << IdList {kOwn};
    QTest::newRow("both empty, from own")
        << kOwn << false << IdList() << IdList() << IdList {kTheirs};
    QTest::newRow("own empty, theirs has projects")
        << kOwn << false << IdList {11} << IdList() << IdList {kTheirs};
    QTest::newRow("theirs empty, own has projects")
        << kTheirs << false << IdList() << IdList {21} << IdList {kOwn};
}

void TestProjectChoice::switchesFollowed()
{
    QFETCH(int, start);
    QFETCH(bool, seenBefore);
    QFETCH(IdList, theirProjects);
    QFETCH(IdList, ownProjects);
    QFETCH(IdList, switches);
    m_companies->setFromJsonArray(companiesJson(2));
    m_memory.projectsSeen = seenBefore;
    const auto projectsOf = [&](int company) {
        return company == kOwn ? ownProjects : theirProjects;
    };
    QSignalSpy requested(m_choice.get(), &ProjectChoice::companySwitchRequested);
    reply(start, projectsOf(start), -1);
    int shown = start;
    for (int answered = 0; answered < requested.count() && answered < 10; ++answered) {
        shown = requested.at(answered).first().toInt();
        reply(shown, projectsOf(shown), -1);
    }
    IdList targets;
    for (const QList<QVariant> &signal : qAsConst(requested))
        targets << signal.first().toInt();
    QCOMPARE(targets, switches);

    // A later refresh of the company it rests at stays there too.
    reply(shown, projectsOf(shown), -1);
    QCOMPARE(requested.count(), switches.size());
}

// A company the start-up call reported as new: its first projects reply
// names every project and selects the first.
void TestProjectChoice::newCompanyNamesAllItsProjects()
{
    storeNotices({{QString::number(kTheirs), QVariantList()}});
    m_companies->setFromJsonArray(companiesJson(2));
    QVERIFY(m_choice->settleStoredNotices(true));
    QSignalSpy notices(m_choice.get(), &ProjectChoice::noticeRequested);
    reply(kTheirs, IdList {21, 22}, -1);
    QCOMPARE(m_projects->currentId(), 21);
    QCOMPARE(notices.count(), 1);
    QCOMPARE(notices.first().at(0).toStringList(), (QStringList {"P21", "P22"}));

    // As the owner the same reply shows nothing and settles the map.
    setOwner(true);
    reply(kTheirs, IdList {21, 22}, 21);
    QCOMPARE(notices.count(), 1);
    QVERIFY(!noticesKeyExists());
    QVERIFY(!m_choice->companyProjectsStored());
}

void TestProjectChoice::settleStoredNotices_data()
{
    QTest::addColumn<int>("companies");
    QTest::addColumn<bool>("reported"); // the start-up call found new companies
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("keyKept");
    const QVariantMap one {{QString::number(kTheirs), QVariantList {11}}};
    QTest::newRow("one company") << 1 << false << one << false << false;
    QTest::newRow("one company, reported") << 1 << true << one << true << true;
    QTest::newRow("two companies") << 2 << false << one << true << true;
    QTest::newRow("empty map") << 2 << false << QVariantMap() << false << false;
}

void TestProjectChoice::settleStoredNotices()
{
    QFETCH(int, companies);
    QFETCH(bool, reported);
    QFETCH(QVariantMap, map);
    QFETCH(bool, stored);
    QFETCH(bool, keyKept);
    m_companies->setFromJsonArray(companiesJson(companies));
    storeNotices(map);
    QCOMPARE(m_choice->settleStoredNotices(reported), stored);
    QCOMPARE(m_choice->companyProjectsStored(), stored);
    QCOMPARE(noticesKeyExists(), keyKept);
}

void TestProjectChoice::dismissKeepsOtherCompanies()
{
    storeNotices({{"1", QVariantList {11}}, {"2", QVariantList {21}}});
    m_choice->setCompanyProjectsStored(true);
    m_choice->dismissNotice(1);
    QVERIFY(!m_choice->companyProjectsStored());
    QCOMPARE(storedNotices().keys(), QStringList {"2"});
    m_choice->dismissNotice(2);
    QVERIFY(!noticesKeyExists());
}

void TestProjectChoice::unknownCompanyFallsBackToTheFirst()
{
    m_companies->setFromJsonArray(companiesJson(2));
    QCOMPARE(ProjectChoice::companyOrFirst(m_companies.get(), kOwn), kOwn);
    QCOMPARE(ProjectChoice::companyOrFirst(m_companies.get(), 404), kTheirs);
    QCOMPARE(ProjectChoice::companyOrFirst(m_companies.get(), -1), kTheirs);
    EntityCollection none(newCompany);
    QCOMPARE(ProjectChoice::companyOrFirst(&none, 404), -1);
}

QTEST_MAIN(TestProjectChoice)
#include "tst_projectchoice.moc"
