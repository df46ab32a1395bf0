#pragma once

#include <QHash>
#include <QList>
#include <QRectF>
#include <QString>

// One link of a comment's HTML.
struct CachedText
{
    QString url; // the href value, empty without one
    QString text; // the anchor's inner text, as written
    bool hasClass = false; // the anchor had a non-empty class attribute
    QList<QRectF> rects; // where the comment views painted it
};

// Links of one comment item by the count of plain-text characters before them.
using HtmlLinkPositions = QHash<int, CachedText>;
// All comment items' links by the item's identifier text.
using HtmlLinkCache = QHash<QString, HtmlLinkPositions>;

// The links of html by plain-text position.
HtmlLinkPositions splitHtmlLinks(const QString &html);
