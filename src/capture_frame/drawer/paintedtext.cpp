#include "capture_frame/drawer/paintedtext.h"

#include "widgets/uimetrics.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QTime>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kBlinkMs = 500;

bool isSpace(QChar c)
{
    return c == QLatin1Char(' ');
}

} // namespace

PaintedText::PaintedText(const QPoint &pos, QString text, int size, const QColor &color)
    : m_pos(pos)
    , m_text(std::move(text))
    , m_font(QStringLiteral("Open Sans"))
    , m_color(color)
    , m_clock([] { return QTime::currentTime().msec(); })
    , m_blink(this)
{
    setTextSize(size);
    m_blink.setSingleShot(true);
    m_blink.setInterval(kBlinkMs);
    connect(&m_blink, &QTimer::timeout, this, [this] {
        if (showsFrame())
            emit requestRepaint();
    });
}

void PaintedText::setTextSize(int size)
{
    m_font.setPixelSize(std::max(1, qRound(baseFontPixelSize * size / 15.0)));
}

int PaintedText::advance(int characters) const
{
    return QFontMetrics(m_font).horizontalAdvance(m_text.left(characters));
}

QRect PaintedText::textRect() const
{
    return QFontMetrics(m_font).boundingRect(m_text).translated(m_pos);
}

bool PaintedText::contains(const QPoint &point) const
{
    return textRect().contains(point);
}

void PaintedText::moveBy(int dx, int dy)
{
    m_pos += QPoint(dx, dy);
}

bool PaintedText::isEmpty() const
{
    return m_text.isEmpty();
}

QRect PaintedText::boundingRect() const
{
    const QFontMetrics metrics(m_font);
    const int hh = metrics.height() / 2;
    const int w = metrics.horizontalAdvance(m_text);
    return QRect(
        QPoint(m_pos.x(), m_pos.y() - hh),
        QPoint(w > 0 ? m_pos.x() + w - 1 : m_pos.x(), hh > 0 ? m_pos.y() - 1 : m_pos.y() - hh));
}

void PaintedText::highlightChanged()
{
    if (!showsFrame())
        m_blink.stop();
}

void PaintedText::paint(QPainter *painter)
{
    painter->save();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter->setPen(m_color);
    painter->setFont(m_font);
    painter->drawText(m_pos, m_text);
    if (showsFrame()) {
        painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        const QFontMetrics metrics(m_font, painter->device());
        const int hh = metrics.height() / 2;
        const auto advanceOn = [&](int n) {
            return metrics.horizontalAdvance(m_text.left(n));
        };
        const int w = advanceOn(m_text.size());
        const int x = m_pos.x();
        const int y = m_pos.y();
        if (!isHovered() && m_clock() > kBlinkMs) {
            const int cx = x + advanceOn(m_caret);
            painter->setPen(QPen(Qt::white, px2, Qt::SolidLine, Qt::SquareCap));
            painter->drawLine(cx, y, cx, y - hh);
        }
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(QPen(Qt::white, 1, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(
            QRect(QPoint(x - px15, y - hh - px15), QPoint(x + w + px15 - 1, y + px15 - 1)));
        if (hasSelection()) {
            const int start = advanceOn(selectionStart());
            const int end = advanceOn(selectionStart() + selectionLength());
            painter->fillRect(
                QRect(QPoint(x + start, y - hh - px15), QPoint(x + end - 1, y + px15 - 1)),
                Qt::white);
        }
        // One timer per text, restarted by each paint: repaints in a row do
        // not pile up timers.
        m_blink.start();
    }
    painter->restore();
}

int PaintedText::selectionStart() const
{
    return m_anchor < 0 ? m_caret : std::min(m_caret, m_anchor);
}

int PaintedText::selectionLength() const
{
    return m_anchor < 0 ? 0 : std::abs(m_caret - m_anchor);
}

QString PaintedText::selectedText() const
{
    return m_text.mid(selectionStart(), selectionLength());
}

void PaintedText::insert(const QString &s)
{
    if (hasSelection()) {
        const int start = selectionStart();
        m_text.replace(start, selectionLength(), s);
        m_caret = start + s.size();
    } else {
        m_text.insert(m_caret, s);
        m_caret += s.size();
    }
    m_anchor = -1;
}

void PaintedText::backspace()
{
    if (hasSelection()) {
        insert(QString());
        return;
    }
    if (m_caret > 0) {
        --m_caret;
        m_text.remove(m_caret, 1);
    }
}

void PaintedText::deleteForward(bool byWord)
{
    if (hasSelection()) {
        const int start = selectionStart();
        m_text.remove(start, selectionLength());
        m_caret = start;
        m_anchor = -1;
        return;
    }
    if (m_caret >= m_text.size())
        return;
    int count = 1;
    if (byWord) {
        const bool spaces = isSpace(m_text.at(m_caret));
        while (m_caret + count < m_text.size() && isSpace(m_text.at(m_caret + count)) == spaces)
            ++count;
    }
    m_text.remove(m_caret, count);
}

bool PaintedText::isInsideWord() const
{
    return m_caret > 0 && m_caret < m_text.size() && !isSpace(m_text.at(m_caret - 1))
        && !isSpace(m_text.at(m_caret));
}

bool PaintedText::selectionIsWholeWords() const
{
    if (!hasSelection())
        return false;
    const int start = selectionStart();
    const int end = start + selectionLength();
    const bool startOk = start == 0 || !isSpace(m_text.at(start));
    const bool endOk = end == m_text.size() || isSpace(m_text.at(end));
    return startOk && endOk;
}

void PaintedText::selectWord()
{
    if (m_caret >= m_text.size())
        return;
    m_anchor = -1;
    while (m_caret > 0 && !isSpace(m_text.at(m_caret - 1)))
        --m_caret;
    m_anchor = m_caret;
    while (m_caret < m_text.size() && !isSpace(m_text.at(m_caret)))
        ++m_caret;
}

void PaintedText::moveCaret(int steps, bool keepAnchor, bool byWord)
{
    const int d = steps > 0 ? 1 : -1;
    const int length = m_text.size();
    if (!keepAnchor) {
        m_anchor = -1;
        if (byWord) {
            do
                m_caret += d;
            while (isInsideWord());
            m_caret = std::clamp(m_caret, 0, length);
            return;
        }
    } else if (byWord) {
        if (isInsideWord()) {
            selectWord();
            return;
        }
        if (selectionIsWholeWords()) {
            if (d < 0 && m_anchor == 0) {
                m_anchor = -1;
                m_caret = 0;
                return;
            }
            if (d < 0) {
                do
                    --m_caret;
                while (isInsideWord());
            }
            m_anchor = -1;
        }
        do {
            m_caret += d;
            m_anchor = -1;
            if (m_caret >= length) {
                m_caret = length;
                break;
            }
            if (m_caret <= 0) {
                m_caret = 0;
                break;
            }
        } while (!isInsideWord());
        selectWord();
        return;
    } else if (m_anchor < 0) {
        m_anchor = m_caret;
    }

    if (steps == 1)
        ++m_caret;
    else if (steps > 1)
        m_caret = length;
    else if (steps >= -1)
        --m_caret;
    else
        m_caret = 0;
    m_caret = std::clamp(m_caret, 0, length);
}

void PaintedText::setCaretAt(const QPoint &point, bool keepAnchor)
{
    if (!textRect().adjusted(-px15, -px15, px15, px15).contains(point))
        return;
    if (!keepAnchor)
        m_anchor = -1;
    else if (m_anchor < 0)
        m_anchor = m_caret;
    const int offset = point.x() - m_pos.x();
    for (int i = 0; i <= m_text.size(); ++i) {
        const int a = advance(i);
        if (a > offset) {
            if (i == 0) {
                m_caret = 0;
            } else {
                const int before = advance(i - 1);
                m_caret = offset - before < a - offset ? i - 1 : i;
            }
            return;
        }
    }
    m_caret = m_text.size();
}
