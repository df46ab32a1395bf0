#include "htmllinks.h"

#include "platform/html/safetextdocument.h"

#include <QRegularExpression>

namespace {

const QRegularExpression &linkPattern()
{
    static const QRegularExpression re(
        QStringLiteral("<a(?: class=['\"](?<class>.*?)['\"]| href=['\"](?<url>.*?)['\"]|"
                       " .*?=['\"].*?['\"])*>(?<text>.*?)<\\/a>"),
        QRegularExpression::MultilineOption);
    return re;
}

int plainTextLength(const QString &html)
{
    return html::SafeTextDocument::plainText(html).size();
}

} // namespace

HtmlLinkPositions splitHtmlLinks(const QString &html)
{
    HtmlLinkPositions links;
    for (auto it = linkPattern().globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        CachedText link;
        link.url = m.captured(QStringLiteral("url"));
        link.text = m.captured(QStringLiteral("text"));
        link.hasClass = !m.captured(QStringLiteral("class")).isEmpty();
        links.insert(plainTextLength(html.left(m.capturedStart())), link);
    }
    return links;
}
