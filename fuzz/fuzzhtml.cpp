#include "fuzzhtml.h"

#include "platform/html/htmldocument.h"

#include <QVector>

namespace FuzzHtml {

QString textOf(const html::HtmlNode &top)
{
    QString text;
    QVector<html::HtmlNode> stack {top};
    while (!stack.isEmpty()) {
        const html::HtmlNode node = stack.takeLast();
        if (node.isText()) {
            text += node.text();
            continue;
        }
        const QVector<html::HtmlNode> children = node.children();
        for (int i = children.size(); i-- > 0;)
            stack << children.at(i);
    }
    return text;
}

} // namespace FuzzHtml
