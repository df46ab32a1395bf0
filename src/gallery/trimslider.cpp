#include "trimslider.h"

#include "widgets/clickablelabel.h"
#include "widgets/eventfilters.h"
#include "widgets/pixmaputils.h"
#include "widgets/uimetrics.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>

namespace {

const QColor kHandleColor(0xd0, 0xd0, 0xd0);

QString grooveStyle(int grooveHeight, const QString &grooveBackground, int playheadSize,
                    int playheadMargin, int sideMargin)
{
    // playheadMargin carries its own sign: negative lets the playhead stand
    // out of a thin groove, positive centres it on a thick one.
    return QStringLiteral(
               "QSlider::groove:horizontal { height: %1px; background: %2; margin: %3px 0;"
               " border-radius: 0px; }\n"
               "QSlider::handle:horizontal { background: #ffffff; width: %4px; height: %4px;"
               " margin-top: %5px; margin-bottom: %5px; border-radius: %6px; }\n"
               "QSlider { margin-left: %7px; margin-right: %7px; }")
        .arg(grooveHeight)
        .arg(grooveBackground)
        .arg(scaledPx(2))
        .arg(playheadSize)
        .arg(playheadMargin)
        .arg(scaledPx(3))
        .arg(sideMargin);
}

} // namespace

TrimSlider::TrimSlider(Qt::Orientation orientation, QWidget *parent)
    : QSlider(orientation, parent)
{ }

int TrimSlider::handleWidth() const
{
    return scaledPx(30) / 2;
}

int TrimSlider::valueAt(int pixel) const
{
    // The range is read when used: one set before the first layout counts.
    return QStyle::sliderValueFromPosition(minimum(), maximum(), pixel, m_span, false);
}

int TrimSlider::leftValue() const
{
    return m_left ? valueAt(m_left->x()) : minimum();
}

int TrimSlider::rightValue() const
{
    return m_right ? valueAt(m_right->x() - m_playheadExtent - m_right->width()) : maximum();
}

void TrimSlider::initTrimSlider()
{
    setFocusPolicy(Qt::NoFocus);
    m_left = new ClickableLabel(this);
    m_right = new ClickableLabel(this);
    const int height = scaledPx(30);
    setFixedHeight(height);

    const QSize handleSize(handleWidth(), height);
    const struct
    {
        ClickableLabel *label;
        bool squareRight;
    } handles[] = {{m_left, true}, {m_right, false}};
    for (const auto &handle : handles) {
        handle.label->setPixmaps(
            PixmapUtils::trimIcon(handleSize, handle.squareRight, kHandleColor),
            PixmapUtils::trimIcon(handleSize, handle.squareRight, Qt::white));
        handle.label->setFixedSize(handleSize);
        handle.label->setContentsMargins(0, 0, 0, 0);
        handle.label->setMargin(0);
        handle.label->setBackgroundColor(Qt::transparent);
        handle.label->setHoverBackgroundColor(Qt::transparent);
    }
    m_handleHeight = height;
    m_rightEnd = width() - handleWidth();
    m_handleTop = 0;
    m_left->move(0, 0);
    m_right->move(m_rightEnd, 0);
    for (ClickableLabel *label : {m_left, m_right}) {
        label->show();
        label->setAttribute(Qt::WA_MouseTracking);
    }

    m_left->installEventFilter(
        new MouseEventFilter(m_left, QEvent::MouseMove, [this](QMouseEvent *event) {
            dragLeft(qRound(event->localPos().x()));
            return true;
        }));
    m_right->installEventFilter(
        new MouseEventFilter(m_right, QEvent::MouseMove, [this](QMouseEvent *event) {
            dragRight(qRound(event->localPos().x()));
            return true;
        }));
    m_trimEnabled = true;

    const int sideMargin = scaledPx(30) / 2;
    const int accentGroove = roundUpToEven(scaledPx(30));
    const int accentPlayhead = roundUpToEven(scaledPx(10));
    const int whiteGroove = roundUpToEven(scaledPx(5));
    const int whitePlayhead = roundUpToEven(scaledPx(12));
    m_accentStyle = grooveStyle(accentGroove, accentColor.name(QColor::HexArgb), accentPlayhead,
                                (accentGroove - accentPlayhead) / 2, sideMargin);
    m_whiteStyle = grooveStyle(whiteGroove, QStringLiteral("#ffffff"), whitePlayhead,
                               -((whitePlayhead - whiteGroove) / 2), sideMargin);
    setStyleSheet(m_whiteStyle);
    connect(this, &TrimSlider::trimmed, this,
            [this](bool on) { setStyleSheet(on ? m_accentStyle : m_whiteStyle); });
    m_barThickness = scaledPx(2);
}

void TrimSlider::emitTrimmedRange()
{
    emit trimmedRange(leftValue(), rightValue());
}

void TrimSlider::emitFullRange()
{
    emit trimmedRange(minimum(), maximum());
}

void TrimSlider::resetTrim()
{
    if (!m_left || !m_right)
        return;
    m_left->move(0, m_handleTop);
    m_right->move(m_rightEnd, m_handleTop);
    update();
}

void TrimSlider::updateTrimPos(PlayerState state)
{
    m_state = state;
    if (m_trimEnabled && m_trimmed && state == PlayerState::Playing)
        emitTrimmedRange();
}

void TrimSlider::setValueTrim(int value)
{
    if (m_trimEnabled && m_trimmed && m_state == PlayerState::Paused)
        return;
    setValue(value);
}

void TrimSlider::afterDrag(int value, bool moved)
{
    emitFullRange();
    if (moved && m_state == PlayerState::Stopped)
        emit play();
    emit pause(true);
    update();
    if (!moved)
        return;
    setValue(value);
    emit sliderMoved(value);
}

void TrimSlider::dragLeft(int step)
{
    if (!m_left->isPressed() || step == 0 || (step < 0 && m_left->x() == 0))
        return;
    const int limit = m_right->x() - handleWidth() - m_playheadWidth - 1;
    if (step > 0 && m_left->x() >= limit)
        return;
    const int x = m_left->x() + step;
    m_left->move(x <= 0 ? 0 : qMin(x, limit), m_handleTop);
    afterDrag(leftValue(), true);
}

void TrimSlider::dragRight(int step)
{
    if (!m_right->isPressed() || step == 0)
        return;
    const int low = m_left->x() + m_playheadWidth;
    if (step < 0 && m_right->x() <= low + 1)
        return;
    const int end = width() - handleWidth();
    int x = m_right->x() + step;
    x = x >= end ? end : qMax(x, low + 1);
    if (x < low + m_left->width()) {
        afterDrag(0, false);
        return;
    }
    m_right->move(x, m_handleTop);
    afterDrag(rightValue(), true);
}

void TrimSlider::resizeEvent(QResizeEvent *event)
{
    QSlider::resizeEvent(event);
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove
        = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect playhead
        = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    if (orientation() == Qt::Horizontal) {
        m_playheadExtent = playhead.right() - playhead.left();
        m_playheadWidth = m_playheadExtent + 1;
        m_sliderMax = groove.right() - m_playheadWidth + 1;
        m_span = m_sliderMax - groove.left();
    } else {
        m_playheadExtent = playhead.bottom() - playhead.top();
        m_playheadWidth = m_playheadExtent + 1;
        m_sliderMax = groove.bottom() - m_playheadWidth + 1;
        m_span = m_sliderMax - groove.top();
    }
    if (m_left && m_right) {
        m_left->move(0, 0);
        m_rightEnd = width() - m_left->width();
        m_right->move(m_rightEnd, 0);
    }
}

void TrimSlider::paintEvent(QPaintEvent *event)
{
    if (!m_trimEnabled) {
        QSlider::paintEvent(event);
        return;
    }
    if (m_left->x() == 0 && m_right->x() == m_rightEnd) {
        QSlider::paintEvent(event);
        if (m_trimmed) {
            m_trimmed = false;
            emit trimmed(false);
        }
        return;
    }
    QPainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect between(QPoint(m_left->geometry().right(), m_handleTop),
                        QPoint(m_right->x() - 1, m_handleTop + m_handleHeight - 1));
    painter.setClipRect(between);
    option.subControls = QStyle::SC_SliderGroove;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);

    painter.setClipping(false);
    const int cy = (option.rect.top() + option.rect.bottom()) / 2;
    const int side = scaledPx(30) / 2;
    painter.fillRect(
        QRect(QPoint(side, cy), QPoint(m_left->x() + side - 1, cy + m_barThickness - 1)), Qt::red);
    painter.fillRect(
        QRect(QPoint(m_right->x(), cy), QPoint(width() - 1 - side, cy + m_barThickness)), Qt::red);

    painter.setClipRect(between);
    option.subControls = QStyle::SC_SliderHandle;
    if (tickPosition() != QSlider::NoTicks)
        option.subControls |= QStyle::SC_SliderTickmarks;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
    if (!m_trimmed) {
        m_trimmed = true;
        emit trimmed(true);
    }
}

void TrimSlider::mousePressEvent(QMouseEvent *event)
{
    const int x = qRound(event->localPos().x());
    const QPoint position = event->pos();
    int p = x;
    if (m_trimEnabled) {
        p = x - m_left->width();
        if (m_trimmed
            && (p <= m_left->x()
                || p > m_right->x() - m_playheadExtent - m_right->width() + m_left->width())) {
            event->accept();
            return;
        }
    }
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove
        = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect playhead
        = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    if (playhead.contains(position) || !groove.contains(position)) {
        QSlider::mousePressEvent(event);
        return;
    }
    int value;
    if (m_trimEnabled) {
        const int high = m_right->x() - m_playheadExtent - m_right->width();
        value = valueAt(p < m_left->x() ? m_left->x() : qMin(p, high));
    } else {
        value = valueAt(x);
    }
    setValue(value);
    emit sliderMoved(value);
    event->accept();
}

void TrimSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_trimEnabled || !m_trimmed) {
        QSlider::mouseMoveEvent(event);
        return;
    }
    const int x = qRound(event->localPos().x());
    const int width = m_left->width();
    const int half = m_playheadExtent / 2;
    const int a = m_right->x() - half;
    const int h = m_left->x() + width + half;
    if (x - width < m_left->x() || x >= a) {
        event->accept();
        QMouseEvent moved(QEvent::MouseMove, QPointF(x - width < h ? h : a, event->localPos().y()),
                          Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QSlider::mouseMoveEvent(&moved);
        return;
    }
    QSlider::mouseMoveEvent(event);
}

void TrimSlider::wheelEvent(QWheelEvent *event)
{
    event->ignore();
}
