// Replies of the service as the request layer takes them from the network:
// the headers and body of a successful reply through each request's own
// parser, and the body of a failed one through its error handling.
//
// Input: one byte that picks the request, one that picks the HTTP status,
// then "Name: value" header lines up to an empty line, then the body. An
// input without an empty line is all body.

#include "fuzzapp.h"
#include "fuzzinput.h"

#include "api/forgotpasswordapi.h"
#include "api/getdrawimageapi.h"
#include "api/loginapi.h"
#include "api/shareimageapi.h"
#include "api/sharevideoapi.h"
#include "core/globals.h"
#include "entities/comment.h"
#include "entities/entitycollection.h"
#include "entities/requests/appinitapi.h"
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
#include "entities/requests/timersaggregateapi.h"
#include "entities/requests/unreadticketcommentsapi.h"
#include "entities/requests/userapi.h"
#include "entities/requests/userforeignapi.h"
#include "entities/requests/usersbyprojectapi.h"
#include "entities/requests/usersprofileapi.h"
#include "tracking/requests/issuesstatsapi.h"
#include "tracking/requests/screenshotcreateapi.h"
#include "tracking/requests/timerchangeapi.h"
#include "tracking/requests/timerchangeendapi.h"
#include "tracking/requests/timercreateapi.h"
#include "tracking/screenshot.h"
#include "tracking/timer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkReply>
#include <QPixmap>
#include <QSettings>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The task id the requests name; the hub holds a task of that id, so the
// replies that refill the shared task reach it.
constexpr int kTaskId = 7;
// The project the hub holds, so that per-project counts find it.
constexpr int kProjectId = 201;

struct Status
{
    int http; // 0: no HTTP status (the connection failed)
    QNetworkReply::NetworkError error;
};

const Status kStatuses[] = {
    {200, QNetworkReply::NoError},
    {400, QNetworkReply::ProtocolInvalidOperationError},
    {401, QNetworkReply::AuthenticationRequiredError},
    {403, QNetworkReply::ContentAccessDenied},
    {404, QNetworkReply::ContentNotFoundError},
    {405, QNetworkReply::ContentOperationNotPermittedError},
    {410, QNetworkReply::ContentGoneError},
    {417, QNetworkReply::UnknownContentError},
    {422, QNetworkReply::UnknownContentError},
    {500, QNetworkReply::InternalServerError},
    {503, QNetworkReply::ServiceUnavailableError},
    {0, QNetworkReply::ConnectionRefusedError},
};

// A finished reply with a status, headers and a body, delivered the way the
// network layer delivers one: errorOccurred for a failure, then finished.
class FuzzReply : public QNetworkReply
{
public:
    FuzzReply(const Status &status, const QByteArray &head, const QByteArray &body);

    void deliver();
    void abort() override { }
    qint64 bytesAvailable() const override;
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;

private:
    Status m_status;
    QByteArray m_body;
    qint64 m_offset = 0;
};

FuzzReply::FuzzReply(const Status &status, const QByteArray &head, const QByteArray &body)
    : m_status(status)
    , m_body(body)
{
    setUrl(QUrl(QStringLiteral("https://127.0.0.1/api")));
    if (status.http)
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status.http);
    for (const QByteArray &line : head.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon > 0)
            setRawHeader(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
    open(QIODevice::ReadOnly);
}

void FuzzReply::deliver()
{
    if (m_status.error != NoError) {
        setError(m_status.error, QStringLiteral("fuzz reply failed"));
        emit errorOccurred(m_status.error);
    }
    setFinished(true);
    emit finished();
}

qint64 FuzzReply::bytesAvailable() const
{
    return m_body.size() - m_offset + QNetworkReply::bytesAvailable();
}

qint64 FuzzReply::readData(char *data, qint64 maxSize)
{
    const qint64 n = qMin(maxSize, qint64(m_body.size()) - m_offset);
    if (n <= 0)
        return -1; // finished: nothing more will come
    memcpy(data, m_body.constData() + m_offset, size_t(n));
    m_offset += n;
    return n;
}

// A request whose call is answered by the reply it is given instead of the
// network; everything from the reply on runs as in the program.
template<typename Api> class Probe : public Api
{
public:
    using Api::Api;

    void answer(FuzzReply *reply)
    {
        m_reply = reply;
        this->BaseAPI::sendRequest();
        reply->deliver();
    }

protected:
    QNetworkReply *sendNetworkRequest() override { return m_reply; }

private:
    FuzzReply *m_reply = nullptr;
};

using Call = std::function<void(FuzzReply *)>;

// Makes the request (with the constructor's arguments), sets its parameters
// as a caller does, answers it.
template<typename Api, typename... Args>
Call call(std::function<void(Api &)> setParams, Args... args)
{
    return [setParams, args...](FuzzReply *reply) {
        auto api = std::make_unique<Probe<Api>>(args...);
        setParams(*api);
        api->answer(reply);
    };
}

// The same for a request that fills a collection it is given: a fresh one
// of the factory's kind for each reply; after reads what the caller reads
// from the request once it has parsed.
template<typename Api>
Call callOn(EntityCollection::Factory factory, std::function<void(Api &)> setParams,
            std::function<void(Api &)> after = {})
{
    return [factory, setParams, after](FuzzReply *reply) {
        EntityCollection collection(factory);
        auto api = std::make_unique<Probe<Api>>(&collection);
        setParams(*api);
        api->answer(reply);
        if (after)
            after(*api);
    };
}

template<typename Api> void noParams(Api &)
{ }

// The start-up data and sign-in replies remember the companies of each user
// in a settings group named after the user's e-mail address. The program
// meets a handful of users; the fuzzer meets a new one with nearly every
// input, and parsing and rewriting an ever larger settings file slowed a
// long run to a few hundred inputs a second. Those replies start from an
// empty store.
Call withEmptySettings(Call answer)
{
    return [answer](FuzzReply *reply) {
        QSettings().clear();
        answer(reply);
    };
}

const QDateTime kSince = QDateTime::fromSecsSinceEpoch(1709251200, Qt::UTC); // 2024-03-01

const std::vector<Call> &calls()
{
    static const std::vector<Call> all {
        call<TicketInfoAPI>([](auto &a) { a.setParams(12); }),
        call<TicketWatchersAPI>([](auto &a) { a.setParams(kTaskId, {1}, {2}); }),
        call<TicketStatusAPI>([](auto &a) { a.setParams(kTaskId, QStringLiteral("closed")); }),
        call<TicketChangeStaredAPI>([](auto &a) { a.setParams(kTaskId, true); }),
        call<TicketChangePriorityAPI>([](auto &a) { a.setParams(kTaskId, 3); }),
        call<TicketChangeNameAPI>([](auto &a) { a.setParams(kTaskId, QStringLiteral("n")); }),
        call<TicketChangeBugAPI>([](auto &a) { a.setParams(kTaskId, true); }),
        call<TicketChangeCategoryAPI>([](auto &a) { a.setParams(kTaskId, 2); }),
        call<TicketAssignAPI>([](auto &a) { a.setParams(kTaskId, 3); }),
        call<TicketChangeBlockAPI>([](auto &a) { a.setParams(kTaskId, true); }),
        call<TicketDueOnAPI>([](auto &a) { a.setParams(kTaskId, QStringLiteral("2024-05-01")); }),
        call<TicketCategoryAPI>([](auto &a) { a.setParams(1, false); }),
        call<TicketCategoryPostAPI>([](auto &a) { a.setParams(1, QStringLiteral("c")); }),
        call<TicketChangeStaredCommentAPI>(
            [](auto &a) { a.setParams(5, QStringLiteral("s"), true); }),
        call<GetDrawImageAPI>([](auto &a) { a.setParams(5); }),
        call<ShareImageAPI>([](auto &a) { a.setParams(QStringLiteral("a.jpg"), QPixmap()); }),
        call<ShareVideoAPI>([](auto &a) { a.setParams(QStringLiteral("/nonexistent.mp4")); }),
        call<CategoriesPutAPI>([](auto &a) { a.setParams(2, QStringLiteral("c"), 1); }),
        withEmptySettings(call<AppInitAPI>(noParams<AppInitAPI>)),
        withEmptySettings(call<LoginAPI>(
            [](auto &a) { a.setParams(QStringLiteral("a@b.c"), QStringLiteral("p")); })),
        call<UserAPI>(noParams<UserAPI>, 101),
        call<UserForeignAPI>(noParams<UserForeignAPI>, 102),
        call<UsersByProjectAPI>([](auto &a) { a.setParams(201); }),
        call<UsersProfileAPI>(noParams<UsersProfileAPI>),
        call<TimerCreateAPI>([](auto &a) {
            const QDateTime start = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
            a.setParams(start, start.addSecs(60), kTaskId, 201, QStringLiteral("n"), false);
        }),
        call<TimerChangeAPI>([](auto &a) { a.setNote(QStringLiteral("n"), 5); }),
        call<TimerChangeEndAPI>(
            [](auto &a) { a.setParams(QDateTime::fromSecsSinceEpoch(1700000060, Qt::UTC), 5); }),
        call<ScreenshotCreateAPI>([](auto &a) { a.setParams(5, Screenshot()); }),
        call<ForgotPasswordAPI>([](auto &a) { a.setParams(QStringLiteral("a@b.c")); }),
        callOn<CommentsAPI>(newComment, [](auto &a) { a.setParams(8); }),
        callOn<CommentsAPI>(newComment, [](auto &a) { a.setParams(QStringLiteral("h691")); }),
        callOn<CommentGetAPI>(newComment, [](auto &a) { a.setParams(401); }),
        call<CommentCreateAPI>([](auto &a) { a.setParams(kTaskId, QStringLiteral("t")); }),
        call<CommentReplyAPI>(
            [](auto &a) { a.setParams(kTaskId, 401, QStringLiteral("s1"), QStringLiteral("t")); }),
        call<CommentCreateAttachmentAPI>(
            [](auto &a) { a.setParams(QStringLiteral("a.txt"), QByteArray("a")); }),
        call<CommentReadAPI>([](auto &a) { a.setParams(401); }),
        call<NewEventAPI>(noParams<NewEventAPI>),
        [](FuzzReply *reply) {
            Probe<UnreadTicketCommentsAPI> api(Globals::instance().tickets());
            api.answer(reply);
        },
        callOn<IssuesStatsAPI>(newTimer, [](auto &a) { a.setParams({}); }),
        [](FuzzReply *reply) {
            Probe<TimersAggregateAPI> api;
            api.answer(reply);
            api.spentByDate(kSince);
            api.spentBugsByDate(kSince);
        },
    };
    return all;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzApp::startApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The same shared task before every input, whatever the last one did.
    Globals::instance().tickets()->setFromJsonArray(
        QJsonArray {QJsonObject {{QStringLiteral("id"), kTaskId}}});
    Globals::instance().projects()->setFromJsonArray(
        QJsonArray {QJsonObject {{QStringLiteral("id"), kProjectId}}});

    FuzzInput input(data, size);
    const Call &answer = calls()[size_t(input.pick(int(calls().size())))];
    const Status &status = kStatuses[input.pick(int(std::size(kStatuses)))];
    QByteArray body = input.rest();
    QByteArray head;
    const int end = body.indexOf("\n\n");
    if (end >= 0) {
        head = body.left(end);
        body.remove(0, end + 2);
    }
    answer(new FuzzReply(status, head, body)); // deleted later, as the layer does
    FuzzApp::settle();
    return 0;
}
