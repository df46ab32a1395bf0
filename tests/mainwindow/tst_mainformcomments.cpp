// The main form's answers to the comment rows: read marks, section stars
// with the task's star, replies, pictures and links, against the fake
// service.

#include "formfixture.h"
#include "logcapture.h"
#include "formsession.h"
#include "servicecall.h"

#include "api/serviceconstants.h"
#include "api/socketio.h"
#include "comments/baseeditor.h"
#include "comments/commentdelegate.h"
#include "comments/commentsview.h"
#include "core/globals.h"
#include "core/options.h"
#include "entities/comment.h"
#include "entities/commentfile.h"
#include "entities/entitycollection.h"
#include "entities/ticket.h"
#include "entities/user.h"
#include "gallery/displayimage.h"
#include "mainwindow/mainform.h"

#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>

#include <memory>

using namespace FormFixture;

namespace {

const QString kEmail = QStringLiteral("cora@example.com");

// Takes the URLs the desktop would have opened.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened.append(url); }
};

} // namespace

class TestMainFormComments : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void readMark();
    void sectionStarsFollowTheTask();
    void replyAndPicture();
    void links_data();
    void links();

private:
    CommentItem rowOf(int commentId, int type) const;
    QStringList calls(const QString &prefix);

    FakeService m_service;
    std::unique_ptr<SocketIO> m_socket;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<MainForm> m_form;
    CommentItemCacheDelegate *m_delegate = nullptr;
};

void TestMainFormComments::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Vantoral"));
    QCoreApplication::setApplicationName(QStringLiteral("tavo"));
    registerFonts();
    useFontPixelSize(15);
}

void TestMainFormComments::init()
{
    QVERIFY2(servicecall::open(m_service), qPrintable(m_service.errorString()));
    QVERIFY(Service::setSocketBaseUrl(m_service.socketUrl()));
    m_window = std::make_unique<QWidget>();
    m_window->resize(1300, 900);
    Globals &globals = Globals::instance();
    globals.setMainWindow(m_window.get());
    globals.options()->currentUser().fromJson(
        QJsonObject {{"id", 101}, {"name", "Ada Example"}, {"email", kEmail}, {"role", "owner"}});
    globals.projects()->setFromJsonArray(QJsonDocument::fromJson(
        R"([{"id": 201, "id_company": 11, "name": "Website", "position": 1}])").array());
    globals.tickets()->setFromJsonArray(QJsonDocument::fromJson(
        R"([{"id": 301, "number": 7, "name": "Fix login", "id_project": 201,
             "unread_events": 2}])").array());
    QSettings().setValue(QStringLiteral("Authentication/last_email"), kEmail);
    m_form = std::make_unique<MainForm>(nullptr, nullptr, kEmail, m_window.get());
    m_form->resize(1300, 900);

    m_socket = std::make_unique<SocketIO>();
    globals.setSocketIO(m_socket.get());
    QSignalSpy connected(m_socket.get(), &SocketIO::socketConnected);
    m_socket->connect();
    QVERIFY(connected.wait(10000));

    auto *view = m_form->findChild<CommentsView *>("commentsView");
    QVERIFY(view);
    m_delegate = qobject_cast<CommentItemCacheDelegate *>(view->itemDelegate());
    QVERIFY(m_delegate);
    m_form->onEnterTicketCommentsById(301);
    QTRY_VERIFY_WITH_TIMEOUT(view->model()->rowCount() > 4, 10000);
    QVERIFY(FormSession::waitForRequests(m_form.get()));
    m_service.clearRequests();
}

void TestMainFormComments::cleanup()
{
    m_form.reset();
    m_socket.reset();
    Globals::instance().setSocketIO(nullptr);
}

CommentItem TestMainFormComments::rowOf(int commentId, int type) const
{
    const QAbstractItemModel *model =
        m_form->findChild<CommentsView *>("commentsView")->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const CommentItem item = model->index(row, 0).data(Qt::UserRole).value<CommentItem>();
        if (item.comment && item.comment->id() == commentId && item.type == type)
            return item;
    }
    return CommentItem();
}

// "METHOD path body" of the recorded requests whose path starts so.
QStringList TestMainFormComments::calls(const QString &prefix)
{
    QStringList lines;
    for (const QJsonValue &value : m_service.requests()) {
        const QJsonObject request = value.toObject();
        const QString path = request.value("path").toString();
        if (!path.startsWith(prefix))
            continue;
        const QJsonDocument body =
            QJsonDocument::fromJson(request.value("body").toString().toUtf8());
        lines << request.value("method").toString() + QLatin1Char(' ') + path
                + (body.isNull() ? QString()
                                 : QLatin1Char(' ')
                           + QString::fromUtf8(body.toJson(QJsonDocument::Compact)));
    }
    return lines;
}

void TestMainFormComments::readMark()
{
    const CommentItem item = rowOf(401, CommentItem::Text);
    QVERIFY(item.comment);
    QVERIFY(!item.comment->isRead());
    QSignalSpy updated(item.comment, &EntityBase::dataUpdated);
    emit m_delegate->commentRead(item);
    QTRY_COMPARE_WITH_TIMEOUT(calls("/events"), QStringList {R"(PUT /events/read-by-comment {"id_comment":"401"})"}, 10000);
    QTRY_VERIFY(item.comment->isRead());
    QVERIFY(updated.count() >= 1);
    QCOMPARE(Globals::instance().ticketById(301)->unreadEvents(), 1);
}

void TestMainFormComments::sectionStarsFollowTheTask()
{
    // Comment 402 has two starred sections; the task is not starred.
    const CommentItem first = rowOf(401, CommentItem::Text);
    QVERIFY(first.comment);
    QVERIFY(!Globals::instance().ticketById(301)->isStarred());
    emit m_delegate->commentStar(first);
    // The first starred section stars the task.
    QTRY_VERIFY_WITH_TIMEOUT(
        calls("/issues").contains(R"(PUT /issues/starred {"is_starred":true})"), 10000);
    // The starred task is looked up in the list again and its comments read
    // again: the rows are new.
    QTest::qWait(500);
    QCOMPARE(calls("/comments/starred-section").size(), 1);
    QVERIFY(calls("/comments/starred-section").first().contains("\"is_starred\":true"));
    QTRY_VERIFY(rowOf(401, CommentItem::Text).comment->hasSection(first.dataUid));

    // Unstarring it again leaves the two of comment 402: the task keeps its star.
    m_service.clearRequests();
    emit m_delegate->commentStar(rowOf(401, CommentItem::Text));
    QTRY_COMPARE_WITH_TIMEOUT(calls("/comments/starred-section").size(), 1, 10000);
    QTRY_VERIFY(!rowOf(401, CommentItem::Text).comment->hasSection(first.dataUid));
    QTest::qWait(300);
    QVERIFY(!calls("/issues").join(QLatin1Char('\n')).contains(QLatin1String("PUT")));
}

void TestMainFormComments::replyAndPicture()
{
    const CommentItem item = rowOf(401, CommentItem::Text);
    auto *editor = qobject_cast<BaseEditor *>(Globals::instance().commentEditor());
    QVERIFY(editor);
    QVERIFY(!editor->isReplyMode());
    emit m_delegate->commentReply(item);
    QVERIFY(editor->isReplyMode());

    Comment *withFiles = rowOf(402, CommentItem::Text).comment;
    QVERIFY(withFiles);
    CommentItem picture;
    picture.comment = withFiles;
    picture.type = CommentItem::Image;
    picture.file = qobject_cast<CommentFile *>(withFiles->commentFiles()->entityById(901));
    QVERIFY(picture.file);
    emit m_delegate->commentItemContentActivate(picture);
    auto *viewer = m_form->findChild<DisplayImage *>();
    QVERIFY(viewer);
    QCOMPARE(viewer->windowTitle(), QString("mock"));
    viewer->close();
    // Another kind of row opens nothing.
    picture.type = CommentItem::Text;
    emit m_delegate->commentItemContentActivate(picture);
    QTRY_COMPARE(m_form->findChildren<DisplayImage *>().size(), 0);
}

void TestMainFormComments::links_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << "https://a.test/?x=1&y=2" << true;
    QTest::newRow("http") << "http://a.test/page" << true;
    QTest::newRow("mail") << "mailto:bob@example.test" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("script") << "javascript:alert(1)" << false;
    QTest::newRow("no scheme") << "a.test/page" << false;
    QTest::newRow("custom handler") << "tavo-evil://run" << false;
}

void TestMainFormComments::links()
{
    QFETCH(QString, link);
    QFETCH(bool, opened);
    UrlRecorder recorder;
    const QStringList schemes {"http", "https", "mailto", "file", "javascript", "tavo-evil"};
    for (const QString &scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, &recorder, "open");
    LogCapture log;
    emit m_delegate->commentHyperlinkActivated(link);
    for (const QString &scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);
    if (opened) {
        QCOMPARE(recorder.opened, QList<QUrl> {QUrl(link)});
    } else {
        QCOMPARE(recorder.opened, QList<QUrl>());
        QVERIFY(log.contains("refused a link"));
    }
}

QTEST_MAIN(TestMainFormComments)
#include "tst_mainformcomments.moc"
