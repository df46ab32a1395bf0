// The gallery's list of the user's screenshots and videos on the service
// ("draw-screens/index") as the request parses it and the gallery and the
// screenshot strip use it: the entries kept, and the thumbnail addresses
// that carry the access token.
// - a kept entry's id is a decimal number, so the file named after it stays
//   in its cache folder;
// - the token goes only to the service's own https host, and adding it
//   never changes the host an address names.
//
// Input: the reply body, as the request reads it (on its worker thread).

#include "fuzzapp.h"
#include "fuzzlog.h"

#include "api/getdrawimageapi.h"
#include "api/serviceconstants.h"
#include "gallery/cachethumbnails.h"
#include "gallery/galleryitems.h"

#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const QString kToken = QStringLiteral("tok+/=&?#en");
const QString kService = QStringLiteral("https://127.0.0.1:8443/api/v2");

using FuzzLog::fail;

bool isDecimal(const QString &id)
{
    if (id.isEmpty())
        return false;
    for (const QChar c : id) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

void checkAddress(const QString &url)
{
    const QString address = CacheThumbnails::withToken(url, kToken);
    // As the downloads read it.
    const QUrl read(address);
    const QUrl written(url, QUrl::TolerantMode);
    if (address != url && read.host() != written.host())
        fail("the token moved the address to another host", url + QStringLiteral(" -> ") + address);
    const bool carries = address.contains(QString::fromLatin1(QUrl::toPercentEncoding(kToken)))
        || read.query(QUrl::FullyDecoded).contains(kToken);
    if (carries
        && (read.scheme() != QLatin1String("https")
            || read.host().compare(QUrl(kService).host(), Qt::CaseInsensitive) != 0))
        fail("the token goes to another host", address);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzApp::startApp();
    Service::setApiBaseUrl(kService);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QString error;
    const QList<DrawImg> entries = GetDrawImageAPI::readEntries(
        QByteArray(reinterpret_cast<const char *>(data), int(size)), &error);
    for (const DrawImg &entry : GalleryItems::usableEntries(entries)) {
        if (!isDecimal(entry.id))
            fail("entry id is no decimal number", entry.id);
        checkAddress(entry.url);
    }
    return 0;
}
