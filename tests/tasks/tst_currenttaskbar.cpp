#include "../widgets/widgetfixtures.h"
#include "core/globals.h"
#include "core/options.h"
#include "entities/entitycollection.h"
#include "entities/project.h"
#include "entities/ticket.h"
#include "servicecall.h"
#include "tasks/currenttaskbar.h"
#include "tasks/currenttaskbarform.h"
#include "tasks/quicklineedit.h"
#include "tracking/requests/issuesstatsapi.h"
#include "tracking/task.h"
#include "tracking/taskmanager.h"
#include "tracking/timespent.h"
#include "widgets/clickablelabel.h"
#include "widgets/clickablewidget.h"
#include "widgets/clocklabel.h"
#include "widgets/elidedlabel2.h"
#include "widgets/formmetrics.h"
#include "widgets/uimetrics.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include <memory>

using namespace servicecall;

namespace {

QString artefact(const QString &name)
{
    const QString dir = QStringLiteral(TAVO_BINARY_DIR "/artefacts/tst_currenttaskbar");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

QColor colourOf(const QString &sheet)
{
    const int at = sheet.indexOf(QLatin1Char('#'));
    return at < 0 ? QColor() : QColor(sheet.mid(at, 7));
}

} // namespace

class TestCurrentTaskBar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void formSizes();
    void pages_data();
    void pages();
    void coloursFollowTheTimer();
    void bugToggleSpacing();
    void bugIconUnderTheNumber_data();
    void bugIconUnderTheNumber();
    void projectChangeHeldWhileRunning();
    void runningTaskLink();
    void ticketChanges_data();
    void ticketChanges();
    void tickRepaintsTheClockOnly_data();
    void tickRepaintsTheClockOnly();
    void notePreviewAndCommit();
    void rendered();

private:
    Ticket *addTicket(int id, int project, int number, const QString &name);
    void makeBar();
    bool settle(const std::initializer_list<QWidget *> &widgets);

    FakeService m_service;
    std::unique_ptr<TaskManager> m_manager;
    std::unique_ptr<CurrentTaskBar> m_bar;
    Ticket *m_review = nullptr;
    Ticket *m_other = nullptr;
};

void TestCurrentTaskBar::initTestCase()
{
    QVERIFY2(open(m_service), qPrintable(m_service.errorString()));
    qRegisterMetaType<Ticket *>();
    qRegisterMetaType<Task *>();
    Globals &globals = Globals::instance();
    globals.companies()->setFromJsonArray(
        QJsonDocument::fromJson(R"([{"id": 11, "uid": "acme-uid"}])").array());
    globals.projects()->setFromJsonArray(
        QJsonDocument::fromJson(R"([{"id": 201, "name": "Orbit"}, {"id": 202, "name": "Harbour"}])")
            .array());
}

Ticket *TestCurrentTaskBar::addTicket(int id, int project, int number, const QString &name)
{
    EntityCollection *tickets = Globals::instance().tickets();
    tickets->appendFromJsonObject(
        QJsonObject {{"id", id}, {"id_project", project}, {"number", number}, {"name", name}});
    return qobject_cast<Ticket *>(tickets->constList().last());
}

void TestCurrentTaskBar::init()
{
    Globals &globals = Globals::instance();
    globals.tickets()->setFromJsonArray({});
    m_review = addTicket(7, 201, 42, QStringLiteral("Design review"));
    m_other = addTicket(8, 202, 7, QStringLiteral("<b>Other</b> task"));
    m_manager
        = std::make_unique<TaskManager>(globals.companies(), globals.projects(), globals.tickets());
    makeBar();
}

void TestCurrentTaskBar::makeBar()
{
    m_bar = std::make_unique<CurrentTaskBar>(m_manager.get());
    m_bar->resize(columnWidth() + 40, m_bar->height());
    m_bar->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_bar.get()));
}

// Until the spent times the task manager asked the service for have come
// (each answer updates the bar), then until the window has had its last
// expose: a while without any paint of the widgets.
bool TestCurrentTaskBar::settle(const std::initializer_list<QWidget *> &widgets)
{
    if (!QTest::qWaitFor([this] { return m_manager->findChildren<IssuesStatsAPI *>().isEmpty(); },
                         15000))
        return false;
    for (int round = 0; round < 20; ++round) {
        WidgetFixtures::PaintSpy settled(widgets);
        QTest::qWait(100);
        if (settled.count() == 0)
            break;
    }
    return true;
}

void TestCurrentTaskBar::cleanup()
{
    m_bar.reset();
    m_manager.reset();
}

void TestCurrentTaskBar::formSizes()
{
    const CurrentTaskBarForm &ui = m_bar->form();
    QCOMPARE(m_bar->objectName(), QStringLiteral("CurrentTaskBar"));
    QCOMPARE(ui.stackedWidget->width(), 879);
    QCOMPARE(ui.projectLogoLabel->size(), QSize(32, 32));
    QCOMPARE(ui.taskTimeNameLabel->text(), QStringLiteral("Task time:"));
    QCOMPARE(ui.noTasksLabel->text(), QStringLiteral("Select a ticket to start the work"));
    QCOMPARE(ui.notActiveButton->text(), QStringLiteral("Start working"));
    QVERIFY(!ui.notActiveButton->isEnabled());
    QCOMPARE(ui.taskTimeLabel->text(), QStringLiteral("00:00:00"));
    QCOMPARE(ui.bugLabel->toolTip(), QStringLiteral("Click to track time as bug time"));

    // An even column width makes the margin one pixel smaller.
    const QRect viewport(10, 0, 700, 300);
    const int expected = m_bar->width() - 700 - (columnWidth() % 2 == 0 ? 1 : 0);
    m_bar->alignToViewport(viewport);
    QCOMPARE(m_bar->contentsMargins().right(), qMax(0, expected));
    QCOMPARE(ui.stackedWidget->x(), (10 + 709) / 2 - (columnWidth() - 1) / 2);
}

void TestCurrentTaskBar::pages_data()
{
    QTest::addColumn<int>("project");
    QTest::addColumn<int>("ticket");
    QTest::addColumn<bool>("taskPage");
    QTest::newRow("all projects, any task") << -1 << 8 << true;
    QTest::newRow("the task's project") << 201 << 7 << true;
    QTest::newRow("a task of another project") << 202 << 7 << false;
}

void TestCurrentTaskBar::pages()
{
    QFETCH(int, project);
    QFETCH(int, ticket);
    QFETCH(bool, taskPage);
    const CurrentTaskBarForm &ui = m_bar->form();
    m_bar->onCurrentProjectChanged(project);
    m_bar->setTaskForTicketId(ticket);
    m_bar->updateTitle();
    QCOMPARE(ui.stackedWidget->currentWidget() == ui.pageTasks, taskPage);
    if (taskPage) {
        QVERIFY(m_bar->startStopButton()->isEnabled());
        // Titles from other users stay plain text.
        QCOMPARE(ui.taskLabel->textFormat(), Qt::PlainText);
    }
}

void TestCurrentTaskBar::coloursFollowTheTimer()
{
    const CurrentTaskBarForm &ui = m_bar->form();
    m_bar->setTaskForTicket(m_review);
    QCOMPARE(m_bar->startStopButton()->text(), QStringLiteral("Start working"));
    const QString idleSheet = m_bar->styleSheet();
    QVERIFY(idleSheet.contains(QStringLiteral("#ffffffff")));
    QCOMPARE(colourOf(ui.taskTimeLabel->styleSheet()), QColor(0x80, 0x80, 0x80));
    QCOMPARE(colourOf(ui.bugTimeLabel->styleSheet()), QColor(0xd9, 0x9f, 0x8f));

    m_bar->onTimerStarted();
    QCOMPARE(m_bar->startStopButton()->text(), QStringLiteral("Stop working"));
    QVERIFY(m_bar->styleSheet().contains(QStringLiteral("#ff1660a1")));
    QCOMPARE(colourOf(ui.taskTimeLabel->styleSheet()), QColor(0xa0, 0xd0, 0xfd));
    QVERIFY(m_bar->startStopButton()->styleSheet().contains(QStringLiteral("#da0000")));
    QVERIFY(!ui.taskLabel->isClickable());
    QVERIFY(!ui.editNoteButton->isVisible());

    // Every element goes back on stop.
    m_bar->onTimerStopped();
    QCOMPARE(m_bar->styleSheet(), idleSheet);
    QCOMPARE(colourOf(ui.taskTimeLabel->styleSheet()), QColor(0x80, 0x80, 0x80));
    QCOMPARE(m_bar->startStopButton()->styleSheet(), qApp->styleSheet());
    QVERIFY(ui.taskLabel->isClickable());
}

void TestCurrentTaskBar::bugToggleSpacing()
{
    qint64 now = 10000;
    m_bar->setClock([&now] { return now; });
    m_bar->setTaskForTicket(m_review);
    Task *task = m_bar->currentTask();
    QVERIFY(task);

    // Idle: each click flips the task's own flag.
    m_bar->onBugChange();
    QVERIFY(task->isBug());
    m_bar->onBugChange();
    QVERIFY(!task->isBug());

    m_bar->onTimerStarted();
    QSignalSpy changed(m_bar.get(), &CurrentTaskBar::bugChanged);
    now += 2000;
    m_bar->onBugChange();
    QCOMPARE(changed.count(), 1);
    now += 1500;
    m_bar->onBugChange();
    QCOMPARE(changed.count(), 1);
    now += 499;
    m_bar->onBugChange();
    QCOMPARE(changed.count(), 1);
    now += 1; // 2000 ms after the last notice
    m_bar->onBugChange();
    QCOMPARE(changed.count(), 2);
    QVERIFY(!task->isBug()); // the engine flips it, not the bar
}

void TestCurrentTaskBar::bugIconUnderTheNumber_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("leadingBlanks");
    QTest::newRow("narrow number") << 1 << false;
    QTest::newRow("wide number") << 123456789 << true;
}

void TestCurrentTaskBar::bugIconUnderTheNumber()
{
    QFETCH(int, number);
    QFETCH(bool, leadingBlanks);
    Ticket *ticket = addTicket(30, 201, number, QStringLiteral("Numbered"));
    m_bar->setTaskForTicket(ticket);
    m_bar->updateTitle();
    const QString text = m_bar->form().bugLabel->text();
    QCOMPARE(text.startsWith(QLatin1Char(' ')), leadingBlanks);
    QCOMPARE(text.trimmed(), QString(QChar(0xe8c2)));
    QCOMPARE(m_bar->form().bugLabel->width(), m_bar->form().taskNumLabel->width());
}

void TestCurrentTaskBar::projectChangeHeldWhileRunning()
{
    const CurrentTaskBarForm &ui = m_bar->form();
    m_bar->onCurrentProjectChanged(201);
    m_bar->setTaskForTicket(m_review);
    m_bar->onTimerStarted();
    m_bar->onCurrentProjectChanged(202);
    m_bar->updateTitle();
    QCOMPARE(ui.stackedWidget->currentWidget(), ui.pageTasks);
    QCOMPARE(m_bar->currentTask()->ticketId(), 7);

    m_bar->onTimerStopped();
    // The held change is applied; the running task stays but the page is
    // today's.
    QCOMPARE(ui.stackedWidget->currentWidget(), ui.pageNoTasks);
    QCOMPARE(m_bar->currentTask()->ticketId(), 7);

    // A task opened while tracking becomes current after the stop instead.
    m_bar->onCurrentProjectChanged(201);
    m_bar->setTaskForTicket(m_review);
    m_bar->onTimerStarted();
    m_bar->setOpenedTicketId(8);
    m_bar->onTimerStopped();
    QCOMPARE(m_bar->currentTask()->ticketId(), 8);
}

void TestCurrentTaskBar::runningTaskLink()
{
    const CurrentTaskBarForm &ui = m_bar->form();
    m_bar->setTaskForTicket(m_review);
    m_bar->onTimerStarted();
    m_bar->setOpenedTicketId(8);
    QVERIFY(ui.taskNumLabel->font().underline());
    QVERIFY(ui.taskNumLabel->isEnabled());
    QSignalSpy enter(m_bar.get(), &CurrentTaskBar::enterTicket);
    QTest::mouseClick(ui.taskNumLabel, Qt::LeftButton);
    QCOMPARE(enter.count(), 1);
    QCOMPARE(enter.at(0).at(0).value<Ticket *>(), m_review);

    m_bar->setOpenedTicketId(7); // the running task itself
    QVERIFY(!ui.taskNumLabel->font().underline());
    QVERIFY(!ui.taskNumLabel->isEnabled());
}

void TestCurrentTaskBar::ticketChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("title");

    QTest::newRow("seconds of the current task") << "seconds"
                                                 << "Design review";
    QTest::newRow("seconds of another task") << "other"
                                             << "Design review";
    QTest::newRow("the current task renamed") << "rename"
                                              << "Final review";
}

// The running timer writes the current ticket's seconds every second: the
// title row stays as it is (not even repainted); a refill of the ticket
// shows its new title.
void TestCurrentTaskBar::ticketChanges()
{
    QFETCH(QString, change);
    QFETCH(QString, title);
    const CurrentTaskBarForm &ui = m_bar->form();
    m_bar->onCurrentProjectChanged(201);
    m_bar->setTaskForTicket(m_review);
    m_bar->updateTitle();
    const std::initializer_list<QWidget *> titleRow {ui.taskLabel, ui.projectLogoLabel,
                                                     ui.taskNumLabel, ui.bugLabel};
    QVERIFY(settle(titleRow));
    WidgetFixtures::PaintSpy spy(titleRow);
    if (change == QLatin1String("seconds"))
        m_review->setSpentTime(61);
    else if (change == QLatin1String("other"))
        m_other->setSpentTime(61);
    else
        m_review->fromJson(
            QJsonObject {{"id", 7}, {"id_project", 201}, {"number", 42}, {"name", "Final review"}});
    QTest::qWait(20);
    QCOMPARE(ui.taskLabel->text(), title);
    if (change != QLatin1String("rename"))
        QCOMPARE(spy.count(), 0);
}

void TestCurrentTaskBar::tickRepaintsTheClockOnly_data()
{
    QTest::addColumn<int>("project");
    QTest::addColumn<QString>("clock");
    QTest::addColumn<QString>("text");
    QTest::newRow("the task's times") << 201 << "taskTimeLabel"
                                      << "00:00:02";
    QTest::newRow("today's times") << 202 << "noPageTimeToday"
                                   << "00:00:02";
}

// A running timer's tick gives the clock a new text: only the clock is
// repainted, not the bar and the widgets it sits in, and it still shows the
// bar's colour around its digits.
void TestCurrentTaskBar::tickRepaintsTheClockOnly()
{
    QFETCH(int, project);
    QFETCH(QString, clock);
    QFETCH(QString, text);
    const CurrentTaskBarForm &ui = m_bar->form();
    const QDateTime start = QDateTime::currentDateTimeUtc();
    TimeSpent timeSpent(nullptr, [start] { return start; });
    TimeSpent *spent = &timeSpent;
    m_bar->setTimeSpent(spent);
    const auto detach = qScopeGuard([this] { m_bar->setTimeSpent(nullptr); });
    m_bar->onCurrentProjectChanged(project);
    m_bar->setTaskForTicket(m_review);
    m_bar->updateTitle();
    m_bar->onTimerStarted();
    spent->onTimerStarted(start);
    spent->updateElapsedTime(1);
    auto *label = m_bar->findChild<QLabel *>(clock);
    QVERIFY(label && label->isVisible());
    const std::initializer_list<QWidget *> around {m_bar.get(),   ui.stackedWidget,
                                                   ui.pageTasks,  ui.pageNoTasks,
                                                   ui.gridWidget, label->parentWidget()};
    QVERIFY(settle(around));
    WidgetFixtures::PaintSpy aroundSpy(around);
    WidgetFixtures::PaintSpy clockSpy {label};
    spent->updateElapsedTime(2);
    QTRY_VERIFY(clockSpy.count() > 0);
    QCOMPARE(label->text(), text);
    QCOMPARE(aroundSpy.count(), 0);

    const QImage image = m_bar->grab().toImage();
    image.save(artefact(QStringLiteral("tick-%1.png").arg(clock)));
    const QRect area(label->mapTo(m_bar.get(), QPoint(0, 0)), label->size());
    for (const QPoint &corner : {area.topLeft(), area.bottomRight()})
        QCOMPARE(image.pixelColor(corner), QColor(0x16, 0x60, 0xa1));
}

void TestCurrentTaskBar::notePreviewAndCommit()
{
    const CurrentTaskBarForm &ui = m_bar->form();
    m_bar->setTaskForTicket(m_review);
    m_bar->updateTitle();
    QVERIFY(ui.editNoteButton->isVisible());

    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(ui.editNoteButton, &enter);
    QCOMPARE(ui.editNoteButton->text(), QStringLiteral("( )"));
    QApplication::sendEvent(ui.editNoteButton, &leave);
    QCOMPARE(ui.editNoteButton->text(), QStringLiteral("..."));

    QTest::mouseClick(ui.editNoteButton, Qt::LeftButton);
    QVERIFY(ui.taskEdit->isVisible());
    QVERIFY(!ui.editNoteButton->isVisible());
    ui.taskEdit->setText(QStringLiteral("  call   the\tclient  "));
    emit ui.taskEdit->editFinished();
    QCOMPARE(m_bar->currentTask()->userNote(), QStringLiteral("call the client"));
    QVERIFY(!ui.taskEdit->isVisible());
    QCOMPARE(ui.editNoteButton->text(), QStringLiteral("..."));

    // With a note, hovering previews it in the edit without the check.
    QApplication::sendEvent(ui.editNoteButton, &enter);
    QVERIFY(ui.taskEdit->isVisible());
    QCOMPARE(ui.taskEdit->text(), QStringLiteral("( call the client )"));
    QApplication::sendEvent(ui.taskEdit, &leave);
    QVERIFY(!ui.taskEdit->isVisible());
    QVERIFY(ui.editNoteButton->isVisible());
}

void TestCurrentTaskBar::rendered()
{
    m_bar->onCurrentProjectChanged(201);
    m_bar->setTaskForTicket(m_review);
    m_bar->updateTitle();
    QTest::qWait(20);
    QImage idle = m_bar->grab().toImage();
    idle.save(artefact(QStringLiteral("stopped.png")));
    m_bar->onTimerStarted();
    QTest::qWait(20);
    QImage running = m_bar->grab().toImage();
    running.save(artefact(QStringLiteral("running.png")));
    const QPoint inside = m_bar->form().stackedWidget->geometry().center();
    QCOMPARE(running.pixelColor(inside.x(), 3), QColor(0x16, 0x60, 0xa1));
    QCOMPARE(idle.pixelColor(inside.x(), 3), QColor(Qt::white));
    m_bar->onTimerStopped();
    m_bar->onCurrentProjectChanged(202);
    QTest::qWait(20);
    m_bar->grab().save(artefact(QStringLiteral("today.png")));
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    for (const char *file : {":/assets/fonts/tavo-font.ttf", ":/assets/fonts/OpenSans-Regular.ttf",
                             ":/assets/fonts/OpenSans-Bold.ttf"})
        if (QFontDatabase::addApplicationFont(QString::fromLatin1(file)) < 0)
            qFatal("font %s missing", file);
    QFont font = app.font();
    font.setPixelSize(15);
    app.setFont(font);
    baseFontPixelSize = 15;
    buildUiMetrics(100);
    TestCurrentTaskBar test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_currenttaskbar.moc"
