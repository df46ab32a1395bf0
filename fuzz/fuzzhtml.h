#pragma once

#include <QString>

namespace html {
class HtmlNode;
}

namespace FuzzHtml {

// The text of top and everything below it, in document order, without markup:
// what a reader of the parsed page sees as its words.
QString textOf(const html::HtmlNode &top);

} // namespace FuzzHtml
