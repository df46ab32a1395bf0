#include "widgets/clocklabel.h"

#include "platform/x11grab/x11windowimage.h"
#include "widgets/clocktext.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

ClockLabel::ClockLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{ }

ClockLabel::ClockLabel(QWidget *parent)
    : QLabel(parent)
{ }

ClockLabel::~ClockLabel() = default;

void ClockLabel::setPaintsOwnWindow(bool on)
{
    if (on == paintsOwnWindow() || (on && !X11WindowImage::usable()))
        return;
    if (!on) {
        // The native window stays; the label paints into it through the
        // backing store again.
        setAttribute(Qt::WA_PaintOnScreen, false);
        m_ownWindow.reset();
        m_picture = QImage();
        update();
        return;
    }
    m_ownWindow = std::make_unique<X11WindowImage>();
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_PaintOnScreen);
    update();
}

QPaintEngine *ClockLabel::paintEngine() const
{
    // No engine for the own window (Qt's way of saying "painted outside the
    // paint system"); a render into a picture keeps its own.
    if (m_ownWindow && !redirected(nullptr))
        return nullptr;
    return QLabel::paintEngine();
}

QSize ClockLabel::pictureSize() const
{
    return size() * devicePixelRatioF();
}

void ClockLabel::makePicture()
{
    const QSize size = pictureSize();
    if (size.isEmpty())
        return;
    if (m_picture.size() != size)
        m_picture = QImage(size, QImage::Format_RGB32);
    m_picture.setDevicePixelRatio(devicePixelRatioF());
    m_picture.fill(palette().color(backgroundRole()));
    // What QWidget::render would paint (the background, then the label),
    // without its preparation: that sends the pending move and resize
    // events of every widget of the window first, at every tick.
    {
        QPainter background(&m_picture);
        if (autoFillBackground())
            background.fillRect(rect(), palette().brush(backgroundRole()));
        if (testAttribute(Qt::WA_StyledBackground)) {
            QStyleOption option;
            option.initFrom(this);
            style()->drawPrimitive(QStyle::PE_Widget, &option, &background, this);
        }
    }
    // The label's painter on the widget goes to the picture (redirected()).
    m_painting = true;
    QPaintEvent paint(rect());
    QLabel::paintEvent(&paint);
    m_painting = false;
}

QPaintDevice *ClockLabel::redirected(QPoint *offset) const
{
    if (!m_painting)
        return QLabel::redirected(offset);
    if (offset)
        *offset = QPoint();
    return &m_picture;
}

bool ClockLabel::event(QEvent *event)
{
    // A due update: the new picture first; the update request then paints
    // it (paintEvent) and clears what Qt noted as due.
    if (m_ownWindow && event->type() == QEvent::UpdateRequest && isVisible())
        makePicture();
    return QLabel::event(event);
}

void ClockLabel::paintEvent(QPaintEvent *event)
{
    if (!m_ownWindow || redirected(nullptr)) {
        QLabel::paintEvent(event);
        return;
    }
    // An expose of the window, or the update that made the picture.
    if (m_picture.size() != pictureSize()) {
        if (!pictureSize().isEmpty())
            update();
        return;
    }
    m_ownWindow->put(winId(), m_picture);
}

bool ClockLabel::HintKey::operator==(const HintKey &other) const
{
    return measurable == other.measurable && pattern == other.pattern && font == other.font
        && margins == other.margins && margin == other.margin && indent == other.indent
        && alignment == other.alignment && frameWidth == other.frameWidth;
}

bool ClockLabel::digitsShareOneWidth() const
{
    return m_digits.shareOneWidth(font());
}

ClockLabel::HintKey ClockLabel::hintKey() const
{
    HintKey key;
    if (textFormat() == Qt::RichText || wordWrap() || !pixmap(Qt::ReturnByValue).isNull()
        || !digitsShareOneWidth())
        return key;
    key.measurable = true;
    key.pattern = ClockText::pattern(text());
    key.font = font();
    key.margins = contentsMargins();
    key.margin = margin();
    key.indent = indent();
    key.alignment = int(alignment());
    key.frameWidth = frameWidth();
    return key;
}

QSize ClockLabel::sizeHint() const
{
    ensurePolished(); // the style sheet may set the font
    const HintKey key = hintKey();
    if (!key.measurable || !(key == m_key)) {
        m_hint = QLabel::sizeHint();
        m_minimumHint = QLabel::minimumSizeHint();
        m_key = key;
    }
    return m_hint;
}

QSize ClockLabel::minimumSizeHint() const
{
    sizeHint();
    return m_minimumHint;
}
