#include "calendarwidget.h"

#include "widgets/clickablelabel.h"
#include "widgets/popupmask.h"
#include "widgets/uimetrics.h"

#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kWeeks = 6;
constexpr int kDays = 7;
const QColor kHover(0xe0, 0xe0, 0xe0);

// Monday = 0.
int columnOf(const QDate &date)
{
    return date.dayOfWeek() - 1;
}

} // namespace

Calendar::Calendar(QWidget *parent, const QDate &today)
    : QWidget(parent)
    , m_grid(new QGridLayout(this))
    , m_today(today)
    , m_date(today)
    , m_cells(kWeeks * kDays, nullptr)
{
    QFont nameFont;
    for (int day = 1; day <= kDays; ++day) {
        auto *name = new QLabel(m_locale.dayName(day, QLocale::ShortFormat), this);
        name->setAlignment(Qt::AlignCenter);
        name->setStyleSheet(QStringLiteral("color: #777777;"));
        name->setContentsMargins(5, 0, 5, 0);
        if (day == 1) {
            nameFont = name->font();
            nameFont.setStyleStrategy(QFont::PreferQuality);
            nameFont.setPixelSize(int(0.8 * QFontInfo(nameFont).pixelSize()));
            nameFont.setWeight(64);
        }
        name->setFont(nameFont);
        m_grid->addWidget(name, 0, day - 1);
    }
    const QDate first(m_date.year(), m_date.month(), 1);
    const int t = todayIndex();
    int row = 1;
    int column = columnOf(first);
    for (int day = 1; day <= first.daysInMonth() && row <= kWeeks; ++day) {
        ClickableLabel *cell = makeCell(row, column);
        cell->setText(QString::number(day));
        colour(cell, day, t);
        if (++column == kDays) {
            column = 0;
            ++row;
        }
    }
}

ClickableLabel *Calendar::cellAt(int row, int column) const
{
    if (row < 1 || row > kWeeks || column < 0 || column >= kDays)
        return nullptr;
    return m_cells.at((row - 1) * kDays + column);
}

ClickableLabel *Calendar::makeCell(int row, int column)
{
    auto *cell = new ClickableLabel(this);
    cell->setHoverBackgroundColor(kHover);
    cell->setTextColor(Qt::black);
    const int side = scaledPx(30);
    cell->setFixedSize(side, side);
    cell->setAlignment(Qt::AlignCenter);
    cell->setBorderRadius(15, side / 2);
    connect(cell, &ClickableLabel::clicked, this, [this, cell] {
        emit clicked(QDate(m_date.year(), m_date.month(), cell->text().toInt()));
    });
    m_cells[(row - 1) * kDays + column] = cell;
    m_grid->addWidget(cell, row, column);
    return cell;
}

int Calendar::todayIndex() const
{
    const int shown = m_date.year() * 12 + m_date.month();
    const int current = m_today.year() * 12 + m_today.month();
    if (shown == current)
        return m_today.day();
    if (shown < current)
        return QDate(m_date.year(), m_date.month(), 1).daysInMonth() + 1;
    return 0;
}

void Calendar::colour(ClickableLabel *cell, int day, int todayIndex) const
{
    if (day == todayIndex)
        cell->setTextColor(QColor(0x00, 0x00, 0xff));
    if (day < todayIndex)
        cell->setEnabled(false);
}

void Calendar::refresh()
{
    const QDate first(m_date.year(), m_date.month(), 1);
    const int t = todayIndex();
    const int start = columnOf(first);
    const auto blank = [](ClickableLabel *cell) {
        if (cell) {
            cell->setText(QString());
            cell->setEnabled(false);
        }
    };
    for (int column = 0; column < start; ++column)
        blank(cellAt(1, column));
    int row = 1;
    int column = start;
    for (int day = 1; day <= first.daysInMonth() && row <= kWeeks; ++day) {
        ClickableLabel *cell = cellAt(row, column);
        if (cell) {
            cell->setText(QString::number(day));
            cell->setEnabled(true);
            cell->setHoverBackgroundColor(kHover);
            cell->setTextColor(Qt::black);
        } else {
            cell = makeCell(row, column);
            cell->setText(QString::number(day));
        }
        colour(cell, day, t);
        if (++column == kDays) {
            column = 0;
            ++row;
        }
    }
    for (; row <= kWeeks; ++row, column = 0) {
        for (; column < kDays; ++column)
            blank(cellAt(row, column));
    }
}

MonthWidget::MonthWidget(QWidget *parent)
    : QWidget(parent)
{
    auto *grid = new QGridLayout(this);
    const QLocale locale(QStringLiteral("en_US"));
    for (int month = 1; month <= 12; ++month) {
        auto *cell = new ClickableLabel(this);
        cell->setContentsMargins(5, 0, 5, 0);
        cell->setTextColor(Qt::black);
        cell->setHoverBackgroundColor(kHover);
        cell->setAlignment(Qt::AlignCenter);
        cell->setText(locale.monthName(month, QLocale::LongFormat));
        connect(cell, &ClickableLabel::clicked, this, [this, month] { emit clicked(month); });
        grid->addWidget(cell, (month - 1) / 3, (month - 1) % 3);
    }
}

CalendarWidget::CalendarWidget(QWidget *parent, const QDate &today)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFrameStyle(QFrame::Box);
    setObjectName(QStringLiteral("calendar"));
    setStyleSheet(QStringLiteral("#calendar { background-color: transparent; margin: %1px; "
                                 "border: 0px solid none; }")
                      .arg(scaledPx(20)));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *back = new QFrame(this);
    back->setObjectName(QStringLiteral("frameBack"));
    outer->addWidget(back);
    PopupMask::install(this, back);

    m_calendar = new Calendar(back, today);
    m_months = new MonthWidget(back);
    const int headerHeight = scaledPx(30);
    m_previous = new ClickableLabel(back);
    m_previous->setText(QStringLiteral("<"));
    m_previous->setContentsMargins(scaledPx(10), 0, scaledPx(10), 0);
    m_title = new ClickableLabel(back);
    m_title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setText(monthTitle());
    m_next = new ClickableLabel(back);
    m_next->setText(QStringLiteral(">"));
    m_next->setContentsMargins(scaledPx(10), 0, scaledPx(10), 0);
    auto *header = new QHBoxLayout;
    for (ClickableLabel *label : {m_previous, m_title, m_next}) {
        label->setFixedHeight(headerHeight);
        header->addWidget(label);
    }
    auto *column = new QVBoxLayout(back);
    column->addLayout(header);
    column->addWidget(m_months);
    column->addWidget(m_calendar);
    m_months->hide();

    back->setStyleSheet(QStringLiteral("#frameBack { background-color: white; border-radius: %1px; "
                                       "margin: 0px; border: 1px solid %2;}")
                            .arg(scaledPx(3))
                            .arg(QColor(0xde, 0xde, 0xde).name(QColor::HexArgb)));
    auto *shadow = new QGraphicsDropShadowEffect(back);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(0x44, 0x44, 0x44, 0x40));
    shadow->setBlurRadius(scaledPx(19));
    back->setGraphicsEffect(shadow);

    connect(m_calendar, &Calendar::clicked, this, &CalendarWidget::clicked);
    connect(m_next, &ClickableLabel::clicked, this, [this] { step(1); });
    connect(m_previous, &ClickableLabel::clicked, this, [this] { step(-1); });
    connect(m_title, &ClickableLabel::clicked, this, &CalendarWidget::toggle);
    connect(m_months, &MonthWidget::clicked, this, &CalendarWidget::chooseMonth);
}

QString CalendarWidget::monthTitle() const
{
    const QDate &date = m_calendar->date();
    return m_calendar->locale().monthName(date.month(), QLocale::ShortFormat) + QLatin1Char(' ')
        + date.toString(QStringLiteral("yyyy"));
}

QString CalendarWidget::yearTitle() const
{
    return m_calendar->date().toString(QStringLiteral("yyyy"));
}

void CalendarWidget::step(int direction)
{
    QDate &date = m_calendar->date();
    if (!m_months->isHidden()) {
        date = date.addYears(direction);
        m_title->setText(yearTitle());
    } else {
        date = QDate(date.year(), date.month(), 1).addMonths(direction);
        m_title->setText(monthTitle());
    }
    m_calendar->refresh();
}

void CalendarWidget::toggle()
{
    if (!m_months->isHidden()) {
        m_months->hide();
        m_title->setText(monthTitle());
        m_calendar->show();
    } else {
        m_calendar->hide();
        m_title->setText(yearTitle());
        m_months->show();
    }
}

void CalendarWidget::chooseMonth(int month)
{
    m_calendar->date() = QDate(m_calendar->date().year(), month, 1);
    m_title->setText(monthTitle());
    m_calendar->refresh();
    emit m_title->clicked();
}
