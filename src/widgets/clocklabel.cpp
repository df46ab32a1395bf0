#include "widgets/clocklabel.h"

#include "platform/x11grab/x11windowimage.h"
#include "widgets/clocktext.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPicture>
#include <QStyle>
#include <QStyleOption>
#include <QWindow>

#include <cstring>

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
        followAncestors();
        m_picture = QImage();
        m_background = QImage();
        update();
        return;
    }
    m_ownWindow = std::make_unique<X11WindowImage>();
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_PaintOnScreen);
    followAncestors();
    update();
}

void ClockLabel::followAncestors()
{
    for (const QPointer<QWidget> &ancestor : qAsConst(m_ancestors))
        if (ancestor)
            ancestor->removeEventFilter(this);
    m_ancestors.clear();
    if (!m_ownWindow)
        return;
    // Up to the first ancestor with a window of its own: Qt moves that one's
    // window, and ours with it.
    for (QWidget *ancestor = parentWidget();
         ancestor && !ancestor->internalWinId() && !ancestor->isWindow();
         ancestor = ancestor->parentWidget()) {
        ancestor->installEventFilter(this);
        m_ancestors.append(ancestor);
    }
}

bool ClockLabel::ownWindowMisplaced() const
{
    const QWindow *handle = windowHandle();
    const QWidget *nativeParent = nativeParentWidget();
    return handle && nativeParent && handle->geometry().topLeft() != mapTo(nativeParent, QPoint());
}

// Not at once: the layout pass that moved an ancestor moves the label too,
// and moving it meanwhile upsets that pass.
void ClockLabel::placeOwnWindowLater()
{
    if (m_placePending)
        return;
    m_placePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_placePending = false;
            if (!ownWindowMisplaced())
                return;
            // Qt places the window when the label itself moves: a step aside
            // and back lets Qt do it, its own records of both places kept
            // right.
            const QPoint at = pos();
            move(at + QPoint(1, 0));
            move(at);
        },
        Qt::QueuedConnection);
}

bool ClockLabel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Move)
        placeOwnWindowLater();
    else if (event->type() == QEvent::ParentChange)
        followAncestors();
    return QLabel::eventFilter(watched, event);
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

bool ClockLabel::BackgroundKey::operator==(const BackgroundKey &other) const
{
    return size == other.size && ratio == other.ratio && brush == other.brush
        && autoFill == other.autoFill && styled == other.styled && state == other.state
        && looks == other.looks && framed == other.framed && frameStyle == other.frameStyle
        && lineWidth == other.lineWidth && midLineWidth == other.midLineWidth
        && frameRect == other.frameRect;
}

ClockLabel::BackgroundKey ClockLabel::backgroundKey() const
{
    BackgroundKey key;
    key.size = pictureSize();
    key.ratio = devicePixelRatioF();
    key.brush = palette().brush(backgroundRole());
    key.autoFill = autoFillBackground();
    key.styled = testAttribute(Qt::WA_StyledBackground);
    // The states a style option made from the label tells the style.
    key.state = (isEnabled() ? 1 : 0) | (hasFocus() ? 2 : 0) | (underMouse() ? 4 : 0)
        | (window()->isActiveWindow() ? 8 : 0);
    key.looks = m_looks;
    key.framed = m_ownText && mayDrawOwnText();
    if (key.framed) {
        key.frameStyle = frameStyle();
        key.lineWidth = lineWidth();
        key.midLineWidth = midLineWidth();
        key.frameRect = frameRect();
    }
    return key;
}

void ClockLabel::makeBackground(const BackgroundKey &key)
{
    m_background = QImage(key.size, QImage::Format_RGB32);
    m_background.setDevicePixelRatio(key.ratio);
    m_background.fill(palette().color(backgroundRole()));
    // What QWidget::render would paint under the label, without its
    // preparation: that sends the pending move and resize events of every
    // widget of the window first.
    QPainter background(&m_background);
    if (key.autoFill)
        background.fillRect(rect(), key.brush);
    if (key.styled) {
        QStyleOption option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_Widget, &option, &background, this);
    }
    background.end();
    if (key.framed) {
        // The label's own painter, as the text's, for the style to draw with.
        m_target = &m_background;
        QPainter frame(this);
        drawFrame(&frame);
        frame.end();
        m_target = nullptr;
    }
    m_backgroundKey = key;
}

void ClockLabel::makePicture()
{
    const QSize size = pictureSize();
    if (size.isEmpty())
        return;
    // The background stays from tick to tick; it is painted again when
    // something it depends on changed.
    BackgroundKey key = backgroundKey();
    for (;;) {
        if (m_background.isNull() || !(key == m_backgroundKey))
            makeBackground(key);
        if (m_picture.size() != size || m_picture.format() != m_background.format())
            m_picture = QImage(size, m_background.format());
        m_picture.setDevicePixelRatio(key.ratio);
        std::memcpy(m_picture.bits(), m_background.constBits(),
                    std::size_t(m_picture.sizeInBytes()));
        // The label's painter on the widget goes to the picture (redirected()).
        m_target = &m_picture;
        QPaintEvent paint(rect());
        const Painted painted = paintLabel(&paint, key.framed);
        m_target = nullptr;
        m_ownText = painted == Painted::OwnText;
        if (painted != Painted::NeedsFrame)
            return;
        // A text the glyphs cannot draw: QLabel paints it, frame and all,
        // over a background without the frame.
        key.framed = false;
    }
}

QPaintDevice *ClockLabel::redirected(QPoint *offset) const
{
    if (!m_target)
        return QLabel::redirected(offset);
    if (offset)
        *offset = QPoint();
    return m_target;
}

bool ClockLabel::event(QEvent *event)
{
    // Whether the style is a standard one is looked up again at the next
    // paint after a change of the style (of the application's too).
    switch (event->type()) {
    case QEvent::StyleChange:
        m_styleKnown = false;
        ++m_looks;
        break;
    case QEvent::ParentChange:
        followAncestors();
        ++m_looks;
        break;
    case QEvent::PaletteChange:
    case QEvent::DynamicPropertyChange: // a sheet may select on a property
        ++m_looks;
        break;
    default:
        break;
    }
    // A due update: the new picture first; the update request then paints
    // it (paintEvent) and clears what Qt noted as due.
    if (m_ownWindow && event->type() == QEvent::UpdateRequest && isVisible())
        makePicture();
    return QLabel::event(event);
}

void ClockLabel::paintEvent(QPaintEvent *event)
{
    if (!m_ownWindow || redirected(nullptr)) {
        paintLabel(event);
        return;
    }
    // An expose of the window, or the update that made the picture.
    if (m_picture.size() != pictureSize()) {
        if (!pictureSize().isEmpty())
            update();
        return;
    }
    m_ownWindow->put(winId(), m_picture);
    // A move that no event told of (one of an ancestor made while the
    // label was hidden, say) shows at the next paint.
    if (ownWindowMisplaced())
        placeOwnWindowLater();
}

bool ClockLabel::mayDrawOwnText() const
{
    // What QLabel paints as plain text with the style's drawItemText, which
    // the standard styles do alike for an enabled label: a pen of the
    // foreground colour and drawText.
    // A label holds a text or one of a pixmap, a picture and a movie: each
    // setter clears the others. A text, then, means none of them (asking for
    // the picture makes a copy of one, a paint device of its own).
    return isEnabled() && !testAttribute(Qt::WA_SetStyle) && standardStyle()
        && textFormat() != Qt::RichText && !wordWrap()
        && !(textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard))
        && !text().isEmpty();
}

bool ClockLabel::standardStyle() const
{
    if (!m_styleKnown) {
        m_standardStyle = hasStandardStyle();
        m_styleKnown = true;
    }
    return m_standardStyle;
}

bool ClockLabel::hasStandardStyle()
{
    // Under a style sheet the application's style is the sheet's, which
    // draws items with the style it was put over (its child).
    const QStyle *style = QApplication::style();
    while (style && qstrcmp(style->metaObject()->className(), "QStyleSheetStyle") == 0)
        style = style->findChild<const QStyle *>(QString(), Qt::FindDirectChildrenOnly);
    if (!style)
        return false;
    const QString name = style->objectName();

    return !name.compare(QLatin1String("fusion"), Qt::CaseInsensitive)
        || !name.compare(QLatin1String("windows"), Qt::CaseInsensitive);
}

QRect ClockLabel::textRect() const
{
    // QLabel's document rectangle: the contents less the margin and the
    // indent (half an x beside a frame when no indent is set).
    QRect rect = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const int align = int(QStyle::visualAlignment(Qt::LeftToRight, alignment()));
    int space = indent();
    if (space < 0 && frameWidth())
        space = fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - margin();
    if (space > 0) {
        if (align & Qt::AlignLeft)
            rect.setLeft(rect.left() + space);
        if (align & Qt::AlignRight)
            rect.setRight(rect.right() - space);
        if (align & Qt::AlignTop)
            rect.setTop(rect.top() + space);
        if (align & Qt::AlignBottom)
            rect.setBottom(rect.bottom() - space);
    }
    return rect;
}

ClockLabel::Painted ClockLabel::paintLabel(QPaintEvent *event, bool frameDrawn)
{
    if (!mayDrawOwnText()) {
        if (frameDrawn)
            return Painted::NeedsFrame;
        QLabel::paintEvent(event);
        return Painted::AsQLabel;
    }
    // Texts of digits and colons read left to right.
    const int flags
        = int(QStyle::visualAlignment(Qt::LeftToRight, alignment())) | Qt::TextForceLeftToRight;
    QPainter painter(this);
    if (!m_glyphs.prepare(painter, textRect(), flags, text())) {
        painter.end();
        if (frameDrawn)
            return Painted::NeedsFrame;
        QLabel::paintEvent(event);
        return Painted::AsQLabel;
    }
    if (!frameDrawn)
        drawFrame(&painter);
    // The brush of a style option made from the label: its palette in the
    // colour group of its state.
    painter.setPen(QPen(palette().brush(foregroundRole()), painter.pen().widthF()));
    m_glyphs.draw(painter, text());
    return Painted::OwnText;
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
