#include "commenthtmlexport.h"

#include "attachdocumentobject.h"
#include "attachwidget.h"
#include "commentfragments.h"
#include "platform/html/htmldocument.h"

#include <QDebug>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

namespace {

const QRegularExpression &lineBreak()
{
    static const QRegularExpression pattern(QStringLiteral("<br\\s*/>"));
    return pattern;
}

// Tokens the user cannot type by accident: private-use characters around a
// random part that the document does not hold, then a number.
class Markers
{
public:
    explicit Markers(const QString &text)
        : m_base(unused(text, QChar(0xf8fe)))
        , m_object(unused(text, QChar(0xf8fd)))
    { }

    // Stands for a typed object replacement character, which the export
    // would drop together with the text around it.
    QString object() const { return m_object; }
    // The typed characters back, written as references.
    QString withObjects(QString html) const
    {
        return html.replace(m_object, QStringLiteral("&#xfffc;"));
    }

    QString add(const QString &fragment)
    {
        const QString marker = m_base + QString::number(m_fragments.size()) + QChar(0xf8ff);
        m_fragments.append(fragment);
        return marker;
    }

    bool isEmpty() const { return m_fragments.isEmpty(); }

    // Splits a line at the markers: text pieces and fragments in order,
    // each with whether it is a fragment.
    QVector<QPair<QString, bool>> split(const QString &line) const
    {
        QVector<QPair<QString, bool>> pieces;
        int from = 0;
        for (int at = line.indexOf(m_base); at >= 0; at = line.indexOf(m_base, from)) {
            const int end = line.indexOf(QChar(0xf8ff), at);
            if (end < 0)
                break;
            bool ok = false;
            const int index = line.mid(at + m_base.size(), end - at - m_base.size()).toInt(&ok);
            if (!ok || index < 0 || index >= m_fragments.size()) {
                from = end + 1;
                continue;
            }
            pieces.append({line.mid(from, at - from), false});
            pieces.append({m_fragments.at(index), true});
            from = end + 1;
        }
        pieces.append({line.mid(from), false});
        return pieces;
    }

private:
    static QString unused(const QString &text, QChar lead)
    {
        QString token;
        do {
            token = QString(lead);
            for (int i = 0; i < 6; ++i)
                token += QChar(ushort(0xe000 + QRandomGenerator::global()->bounded(0x1000)));
        } while (text.contains(token));
        return token;
    }

    QString m_base;
    QString m_object;
    QVector<QString> m_fragments;
};

// The end of an element's start tag in its source text, quotes respected.
int startTagEnd(const QString &html)
{
    QChar quote;
    for (int i = 0; i < html.size(); ++i) {
        const QChar c = html.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('>')) {
            return i + 1;
        }
    }
    return html.size();
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')
        || c == QLatin1Char('\r') || c == QLatin1Char('\f') || c == QLatin1Char('\v');
}

// Drops blanks and line breaks from the start (front) or the end of a
// paragraph's content.
QString trimmedBreaks(QString html, bool front)
{
    static const QString br = QStringLiteral("<br />");
    for (;;) {
        if (html.isEmpty())
            return html;
        if (front) {
            if (isBlank(html.front()))
                html.remove(0, 1);
            else if (html.startsWith(br))
                html.remove(0, br.size());
            else
                return html;
        } else {
            if (isBlank(html.back()))
                html.chop(1);
            else if (html.endsWith(br))
                html.chop(br.size());
            else
                return html;
        }
    }
}

// The content of a paragraph as the export wrote it.
QString innerHtml(const html::HtmlNode &paragraph)
{
    QString inner;
    for (const html::HtmlNode &child : paragraph.children())
        inner += child.outerHtml();
    return inner;
}

// The lines of a body in document order: the content of each paragraph, a
// separator for a rule, and any other block as it was written. The export
// puts the paragraphs of a document with its own margins into a table.
void collectLines(const html::HtmlNode &parent, Markers &markers, QStringList &lines)
{
    for (const html::HtmlNode &child : parent.children()) {
        if (!child.isElement())
            continue;
        const QString tag = child.tagName();
        if (tag == QLatin1String("p"))
            lines << innerHtml(child).remove(QChar::ObjectReplacementCharacter);
        else if (tag == QLatin1String("hr"))
            lines << markers.add(commentfragments::editorSeparator());
        else if (tag == QLatin1String("table") || tag == QLatin1String("tbody")
                 || tag == QLatin1String("tr") || tag == QLatin1String("td"))
            collectLines(child, markers, lines);
        else
            lines << child.outerHtml();
    }
}

} // namespace

QString wrapHtmlLine(const QString &line)
{
    if (line.contains(QLatin1String("<div")))
        return line;
    if (line.isEmpty())
        return QString();
    if (line.contains(lineBreak())) {
        QStringList parts;
        for (const QString &part : line.split(lineBreak()))
            parts << wrapHtmlLine(part);
        return parts.join(QStringLiteral("<div><br /></div>"));
    }
    return QStringLiteral("<div>%1</div>").arg(line);
}

CommentHtmlExport::CommentHtmlExport(const QTextDocument &document,
                                     const QMap<int, AttachInfo> &uploads)
    : m_document(document)
    , m_uploads(uploads)
{ }

bool CommentHtmlExport::tileFragment(const QTextCharFormat &format, QString &fragment) const
{
    auto *tile = qobject_cast<AttachWidget *>(AttachDocumentObject::widgetOf(format));
    if (!tile || tile->index() == -1 || !m_uploads.contains(tile->index()))
        return false;
    const AttachInfo record = m_uploads.value(tile->index());
    if (record.isImage)
        fragment = commentfragments::image(record, tile->caption(), false);
    else if (record.isVideo)
        fragment = commentfragments::video(record, tile->caption());
    else
        fragment.clear();
    return true;
}

QString CommentHtmlExport::html() const
{
    const std::unique_ptr<QTextDocument> copy(m_document.clone());
    Markers markers(copy->toRawText());
    QTextCursor found = copy->find(QString(QChar::ObjectReplacementCharacter), 0);
    while (!found.isNull()) {
        found.clearSelection();
        const QTextCharFormat format = found.charFormat();
        QString fragment;
        bool replace = false;
        if (format.objectType() == AttachObjectType) {
            replace = tileFragment(format, fragment);
        } else if (format.property(LineMarkProperty).toInt() != 0) {
            fragment = commentfragments::editorSeparator();
            replace = true;
        } else {
            // Typed or pasted: text like any other, in its run's format.
            found.setPosition(found.position() - 1, QTextCursor::KeepAnchor);
            found.insertText(markers.object(), format);
            found = copy->find(QString(QChar::ObjectReplacementCharacter), found.position());
            continue;
        }
        if (!replace) {
            found = copy->find(QString(QChar::ObjectReplacementCharacter), found.position());
            continue;
        }
        // The object's line goes with the line break before it; the marker
        // ends the line above (or starts the document).
        AttachDocumentObject::removeObjectLine(found);
        found.insertText(markers.add(fragment), QTextCharFormat());
        found = copy->find(QString(QChar::ObjectReplacementCharacter), 0);
    }
    const QString exported = copy->toHtml();

    const html::HtmlDocument parsed = html::HtmlDocument::parse(exported);
    const html::HtmlNode body = parsed.body();
    const int bodyAt = exported.indexOf(QLatin1String("<body"));
    if (body.isNull() || bodyAt < 0) {
        qWarning() << "CommentTextEdit::toCommentHtml: the exported document has no body";
        return exported;
    }
    const QString bodyTag = exported.mid(bodyAt, startTagEnd(exported.mid(bodyAt)));

    // One entry per line of the body: paragraphs, and rules of their own.
    QStringList lines;
    collectLines(body, markers, lines);
    // Empty paragraphs at the start and the end go, and the first and last
    // ones lose their leading and trailing blanks and line breaks.
    while (!lines.isEmpty() && trimmedBreaks(lines.first(), true).isEmpty())
        lines.removeFirst();
    while (!lines.isEmpty() && trimmedBreaks(lines.last(), false).isEmpty())
        lines.removeLast();
    if (!lines.isEmpty()) {
        lines.first() = trimmedBreaks(lines.first(), true);
        lines.last() = trimmedBreaks(lines.last(), false);
    }

    QString content;
    for (const QString &line : qAsConst(lines)) {
        // A fragment stands as a block of its own; the text beside it keeps
        // its own div elements.
        for (const auto &piece : markers.split(line))
            content += piece.second ? piece.first : markers.withObjects(wrapHtmlLine(piece.first));
    }
    return exported.left(bodyAt) + bodyTag + content + QStringLiteral("</body></html>");
}
