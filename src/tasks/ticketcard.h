#pragma once

#include "widgets/clocktext.h"

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QPalette>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

class QLabel;
class QPixmap;
class Ticket;

// The parts of a task card inside its column rectangle.
struct TicketCardGeometry
{
    QRect card;
    QRect upper;
    QRect footer;

    // column: the list column's rectangle of the row (full row height);
    // footerHeight: the height of the card's footer line.
    static TicketCardGeometry split(const QRect &column, int footerHeight);
};

// Renders task cards into images through a throw-away tree of labels in box
// layouts, so that the application font and style sheet apply. Every text of
// a task is shown escaped or as plain text: names, tags and descriptions come
// from other users. GUI thread only.
class TicketCard
{
public:
    // Colours of the card's states.
    enum class Fill { Plain, Hovered, Current };

    // Measures the one-line and four-line text heights.
    TicketCard();
    ~TicketCard();

    // Where a rendered card shows its spent time, so that a running timer
    // redraws only that text.
    struct TimeArea
    {
        QRect rect; // in the image, logical pixels; null: no time shown
        QColor background; // the card's fill behind the text
    };

    int fourLineHeight() const { return m_fourLineHeight; }
    int oneLineHeight() const { return m_oneLineHeight; }
    int timeTextWidth() const { return m_timeTextWidth; }
    // The footer line's height of the card rendered last (0 before).
    int footerHeight() const { return m_footerHeight; }

    // The height of a card's middle line (thumbnail and description) plus
    // m(15), as the row height estimate uses it.
    int middleLineHeight(const Ticket &ticket, const QString &search) const;
    // The whole row: paddings, title, middle and footer lines.
    int rowHeight(const Ticket &ticket, const QString &search) const;

    // The card of ticket in a row of rowHeight pixels: the column with the
    // star margin, at device pixel ratio dpr. *time (when given) receives
    // where the spent time is shown.
    QImage render(const Ticket &ticket, const QString &search, int rowHeight, qreal dpr, Fill fill,
                  const QColor &highlight, TimeArea *time = nullptr);
    // Draws seconds as the spent time into a card image rendered with area;
    // false (and image untouched) when the card shows no time or the text
    // needs more room than the rendered one had.
    bool redrawTime(QPixmap *image, const TimeArea &area, int seconds);

    // The width of a card image in logical pixels (column + star margin).
    static int imageWidth();

private:
    // The width the time label asks for text.
    int timeHintWidth(const QString &text);

    int m_fourLineHeight = 0;
    int m_oneLineHeight = 0;
    int m_timeTextWidth = 0;
    int m_footerHeight = 0;
    // The label redrawTime draws with; made at its first use.
    std::unique_ptr<QLabel> m_timeLabel;
    QString m_timeHintPattern; // the digit pattern m_timeHintWidth was measured for
    int m_timeHintWidth = 0;
    ClockText::DigitsMemo m_digits; // whether the time label's digits share one width
};

// What a card shows of its task apart from the spent seconds: two cards of
// equal content differ in their time text at most.
struct TicketCardContent
{
    static TicketCardContent of(const Ticket &ticket, const QString &search, TicketCard::Fill fill);
    bool operator==(const TicketCardContent &other) const;
    bool operator!=(const TicketCardContent &other) const { return !(*this == other); }

    QString tag1, name, description, thumbUrl, authorName, assigneeName, search;
    QDateTime created;
    QSize thumbSize;
    qint64 thumbKey = 0;
    int number = 0, priority = 0, assignedUser = 0, unreadEvents = 0;
    bool bug = false, starred = false, timeShown = false;
    TicketCard::Fill fill = TicketCard::Fill::Plain;
};
