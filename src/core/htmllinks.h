#pragma once

#include <QHash>
#include <QList>
#include <QRectF>
#include <QString>

// One link of a comment's HTML.
struct CachedText
{
    QString url; // the href value as the parser reads it, empty without one
    QString text; // the anchor's content, as written
    bool hasClass = false; // the anchor had a non-empty class attribute
    QList<QRectF> rects; // where the comment views painted it
};

// Links of one comment item by the count of plain-text characters before them.
using HtmlLinkPositions = QHash<int, CachedText>;
// All comment items' links by the item's identifier text.
using HtmlLinkCache = QHash<QString, HtmlLinkPositions>;

class QTextCursor;
class QTextDocument;

// The links of html by plain-text position.
HtmlLinkPositions splitHtmlLinks(const QString &html);

// Where the text of the link at position shows in document, the rendered
// HTML the link was split from: the first match from position on whose
// characters all render as a link to the record's address, as a selection;
// null when there is none.
QTextCursor findLinkText(const QTextDocument &document, int position, const CachedText &link);
