#include "desktopopener.h"

#include "core/userenvironment.h"

#include <QDebug>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrlQuery>

namespace {

const char *const kSchemes[] = {"http", "https", "mailto", "file"};

} // namespace

QUrl mailSafeUrl(const QUrl &url)
{
    if (url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) != 0)
        return url;
    QUrl safe;
    safe.setScheme(QStringLiteral("mailto"));
    safe.setPath(url.path(QUrl::FullyDecoded), QUrl::DecodedMode);
    const QUrlQuery fields(url);
    for (const auto &field : fields.queryItems(QUrl::FullyDecoded)) {
        if (field.first.compare(QLatin1String("subject"), Qt::CaseInsensitive) == 0) {
            safe.setQuery(QStringLiteral("subject=")
                              + QString::fromLatin1(QUrl::toPercentEncoding(field.second)),
                          QUrl::StrictMode);
            break;
        }
    }
    return safe;
}

bool openInDesktop(const QUrl &url)
{
    return QDesktopServices::openUrl(mailSafeUrl(url));
}

DesktopOpener::DesktopOpener(QString opener, QObject *parent)
    : QObject(parent)
    , m_opener(std::move(opener))
{ }

DesktopOpener::~DesktopOpener()
{
    if (!m_installed)
        return;
    for (const char *scheme : kSchemes)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void DesktopOpener::install()
{
    if (!QFileInfo(m_opener).isExecutable()) {
        qWarning().noquote() << "DesktopOpener: no" << m_opener
                             << "; links open through the desktop services";
        return;
    }
    for (const char *scheme : kSchemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    m_installed = true;
}

void DesktopOpener::open(const QUrl &url)
{
    start(url);
}

bool DesktopOpener::start(const QUrl &url) const
{
    const QUrl target = mailSafeUrl(url);
    QProcess process;
    process.setProgram(m_opener);
    process.setArguments({QString::fromLatin1(target.toEncoded())});
    process.setProcessEnvironment(userEnvironment());
    process.setStandardInputFile(QProcess::nullDevice());
    if (process.startDetached())
        return true;
    qWarning().noquote() << "DesktopOpener: cannot start" << m_opener << "for a" << target.scheme()
                         << "link";
    return false;
}
