#include "animatedlabel.h"

#include "core/screenhelpers.h"
#include "platform/widgets/stylebackground.h"
#include "widgets/countdownwidget.h"
#include "widgets/uimetrics.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace {

QString lightGrey()
{
    return CountdownWidget::barColor.name();
}

} // namespace

AnimatedLabel::AnimatedLabel(QWidget *parent)
    : QWidget(parent)
    , m_rollInAnimation(this)
    , m_rollOutAnimation(this)
    , m_margin(px15)
    , m_textLabel(new QLabel)
    , m_countdown(new CountdownWidget)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setStyleSheet(QStringLiteral("AnimatedLabel { background-color: rgba(0, 0, 0, 0.85);"
                                 "border-radius: %1px; }")
                      .arg(cornerRadius));
    m_rollInAnimation.setDuration(300);
    m_rollOutAnimation.setDuration(300);
    m_displayTimer.setInterval(1000);
    m_displayTimer.setSingleShot(true);
    connect(&m_rollInAnimation, &GeometrySlide::finished, &m_displayTimer, &ClockTimer::start);
    connect(&m_displayTimer, &ClockTimer::timeout, this, &AnimatedLabel::displayTimeOver);
    connect(&m_rollOutAnimation, &GeometrySlide::finished, this, &AnimatedLabel::stop);

    m_textLabel->setAlignment(Qt::AlignCenter);
    m_textLabel->setStyleSheet(QStringLiteral("QLabel { color: %2; }").arg(lightGrey()));
    // After the display timer's connection: the display time starts first.
    connect(&m_rollInAnimation, &GeometrySlide::finished, m_countdown,
            &CountdownWidget::startCountdown);

    auto *row = new QHBoxLayout;
    row->addWidget(m_textLabel);
    auto *column = new QVBoxLayout;
    column->addItem(new QSpacerItem(0, px2, QSizePolicy::Minimum, QSizePolicy::Minimum));
    column->addWidget(m_countdown);
    row->addLayout(column);
    row->setAlignment(Qt::AlignCenter);
    row->setSpacing(px15);
    setLayout(row);
    m_countdown->hide();
}

void AnimatedLabel::setClock(AnimationClock *clock)
{
    m_displayTimer.setClock(clock);
    m_rollInAnimation.setClock(clock);
    m_rollOutAnimation.setClock(clock);
    m_countdown->setClock(clock);
}

void AnimatedLabel::setText(const QString &text)
{
    m_textLabel->setText(text);
}

void AnimatedLabel::setTimings(int rollInMs, int displayMs, int rollOutMs, bool showCountdown)
{
    m_showCountdown = showCountdown;
    m_countdown->setVisible(showCountdown);
    if (showCountdown)
        m_countdown->setDuration(displayMs);
    m_rollInAnimation.setDuration(rollInMs);
    m_displayInterval = displayMs;
    if (displayMs >= 0)
        m_displayTimer.setInterval(displayMs);
    m_rollOutAnimation.setDuration(rollOutMs);
}

QRect AnimatedLabel::upperRect(QScreen *screen) const
{
    const QRect s = screenGeometry(screen);
    const QRect text = QFontMetrics(m_textLabel->font()).boundingRect(m_textLabel->text());
    int width = text.width() + 2 * m_margin;
    if (m_showCountdown)
        width += 3 * px5 + 2 * px2 + px15;
    const int height = text.height() + px2 + px15;
    const int side = px10 / 2 + m_margin / 2 + countdownWidth;
    QPoint topLeft(s.left() + side + (s.width() - 2 * side - width) / 2, s.top() + px5);
    topLeft -= virtualDesktopGeometry().topLeft();
    return QRect(topLeft, QSize(width, height));
}

QRect AnimatedLabel::lowerRect(QScreen *screen) const
{
    return upperRect(screen).translated(0, px5);
}

void AnimatedLabel::prepareAnimation(QScreen *screen)
{
    if (!screen)
        return;
    m_margin = px15;
    m_textLabel->setStyleSheet(
        QStringLiteral("QLabel { font-size: %1px; color: %2; }").arg(px14).arg(lightGrey()));
    // The sheet's font is the one measured.
    m_textLabel->ensurePolished();
    const QRect lower = lowerRect(screen);
    const QRect upper = upperRect(screen);
    setFixedSize(lower.size());
    m_rollInAnimation.setStartValue(upper);
    m_rollInAnimation.setEndValue(lower);
    m_rollOutAnimation.setStartValue(lower);
    m_rollOutAnimation.setEndValue(upper);
}

void AnimatedLabel::start()
{
    show();
    m_rollInAnimation.start();
}

void AnimatedLabel::stop()
{
    hide();
    m_displayTimer.stop();
    m_rollInAnimation.stop();
    m_rollOutAnimation.stop();
}

void AnimatedLabel::rollDown()
{
    if (isVisible())
        m_displayTimer.start();
}

void AnimatedLabel::displayTimeOver()
{
    if (m_displayInterval >= 0)
        m_rollOutAnimation.start();
}

void AnimatedLabel::paintEvent(QPaintEvent *)
{
    paintStyledBackground(this);
}
