#include "api/activatelinkapi.h"
#include "api/deleteimageapi.h"
#include "api/enqueueapirequest.h"
#include "api/forgotpasswordapi.h"
#include "api/getdrawimageapi.h"
#include "api/loginapi.h"
#include "api/logsendapi.h"
#include "api/putsettingsapi.h"
#include "api/shareimageapi.h"
#include "api/sharevideoapi.h"
#include "entities/comment.h"
#include "entities/entitycollection.h"
#include "entities/requests/appinitapi.h"
#include "entities/requests/categoriesdeleteputapi.h"
#include "entities/requests/categorieslivenupputapi.h"
#include "entities/requests/categoriesputapi.h"
#include "entities/requests/commentcreateapi.h"
#include "entities/requests/commentcreateattachmentapi.h"
#include "entities/requests/commentgetapi.h"
#include "entities/requests/commentreadapi.h"
#include "entities/requests/commentreplyapi.h"
#include "entities/requests/commentsapi.h"
#include "entities/requests/neweventapi.h"
#include "entities/requests/ticketassignapi.h"
#include "entities/requests/ticketcategoryapi.h"
#include "entities/requests/ticketcategorypostapi.h"
#include "entities/requests/ticketchangeblockapi.h"
#include "entities/requests/ticketchangebugapi.h"
#include "entities/requests/ticketchangecategoryapi.h"
#include "entities/requests/ticketchangenameapi.h"
#include "entities/requests/ticketchangepriorityapi.h"
#include "entities/requests/ticketchangestaredapi.h"
#include "entities/requests/ticketchangestaredcommentapi.h"
#include "entities/requests/ticketdueonapi.h"
#include "entities/requests/ticketinfoapi.h"
#include "entities/requests/ticketstatusapi.h"
#include "entities/requests/ticketwatchersapi.h"
#include "entities/requests/unreadticketcommentsapi.h"
#include "entities/requests/userapi.h"
#include "entities/requests/userforeignapi.h"
#include "entities/requests/usersbyprojectapi.h"
#include "entities/requests/usersprofileapi.h"
#include "servicecall.h"

#include <QImage>
#include <QMetaMethod>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

using namespace servicecall;

namespace {

template<typename Api, typename... Args> Start call(Args... args)
{
    return [=](QObject *parent) {
        auto *api = new Api(parent);
        enqueueApiRequest(api, args...);
        return api;
    };
}

// For classes whose constructor takes a value before the parent.
template<typename Api, typename Value> Start made(Value value)
{
    return [=](QObject *parent) {
        auto *api = new Api(value, parent);
        enqueueApiRequest(api);
        return api;
    };
}

// For the classes that fill a collection: a comment collection, made with
// the request's parent.
template<typename Api, typename... Args> Start callOn(Args... args)
{
    return [=](QObject *parent) {
        auto *api = new Api(new EntityCollection(newComment, parent), parent);
        enqueueApiRequest(api, args...);
        return api;
    };
}

enum class Body { None, Json, Multipart };

QPixmap picture()
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return QPixmap::fromImage(image);
}

// The names of the part headers of a multipart body, in order.
QStringList partNames(const QJsonObject &request)
{
    const QByteArray body
        = QByteArray::fromBase64(request.value("bodyBase64").toString().toLatin1());
    QStringList names;
    const QByteArray marker = "Content-Disposition: form-data; name=\"";
    for (int at = body.indexOf(marker); at >= 0; at = body.indexOf(marker, at + 1)) {
        const int start = at + marker.size();
        names.append(QString::fromUtf8(body.mid(start, body.indexOf('"', start) - start)));
    }
    return names;
}

QStringList ownMethods(const QMetaObject *meta, QMetaMethod::MethodType type)
{
    QStringList names;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        if (meta->method(i).methodType() == type)
            names.append(QString::fromLatin1(meta->method(i).methodSignature()));
    return names;
}

} // namespace

Q_DECLARE_METATYPE(Body)

// The wire format of every request class of the program: verb, path below
// the API base address, query keys in the order sent, body keys (JSON
// members, or multipart part names in order) and the signals a class adds
// to those of BaseAPI. Each class has one row; a new request class adds its
// row to the table below.
class TestRequestCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void wire_data();
    void wire();

private:
    FakeService m_service;
    QTemporaryDir m_dir;
    QString m_video;
};

void TestRequestCatalogue::initTestCase()
{
    QVERIFY2(open(m_service), qPrintable(m_service.errorString()));
    m_video = m_dir.filePath("clip.mp4");
    QFile file(m_video);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("video bytes") > 0);
}

void TestRequestCatalogue::wire_data()
{
    QTest::addColumn<Start>("start");
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("query");
    QTest::addColumn<Body>("bodyType");
    QTest::addColumn<QStringList>("body");
    QTest::addColumn<QStringList>("ownSignals");

    using L = QStringList;
    const L none;
    const L id {"id"};

    // Gallery and share-link calls.
    QTest::newRow("GetDrawImageAPI")
        << call<GetDrawImageAPI>(5, 2) << "GET"
        << "/draw-screens/index" << L {"per-page", "filters[type]", "page"} << Body::None << none
        << none;
    QTest::newRow("DeleteImageAPI")
        << call<DeleteImageAPI>(QStringList {"689"}) << "DELETE"
        << "/draw-screens/delete" << none << Body::Json << L {"ids"} << none;
    QTest::newRow("ShareImageAPI")
        << call<ShareImageAPI>(QString("shot.jpg"), picture(), true) << "POST"
        << "/draw-screens/create" << none << Body::Multipart << L {"img", "is_shared"}
        << L {"shareImageError(QString)"};
    QTest::newRow("ShareVideoAPI") << call<ShareVideoAPI>(m_video, false) << "POST"
                                   << "/draw-screens/create" << none << Body::Multipart
                                   << L {"img", "is_shared"} << L {"shareVideoError(QString)"};
    QTest::newRow("ActivateLinkAPI")
        << call<ActivateLinkAPI>(QString("seedhash0")) << "POST"
        << "/draw-screens/activate" << L {"hash"} << Body::Multipart << none << none;

    // Task property and category calls.
    QTest::newRow("TicketInfoAPI") << call<TicketInfoAPI>(7) << "GET"
                                   << "/issues/view" << L {"number"} << Body::None << none << none;
    QTest::newRow("TicketStatusAPI")
        << call<TicketStatusAPI>(301, QString("closed")) << "PUT"
        << "/issues/status" << id << Body::Json << L {"status"} << none;
    QTest::newRow("TicketAssignAPI")
        << call<TicketAssignAPI>(301, 102) << "PUT"
        << "/issues/assign" << id << Body::Json << L {"id_assigned_user"} << none;
    QTest::newRow("TicketChangeBlockAPI")
        << call<TicketChangeBlockAPI>(301, false) << "PUT"
        << "/issues/change-block-due-on" << id << Body::Json << L {"is_block_due_on"} << none;
    QTest::newRow("TicketDueOnAPI")
        << call<TicketDueOnAPI>(301, QString()) << "PUT"
        << "/issues/due-on" << id << Body::Json << L {"dta_due_on"} << none;
    QTest::newRow("TicketWatchersAPI")
        << call<TicketWatchersAPI>(301, QList<int> {5}, QList<int> {6}) << "PUT"
        << "/issues/watchers" << id << Body::Json
        << L {"id_watchers_exclude_add", "id_watchers_exclude_del"} << none;
    QTest::newRow("TicketChangeStaredAPI")
        << call<TicketChangeStaredAPI>(301, true) << "PUT"
        << "/issues/starred" << id << Body::Json << L {"is_starred"} << none;
    QTest::newRow("TicketChangeBugAPI")
        << call<TicketChangeBugAPI>(301, true) << "PUT"
        << "/issues/301" << none << Body::Json << L {"id", "is_bug"} << none;
    QTest::newRow("TicketChangePriorityAPI")
        << call<TicketChangePriorityAPI>(301, 22) << "PUT"
        << "/issues/priority" << id << Body::Json << L {"priority_weight"} << none;
    QTest::newRow("TicketChangeStaredCommentAPI")
        << call<TicketChangeStaredCommentAPI>(401, QString("s1"), true) << "PUT"
        << "/comments/starred-section" << id << Body::Json << L {"is_starred", "uid_section"}
        << none;
    QTest::newRow("TicketChangeNameAPI")
        << call<TicketChangeNameAPI>(302, QString("n")) << "PUT"
        << "/issues/302" << none << Body::Json << L {"id", "name"} << none;
    QTest::newRow("TicketChangeCategoryAPI")
        << call<TicketChangeCategoryAPI>(303, 504) << "PUT"
        << "/issues/303" << none << Body::Json << L {"id", "id_category"} << none;
    QTest::newRow("TicketCategoryAPI")
        << call<TicketCategoryAPI>(201, true) << "GET"
        << "/categories" << L {"filters[id_project]", "filters[is_auto]"} << Body::None << none
        << none;
    QTest::newRow("TicketCategoryPostAPI")
        << call<TicketCategoryPostAPI>(201, QString("c")) << "POST"
        << "/categories" << none << Body::Json << L {"cnt_use", "id_project", "name"} << none;
    QTest::newRow("CategoriesPutAPI")
        << call<CategoriesPutAPI>(501, QString("c"), 2) << "PUT"
        << "/categories/501" << none << Body::Json << L {"cnt_use", "name"} << none;
    QTest::newRow("CategoriesDeletePutAPI")
        << call<CategoriesDeletePutAPI>(QStringList {"502"}) << "PUT"
        << "/categories/delete" << none << Body::Json << L {"ids"} << none;
    QTest::newRow("CategoriesLivenUpPutAPI")
        << call<CategoriesLivenUpPutAPI>(QStringList {"503"}) << "PUT"
        << "/categories/liven-up" << none << Body::Json << L {"ids"} << none;

    // Sign-in and start-up calls.
    QTest::newRow("LoginAPI") << call<LoginAPI>(QString("ada@example.test"),
                                                QString("correct horse battery"))
                              << "POST"
                              << "/auth/login" << none << Body::Json << L {"email", "password"}
                              << none;
    QTest::newRow("ForgotPasswordAPI")
        << call<ForgotPasswordAPI>(QString("bob@example.test")) << "POST"
        << "/forgot-password" << none << Body::Json << L {"email"} << none;
    QTest::newRow("AppInitAPI") << call<AppInitAPI>() << "GET"
                                << "/auth/init" << none << Body::None << none
                                << L {"beforeReturningFinished()"};

    // User, settings and log-upload calls.
    const L paging {"per-page", "page"};
    QTest::newRow("UserAPI") << made<UserAPI>(102) << "GET"
                             << "/users/102" << none << Body::None << none << none;
    QTest::newRow("UserForeignAPI")
        << made<UserForeignAPI>(901) << "GET"
        << "/users/foreign" << (paging + L {"ids"}) << Body::None << none << none;
    QTest::newRow("UsersByProjectAPI")
        << call<UsersByProjectAPI>(201) << "GET"
        << "/users/by-project" << (paging + L {"id"}) << Body::None << none << none;
    QTest::newRow("UsersProfileAPI") << call<UsersProfileAPI>() << "GET"
                                     << "/users/profile" << none << Body::None << none << none;
    QTest::newRow("PutSettingsAPI")
        << made<PutSettingsAPI>(Globals::instance().settings()) << "PUT"
        << "/settings-global/update" << none << Body::Json << L {"client_settings"} << none;
    QTest::newRow("LogSendAPI") << call<LogSendAPI>(QByteArray("PK\x03\x04 zip"),
                                                    QString("ada@example.test"))
                                << "POST"
                                << "/tech/log-tracker" << none << Body::Multipart << L {"base_name"}
                                << none;

    // Comment calls and unread counts.
    QTest::newRow("CommentsAPI") << callOn<CommentsAPI>(7) << "GET"
                                 << "/comments/index" << L {"per-page", "page", "number"}
                                 << Body::None << none << L {"countCommentsStar(int)"};
    QTest::newRow("CommentGetAPI") << callOn<CommentGetAPI>(401) << "GET"
                                   << "/comments/401" << paging << Body::None << none << none;
    QTest::newRow("CommentCreateAPI")
        << call<CommentCreateAPI>(301, QString("t")) << "POST"
        << "/comments/create" << L {"id_issue"} << Body::Json << L {"text"} << none;
    QTest::newRow("CommentReplyAPI")
        << call<CommentReplyAPI>(301, 401, QString("s"), QString("t")) << "POST"
        << "/comments/reply" << L {"id_comment", "uid_section"} << Body::Json << L {"text"} << none;
    QTest::newRow("CommentCreateAttachmentAPI")
        << call<CommentCreateAttachmentAPI>(m_video) << "POST"
        << "/comments/create-attachments" << none << Body::Multipart << L {"files[]"} << none;
    QTest::newRow("CommentReadAPI")
        << call<CommentReadAPI>(401) << "PUT"
        << "/events/read-by-comment" << none << Body::Json << L {"id_comment"} << none;
    QTest::newRow("UnreadTicketCommentsAPI")
        << made<UnreadTicketCommentsAPI>(Globals::instance().tickets()) << "GET"
        << "/issues/with-unread-events" << paging << Body::None << none << none;
    QTest::newRow("NewEventAPI") << call<NewEventAPI>() << "GET"
                                 << "/events/counts-by-project-unread" << none << Body::None << none
                                 << L {"countChanged(int)"};
}

void TestRequestCatalogue::wire()
{
    QFETCH(Start, start);
    QFETCH(QString, verb);
    QFETCH(QString, path);
    QFETCH(QStringList, query);
    QFETCH(Body, bodyType);
    QFETCH(QStringList, body);
    QFETCH(QStringList, ownSignals);

    QObject parent;
    BaseAPI *api = start(&parent);
    Outcome outcome(api);
    QVERIFY(outcome.wait());
    QCOMPARE(outcome.finished.count(), 1);

    const QJsonObject request = lastRequest(m_service);
    QCOMPARE(request.value("method").toString(), verb);
    QCOMPARE(request.value("path").toString(), path);
    QCOMPARE(queryKeys(request), query);
    const QByteArray contentType = FakeService::header(request, "Content-Type");
    switch (bodyType) {
    case Body::None:
        QVERIFY(contentType.isNull());
        QVERIFY(request.value("body").toString().isEmpty());
        break;
    case Body::Json: {
        QCOMPARE(contentType, QByteArray("application/json"));
        QStringList keys = jsonBody(request).keys();
        keys.sort();
        QCOMPARE(keys, body);
        break;
    }
    case Body::Multipart:
        QVERIFY(contentType.startsWith("multipart/form-data; boundary="));
        QCOMPARE(partNames(request), body);
        break;
    }

    const QMetaObject *meta = api->metaObject();
    QCOMPARE(QString::fromLatin1(meta->className()), QString::fromLatin1(QTest::currentDataTag()));
    QCOMPARE(ownMethods(meta, QMetaMethod::Signal), ownSignals);
    QCOMPARE(ownMethods(meta, QMetaMethod::Slot), QStringList());
}

QTEST_MAIN(TestRequestCatalogue)
#include "tst_requestcatalogue.moc"
