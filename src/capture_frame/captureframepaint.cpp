// How the capture window paints: the frozen desktop or transparency, the
// shade outside the region, its outline and handles, the recording frame,
// the annotations, the pointer label; and its cursors.

#include "capture_frame/captureframe.h"

#include "capture_frame/drawer/commands/addcommand.h"
#include "capture_frame/drawer/pixelatorrectangle.h"
#include "capture_frame/inputframesizelocker.h"
#include "core/globals.h"
#include "widgets/uimetrics.h"

#include <QBitmap>
#include <QDebug>
#include <QPaintEvent>
#include <QPainter>

namespace {

const QColor kShade(0, 0, 0, 100);
const QColor kOfferedInside(0, 0, 0, 66);
const QColor kLabelBox(0, 0, 0, 155);
const QColor kRecordingFrame(0x1d, 0x9d, 0x22);
const QString kLabelFont = QStringLiteral("Arial");

QString selectHint()
{
    return CaptureFrame::tr("Click and drag to select area");
}

} // namespace

QRect CaptureFrame::outline() const
{
    return m_selection.adjusted(-2, -2, 2, 2);
}

bool CaptureFrame::cursorInsideSelection() const
{
    return m_selection.contains(m_cursorPos);
}

QVector<QRect> CaptureFrame::shadeRects(const QSize &size, const QRect &o)
{
    const int w = size.width();
    const int h = size.height();
    return {QRect(QPoint(0, 0), QPoint(w - 1, o.top() - 1)),
            QRect(QPoint(0, o.bottom() + 1), QPoint(w - 1, h - 1)),
            QRect(QPoint(0, o.top()), QPoint(o.left() - 1, o.bottom())),
            QRect(QPoint(o.right() + 1, o.top()), QPoint(w - 1, o.bottom()))};
}

void CaptureFrame::shadeOutside(QPainter *painter)
{
    if (m_mode == AreaChosen && m_countdownRunning)
        return;
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(kShade);
    // Without a region the whole window is shaded.
    const QRect o = m_selection.isNull() ? QRect(0, 0, 0, 0) : outline();
    for (const QRect &r : shadeRects(size(), o))
        if (r.isValid())
            painter->drawRect(r);
    if (m_mode == AreaChosen)
        // Almost invisible, so that the window still gets the pointer there.
        painter->fillRect(outline(), QColor(0, 0, 0, 1));
    painter->restore();
}

void CaptureFrame::paintSelectionBorder(QPainter *painter)
{
    const QRect o = outline();
    painter->save();
    painter->setBrush(Qt::NoBrush);
    QPen pen(Qt::white, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    painter->setPen(pen);
    painter->drawRect(QRectF(o.left() - 0.5, o.top() - 0.5, o.width() + 1, o.height() + 1));
    pen.setColor(Qt::black);
    painter->setPen(pen);
    painter->drawRect(QRectF(o.left() - 1.5, o.top() - 1.5, o.width() + 3, o.height() + 3));
    painter->restore();
}

void CaptureFrame::paintSelectionHandles(QPainter *painter)
{
    paintSelectionBorder(painter);
    const QRect o = outline();
    const int s = px9;
    const int h = (s - 1) / 2;
    const int midX = qRound((o.left() + o.right()) / 2.0);
    const int midY = qRound((o.top() + o.bottom()) / 2.0);
    const QPoint centres[]
        = {o.topLeft(),      o.topRight(),      o.bottomLeft(),  o.bottomRight(),
           {o.left(), midY}, {o.right(), midY}, {midX, o.top()}, {midX, o.bottom()}};
    painter->save();
    painter->setPen(QPen(Qt::white, 0.87, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::black);
    for (const QPoint &c : centres)
        painter->drawRect(QRect(c.x() - h, c.y() - h, s, s));
    painter->restore();
}

void CaptureFrame::paintRecordingFrame(QPainter *painter)
{
    if (m_mode == DragArea) {
        updateSelectionRectangle();
        placeSizeInput();
    } else if ((m_mode == AreaChosen || m_mode == PickObjects) && m_leftPressed && m_handle != 0) {
        m_selection = selectionForPointer(m_cursorPos);
    }
    if (m_mode == Recording || (m_mode == AreaChosen && m_countdownRunning)) {
        painter->save();
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(kRecordingFrame, 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->drawRect(outline());
        painter->restore();
    }
}

QRect CaptureFrame::labelTextRect(const QPoint &point, const QString &text, double scale) const
{
    QFont font(kLabelFont);
    font.setPixelSize(std::max(1, int(px15 * scale)));
    QRect r = QFontMetrics(font).boundingRect(text);
    r.moveTopLeft(point);
    return r;
}

void CaptureFrame::drawLabel(QPainter *painter, const QPoint &point, const QString &text,
                             double scale)
{
    const QRect t = labelTextRect(point, text, scale);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(kLabelBox);
    painter->drawRoundedRect(t.adjusted(0, 0, 10, 2), px3, px3);
    QFont font(kLabelFont);
    font.setPixelSize(std::max(1, int(px15 * scale)));
    painter->setFont(font);
    painter->setPen(Qt::white);
    painter->drawText(t.translated(5, 1), Qt::AlignCenter, text);
    painter->restore();
}

QRect CaptureFrame::handleRect(const QPoint &centre, double scale)
{
    const QRect own = Drawer::handleRect(centre, scale);
    if (m_mode != SelectArea)
        return own;
    const QPoint labelAt = centre + QPoint(qRound(25 * scale), qRound(-25 * scale));
    return own.united(labelTextRect(labelAt, selectHint(), scale).adjusted(0, 0, 10, 2));
}

void CaptureFrame::paintFrame(QPainter *painter)
{
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter->save();
    if (m_mode == Recording || isVideo()) {
        painter->setCompositionMode(QPainter::CompositionMode_Clear);
        painter->fillRect(rect(), Qt::transparent);
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else {
        if (size() != m_frozenScreen.size() / m_frozenScreen.devicePixelRatio())
            painter->fillRect(rect(), Qt::black);
        painter->drawPixmap(0, 0, m_frozenScreen);
    }

    if (m_mode == SelectArea) {
        shadeOutside(painter);
        painter->fillRect(m_selection, cursorInsideSelection() ? kOfferedInside : kShade);
    } else if (m_mode != Recording) {
        shadeOutside(painter);
    }
    if (m_mode == SelectArea || m_mode == DragArea)
        paintSelectionBorder(painter);
    paintRecordingFrame(painter);

    bool handlesDrawn = false;
    if (m_mode != Recording) {
        Drawer::paintFrame(painter);
        const bool noTool = m_drawingMode == NoTool;
        if (((m_mode == Editing && noTool) || m_mode == AreaChosen || m_mode == PickObjects)
            && !m_renderingToCache) {
            placeSizeInput();
            paintSelectionHandles(painter);
            handlesDrawn = true;
        } else if (m_mode == Editing) {
            paintSelectionBorder(painter);
        } else if (m_mode == SelectArea) {
            placeSizeInput();
            drawLabel(painter, m_cursorPos + QPoint(25, -25), selectHint(), 1);
        }
    }
    if (m_mode != SelectArea && !handlesDrawn) {
        if (m_sizeInput->isVisible() && !(m_mode == DragArea && m_drawingMode == NoTool))
            m_sizeInput->hide();
        else if (sizeLocked())
            m_selection.setSize(lockedSize());
    }
    painter->restore();
    m_lastPaintedCursor = m_cursorPos;
}

void CaptureFrame::paintEvent(QPaintEvent *event)
{
    m_paintRegion = event->region();
    QPainter painter(this);
    paintFrame(&painter);
    event->accept();
    if (!isVideo() || m_mode == Recording)
        emit framePainted(m_selection);
}

QImage CaptureFrame::imageDisplay()
{
    qDebug() << "CaptureFrame::imageDisplay()" << size();
    QPixmap pixmap(size());
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintFrame(&painter);
    painter.end();
    return pixmap.toImage();
}

QImage CaptureFrame::invertedCrosshair(const QPixmap &frozen, const QRect &r, const QPoint &shift)
{
    QPixmap cross(r.size());
    cross.fill(Qt::black);
    {
        QPainter painter(&cross);
        painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        const QPoint c = QPoint(qRound(r.width() / 2.0), qRound(r.height() / 2.0)) + shift;
        const int arm = r.width() / 2;
        painter.drawLine(c.x(), c.y() - arm, c.x(), c.y() + arm);
        painter.drawLine(c.x() - arm, c.y(), c.x() + arm, c.y());
    }
    QPixmap picture(r.size());
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setClipRegion(QRegion(cross.createMaskFromColor(Qt::black, Qt::MaskInColor)));
        const double dpr = frozen.devicePixelRatio();
        const QRect source(qRound(r.x() * dpr), qRound(r.y() * dpr), qRound(r.width() * dpr),
                           qRound(r.height() * dpr));
        painter.drawPixmap(QRect(QPoint(0, 0), r.size()), frozen, source);
    }
    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 0)
                line[x] = qRgb(255 - qRed(line[x]), 255 - qGreen(line[x]), 255 - qBlue(line[x]));
    }
    return image;
}

void CaptureFrame::updateCrosshairCursor()
{
    const QRect r = Drawer::handleRect(m_cursorPos, 1);
    QPoint shift;
    if (m_mode == DragArea && m_selection.isValid()) {
        // Away from the region, toward the outside of its nearest corner.
        const QPoint corners[] = {m_selection.topLeft(), m_selection.topRight(),
                                  m_selection.bottomRight(), m_selection.bottomLeft()};
        const QPoint shifts[] = {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}};
        int best = 0;
        for (int i = 1; i < 4; ++i)
            if ((corners[i] - m_cursorPos).manhattanLength()
                < (corners[best] - m_cursorPos).manhattanLength())
                best = i;
        shift = shifts[best];
    }
    const QImage image = invertedCrosshair(m_frozenScreen, r, shift);
    setCursor(QCursor(QPixmap::fromImage(image), image.width() / 2, image.height() / 2));
}

void CaptureFrame::updateCursor()
{
    if (m_mode == SelectArea || m_mode == DragArea) {
        updateCrosshairCursor();
        return;
    }
    if (m_mode == Recording) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    if (m_mode == Editing && m_drawingMode == PixelatorTool && !m_ctrlHeld) {
        updateCrosshairCursor();
        return;
    }
    Drawer::updateCursor();
    if (m_mode == PickObjects)
        return;
    if (m_drawingMode == NoTool && !cursorInsideSelection() && !isCursorOverObject())
        setCursor(isVideo() && m_mode == AreaChosen ? Qt::CrossCursor : Qt::ArrowCursor);
}

void CaptureFrame::createPaintedObject()
{
    if (m_drawingMode != PixelatorTool) {
        Drawer::createPaintedObject();
        return;
    }
    QPixmap source = m_frozenScreen;
    if (size() != m_frozenScreen.size()) {
        const double dpr = devicePixelRatioF();
        source = m_frozenScreen.scaled(int(m_frozenScreen.width() / dpr),
                                       int(m_frozenScreen.height() / dpr), Qt::IgnoreAspectRatio,
                                       Qt::FastTransformation);
    }
    const auto pixelator = std::make_shared<PixelatorRectangle>(
        &m_selection, QRect(m_currentPoint, m_currentPoint), source.toImage(), m_undoStack.index());
    pushNewObject(pixelator);
}
