#include "../widgets/widgetfixtures.h"
#include "editorservice.h"

#include "comments/commenteditor.h"
#include "entities/imagedownloader.h"
#include "entities/ticket.h"
#include "logcapture.h"
#include "pickers/calendarwidget.h"
#include "pickers/digitlabel.h"
#include "pickers/dropbase.h"
#include "pickers/messagewindow.h"
#include "pickers/pickerlistviews.h"
#include "pickers/propertylabel.h"
#include "widgets/uimetrics.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace WidgetFixtures;

namespace {

enum Chip { Assignee, Status, DueOn, DeadlineArrow, Watchers };

class Editor : public CommentEditor
{
public:
    Editor()
    {
        resize(scaledPx(915) + 2 * scaledPx(20) - 2 * scaledPx(38), height());
        setToday([this] { return today; });
    }

    PropertyLabel *chip(Chip which) const
    {
        return qobject_cast<PropertyLabel *>(
            findChild<QWidget *>("propertyControlsWidget")->layout()->itemAt(which)->widget());
    }
    // Shows a task and waits until every chip has been refreshed from it.
    bool open(int task)
    {
        setTicketId(task);
        return QTest::qWaitFor([this] { return !ticketSwitched; }, 10000);
    }
    QLabel *chipText(Chip which) const
    {
        return chip(which)->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly).value(1);
    }
    QString text(Chip which) const
    {
        QLabel *label = chipText(which);
        return label && label->isVisibleTo(chip(which)) ? label->text() : QString();
    }
    QLabel *chipIcon(Chip which) const
    {
        return chip(which)->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly).value(2);
    }
    bool lockShown() const { return chip(DueOn)->digitLabel()->isVisibleTo(chip(DueOn)); }
    QString watcherNumber() const { return chip(Watchers)->digitLabel()->numberText(); }

    // Clicks a chip and gives the pop-up that opened.
    template<typename Drop> QPointer<Drop> openDrop(Chip which)
    {
        QTest::mouseClick(chip(which), Qt::LeftButton);
        for (Drop *drop : findChildren<Drop *>())
            if (drop->isVisible())
                return drop;
        return nullptr;
    }
    static QStringList rows(DropBase *drop)
    {
        QStringList texts;
        const QAbstractItemModel *model = drop->listView()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, 0).data().toString();
        return texts;
    }
    static void choose(DropBase *drop, int row)
    {
        QListView *list = drop->listView();
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    }
    // Opens the deadline options and reads them.
    QStringList deadlineOptions()
    {
        QPointer<DropCustom> drop = openDrop<DropCustom>(DeadlineArrow);
        if (!drop)
            return {QStringLiteral("(no pop-up)")};
        const QStringList texts = rows(drop);
        drop->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return texts;
    }

    using BaseEditor::statusTimer;
    using BaseEditor::ticketSwitched;
    QDate today = QDate(2027, 3, 4);
};

QJsonArray excluded(std::initializer_list<int> ids)
{
    QJsonArray list;
    for (int id : ids)
        list.append(QJsonObject {{"id_user", id}});
    return list;
}

// Waits until the service has recorded `count` requests below path and the
// editor has handled the last answer.
QJsonArray waitForRequests(FakeService &service, const QString &path, int count)
{
    QJsonArray found;
    (void)QTest::qWaitFor(
        [&] {
            found = EditorService::requestsTo(service, path);
            return found.size() >= count;
        },
        10000);
    QTest::qWait(100);
    return found;
}

} // namespace

class TestEditorChips : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void statuses_data();
    void statuses();
    void unknownStatusChangesNothing();
    void unknownTaskOpensNoPopup();
    void statusReplyWithoutStatus();
    void assignee();
    void dueDateLook_data();
    void dueDateLook();
    void deadlineModes_data();
    void deadlineModes();
    void dueDateFromTheCalendar();
    void dueDateNeedsAnAssignee();
    void nonOwnerSeesNoDeadlineOptions();
    void watchers();
    void lateReplyAfterTaskSwitch_data();
    void lateReplyAfterTaskSwitch();
    void refusedChange_data();
    void refusedChange();

private:
    FakeService service;
    SocketIO *socket = nullptr;
};

void TestEditorChips::initTestCase()
{
    setUpInterface(15);
    qRegisterMetaType<int64_t>("int64_t");
    qRegisterMetaType<Ticket *>();
    qApp->setStyleSheet(appStyleSheet);
    // User 103's avatar, green, as if downloaded before.
    QPixmap avatar(64, 64);
    avatar.fill(QColor(0x20, 0xa0, 0x40));
    ImageDownloader::insertPixmap(EditorService::kAvatarUrl, avatar);
    QVERIFY2(EditorService::start(service, this, &socket), qPrintable(service.errorString()));
}

void TestEditorChips::init()
{
    Globals::instance().options()->currentUser().fromJson(
        {{"id", 101}, {"name", QStringLiteral("Ada Example")}, {"role", "owner"}});
    QVERIFY(EditorService::setTasks(
        service,
        {EditorService::task(301),
         EditorService::task(302,
                             {{"id_assigned_user", 102},
                              {"dta_due_on", "2027-03-03 10:00:00"},
                              {"is_block_due_on", true},
                              {"watchersExclude", excluded({103, 104})}}),
         EditorService::task(303, {{"status", "closed"}, {"id_assigned_user", 103}}),
         EditorService::task(304, {{"status", "in review"}})}));
    QVERIFY(service.clearRequests());
}

void TestEditorChips::statuses_data()
{
    QTest::addColumn<int>("task");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("sent"); // empty: nothing is sent
    QTest::addColumn<bool>("dueOnAfter");
    QTest::newRow("open to resolved") << 301 << "OPEN" << 1 << "resolved" << false;
    QTest::newRow("open to closed") << 301 << "OPEN" << 2 << "closed" << false;
    QTest::newRow("the current one") << 301 << "OPEN" << 0 << "" << true;
    QTest::newRow("closed to open") << 303 << "CLOSED" << 0 << "open" << true;
}

// Statuses show in upper case and go out in lower case; the due-date chip
// and the deadline arrow follow "OPEN".
void TestEditorChips::statuses()
{
    QFETCH(int, task);
    QFETCH(QString, shown);
    QFETCH(int, row);
    QFETCH(QString, sent);
    QFETCH(bool, dueOnAfter);
    Editor editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QVERIFY(editor.open(task));
    QCOMPARE(editor.text(Status), shown);
    QCOMPARE(editor.chip(DueOn)->isVisible(), shown == QLatin1String("OPEN"));
    QCOMPARE(editor.chip(DeadlineArrow)->isVisible(), shown == QLatin1String("OPEN"));
    QSignalSpy changed(&editor, &CommentEditor::statusChanged);
    QPointer<DropCustom> drop = editor.openDrop<DropCustom>(Status);
    QVERIFY(drop);
    QCOMPARE(Editor::rows(drop), (QStringList {"OPEN", "RESOLVED", "CLOSED"}));
    if (QTest::currentDataTag() == QByteArray("open to resolved"))
        keepArtefact(*drop, QStringLiteral("status-popup"));
    Editor::choose(drop, row);
    QTRY_VERIFY(!drop);
    if (sent.isEmpty()) {
        QTest::qWait(300);
        QCOMPARE(EditorService::requestsTo(service, "/issues/status").size(), 0);
        QCOMPARE(changed.size(), 0);
        return;
    }
    QVERIFY(changed.wait(10000));
    const QJsonArray requests = EditorService::requestsTo(service, "/issues/status");
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).toObject().value("method").toString(), QStringLiteral("PUT"));
    QCOMPARE(EditorService::queryOf(requests.at(0)), QStringLiteral("id=%1").arg(task));
    QCOMPARE(EditorService::bodyOf(requests.at(0)), (QJsonObject {{"status", sent}}));
    QCOMPARE(editor.text(Status), sent.toUpper());
    QCOMPARE(editor.chip(DueOn)->isVisible(), dueOnAfter);
    QCOMPARE(editor.chip(DeadlineArrow)->isVisible(), dueOnAfter);
    Ticket *ticket = changed.at(0).at(0).value<Ticket *>();
    QVERIFY(ticket);
    QCOMPARE(ticket->id(), task);
    QCOMPARE(ticket->status(), sent);
    QCOMPARE(ticket->parent(), &editor);
}

void TestEditorChips::unknownStatusChangesNothing()
{
    Editor editor;
    editor.show();
    QVERIFY(editor.open(301));
    QVERIFY(editor.open(304));
    QCOMPARE(editor.text(Status), QStringLiteral("OPEN"));
    QVERIFY(!editor.ticketSwitched);
}

// A task the hub does not know leaves the chips waiting: no pop-up opens.
void TestEditorChips::unknownTaskOpensNoPopup()
{
    Editor editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QVERIFY(editor.open(301));
    editor.setTicketId(999);
    QTest::qWait(100);
    QVERIFY(editor.ticketSwitched);
    QCOMPARE(editor.text(Status), QStringLiteral("OPEN"));
    QVERIFY(!editor.openDrop<DropCustom>(Status));
    QVERIFY(!editor.openDrop<DropCustom>(Assignee));
    QVERIFY(!editor.openDrop<DropWatchers>(Watchers));
}

// The task of the reply is handed on even when it names no status; the
// chip keeps what it showed.
void TestEditorChips::statusReplyWithoutStatus()
{
    Editor editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QVERIFY(editor.open(301));
    QVERIFY(service.script(QJsonObject {
        {"path", "/issues/status"},
        {"json", QJsonObject {{"issue", QJsonObject {{"id", 301}, {"status", ""}}}}}}));
    QSignalSpy changed(&editor, &CommentEditor::statusChanged);
    QPointer<DropCustom> drop = editor.openDrop<DropCustom>(Status);
    QVERIFY(drop);
    Editor::choose(drop, 2);
    QVERIFY(changed.wait(10000));
    QCOMPARE(changed.at(0).at(0).value<Ticket *>()->id(), 301);
    QCOMPARE(editor.text(Status), QStringLiteral("OPEN"));
    QVERIFY(editor.chip(DueOn)->isVisible());
}

void TestEditorChips::assignee()
{
    // The users' profiles come after the assignment's reply: the chip names
    // the assignee once the profile is there.
    QVERIFY(service.script(
        QJsonObject {{"path", "/users/foreign"}, {"pass", true}, {"delayMs", 1500}, {"times", 4}}));
    Editor editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QVERIFY(editor.open(301));
    QCOMPARE(editor.text(Assignee), QStringLiteral("ASSIGN"));
    QVERIFY(!editor.chipIcon(Assignee)->isVisible());

    // Unassigned: the project's users, no "Nobody".
    QPointer<DropCustom> drop = editor.openDrop<DropCustom>(Assignee);
    QVERIFY(drop);
    QCOMPARE(Editor::rows(drop).size(), 5);
    QVERIFY(!Editor::rows(drop).contains(QStringLiteral("Nobody")));
    Editor::choose(drop, 1);
    QJsonArray sent = waitForRequests(service, "/issues/assign", 1);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(EditorService::queryOf(sent.at(0)), QStringLiteral("id=301"));
    QCOMPARE(EditorService::bodyOf(sent.at(0)), (QJsonObject {{"id_assigned_user", 102}}));
    QTRY_COMPARE(editor.text(Assignee), QStringLiteral("ASSIGNED TO"));
    QLabel *icon = editor.chipIcon(Assignee);
    QVERIFY(icon->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(icon->toolTip().contains(QStringLiteral("Bob Sample")), 10000);
    // No avatar: white initials on a #b22222 disc.
    const QImage disc
        = icon->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_ARGB32);
    keepArtefact(*editor.chip(Assignee), QStringLiteral("assigned-initials"));
    bool red = false;
    bool white = false;
    for (int y = 0; y < disc.height(); ++y)
        for (int x = 0; x < disc.width(); ++x) {
            red = red || near(disc.pixelColor(x, y), QColor(0xb2, 0x22, 0x22), 2);
            const QColor c = disc.pixelColor(x, y);
            white
                = white || (c.red() > 230 && c.green() > 230 && c.blue() > 230 && c.alpha() > 230);
        }
    QVERIFY(red);
    QVERIFY(white);

    // Assigned: "Nobody" ends the list and sends 0.
    drop = editor.openDrop<DropCustom>(Assignee);
    QVERIFY(drop);
    const QStringList rows = Editor::rows(drop);
    QCOMPARE(rows.size(), 6);
    QCOMPARE(rows.last(), QStringLiteral("Nobody"));
    QCOMPARE(drop->currentRow(), 1);
    Editor::choose(drop, 5);
    sent = waitForRequests(service, "/issues/assign", 2);
    QCOMPARE(EditorService::bodyOf(sent.at(1)), (QJsonObject {{"id_assigned_user", 0}}));
    QTRY_COMPARE(editor.text(Assignee), QStringLiteral("ASSIGN"));
    QVERIFY(!editor.chipIcon(Assignee)->isVisible());

    // A user with an avatar shows it, round.
    drop = editor.openDrop<DropCustom>(Assignee);
    QVERIFY(drop);
    Editor::choose(drop, 2);
    sent = waitForRequests(service, "/issues/assign", 3);
    QCOMPARE(EditorService::bodyOf(sent.at(2)), (QJsonObject {{"id_assigned_user", 103}}));
    QTRY_COMPARE(editor.text(Assignee), QStringLiteral("ASSIGNED TO"));
    QVERIFY(icon->isVisible());
    QVERIFY(icon->toolTip().contains(QStringLiteral("Cleo Third")));
    const QImage round
        = icon->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_ARGB32);
    QVERIFY(
        near(round.pixelColor(round.width() / 2, round.height() / 2), QColor(0x20, 0xa0, 0x40), 3));
    QCOMPARE(round.pixelColor(0, 0).alpha(), 0);
    keepArtefact(*editor.chip(Assignee), QStringLiteral("assigned-avatar"));
}

void TestEditorChips::dueDateLook_data()
{
    QTest::addColumn<int>("task");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("overdue");
    QTest::addColumn<bool>("lock");
    QTest::newRow("the day after") << 302 << QDate(2027, 3, 4) << "DUE ON: 3 MAR" << true << true;
    QTest::newRow("on the day") << 302 << QDate(2027, 3, 3) << "DUE ON: 3 MAR" << false << true;
    QTest::newRow("no due date") << 301 << QDate(2027, 3, 4) << "DUE ON" << false << false;
    QTest::newRow("unreadable due date") << 309 << QDate(2027, 3, 4) << "DUE ON" << false << false;
}

void TestEditorChips::dueDateLook()
{
    QFETCH(int, task);
    QFETCH(QDate, today);
    QFETCH(QString, text);
    QFETCH(bool, overdue);
    QFETCH(bool, lock);
    Globals::instance().tickets()->setFromJsonArray(
        {EditorService::task(301),
         EditorService::task(302,
                             {{"id_assigned_user", 102},
                              {"dta_due_on", "2027-03-03 10:00:00"},
                              {"is_block_due_on", true}}),
         EditorService::task(309, {{"dta_due_on", "3rd of March"}})});
    LogCapture log;
    Editor editor;
    editor.today = today;
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QVERIFY(editor.open(task));
    QCOMPARE(editor.text(DueOn), text);
    QCOMPARE(editor.lockShown(), lock);
    QCOMPARE(log.contains(QStringLiteral("CommentEditor: unreadable due date")), task == 309);
    PropertyLabel *chip = editor.chip(DueOn);
    const QImage shot = render(chip);
    const QString tag
        = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    keepArtefact(shot, QStringLiteral("due-") + tag);
    // The chip's own background beside its parts, and the text colour.
    const QColor background = shot.pixelColor(1, shot.height() / 2);
    if (overdue)
        QVERIFY2(near(background, QColor(0xbb, 0x38, 0x1d), 2), qPrintable(background.name()));
    else
        QCOMPARE(background.alpha(), 0);
    const QColor textColor = editor.chipText(DueOn)->palette().color(QPalette::WindowText);
    QCOMPARE(textColor, overdue ? QColor(Qt::white) : QColor(Qt::black));
}

void TestEditorChips::deadlineModes_data()
{
    QTest::addColumn<QString>("due");
    QTest::addColumn<bool>("blocked");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<QStringList>("offeredAfter");
    QTest::addColumn<QString>("chipAfter");
    QTest::addColumn<bool>("lockAfter");
    const QString date = QStringLiteral("2027-03-20 00:00:00");
    const QStringList block {"Block changes"};
    const QStringList enable {"Enable changes"};
    const QStringList resetBlock {"Reset deadline", "Block changes"};
    const QStringList resetEnable {"Reset deadline", "Enable changes"};
    const QJsonObject blockOn {{"is_block_due_on", true}};
    const QJsonObject blockOff {{"is_block_due_on", false}};
    const QJsonObject reset {{"dta_due_on", QJsonValue()}};
    QTest::newRow("mode 0, block") << "" << false << block << 0 << "/issues/change-block-due-on"
                                   << blockOn << enable << "DUE ON" << true;
    QTest::newRow("mode 1, enable") << "" << true << enable << 0 << "/issues/change-block-due-on"
                                    << blockOff << block << "DUE ON" << false;
    QTest::newRow("mode 2, reset") << date << false << resetBlock << 0 << "/issues/due-on" << reset
                                   << block << "DUE ON" << false;
    QTest::newRow("mode 2, block")
        << date << false << resetBlock << 1 << "/issues/change-block-due-on" << blockOn
        << resetEnable << "DUE ON: 20 MAR" << true;
    QTest::newRow("mode 3, reset") << date << true << resetEnable << 0 << "/issues/due-on" << reset
                                   << enable << "DUE ON" << true;
    QTest::newRow("mode 3, enable")
        << date << true << resetEnable << 1 << "/issues/change-block-due-on" << blockOff
        << resetBlock << "DUE ON: 20 MAR" << false;
}

void TestEditorChips::deadlineModes()
{
    QFETCH(QString, due);
    QFETCH(bool, blocked);
    QFETCH(QStringList, offered);
    QFETCH(int, row);
    QFETCH(QString, path);
    QFETCH(QJsonObject, body);
    QFETCH(QStringList, offeredAfter);
    QFETCH(QString, chipAfter);
    QFETCH(bool, lockAfter);
    const QJsonObject task
        = EditorService::task(305,
                              {{"id_assigned_user", 102},
                               {"is_block_due_on", blocked},
                               {"dta_due_on", due.isEmpty() ? QJsonValue() : QJsonValue(due)}});
    QVERIFY(EditorService::setTasks(service, {task}));
    Editor editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QVERIFY(editor.open(305));
    QVERIFY(editor.chip(DeadlineArrow)->isVisible());
    QCOMPARE(editor.deadlineOptions(), offered);
    QPointer<DropCustom> drop = editor.openDrop<DropCustom>(DeadlineArrow);
    QVERIFY(drop);
    QCOMPARE(drop->currentRow(), -1);
    Editor::choose(drop, row);
    const QJsonArray sent = waitForRequests(service, path, 1);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(EditorService::queryOf(sent.at(0)), QStringLiteral("id=305"));
    QCOMPARE(EditorService::bodyOf(sent.at(0)), body);
    QTRY_COMPARE(editor.deadlineOptions(), offeredAfter);
    QCOMPARE(editor.text(DueOn), chipAfter);
    QCOMPARE(editor.lockShown(), lockAfter);
}

// A date set from the calendar offers the reset at once.
void TestEditorChips::dueDateFromTheCalendar()
{
    Editor editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QVERIFY(editor.open(303));
    QVERIFY(editor.open(302));
    QVERIFY(
        EditorService::setTasks(service, {EditorService::task(306, {{"id_assigned_user", 102}})}));
    QVERIFY(editor.open(306));
    QCOMPARE(editor.deadlineOptions(), QStringList {"Block changes"});
    QTest::mouseClick(editor.chip(DueOn), Qt::LeftButton);
    QPointer<CalendarWidget> calendar = editor.findChild<CalendarWidget *>();
    QVERIFY(calendar && calendar->isVisible());
    keepArtefact(*calendar, QStringLiteral("calendar"));
    // The calendar stands on the chip.
    QCOMPARE(calendar->geometry().bottom() + 1 - calendar->contentsMargins().bottom(),
             editor.chip(DueOn)->globalPosition().y());
    emit calendar->clicked(QDate(2027, 3, 10));
    QTRY_VERIFY(!calendar);
    const QJsonArray sent = waitForRequests(service, "/issues/due-on", 1);
    QCOMPARE(EditorService::bodyOf(sent.at(0)),
             (QJsonObject {{"dta_due_on", "2027-03-10 00:00:00"}}));
    QTRY_COMPARE(editor.text(DueOn), QStringLiteral("DUE ON: 10 MAR"));
    QCOMPARE(editor.deadlineOptions(), (QStringList {"Reset deadline", "Block changes"}));
}

void TestEditorChips::dueDateNeedsAnAssignee()
{
    Editor editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QVERIFY(editor.open(301));
    QTest::mouseClick(editor.chip(DueOn), Qt::LeftButton);
    QPointer<CalendarWidget> calendar = editor.findChild<CalendarWidget *>();
    QVERIFY(calendar);
    emit calendar->clicked(QDate(2027, 3, 10));
    QTRY_VERIFY(!calendar);
    MessageWindow *message = editor.findChild<MessageWindow *>();
    QVERIFY(message && message->isVisible());
    QCOMPARE(message->textLabel()->text(),
             QStringLiteral("This ticket has not been assigned to anyone yet"));
    QCOMPARE(message->geometry().bottom() + 1, editor.chip(DueOn)->globalPosition().y());
    keepArtefact(*message, QStringLiteral("no-assignee"));
    QTest::qWait(300);
    QCOMPARE(EditorService::requestsTo(service, "/issues/due-on").size(), 0);
    QCOMPARE(editor.text(DueOn), QStringLiteral("DUE ON"));
}

void TestEditorChips::nonOwnerSeesNoDeadlineOptions()
{
    Globals::instance().options()->currentUser().fromJson(
        {{"id", 102}, {"name", QStringLiteral("Bob Sample")}, {"role", "member"}});
    Editor editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QVERIFY(editor.open(301));
    QVERIFY(editor.chip(DueOn)->isVisible());
    QVERIFY(!editor.chip(DeadlineArrow)->isVisible());
}

// 5 users, 2 excluded: 3 watch. One toggle at a time until the reply.
void TestEditorChips::watchers()
{
    Editor editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QVERIFY(editor.open(302));
    QCOMPARE(editor.watcherNumber(), QStringLiteral("3"));
    keepArtefact(*editor.findChild<QWidget *>("propertyControlsWidget"), QStringLiteral("chips"));
    QVERIFY(service.script(
        QJsonObject {{"path", "/issues/watchers"}, {"pass", true}, {"delayMs", 800}}));
    QPointer<DropWatchers> drop = editor.openDrop<DropWatchers>(Watchers);
    QVERIFY(drop);
    QCOMPARE(Editor::rows(drop).first(), QStringLiteral("Watchers"));
    QCOMPARE(Editor::rows(drop).size(), 6);
    keepArtefact(*drop, QStringLiteral("watchers-popup"));
    Editor::choose(drop, 5); // 105 watches: stops watching
    Editor::choose(drop, 2); // ignored until the reply
    QJsonArray sent = waitForRequests(service, "/issues/watchers", 1);
    QTRY_COMPARE(editor.watcherNumber(), QStringLiteral("2"));
    QTest::qWait(200);
    sent = EditorService::requestsTo(service, "/issues/watchers");
    QCOMPARE(sent.size(), 1);
    QCOMPARE(EditorService::queryOf(sent.at(0)), QStringLiteral("id=302"));
    QCOMPARE(EditorService::bodyOf(sent.at(0)),
             (QJsonObject {{"id_watchers_exclude_add", QJsonArray {105}}}));
    QVERIFY(drop && drop->isVisible());
    Editor::choose(drop, 3); // 103 does not watch: watches again
    sent = waitForRequests(service, "/issues/watchers", 2);
    QCOMPARE(EditorService::bodyOf(sent.at(1)),
             (QJsonObject {{"id_watchers_exclude_del", QJsonArray {103}}}));
    QTRY_COMPARE(editor.watcherNumber(), QStringLiteral("3"));
}

void TestEditorChips::lateReplyAfterTaskSwitch_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("chip");
    QTest::addColumn<int>("row");
    QTest::newRow("status") << "/issues/status" << int(Status) << 2;
    QTest::newRow("assignee") << "/issues/assign" << int(Assignee) << 0;
    QTest::newRow("block") << "/issues/change-block-due-on" << int(DeadlineArrow) << 1;
    QTest::newRow("reset") << "/issues/due-on" << int(DeadlineArrow) << 0;
    QTest::newRow("watchers") << "/issues/watchers" << int(Watchers) << 1;
}

// A reply for the task the editor has left changes no chip.
void TestEditorChips::lateReplyAfterTaskSwitch()
{
    QFETCH(QString, path);
    QFETCH(int, chip);
    QFETCH(int, row);
    const QJsonObject first = EditorService::task(307,
                                                  {{"id_assigned_user", 0},
                                                   {"dta_due_on", "2027-03-20 00:00:00"},
                                                   {"watchersExclude", excluded({105})}});
    const QJsonObject second = EditorService::task(308,
                                                   {{"id_assigned_user", 103},
                                                    {"status", "resolved"},
                                                    {"watchersExclude", excluded({101, 102})}});
    QVERIFY(EditorService::setTasks(service, {first, second}));
    Editor editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QVERIFY(editor.open(308));
    auto snapshot = [&editor] {
        return QStringList {editor.text(Assignee), editor.text(Status), editor.text(DueOn),
                            editor.lockShown() ? "lock" : "-", editor.watcherNumber()};
    };
    const QStringList secondShown = snapshot();
    QVERIFY(editor.open(307));
    QVERIFY(service.script(QJsonObject {{"path", path}, {"pass", true}, {"delayMs", 700}}));
    QSignalSpy changed(&editor, &CommentEditor::statusChanged);
    QPointer<DropBase> drop;
    if (chip == Watchers)
        drop = editor.openDrop<DropWatchers>(Watchers);
    else
        drop = editor.openDrop<DropCustom>(Chip(chip));
    QVERIFY(drop);
    Editor::choose(drop, row);
    QVERIFY(
        QTest::qWaitFor([&] { return !EditorService::requestsTo(service, path).isEmpty(); }, 5000));
    QVERIFY(editor.open(308));
    QCOMPARE(snapshot(), secondShown);
    QTest::qWait(1200);
    QCOMPARE(snapshot(), secondShown);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(EditorService::requestsTo(service, path).size(), 1);
}

void TestEditorChips::refusedChange_data()
{
    QTest::addColumn<QJsonObject>("script");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("message"); // the watchers' pop-up message
    const QJsonObject forbidden {{"name", "Forbidden"}, {"message", "Only the owner may assign."}};
    QTest::newRow("403 with the service's message")
        << QJsonObject {{"path", "/issues/assign"}, {"status", 403}, {"json", forbidden}}
        << "Only the owner may assign."
        << "";
    QTest::newRow("500 without a message")
        << QJsonObject {{"path", "/issues/assign"},
                        {"status", 500},
                        {"json", QJsonObject {{"name", "Internal"}, {"message", ""}}}}
        << "Could not change the task."
        << "";
    QTest::newRow("no answer within 8000 ms")
        << QJsonObject {{"path", "/issues/assign"}, {"pass", true}, {"delayMs", 9500}}
        << "Could not change the task."
        << "";
    QTest::newRow("watchers refused")
        << QJsonObject {{"path", "/issues/watchers"},
                        {"status", 403},
                        {"json", QJsonObject {{"name", "Forbidden"}, {"message", "Not yours."}}}}
        << "Not yours."
        << "Server error";
}

// The chip keeps its state; the status line tells why for 4000 ms.
void TestEditorChips::refusedChange()
{
    QFETCH(QJsonObject, script);
    QFETCH(QString, status);
    QFETCH(QString, message);
    const bool watchers = !message.isEmpty();
    Editor editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QVERIFY(editor.open(301));
    QVERIFY(service.script(script));
    QSignalSpy shown(&editor, &BaseEditor::statusShowed);
    QSignalSpy cleared(&editor, &BaseEditor::statusCleared);
    QPointer<DropBase> drop;
    if (watchers)
        drop = editor.openDrop<DropWatchers>(Watchers);
    else
        drop = editor.openDrop<DropCustom>(Assignee);
    QVERIFY(drop);
    Editor::choose(drop, 2);
    QVERIFY(shown.wait(12000));
    QCOMPARE(shown.last().at(0).toString(), status);
    QCOMPARE(editor.statusTimer.interval(), 4000);
    QVERIFY(editor.statusTimer.isActive());
    QCOMPARE(editor.text(Assignee), QStringLiteral("ASSIGN"));
    QVERIFY(!editor.chipIcon(Assignee)->isVisible());
    QCOMPARE(editor.watcherNumber(), QStringLiteral("5"));
    if (watchers) {
        MessageWindow *box = editor.findChild<MessageWindow *>();
        QVERIFY(box && box->isVisible());
        QCOMPARE(box->textLabel()->text(), message);
        QTRY_VERIFY(!drop);
    }
    QVERIFY(cleared.wait(6000));
}

QTEST_MAIN(TestEditorChips)
#include "tst_editorchips.moc"
