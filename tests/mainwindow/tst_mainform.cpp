#include "formfixture.h"
#include "formsession.h"
#include "logcapture.h"

#include "comments/baseeditor.h"
#include "core/globalactions.h"
#include "core/globals.h"
#include "core/options.h"
#include "entities/cachestorage.h"
#include "entities/entitycollection.h"
#include "entities/requests/appinitapi.h"
#include "entities/requests/neweventapi.h"
#include "mainwindow/joinprojectnotification.h"
#include "mainwindow/mainform.h"
#include "tasks/combobox.h"
#include "tasks/hintwidget.h"
#include "tasks/requests/projectsapi.h"
#include "tasks/ticketcreator.h"

#include <QAction>
#include <QHelpEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QStackedWidget>

#include <memory>

Q_DECLARE_METATYPE(QMargins)

using namespace FormFixture;
using FormSession::appInitApi;
using FormSession::newEventApi;

namespace {

const QString annaEmail = QStringLiteral("anna@example.com");
const QString borisEmail = QStringLiteral("boris@example.com");

std::unique_ptr<MainForm> signIn(const QString &email)
{
    QSettings().setValue(QStringLiteral("Authentication/last_email"), email);
    return std::make_unique<MainForm>(&appInitApi(), &newEventApi(), email);
}

QWidget *widget(const MainForm &form, const QString &name)
{
    return form.findChild<QWidget *>(name);
}

QStringList pageNames(const QStackedWidget *stack)
{
    QStringList names;
    for (int i = 0; i < stack->count(); ++i)
        names << stack->widget(i)->objectName();
    return names;
}

} // namespace

class TestMainForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void tree_data();
    void tree();
    void layouts_data();
    void layouts();
    void sizes_data();
    void sizes();
    void texts_data();
    void texts();
    void iconButtons();
    void pages();
    void filters();
    void floatingWidgets();
    void registrations();
    void engine();
    void cacheAcrossSignIns();
    void settingsPage();
    void pictures();
    void projectsReplyOrder();
    void projectToolTip();
};

void TestMainForm::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Vantoral"));
    QCoreApplication::setApplicationName(QStringLiteral("tavo"));
    registerFonts();
    useFontPixelSize(15);
}

void TestMainForm::cleanup()
{
    useFontPixelSize(15);
}

void TestMainForm::tree_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("parentName");

    const struct
    {
        const char *name, *className, *parent;
    } rows[] = {
        {"projectsListView", "HoveringListView", "MainForm"},
        {"companyChangeLabel", "ClickableLabel", "MainForm"},
        {"avatarLabel", "ClickableLabel", "MainForm"},
        {"verticalLine", "QFrame", "MainForm"},
        {"splitter", "QSplitter", "MainForm"},
        {"layoutWidget", "QWidget", "splitter"},
        {"taskbarContainerWidget", "QWidget", "layoutWidget"},
        {"horizontalLine", "QFrame", "layoutWidget"},
        {"ticketsWidget", "InnerShadowWidget", "layoutWidget"},
        {"ticketsStackedWidget", "QStackedWidget", "ticketsWidget"},
        {"ticketsListPage", "QWidget", "ticketsStackedWidget"},
        {"ticketsListView", "HoveringListView", "ticketsListPage"},
        {"hintWidget", "HintWidget", "qt_scrollarea_viewport"},
        {"controlBarWidget", "QWidget", "qt_scrollarea_viewport"},
        {"syncLabel", "SyncButton", "controlBarWidget"},
        {"filtersStackedWidget", "QStackedWidget", "controlBarWidget"},
        {"filtersPage", "QWidget", "filtersStackedWidget"},
        {"ticketFilter", "ComboBox", "filtersPage"},
        {"assigneeFilter", "ComboBox", "filtersPage"},
        {"keywordSearchPage", "QWidget", "filtersStackedWidget"},
        {"keywordLineEdit", "QLineEdit", "keywordSearchPage"},
        {"keywordSearchLabel", "ClickableLabel", "controlBarWidget"},
        {"messageLabel", "QLabel", "controlBarWidget"},
        {"joinProjectNotificationPage", "QWidget", "ticketsStackedWidget"},
        {"joinProject", "JoinProjectNotification", "joinProjectNotificationPage"},
        {"manageCategoriesPage", "QWidget", "ticketsStackedWidget"},
        {"manageCategories", "ManageCategories", "manageCategoriesPage"},
        {"ticketCommentsPage", "QWidget", "ticketsStackedWidget"},
        {"commentsControlBarWidget", "QWidget", "ticketCommentsPage"},
        {"editTags", "ClickableLabel", "commentsControlBarWidget"},
        {"projectLogo", "QLabel", "commentsControlBarWidget"},
        {"addTag", "ClickableLabel", "commentsControlBarWidget"},
        {"number", "QLabel", "commentsControlBarWidget"},
        {"tag", "TagLabel", "commentsControlBarWidget"},
        {"ticketNameLabel", "TicketNameEditCompleter", "commentsControlBarWidget"},
        {"star", "ClickableLabel", "commentsControlBarWidget"},
        {"bug", "ClickableLabel", "commentsControlBarWidget"},
        {"priorityLabel", "ClickableLabel", "commentsControlBarWidget"},
        {"commentsView", "QListView", "ticketCommentsPage"},
        {"commentEditor", "CommentEditor", "ticketCommentsPage"},
        {"commentEditorStatusFrame", "QLabel", "ticketCommentsPage"},
    };
    for (const auto &row : rows)
        QTest::newRow(row.name) << row.name << row.className << row.parent;
}

void TestMainForm::tree()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, parentName);
    const auto form = signIn(annaEmail);
    QWidget *found = widget(*form, name);
    QVERIFY2(found, qPrintable(name));
    QVERIFY2(found->inherits(qPrintable(className)), found->metaObject()->className());
    QCOMPARE(found->parentWidget()->objectName(), parentName);
    if (parentName == QLatin1String("qt_scrollarea_viewport"))
        QCOMPARE(found->parentWidget()->parentWidget()->objectName(), QString("ticketsListView"));
}

void TestMainForm::layouts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("spacing");
    QTest::addColumn<QMargins>("margins");
    const QMargins none(0, 0, 0, 0);
    QTest::newRow("horizontalLayout_3") << "horizontalLayout_3" << 0 << none;
    QTest::newRow("leftPaneVerticalLayout")
        << "leftPaneVerticalLayout" << 0 << QMargins(0, 2, 0, 10);
    QTest::newRow("verticalLayout") << "verticalLayout" << 0 << none;
    QTest::newRow("ticketsHorizontalLayout") << "ticketsHorizontalLayout" << 0 << none;
    QTest::newRow("verticalLayout_2") << "verticalLayout_2" << 0 << none;
    QTest::newRow("controlLayout") << "controlLayout" << 6 << QMargins(0, 0, 0, 6);
    QTest::newRow("horizontalLayout_4") << "horizontalLayout_4" << -1 << none;
    QTest::newRow("horizontalLayout_5") << "horizontalLayout_5" << -1 << none;
    QTest::newRow("verticalLayout_3") << "verticalLayout_3" << 0 << none;
    QTest::newRow("commentsControlBarWidgetLayout")
        << "commentsControlBarWidgetLayout" << -1 << none;
}

void TestMainForm::layouts()
{
    QFETCH(QString, name);
    QFETCH(int, spacing);
    QFETCH(QMargins, margins);
    const auto form = signIn(annaEmail);
    auto *layout = form->findChild<QLayout *>(name);
    QVERIFY2(layout, qPrintable(name));
    if (spacing >= 0)
        QCOMPARE(layout->spacing(), spacing);
    QCOMPARE(layout->contentsMargins(), margins);
}

void TestMainForm::sizes_data()
{
    QTest::addColumn<int>("base");
    QTest::addColumn<QSize>("formMinimum");
    QTest::addColumn<int>("paneWidth");
    QTest::addColumn<int>("cellSide");
    QTest::addColumn<int>("iconSide");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("inset");
    QTest::addColumn<QSize>("noticeSize");
    QTest::addColumn<int>("editorMinimumHeight");
    QTest::addColumn<int>("commentsBarMinimumHeight");

    // column 915 + 2 * 20 - 2 * 38; cell round(99 / 2) = 50, odd gap to 33
    // makes it 51; inset (25 - 16) / 2; bar height 22 + 2 * 10.
    QTest::newRow("font 15") << 15 << QSize(1032, 820) << 69 << 51 << 33 << 879 << 4
                             << QSize(743, 622) << 240 << 42;
    // m(33) = 46, cell round(138 / 2) = 69, gap 23 odd: 70; inset
    // (35 - 23) / 2 = 6; bar height 30 + 2 * 14 = 58, scaled once more: 81.
    QTest::newRow("font 21") << 21 << QSize(1445, 1148) << 95 << 70 << 46 << 1231 << 6
                             << QSize(1040, 871) << 336 << 81;
}

void TestMainForm::sizes()
{
    QFETCH(int, base);
    QFETCH(QSize, formMinimum);
    QFETCH(int, paneWidth);
    QFETCH(int, cellSide);
    QFETCH(int, iconSide);
    QFETCH(int, column);
    QFETCH(int, inset);
    QFETCH(QSize, noticeSize);
    QFETCH(int, editorMinimumHeight);
    QFETCH(int, commentsBarMinimumHeight);
    useFontPixelSize(base);
    QCOMPARE(baseFontPixelSize, base);

    const auto form = signIn(annaEmail);
    QCOMPARE(form->minimumSize(), formMinimum);
    // The task list's control bar sits in by the inset on its left.
    QCOMPARE(widget(*form, "controlBarWidget")->contentsMargins().left(), inset);

    auto *projects = child<QListView>(*form, "projectsListView");
    QCOMPARE(projects->minimumWidth(), paneWidth);
    QCOMPARE(projects->maximumWidth(), paneWidth);
    QCOMPARE(projects->iconSize(), QSize(iconSide, iconSide));
    QCOMPARE(projects->verticalScrollBar()->singleStep(), scaledPx(6));
    QCOMPARE(widget(*form, "avatarLabel")->minimumSize(), QSize(cellSide, cellSide));
    QCOMPARE(widget(*form, "verticalLine")->minimumWidth(), 1);
    QCOMPARE(widget(*form, "verticalLine")->maximumWidth(), 1);
    QCOMPARE(widget(*form, "horizontalLine")->maximumHeight(), 1);

    QCOMPARE(widget(*form, "ticketsStackedWidget")->minimumWidth(), scaledPx(20) + column);
    auto *tasks = child<QListView>(*form, "ticketsListView");
    QCOMPARE(tasks->minimumWidth(), scaledPx(10) + column);
    QCOMPARE(tasks->verticalScrollBar()->singleStep(), scaledPx(35));
    for (const char *floating : {"hintWidget", "controlBarWidget", "commentEditor"}) {
        QCOMPARE(widget(*form, floating)->minimumWidth(), column);
        QCOMPARE(widget(*form, floating)->maximumWidth(), column);
    }
    QCOMPARE(widget(*form, "joinProject")->minimumSize(), noticeSize);
    QCOMPARE(widget(*form, "joinProject")->maximumSize(), noticeSize);
    QCOMPARE(widget(*form, "commentsView")->minimumWidth(), scaledPx(50) + column);
    QCOMPARE(widget(*form, "commentEditor")->minimumHeight(), editorMinimumHeight);
    QCOMPARE(widget(*form, "commentsControlBarWidget")->minimumHeight(), commentsBarMinimumHeight);
    QCOMPARE(widget(*form, "commentsControlBarWidget")->width(), column);
    QCOMPARE(widget(*form, "number")->minimumWidth(), scaledPx(80));
    QCOMPARE(widget(*form, "addTag")->size(), QSize(scaledPx(80), scaledPx(32)));
    QCOMPARE(widget(*form, "editTags")->size(), QSize(scaledPx(32), scaledPx(32)));
    QCOMPARE(form->findChild<QLayout *>("leftPaneVerticalLayout")->contentsMargins(),
             QMargins(0, scaledPx(2), 0, scaledPx(10)));
    // The header's items are one blank apart.
    QCOMPARE(form->findChild<QLayout *>("commentsControlBarWidgetLayout")->spacing(),
             QFontMetrics(widget(*form, "number")->font()).horizontalAdvance(' '));
}

void TestMainForm::texts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("messageLabel") << "messageLabel"
                                  << "";
    QTest::newRow("editTags") << "editTags" << QString(QChar(0xe828));
    QTest::newRow("projectLogo") << "projectLogo"
                                 << "logo";
    QTest::newRow("addTag") << "addTag" << QString(QChar(0xe86f));
    QTest::newRow("number") << "number"
                            << "number";
    QTest::newRow("ticketNameLabel") << "ticketNameLabel"
                                     << "TicketName";
    QTest::newRow("star") << "star"
                          << "star";
    QTest::newRow("bug") << "bug"
                         << "bug";
    QTest::newRow("priorityLabel") << "priorityLabel"
                                   << "TextLabel";
}

void TestMainForm::texts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    const auto form = signIn(annaEmail);
    QCOMPARE(form->windowTitle(), QString("Form"));
    QWidget *found = widget(*form, name);
    QVERIFY(found);
    const QVariant shown = found->property("text");
    QVERIFY2(shown.isValid(), qPrintable(name));
    QCOMPARE(shown.toString(), text);
}

void TestMainForm::iconButtons()
{
    const auto form = signIn(annaEmail);
    // The sync indicator, the search switch, the company button and the
    // avatar show pictures, not the form description's words.
    for (const char *name :
         {"syncLabel", "keywordSearchLabel", "companyChangeLabel", "avatarLabel"}) {
        auto *label = child<QLabel>(*form, name);
        QVERIFY2(!label->pixmap().isNull(), name);
        QVERIFY2(label->text().isEmpty(), name);
    }
    const QSize searchIcon = child<QLabel>(*form, "keywordSearchLabel")->pixmap().size();
    QCOMPARE(searchIcon, QSize(26, 26));
}

void TestMainForm::pages()
{
    const auto form = signIn(annaEmail);
    auto *tasks = child<QStackedWidget>(*form, "ticketsStackedWidget");
    QCOMPARE(pageNames(tasks),
             (QStringList {"ticketsListPage", "joinProjectNotificationPage", "manageCategoriesPage",
                           "ticketCommentsPage"}));
    // Nothing cached and no company known: the (empty) task list, not the
    // comments page of no task that the form description leaves current.
    QCOMPARE(tasks->currentWidget()->objectName(), QString("ticketsListPage"));
    auto *filters = child<QStackedWidget>(*form, "filtersStackedWidget");
    QCOMPARE(pageNames(filters), (QStringList {"filtersPage", "keywordSearchPage"}));
    // The list starts in its filters mode.
    QCOMPARE(filters->currentWidget()->objectName(), QString("filtersPage"));

    // The settings page goes beside the lists, the splitter after it.
    QCOMPARE(form->layout()->itemAt(0)->layout()->objectName(), QString("leftPaneVerticalLayout"));
    QCOMPARE(form->layout()->itemAt(1)->widget()->objectName(), QString("verticalLine"));
    QCOMPARE(form->layout()->itemAt(2)->widget()->objectName(), QString("splitter"));
}

void TestMainForm::filters()
{
    const auto form = signIn(annaEmail);
    auto *state = child<ComboBox>(*form, "ticketFilter");
    auto *assignee = child<ComboBox>(*form, "assigneeFilter");
    QCOMPARE(state->items(), (QStringList {"All", "Open", "Closed"}));
    QCOMPARE(assignee->items(), (QStringList {"All assignees", "Assigned to me"}));
    // Nothing cached yet: open tasks of all assignees.
    QCOMPARE(state->currentIndex(), 1);
    QCOMPARE(assignee->currentIndex(), 0);
    auto *search = child<QLineEdit>(*form, "keywordLineEdit");
    QCOMPARE(search->placeholderText(), QString("Search tickets"));
    QCOMPARE(search->styleSheet(),
             QStringLiteral("border-radius: 3px; padding-left: %1px; padding-right: %1px;")
                 .arg(search->sizeHint().height() / 2));
}

void TestMainForm::floatingWidgets()
{
    const auto form = signIn(annaEmail);
    QWidget *bar = widget(*form, "controlBarWidget");
    // The list's scroll bar is not shown yet; a widget's margins are never
    // negative, so the inset leaves no right margin.
    QCOMPARE(bar->contentsMargins().left(), 4);
    QCOMPARE(bar->contentsMargins().right(), 0);
    QCOMPARE(bar->minimumHeight(), bar->maximumHeight());
    QCOMPARE(bar->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(widget(*form, "hintWidget")->cursor().shape(), Qt::ArrowCursor);

    // Header and editor of the comments page are out of its layout.
    QLayout *comments = widget(*form, "ticketCommentsPage")->layout();
    QCOMPARE(comments->count(), 1);
    QCOMPARE(comments->itemAt(0)->widget()->objectName(), QString("commentsView"));
    QWidget *status = widget(*form, "commentEditorStatusFrame");
    QVERIFY(status->isHidden());
    QCOMPARE(status->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);

    auto *name = child<QLineEdit>(*form, "ticketNameLabel");
    QVERIFY(name->isReadOnly());
    QVERIFY(name->font().bold());
    const int padding = QFontMetrics(name->font()).horizontalAdvance("  ") - 2;
    QVERIFY2(name->styleSheet().startsWith(
                 QStringLiteral("QLineEdit {\nbackground: transparent; \nborder: 0px solid "
                                "transparent;\npadding-left: %1px;\n}")
                     .arg(padding)),
             qPrintable(name->styleSheet()));
    QVERIFY(name->styleSheet().endsWith("color: black;\n    padding-left: 0px;\n}\n"));
    QCOMPARE(QApplication::palette().color(QPalette::Inactive, QPalette::Text), QColor(Qt::black));
}

void TestMainForm::registrations()
{
    auto form = signIn(annaEmail);
    Globals &globals = Globals::instance();
    QCOMPARE(globals.hintWidget(), widget(*form, "hintWidget"));
    QCOMPARE(globals.controlBar(), widget(*form, "controlBarWidget"));
    QCOMPARE(globals.commentsControlBar(), widget(*form, "commentsControlBarWidget"));
    QCOMPARE(globals.commentEditorWidget(), widget(*form, "commentEditor"));
    QVERIFY(form->findChild<TicketCreator *>());
    QCOMPARE(globals.ticketCreator(), form->findChild<TicketCreator *>());

    // The editor's status line shows in the form's status frame, as text.
    auto *editor = qobject_cast<BaseEditor *>(widget(*form, "commentEditor"));
    QVERIFY(editor);
    auto *frame = qobject_cast<QLabel *>(widget(*form, "commentEditorStatusFrame"));
    auto *status = qobject_cast<QLabel *>(widget(*form, "commentEditorStatusLabel"));
    QVERIFY(frame && status);
    child<QStackedWidget>(*form, "ticketsStackedWidget")
        ->setCurrentWidget(widget(*form, "ticketCommentsPage"));
    editor->showStatus(QStringLiteral("Could not <b>change</b> the task."), 0);
    QVERIFY(frame->isVisibleTo(form.get()));
    QCOMPARE(status->text(), QStringLiteral("Could not <b>change</b> the task."));
    QCOMPARE(status->textFormat(), Qt::PlainText);
    editor->clearStatus();
    QVERIFY(!frame->isVisibleTo(form.get()));

    form.reset();
    // Nothing points at the widgets of a form that is gone.
    QCOMPARE(globals.hintWidget(), nullptr);
    QCOMPARE(globals.controlBar(), nullptr);
    QCOMPARE(globals.commentsControlBar(), nullptr);
    QCOMPARE(globals.commentEditor(), nullptr);
    QCOMPARE(globals.ticketCreator(), nullptr);
}

void TestMainForm::engine()
{
    Globals::instance().setStartStopActionEnabled(true);
    const auto form = signIn(annaEmail);
    QVERIFY(!form->isTimerRunning());
    QVERIFY(!Globals::instance().actions()->startStopAction()->isEnabled());
}

void TestMainForm::cacheAcrossSignIns()
{
    CacheStorage &cache = CacheStorage::instance();
    Options *options = Globals::instance().options();
    LogCapture log;

    auto form = signIn(annaEmail);
    QCOMPARE(log.count("MainForm: loading cached data"), 1);
    QVERIFY(cache.isOpen());
    QCOMPARE(cache.filePath(), CacheStorage::filePathFor(annaEmail));
    // What the start-up data sets for Anna's company.
    options->setCompanyId(QStringLiteral("acme"));
    options->setTimezoneOffset(120);
    form.reset();
    QVERIFY(!cache.isOpen());

    options->setCompanyId(QString());
    options->setTimezoneOffset(0);
    form = signIn(borisEmail);
    QCOMPARE(log.count("MainForm: loading cached data"), 2);
    QVERIFY(cache.isOpen());
    QCOMPARE(cache.filePath(), CacheStorage::filePathFor(borisEmail));
    QCOMPARE(options->companyId(), QString());
    QCOMPARE(options->timezoneOffset(), 0);
    form.reset();
    QVERIFY(!cache.isOpen());

    // Anna again: her company comes back from her own file.
    form = signIn(annaEmail);
    QCOMPARE(cache.filePath(), CacheStorage::filePathFor(annaEmail));
    QCOMPARE(options->companyId(), QString("acme"));
    QCOMPARE(options->timezoneOffset(), 120);
    form.reset();
    QVERIFY(!cache.isOpen());
}

void TestMainForm::settingsPage()
{
    const auto form = signIn(annaEmail);
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("settingsPage"));
    form->setSettingsPage(page);
    QCOMPARE(page->parentWidget(), form.get());
    QCOMPARE(form->layout()->itemAt(2)->widget(), page);
    QCOMPARE(form->layout()->itemAt(3)->widget()->objectName(), QString("splitter"));
    form->setListsHidden(true);
    QVERIFY(widget(*form, "splitter")->isHidden());
    form->setListsHidden(false);
    QVERIFY(!widget(*form, "splitter")->isHidden());
}

void TestMainForm::pictures()
{
    const auto form = signIn(annaEmail);
    form->resize(form->minimumSize());
    auto *tasks = child<QStackedWidget>(*form, "ticketsStackedWidget");
    tasks->setCurrentWidget(widget(*form, "ticketsListPage"));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // The list's row painter fills the bubble as it lays out its row.
    Globals::instance().hintWidget()->updateHint();
    QTest::qWait(30);
    const QImage empty = keepPicture(*form, "tst_mainform", "empty-form");
    QCOMPARE(empty.size(), QSize(1032, 820));

    // The separator between the projects pane and the lists.
    QWidget *line = widget(*form, "verticalLine");
    const QPoint onLine = line->mapTo(form.get(), QPoint(0, line->height() / 2));
    QCOMPARE(onLine.x(), 69);
    QVERIFY(qGray(empty.pixel(onLine)) < qGray(empty.pixel(onLine + QPoint(6, 0))));

    tasks->setCurrentWidget(widget(*form, "joinProjectNotificationPage"));
    form->findChild<JoinProjectNotification *>()->setProjects({"Apollo", "Gemini"}, "Acme");
    QTest::qWait(30);
    keepPicture(*form, "tst_mainform", "join-project-page");
    tasks->setCurrentWidget(widget(*form, "ticketCommentsPage"));
    QTest::qWait(30);
    keepPicture(*form, "tst_mainform", "comments-page");
}

// A projects reply first settles the project shown, then asks for the
// unread counts; the list paints again when a refresh fails.
void TestMainForm::projectsReplyOrder()
{
    const auto form = signIn(annaEmail);
    auto *api = form->findChild<ProjectsAPI *>();
    QVERIFY(api);
    auto *view = child<QListView>(*form, "projectsListView");
    QStringList order;
    connect(form.get(), &MainForm::projectLoaded, this,
            [&order] { order << (newEventApi().isBusy() ? "counts asked" : "project settled"); });
    emit api->started();
    QVERIFY(!view->updatesEnabled());
    emit api->finished();
    order << (newEventApi().isBusy() ? "counts asked" : "no counts");
    QCOMPARE(order, (QStringList {"project settled", "counts asked"}));
    newEventApi().abort();

    emit api->started();
    QVERIFY(!view->updatesEnabled());
    emit api->error(api);
    QVERIFY(view->updatesEnabled());
}

// A project's name shows beside the narrow projects pane, in the form's own
// label, while the pointer rests on its row.
void TestMainForm::projectToolTip()
{
    const auto form = signIn(annaEmail);
    Globals::instance().projects()->setFromJsonArray(
        QJsonDocument::fromJson(
            R"([{"id": 201, "name": "Website", "position": 1, "is_active": true}])")
            .array());
    form->resize(1000, 700);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    auto *view = child<QListView>(*form, "projectsListView");
    QModelIndex row;
    for (int i = 0; i < view->model()->rowCount(); ++i) {
        if (view->model()->index(i, 0).data(Qt::ToolTipRole).toString() == "Website")
            row = view->model()->index(i, 0);
    }
    QVERIFY(row.isValid());
    const QRect rect = view->visualRect(row);
    QHelpEvent help(QEvent::ToolTip, rect.center(), view->viewport()->mapToGlobal(rect.center()));
    QApplication::sendEvent(view->viewport(), &help);
    auto *label = form->findChild<QLabel *>("projectToolTip");
    QVERIFY(label);
    QVERIFY(label->isVisible());
    QCOMPARE(label->text(), QStringLiteral("Website"));
    QCOMPARE(label->parentWidget(), form.get());
    QVERIFY(label->geometry().left() > view->mapTo(form.get(), rect.topRight()).x());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view->viewport(), &leave);
    QVERIFY(!label->isVisible());
    Globals::instance().projects()->setFromJsonArray({});
}

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
