#pragma once

#include <QString>

namespace html {

class HtmlNode;

// Comment HTML comes from other users and is shown through Qt's rich text.
// These serialise a parsed node again through a whitelist:
// - text elements stay (div, p, span, br, hr, a, b, strong, i, em, u, s, sub,
//   sup, ul, ol, li, blockquote, pre, code); any other element goes and keeps
//   its text, except script and style, which go whole;
// - attributes: class, data-uid, data-id, contenteditable; style with only
//   color, font-weight, font-style and text-decoration, never a url(); href
//   on anchors with the http, https or mailto scheme only (an anchor without
//   one keeps just its content);
// - text is escaped, comments and everything else are dropped.
// The node itself included; a text node gives its escaped text.
QString safeOuterHtml(const HtmlNode &node);
// The node's children only.
QString safeInnerHtml(const HtmlNode &node);

// The style declarations that may stay, rewritten as "name:value;" pairs;
// empty when none may.
QString safeStyle(const QString &style);
// Whether an anchor may link to url.
bool isSafeLink(const QString &url);

} // namespace html
