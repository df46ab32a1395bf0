// The service's answer to a shared screenshot or video
// ("draw-screens/create") as the share requests keep it, and the link
// pop-up that shows it and opens it.
// - what "Open" opens is an http or https address with a host, read from
//   the link the pop-up shows; anything else opens nothing;
// - the shared address is taken only when the reply says the file is
//   shared; an id is -1 or the reply's.
//
// Input: the reply body.

#include "fuzzapp.h"
#include "fuzzlog.h"

#include "api/sharereply.h"
#include "gallery/linkpreview.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using FuzzLog::fail;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzApp::startApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), int(size));
    ShareReply reply;
    reply.read(body);
    QString message;
    const bool isJson = ShareReply::errorMessage(body, message);
    if (!isJson && (reply.id() != -1 || !reply.link().isEmpty()))
        fail("a body that is no JSON was read", reply.link());
    if (isJson) {
        const QJsonObject object = QJsonDocument::fromJson(body).object();
        const bool shared = object.value(QStringLiteral("is_shared")).toBool(false);
        if (reply.isShared() != shared)
            fail("shared flag", QString::fromUtf8(body));
        if (!shared && reply.link() != reply.url())
            fail("shared address of a file not shared", reply.link());
        if (reply.id() != -1 && reply.id() != object.value(QStringLiteral("id")).toInt(-1))
            fail("id", QString::number(reply.id()));
    }
    const QString link = reply.link();
    const QUrl opened = LinkPreview::openableUrl(link);
    if (opened.isValid()) {
        const QString scheme = opened.scheme();
        if ((scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            || opened.host().isEmpty())
            fail("opens a link that is no web address", link);
        if (opened != QUrl(link, QUrl::StrictMode))
            fail("opens another address than the one shown", link);
    }
    return 0;
}
