#include "core/globals.h"
#include "entities/entitycollectionwithall.h"
#include "entities/project.h"
#include "tasks/projectsmodel.h"
#include "tasks/projectsmodelproxy.h"
#include "widgets/uimetrics.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QListView>
#include <QSignalSpy>
#include <QTest>

namespace {

// Collection rows: All, Alpha (position 5), Beta (7), Gamma (1), Delta (3).
const QByteArray kProjects = R"([
    {"id": 11, "name": "Alpha", "position": 5},
    {"id": 12, "name": "Beta", "position": 7},
    {"id": 13, "name": "Gamma", "position": 1},
    {"id": 14, "name": "Delta", "position": 3}
])";

// Counts the comparisons, to see when the proxy sorts.
class CountingProxy : public ProjectsModelProxy
{
public:
    using ProjectsModelProxy::ProjectsModelProxy;
    mutable int comparisons = 0;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override
    {
        ++comparisons;
        return ProjectsModelProxy::lessThan(left, right);
    }
};

QStringList column(const QAbstractItemModel &model, int role)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts.append(model.index(row, 0).data(role).toString());
    return texts;
}

} // namespace

class TestProjectsModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void proxyOrder_data();
    void proxyOrder();
    void hiddenProjectsRow();
    void normalRows();
    void replyResetsAndRepaintsCount();
    void sortsOnDataChangesOnly();

private:
    void load(const QVector<qint32> &hidden, const QByteArray &json = kProjects);

    EntityCollectionWithAll *m_projects = nullptr;
    ProjectsModel *m_model = nullptr;
    CountingProxy *m_proxy = nullptr;
};

void TestProjectsModel::init()
{
    m_projects = new EntityCollectionWithAll(newProject, this);
    m_projects->appendAllEntry();
    m_model = new ProjectsModel(m_projects, this);
    m_proxy = new CountingProxy(m_model, this);
    new QAbstractItemModelTester(m_model, QAbstractItemModelTester::FailureReportingMode::QtTest,
                                 m_model);
    new QAbstractItemModelTester(m_proxy, QAbstractItemModelTester::FailureReportingMode::QtTest,
                                 m_proxy);
}

void TestProjectsModel::cleanup()
{
    delete m_proxy;
    delete m_model;
    delete m_projects;
    Globals::instance().hiddenProjects().clear();
}

void TestProjectsModel::load(const QVector<qint32> &hidden, const QByteArray &json)
{
    Globals::instance().hiddenProjects() = hidden;
    m_projects->setFromJsonArray(QJsonDocument::fromJson(json).array());
    m_model->updateHiddenCountPixmap();
}

void TestProjectsModel::proxyOrder_data()
{
    QTest::addColumn<QVector<qint32>>("hidden");
    QTest::addColumn<bool>("showHidden");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("unread");

    QTest::newRow("nothing hidden")
        << QVector<qint32>() << false
        << QStringList {"All projects", "Gamma", "Delta", "Alpha", "Beta"}
        << QList<int> {0, 3, 4, 1, 2};
    QTest::newRow("two hidden, folded")
        << QVector<qint32> {12, 14} << false << QStringList {"All projects", "Gamma", "Alpha", "+2"}
        << QList<int> {0, 3, 1, 6};
    QTest::newRow("two hidden, shown")
        << QVector<qint32> {12, 14} << true
        << QStringList {"All projects", "Gamma", "Alpha", "Beta", "Delta"}
        << QList<int> {0, 3, 1, 2, 4};
    QTest::newRow("one hidden, folded")
        << QVector<qint32> {13} << false
        << QStringList {"All projects", "Delta", "Alpha", "Beta", "+1"}
        << QList<int> {0, 4, 1, 2, 3};
    // Ids of the hidden set that are not in the collection count for nothing.
    QTest::newRow("hidden id not loaded")
        << QVector<qint32> {99} << false
        << QStringList {"All projects", "Gamma", "Delta", "Alpha", "Beta"}
        << QList<int> {0, 3, 4, 1, 2};
}

void TestProjectsModel::proxyOrder()
{
    QFETCH(QVector<qint32>, hidden);
    QFETCH(bool, showHidden);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, unread);

    load(hidden);
    for (int row = 1; row < m_projects->constList().size(); ++row)
        static_cast<Project *>(m_projects->entityAt(row))->setEventsCount(row);
    m_model->setShowHidden(showHidden);

    QCOMPARE(column(*m_proxy, Qt::DisplayRole), names);
    QList<int> counts;
    for (int row = 0; row < m_proxy->rowCount(); ++row)
        counts.append(m_proxy->index(row, 0).data(ProjectsModel::UnreadCountRole).toInt());
    QCOMPARE(counts, unread);
    QCOMPARE(column(*m_proxy, Qt::ToolTipRole).last(),
             names.last().startsWith('+') ? QStringLiteral("Show hidden projects") : names.last());
}

void TestProjectsModel::hiddenProjectsRow()
{
    load({12, 14});
    // Delta (row 4, position 3) stands for the hidden projects.
    const QModelIndex plus = m_model->index(4);
    QVERIFY(m_model->isHiddenProjectsRow(plus));
    QVERIFY(!m_model->isHiddenProjectsRow(m_model->index(2)));
    QCOMPARE(m_model->hiddenCount(), 2);
    QVERIFY(!m_model->allShown());
    QCOMPARE(plus.data().toString(), QStringLiteral("+2"));
    QCOMPARE(plus.data(ProjectsModel::HiddenRole), QVariant(false));
    QVERIFY(!plus.data(ProjectsModel::ProjectRole).isValid());
    QCOMPARE(plus.data(ProjectsModel::CursorShapeRole).toInt(), int(Qt::PointingHandCursor));
    const QPixmap picture = plus.data(Qt::DecorationRole).value<QPixmap>();
    QCOMPARE(picture.size(), QSize(scaledPx(33), scaledPx(33)));
    // Beta is hidden and not the "+N" row.
    QCOMPARE(m_model->index(2).data(ProjectsModel::HiddenRole), QVariant(true));

    m_model->setShowHidden(true);
    QVERIFY(m_model->allShown());
    QVERIFY(!m_model->isHiddenProjectsRow(plus));
    QCOMPARE(plus.data().toString(), QStringLiteral("Delta"));
    QCOMPARE(plus.data(ProjectsModel::HiddenRole), QVariant(true));
}

void TestProjectsModel::normalRows()
{
    load({});
    const QModelIndex all = m_model->index(0);
    QCOMPARE(all.data().toString(), QStringLiteral("All projects"));
    QCOMPARE(all.data(Qt::ToolTipRole).toString(), QStringLiteral("All projects"));
    QVERIFY(!all.data(Qt::DecorationRole).value<QPixmap>().isNull());
    QCOMPARE(all.data(ProjectsModel::ProjectRole).value<Project *>()->id(), -1);

    const QModelIndex gamma = m_model->index(3);
    auto *project = gamma.data(ProjectsModel::ProjectRole).value<Project *>();
    QCOMPARE(project, m_projects->entityAt(3));
    QCOMPARE(gamma.data(ProjectsModel::ProjectRole).typeName(), "Project*");
    // No logo downloaded: a null picture, the painter draws its own.
    QVERIFY(gamma.data(Qt::DecorationRole).value<QPixmap>().isNull());
    QCOMPARE(gamma.data(ProjectsModel::HiddenRole), QVariant(false));
    QVERIFY(!gamma.data(Qt::WhatsThisRole).isValid());
    QVERIFY(!m_model->index(5).data().isValid());
    QCOMPARE(m_model->rowCount(all), 0);

    // A project's change repaints its row.
    QSignalSpy changed(m_model, &QAbstractItemModel::dataChanged);
    emit project->dataUpdated();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 3);
    QCOMPARE(changed.at(0).at(1).toModelIndex().row(), 3);
}

void TestProjectsModel::replyResetsAndRepaintsCount()
{
    load({12, 14});
    const QImage two = m_model->index(4).data(Qt::DecorationRole).value<QPixmap>().toImage();
    QSignalSpy reset(m_model, &QAbstractItemModel::modelReset);
    // A reply without Beta: one hidden project is left.
    load({12, 14}, R"([{"id": 11, "name": "Alpha", "position": 5},
                       {"id": 14, "name": "Delta", "position": 3}])");
    QCOMPARE(reset.count(), 1);
    QCOMPARE(column(*m_proxy, Qt::DisplayRole), (QStringList {"All projects", "Alpha", "+1"}));
    const QImage one = m_model->index(2).data(Qt::DecorationRole).value<QPixmap>().toImage();
    QVERIFY(one != two);

    // An appended page inserts its rows.
    QSignalSpy inserted(m_model, &QAbstractItemModel::rowsInserted);
    m_projects->appendFromJsonArray(QJsonDocument::fromJson(R"([{"id": 15, "name": "Epsilon",
                                                                  "position": 4}])")
                                        .array());
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(column(*m_proxy, Qt::DisplayRole),
             (QStringList {"All projects", "Epsilon", "Alpha", "+1"}));
}

void TestProjectsModel::sortsOnDataChangesOnly()
{
    load({12});
    QListView view;
    view.setModel(m_proxy);
    view.resize(200, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    m_proxy->comparisons = 0;
    for (int i = 0; i < 5; ++i)
        view.grab();
    QCOMPARE(m_proxy->comparisons, 0);

    // A project moving to the front re-sorts once, at its change.
    auto *alpha = static_cast<Project *>(m_projects->entityAt(1));
    alpha->fromJson(QJsonObject {{"id", 11}, {"name", "Alpha"}, {"position", 0}});
    emit alpha->dataUpdated();
    QVERIFY(m_proxy->comparisons > 0);
    QCOMPARE(column(*m_proxy, Qt::DisplayRole),
             (QStringList {"All projects", "Alpha", "Gamma", "Delta", "+1"}));
    m_proxy->comparisons = 0;
    view.grab();
    QCOMPARE(m_proxy->comparisons, 0);
}

QTEST_MAIN(TestProjectsModel)
#include "tst_projectsmodel.moc"
