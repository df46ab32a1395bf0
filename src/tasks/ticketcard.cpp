#include "ticketcard.h"

#include "core/globals.h"
#include "core/settings.h"
#include "core/texthelpers.h"
#include "entities/entitycollection.h"
#include "entities/ticket.h"
#include "tasks/ticketcardtext.h"
#include "tasks/ticketcardwidgets.h"
#include "widgets/clocktext.h"
#include "widgets/formmetrics.h"
#include "widgets/pixmaptable.h"
#include "widgets/uimetrics.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>

#include <tuple>

namespace {

const QColor kOutline(0xce, 0xce, 0xce);
const QColor kHoverFill(0xec, 0xec, 0xec);
const QColor kBlue(0x34, 0x76, 0xd4);
const QColor kBadge(0xc4, 0x45, 0x12);

// Only the top (true) or only the bottom corners of rect rounded by radius.
void fillHalfRounded(QPainter &painter, const QRect &rect, int radius, bool topRound,
                     const QColor &color)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addRoundedRect(rect, radius, radius);
    const int y = topRound ? rect.bottom() + 1 - radius : rect.top();
    path.addRect(rect.left(), y, radius, radius);
    path.addRect(rect.right() + 1 - radius, y, radius, radius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(path.simplified());
}

// Scaled once and kept in the process's pixmap table.
QPixmap bugMarker()
{
    const QString key = QStringLiteral("TicketCard::bugMarker");
    QPixmap marker;
    if (!PixmapTable::find(key, marker)) {
        marker = QPixmap(QStringLiteral(":/assets/images/bug90degreeV1.png"))
                     .scaledToWidth(scaledPx(30), Qt::SmoothTransformation);
        PixmapTable::insert(key, marker);
    }
    return marker;
}

} // namespace

TicketCardGeometry TicketCardGeometry::split(const QRect &column, int footerHeight)
{
    TicketCardGeometry parts;
    parts.card = column.adjusted(0, scaledPx(8), 0, -scaledPx(8));
    parts.footer = parts.card;
    parts.footer.setTop(parts.card.bottom() - scaledPx(15) - footerHeight - scaledPx(15) / 2);
    parts.upper = parts.card;
    parts.upper.setBottom(parts.footer.top() - 1);
    return parts;
}

TicketCard::TicketCard()
{
    QLabel description(
        TicketCardText::formatDescription(QStringLiteral("A\nA\nA\nA"), QString(), -1));
    description.setWordWrap(true);
    description.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    description.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_fourLineHeight = description.sizeHint().height();
    QLabel time(QStringLiteral("88:88:88"));
    time.setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_oneLineHeight = time.sizeHint().height();
    m_timeTextWidth = time.sizeHint().width();
}

TicketCard::~TicketCard() = default;

int TicketCard::imageWidth()
{
    return columnWidth() + scaledPx(100);
}

int TicketCard::middleLineHeight(const Ticket &ticket, const QString &search) const
{
    const bool thumb = !ticket.thumbUrl().isEmpty();
    const int thumbHeight = thumb ? m_fourLineHeight : -1;
    const int thumbWidth = thumb ? m_fourLineHeight * 16 / 9 : -1;
    const int width
        = columnWidth() - 2 * scaledPx(38) - 2 * scaledPx(20) - thumbWidth - scaledPx(25);
    QLabel description(TicketCardText::formatDescription(ticket.description(), search, -1));
    description.setWordWrap(true);
    description.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    description.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    description.setFixedWidth(std::max(1, width));
    const int height = description.sizeHint().height();
    return std::max(std::min(height, m_fourLineHeight), thumbHeight) + scaledPx(15);
}

int TicketCard::rowHeight(const Ticket &ticket, const QString &search) const
{
    const int padding = 2 * scaledPx(8) + 2 * scaledPx(15);
    const int footer = scaledPx(15) + m_oneLineHeight;
    return padding + m_oneLineHeight + middleLineHeight(ticket, search) + footer;
}

QImage TicketCard::render(const Ticket &ticket, const QString &search, int rowHeight, qreal dpr,
                          Fill fill, const QColor &highlight, TimeArea *time)
{
    const int width = imageWidth();
    const int column = columnWidth();
    QImage image(QSize(roundHalfAway(dpr * width), roundHalfAway(dpr * rowHeight)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);

    // The widgets first: the footer line's height places the footer part.
    TicketCardWidgets widgets(ticket, search, m_fourLineHeight, m_timeTextWidth, dpr,
                              rowHeight - 2 * scaledPx(8));
    m_footerHeight = widgets.footerHeight();

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect columnRect((width - 1) / 2 - (column - 1) / 2, 0, column, rowHeight);
    const TicketCardGeometry parts = TicketCardGeometry::split(columnRect, m_footerHeight);
    const QRect &card = parts.card;
    const int radius = scaledPx(4) - scaledPx(1);
    const QColor color = fill == Fill::Current ? highlight
        : fill == Fill::Hovered                ? kHoverFill
                                               : QColor(Qt::white);

    painter.setPen(kOutline);
    painter.setBrush(Qt::transparent);
    painter.drawRoundedRect(card, radius, radius);
    fillHalfRounded(painter, parts.upper, radius, true, color);
    fillHalfRounded(painter, parts.footer, radius, false, color);

    if (ticket.idAssignedUser() >= 0) {
        const int stripe = scaledPx(3) + 1;
        painter.setPen(kBlue);
        painter.setBrush(kBlue);
        painter.drawRoundedRect(QRect(card.left() + scaledPx(4), card.top() + scaledPx(3), stripe,
                                      card.height() - 2 * scaledPx(3)),
                                stripe / 2, stripe / 2);
    }

    const QPoint widgetsAt(card.left() + scaledPx(20), card.top());
    widgets.render(&painter, widgetsAt);
    if (time) {
        const QRect spent = widgets.spentTimeRect();
        *time = {spent.isNull() ? QRect() : spent.translated(widgetsAt), color};
    }

    if (ticket.unreadEvents() > 0) {
        const QRect badge(card.left(), card.top(), scaledPx(24), scaledPx(18));
        painter.setPen(kBadge);
        painter.setBrush(kBadge);
        painter.drawRoundedRect(badge, scaledPx(4), scaledPx(4));
        QFont font(QStringLiteral("Helvetica"));
        font.setPixelSize(scaledPx(11));
        font.setWeight(87);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(badge, Qt::AlignCenter, QString::number(ticket.unreadEvents()));
    }

    if (ticket.isBug()) {
        const QPixmap marker = bugMarker();
        painter.drawPixmap(card.right() - marker.width() + 1, card.top(), marker);
    }

    TicketCardWidgets::renderStar(&painter, ticket.isStarred(),
                                  QPoint(card.right() + scaledPx(10), card.top() + scaledPx(3)));
    painter.end();
    return image;
}

bool TicketCard::redrawTime(QPixmap *image, const TimeArea &area, int seconds)
{
    if (area.rect.isNull() || seconds <= 0)
        return false;
    if (!m_timeLabel) {
        m_timeLabel.reset(TicketCardWidgets::spentTimeLabel(QString(), m_timeTextWidth));
        m_timeLabel->ensurePolished();
    }
    const QString text = formatSeconds(seconds);
    if (timeHintWidth(text) > area.rect.width())
        return false;
    // The label's own text drawing, without rendering the widget: that set
    // up a paint redirection and a paint event every second.
    QPainter painter(image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(area.rect, area.background);
    painter.setFont(m_timeLabel->font());
    m_timeLabel->style()->drawItemText(
        &painter, area.rect,
        int(QStyle::visualAlignment(Qt::LeftToRight, m_timeLabel->alignment()))
            | Qt::TextForceLeftToRight,
        m_timeLabel->palette(), true, text, m_timeLabel->foregroundRole());
    return true;
}

// Giving the label the text measures it (text shaping); a time of the same
// digit pattern takes the same width in a font whose digits share one.
int TicketCard::timeHintWidth(const QString &text)
{
    const QString pattern
        = m_digits.shareOneWidth(m_timeLabel->font()) ? ClockText::pattern(text) : QString();
    if (pattern.isEmpty() || pattern != m_timeHintPattern) {
        m_timeLabel->setText(text);
        m_timeHintWidth = m_timeLabel->sizeHint().width();
        m_timeHintPattern = pattern;
    }
    return m_timeHintWidth;
}

TicketCardContent TicketCardContent::of(const Ticket &ticket, const QString &search,
                                        TicketCard::Fill fill)
{
    TicketCardContent content;
    content.tag1 = ticket.tag1();
    content.name = ticket.name();
    content.description = ticket.description();
    content.thumbUrl = ticket.thumbUrl();
    content.authorName = ticket.authorName();
    content.assigneeName = ticket.assigneeName();
    content.search = search;
    content.created = ticket.dtaCreate();
    content.thumbSize = ticket.thumbSize();
    content.thumbKey = ticket.thumbPixmap().cacheKey();
    content.number = ticket.number();
    content.priority = ticket.priorityIndex();
    content.assignedUser = ticket.idAssignedUser();
    content.unreadEvents = ticket.unreadEvents();
    content.bug = ticket.isBug();
    content.starred = ticket.isStarred();
    content.timeShown = ticket.spentTime() > 0;
    content.fill = fill;
    return content;
}

bool TicketCardContent::operator==(const TicketCardContent &other) const
{
    auto fields = [](const TicketCardContent &c) {
        return std::tie(c.tag1, c.name, c.description, c.thumbUrl, c.authorName, c.assigneeName,
                        c.search, c.created, c.thumbSize, c.thumbKey, c.number, c.priority,
                        c.assignedUser, c.unreadEvents, c.bug, c.starred, c.timeShown, c.fill);
    };
    return fields(*this) == fields(other);
}
