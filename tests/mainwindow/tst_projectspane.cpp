#include "api/enqueueapirequest.h"
#include "core/globals.h"
#include "entities/entitycollectionwithall.h"
#include "entities/project.h"
#include "entities/requests/neweventapi.h"
#include "mainwindow/projectspane.h"
#include "servicecall.h"
#include "tasks/projectsmodel.h"
#include "tasks/projectsmodelproxy.h"
#include "tasks/requests/projectsapi.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QListView>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace servicecall;

namespace {

// Collection rows: All, Alpha (position 5), Beta (7), Gamma (1), Delta (3).
const QByteArray kProjects = R"([
    {"id": 11, "name": "Alpha", "position": 5},
    {"id": 12, "name": "Beta", "position": 7},
    {"id": 13, "name": "Gamma", "position": 1},
    {"id": 14, "name": "Delta", "position": 3}
])";

} // namespace

class TestProjectsPane : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void selectsTheCurrentProjectsRow_data();
    void selectsTheCurrentProjectsRow();
    void pressOnTheHiddenProjectsRow();
    void paintingDuringARefresh_data();
    void paintingDuringARefresh();

private:
    void load(const QVector<qint32> &hidden);

    FakeService m_service;
    std::unique_ptr<QObject> m_parent;
    EntityCollectionWithAll *m_projects = nullptr;
    ProjectsModel *m_model = nullptr;
    ProjectsModelProxy *m_proxy = nullptr;
    QListView *m_view = nullptr;
    ProjectsPane *m_pane = nullptr;
};

void TestProjectsPane::init()
{
    m_parent = std::make_unique<QObject>();
    m_projects = new EntityCollectionWithAll(newProject, m_parent.get());
    m_projects->appendAllEntry();
    m_model = new ProjectsModel(m_projects, m_parent.get());
    m_proxy = new ProjectsModelProxy(m_model, m_parent.get());
    m_view = new QListView;
    m_view->setModel(m_proxy);
    m_view->resize(80, 400);
    m_pane = new ProjectsPane(m_view, m_model, m_proxy, m_parent.get());
}

void TestProjectsPane::cleanup()
{
    delete m_view;
    m_parent.reset();
    Globals::instance().hiddenProjects().clear();
}

void TestProjectsPane::load(const QVector<qint32> &hidden)
{
    Globals::instance().hiddenProjects() = hidden;
    m_projects->setFromJsonArray(QJsonDocument::fromJson(kProjects).array());
    m_model->updateHiddenCountPixmap();
}

void TestProjectsPane::selectsTheCurrentProjectsRow_data()
{
    QTest::addColumn<int>("projectId");
    QTest::addColumn<int>("row"); // -1: the current row stays
    // The proxy's order: All, Gamma, Delta, Alpha, Beta.
    QTest::newRow("all projects") << -1 << 0;
    QTest::newRow("Delta") << 14 << 2;
    QTest::newRow("Beta") << 12 << 4;
    QTest::newRow("unknown") << 404 << -1;
}

void TestProjectsPane::selectsTheCurrentProjectsRow()
{
    QFETCH(int, projectId);
    QFETCH(int, row);
    load({});
    m_pane->selectCurrentProjectRow(13);
    QCOMPARE(m_view->currentIndex().row(), 1);
    m_pane->selectCurrentProjectRow(projectId);
    QCOMPARE(m_view->currentIndex().row(), row == -1 ? 1 : row);
    QCOMPARE(ProjectsPane::projectAt(m_view->currentIndex())->id(), row == -1 ? 13 : projectId);
}

void TestProjectsPane::pressOnTheHiddenProjectsRow()
{
    load({12, 14});
    // All, Gamma, Alpha, then "+2" for Beta and Delta.
    QCOMPARE(m_proxy->rowCount(), 4);
    Project *project = nullptr;
    QCOMPARE(m_pane->press(m_proxy->index(1, 0), &project), ProjectsPane::Press::Project);
    QCOMPARE(project->id(), 13);
    QCOMPARE(m_pane->press(m_proxy->index(0, 0), &project), ProjectsPane::Press::Project);
    QCOMPARE(project->id(), -1);

    QCOMPARE(m_pane->press(m_proxy->index(3, 0), &project), ProjectsPane::Press::HiddenShown);
    QVERIFY(!project);
    QVERIFY(m_model->allShown());
    QCOMPARE(m_proxy->rowCount(), 5);
    // Unfolded, the last row is a project like any other.
    QCOMPARE(m_pane->press(m_proxy->index(4, 0), &project), ProjectsPane::Press::Project);
    QVERIFY(project);
    QCOMPARE(m_pane->press(QModelIndex(), &project), ProjectsPane::Press::Nothing);
}

void TestProjectsPane::paintingDuringARefresh_data()
{
    QTest::addColumn<QJsonArray>("scripted");
    QTest::addColumn<bool>("countsAsked");
    const QJsonObject down = reply("/projects", 500, QJsonObject {{"message", "down"}});
    QTest::newRow("projects and counts arrive") << QJsonArray() << true;
    QTest::newRow("counts fail") << QJsonArray {reply("/events/counts-by-project-unread", 500,
                                                      QJsonObject {{"message", "x"}})}
                                 << true;
    QTest::newRow("projects fail") << QJsonArray {down} << false;
}

void TestProjectsPane::paintingDuringARefresh()
{
    QFETCH(QJsonArray, scripted);
    QFETCH(bool, countsAsked);
    QVERIFY2(open(m_service), qPrintable(m_service.errorString()));
    if (!scripted.isEmpty())
        QVERIFY(m_service.script(scripted));
    auto *projectsApi = new ProjectsAPI(m_projects, m_parent.get());
    auto *newEventApi = new NewEventAPI(m_parent.get());
    m_pane->followRefresh(projectsApi, newEventApi);
    QSignalSpy started(projectsApi, &BaseAPI::started);
    QSignalSpy countsStarted(newEventApi, &BaseAPI::started);
    QSignalSpy countsEnded(newEventApi, &BaseAPI::finished);
    QSignalSpy countsFailed(newEventApi, &BaseAPI::error);
    QSignalSpy projectsFailed(projectsApi, &BaseAPI::error);

    enqueueApiRequest(projectsApi, Filters {{"is_active", "1"}});
    QCOMPARE(started.count(), 1);
    QVERIFY(!m_view->updatesEnabled());
    if (countsAsked) {
        QTRY_COMPARE_WITH_TIMEOUT(countsEnded.count() + countsFailed.count(), 1, 10000);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(projectsFailed.count(), 1, 10000);
        QCOMPARE(countsStarted.count(), 0);
    }
    QVERIFY(m_view->updatesEnabled());
}

QTEST_MAIN(TestProjectsPane)
#include "tst_projectspane.moc"
