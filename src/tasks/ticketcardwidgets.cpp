#include "ticketcardwidgets.h"

#include "core/settings.h"
#include "core/texthelpers.h"
#include "entities/ticket.h"
#include "tasks/ticketcardtext.h"
#include "widgets/clocklabel.h"
#include "widgets/formmetrics.h"
#include "widgets/pixmaputils.h"
#include "widgets/uimetrics.h"

#include <QDebug>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

const QColor kBlue(0x34, 0x76, 0xd4);
const QColor kThumbPlaceholder(0xf4, 0xf4, 0xf4);

void setLabelColor(QWidget *widget, const QColor &color)
{
    widget->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
}

// The start-up scale never changes while the program runs.
int startupScale()
{
    static const int scale = Settings::startupScaleFactor();
    return scale;
}

QPixmap priorityPixmap(int priority, qreal dpr)
{
    return PixmapUtils::svgIcon(QStringLiteral(":/assets/images/priorities/%1.svg").arg(priority),
                                QSize(-1, scaledPx(12)), false, dpr);
}

// The thumbnail's size inside box: kept when it fits, else fitted, or made
// to cover the box when fitting leaves less than a tenth of it empty.
QSize thumbnailSize(QSize size, const QSize &box)
{
    if (size.width() <= 0 || size.height() <= 0)
        return QSize(0, 0);
    if (size.width() <= box.width() && size.height() <= box.height())
        return size;
    QSize fitted = size.scaled(box, Qt::KeepAspectRatio);
    const int widthGap = box.width() - fitted.width();
    const int heightGap = box.height() - fitted.height();
    if ((widthGap != 0 && widthGap < box.width() / 10)
        || (heightGap != 0 && heightGap < box.height() / 10))
        fitted = size.scaled(box, Qt::KeepAspectRatioByExpanding);
    return fitted;
}

} // namespace

TicketCardWidgets::TicketCardWidgets(const Ticket &ticket, const QString &search,
                                     int fourLineHeight, int timeTextWidth, qreal dpr,
                                     int cardHeight)
    : m_ticket(ticket)
    , m_search(search)
    , m_fourLineHeight(fourLineHeight)
    , m_timeTextWidth(timeTextWidth)
    , m_dpr(dpr)
{
    m_container.setFixedSize(columnWidth() - 2 * scaledPx(20), std::max(0, cardHeight));
    auto *column = new QVBoxLayout(&m_container);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(scaledPx(15));
    column->addLayout(titleLine());
    column->addSpacing(scaledPx(15));
    column->addLayout(middleLine());
    column->addSpacing(scaledPx(15));
    m_footer = footerLine();
    column->addLayout(m_footer);
    column->addSpacing(scaledPx(15));
    column->activate();
    fitName();
}

QString TicketCardWidgets::nameHtml(const QString &name) const
{
    return QStringLiteral("<b>%1</b>").arg(TicketCardText::withSearchHighlight(name, m_search, -1));
}

// A name longer than the title line has room for ends in an ellipsis
// instead of being cut off where its label ends.
void TicketCardWidgets::fitName()
{
    if (!m_name || m_name->width() >= m_name->sizeHint().width())
        return;
    QFont bold = m_name->font();
    bold.setBold(true);
    m_name->setText(
        nameHtml(QFontMetrics(bold).elidedText(m_ticket.name(), Qt::ElideRight, m_name->width())));
}

int TicketCardWidgets::footerHeight() const
{
    return m_footer->sizeHint().height();
}

QRect TicketCardWidgets::spentTimeRect() const
{
    return m_spent ? m_spent->geometry() : QRect();
}

QLabel *TicketCardWidgets::spentTimeLabel(const QString &text, int minimumWidth)
{
    auto *spent = new ClockLabel(text);
    spent->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    spent->setAlignment(Qt::AlignLeft);
    spent->setTextFormat(Qt::PlainText);
    spent->setMinimumWidth(minimumWidth);
    setLabelColor(spent, kBlue);
    return spent;
}

void TicketCardWidgets::render(QPainter *painter, const QPoint &at)
{
    m_container.render(painter, at, QRegion(), QWidget::DrawChildren);
}

void TicketCardWidgets::renderStar(QPainter *painter, bool starred, const QPoint &at)
{
    QLabel star(QString(QChar(starred ? 0xE811 : 0xE814)));
    QFont font(QStringLiteral("Fontello"));
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setPixelSize(scaledPx(20));
    star.setFont(font);
    star.setStyleSheet(QStringLiteral("color: %1").arg(starred ? "#c44512" : "#c8c9c9"));
    star.adjustSize();
    // Transparent: the star sits in the card's margin, on the list's own
    // background.
    star.render(painter, at, QRegion(), QWidget::DrawChildren);
}

QLabel *TicketCardWidgets::label(const QString &text, QSizePolicy::Policy horizontal,
                                 QSizePolicy::Policy vertical, Qt::Alignment alignment)
{
    auto *result = new QLabel(text);
    result->setSizePolicy(horizontal, vertical);
    result->setAlignment(alignment);
    return result;
}

QHBoxLayout *TicketCardWidgets::titleLine()
{
    auto *line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(scaledPx(6));
    const QString tag = m_ticket.tag1();
    const QString name = m_ticket.name();
    const QString number = QString::number(m_ticket.number())
        + (tag.isEmpty() && name.isEmpty() ? QString() : QStringLiteral("."));
    const auto fixed = QSizePolicy::Fixed;
    const auto minimum = QSizePolicy::Minimum;
    line->addWidget(label(
        QStringLiteral("<b>%1</b>").arg(TicketCardText::withSearchHighlight(number, m_search, -1)),
        minimum, fixed, Qt::AlignLeft));
    if (!tag.isEmpty()) {
        line->addWidget(label(QStringLiteral("<b>%1</b>").arg(tag.toHtmlEscaped()), minimum, fixed,
                              Qt::AlignLeft));
        if (!name.isEmpty()) {
            QLabel *arrow = label(QStringLiteral(">"), minimum, fixed, Qt::AlignLeft);
            arrow->setTextFormat(Qt::PlainText);
            setLabelColor(arrow, Qt::gray);
            line->addWidget(arrow);
        }
    }
    if (!name.isEmpty()) {
        m_name = label(nameHtml(name), minimum, fixed, Qt::AlignLeft);
        line->addWidget(m_name);
    }
    line->addStretch();

    auto *priorityColumn = new QVBoxLayout;
    priorityColumn->setContentsMargins(0, 0, 0, 0);
    priorityColumn->addSpacing(startupScale() == 125 ? scaledPx(2) : scaledPx(2) - 1);
    int priority = m_ticket.priorityIndex();
    if (priority < 1) {
        qWarning().noquote() << QStringLiteral("something is off with ticket %1 priority... %2")
                                    .arg(m_ticket.number())
                                    .arg(priority);
        priority = 1;
    }
    QLabel *priorityLabel
        = label(QString(), minimum, QSizePolicy::Expanding, Qt::AlignLeft | Qt::AlignBottom);
    priorityLabel->setPixmap(priorityPixmap(priority, m_dpr));
    priorityColumn->addWidget(priorityLabel);
    line->addLayout(priorityColumn);
    line->addSpacing(scaledPx(3));
    return line;
}

QLabel *TicketCardWidgets::thumbnailLabel()
{
    const int height = m_fourLineHeight;
    const QSize box(height * 16 / 9, height);
    const QSize stored = m_ticket.thumbSize();
    const QSize size = thumbnailSize(
        QSize(qRound(stored.width() / m_dpr), qRound(stored.height() / m_dpr)), box);
    const QSize device = size * m_dpr;
    QPixmap source;
    if (m_ticket.thumbPixmap().isNull() || device.isEmpty()) {
        source = QPixmap(device.expandedTo(QSize(1, 1)));
        source.fill(kThumbPlaceholder);
    } else {
        source
            = m_ticket.thumbPixmap().scaled(device, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    source.setDevicePixelRatio(m_dpr);

    QPixmap boxed(box * m_dpr);
    boxed.setDevicePixelRatio(m_dpr);
    boxed.fill(Qt::black);
    {
        QPainter painter(&boxed);
        painter.drawPixmap(QRect(QPoint((box.width() - 1) / 2 - (size.width() - 1) / 2,
                                        (box.height() - 1) / 2 - (size.height() - 1) / 2),
                                 size),
                           source);
    }
    QLabel *thumb = label(QString(), QSizePolicy::Minimum, QSizePolicy::Minimum, Qt::AlignCenter);
    thumb->setFixedSize(box);
    thumb->setPixmap(PixmapUtils::roundedCornersPixmap(boxed, box, scaledPx(1) + scaledPx(4),
                                                       Qt::transparent, true, m_dpr));
    return thumb;
}

QHBoxLayout *TicketCardWidgets::middleLine()
{
    auto *line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(scaledPx(25));
    int available = columnWidth() - 2 * scaledPx(20);
    if (!m_ticket.thumbUrl().isEmpty()) {
        QLabel *thumb = thumbnailLabel();
        available -= thumb->width() + scaledPx(25);
        line->addWidget(thumb);
    }
    const QString text = m_ticket.description();
    QLabel *description = label(QString(), QSizePolicy::Expanding, QSizePolicy::Minimum,
                                Qt::AlignLeft | Qt::AlignTop);
    description->setWordWrap(true);
    description->setMaximumHeight(m_fourLineHeight);
    // About four lines of characters; none for a text without width (only
    // zero-width characters).
    int budget = -1;
    const int advance = description->fontMetrics().horizontalAdvance(text);
    if (!text.isEmpty() && advance > 0)
        budget = int(qint64(available) * 4 * text.size() / advance);
    description->setText(TicketCardText::formatDescription(text, m_search, budget));
    line->addWidget(description);
    return line;
}

QHBoxLayout *TicketCardWidgets::footerLine()
{
    auto *line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(scaledPx(10));
    const auto fixed = QSizePolicy::Fixed;
    const auto minimum = QSizePolicy::Minimum;
    QLabel *date = label(QStringLiteral("<i>%1 by %2</i>")
                             .arg(formatShortDate(m_ticket.dtaCreate()).toHtmlEscaped(),
                                  m_ticket.authorName().toHtmlEscaped()),
                         minimum, fixed, Qt::AlignLeft | Qt::AlignVCenter);
    setLabelColor(date, Qt::gray);
    line->addWidget(date);
    line->addStretch();

    const QSize iconSize(scaledPx(12), scaledPx(12));
    if (!m_ticket.assigneeName().isEmpty()) {
        QLabel *tool = label(QString(), minimum, fixed, Qt::AlignHCenter | Qt::AlignBottom);
        tool->setPixmap(PixmapUtils::svgIcon(QStringLiteral(":/assets/images/tool.svg"), iconSize,
                                             false, m_dpr));
        line->addWidget(tool);
        QLabel *assignee = label(m_ticket.assigneeName(), minimum, fixed, Qt::AlignLeft);
        assignee->setTextFormat(Qt::PlainText);
        setLabelColor(assignee, kBlue);
        line->addWidget(assignee);
    }
    if (m_ticket.spentTime() > 0) {
        line->addSpacing(scaledPx(40));
        QLabel *clock = label(QString(), minimum, fixed, Qt::AlignBottom);
        clock->setPixmap(PixmapUtils::svgIcon(
            QStringLiteral(":/assets/images/clock-circular-outline.svg"), iconSize, false, m_dpr));
        line->addWidget(clock);
        m_spent = spentTimeLabel(formatSeconds(m_ticket.spentTime()), m_timeTextWidth);
        line->addWidget(m_spent);
    }
    return line;
}
