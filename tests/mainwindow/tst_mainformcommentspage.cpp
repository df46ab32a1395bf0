// The comments page of the main form against the fake service: the header's
// star, bug flag, priority (pop-up and Alt keys) and name, double Escape, the
// status strip, what the form does when a comment row asks for it, the
// editor and header kept in place while the comments scroll, when the form
// is resized or when there are no comments at all, and leaving the page with
// or without a running timer.
#include "../widgets/manualclock.h"
#include "formfixture.h"
#include "formonservice.h"
#include "formsession.h"

#include "comments/commentdelegate.h"
#include "comments/commenteditor.h"
#include "comments/commentitem.h"
#include "comments/commentsmodel.h"
#include "comments/commentsview.h"
#include "comments/commenttextedit.h"
#include "core/globalactions.h"
#include "core/globals.h"
#include "core/options.h"
#include "core/settings.h"
#include "core/settingswriter.h"
#include "entities/comment.h"
#include "entities/entitycollection.h"
#include "entities/requests/appinitapi.h"
#include "entities/ticket.h"
#include "entities/user.h"
#include "mainwindow/mainform.h"
#include "mainwindow/mainwindow.h"
#include "pickers/dropbase.h"
#include "pickers/pickerlistviews.h"
#include "tasks/combobox.h"
#include "tasks/currenttaskbar.h"
#include "tasks/ticketnameeditcompleter.h"
#include "widgets/clickablelabel.h"
#include "widgets/formmetrics.h"
#include "widgets/pixmaputils.h"
#include "widgets/uimetrics.h"

#include <QAction>
#include <QCompleter>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStackedWidget>
#include <QUrlQuery>

#include <memory>

using namespace FormFixture;

namespace {

const QString kTest = QStringLiteral("tst_mainformcommentspage");

// "METHOD path?query body" of the change requests the service recorded.
QStringList changeCalls(FakeService &service)
{
    return requestLines(
        service,
        [](const QJsonObject &request) {
            return request.value("method").toString() == QLatin1String("PUT");
        },
        [](const QJsonObject &request) -> QString {
            const QString query = request.value("query").toString();
            return query.isEmpty() ? QString() : QLatin1Char('?') + query;
        });
}

QImage imageOf(const QPixmap &pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

QPixmap priorityPicture(int index, qreal ratio)
{
    return PixmapUtils::svgIcon(QStringLiteral(":/assets/images/priorities/%1.svg").arg(index),
                                QSize(-1, scaledPx(12)), false, ratio);
}

// The colour most pixels of a picture have, leaving out its background
// (the colour of its corner).
QColor dominantColour(const QImage &image)
{
    QHash<QRgb, int> counts;
    const QRgb background = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (pixel != background)
                ++counts[pixel];
        }
    QRgb best = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    return QColor::fromRgba(best);
}

// Counts the presses of one key that reach the watched widget.
class KeyCounter : public QObject
{
public:
    explicit KeyCounter(int key)
        : key(key)
    { }
    const int key;
    int presses = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == key)
            ++presses;
        return false;
    }
};

// Times the watched widget's Show and Hide events as the program handles
// them: a busy machine can only make the span between them longer.
class ShownSpan : public QObject
{
public:
    ShownSpan() { clock.start(); }
    qint64 shownAt = -1;
    qint64 hiddenAt = -1;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            shownAt = clock.elapsed();
        else if (event->type() == QEvent::Hide && shownAt >= 0)
            hiddenAt = clock.elapsed();
        return false;
    }

private:
    QElapsedTimer clock;
};

} // namespace

class TestMainFormCommentsPage : public QObject, private FormOnService
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void headerMarks_data();
    void headerMarks();
    void priorityKeys_data();
    void priorityKeys();
    void priorityPopup();
    void rename_data();
    void rename();
    void doubleEscape_data();
    void doubleEscape();
    void failedHeaderChange_data();
    void failedHeaderChange();
    void editorStatusStrip();
    void starCounting();
    void editorAndHeaderFollowTheScroll();
    void editorGrowthScrolls();
    void leavingThePage_data();
    void leavingThePage();
    void emptyThread_data();
    void emptyThread();
    void resizedWhileOpen_data();
    void resizedWhileOpen();
    void reenteringStartsAfresh();
    void backTabToTheName();
    void statusChangeShowsTheTasksPage();
    void sendKeyChoiceOnTheSendButton();

private:
    void openTask(int id);
    QWidget *currentPage() const;
    template<typename T> T *find(const char *name) const { return child<T>(*m_form, name); }
    CommentItem rowOf(int commentId, int type) const;
    int rowIndexOf(int commentId, int type) const;
    void waitForChanges(int count);
    // Top of the row's rectangle in the viewport, and where a widget over
    // the view sits in the same coordinates.
    int rowTop(int row) const;
    int topInViewport(const QWidget *widget) const;
    int leftInViewport(const QWidget *widget) const;
    // The left edge of a column-wide widget centred over the viewport.
    int centredLeft() const;
    QPair<bool, bool> checkDrawn(const QImage &picture) const;
    void moveInViewport(QWidget *widget, int y) const;

    QString m_email;
};

void TestMainFormCommentsPage::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Vantoral"));
    QCoreApplication::setApplicationName(QStringLiteral("tavo"));
    registerFonts();
    useFontPixelSize(15);
}

void TestMainFormCommentsPage::init()
{
    QVERIFY2(openService(), qPrintable(m_service.errorString()));
    // The tasks as the service has them (task 303 has no comments there);
    // without a company the task list is not read, so they stay in the
    // shared list.
    m_email = FormSession::freshAccount(
        "[]", R"([{"id": 201, "id_company": 11, "name": "Website", "position": 1}])", R"([
        {"id": 301, "number": 7, "name": "Landing page", "id_project": 201,
         "priority_weight": 21, "is_starred": false, "is_bug": false, "unread_events": 2},
        {"id": 302, "number": 8, "name": "Contact form", "id_project": 201,
         "priority_weight": 25, "is_starred": true, "is_bug": false},
        {"id": 303, "number": 3, "name": "Sign-in screen", "id_project": 201,
         "priority_weight": 22, "is_starred": false, "is_bug": true}])");
    QVERIFY(connectSocket());
    makeForm(m_email);
    QVERIFY(showWindow());
}

void TestMainFormCommentsPage::cleanup()
{
    closeForm();
}

QWidget *TestMainFormCommentsPage::currentPage() const
{
    return find<QStackedWidget>("ticketsStackedWidget")->currentWidget();
}

void TestMainFormCommentsPage::openTask(int id)
{
    m_form->onEnterTicketCommentsById(id);
    QTRY_COMPARE_WITH_TIMEOUT(currentPage()->objectName(), QStringLiteral("ticketCommentsPage"),
                              10000);
    QTest::qWait(100);
    QVERIFY(m_service.clearRequests());
}

void TestMainFormCommentsPage::waitForChanges(int count)
{
    QTRY_VERIFY_WITH_TIMEOUT(changeCalls(m_service).size() >= count, 10000);
    // Let the last reply arrive and be handled.
    QTest::qWait(200);
}

CommentItem TestMainFormCommentsPage::rowOf(int commentId, int type) const
{
    const int row = rowIndexOf(commentId, type);
    return row < 0
        ? CommentItem()
        : m_form->findChild<CommentsModel *>()->index(row, 0).data(256).value<CommentItem>();
}

int TestMainFormCommentsPage::rowIndexOf(int commentId, int type) const
{
    const auto *model = m_form->findChild<CommentsModel *>();
    for (int row = 0; model && row < model->rowCount(); ++row) {
        const auto item = model->index(row, 0).data(256).value<CommentItem>();
        if (item.comment && item.comment->id() == commentId && item.type == type)
            return row;
    }
    return -1;
}

int TestMainFormCommentsPage::rowTop(int row) const
{
    const auto *view = find<CommentsView>("commentsView");
    return view->visualRect(view->model()->index(row, 0)).top();
}

int TestMainFormCommentsPage::topInViewport(const QWidget *widget) const
{
    const QWidget *viewport = find<CommentsView>("commentsView")->viewport();
    return viewport->mapFrom(widget->parentWidget(), widget->pos()).y();
}

int TestMainFormCommentsPage::leftInViewport(const QWidget *widget) const
{
    const QWidget *viewport = find<CommentsView>("commentsView")->viewport();
    return viewport->mapFrom(widget->parentWidget(), widget->pos()).x();
}

int TestMainFormCommentsPage::centredLeft() const
{
    const QWidget *viewport = find<CommentsView>("commentsView")->viewport();
    return (viewport->width() - 1) / 2 - (columnWidth() - 1) / 2;
}

void TestMainFormCommentsPage::moveInViewport(QWidget *widget, int y) const
{
    const QWidget *viewport = find<CommentsView>("commentsView")->viewport();
    widget->move(widget->x(), viewport->mapTo(widget->parentWidget(), QPoint(0, y)).y());
}

void TestMainFormCommentsPage::headerMarks_data()
{
    QTest::addColumn<int>("task");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QColor>("colour");

    const QColor on(0xc4, 0x45, 0x12);
    const QColor off(Qt::gray);
    QTest::newRow("star an unstarred task")
        << 301 << "star"
        << R"(PUT /issues/starred?id=301 {"is_starred":true})" << on;
    QTest::newRow("unstar a starred task")
        << 302 << "star"
        << R"(PUT /issues/starred?id=302 {"is_starred":false})" << off;
    QTest::newRow("bug flag on") << 301 << "bug"
                                 << R"(PUT /issues/301 {"id":"301","is_bug":1})" << on;
}

void TestMainFormCommentsPage::headerMarks()
{
    QFETCH(int, task);
    QFETCH(QString, mark);
    QFETCH(QString, call);
    QFETCH(QColor, colour);

    openTask(task);
    auto *label = find<ClickableLabel>(qPrintable(mark));
    QTest::mouseClick(label, Qt::LeftButton);
    waitForChanges(1);
    QCOMPARE(changeCalls(m_service).first(), call);
    if (mark == QLatin1String("star")) {
        QCOMPARE(label->textColor(), colour);
        QCOMPARE(label->text(), QString(QChar(colour == QColor(Qt::gray) ? 0xe814 : 0xe811)));
    } else {
        // The glyph's colour, probed in the rendered header.
        const QImage header = keepPicture(*label, kTest, QStringLiteral("bug-on"));
        QCOMPARE(dominantColour(header), colour);
        QVERIFY(Globals::instance().ticketById(task)->isBug());
    }
}

void TestMainFormCommentsPage::priorityKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // The weight sent, 0 for none.
    QTest::addColumn<int>("weight");

    QTest::newRow("Alt+8") << int(Qt::Key_8) << int(Qt::AltModifier) << 29;
    QTest::newRow("Alt+1") << int(Qt::Key_1) << int(Qt::AltModifier) << 22;
    QTest::newRow("Alt+9") << int(Qt::Key_9) << int(Qt::AltModifier) << 0;
    QTest::newRow("Alt+0") << int(Qt::Key_0) << int(Qt::AltModifier) << 0;
    QTest::newRow("Ctrl+Alt+1") << int(Qt::Key_1) << int(Qt::AltModifier | Qt::ControlModifier)
                                << 0;
}

void TestMainFormCommentsPage::priorityKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, weight);

    openTask(302);
    QWidget *page = currentPage();
    auto *label = find<ClickableLabel>("priorityLabel");
    const QImage before = imageOf(label->pixmap(Qt::ReturnByValue));
    // What the page does not take goes on to its parent.
    KeyCounter passedOn(key);
    page->parentWidget()->installEventFilter(&passedOn);
    QTest::keyClick(page, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    page->parentWidget()->removeEventFilter(&passedOn);

    if (weight == 0) {
        QCOMPARE(passedOn.presses, 1);
        QTest::qWait(300);
        QCOMPARE(changeCalls(m_service), QStringList());
        QCOMPARE(imageOf(label->pixmap(Qt::ReturnByValue)), before);
        return;
    }
    QCOMPARE(passedOn.presses, 0);
    waitForChanges(1);
    QCOMPARE(changeCalls(m_service).first(),
             QStringLiteral(R"(PUT /issues/priority?id=302 {"priority_weight":%1})").arg(weight));
    QTRY_COMPARE(imageOf(label->pixmap(Qt::ReturnByValue)),
                 imageOf(priorityPicture(weight - 21, m_form->devicePixelRatioF())));
}

void TestMainFormCommentsPage::priorityPopup()
{
    openTask(302);
    // The header rides on the first row.
    find<QAbstractScrollArea>("commentsView")->verticalScrollBar()->setValue(0);
    auto *label = find<ClickableLabel>("priorityLabel");
    QTest::mouseClick(label, Qt::LeftButton);
    auto *drop = m_form->findChild<DropProperty *>();
    QVERIFY(drop);
    QTRY_VERIFY(drop->isVisible());
    // Index 4 is row 4; the list is as wide as its longest text with its
    // shortcut, and its right edge lines up with the label's.
    QCOMPARE(drop->currentRow(), 4);
    const int text = drop->textWidth(QStringLiteral("________________________ALT+8"));
    QCOMPARE(drop->listView()->width(), text + px12 + px20);
    QCOMPARE(drop->width(), text + px12 + px20 + 2 * px20);
    // The list (inside the pop-up's shadow margin) starts left of the
    // label's bottom-right corner, the pop-up a little above it.
    const QPoint corner = label->mapToGlobal(QPoint(label->width() - 1, label->height() - 1));
    QCOMPARE(drop->listView()->mapToGlobal(QPoint(0, 0)).x(),
             corner.x() + px18 - text - px12 - px20);
    QCOMPARE(drop->y(), corner.y() - px15);
    keepPicture(*drop, kTest, QStringLiteral("priority-popup"));

    // A second click closes it.
    QTest::mouseClick(label, Qt::LeftButton);
    QTRY_VERIFY(!m_form->findChild<DropProperty *>());

    // Row 1 (priority 7) sends weight 28 and closes the pop-up.
    QTest::mouseClick(label, Qt::LeftButton);
    drop = m_form->findChild<DropProperty *>();
    QVERIFY(drop);
    QTRY_VERIFY(drop->isVisible());
    CustomQListView *list = drop->listView();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualRect(list->model()->index(1, 0)).center());
    waitForChanges(1);
    QCOMPARE(changeCalls(m_service).first(),
             QStringLiteral(R"(PUT /issues/priority?id=302 {"priority_weight":28})"));
    QTRY_VERIFY(!m_form->findChild<DropProperty *>());
    QTRY_COMPARE(imageOf(label->pixmap(Qt::ReturnByValue)),
                 imageOf(priorityPicture(7, m_form->devicePixelRatioF())));

    // The list's own Alt keys choose too.
    m_service.clearRequests();
    QTest::mouseClick(label, Qt::LeftButton);
    drop = m_form->findChild<DropProperty *>();
    QVERIFY(drop);
    QTest::keyClick(drop->listView(), Qt::Key_3, Qt::AltModifier);
    waitForChanges(1);
    QCOMPARE(changeCalls(m_service).first(),
             QStringLiteral(R"(PUT /issues/priority?id=302 {"priority_weight":24})"));
}

void TestMainFormCommentsPage::rename_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("completerOpen");
    // The name sent, empty for none.
    QTest::addColumn<QString>("sent");

    QTest::newRow("new name") << "  Landing   page v2 " << false << "Landing page v2";
    QTest::newRow("same text") << "Landing page" << false << "";
    QTest::newRow("same text in other case") << "landing PAGE" << false << "";
    QTest::newRow("only spaces") << "    " << false << "";
    QTest::newRow("tag completer open") << "Landing page v3" << true << "";
}

void TestMainFormCommentsPage::rename()
{
    QFETCH(QString, typed);
    QFETCH(bool, completerOpen);
    QFETCH(QString, sent);

    openTask(301);
    auto *name = find<TicketNameEditCompleter>("ticketNameLabel");
    QVERIFY(!name->isReadOnly());
    name->setText(typed);
    if (completerOpen) {
        name->setCompletionList({QStringLiteral("Frontend")});
        name->completer()->setCompletionPrefix(QString());
        name->completer()->complete();
        QTRY_VERIFY(name->isPopupVisible());
    }
    emit name->editingFinished();
    if (sent.isEmpty()) {
        QTest::qWait(300);
        QCOMPARE(changeCalls(m_service), QStringList());
        return;
    }
    // The field shows the old name until the service has the new one.
    QCOMPARE(name->text(), QStringLiteral("Landing page"));
    waitForChanges(1);
    QCOMPARE(changeCalls(m_service).first(),
             QStringLiteral(R"(PUT /issues/301 {"id":"301","name":"%1"})").arg(sent));
    QTRY_COMPARE(name->text(), sent);
}

void TestMainFormCommentsPage::doubleEscape_data()
{
    QTest::addColumn<int>("gapMs");
    QTest::addColumn<bool>("leaves");

    QTest::newRow("within 750 ms") << 200 << true;
    QTest::newRow("just before 750 ms") << 749 << true;
    QTest::newRow("at 750 ms") << 750 << false;
    QTest::newRow("after 750 ms") << 800 << false;
}

// The pair's window runs on a clock of the test's own, so the gap between
// the two keys is exact however long the machine takes between them.
void TestMainFormCommentsPage::doubleEscape()
{
    QFETCH(int, gapMs);
    QFETCH(bool, leaves);

    ManualClock clock;
    m_form->setAnimationClock(&clock);
    const auto unset = qScopeGuard([this] { m_form->setAnimationClock(nullptr); });
    openTask(301);
    QWidget *page = currentPage();
    auto *strip = find<QLabel>("commentEditorStatusFrame");
    auto *text = find<QLabel>("commentEditorStatusLabel");
    QTest::keyClick(page, Qt::Key_Escape);
    QVERIFY(strip->isVisible());
    QCOMPARE(text->text(), QStringLiteral("Double-ESC to exit"));
    clock.advance(gapMs);
    QCOMPARE(strip->isVisible(), leaves);
    QTest::keyClick(page, Qt::Key_Escape);
    if (leaves) {
        QCOMPARE(currentPage()->objectName(), QStringLiteral("ticketsListPage"));
        QVERIFY(strip->isHidden());
        return;
    }
    // The hint came again; the page stays, and the hint goes after the
    // window.
    QCOMPARE(currentPage(), page);
    QVERIFY(strip->isVisible());
    QCOMPARE(text->text(), QStringLiteral("Double-ESC to exit"));
    clock.advance(749);
    QVERIFY(strip->isVisible());
    clock.advance(1);
    QVERIFY(strip->isHidden());
    QCOMPARE(currentPage(), page);
    QCOMPARE(text->text(), QString());
}

void TestMainFormCommentsPage::failedHeaderChange_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("action");

    QTest::newRow("star refused") << "/issues/starred" << 403 << "star";
    QTest::newRow("bug failed") << "/issues/301" << 500 << "bug";
    QTest::newRow("rename refused") << "/issues/301" << 417 << "rename";
}

void TestMainFormCommentsPage::failedHeaderChange()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QString, action);

    openTask(301);
    const QString message = QStringLiteral("You may not <b>change</b> task 7.");
    QVERIFY(m_service.script(QJsonObject {
        {"method", "PUT"},
        {"path", path},
        {"status", status},
        {"json",
         status == 417 ? QJsonObject {{"first_errors", QJsonObject {{"name", message}}}}
                       : QJsonObject {{"name", "Refused"}, {"message", message}, {"code", 0}}}}));
    auto *name = find<TicketNameEditCompleter>("ticketNameLabel");
    ShownSpan span;
    find<QLabel>("commentEditorStatusFrame")->installEventFilter(&span);
    if (action == QLatin1String("rename")) {
        name->setText(QStringLiteral("Other name"));
        emit name->editingFinished();
    } else {
        QTest::mouseClick(find<ClickableLabel>(qPrintable(action)), Qt::LeftButton);
    }
    auto *strip = find<QLabel>("commentEditorStatusFrame");
    auto *text = find<QLabel>("commentEditorStatusLabel");
    QTRY_VERIFY_WITH_TIMEOUT(strip->isVisible(), 10000);
    // Shown as the service wrote it, not as markup.
    QCOMPARE(text->text(), message);
    QCOMPARE(text->textFormat(), Qt::PlainText);
    keepPicture(*m_form, kTest, QStringLiteral("failed-") + action);
    // The header keeps the task as it was.
    QCOMPARE(find<ClickableLabel>("star")->text(), QString(QChar(0xe814)));
    QCOMPARE(name->text(), QStringLiteral("Landing page"));
    QVERIFY(!Globals::instance().ticketById(301)->isBug());

    // Hidden by itself after four seconds: the timer is a coarse one, which
    // Qt may end up to 5 % (200 ms) early.
    QTRY_VERIFY_WITH_TIMEOUT(span.hiddenAt >= 0, 15000);
    const qint64 shownFor = span.hiddenAt - span.shownAt;
    QVERIFY2(shownFor >= 3799, qPrintable(QString::number(shownFor)));
}

void TestMainFormCommentsPage::editorStatusStrip()
{
    openTask(301);
    auto *editor = find<CommentEditor>("commentEditor");
    auto *strip = find<QLabel>("commentEditorStatusFrame");
    auto *text = find<QLabel>("commentEditorStatusLabel");
    const QString status = QStringLiteral("<i>Uploading</i> 1 file");
    emit editor->statusShowed(status);
    QVERIFY(strip->isVisible());
    QCOMPARE(text->text(), status);
    QCOMPARE(text->textFormat(), Qt::PlainText);

    // It spans the comments, left of their scroll bar, at their bottom.
    auto *view = find<QWidget>("commentsView");
    auto *scroll = view->findChild<QScrollBar *>();
    QVERIFY(scroll);
    const QRect area(view->mapTo(strip->parentWidget(), QPoint(0, 0)), view->size());
    const int barWidth = qobject_cast<QAbstractScrollArea *>(view)->verticalScrollBar()->width();
    QCOMPARE(strip->geometry().left(), area.left());
    QCOMPARE(strip->geometry().right(), area.right() - barWidth);
    QCOMPARE(strip->geometry().bottom(), area.bottom());
    QCOMPARE(strip->height(), strip->sizeHint().height());

    const QImage page = keepPicture(*currentPage(), kTest, QStringLiteral("status-strip"));
    // The strip is painted in the colour of the bars of the form.
    const QImage bar = find<QWidget>("controlBarWidget")->grab().toImage();
    const QPoint inStrip = strip->geometry().topLeft() + QPoint(2, 2);
    QCOMPARE(QColor(page.pixel(inStrip)), QColor(bar.pixel(1, 1)));

    emit editor->statusCleared();
    QVERIFY(strip->isHidden());
    QCOMPARE(text->text(), QString());
}

void TestMainFormCommentsPage::starCounting()
{
    // Comment 402 of task 301 (not starred) has two starred sections. The
    // rows are made again whenever the task's comments are read again.
    openTask(301);
    auto *delegate = m_form->findChild<CommentItemCacheDelegate *>();
    QVERIFY(delegate);
    const auto star = [&](const char *uid) {
        CommentItem item = rowOf(402, CommentItem::Text);
        QVERIFY(item.comment);
        item.dataUid = QString::fromLatin1(uid);
        emit delegate->commentStar(item);
    };
    const auto starred = [&](const char *uid) {
        const CommentItem item = rowOf(402, CommentItem::Text);
        return item.comment && item.comment->hasSection(QString::fromLatin1(uid));
    };
    const auto section = [](const QString &uid, bool on) {
        return QStringLiteral(
                   R"(PUT /comments/starred-section?id=402 {"is_starred":%1,"uid_section":"%2"})")
            .arg(on ? "true" : "false", uid);
    };
    const QString starTask = QStringLiteral(R"(PUT /issues/starred?id=301 {"is_starred":true})");
    const QString unstarTask = QStringLiteral(R"(PUT /issues/starred?id=301 {"is_starred":false})");
    QVERIFY(starred("sec-a"));

    // Unstarring both sections of an unstarred task leaves the task alone.
    star("sec-a");
    waitForChanges(1);
    star("sec-b");
    waitForChanges(2);
    QCOMPARE(changeCalls(m_service),
             (QStringList {section("sec-a", false), section("sec-b", false)}));
    QVERIFY(!starred("sec-a"));

    // The first starred section stars the task.
    m_service.clearRequests();
    star("sec-a");
    waitForChanges(2);
    QCOMPARE(changeCalls(m_service), (QStringList {section("sec-a", true), starTask}));
    QTRY_VERIFY(Globals::instance().ticketById(301)->isStarred());
    QTRY_COMPARE(find<ClickableLabel>("star")->text(), QString(QChar(0xe811)));

    // A second one does not; taking both away unstars it.
    m_service.clearRequests();
    star("sec-b");
    waitForChanges(1);
    star("sec-a");
    waitForChanges(2);
    star("sec-b");
    waitForChanges(4);
    QCOMPARE(changeCalls(m_service),
             (QStringList {section("sec-b", true), section("sec-a", false), section("sec-b", false),
                           unstarTask}));
    QTRY_VERIFY(!Globals::instance().ticketById(301)->isStarred());
    QTRY_COMPARE(find<ClickableLabel>("star")->text(), QString(QChar(0xe814)));

    // A reply that carries no comment changes nothing.
    m_service.clearRequests();
    QVERIFY(m_service.script(QJsonObject {{"method", "PUT"},
                                          {"path", "/comments/starred-section"},
                                          {"body", "<html>maintenance</html>"}}));
    star("sec-a");
    waitForChanges(1);
    QTest::qWait(200);
    QVERIFY(!starred("sec-a"));
    QCOMPARE(changeCalls(m_service).size(), 1);
}

// Task 302 has 25 comments. Each scroll puts the editor m(10) below the top
// of the last row and the control bar on row 0; an editor answering inline
// goes to the answered row.
void TestMainFormCommentsPage::editorAndHeaderFollowTheScroll()
{
    openTask(302);
    auto *view = find<CommentsView>("commentsView");
    auto *editor = find<CommentEditor>("commentEditor");
    auto *header = find<QWidget>("commentsControlBarWidget");
    QScrollBar *scroll = view->verticalScrollBar();
    QVERIFY(scroll->maximum() > 200);
    const int last = view->model()->rowCount() - 1;
    for (const int value : {0, scroll->maximum() / 2, scroll->maximum()}) {
        scroll->setValue(value);
        QCOMPARE(scroll->value(), value);
        QCOMPARE(topInViewport(editor), rowTop(last) + scaledPx(10));
        QCOMPARE(topInViewport(header), rowTop(0));
    }
    keepPicture(*m_form, kTest, "scrolled-to-bottom");

    const int answered = rowIndexOf(420, CommentItem::Text);
    QVERIFY(answered > 0);
    editor->setReplyRow(answered);
    emit m_form->findChild<CommentItemCacheDelegate *>()->commentReply(
        rowOf(420, CommentItem::Text));
    QVERIFY(editor->isReplyMode());
    QVERIFY(!editor->isAtBottom());
    for (const int value : {scroll->maximum() / 3, scroll->maximum() / 2}) {
        scroll->setValue(value);
        QCOMPARE(topInViewport(editor), rowTop(answered));
        QCOMPARE(topInViewport(header), rowTop(0));
    }
    // The reply ends: back under the last row.
    editor->clear();
    emit editor->replyModeFinished();
    QCOMPARE(topInViewport(editor), rowTop(last) + scaledPx(10));
}

// The editor grows: at the bottom the list follows it to the end; inline,
// by as much as it reaches out of the viewport, or to the end where that is
// further than the list goes.
void TestMainFormCommentsPage::editorGrowthScrolls()
{
    openTask(302);
    auto *view = find<CommentsView>("commentsView");
    auto *editor = find<CommentEditor>("commentEditor");
    QScrollBar *scroll = view->verticalScrollBar();
    scroll->setValue(0);
    emit editor->heightTextChanged();
    QCOMPARE(scroll->value(), scroll->maximum());

    // Inline under a comment that, scrolled near the viewport's bottom
    // edge, leaves room to scroll further.
    const int viewportHeight = view->viewport()->height();
    const auto targetFor = [&](int row) {
        return scroll->value() + rowTop(row) - viewportHeight + scaledPx(40);
    };
    int answered = -1;
    for (int row = 0; row < view->model()->rowCount() && answered < 0; ++row) {
        const auto item = view->model()->index(row, 0).data(256).value<CommentItem>();
        const int target = targetFor(row);
        if (item.type == CommentItem::Text && target > 0
            && target + editor->height() < scroll->maximum())
            answered = row;
    }
    QVERIFY(answered > 0);
    const int target = targetFor(answered);
    editor->setReplyRow(answered);
    emit m_form->findChild<CommentItemCacheDelegate *>()->commentReply(
        view->model()->index(answered, 0).data(256).value<CommentItem>());
    QVERIFY(editor->isReplyMode());
    scroll->setValue(target);
    QCOMPARE(scroll->value(), target);
    moveInViewport(editor, rowTop(answered) + scaledPx(30));
    const int overflow = topInViewport(editor) + editor->height() - 1 - (viewportHeight - 1);
    QVERIFY2(overflow > 0, qPrintable(QString::number(overflow)));
    const int before = scroll->value();
    QVERIFY(before + overflow < scroll->maximum());
    emit editor->heightTextChanged();
    QCOMPARE(scroll->value(), before + overflow);
    QVERIFY(!editor->isAtBottom());

    // Past the end of the list: the editor is marked at the bottom.
    scroll->setValue(scroll->maximum() - 2);
    moveInViewport(editor, viewportHeight - scaledPx(20));
    emit editor->heightTextChanged();
    QVERIFY(editor->isAtBottom());
    QCOMPARE(scroll->value(), scroll->maximum());
}

void TestMainFormCommentsPage::leavingThePage_data()
{
    QTest::addColumn<bool>("timer");
    QTest::newRow("timer runs") << true;
    QTest::newRow("no timer") << false;
}

// Leaving the page with a running timer keeps the start/stop action and the
// current-task bar as they are; without one the bar shows the day's times
// and the action is off.
void TestMainFormCommentsPage::leavingThePage()
{
    QFETCH(bool, timer);
    // The window whose start/stop action the page switches, wired to the
    // form as the window wires the form it makes.
    MainWindow window;
    connect(m_form.get(), &MainForm::trackingActionDisableRequested, &window,
            &MainWindow::disableTrackinAction);
    Globals &globals = Globals::instance();
    globals.setSocketIO(m_socket.get());
    SettingsWriter::shared().setValue(
        AppInitAPI::userGroup(m_email) + QLatin1Char('/') + agreeToScreenshotKey, true);
    openTask(301);
    QAction *action = globals.actions()->startStopAction();
    CurrentTaskBar *bar = m_form->findChild<CurrentTaskBar *>();
    auto *pages = bar->findChild<QStackedWidget *>(QStringLiteral("stackedWidget"));
    QVERIFY(pages);
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("pageTasks"));
    QVERIFY(action->isEnabled());
    if (timer) {
        m_form->startStopTimer();
        QTRY_VERIFY(m_form->isTimerRunning());
        QVERIFY(globals.isTracking());
    }
    m_form->onLeaveTicketComments();
    QCOMPARE(currentPage()->objectName(), QStringLiteral("ticketsListPage"));
    QCOMPARE(action->isEnabled(), timer);
    QCOMPARE(pages->currentWidget()->objectName(),
             timer ? QStringLiteral("pageTasks") : QStringLiteral("pageNoTasks"));
    QCOMPARE(bar->isVisible(), true);
    keepPicture(*m_form, kTest, timer ? "left-with-timer" : "left-without-timer");
    if (timer) {
        m_form->startStopTimer();
        QTRY_VERIFY(!m_form->isTimerRunning());
    }
    globals.setMainWindow(m_window.get());
}

void TestMainFormCommentsPage::emptyThread_data()
{
    QTest::addColumn<int>("width");
    // A task with comments opened first: its rows placed the two already.
    QTest::addColumn<bool>("afterComments");
    // The form's width after the page is open, 0 to keep it.
    QTest::addColumn<int>("resizedTo");

    QTest::newRow("first page of a narrow form") << 1100 << false << 0;
    QTest::newRow("first page of a wide form") << 1300 << false << 0;
    QTest::newRow("after a thread with comments") << 1100 << true << 0;
    QTest::newRow("form narrowed while open") << 1400 << false << 1100;
}

// Task 303 has no comments, so the list has no rows whose painting would
// place the header and the editor.
void TestMainFormCommentsPage::emptyThread()
{
    QFETCH(int, width);
    QFETCH(bool, afterComments);
    QFETCH(int, resizedTo);

    const auto *view = find<CommentsView>("commentsView");
    const QWidget *viewport = view->viewport();
    auto *editor = find<CommentEditor>("commentEditor");
    auto *header = find<QWidget>("commentsControlBarWidget");
    const auto lefts = [&] {
        return qMakePair(leftInViewport(header), leftInViewport(editor));
    };
    m_form->resize(width, 900);
    if (afterComments)
        openTask(301);
    openTask(303);
    QCOMPARE(view->model()->rowCount(), 0);
    if (resizedTo) {
        m_form->resize(resizedTo, 900);
        QTest::qWait(100);
    }
    QTest::qWait(100);

    const QRect bar(viewport->mapFrom(header->parentWidget(), header->pos()), header->size());
    const QRect box(viewport->mapFrom(editor->parentWidget(), editor->pos()), editor->size());
    QCOMPARE(bar.left(), centredLeft());
    QCOMPARE(box.left(), centredLeft());
    QCOMPARE(bar.top(), scaledPx(10));
    QCOMPARE(box.top(), bar.bottom() + 1 + scaledPx(10));
    QVERIFY(box.right() < viewport->width() - 1);

    const QString name = QStringLiteral("empty-thread-%1%2%3")
                             .arg(width)
                             .arg(afterComments ? "-after-comments" : "")
                             .arg(resizedTo ? QStringLiteral("-to-%1").arg(resizedTo) : QString());
    const auto *number = find<QLabel>("number");
    QCOMPARE(number->text(), QStringLiteral("3"));
    QCOMPARE(checkDrawn(keepPicture(*m_form, kTest, name)), qMakePair(true, true));
    QVERIFY(!QTest::currentTestFailed());
    const QPoint origin = viewport->mapTo(m_form.get(), QPoint(0, 0));
    QVERIFY(number->mapTo(m_form.get(), QPoint(0, number->height() - 1)).y()
            < origin.y() + box.top());

    // The rows of a thread with comments put both at the same left edge.
    if (!afterComments) {
        openTask(301);
        QTRY_VERIFY(view->model()->rowCount() > 0);
        QTRY_COMPARE(lefts(), qMakePair(centredLeft(), centredLeft()));
    }
}

void TestMainFormCommentsPage::resizedWhileOpen_data()
{
    QTest::addColumn<int>("task");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    // Scrolled to the first row before the resize instead of the last.
    QTest::addColumn<bool>("atTop");

    QTest::newRow("long thread at its end, widened") << 302 << 1100 << 1900 << false;
    QTest::newRow("long thread at its end, narrowed") << 302 << 1900 << 1100 << false;
    QTest::newRow("long thread at its start, widened") << 302 << 1100 << 1900 << true;
    QTest::newRow("short thread, widened") << 301 << 1100 << 1900 << false;
    QTest::newRow("empty thread, widened") << 303 << 1100 << 1900 << false;
}

// The form grows or shrinks (the window maximised or restored) while a
// task's comments are open. Task 302's 25 comments are longer than the
// viewport, so at either end one of the header and the editor is out of
// sight, and no row that would centre it is painted.
void TestMainFormCommentsPage::resizedWhileOpen()
{
    QFETCH(int, task);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, atTop);

    auto *view = find<CommentsView>("commentsView");
    auto *editor = find<CommentEditor>("commentEditor");
    auto *header = find<QWidget>("commentsControlBarWidget");
    const auto lefts = [&] {
        return qMakePair(leftInViewport(header), leftInViewport(editor));
    };
    m_form->resize(from, 900);
    openTask(task);
    QScrollBar *scroll = view->verticalScrollBar();
    if (atTop)
        scroll->setValue(0);
    QTest::qWait(100);
    QCOMPARE(lefts(), qMakePair(centredLeft(), centredLeft()));
    const int before = centredLeft();

    m_form->resize(to, 900);
    QTest::qWait(100);
    QVERIFY(centredLeft() != before);
    QCOMPARE(lefts(), qMakePair(centredLeft(), centredLeft()));
    // Scrolled to the other end: the one out of sight before is in sight
    // now, and in the column.
    if (task == 302) {
        scroll->setValue(atTop ? scroll->maximum() : 0);
        QCOMPARE(lefts(), qMakePair(centredLeft(), centredLeft()));
    }

    const QImage picture = keepPicture(*m_form, kTest,
                                       QStringLiteral("resized-%1-%2-to-%3%4")
                                           .arg(task)
                                           .arg(from)
                                           .arg(to)
                                           .arg(atTop ? "-top" : ""));
    QVERIFY(checkDrawn(picture) != qMakePair(false, false));
}

// In a grab of the form: the editor's white body inside its edges and the
// page's grey just outside them, when the editor is in sight; the task
// number drawn in the header inside the column, when the header is. Says
// which of the two were in sight.
QPair<bool, bool> TestMainFormCommentsPage::checkDrawn(const QImage &picture) const
{
    const QWidget *viewport = find<CommentsView>("commentsView")->viewport();
    const auto *editor = find<CommentEditor>("commentEditor");
    const QPoint origin = viewport->mapTo(m_form.get(), QPoint(0, 0));
    const QRect box(viewport->mapFrom(editor->parentWidget(), editor->pos()), editor->size());
    const bool editorSeen = box.top() + scaledPx(40) < viewport->height();
    if (editorSeen) {
        const int y = origin.y() + box.top() + scaledPx(40);
        const QColor white(Qt::white);
        [&] {
            QCOMPARE(picture.pixelColor(origin.x() + box.left() + 3, y), white);
            QCOMPARE(picture.pixelColor(origin.x() + box.right() - 3, y), white);
            QVERIFY(picture.pixelColor(origin.x() + box.left() - 3, y) != white);
            QVERIFY(picture.pixelColor(origin.x() + box.right() + 3, y) != white);
        }();
    }
    const auto *number = find<QLabel>("number");
    const QRect numberArea(number->mapTo(m_form.get(), QPoint(0, 0)), number->size());
    const bool headerSeen = numberArea.top() >= origin.y();
    if (headerSeen) {
        int dark = 0;
        for (int py = numberArea.top(); py <= numberArea.bottom(); ++py)
            for (int px = numberArea.left(); px <= numberArea.right(); ++px)
                dark += qGray(picture.pixel(px, py)) < 100;
        [&] {
            QVERIFY(numberArea.left() >= origin.x() + centredLeft());
            QVERIFY2(dark > 10, "the task number is drawn in the header");
        }();
    }
    return qMakePair(editorSeen, headerSeen);
}

// Coming back to the open task from the tag manager (a double Escape
// there) reads its comments afresh: the link records go and the view
// repaints once the comments are in, but the draft stays. Another task
// starts with an empty editor.
void TestMainFormCommentsPage::reenteringStartsAfresh()
{
    openTask(301);
    auto *editor = find<CommentEditor>("commentEditor");
    auto *view = find<CommentsView>("commentsView");
    QTest::keyClicks(editor->input(), QStringLiteral("half a thought"));
    QCOMPARE(editor->input()->toPlainText(), QStringLiteral("half a thought"));
    Globals::instance().htmlLinkCache().insert(QStringLiteral("stale"), {});

    QTest::mouseClick(find<ClickableLabel>("editTags"), Qt::LeftButton);
    QWidget *manager = find<QWidget>("manageCategoriesPage");
    QTRY_COMPARE(currentPage(), manager);
    QTest::keyClick(manager, Qt::Key_Escape);
    QTest::keyClick(manager, Qt::Key_Escape);
    QVERIFY(!Globals::instance().htmlLinkCache().contains(QStringLiteral("stale")));
    QVERIFY(!view->updatesEnabled()); // until the comments are in
    QTRY_COMPARE_WITH_TIMEOUT(currentPage()->objectName(), QStringLiteral("ticketCommentsPage"),
                              10000);
    QTRY_VERIFY_WITH_TIMEOUT(view->updatesEnabled(), 10000);
    QVERIFY(view->model()->rowCount() > 0);
    QCOMPARE(editor->input()->toPlainText(), QStringLiteral("half a thought"));

    // Back to the list (a double Escape on the page) and into another task.
    QTest::keyClick(currentPage(), Qt::Key_Escape);
    QTest::keyClick(currentPage(), Qt::Key_Escape);
    QCOMPARE(currentPage()->objectName(), QStringLiteral("ticketsListPage"));
    openTask(302);
    QVERIFY(editor->input()->toPlainText().isEmpty());
}

// Shift+Tab in the editor goes to the task's name; a name that cannot be
// edited keeps the focus where it was.
void TestMainFormCommentsPage::backTabToTheName()
{
    openTask(301);
    auto *editor = find<CommentEditor>("commentEditor");
    auto *name = find<TicketNameEditCompleter>("ticketNameLabel");
    QVERIFY(!name->isReadOnly());
    m_window->activateWindow();
    editor->input()->setFocus();
    QTRY_VERIFY(editor->input()->hasFocus());
    QTest::keyClick(editor->input(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTRY_VERIFY(name->hasFocus());

    name->setReadOnly(true);
    editor->input()->setFocus();
    QTRY_VERIFY(editor->input()->hasFocus());
    QTest::keyClick(editor->input(), Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(!name->hasFocus());
}

// A status changed in the editor: the list shows the filters that hold the
// open task (here an open task while "Closed" is chosen).
void TestMainFormCommentsPage::statusChangeShowsTheTasksPage()
{
    auto *state = find<ComboBox>("ticketFilter");
    state->setCurrentIndex(2);
    openTask(301);
    auto *editor = find<CommentEditor>("commentEditor");
    QTRY_VERIFY(find<QWidget>("propertyControlsWidget")->isVisible());
    auto *chips = find<QWidget>("propertyControlsWidget")->layout();
    QWidget *status = chips->itemAt(1)->widget(); // assignee, status, ...
    QTRY_VERIFY(status->isVisible());
    QTest::mouseClick(status, Qt::LeftButton);
    DropBase *drop = nullptr;
    QTRY_VERIFY((drop = editor->findChild<DropBase *>()) && drop->isVisible());
    QListView *list = drop->listView();
    const QRect resolved = list->visualRect(list->model()->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, resolved.center());
    QTRY_COMPARE_WITH_TIMEOUT(state->currentIndex(), 1, 10000);
    QCOMPARE(changeCalls(m_service).first(), R"(PUT /issues/status?id=301 {"status":"resolved"})");
}

// Resting on the editor's send button offers the two send keys; a click on
// one makes it the key that sends.
void TestMainFormCommentsPage::sendKeyChoiceOnTheSendButton()
{
    openTask(301);
    Settings *settings = Globals::instance().settings();
    const QKeySequence before = settings->sendCommentKeySequence();
    auto *editor = find<CommentEditor>("commentEditor");
    QPushButton *send = editor->sendButton();
    QTRY_VERIFY(send->isVisible());
    const QPoint at = send->rect().center();
    QTest::mouseMove(send, at);
    QHelpEvent rest(QEvent::ToolTip, at, send->mapToGlobal(at));
    QVERIFY(QApplication::sendEvent(send, &rest));
    auto *popup = find<QWidget>("sendButtonToolTip");
    QVERIFY(popup);
    QVERIFY(popup->isVisible());
    // Just above the button's right end, inside the form.
    const QRect button(send->mapTo(m_form.get(), QPoint(0, 0)), send->size());
    QCOMPARE(popup->geometry().right(), button.right());
    QCOMPARE(popup->geometry().bottom(), button.top() + px5);
    keepPicture(*m_form, kTest, QStringLiteral("send-key-choice"));
    const bool enterNow = before == QKeySequence(QStringLiteral("Enter"));
    const QString choice
        = enterNow ? QStringLiteral("SEND BY CTRL+ENTER") : QStringLiteral("SEND BY ENTER");
    ClickableLabel *option = nullptr;
    for (auto *label : popup->findChildren<ClickableLabel *>())
        if (label->text() == choice)
            option = label;
    QVERIFY(option);
    QTest::mouseClick(option, Qt::LeftButton);
    QCOMPARE(settings->sendCommentKeySequence(),
             QKeySequence(enterNow ? QStringLiteral("Ctrl+Enter") : QStringLiteral("Enter")));
    settings->setSendCommentKeySequence(before);
}

QTEST_MAIN(TestMainFormCommentsPage)
#include "tst_mainformcommentspage.moc"
