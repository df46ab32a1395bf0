#include "api/downloader.h"
#include "api/enqueueapirequest.h"
#include "entities/comment.h"
#include "entities/commentfile.h"
#include "entities/entitycollection.h"
#include "entities/requests/commentcreateapi.h"
#include "entities/requests/commentcreateattachmentapi.h"
#include "entities/requests/commentgetapi.h"
#include "entities/requests/commentreadapi.h"
#include "entities/requests/commentreplyapi.h"
#include "entities/requests/commentsapi.h"
#include "entities/requests/unreadticketcommentsapi.h"
#include "logcapture.h"
#include "servicecall.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace servicecall;

namespace {

// The share hash of the seeded help texts: every character of it needs
// encoding in a query.
const QString kHelpHash = QStringLiteral("help+7f/Q=1&x");

template<typename Api, typename... Args> Start start(Args... args)
{
    return [=](QObject *parent) {
        auto *api = new Api(parent);
        enqueueApiRequest(api, args...);
        return api;
    };
}

// For the classes that fill a collection: one of comments, made with parent.
template<typename Api, typename... Args> Start startOn(Args... args)
{
    return [=](QObject *parent) {
        auto *api = new Api(new EntityCollection(newComment, parent), parent);
        enqueueApiRequest(api, args...);
        return api;
    };
}

QJsonArray comments(std::initializer_list<int> ids)
{
    QJsonArray array;
    for (int id : ids)
        array.append(QJsonObject {{"id", id}, {"text", QString("comment %1").arg(id)}});
    return array;
}

QList<int> ids(const EntityCollection &collection)
{
    QList<int> result;
    for (const EntityBase *entity : collection.constList())
        result.append(entity->id());
    return result;
}

QByteArray pngBytes()
{
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The signals a comment collection sent, one text per signal.
struct CollectionLog
{
    explicit CollectionLog(EntityCollection *collection)
    {
        QObject::connect(collection, &EntityCollection::beforeAllUpdated, &context,
                         [this] { events << "before"; });
        QObject::connect(collection, &EntityCollection::allUpdated, &context,
                         [this] { events << "all"; });
        QObject::connect(collection, &EntityCollection::appendNewDataBegin, &context,
                         [this](int b, int e) { events << QString("append %1-%2").arg(b).arg(e); });
        QObject::connect(collection, &EntityCollection::appendNewDataEnd, &context,
                         [this] { events << "appended"; });
        QObject::connect(collection, &EntityCollection::entityUpdated, &context,
                         [this](int row) { updatedRows.insert(row); });
    }
    QObject context;
    QStringList events;
    QSet<int> updatedRows;
};

} // namespace

// The comment calls against the fake service: what goes out (paths, queries,
// bodies, multipart parts), how replies fill the comment collection
// (replace, append, one comment refilled in its row), and what a failed or
// unreadable reply leaves.
class TestCommentRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void sent_data();
    void sent();
    void listReplacesThenAppends();
    void listStarCountBeforeChange();
    void listFailures_data();
    void listFailures();
    void shareHashServesOneAnsweredCall();
    void shareHashHiddenInLogs();
    void fetchOne_data();
    void fetchOne();
    void createdId();
    void replyAndRead();
    void attachment_data();
    void attachment();
    void attachmentReply();
    void sentPictureComesBack();
    void unreadableAttachment_data();
    void unreadableAttachment();
    void changedAttachment_data();
    void changedAttachment();
    void attachmentIsNotWaitedFor();
    void attachmentShrinksWhileSent();

private:
    // Waits for the end of count calls of api.
    bool finish(BaseAPI *api, int count = 1);

    FakeService m_service;
    QObject *m_parent = nullptr;
    EntityCollection *m_comments = nullptr;
    QTemporaryDir m_dir;
};

void TestCommentRequests::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestCommentRequests::init()
{
    m_service = FakeService();
    QVERIFY2(open(m_service), qPrintable(m_service.errorString()));
    delete m_parent;
    m_parent = new QObject(this);
    m_comments = new EntityCollection(newComment, m_parent);
}

bool TestCommentRequests::finish(BaseAPI *api, int count)
{
    Outcome outcome(api);
    return outcome.wait(count);
}

void TestCommentRequests::sent_data()
{
    QTest::addColumn<Start>("start");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("create") << start<CommentCreateAPI>(301, QString("Hello")) << "POST"
                            << "/comments/create"
                            << "id_issue=301" << QByteArray(R"({"text": "Hello"})");
    QTest::newRow("reply") << start<CommentReplyAPI>(301, 401, QString(), QString("Thanks"))
                           << "POST"
                           << "/comments/reply"
                           << "id_comment=401" << QByteArray(R"({"text": "Thanks"})");
    QTest::newRow("reply to a section")
        << start<CommentReplyAPI>(301, 402, QString("sec a/b"), QString("Yes")) << "POST"
        << "/comments/reply"
        << "id_comment=402&uid_section=sec%20a%2Fb" << QByteArray(R"({"text": "Yes"})");
    QTest::newRow("read") << start<CommentReadAPI>(401) << "PUT"
                          << "/events/read-by-comment"
                          << "" << QByteArray(R"({"id_comment": "401"})");
    QTest::newRow("get") << startOn<CommentGetAPI>(401) << "GET"
                         << "/comments/401"
                         << "per-page=1000&page=1" << QByteArray();
    QTest::newRow("list by number") << startOn<CommentsAPI>(42) << "GET"
                                    << "/comments/index"
                                    << "per-page=1000&page=1&number=42" << QByteArray();
    QTest::newRow("list shared") << startOn<CommentsAPI>(kHelpHash) << "GET"
                                 << "/comments/shared"
                                 << "per-page=1000&page=1&hash=help%2B7f%2FQ%3D1%26x"
                                 << QByteArray();
    QTest::newRow("task unread counts") << Start([](QObject *parent) {
        auto *api = new UnreadTicketCommentsAPI(Globals::instance().tickets(), parent);
        api->enqueue();
        return api;
    }) << "GET"
                                        << "/issues/with-unread-events"
                                        << "per-page=1000&page=1" << QByteArray();
}

void TestCommentRequests::sent()
{
    QFETCH(Start, start);
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, query);
    QFETCH(QByteArray, body);

    BaseAPI *api = start(m_parent);
    Outcome outcome(api);
    QVERIFY(outcome.wait());
    QCOMPARE(outcome.finished.count(), 1); // the service took it as it is
    const QString mismatch = sentMismatch(lastRequest(m_service), method, path, query, body);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void TestCommentRequests::listReplacesThenAppends()
{
    auto *api = new CommentsAPI(m_comments, m_parent);
    api->setPerPage(10);
    QSignalSpy stars(api, &CommentsAPI::countCommentsStar);
    CollectionLog log(m_comments);

    // Task 8 has 25 comments: page 1 replaces, pages 2 and 3 append.
    enqueueApiRequest(api, 8);
    QVERIFY(finish(api));
    QCOMPARE(log.events, QStringList({"before", "all"}));
    QCOMPARE(m_comments->constList().size(), 10);
    QVERIFY(api->hasNextPage());

    api->sendNextPage();
    QVERIFY(finish(api));
    api->sendNextPage();
    QVERIFY(finish(api));
    QCOMPARE(
        log.events,
        QStringList({"before", "all", "append 10-19", "appended", "append 20-24", "appended"}));
    QList<int> expected;
    for (int id = 410; id < 435; ++id)
        expected.append(id);
    QCOMPARE(ids(*m_comments), expected);
    QCOMPARE(api->hasNextPage(), false);
    // Every fifth comment has one starred section.
    QCOMPARE(stars.count(), 3);
    QCOMPARE(stars.at(0).first().toInt(), 2);
    QCOMPARE(stars.at(1).first().toInt(), 2);
    QCOMPARE(stars.at(2).first().toInt(), 1);
    const QStringList pages {"per-page=10&page=1&number=8", "per-page=10&page=2&number=8",
                             "per-page=10&page=3&number=8"};
    const QJsonArray requests = m_service.requests();
    QCOMPARE(requests.size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(requests.at(i).toObject().value("query").toString(), pages.at(i));

    // Another task's comments start at its page 1 and replace the list.
    log.events.clear();
    enqueueApiRequest(api, 7);
    QVERIFY(finish(api));
    QCOMPARE(lastRequest(m_service).value("query").toString(),
             QString("per-page=10&page=1&number=7"));
    QCOMPARE(log.events, QStringList({"before", "all"}));
    QCOMPARE(ids(*m_comments), QList<int>({401, 402}));
    auto *second = qobject_cast<Comment *>(m_comments->entityAt(1));
    QCOMPARE(second->commentFiles()->constList().size(), 2);
    QVERIFY(second->hasSection("sec-b"));
    QCOMPARE(second->depth(), 2);
}

void TestCommentRequests::listStarCountBeforeChange()
{
    m_comments->setFromJsonArray(comments({1}));
    const QJsonArray reply {
        QJsonObject {{"id", 11}, {"sections", QJsonArray {"a", "b"}}},
        QJsonObject {{"id", 12}, {"sections", QJsonArray {}}},
        QJsonObject {{"id", 13}, {"sections", QJsonArray {"c"}}},
    };
    m_service.script(servicecall::reply("/comments/index", 200, QJsonObject {{"comments", reply}}));

    auto *api = new CommentsAPI(m_comments, m_parent);
    QList<int> counts;
    QList<int> sizesAtSignal;
    connect(api, &CommentsAPI::countCommentsStar, this, [&](int count) {
        counts.append(count);
        sizesAtSignal.append(m_comments->constList().size());
    });
    enqueueApiRequest(api, 7);
    QVERIFY(finish(api));
    QCOMPARE(counts, QList<int>({3}));
    QCOMPARE(sizesAtSignal, QList<int>({1})); // the old list was still shown
    QCOMPARE(ids(*m_comments), QList<int>({11, 12, 13}));
}

void TestCommentRequests::listFailures_data()
{
    QTest::addColumn<QJsonObject>("scripted");
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<bool>("failed");

    QTest::newRow("not JSON") << htmlReply("/comments/index", 200) << QList<int>({0}) << false;
    QTest::newRow("server error") << reply("/comments/index", 500,
                                           QJsonObject {{"message", "down"}})
                                  << QList<int>() << true;
}

void TestCommentRequests::listFailures()
{
    QFETCH(QJsonObject, scripted);
    QFETCH(QList<int>, counts);
    QFETCH(bool, failed);

    m_comments->setFromJsonArray(comments({1, 2}));
    m_service.script(scripted);
    auto *api = new CommentsAPI(m_comments, m_parent);
    QSignalSpy stars(api, &CommentsAPI::countCommentsStar);
    Outcome outcome(api);
    CollectionLog log(m_comments);
    enqueueApiRequest(api, 7);
    QVERIFY(outcome.wait());
    QCOMPARE(outcome.error.count(), failed ? 1 : 0);
    QList<int> emitted;
    for (const auto &arguments : stars)
        emitted.append(arguments.first().toInt());
    QCOMPARE(emitted, counts);
    QCOMPARE(log.events, QStringList());
    QCOMPARE(ids(*m_comments), QList<int>({1, 2}));
}

void TestCommentRequests::shareHashServesOneAnsweredCall()
{
    auto *api = new CommentsAPI(m_comments, m_parent);
    enqueueApiRequest(api, kHelpHash);
    QVERIFY(finish(api));
    QCOMPARE(ids(*m_comments), QList<int>({460, 461, 462}));
    QCOMPARE(qobject_cast<Comment *>(m_comments->entityAt(0))->type(), int(Comment::System));
    // The service matched the hash: it arrived as the text it is.
    QCOMPARE(lastRequest(m_service).value("path").toString(), QString("/comments/shared"));

    // Answered: the next call lists by the number again (none set: 0).
    api->enqueue();
    QVERIFY(finish(api));
    QCOMPARE(lastRequest(m_service).value("path").toString(), QString("/comments/index"));
    QCOMPARE(queryItems(lastRequest(m_service)).last(), qMakePair(QString("number"), QString("0")));

    // A failed call keeps the hash for the next one.
    m_service.script(reply("/comments/shared", 500, QJsonObject {{"message", "down"}}));
    Outcome outcome(api);
    enqueueApiRequest(api, kHelpHash);
    QVERIFY(outcome.wait());
    QCOMPARE(outcome.error.count(), 1);
    api->enqueue();
    QVERIFY(outcome.wait(2));
    QCOMPARE(outcome.finished.count(), 1);
    QCOMPARE(lastRequest(m_service).value("path").toString(), QString("/comments/shared"));

    // Then a number goes back to the task's list.
    enqueueApiRequest(api, 7);
    QVERIFY(outcome.wait(3));
    QCOMPARE(lastRequest(m_service).value("path").toString(), QString("/comments/index"));
    QCOMPARE(ids(*m_comments), QList<int>({401, 402}));
}

void TestCommentRequests::shareHashHiddenInLogs()
{
    LogCapture capture;
    auto *api = new CommentsAPI(m_comments, m_parent);
    enqueueApiRequest(api, kHelpHash);
    QVERIFY(finish(api));
    QCOMPARE(m_comments->constList().size(), 3);

    const QStringList lines = capture.lines();
    QVERIFY(capture.contains("hash=(hidden)"));
    // Neither the text nor its encoded form, nor a piece of either.
    for (const QString &line : lines) {
        for (const char *piece : {"help", "Q=1", "Q%3D1", "%26x"})
            QVERIFY2(!line.contains(QLatin1String(piece)), qPrintable(line));
    }
}

void TestCommentRequests::fetchOne_data()
{
    QTest::addColumn<QJsonArray>("held");
    QTest::addColumn<int>("idComment");
    QTest::addColumn<QJsonObject>("scripted"); // empty: the service's own reply
    QTest::addColumn<QList<int>>("idsAfter");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("textOfLast");

    const QJsonObject none;
    QTest::newRow("new comment") << comments({401}) << 402 << none << QList<int>({401, 402})
                                 << QStringList({"append 1-1", "appended"})
                                 << "<p>See <a href=\"#file-901\">the mock-up</a>.</p>";
    QTest::newRow("into an empty list") << QJsonArray() << 401 << none << QList<int>({401})
                                        << QStringList({"append 0-0", "appended"}) << "Looks good.";
    // The comment answered by a reply comes back: refilled in its row.
    QTest::newRow("held already")
        << comments({401, 402, 403}) << 402
        << reply("/comments/402", 200,
                 QJsonObject {{"comment", QJsonObject {{"id", 402}, {"text", "edited"}}}})
        << QList<int>({401, 402, 403}) << QStringList() << "comment 403";
    QTest::newRow("empty comment")
        << comments({401}) << 402 << reply("/comments/402", 200, QJsonObject {{"comment", none}})
        << QList<int>({401}) << QStringList() << "comment 401";
    QTest::newRow("not JSON") << comments({401}) << 402 << htmlReply("/comments/402", 200)
                              << QList<int>({401}) << QStringList() << "comment 401";
    QTest::newRow("not found") << comments({401}) << 999 << none << QList<int>({401})
                               << QStringList() << "comment 401";
}

void TestCommentRequests::fetchOne()
{
    QFETCH(QJsonArray, held);
    QFETCH(int, idComment);
    QFETCH(QJsonObject, scripted);
    QFETCH(QList<int>, idsAfter);
    QFETCH(QStringList, events);
    QFETCH(QString, textOfLast);

    m_comments->setFromJsonArray(held);
    const QVector<EntityBase *> before = m_comments->constList();
    if (!scripted.isEmpty())
        m_service.script(scripted);
    CollectionLog log(m_comments);
    auto *api = new CommentGetAPI(m_comments, m_parent);
    enqueueApiRequest(api, idComment);
    QVERIFY(finish(api));

    QCOMPARE(ids(*m_comments), idsAfter);
    QCOMPARE(log.events, events);
    QCOMPARE(qobject_cast<Comment *>(m_comments->constList().last())->text(), textOfLast);
    for (int row = 0; row < before.size(); ++row)
        QCOMPARE(m_comments->entityAt(row), before.at(row)); // no row replaced or moved
    const int refilled = m_comments->indexById(idComment);
    if (events.isEmpty() && refilled >= 0 && !scripted.value("json").toObject().isEmpty()) {
        QCOMPARE(log.updatedRows, QSet<int>({refilled}));
        QCOMPARE(qobject_cast<Comment *>(m_comments->entityAt(refilled))->text(),
                 QString("edited"));
    } else {
        QCOMPARE(log.updatedRows, QSet<int>());
    }
}

void TestCommentRequests::createdId()
{
    auto *api = new CommentCreateAPI(m_parent);
    QCOMPARE(api->idComment(), -1);
    Outcome outcome(api);
    enqueueApiRequest(api, 301, QString("<p>New</p>"));
    QVERIFY(outcome.wait());
    const int created = api->idComment();
    QVERIFY(created > 1000);
    QCOMPARE(api->idIssue(), 301);
    bool stored = false;
    for (const QJsonValue &c : m_service.data().value("comments").toArray())
        stored |= c["id"].toInt() == created && c["text"].toString() == "<p>New</p>"
            && c["id_issue"].toInt() == 301;
    QVERIFY(stored);

    // A reply that is not JSON keeps the id; one without "comment" gives 0.
    m_service.script(htmlReply("/comments/create", 200));
    enqueueApiRequest(api, 301, QString("again"));
    QVERIFY(outcome.wait(2));
    QCOMPARE(api->idComment(), created);
    m_service.script(reply("/comments/create", 200, QJsonObject {{"ok", true}}));
    enqueueApiRequest(api, 302, QString("again"));
    QVERIFY(outcome.wait(3));
    QCOMPARE(api->idComment(), 0);
    QCOMPARE(api->idIssue(), 302);
}

void TestCommentRequests::replyAndRead()
{
    auto *reply = new CommentReplyAPI(m_parent);
    enqueueApiRequest(reply, 301, 402, QString("sec-a"), QString("Agreed"));
    QVERIFY(finish(reply));
    QCOMPARE(reply->idIssue(), 301);
    QCOMPARE(reply->idComment(), 402);
    const QJsonObject added = m_service.data().value("comments").toArray().last().toObject();
    QCOMPARE(added.value("reply_to").toInt(), 402);
    QCOMPARE(added.value("uid_section").toString(), QString("sec-a"));
    QCOMPARE(added.value("depth").toInt(), 3);

    auto *read = new CommentReadAPI(m_parent);
    Outcome outcome(read);
    enqueueApiRequest(read, 401);
    QVERIFY(outcome.wait());
    QCOMPARE(outcome.finished.count(), 1);
    const QJsonObject stored = m_service.data().value("stored").toObject();
    QCOMPARE(stored.value("readComments").toArray(), QJsonArray({401}));
}

void TestCommentRequests::attachment_data()
{
    QTest::addColumn<QString>("fileName"); // in the test folder; empty: PNG bytes
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QByteArray>("disposition");
    QTest::addColumn<QByteArray>("type");

    QTest::newRow("PNG bytes") << QString() << pngBytes()
                               << QByteArray(
                                      R"(form-data; name="files[]"; filename="screenshot.png")")
                               << QByteArray("image/png");
    QTest::newRow("text file") << "a.txt" << QByteArray("hello\n")
                               << QByteArray(R"(form-data; name="files[]"; filename="a.txt")")
                               << QByteArray("text/plain");
    QTest::newRow("quote and line break in the name")
        << "we\"ird\nname.txt" << QByteArray("x")
        << QByteArray(R"(form-data; name="files[]"; filename="we%22ird%0Aname.txt")")
        << QByteArray("text/plain");
    QTest::newRow("picture file") << "photo.png" << pngBytes()
                                  << QByteArray(
                                         R"(form-data; name="files[]"; filename="photo.png")")
                                  << QByteArray("image/png");
}

void TestCommentRequests::attachment()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, contents);
    QFETCH(QByteArray, disposition);
    QFETCH(QByteArray, type);

    auto *api = new CommentCreateAttachmentAPI(m_parent);
    Outcome outcome(api);
    if (fileName.isEmpty()) {
        enqueueApiRequest(api, QString("clip.jpg"), contents);
    } else {
        const QString path = m_dir.filePath(fileName);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size());
        file.close();
        enqueueApiRequest(api, path);
    }
    QVERIFY(outcome.wait());
    QCOMPARE(outcome.finished.count(), 1);

    const QJsonObject request = lastRequest(m_service);
    QCOMPARE(request.value("path").toString(), QString("/comments/create-attachments"));
    QVERIFY(FakeService::header(request, "Content-Type").startsWith("multipart/form-data"));
    const QJsonArray uploads
        = m_service.data().value("stored").toObject().value("commentUploads").toArray();
    QCOMPARE(uploads.size(), 1);
    const QJsonArray parts = uploads.first().toArray();
    QCOMPARE(parts.size(), 1);
    const QJsonObject part = parts.first().toObject();
    const QJsonObject headers = part.value("headers").toObject();
    QCOMPARE(headers.value("content-disposition").toString().toUtf8(), disposition);
    QCOMPARE(headers.value("content-type").toString().toUtf8(), type);
    QCOMPARE(QByteArray::fromBase64(part.value("dataBase64").toString().toLatin1()), contents);
    QCOMPARE(api->replyObject().value("id").toInt(), 951);
}

void TestCommentRequests::attachmentReply()
{
    auto *api = new CommentCreateAttachmentAPI(m_parent);
    Outcome outcome(api);
    enqueueApiRequest(api, QString(), pngBytes());
    QVERIFY(outcome.wait());
    const QJsonObject record = api->replyObject();
    QCOMPARE(record.value("file_name").toString(), QString("screenshot.png"));
    QCOMPARE(record.value("base_name").toString(), QString("screenshot"));
    QVERIFY(record.value("info").toObject().value("file").toObject().contains("url"));

    // A reply without attachments leaves the record empty, also after an
    // earlier upload.
    m_service.script(
        reply("/comments/create-attachments", 200, QJsonObject {{"comment_files", QJsonArray()}}));
    enqueueApiRequest(api, QString(), pngBytes());
    QVERIFY(outcome.wait(2));
    QCOMPARE(outcome.finished.count(), 2);
    QVERIFY(api->replyObject().isEmpty());
}

// A picture pasted into a comment is uploaded first and named in the text by
// its id: the comment comes back listing it among its files (the row that
// shows the picture finds it there), and the picture's address serves the
// uploaded bytes.
void TestCommentRequests::sentPictureComesBack()
{
    auto *upload = new CommentCreateAttachmentAPI(m_parent);
    Outcome uploaded(upload);
    const QByteArray png = pngBytes();
    enqueueApiRequest(upload, QString(), png);
    QVERIFY(uploaded.wait());
    const QJsonObject record = upload->replyObject();
    const int id = record.value("id").toInt();
    const QString medium
        = record.value("info").toObject().value("medium").toObject().value("url").toString();
    QVERIFY(id > 0 && !medium.isEmpty());

    auto *create = new CommentCreateAPI(m_parent);
    Outcome created(create);
    const QString html = QString("<div>Here it is</div>\n<div class=\"bu-image-wrapper\"><img "
                                 "class=\"bu-image\" data-id=\"%1\" src=\"%2\" width=\"6\" "
                                 "height=\"4\" alt=\"Screenshot-%1\" /> </div>\n")
                             .arg(id)
                             .arg(medium);
    enqueueApiRequest(create, 303, html); // task 303 (number 3) had no comments
    QVERIFY(created.wait());
    QCOMPARE(created.finished.count(), 1);

    auto *list = new CommentsAPI(m_comments, m_parent);
    enqueueApiRequest(list, 3);
    QVERIFY(finish(list));
    QCOMPARE(m_comments->constList().size(), 1);
    auto *comment = static_cast<Comment *>(m_comments->constList().first());
    QCOMPARE(ids(*comment->commentFiles()), QList<int> {id});
    auto *file = static_cast<CommentFile *>(comment->commentFiles()->constList().first());
    QCOMPARE(file->mediumUrl(), medium);

    Downloader downloader;
    QByteArray served;
    QSignalSpy done(&downloader, &Downloader::finished);
    downloader.download(QUrl(medium), &served);
    QVERIFY(done.wait(10000));
    QCOMPARE(served, png);
}

void TestCommentRequests::unreadableAttachment_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("missing file") << m_dir.filePath("missing.txt");
    QTest::newRow("folder") << m_dir.path();
    QTest::newRow("endless device") << "/dev/zero";
}

void TestCommentRequests::unreadableAttachment()
{
    QFETCH(QString, path);
    auto *api = new CommentCreateAttachmentAPI(m_parent);
    Outcome outcome(api);
    enqueueApiRequest(api, path);
    QCOMPARE(outcome.error.count(), 1); // at once: nothing was sent
    QVERIFY(!api->isBusy());
    QCOMPARE(api->statusCode(), -2);
    QVERIFY2(api->errorMessage().contains(QDir::toNativeSeparators(path)),
             qPrintable(api->errorMessage()));
    QCOMPARE(m_service.requests().size(), 0);

    // The object stays usable.
    enqueueApiRequest(api, QString(), pngBytes());
    QVERIFY(outcome.wait(2));
    QCOMPARE(outcome.finished.count(), 1);
}

void TestCommentRequests::changedAttachment_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("shrank") << "shrink";
    QTest::newRow("grew") << "grow";
    QTest::newRow("rewritten at its size") << "rewrite";
    QTest::newRow("replaced by a FIFO") << "fifo";
}

// A file that changed between its attaching and its upload is an error, and
// nothing is sent.
void TestCommentRequests::changedAttachment()
{
    QFETCH(QString, change);
    const QString path = m_dir.filePath("notes-" + change + ".txt");
    QFile::remove(path);
    const QByteArray contents(300000, 'a');
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size());
    }
    auto *api = new CommentCreateAttachmentAPI(m_parent);
    Outcome outcome(api);
    api->setParams(path);
    QTest::qWait(20); // a later time stamp for the change
    if (change == "fifo") {
        QVERIFY(QFile::remove(path));
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    } else {
        QFile file(path);
        QVERIFY(file.open(change == "grow" ? QIODevice::Append : QIODevice::ReadWrite));
        if (change == "shrink")
            QVERIFY(file.resize(1000));
        else
            QCOMPARE(file.write(QByteArray(1000, 'b')), 1000);
    }
    api->sendRequest();
    QVERIFY(outcome.wait());
    QCOMPARE(outcome.error.count(), 1);
    QVERIFY2(api->errorMessage().contains(QDir::toNativeSeparators(path)),
             qPrintable(api->errorMessage()));
    QCOMPARE(m_service.requests().size(), 0);
}

// A FIFO nobody writes to is refused without blocking the thread; the
// writer that comes later finds nobody.
void TestCommentRequests::attachmentIsNotWaitedFor()
{
    const QString path = m_dir.filePath("fifo");
    QFile::remove(path);
    QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    // Unblocks a reader after a while, so that a blocked call shows as slow
    // rather than hanging the test.
    std::thread writer([path] {
        QThread::msleep(3000);
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    });
    auto *api = new CommentCreateAttachmentAPI(m_parent);
    Outcome outcome(api);
    QElapsedTimer clock;
    clock.start();
    enqueueApiRequest(api, path);
    const qint64 returned = clock.elapsed();
    const bool ended = outcome.wait(1, 2000);
    writer.join();
    QVERIFY2(returned < 1000, qPrintable(QString::number(returned)));
    QVERIFY(ended);
    QCOMPARE(outcome.error.count(), 1);
    QVERIFY2(api->errorMessage().contains("not a regular file"), qPrintable(api->errorMessage()));
    QCOMPARE(m_service.requests().size(), 0);
}

// The upload reads the file as it was attached, whatever happens to the
// file once the request is on its way.
void TestCommentRequests::attachmentShrinksWhileSent()
{
    const QString path = m_dir.filePath("big.bin");
    QByteArray contents(6 * 1024 * 1024, Qt::Uninitialized);
    for (int i = 0; i < contents.size(); ++i)
        contents[i] = char(i * 7 + i / 4096);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size());
    }
    auto *api = new CommentCreateAttachmentAPI(m_parent);
    Outcome outcome(api);
    connect(api, &BaseAPI::started, this, [path] { QFile(path).resize(10); });
    enqueueApiRequest(api, path);
    QVERIFY(outcome.wait(1, 30000));
    QCOMPARE(outcome.finished.count(), 1);
    QCOMPARE(QFileInfo(path).size(), 10);
    const QJsonArray uploads
        = m_service.data().value("stored").toObject().value("commentUploads").toArray();
    QCOMPARE(uploads.size(), 1);
    const QJsonObject part = uploads.first().toArray().first().toObject();
    QVERIFY(QByteArray::fromBase64(part.value("dataBase64").toString().toLatin1()) == contents);
}

QTEST_MAIN(TestCommentRequests)
#include "tst_commentrequests.moc"
