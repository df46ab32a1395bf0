#pragma once

#include <QColor>
#include <QDateTime>
#include <QFontMetrics>
#include <QString>

// The text, or the text elided at the right when it is wider than width.
QString elideText(const QString &text, int width, const QFontMetrics &metrics);

// "hh:mm:ss" with at least two digits each; hours keep all their digits.
// A negative value gives the null string.
QString formatSeconds(int seconds);

// "d MMM", with " yyyy" when the year is not the current one; English month
// names whatever the system language.
QString formatShortDate(const QDateTime &dateTime);

// A copy of text with its first character upper-cased.
QString capitalizeFirst(const QString &text);

// "yyyy-MM-ddTHH:mm:ss" in the date-time's own time spec.
QString toIsoString(const QDateTime &dateTime);

// The text (or an excerpt of at most maxLength characters around the search
// words when 0 < maxLength < length) as HTML, with every whole-word,
// case-insensitive occurrence of a search word wrapped in a span coloured
// with color. Everything else is HTML-escaped: titles come from other users.
QString highlightSearchWords(const QString &text, const QString &search, const QColor &color,
                             int maxLength);

// Text from other people as it may be shown: without the bidirectional
// embedding, override and isolate controls (U+202A to U+202E, U+2066 to
// U+2069), which could show "gnp.exe" as "exe.png" or reorder what follows
// the text. The marks U+200E, U+200F and U+061C, which reorder nothing
// beyond themselves, stay.
QString withoutBidiControls(const QString &text);

// A name set apart from the text around it (first-strong isolate), its own
// bidirectional controls taken out: a right-to-left name never reorders a
// time or a label beside it.
QString isolatedName(const QString &name);
