#include "safehtml.h"

#include "htmldocument.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrl>

namespace html {

namespace {

const QSet<QString> &allowedTags()
{
    static const QSet<QString> tags {
        QStringLiteral("div"), QStringLiteral("p"),      QStringLiteral("span"),
        QStringLiteral("br"),  QStringLiteral("hr"),     QStringLiteral("a"),
        QStringLiteral("b"),   QStringLiteral("strong"), QStringLiteral("i"),
        QStringLiteral("em"),  QStringLiteral("u"),      QStringLiteral("s"),
        QStringLiteral("sub"), QStringLiteral("sup"),    QStringLiteral("ul"),
        QStringLiteral("ol"),  QStringLiteral("li"),     QStringLiteral("blockquote"),
        QStringLiteral("pre"), QStringLiteral("code"),
    };
    return tags;
}

bool isVoid(const QString &tag)
{
    return tag == QLatin1String("br") || tag == QLatin1String("hr");
}

// Elements whose content is code, not text.
bool dropsContent(const QString &tag)
{
    return tag == QLatin1String("script") || tag == QLatin1String("style");
}

QString escapeText(const QString &text)
{
    return text.toHtmlEscaped();
}

// The value is the parser's, references already resolved: the ampersand
// and the quote are written as references again, so that reading the output
// gives the same value (a raw "&lt;" would be read as "<").
QString escapeAttribute(const QString &value)
{
    QString out = value;
    out.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    out.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    return out;
}

void appendAttribute(QString &out, const QString &name, const QString &value)
{
    out += QLatin1Char(' ') + name + QLatin1String("=\"") + escapeAttribute(value)
        + QLatin1Char('"');
}

// The attributes that stay, in a fixed order.
QString safeAttributes(const HtmlNode &node, const QString &tag)
{
    QString out;
    static const QString plain[] = {QStringLiteral("class"), QStringLiteral("data-uid"),
                                    QStringLiteral("data-id"), QStringLiteral("contenteditable")};
    for (const QString &name : plain) {
        if (node.hasAttribute(name))
            appendAttribute(out, name, node.attribute(name));
    }
    if (node.hasAttribute(QStringLiteral("style"))) {
        const QString style = safeStyle(node.attribute(QStringLiteral("style")));
        if (!style.isEmpty())
            appendAttribute(out, QStringLiteral("style"), style);
    }
    if (tag == QLatin1String("a"))
        appendAttribute(out, QStringLiteral("href"),
                        node.attribute(QStringLiteral("href")).trimmed());
    return out;
}

void serialize(const HtmlNode &node, QString &out, int depth);

void serializeChildren(const HtmlNode &node, QString &out, int depth)
{
    const QVector<HtmlNode> children = node.children();
    for (const HtmlNode &child : children)
        serialize(child, out, depth + 1);
}

// Deeper than this the content is flattened to its text: Qt's rich text
// gains nothing from it and recursion must stay bounded.
constexpr int kMaxDepth = 256;

void serializeText(const HtmlNode &node, QString &out)
{
    if (node.isText()) {
        out += escapeText(node.text());
        return;
    }
    // Iteratively: the text of everything below, without markup.
    QVector<HtmlNode> stack {node};
    while (!stack.isEmpty()) {
        const HtmlNode current = stack.takeLast();
        if (current.isText()) {
            out += escapeText(current.text());
            continue;
        }
        if (dropsContent(current.tagName()))
            continue;
        const QVector<HtmlNode> children = current.children();
        for (int i = children.size(); i-- > 0;)
            stack.append(children.at(i));
    }
}

void serialize(const HtmlNode &node, QString &out, int depth)
{
    if (node.isText()) {
        out += escapeText(node.text());
        return;
    }
    if (!node.isElement())
        return;
    const QString tag = node.tagName();
    if (dropsContent(tag))
        return;
    if (depth > kMaxDepth) {
        serializeText(node, out);
        return;
    }
    const bool keep = allowedTags().contains(tag)
        && (tag != QLatin1String("a") || isSafeLink(node.attribute(QStringLiteral("href"))));
    if (!keep) {
        serializeChildren(node, out, depth);
        return;
    }
    out += QLatin1Char('<') + tag + safeAttributes(node, tag);
    if (isVoid(tag)) {
        out += QLatin1String(" />");
        return;
    }
    out += QLatin1Char('>');
    serializeChildren(node, out, depth);
    out += QLatin1String("</") + tag + QLatin1Char('>');
}

} // namespace

QString safeOuterHtml(const HtmlNode &node)
{
    QString out;
    serialize(node, out, 0);
    return out;
}

QString safeInnerHtml(const HtmlNode &node)
{
    QString out;
    serializeChildren(node, out, 0);
    return out;
}

QString safeStyle(const QString &style)
{
    static const QSet<QString> properties {QStringLiteral("color"), QStringLiteral("font-weight"),
                                           QStringLiteral("font-style"),
                                           QStringLiteral("text-decoration")};
    // Names, numbers, percentages, #hex and rgb()/rgba() colours; nothing
    // that could open a string, an escape, a comment or another function.
    static const QRegularExpression value(
        QStringLiteral("^(?:[a-zA-Z0-9#%.\\- ]+|rgba?\\([0-9., %]+\\))+$"));
    QString out;
    const QStringList declarations = style.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &declaration : declarations) {
        const int colon = declaration.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString name = declaration.left(colon).trimmed().toLower();
        const QString text = declaration.mid(colon + 1).trimmed();
        if (!properties.contains(name) || text.isEmpty() || !value.match(text).hasMatch())
            continue;
        out += name + QLatin1Char(':') + text + QLatin1Char(';');
    }
    return out;
}

bool isSafeLink(const QString &url)
{
    const QUrl parsed(url.trimmed());
    if (!parsed.isValid())
        return false;
    const QString scheme = parsed.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https")
        || scheme == QLatin1String("mailto");
}

} // namespace html
