#include "htmldocument.h"

#include "platform/sharedlibrary/sharedlibrary.h"

#include <QByteArray>

#include <gumbo.h>

#include <algorithm>

namespace html {

namespace {

// The parser's library is opened with the first document: the program
// parses HTML for comments only, long after its first window.
struct GumboCalls
{
    decltype(&gumbo_parse_with_options) parse = nullptr;
    decltype(&gumbo_destroy_output) destroy = nullptr;
    decltype(&gumbo_get_attribute) attribute = nullptr;
    decltype(&gumbo_normalized_tagname) normalizedTagName = nullptr;
    decltype(&gumbo_tag_from_original_text) tagFromOriginalText = nullptr;
    const GumboOptions *defaults = nullptr;
    bool complete = false;
};

GumboCalls openGumbo()
{
    const char *const what = "HTML parser";
    GumboCalls calls;
    void *library = SharedLibrary::open(what, "libgumbo.so.1");
    calls.complete = SharedLibrary::resolve(library, what, "gumbo_parse_with_options", calls.parse)
        && SharedLibrary::resolve(library, what, "gumbo_destroy_output", calls.destroy)
        && SharedLibrary::resolve(library, what, "gumbo_get_attribute", calls.attribute)
        && SharedLibrary::resolve(library, what, "gumbo_normalized_tagname",
                                  calls.normalizedTagName)
        && SharedLibrary::resolve(library, what, "gumbo_tag_from_original_text",
                                  calls.tagFromOriginalText)
        && SharedLibrary::resolve(library, what, "kGumboDefaultOptions", calls.defaults);
    return calls;
}

// Only a complete set parses; a node exists only in a parsed document.
const GumboCalls &gumbo()
{
    static const GumboCalls calls = openGumbo();
    return calls;
}

} // namespace

// Owns the parser's tree and the UTF-8 bytes it points into.
class HtmlDocumentData
{
public:
    explicit HtmlDocumentData(const QString &html)
        : utf8(html.toUtf8())
    {
        const GumboCalls &calls = gumbo();
        if (calls.complete)
            output = calls.parse(calls.defaults, utf8.constData(), size_t(utf8.size()));
    }
    ~HtmlDocumentData()
    {
        if (output)
            gumbo().destroy(gumbo().defaults, output);
    }
    HtmlDocumentData(const HtmlDocumentData &) = delete;
    HtmlDocumentData &operator=(const HtmlDocumentData &) = delete;

    QByteArray utf8;
    GumboOutput *output = nullptr;
};

namespace {

bool isElementNode(const GumboNode *node)
{
    return node && (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE);
}

const GumboVector *childVector(const GumboNode *node)
{
    if (isElementNode(node))
        return &node->v.element.children;
    if (node && node->type == GUMBO_NODE_DOCUMENT)
        return &node->v.document.children;
    return nullptr;
}

QString lowerTagName(const GumboNode *node)
{
    const GumboTag tag = node->v.element.tag;
    if (tag != GUMBO_TAG_UNKNOWN)
        return QString::fromUtf8(gumbo().normalizedTagName(tag));
    // Unknown tags keep their written name; the start tag holds it.
    GumboStringPiece name = node->v.element.original_tag;
    gumbo().tagFromOriginalText(&name);
    return QString::fromUtf8(name.data, int(name.length)).toLower();
}

// The byte range [start, end) of the node's written source; start == end
// when nothing of it was written.
struct Span
{
    qsizetype start = -1;
    qsizetype end = -1;
    void add(const Span &other)
    {
        if (other.start < 0 || other.end <= other.start)
            return;
        start = start < 0 ? other.start : std::min(start, other.start);
        end = std::max(end, other.end);
    }
};

// The node's own written pieces: a text run, a start tag, an end tag.
void addOwnSpan(const GumboNode *node, Span &span)
{
    Span piece;
    switch (node->type) {
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_CDATA:
    case GUMBO_NODE_WHITESPACE:
    case GUMBO_NODE_COMMENT:
        piece.start = qsizetype(node->v.text.start_pos.offset);
        piece.end = piece.start + qsizetype(node->v.text.original_text.length);
        span.add(piece);
        break;
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE: {
        const GumboElement &element = node->v.element;
        piece.start = qsizetype(element.start_pos.offset);
        piece.end = piece.start + qsizetype(element.original_tag.length);
        span.add(piece);
        piece.start = qsizetype(element.end_pos.offset);
        piece.end = piece.start + qsizetype(element.original_end_tag.length);
        span.add(piece);
        break;
    }
    case GUMBO_NODE_DOCUMENT:
        break;
    }
}

// Walks the subtree without recursion: comment HTML may nest deeply.
template<typename Visit> void walk(const GumboNode *top, const Visit &visit)
{
    QVector<const GumboNode *> stack {top};
    while (!stack.isEmpty()) {
        const GumboNode *node = stack.takeLast();
        visit(node);
        if (const GumboVector *children = childVector(node)) {
            for (unsigned i = children->length; i-- > 0;)
                stack.append(static_cast<const GumboNode *>(children->data[i]));
        }
    }
}

Span sourceSpan(const GumboNode *top)
{
    Span span;
    walk(top, [&](const GumboNode *node) { addOwnSpan(node, span); });
    return span;
}

const GumboAttribute *findAttribute(const GumboNode *node, const QString &name)
{
    if (!isElementNode(node))
        return nullptr;
    const QByteArray key = name.toLower().toUtf8();
    return gumbo().attribute(&node->v.element.attributes, key.constData());
}

bool classListHas(const QString &classes, const QString &name)
{
    const QString words = classes.simplified();
    const QVector<QStringRef> list = words.splitRef(QLatin1Char(' '), Qt::SkipEmptyParts);
    return std::any_of(list.cbegin(), list.cend(), [&](const QStringRef &word) {
        return word.compare(name, Qt::CaseInsensitive) == 0;
    });
}

} // namespace

bool HtmlNode::isElement() const
{
    return isElementNode(m_node);
}

bool HtmlNode::isText() const
{
    return m_node
        && (m_node->type == GUMBO_NODE_TEXT || m_node->type == GUMBO_NODE_WHITESPACE
            || m_node->type == GUMBO_NODE_CDATA);
}

QString HtmlNode::tagName() const
{
    return isElement() ? lowerTagName(m_node) : QString();
}

bool HtmlNode::hasAttribute(const QString &name) const
{
    return findAttribute(m_node, name) != nullptr;
}

QString HtmlNode::attribute(const QString &name) const
{
    const GumboAttribute *attribute = findAttribute(m_node, name);
    return attribute ? QString::fromUtf8(attribute->value) : QString();
}

bool HtmlNode::hasClass(const QString &name) const
{
    const GumboAttribute *attribute = findAttribute(m_node, QStringLiteral("class"));
    return attribute && classListHas(QString::fromUtf8(attribute->value), name);
}

QString HtmlNode::text() const
{
    return isText() ? QString::fromUtf8(m_node->v.text.text) : QString();
}

QVector<HtmlNode> HtmlNode::children() const
{
    QVector<HtmlNode> out;
    if (const GumboVector *children = childVector(m_node)) {
        out.reserve(int(children->length));
        for (unsigned i = 0; i < children->length; ++i)
            out.append(HtmlNode(m_document, static_cast<const GumboNode *>(children->data[i])));
    }
    return out;
}

QVector<HtmlNode> HtmlNode::childElements() const
{
    QVector<HtmlNode> out;
    if (const GumboVector *children = childVector(m_node)) {
        for (unsigned i = 0; i < children->length; ++i) {
            const auto *child = static_cast<const GumboNode *>(children->data[i]);
            if (isElementNode(child))
                out.append(HtmlNode(m_document, child));
        }
    }
    return out;
}

template<typename Match>
void HtmlNode::collect(const GumboNode *top, const Match &match, QVector<HtmlNode> &out) const
{
    walk(top, [&](const GumboNode *node) {
        if (isElementNode(node) && match(node))
            out.append(HtmlNode(m_document, node));
    });
}

QVector<HtmlNode> HtmlNode::elementsByTag(const QString &tag) const
{
    QVector<HtmlNode> out;
    const QString wanted = tag.toLower();
    collect(
        m_node, [&](const GumboNode *node) { return lowerTagName(node) == wanted; }, out);
    return out;
}

QVector<HtmlNode> HtmlNode::elementsByClass(const QString &className) const
{
    QVector<HtmlNode> out;
    const QByteArray key("class");
    collect(
        m_node,
        [&](const GumboNode *node) {
            const GumboAttribute *attribute
                = gumbo().attribute(&node->v.element.attributes, key.constData());
            return attribute && classListHas(QString::fromUtf8(attribute->value), className);
        },
        out);
    return out;
}

QString HtmlNode::outerHtml() const
{
    if (!m_node)
        return QString();
    const QByteArray &source = m_document->utf8;
    const Span span = sourceSpan(m_node);
    const qsizetype start = std::clamp<qsizetype>(span.start, 0, source.size());
    const qsizetype end = std::clamp<qsizetype>(span.end, start, source.size());
    return QString::fromUtf8(source.constData() + start, int(end - start));
}

QString HtmlNode::innerHtml() const
{
    QString inner;
    for (const HtmlNode &child : children())
        inner += child.outerHtml();
    return inner;
}

int HtmlNode::sourceOffset() const
{
    if (!m_node)
        return -1;
    const QByteArray &source = m_document->utf8;
    const Span span = sourceSpan(m_node);
    if (span.start < 0 || span.start > source.size())
        return -1;
    return QString::fromUtf8(source.constData(), int(span.start)).size();
}

int HtmlNode::sourceByteOffset() const
{
    if (!m_node)
        return -1;
    const Span span = sourceSpan(m_node);
    if (span.start < 0 || span.start > m_document->utf8.size())
        return -1;
    return int(span.start);
}

HtmlDocument HtmlDocument::parse(const QString &html)
{
    HtmlDocument document;
    auto data = std::make_shared<HtmlDocumentData>(html);
    if (data->output && data->output->document)
        document.m_data = std::move(data);
    return document;
}

HtmlNode HtmlDocument::root() const
{
    return m_data ? HtmlNode(m_data, m_data->output->document) : HtmlNode();
}

HtmlNode HtmlDocument::body() const
{
    const QVector<HtmlNode> bodies = root().elementsByTag(QStringLiteral("body"));
    return bodies.isEmpty() ? HtmlNode() : bodies.first();
}

} // namespace html
