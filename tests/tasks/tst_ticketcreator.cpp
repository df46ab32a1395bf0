// The task creator against the fake service: its state when fresh, the
// subject field as tag chooser for owners and others, the tags it creates
// and sends, the bodies of the tasks it creates, and what a failed or
// refused send keeps.
#include "../widgets/widgetfixtures.h"

#include "api/serviceconstants.h"
#include "api/socketio.h"
#include "comments/commenttextedit.h"
#include "core/globals.h"
#include "core/options.h"
#include "entities/entitycollection.h"
#include "entities/ticket.h"
#include "entities/user.h"
#include "fakeservice.h"
#include "logcapture.h"
#include "mainwindow/mainwindow.h"
#include "tasks/comboboxicon.h"
#include "tasks/ticketcategorytableview.h"
#include "tasks/ticketcreator.h"
#include "tasks/ticketnameeditcompleter.h"
#include "widgets/clickablelabel.h"
#include "widgets/fontello.h"
#include "widgets/pixmaputils.h"
#include "widgets/taglabel.h"
#include "widgets/uimetrics.h"

#include <QCompleter>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace WidgetFixtures;

namespace {

constexpr int kProject = 201;
const QColor kGrey(0x66, 0x65, 0x76);
const QColor kRed(0xc4, 0x45, 0x12);

// The creator with its parts found by name.
struct Parts
{
    explicit Parts(TicketCreator *creator)
        : creator(creator)
        , subject(creator->findChild<TicketNameEditCompleter *>("ticketCreatorSubject"))
        , tag(creator->findChild<TagLabel *>("ticketCreatorTag"))
        , bug(creator->findChild<ClickableLabel *>("ticketCreatorBug"))
        , priority(creator->findChild<ComboBoxIcon *>("ticketCreatorPriority"))
        , addTag(creator->findChild<ClickableLabel *>("ticketCreatorAddTag"))
        , manageTags(creator->findChild<ClickableLabel *>("ticketCreatorManageTags"))
        , logo(creator->findChild<QLabel *>("ticketCreatorLogo"))
        , status(creator->findChild<QLabel *>("ticketCreatorStatus"))
        , send(creator->findChild<QPushButton *>("sendTicketCommentButton"))
        , attachments(creator->findChild<QWidget *>("commentEditorAttachmentsWidget"))
    { }

    TicketCreator *creator;
    TicketNameEditCompleter *subject;
    TagLabel *tag;
    ClickableLabel *bug;
    ComboBoxIcon *priority;
    ClickableLabel *addTag;
    ClickableLabel *manageTags;
    QLabel *logo;
    QLabel *status;
    QPushButton *send;
    QWidget *attachments;
};

void becomeUser(const QString &role)
{
    Globals::instance().options()->currentUser().fromJson(
        {{"id", 101}, {"name", "Ada Example"}, {"avatar_url", ""}, {"role", role}});
}

// The colour of the opaque pixels of a picture (their average), and the box
// that holds them.
QColor inkColor(const QImage &picture, QRect *box = nullptr)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    qint64 red = 0, green = 0, blue = 0, count = 0;
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (colour.alpha() < 250)
                continue;
            red += colour.red();
            green += colour.green();
            blue += colour.blue();
            ++count;
            bounds |= QRect(x, y, 1, 1);
        }
    }
    if (box)
        *box = bounds;
    return count ? QColor(int(red / count), int(green / count), int(blue / count)) : QColor();
}

// Chooses a tag in the subject's completer, as a click in its pop-up does,
// and waits until tag mode has emptied the field.
void chooseTag(const Parts &parts, const QString &name)
{
    emit parts.subject->completer()->activated(name);
    QTest::qWait(2 * TicketNameEditCompleter::kTagModeClearMs);
    QVERIFY(parts.subject->text().isEmpty());
}

QImage bugPicture(const Parts &parts)
{
    return parts.bug->pixmap(Qt::ReturnByValue).toImage();
}

} // namespace

class TestTicketCreator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void freshCreator();
    void priorityWeights_data();
    void priorityWeights();
    void bugToggle();
    void subjectField_data();
    void subjectField();
    void completerPopupUnderTheHeader();
    void completionBecomesTheChip();
    void newTagFromTheSubject_data();
    void newTagFromTheSubject();
    void categoriesKeepTheirIds();
    void createBody_data();
    void createBody();
    void successClearsAndOpensTheTask();
    void failedCreate_data();
    void failedCreate();
    void refusedSend_data();
    void refusedSend();
    void heightRule();
    void look();
    void tabOrder();

private:
    // The bodies of the tasks the service created, oldest first.
    QJsonArray createdIssues();
    int postsTo(const QString &path);
    QString attachmentFile(const QString &name);

    FakeService service;
    SocketIO *socket = nullptr;
    MainWindow *window = nullptr;
    TicketCreator *creator = nullptr;
    // The tasks created before the test function ran.
    int issuesBefore = 0;
    QTemporaryDir dir;
};

void TestTicketCreator::initTestCase()
{
    setUpInterface(15);
    QVERIFY(dir.isValid());
    QVERIFY2(service.open(), qPrintable(service.errorString()));
    const QString socketUrl = service.openSocketServer(20000, 20000);
    QVERIFY(!socketUrl.isEmpty());
    QVERIFY(Service::setSocketBaseUrl(socketUrl));
    QVERIFY(Service::setApiBaseUrl(service.baseUrl()));
    // The window that opens the tag manager and lists the tags again.
    window = new MainWindow;
    Options &options = *Globals::instance().options();
    options.accessToken() = QStringLiteral("seed-token-7f3a9c2e");
    options.setCompanyId(QStringLiteral("acme-uid"));
    socket = new SocketIO(this);
    QSignalSpy connected(socket, &SocketIO::socketConnected);
    socket->connect();
    QVERIFY(connected.wait(10000));
    Globals::instance().setSocketIO(socket);
    Globals::instance().projects()->setFromJsonArray(
        {QJsonObject {{"id", kProject}, {"name", "Website"}}});
}

void TestTicketCreator::init()
{
    becomeUser(QStringLiteral("owner"));
    QVERIFY(service.clearRequests());
    issuesBefore = 0;
    issuesBefore = createdIssues().size();
    creator = new TicketCreator;
    creator->setFixedWidth(contentWidth);
    creator->setProjectId(kProject);
    creator->setCategories({"Frontend", "Backend", "Accessibility"}, {501, 502, 503});
    creator->show();
    QVERIFY(QTest::qWaitForWindowExposed(creator));
}

void TestTicketCreator::cleanup()
{
    delete creator;
    creator = nullptr;
    Globals::instance().setSocketIO(socket);
}

QJsonArray TestTicketCreator::createdIssues()
{
    QJsonArray all = service.data().value("stored").toObject().value("createdIssues").toArray();
    for (int i = 0; i < issuesBefore && !all.isEmpty(); ++i)
        all.removeFirst();
    return all;
}

int TestTicketCreator::postsTo(const QString &path)
{
    int count = 0;
    for (const QJsonValue &request : service.requests()) {
        const QJsonObject object = request.toObject();
        count += object.value("method").toString() == QLatin1String("POST")
            && object.value("path").toString() == path;
    }
    return count;
}

QString TestTicketCreator::attachmentFile(const QString &name)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write("release checklist\n");
    return file.fileName();
}

void TestTicketCreator::freshCreator()
{
    const Parts parts(creator);
    QCOMPARE(parts.priority->currentIndex(), 4);
    QCOMPARE(TicketCreator::priorityWeight(parts.priority->currentIndex()), 25);
    QVERIFY(!creator->isBug());
    QVERIFY(near(inkColor(bugPicture(parts)), kGrey, 8));
    QVERIFY(parts.tag->isHidden());
    QVERIFY(parts.addTag->isHidden());
    QVERIFY(parts.subject->hasFocus());
    QVERIFY(parts.logo->isVisible());
    QVERIFY(!parts.logo->pixmap(Qt::ReturnByValue).isNull());
    QVERIFY(parts.status->text().isEmpty());
    QCOMPARE(parts.send->text(), QStringLiteral("Create"));
    QCOMPARE(parts.subject->placeholderText(), QStringLiteral(" Subject (optional)"));
    QCOMPARE(creator->height(), creator->lowestHeight());
}

void TestTicketCreator::priorityWeights_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("weight");
    for (int row = 0; row < 8; ++row)
        QTest::addRow("row %d", row) << row << 29 - row;
}

void TestTicketCreator::priorityWeights()
{
    QFETCH(int, row);
    QFETCH(int, weight);
    const Parts parts(creator);
    parts.priority->setCurrentIndex(row);
    creator->input()->setPlainText(QStringLiteral("Priority %1").arg(row));
    const int before = createdIssues().size();
    creator->onSend();
    QTRY_COMPARE(createdIssues().size(), before + 1);
    QCOMPARE(createdIssues().last().toObject().value("priority_weight").toInt(), weight);
    // Created, the composer is back at the middle row.
    QTRY_COMPARE(parts.priority->currentIndex(), 4);
}

void TestTicketCreator::bugToggle()
{
    const Parts parts(creator);
    QRect upright;
    const QImage unturned = PixmapUtils::iconFontPixmap(0xf188, iconFontPixelSize, kGrey).toImage();
    inkColor(unturned, &upright);
    QVERIFY(upright.width() != upright.height());

    QTest::mouseClick(parts.bug, Qt::LeftButton);
    QVERIFY(creator->isBug());
    QRect turned;
    QVERIFY(near(inkColor(bugPicture(parts), &turned), kRed, 8));
    // The bug lies on its side.
    QCOMPARE(turned.size(), upright.size().transposed());
    keepArtefact(bugPicture(parts), QStringLiteral("bug-on"));

    QTest::mouseClick(parts.bug, Qt::LeftButton);
    QVERIFY(!creator->isBug());
    QVERIFY(near(inkColor(bugPicture(parts)), kGrey, 8));
}

void TestTicketCreator::subjectField_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("addTag");

    QTest::newRow("owner, one character") << "owner"
                                          << "F" << false;
    QTest::newRow("owner, a whole tag in other case") << "owner"
                                                      << "frontend" << false;
    QTest::newRow("owner, the start of a tag") << "owner"
                                               << "Front" << true;
    QTest::newRow("owner, a new word") << "owner"
                                       << "Release" << true;
    QTest::newRow("member, a new word") << "member"
                                        << "Release" << false;
    QTest::newRow("role in other case") << "Owner"
                                        << "Release" << false;
}

void TestTicketCreator::subjectField()
{
    QFETCH(QString, role);
    QFETCH(QString, typed);
    QFETCH(bool, addTag);
    const Parts parts(creator);
    creator->input()->setFocus();
    QTRY_VERIFY(!parts.subject->hasFocus());
    becomeUser(role);
    const bool owner = role == QLatin1String("owner");

    parts.subject->setFocus();
    QTRY_VERIFY(parts.subject->hasFocus());
    QCOMPARE(parts.manageTags->isEnabled(), owner);
    QCOMPARE(parts.manageTags->text(), owner ? QString(Fontello::glyph(Fontello::Tag)) : QString());
    QTest::keyClicks(parts.subject, typed);
    QCOMPARE(parts.addTag->isVisible(), addTag);
    QCOMPARE(parts.logo->isVisible(), !addTag);

    creator->input()->setFocus();
    QTRY_VERIFY(!parts.subject->hasFocus());
    QVERIFY(!parts.manageTags->isEnabled());
    QVERIFY(parts.manageTags->text().isEmpty());
    QVERIFY(parts.addTag->isHidden());
    QVERIFY(parts.logo->isVisible());
}

void TestTicketCreator::completerPopupUnderTheHeader()
{
    const Parts parts(creator);
    QTest::keyClicks(parts.subject, QStringLiteral("Front"));
    QVERIFY(parts.addTag->isVisible());
    TicketCategoryTableView *popup = parts.subject->popupView();
    QTRY_VERIFY(popup->isVisible());
    const QWidget *header = creator->findChild<QWidget *>("HeaderControlsWidget");
    QCOMPARE(popup->pos(),
             creator->mapToGlobal(
                 QPoint(header->geometry().x(), header->geometry().bottom() + scaledPx(22))));
    QCOMPARE(popup->width(), popup->model()->columnCount() * TicketCategoryTableView::cellWidth());
    popup->hide();
}

void TestTicketCreator::completionBecomesTheChip()
{
    const Parts parts(creator);
    parts.subject->setText(QStringLiteral("Back"));
    emit parts.subject->completer()->activated(QStringLiteral("Backend"));
    QVERIFY(parts.tag->isVisible());
    QCOMPARE(parts.tag->text(), QStringLiteral("Backend"));
    QVERIFY(parts.subject->isTagMode());
    QTRY_VERIFY(parts.subject->text().isEmpty());

    creator->input()->setPlainText(QStringLiteral("Tagged"));
    creator->onSend();
    QTRY_COMPARE(createdIssues().size(), 1);
    QCOMPARE(createdIssues().last().toObject().value("id_category").toInt(), 502);
    // Created: the chip goes and the field leaves tag mode.
    QTRY_VERIFY(parts.tag->isHidden());
    QVERIFY(!parts.subject->isTagMode());
}

void TestTicketCreator::newTagFromTheSubject_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("chip");
    QTest::newRow("created") << 201 << true;
    QTest::newRow("refused by the service") << 500 << false;
}

void TestTicketCreator::newTagFromTheSubject()
{
    QFETCH(int, status);
    QFETCH(bool, chip);
    const Parts parts(creator);
    if (status != 201)
        QVERIFY(service.script(QJsonObject {{"method", "POST"},
                                            {"path", "/categories"},
                                            {"status", status},
                                            {"json", QJsonObject {{"message", "No."}}}}));
    QSignalSpy listAgain(creator, &TicketCreator::tagCreated);
    parts.subject->setFocus();
    QTest::keyClicks(parts.subject, QStringLiteral("Release notes"));
    QVERIFY(parts.addTag->isVisible());
    QTest::mouseClick(parts.addTag, Qt::LeftButton);
    // The button gives way to the logo at once.
    QVERIFY(parts.addTag->isHidden());
    QVERIFY(parts.logo->isVisible());
    QTRY_COMPARE(postsTo(QStringLiteral("/categories")), 1);
    QJsonObject sent;
    for (const QJsonValue &request : service.requests())
        if (request.toObject().value("path").toString() == QLatin1String("/categories"))
            sent = QJsonDocument::fromJson(request.toObject().value("body").toString().toUtf8())
                       .object();
    QCOMPARE(sent,
             (QJsonObject {{"id_project", kProject}, {"name", "Release notes"}, {"cnt_use", 0}}));
    if (chip) {
        QTRY_VERIFY(parts.tag->isVisible());
        QCOMPARE(parts.tag->text(), QStringLiteral("Release notes"));
        QVERIFY(parts.subject->isTagMode());
        QCOMPARE(listAgain.count(), 1);
    } else {
        QTRY_COMPARE(parts.status->text(),
                     QStringLiteral("The tag could not be created. Try again later."));
        QVERIFY(parts.tag->isHidden());
        QCOMPARE(listAgain.count(), 0);
    }
}

void TestTicketCreator::categoriesKeepTheirIds()
{
    const Parts parts(creator);
    creator->setCategories({"A", "B"}, {1, 2});
    creator->setCategories({"A", "B"}, {7, 8});
    QCOMPARE(creator->categoryIds(), (QList<int> {1, 2}));

    // The chip stays while the new list still holds its tag.
    emit parts.subject->completer()->activated(QStringLiteral("B"));
    creator->setCategories({"B", "C"}, {2, 3});
    QVERIFY(parts.tag->isVisible());
    creator->setCategories({"C"}, {3});
    QVERIFY(parts.tag->isHidden());
    QVERIFY(!parts.subject->isTagMode());
}

void TestTicketCreator::createBody_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("separator");
    QTest::addColumn<bool>("attach");
    QTest::addColumn<bool>("bug");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QJsonObject>("expected");
    QTest::addColumn<QStringList>("inText");

    const QList<int> ids {501, 502};
    QTest::newRow("description only") << ""
                                      << "First line" << false << false << false << "" << ids
                                      << QJsonObject {{"name", ""},
                                                      {"id_project", kProject},
                                                      {"priority_weight", 25},
                                                      {"is_bug", false}}
                                      << QStringList {"First line"};
    QTest::newRow("subject, bug and tag") << "Checkout fails"
                                          << "Steps" << false << false << true << "Frontend" << ids
                                          << QJsonObject {{"name", "Checkout fails"},
                                                          {"id_project", kProject},
                                                          {"priority_weight", 25},
                                                          {"is_bug", true},
                                                          {"id_category", 501}}
                                          << QStringList {"Steps"};
    QTest::newRow("tags and ids of unequal length send no tag")
        << ""
        << "Steps" << false << false << false << "Frontend" << QList<int> {501}
        << QJsonObject {{"name", ""},
                        {"id_project", kProject},
                        {"priority_weight", 25},
                        {"is_bug", false}}
        << QStringList {"Steps"};
    QTest::newRow("attachment without description") << ""
                                                    << "" << false << true << false << "" << ids
                                                    << QJsonObject {{"name", ""},
                                                                    {"id_project", kProject},
                                                                    {"priority_weight", 25},
                                                                    {"is_bug", false}}
                                                    << QStringList {"checklist.txt"};
    QTest::newRow("description and attachment")
        << ""
        << "See the file" << false << true << false << "" << ids
        << QJsonObject {{"name", ""}, {"id_project", kProject}}
        << QStringList {"See the file", "checklist.txt"};
    QTest::newRow("separator") << ""
                               << "Above" << true << false << false << "" << ids
                               << QJsonObject {{"id_project", kProject}}
                               << QStringList {"Above",
                                               "<div contenteditable=\"false\"><hr /></div>"};
}

void TestTicketCreator::createBody()
{
    QFETCH(QString, subject);
    QFETCH(QString, text);
    QFETCH(bool, separator);
    QFETCH(bool, attach);
    QFETCH(bool, bug);
    QFETCH(QString, tag);
    QFETCH(QList<int>, ids);
    QFETCH(QJsonObject, expected);
    QFETCH(QStringList, inText);
    const Parts parts(creator);
    creator->setCategories({"Frontend", "Backend"}, ids);
    if (!tag.isEmpty())
        chooseTag(parts, tag);
    parts.subject->setText(subject);
    if (bug)
        QTest::mouseClick(parts.bug, Qt::LeftButton);
    creator->input()->setPlainText(text);
    if (separator) {
        creator->input()->moveCursor(QTextCursor::End);
        creator->input()->insertSeparatorLine();
    }
    if (attach) {
        creator->attachFiles({attachmentFile(QStringLiteral("checklist.txt"))}, false);
        QVERIFY(parts.attachments->isVisible());
        QTRY_VERIFY(parts.send->isEnabled());
    }
    creator->onSend();
    QTRY_COMPARE(createdIssues().size(), 1);
    const QJsonObject body = createdIssues().at(0).toObject();
    for (auto it = expected.begin(); it != expected.end(); ++it)
        QCOMPARE(body.value(it.key()).toVariant(), it.value().toVariant());
    QCOMPARE(body.contains("id_category"), expected.contains("id_category"));
    const QString html = body.value("comment").toObject().value("text").toString();
    for (const QString &part : inText)
        QVERIFY2(html.contains(part), qPrintable(html));
    if (attach) {
        const int file = html.indexOf(QStringLiteral("class=\"bu-file\""));
        QVERIFY2(file >= 0 && file < html.indexOf(QStringLiteral("</body>")), qPrintable(html));
    }
    QVERIFY(!html.contains(QStringLiteral("<div><hr /></div>")));
}

void TestTicketCreator::successClearsAndOpensTheTask()
{
    const Parts parts(creator);
    QSignalSpy opened(creator, &TicketCreator::goToTicket);
    chooseTag(parts, QStringLiteral("Backend"));
    parts.subject->setText(QStringLiteral("Menu overlaps"));
    QTest::mouseClick(parts.bug, Qt::LeftButton);
    parts.priority->setCurrentIndex(1);
    creator->input()->setPlainText(QStringLiteral("On small screens"));
    QTest::mouseClick(parts.send, Qt::LeftButton);
    QTRY_COMPARE(opened.count(), 1);
    const int created = opened.at(0).at(0).toInt();
    QVERIFY(created > 0);
    const Ticket *ticket = Globals::instance().ticketById(created);
    QVERIFY(ticket);
    // The service keeps the description as the task's first comment and
    // describes the task with its text.
    QCOMPARE(ticket->description(), QStringLiteral("On small screens"));
    QJsonArray firstComments;
    for (const QJsonValue &comment : service.data().value("comments").toArray())
        if (comment.toObject().value("id_issue").toInt() == created)
            firstComments.append(comment);
    QCOMPARE(firstComments.size(), 1);
    QVERIFY(firstComments.at(0).toObject().value("text").toString().contains(
        QStringLiteral("On small screens")));
    QCOMPARE(parts.subject->text(), QString());
    QCOMPARE(creator->input()->toPlainText(), QString());
    QVERIFY(!creator->isBug());
    QCOMPARE(parts.priority->currentIndex(), 4);
    QVERIFY(parts.tag->isHidden());
    // The project and its tags stay.
    QCOMPARE(creator->projectId(), kProject);
    QCOMPARE(creator->categoryIds(), (QList<int> {501, 502, 503}));
}

void TestTicketCreator::failedCreate_data()
{
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<QString>("status");
    QTest::newRow("a reply that is not JSON")
        << QJsonObject {{"status", 200}, {"body", "<html>maintenance</html>"}}
        << "The service did not return the created task.";
    QTest::newRow("server error") << QJsonObject {{"status", 500},
                                                  {"json", QJsonObject {{"message", "Down"}}}}
                                  << "Network connection failed. Try again later.";
}

void TestTicketCreator::failedCreate()
{
    QFETCH(QJsonObject, reply);
    QFETCH(QString, status);
    reply.insert("method", "POST");
    reply.insert("path", "/issues");
    QVERIFY(service.script(reply));
    const Parts parts(creator);
    QSignalSpy opened(creator, &TicketCreator::goToTicket);
    chooseTag(parts, QStringLiteral("Frontend"));
    parts.subject->setText(QStringLiteral("Kept"));
    QTest::mouseClick(parts.bug, Qt::LeftButton);
    creator->input()->setPlainText(QStringLiteral("Draft text"));
    LogCapture log;
    creator->onSend();
    QTRY_COMPARE(parts.status->text(), status);
    QVERIFY(log.contains(QStringLiteral("TicketCreator: the task was not created")));
    QCOMPARE(opened.count(), 0);
    QCOMPARE(parts.subject->text(), QStringLiteral("Kept"));
    QCOMPARE(creator->input()->toPlainText(), QStringLiteral("Draft text"));
    QVERIFY(creator->isBug());
    QVERIFY(parts.tag->isVisible());
    QCOMPARE(parts.tag->text(), QStringLiteral("Frontend"));
    QVERIFY(createdIssues().isEmpty());
    // The status goes when its time is up.
    QTRY_VERIFY_WITH_TIMEOUT(parts.status->text().isEmpty(), TicketCreator::StatusMs + 2000);

    // The kept draft goes out again once the service answers.
    creator->onSend();
    QTRY_COMPARE(opened.count(), 1);
    QCOMPARE(createdIssues().size(), 1);
    QCOMPARE(createdIssues().at(0).toObject().value("id_category").toInt(), 501);
}

void TestTicketCreator::refusedSend_data()
{
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("posts");
    QTest::newRow("not connected") << "socket"
                                   << "Not connected to the service. Try again later." << 0;
    QTest::newRow("no project") << "project"
                                << "Choose a project for the new task." << 0;
    QTest::newRow("upload running") << "upload"
                                    << "Wait for the uploads to finish." << 0;
    QTest::newRow("nothing written") << "empty"
                                     << "" << 0;
    QTest::newRow("a second send while one runs") << "twice"
                                                  << "" << 1;
}

void TestTicketCreator::refusedSend()
{
    QFETCH(QString, refusal);
    QFETCH(QString, status);
    QFETCH(int, posts);
    const Parts parts(creator);
    SocketIO offline;
    creator->input()->setPlainText(QStringLiteral("Draft"));
    if (refusal == QLatin1String("socket")) {
        Globals::instance().setSocketIO(&offline);
    } else if (refusal == QLatin1String("project")) {
        creator->setProjectId(-1);
        creator->input()->setPlainText(QStringLiteral("Draft"));
        QVERIFY(parts.logo->isHidden());
    } else if (refusal == QLatin1String("upload")) {
        QVERIFY(service.script(QJsonObject {
            {"path", "/comments/create-attachments"}, {"pass", true}, {"delayMs", 3000}}));
        creator->attachFiles({attachmentFile(QStringLiteral("slow.txt"))}, false);
        QVERIFY(!parts.send->isEnabled());
    } else if (refusal == QLatin1String("empty")) {
        creator->input()->clear();
    } else {
        QVERIFY(service.script(QJsonObject {
            {"method", "POST"}, {"path", "/issues"}, {"pass", true}, {"delayMs", 500}}));
    }
    creator->onSend();
    if (refusal == QLatin1String("twice")) {
        QVERIFY(creator->isCreating());
        creator->onSend();
        QTRY_VERIFY(!creator->isCreating());
    }
    QTest::qWait(200);
    QCOMPARE(parts.status->text(), status);
    QCOMPARE(postsTo(QStringLiteral("/issues")), posts);
    if (!status.isEmpty())
        QCOMPARE(creator->input()->toPlainText(), QStringLiteral("Draft"));
}

void TestTicketCreator::heightRule()
{
    const Parts parts(creator);
    const int lowest = creator->lowestHeight();
    const int textLowest = creator->input()->minimumTextHeight();
    QCOMPARE(lowest,
             4 * scaledPx(5) + scaledPx(40) + scaledPx(76) + roundButtonSize.width() + textLowest);
    // Four lines fit without growing.
    creator->input()->setPlainText(QStringLiteral("one\ntwo\nthree\nfour"));
    QCOMPARE(creator->height(), lowest);
    QStringList lines;
    for (int i = 0; i < 12; ++i)
        lines << QStringLiteral("line %1").arg(i);
    creator->input()->setPlainText(lines.join(QLatin1Char('\n')));
    const int grown = creator->input()->height();
    QVERIFY(grown > textLowest);
    QCOMPARE(creator->height(), lowest + grown - textLowest);

    // A visible attachment area adds its whole height.
    creator->attachFiles({attachmentFile(QStringLiteral("notes.txt"))}, false);
    QTRY_VERIFY(parts.send->isEnabled());
    QVERIFY(parts.attachments->isVisible());
    creator->input()->setPlainText(lines.join(QLatin1Char('\n')));
    QCOMPARE(creator->height(), lowest + grown - textLowest + parts.attachments->height());
    keepArtefact(*creator, QStringLiteral("grown-with-attachment"));

    creator->clearData();
    QVERIFY(parts.attachments->isHidden());
    QCOMPARE(creator->height(), lowest);
}

void TestTicketCreator::look()
{
    const Parts parts(creator);
    chooseTag(parts, QStringLiteral("Frontend"));
    parts.subject->setText(QStringLiteral("Checkout button does nothing"));
    QTest::mouseClick(parts.bug, Qt::LeftButton);
    creator->input()->setPlainText(QStringLiteral("Steps:\n1. Open the cart\n2. Press Checkout"));
    const QImage shot = keepArtefact(*creator, QStringLiteral("composed"));
    // The create button and the control row in their colours.
    const QPoint button = parts.send->mapTo(creator, QPoint(4, parts.send->height() / 2));
    QVERIFY(near(shot.pixelColor(button), QColor(0x38, 0x6a, 0xb3)));
    const QPoint row = parts.send->mapTo(creator, QPoint(-scaledPx(60), 2));
    QVERIFY(near(shot.pixelColor(row), QColor(0xfa, 0xfa, 0xfa)));
    // The header stays white.
    const QPoint header = parts.subject->mapTo(creator, QPoint(parts.subject->width() - 4, 2));
    QVERIFY(near(shot.pixelColor(header), Qt::white));
}

// In the main form the creator sits among the window's other controls: Tab
// in the subject goes on to the description, not to whatever the window
// made after it; Shift+Tab in the description comes back.
void TestTicketCreator::tabOrder()
{
    QWidget window;
    auto *before = new QPushButton(QStringLiteral("Before"), &window);
    auto *host = new QWidget(&window);
    auto *nested = new TicketCreator(host);
    auto *after = new QPushButton(QStringLiteral("After"), &window);
    auto *layout = new QVBoxLayout(&window);
    for (QWidget *w : {static_cast<QWidget *>(before), host, static_cast<QWidget *>(after)})
        layout->addWidget(w);
    (new QVBoxLayout(host))->addWidget(nested);
    nested->setFixedWidth(contentWidth);
    nested->setProjectId(kProject);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const Parts parts(nested);
    parts.subject->setFocus();
    QTest::keyClick(parts.subject, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(nested->input()));
    QTest::keyClicks(nested->input(), QStringLiteral("Steps"));
    QCOMPARE(nested->input()->toPlainText(), QStringLiteral("Steps"));
    QTest::keyClick(nested->input(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(parts.subject));
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestTicketCreator test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_ticketcreator.moc"
