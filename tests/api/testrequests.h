#pragma once

#include "api/deletewithbodyapi.h"
#include "api/getapi.h"
#include "api/postapi.h"
#include "api/putapi.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

// Small request classes of each verb for the tests of the request layer.
// Each sends to "<api base>/<path>" and keeps the body of a successful reply.

// The request "<api base>/<path>" with a JSON content type when json is set.
QNetworkRequest testRequest(const QString &path, const QUrlQuery &query, bool json);

// Asks for pages through addQuery and adds a "tag" item set by setParams.
class TestGet : public GetAPI
{
    Q_OBJECT

public:
    explicit TestGet(const QString &path, QObject *parent = nullptr);

    void setParams(const QString &tag) { m_tag = tag; }
    QByteArray replyBody;
    // The order in which the steps of a successful reply ran.
    QStringList steps;

protected:
    QNetworkRequest request() override;
    void readHeaders(QNetworkReply *reply) override;
    void parse(const QByteArray &body) override;

private:
    QString m_path;
    QString m_tag;
};

// Sends payload as its JSON body and keeps the reply's body.
template<class Verb> class TestBodyRequest : public Verb
{
public:
    explicit TestBodyRequest(const QString &path, QObject *parent = nullptr)
        : Verb(parent)
        , m_path(path)
    { }
    QByteArray payload;
    QByteArray replyBody;

protected:
    QNetworkRequest request() override { return testRequest(m_path, QUrlQuery(), true); }
    void parse(const QByteArray &body) override { replyBody = body; }
    QByteArray body() override { return payload; }

private:
    QString m_path;
};

using TestPost = TestBodyRequest<PostAPI>;
using TestPut = TestBodyRequest<PutAPI>;
using TestDelete = TestBodyRequest<DeleteWithBodyAPI>;
