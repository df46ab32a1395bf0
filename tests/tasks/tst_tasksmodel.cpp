#include "core/globals.h"
#include "entities/entitycollection.h"
#include "entities/project.h"
#include "tasks/tasksmodel.h"
#include "tracking/task.h"
#include "widgets/uimetrics.h"

#include <QAbstractItemModelTester>
#include <QFont>
#include <QJsonArray>
#include <QJsonObject>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

class TestTasksModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void roles();
    void invalidIndexes();
    void sameListStillResets();

private:
    std::vector<std::unique_ptr<Task>> m_tasks;
    QList<Task *> tasks() const;
};

void TestTasksModel::initTestCase()
{
    Globals::instance().projects()->setFromJsonArray(QJsonArray {
        QJsonObject {{"id", 1}, {"name", "alpha beta"}},
        QJsonObject {{"id", 2}, {"name", "With logo"}},
    });
    QPixmap logo(8, 8);
    logo.fill(Qt::blue);
    Globals::instance().projects()->entityById(2)->fromVariant(
        QVariantMap {{"id", 2}, {"name", "With logo"}, {"logoPixamp", QVariant::fromValue(logo)}});

    m_tasks.push_back(std::make_unique<Task>(1, -1, QStringLiteral("Initials"), nullptr));
    m_tasks.push_back(std::make_unique<Task>(2, -1, QStringLiteral("Logo"), nullptr));
    m_tasks.push_back(std::make_unique<Task>(9, -1, QStringLiteral("Gone project"), nullptr));
}

QList<Task *> TestTasksModel::tasks() const
{
    QList<Task *> list;
    for (const auto &task : m_tasks)
        list << task.get();
    return list;
}

void TestTasksModel::roles()
{
    TasksModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 0);
    model.setTasks(tasks());
    QCOMPARE(model.rowCount(), 3);

    QCOMPARE(model.index(0).data().toString(), QStringLiteral("Initials"));
    QCOMPARE(model.index(0).data(Qt::FontRole).value<QFont>().pixelSize(), scaledPx(13));

    // No logo: the initials in white on orange.
    const QImage initials = model.index(0).data(Qt::DecorationRole).value<QPixmap>().toImage();
    QCOMPARE(initials.size(), QSize(scaledPx(32), scaledPx(32)));
    const QColor centre = initials.pixelColor(initials.width() / 2, initials.height() / 5);
    QCOMPARE(centre, QColor(0xed, 0x87, 0x4f));
    bool white = false;
    for (int x = 0; x < initials.width() && !white; ++x)
        white = initials.pixelColor(x, initials.height() / 2) == QColor(Qt::white);
    QVERIFY2(white, "the initials are drawn in white");

    // The project's own logo.
    const QImage logo = model.index(1).data(Qt::DecorationRole).value<QPixmap>().toImage();
    QCOMPARE(logo.size(), QSize(8, 8));
    QCOMPARE(logo.pixelColor(4, 4), QColor(Qt::blue));

    // A project that left the collection: text only.
    QCOMPARE(model.index(2).data().toString(), QStringLiteral("Gone project"));
    QVERIFY(!model.index(2).data(Qt::DecorationRole).isValid());
    QVERIFY(!model.index(0).data(Qt::ToolTipRole).isValid());
}

void TestTasksModel::invalidIndexes()
{
    TasksModel model;
    model.setTasks(tasks());
    QVERIFY(!model.data(QModelIndex()).isValid());
    QVERIFY(!model.index(3).data().isValid());
    QVERIFY(!model.index(0, 1).data().isValid());
    QCOMPARE(model.rowCount(model.index(0)), 0);
}

void TestTasksModel::sameListStillResets()
{
    TasksModel model;
    model.setTasks(tasks());
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.setTasks(tasks());
    QCOMPARE(reset.count(), 1);
    model.setTasks({});
    QCOMPARE(model.rowCount(), 0);
}

QTEST_MAIN(TestTasksModel)
#include "tst_tasksmodel.moc"
