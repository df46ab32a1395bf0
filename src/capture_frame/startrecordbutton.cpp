#include "capture_frame/startrecordbutton.h"

#include "core/globals.h"
#include "core/settings.h"
#include "widgets/uimetrics.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kPie(255, 4, 64);

void styleButton(QPushButton *button)
{
    applyRecordBarLook(
        button,
        QStringLiteral(" QPushButton {background-color: %1; color: %2; border-radius: %5px; "
                       "border-width: 0px; border-color: transparent; padding-top: 0px; "
                       "padding-bottom: 0px ; padding-left: 0px; padding-right: 0px; } "
                       ":hover {background-color: %3; color: %4; border-radius: %5px;} "
                       ":checked { background-color: %3; color: %4; border-radius: %5px;} "));
    QFont font = button->font();
    font.setFamily(QStringLiteral("Arial"));
    font.setPixelSize(std::max(1, int(px50 * 0.265)));
    font.setWeight(75);
    button->setFont(font);
}

} // namespace

void applyRecordBarLook(QPushButton *button, const QString &style)
{
    button->setMouseTracking(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(px50, px50);
    button->setContentsMargins(0, 0, 0, 0);
    button->setStyleSheet(style.arg(QColor(0, 0, 0, 0xbf).name(QColor::HexArgb),
                                    QColor(0xdd, 0xdd, 0xdd).name(QColor::HexArgb),
                                    QColor(0x64, 0x64, 0x64, 0xc8).name(QColor::HexArgb),
                                    QColor(Qt::white).name(QColor::HexArgb), QString::number(px4)));
}

QRect recordButtonSquare(const QSize &size)
{
    const int s = int(size.height() * 0.7) - 1;
    const int x = (size.width() - 1) / 2 - s / 2;
    const int y = (size.height() - 1) / 2 - s / 2;
    return QRect(QPoint(x, y), QPoint(x + s, y + s));
}

// Both buttons have a fixed size and draw their text themselves. The push
// button's own hint measures a text in their font (Arial, which maps to a font
// file of its own) for a bar that stays hidden until a recording is prepared.
QSize StartRecordButton::sizeHint() const
{
    return minimumSize();
}

QSize RecordIntervalButton::sizeHint() const
{
    return minimumSize();
}

StartRecordButton::StartRecordButton(QWidget *parent)
    : QPushButton(parent)
    , m_hint(tr("Start Record"))
{
    styleButton(this);
    m_frameTimer.setInterval(kFrameMs);
    connect(&m_frameTimer, &ClockTimer::timeout, this, &StartRecordButton::onFrame);
    connect(this, &QPushButton::clicked, this, &StartRecordButton::onClicked);
}

void StartRecordButton::changeInterval(double interval)
{
    if (m_frameTimer.isActive()) {
        m_frameTimer.stop();
        emit timerStopped();
    }
    m_angle = 360;
    m_interval = interval;
    update();
}

void StartRecordButton::onClicked()
{
    if (!m_frameTimer.isActive() && isVisible()) {
        m_startedAt = AnimationClock::timeOf(m_frameTimer.clock());
        m_frameTimer.setInterval(kFrameMs);
        m_frameTimer.start();
        emit timerStarted();
        return;
    }
    m_frameTimer.stop();
    m_angle = 360;
    if (isVisible())
        emit startRecord(4);
    update();
}

void StartRecordButton::onFrame()
{
    // The pie follows the time gone, not the number of frames, so the
    // countdown lasts what the button shows however often it is drawn.
    const qint64 length = qRound64(m_interval * 1000);
    const qint64 gone = AnimationClock::timeOf(m_frameTimer.clock()) - m_startedAt;
    if (gone >= length) {
        finish();
        return;
    }
    m_angle = int(360 - 360 * gone / std::max<qint64>(1, length));
    update();
    // The last wait ends exactly when the countdown does.
    const qint64 left = length - gone;
    if (left < kFrameMs) {
        m_frameTimer.setInterval(int(left));
        m_frameTimer.start();
    }
}

void StartRecordButton::finish()
{
    m_frameTimer.stop();
    m_angle = 360;
    if (isVisible())
        emit startRecord(4);
    update();
}

void StartRecordButton::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect square = recordButtonSquare(size());
    if (m_angle > 0) {
        const QPoint centre((square.left() + square.right()) / 2,
                            (square.top() + square.bottom()) / 2);
        QPainterPath pie;
        pie.setFillRule(Qt::WindingFill);
        pie.moveTo(centre);
        pie.arcTo(QRectF(square.topLeft(), QSizeF(square.width(), square.height())), 90, -m_angle);
        pie.closeSubpath();
        painter.setPen(kPie);
        painter.setBrush(kPie);
        painter.drawPath(pie);
    }
    painter.setPen(Qt::white);
    painter.setBrush(Qt::white);
    painter.drawText(square, Qt::AlignCenter, QStringLiteral("REC"));
}

RecordIntervalButton::RecordIntervalButton(QWidget *parent)
    : QPushButton(parent)
    , m_hint(tr("Set Countdown"))
    , m_choices {{0, QStringLiteral("0.5")},
                 {1, QStringLiteral("1")},
                 {2, QStringLiteral("2")},
                 {3, QStringLiteral("3")}}
{
    styleButton(this);
    connect(this, &QPushButton::clicked, this, &RecordIntervalButton::onClicked);
}

void RecordIntervalButton::onClicked()
{
    m_index = (m_index + 1) % int(m_choices.size());
    emit interval(m_choices.value(m_index).toDouble());
    Settings *settings = Globals::instance().settings();
    settings->setSkipVideoTimer(m_index);
    settings->save();
    update();
}

void RecordIntervalButton::restoreInterval()
{
    Settings *settings = Globals::instance().settings();
    int stored = settings->skipVideoTimer();
    if (stored == 0)
        return;
    if (stored > 3 || stored < 0) {
        stored = 0;
        settings->setSkipVideoTimer(0);
        settings->save();
    }
    m_index = stored;
    emit interval(m_choices.value(m_index).toDouble());
    update();
}

void RecordIntervalButton::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect square = recordButtonSquare(size());
    painter.setPen(Qt::white);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(square);
    painter.drawText(square, Qt::AlignCenter, m_choices.value(m_index));
}
