#pragma once

#include <QString>

// The texts of a task card as rich text: every text of a task is shown
// escaped, since names, tags and descriptions come from other users.
class TicketCardText
{
public:
    // The description as the card shows it: at most four lines without a
    // word search (or with a number as search), else one highlighted run cut
    // to about budget characters around the first match (budget -1: all).
    static QString formatDescription(const QString &text, const QString &search, int budget);
    // The text escaped, with the search words marked when there is a search.
    static QString withSearchHighlight(const QString &text, const QString &search, int budget);
    static QString lineHeightHtml(const QString &text);
};
