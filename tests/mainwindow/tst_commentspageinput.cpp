// The comments page as a person uses it: every click and key goes to the
// shown window and finds its widget the way the window system's input
// does, so a control that lies under another widget gets nothing. The
// header's controls, the command keys that must never reach the text of a
// comment, and the double Escape from anywhere on the page.
#include "formfixture.h"
#include "formonservice.h"
#include "formsession.h"
#include "shownwindow.h"

#include "comments/commenteditor.h"
#include "comments/commentsview.h"
#include "comments/commenttextedit.h"
#include "core/globalhotkey.h"
#include "core/globals.h"
#include "mainwindow/mainform.h"
#include "pickers/dropbase.h"
#include "pickers/pickerlistviews.h"
#include "tasks/ticketnameeditcompleter.h"
#include "widgets/animationclock.h"
#include "widgets/clickablelabel.h"
#include "widgets/taglabel.h"

#include <QLabel>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStackedWidget>
#include <QWindow>

using namespace FormFixture;

namespace {

const QString kTest = QStringLiteral("tst_commentspageinput");

// "METHOD path?query body" of what the service recorded, leaving out the
// reads of lists and comments.
QStringList changeCalls(FakeService &service)
{
    return requestLines(
        service,
        [](const QJsonObject &request) {
            const QString method = request.value("method").toString();
            return method == QLatin1String("PUT") || method == QLatin1String("POST");
        },
        [](const QJsonObject &request) -> QString {
            const QString query = request.value("query").toString();
            return query.isEmpty() ? QString() : QLatin1Char('?') + query;
        });
}

using ShownWindow::describe;

} // namespace

class TestCommentsPageInput : public QObject, private FormOnService
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void headerControls_data();
    void headerControls();
    void emptiedNameComesBack_data();
    void emptiedNameComesBack();
    void commandKeysStayOutOfTheText_data();
    void commandKeysStayOutOfTheText();
    void doubleEscapeFromThePage_data();
    void doubleEscapeFromThePage();

private:
    template<typename T> T *find(const char *name) const { return child<T>(*m_form, name); }
    QWidget *currentPage() const;
    void openTask(int id);
    // A click in the middle of the widget (or at a point of it) through the
    // window it is shown in; fails when another widget lies on top there.
    void clickThroughWindow(QWidget *widget, QPoint at = QPoint(-1, -1));
    void keyThroughWindow(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void typeThroughWindow(const QString &text);
    bool waitForChanges(int count);
};

void TestCommentsPageInput::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Vantoral"));
    QCoreApplication::setApplicationName(QStringLiteral("tavo"));
    registerFonts();
    useFontPixelSize(15);
}

void TestCommentsPageInput::init()
{
    QVERIFY2(openService(), qPrintable(m_service.errorString()));
    const QString email = FormSession::freshAccount(
        "[]", R"([{"id": 201, "id_company": 11, "name": "Website", "position": 1}])", R"([
        {"id": 301, "number": 7, "name": "Landing page", "id_project": 201,
         "priority_weight": 21, "is_starred": false, "is_bug": false},
        {"id": 302, "number": 8, "name": "Contact form", "id_project": 201,
         "priority_weight": 25, "is_starred": true, "is_bug": false,
         "id_category": 502, "tag1": "Backend"}])");
    QVERIFY(connectSocket());
    makeForm(email);
    QVERIFY(showWindow());
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestCommentsPageInput::cleanup()
{
    closeForm();
}

QWidget *TestCommentsPageInput::currentPage() const
{
    return find<QStackedWidget>("ticketsStackedWidget")->currentWidget();
}

void TestCommentsPageInput::openTask(int id)
{
    m_form->onEnterTicketCommentsById(id);
    QTRY_COMPARE_WITH_TIMEOUT(currentPage()->objectName(), QStringLiteral("ticketCommentsPage"),
                              10000);
    // The page opens at the newest comment; the header rides on the first
    // row, so the list is scrolled up to it once it has settled: a reply
    // the page takes later lays it out again, and the editor's first
    // resize then takes the list back to its end.
    QVERIFY(QTest::qWaitFor([this] { return m_service.allAnswered(); }, 10000));
    // The page has taken the comments when it gives the editor the focus: a
    // click before that would lose the focus it gives to the editor then.
    auto *editor = find<CommentEditor>("commentEditor");
    QTRY_VERIFY_WITH_TIMEOUT(editor->hasFocus(), 10000);
    QTest::qWait(300);
    auto *view = find<CommentsView>("commentsView");
    view->verticalScrollBar()->setValue(0);
    QTRY_COMPARE(view->verticalScrollBar()->value(), 0);
    QWidget *bar = find<QWidget>("commentsControlBarWidget");
    QTRY_VERIFY(view->viewport()->mapFrom(bar->parentWidget(), bar->pos()).y() >= 0);
    QTest::qWait(100);
    QVERIFY(m_service.clearRequests());
}

void TestCommentsPageInput::clickThroughWindow(QWidget *widget, QPoint at)
{
    SHOWN_CLICK(ShownWindow::click(widget, at));
}

void TestCommentsPageInput::keyThroughWindow(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(m_window->windowHandle(), key, modifiers);
}

void TestCommentsPageInput::typeThroughWindow(const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(m_window->windowHandle(), c.toLatin1());
}

bool TestCommentsPageInput::waitForChanges(int count)
{
    if (!QTest::qWaitFor([&] { return changeCalls(m_service).size() >= count; }, 10000))
        return false;
    // Let the last reply arrive and be handled.
    QTest::qWait(200);
    return true;
}

void TestCommentsPageInput::headerControls_data()
{
    QTest::addColumn<int>("task");
    QTest::addColumn<QString>("control");
    // The first change the service recorded (a prefix of it), or the page
    // the click shows.
    QTest::addColumn<QString>("expected");

    QTest::newRow("star") << 301 << "star"
                          << R"(PUT /issues/starred?id=301 {"is_starred":true})";
    QTest::newRow("bug") << 301 << "bug"
                         << R"(PUT /issues/301 {"id":"301","is_bug":1})";
    QTest::newRow("priority") << 301 << "priorityLabel"
                              << R"(PUT /issues/priority?id=301 {"priority_weight":28})";
    QTest::newRow("rename") << 301 << "ticketNameLabel"
                            << R"(PUT /issues/301 {"id":"301","name":"Landing page v2"})";
    QTest::newRow("add tag")
        << 301 << "addTag"
        << R"(POST /categories {"cnt_use":0,"id_project":201,"name":"Urgent"})";
    QTest::newRow("remove tag") << 302 << "tag"
                                << R"(PUT /issues/302 {)";
    QTest::newRow("edit tags") << 301 << "editTags"
                               << "page manageCategoriesPage";
}

void TestCommentsPageInput::headerControls()
{
    QFETCH(int, task);
    QFETCH(QString, control);
    QFETCH(QString, expected);

    openTask(task);
    keepPicture(*m_window, kTest, QStringLiteral("item1-header-open-") + control);
    auto *name = find<TicketNameEditCompleter>("ticketNameLabel");
    auto *widget = find<QWidget>(qPrintable(control));
    QVERIFY(widget);
    if (control == QLatin1String("priorityLabel")) {
        clickThroughWindow(widget);
        DropProperty *drop = nullptr;
        QTRY_VERIFY((drop = m_form->findChild<DropProperty *>()) && drop->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(drop));
        CustomQListView *list = drop->listView();
        clickThroughWindow(list->viewport(), list->visualRect(list->model()->index(1, 0)).center());
    } else if (control == QLatin1String("ticketNameLabel")) {
        clickThroughWindow(name);
        QTRY_VERIFY(name->hasFocus());
        keyThroughWindow(Qt::Key_End);
        typeThroughWindow(QStringLiteral(" v2"));
        keyThroughWindow(Qt::Key_Return);
    } else if (control == QLatin1String("addTag") || control == QLatin1String("editTags")) {
        // The tag buttons come with the focus in the name field.
        clickThroughWindow(name);
        QTRY_VERIFY(name->hasFocus());
        if (control == QLatin1String("addTag")) {
            keyThroughWindow(Qt::Key_A, Qt::ControlModifier);
            typeThroughWindow(QStringLiteral("Urgent"));
        }
        QTRY_VERIFY(widget->isVisible());
        keepPicture(*m_window, kTest, QStringLiteral("item1-header-") + control);
        clickThroughWindow(widget);
    } else {
        clickThroughWindow(widget);
    }

    if (expected.startsWith(QLatin1String("page "))) {
        QTRY_COMPARE(currentPage()->objectName(), expected.mid(5));
        return;
    }
    QVERIFY2(waitForChanges(1), qPrintable(control + QStringLiteral(" sent nothing")));
    const QString first = changeCalls(m_service).first();
    QVERIFY2(first.startsWith(expected), qPrintable(first));
    if (control == QLatin1String("tag"))
        QVERIFY2(first.contains(QLatin1String("\"id_category\":0")), qPrintable(first));
}

void TestCommentsPageInput::emptiedNameComesBack_data()
{
    QTest::addColumn<QString>("typed"); // over the whole name
    QTest::newRow("deleted") << QString();
    QTest::newRow("only spaces") << QStringLiteral("   ");
}

// A name field left empty renames nothing, and the task's name shows again.
void TestCommentsPageInput::emptiedNameComesBack()
{
    QFETCH(QString, typed);
    openTask(301);
    auto *name = find<TicketNameEditCompleter>("ticketNameLabel");
    clickThroughWindow(name);
    QTRY_VERIFY(name->hasFocus());
    keyThroughWindow(Qt::Key_A, Qt::ControlModifier);
    keyThroughWindow(Qt::Key_Backspace);
    typeThroughWindow(typed);
    keyThroughWindow(Qt::Key_Return);
    keepPicture(*m_window, kTest, QStringLiteral("item1b-name-emptied"));
    QCOMPARE(name->text(), QStringLiteral("Landing page"));
}

void TestCommentsPageInput::commandKeysStayOutOfTheText_data()
{
    QTest::addColumn<QString>("focus");
    QTest::newRow("comment text") << "text";
    QTest::newRow("task name") << "name";
}

// Alt+1 ... Alt+8 set the priority wherever the focus is on the page, also
// when one of them is a global hot key (here the capture key of the
// service's settings, which acts through the input hook besides); none of
// them, nor other keys held with Alt, types anything.
void TestCommentsPageInput::commandKeysStayOutOfTheText()
{
    QFETCH(QString, focus);

    GlobalHotKey capture;
    QVERIFY(capture.setShortcut(QStringLiteral("Alt+2")));
    QVERIFY(capture.setRegistered(true));
    openTask(301);
    auto *editor = find<CommentEditor>("commentEditor");
    auto *text = editor->findChild<CommentTextEdit *>();
    auto *name = find<TicketNameEditCompleter>("ticketNameLabel");
    QWidget *field = focus == QLatin1String("text") ? static_cast<QWidget *>(text) : name;
    clickThroughWindow(field);
    QTRY_VERIFY(field->hasFocus());
    const auto fieldText = [&] {
        return field == text ? text->toPlainText() : name->text();
    };
    keyThroughWindow(Qt::Key_End);
    typeThroughWindow(QStringLiteral("ab"));
    const QString typed = fieldText();
    QVERIFY2(typed.endsWith(QLatin1String("ab")), qPrintable(typed));

    // One key at a time, each after the reply to the last, as a person
    // would press them.
    QStringList sent;
    for (int digit = 1; digit <= 8; ++digit) {
        // The reload after a change gives the editor the focus; a person
        // goes back to the field.
        if (!field->hasFocus()) {
            clickThroughWindow(field);
            QTRY_VERIFY(field->hasFocus());
        }
        keyThroughWindow(Qt::Key(Qt::Key_0 + digit), Qt::AltModifier);
        sent << QStringLiteral(R"(PUT /issues/priority?id=301 {"priority_weight":%1})")
                    .arg(21 + digit);
        QVERIFY2(waitForChanges(sent.size()), qPrintable(changeCalls(m_service).join('\n')));
    }
    if (!field->hasFocus()) {
        clickThroughWindow(field);
        QTRY_VERIFY(field->hasFocus());
    }
    for (Qt::Key key : {Qt::Key_9, Qt::Key_0, Qt::Key_X})
        keyThroughWindow(key, Qt::AltModifier);
    keyThroughWindow(Qt::Key_1, Qt::AltModifier | Qt::ControlModifier);
    QTest::qWait(300);
    // A reply puts the task's own name back into the name field; what was
    // typed there may go, but no key of the series may have added to it.
    if (field == text)
        QCOMPARE(fieldText(), typed);
    else
        QVERIFY2(!fieldText().contains(QRegularExpression(QStringLiteral("[0-9x]"))),
                 qPrintable(fieldText()));
    keepPicture(*m_window, kTest, QStringLiteral("item2-command-keys-") + focus);
    QCOMPARE(changeCalls(m_service), sent);
}

void TestCommentsPageInput::doubleEscapeFromThePage_data()
{
    QTest::addColumn<QString>("focus");
    QTest::newRow("comment editor") << "editor";
    QTest::newRow("comments list, beside a comment") << "list";
    QTest::newRow("comments list, on a comment's text") << "comment";
    QTest::newRow("task name") << "name";
}

void TestCommentsPageInput::doubleEscapeFromThePage()
{
    QFETCH(QString, focus);

    openTask(301);
    auto *view = find<CommentsView>("commentsView");
    auto *strip = find<QLabel>("commentEditorStatusLabel");
    QWidget *target = nullptr;
    if (focus == QLatin1String("editor")) {
        target = find<CommentEditor>("commentEditor")->findChild<CommentTextEdit *>();
        clickThroughWindow(target);
    } else if (focus == QLatin1String("name")) {
        target = find<TicketNameEditCompleter>("ticketNameLabel");
        clickThroughWindow(target);
    } else {
        // A comment of the thread, below the header: beside it, or on its
        // text.
        target = view;
        const QRect row = view->visualRect(view->model()->index(1, 0));
        clickThroughWindow(view->viewport(),
                           focus == QLatin1String("list") ? QPoint(px20, row.center().y())
                                                          : row.center());
    }
    QTRY_VERIFY2(target->hasFocus() || target->isAncestorOf(QApplication::focusWidget()),
                 qPrintable(describe(QApplication::focusWidget())));
    // One Escape shows the hint, which goes again after a moment.
    keyThroughWindow(Qt::Key_Escape);
    QTRY_VERIFY(strip->isVisible());
    QCOMPARE(strip->text(), QStringLiteral("Double-ESC to exit"));
    keepPicture(*m_window, kTest, QStringLiteral("item3-double-escape-") + focus);
    QTRY_VERIFY_WITH_TIMEOUT(!strip->isVisible(), 5000);
    QCOMPARE(currentPage()->objectName(), QStringLiteral("ticketCommentsPage"));
    // Two in a row leave the page. The pair's window is widened: a loaded
    // machine may take longer than the real one between two synthetic keys.
    auto *pairWindow = m_window->findChild<ClockTimer *>(QStringLiteral("doubleEscapeTimer"));
    QVERIFY(pairWindow);
    pairWindow->setInterval(60000);
    keyThroughWindow(Qt::Key_Escape);
    keyThroughWindow(Qt::Key_Escape);
    QCOMPARE(currentPage()->objectName(), QStringLiteral("ticketsListPage"));
}

QTEST_MAIN(TestCommentsPageInput)
#include "tst_commentspageinput.moc"
