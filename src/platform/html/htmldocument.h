#pragma once

#include <QString>
#include <QVector>

#include <memory>

struct GumboInternalNode;

namespace html {

class HtmlDocumentData;

// One node of a parsed document: an element, a text run or another kind.
// A light handle that stays valid while any copy of its document lives; a
// default-constructed node is null and answers every question with nothing.
class HtmlNode
{
public:
    HtmlNode() = default;

    bool isNull() const { return !m_node; }
    bool isElement() const;
    // Text, white space and CDATA runs.
    bool isText() const;

    // The tag name in lower case; empty for anything but an element.
    QString tagName() const;
    bool hasAttribute(const QString &name) const;
    // Empty when absent.
    QString attribute(const QString &name) const;
    // Its "class" attribute carries name among its blank-separated words,
    // compared without regard to case.
    bool hasClass(const QString &name) const;
    // The decoded text of a text node; empty otherwise.
    QString text() const;

    // Direct children: every node, or elements only.
    QVector<HtmlNode> children() const;
    QVector<HtmlNode> childElements() const;
    // Elements in document order, this node first when it matches.
    QVector<HtmlNode> elementsByTag(const QString &tag) const;
    QVector<HtmlNode> elementsByClass(const QString &className) const;

    // The node's source text as written, from the start of its start tag to
    // the end of its end tag; for elements the parser made up, the span of
    // their written content.
    QString outerHtml() const;
    // The written source of its children, from the end of its start tag to
    // the start of its end tag.
    QString innerHtml() const;
    // Where outerHtml() starts in the parsed text, in UTF-16 code units; -1
    // when nothing of the node was written.
    int sourceOffset() const;
    // The same in bytes of the parsed text's UTF-8 form: found without
    // decoding what comes before it.
    int sourceByteOffset() const;

private:
    friend class HtmlDocument;
    HtmlNode(std::shared_ptr<const HtmlDocumentData> document, const GumboInternalNode *node)
        : m_document(std::move(document))
        , m_node(node)
    { }

    template<typename Match>
    void collect(const GumboInternalNode *node, const Match &match, QVector<HtmlNode> &out) const;

    std::shared_ptr<const HtmlDocumentData> m_document;
    const GumboInternalNode *m_node = nullptr;
};

// An HTML text parsed the way browsers do (gumbo). Parsing never throws;
// when the parser gives up the document is invalid and has no nodes.
class HtmlDocument
{
public:
    static HtmlDocument parse(const QString &html);

    bool isValid() const { return bool(m_data); }
    // The document node; null for an invalid document.
    HtmlNode root() const;
    // The first body element; null when there is none.
    HtmlNode body() const;

private:
    std::shared_ptr<const HtmlDocumentData> m_data;
};

} // namespace html
