#include "capture_frame/drawer/drawer.h"

#include "capture_frame/drawer/arrow.h"
#include "capture_frame/drawer/coloredrectangle.h"
#include "capture_frame/drawer/commands/addcommand.h"
#include "capture_frame/drawer/commands/changecolorcommand.h"
#include "capture_frame/drawer/commands/changedrawingmodecommand.h"
#include "capture_frame/drawer/commands/changelinewidthcommand.h"
#include "capture_frame/drawer/commands/deletecommand.h"
#include "capture_frame/drawer/line.h"
#include "capture_frame/drawer/paintedtext.h"
#include "capture_frame/drawer/polyline.h"
#include "core/globals.h"
#include "core/settings.h"
#include "tracking/keymouseeventstracker.h"
#include "widgets/uimetrics.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

Drawer::Drawer(QWidget *parent)
    : QWidget(parent)
    , m_minLineWidth(px1)
{
    connect(
        this, &Drawer::changed, this, [this] { selectPaintedObject(); }, Qt::DirectConnection);
    connect(this, &Drawer::changed, this, [this] { updateCursor(); });
    updateTools();
    KeyMouseEventsTracker *tracker = KeyMouseEventsTracker::instance();
    connect(tracker, &KeyMouseEventsTracker::keyPressed, this, &Drawer::onHookKeyPressed);
    connect(tracker, &KeyMouseEventsTracker::keyReleased, this, &Drawer::onHookKeyReleased);
}

Drawer::~Drawer() = default;

void Drawer::setDrawingMode(DrawingMode mode)
{
    if (mode == m_drawingMode)
        return;
    m_drawingMode = mode;
    emit changed();
    emit drawingModeChanged();
}

void Drawer::applyDrawingMode(int mode)
{
    setDrawingMode(DrawingMode(mode));
}

void Drawer::updateCanvas()
{
    update();
}

bool Drawer::hasToolStyle(int mode)
{
    return mode == RectangleTool || mode == ArrowTool || mode == TextTool || mode == LineTool
        || mode == PolylineTool;
}

QColor Drawer::toolColor(int mode) const
{
    return hasToolStyle(mode) ? m_tools[size_t(mode)].color : QColor();
}

int Drawer::toolWidth(int mode) const
{
    return hasToolStyle(mode) ? m_tools[size_t(mode)].width : 0;
}

void Drawer::setToolColor(int mode, const QColor &color)
{
    if (!hasToolStyle(mode) || m_tools[size_t(mode)].color == color)
        return;
    m_tools[size_t(mode)].color = color;
    writeColorToSettings(mode);
    announceColor(mode, color);
    emit changed();
}

void Drawer::setToolWidth(int mode, int width)
{
    if (!hasToolStyle(mode) || m_tools[size_t(mode)].width == width)
        return;
    const bool text = mode == TextTool;
    const int stored = text ? std::clamp(width, m_minTextSize, m_maxTextSize)
                            : std::clamp(width, m_minLineWidth, m_maxLineWidth);
    m_tools[size_t(mode)].width = stored;
    writeWidthToSettings(mode);
    announceWidth(mode, stored);
    if (mode == ArrowTool && !m_paintedObjects.isEmpty() && m_leftPressed)
        m_paintedObjects.last()->setLineWidth(stored);
    // A selected text stays selected while its size changes.
    if (!text)
        emit changed();
}

void Drawer::writeColorToSettings(int mode)
{
    Settings *settings = Globals::instance().settings();
    const QColor &color = m_tools[size_t(mode)].color;
    switch (mode) {
    case RectangleTool:
        settings->setRectangleColor(color);
        break;
    case ArrowTool:
        settings->setArrowColor(color);
        break;
    case TextTool:
        settings->setTextColor(color);
        break;
    case LineTool:
        settings->setLineColor(color);
        break;
    case PolylineTool:
        settings->setPolylineColor(color);
        break;
    }
}

void Drawer::writeWidthToSettings(int mode)
{
    Settings *settings = Globals::instance().settings();
    const int width = m_tools[size_t(mode)].width;
    switch (mode) {
    case RectangleTool:
        settings->setRectangleLineWidth(width);
        break;
    case ArrowTool:
        settings->setArrowLineWidth(width);
        break;
    case TextTool:
        settings->setTextSize(width);
        break;
    case LineTool:
        settings->setLineWidth(width);
        break;
    case PolylineTool:
        settings->setPolylineWidth(width);
        break;
    }
}

void Drawer::announceColor(int mode, const QColor &color)
{
    switch (mode) {
    case RectangleTool:
        emit rectangleColorChanged(color);
        break;
    case ArrowTool:
        emit arrowColorChanged(color);
        break;
    case TextTool:
        emit textColorChanged(color);
        break;
    case LineTool:
        emit lineColorChanged(color);
        break;
    case PolylineTool:
        emit polylineColorChanged(color);
        break;
    }
}

void Drawer::announceWidth(int mode, int width)
{
    switch (mode) {
    case RectangleTool:
        emit rectangleLineWidthChanged(width);
        break;
    case ArrowTool:
        emit arrowLineWidthChanged(width);
        break;
    case TextTool:
        emit textSizeChanged(width);
        break;
    case LineTool:
        emit lineWidthChanged(width);
        break;
    case PolylineTool:
        emit polylineWidthChanged(width);
        break;
    }
}

void Drawer::updateTools()
{
    const Settings *s = Globals::instance().settings();
    setRectangleColor(s->rectangleColor());
    setRectangleLineWidth(s->rectangleLineWidth());
    setArrowColor(s->arrowColor());
    setArrowLineWidth(s->arrowLineWidth());
    setTextColor(s->textColor());
    setTextSize(s->textSize());
    setLineColor(s->lineColor());
    setLineWidth(s->lineWidth());
    setPolylineColor(s->polylineColor());
    setPolylineWidth(s->polylineWidth());
}

// Undoable changes: each records the tool it changes.

void Drawer::changeRectangleColor(QColor newColor)
{
    if (newColor != rectangleColor())
        m_undoStack.push(new ChangeColorCommand(this, RectangleTool, rectangleColor(), newColor));
}

void Drawer::changeArrowColor(QColor newColor)
{
    if (newColor != arrowColor())
        m_undoStack.push(new ChangeColorCommand(this, ArrowTool, arrowColor(), newColor));
}

void Drawer::changeTextColor(QColor newColor)
{
    if (newColor != textColor())
        m_undoStack.push(new ChangeColorCommand(this, TextTool, textColor(), newColor));
}

void Drawer::changeLineColor(QColor lineColor)
{
    if (lineColor != this->lineColor())
        m_undoStack.push(new ChangeColorCommand(this, LineTool, this->lineColor(), lineColor));
}

void Drawer::changePolylineColor(QColor newColor)
{
    if (newColor != polylineColor())
        m_undoStack.push(new ChangeColorCommand(this, PolylineTool, polylineColor(), newColor));
}

void Drawer::changeRectangleLineWidth(int rectangleLineWidth)
{
    if (rectangleLineWidth != this->rectangleLineWidth())
        m_undoStack.push(new ChangeLineWidthCommand(this, RectangleTool, this->rectangleLineWidth(),
                                                    rectangleLineWidth));
}

void Drawer::changeArrowLineWidth(int arrowLineWidth)
{
    if (arrowLineWidth != this->arrowLineWidth())
        m_undoStack.push(
            new ChangeLineWidthCommand(this, ArrowTool, this->arrowLineWidth(), arrowLineWidth));
}

void Drawer::changeLineWidth(int lineWidth)
{
    if (lineWidth != this->lineWidth())
        m_undoStack.push(new ChangeLineWidthCommand(this, LineTool, this->lineWidth(), lineWidth));
}

void Drawer::changePolylineWidth(int newPolylineWidth)
{
    if (newPolylineWidth != polylineWidth())
        m_undoStack.push(
            new ChangeLineWidthCommand(this, PolylineTool, polylineWidth(), newPolylineWidth));
}

void Drawer::changeTextSize(int textSize)
{
    if (textSize != this->textSize())
        m_undoStack.push(new ChangeLineWidthCommand(this, TextTool, this->textSize(), textSize));
}

void Drawer::changeDrawingMode(Drawer::DrawingMode drawingMode)
{
    m_undoStack.push(new ChangeDrawingModeCommand(this, m_drawingMode, drawingMode));
}

void Drawer::adjustToolsize(int ds)
{
    if (hasToolStyle(m_drawingMode)) {
        const int v = toolWidth(m_drawingMode);
        setToolWidth(m_drawingMode, int(std::trunc(v + ds * (1 + 0.1 * v))));
        if (PaintedText *text = selectedText(); text && m_drawingMode == TextTool)
            text->setTextSize(textSize());
        update();
    }
    updateCursor();
}

// Objects.

void Drawer::appendObject(const PainterObjectSharedPtr &object)
{
    m_paintedObjects.append(object);
}

void Drawer::insertObject(int index, const PainterObjectSharedPtr &object)
{
    m_paintedObjects.insert(std::clamp(index, 0, int(m_paintedObjects.size())), object);
}

void Drawer::removeObjectAt(int index)
{
    if (index < 0 || index >= m_paintedObjects.size())
        return;
    const PainterObjectSharedPtr object = m_paintedObjects.takeAt(index);
    // Keys and drags must not reach an object that is no longer shown.
    if (object == m_selectedObject)
        selectPaintedObject();
    if (object == m_hoveredObject)
        hoverPaintedObject();
}

void Drawer::removeLastObject()
{
    removeObjectAt(m_paintedObjects.size() - 1);
    emit changed();
}

PainterObjectSharedPtr Drawer::objectAt(const QPoint &p) const
{
    for (auto it = m_paintedObjects.crbegin(); it != m_paintedObjects.crend(); ++it)
        if ((*it)->type() != PixelatorTool && (*it)->contains(p))
            return *it;
    for (auto it = m_paintedObjects.crbegin(); it != m_paintedObjects.crend(); ++it)
        if ((*it)->type() == PixelatorTool && (*it)->contains(p))
            return *it;
    return nullptr;
}

bool Drawer::isCursorOverObject() const
{
    return std::any_of(
        m_paintedObjects.crbegin(), m_paintedObjects.crend(),
        [this](const PainterObjectSharedPtr &o) { return o->contains(m_currentPoint); });
}

void Drawer::deletePaintedObject(const PainterObjectSharedPtr &object)
{
    m_undoStack.push(new DeleteCommand(this, object));
}

PaintedText *Drawer::selectedText() const
{
    return m_selectedObject && m_selectedObject->type() == TextTool
        ? static_cast<PaintedText *>(m_selectedObject.get())
        : nullptr;
}

void Drawer::selectPaintedObject(PainterObjectSharedPtr object)
{
    if (m_selectedObject)
        m_selectedObject->setSelected(false);
    if (object) {
        object->setSelected(true);
        if (object->type() == TextTool) {
            if (m_ctrlHeld || !m_leftPressed) {
                m_textEditing = false;
            } else {
                setDrawingMode(TextTool);
                grabKeyboard();
            }
        }
    } else {
        m_textEditing = false;
    }
    m_selectedObject = std::move(object);
    update();
    emit selectedObjectChanged();
}

void Drawer::hoverPaintedObject(PainterObjectSharedPtr object)
{
    if (m_hoveredObject)
        m_hoveredObject->setHovered(false);
    if (m_selectedObject)
        m_selectedObject->setHovered(false);
    if (object)
        object->setHovered(true);
    m_hoveredObject = std::move(object);
    update();
}

void Drawer::reset()
{
    setDrawingMode(NoTool);
    selectPaintedObject();
    hoverPaintedObject();
    m_paintedObjects.clear();
    m_undoStack.clear();
    releaseKeyboard();
}

void Drawer::createPaintedObject()
{
    const QPoint p = m_currentPoint;
    PainterObjectSharedPtr object;
    switch (m_drawingMode) {
    case RectangleTool:
        object = std::make_shared<ColoredRectangle>(QRect(p, p), rectangleColor(),
                                                    rectangleLineWidth());
        break;
    case ArrowTool:
        object = std::make_shared<Arrow>(p, p, arrowColor(), arrowLineWidth());
        break;
    case TextTool:
        object = std::make_shared<PaintedText>(p, QString(), textSize(), textColor());
        selectPaintedObject(object);
        break;
    case LineTool:
        object = std::make_shared<Line>(p, p, lineColor(), lineWidth());
        break;
    case PolylineTool:
        object = std::make_shared<Polyline>(p, p, polylineColor(), polylineWidth());
        break;
    default:
        return;
    }
    pushNewObject(object);
}

void Drawer::pushNewObject(const PainterObjectSharedPtr &object)
{
    connect(object.get(), &PaintedObject::requestRepaint, this, qOverload<>(&QWidget::update));
    m_undoStack.push(new AddCommand(this, object));
    emit newPaintedObject();
}

// Painting and cursors.

QRect Drawer::handleRect(const QPoint &centre, double scale)
{
    const int side = qRound(32 * scale);
    const int half = int(32 * scale) / 2;
    return QRect(centre - QPoint(half, half), QSize(side, side));
}

void Drawer::paintFrame(QPainter *painter)
{
    painter->save();
    for (const PainterObjectSharedPtr &object : qAsConst(m_paintedObjects))
        if (object->type() == PixelatorTool)
            object->paint(painter);
    for (const PainterObjectSharedPtr &object : qAsConst(m_paintedObjects))
        if (object->type() != PixelatorTool)
            object->paint(painter);
    painter->restore();
}

void Drawer::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    paintFrame(&painter);
    event->accept();
}

void Drawer::setObjectCursor()
{
    if (isCursorOverObject())
        setCursor(m_leftPressed ? Qt::ClosedHandCursor : Qt::PointingHandCursor);
}

QPixmap Drawer::toolCursorPixmap() const
{
    const bool stroked = m_drawingMode == RectangleTool || m_drawingMode == ArrowTool
        || m_drawingMode == LineTool || m_drawingMode == PolylineTool;
    const QColor color = stroked ? toolColor(m_drawingMode) : QColor(Qt::black);
    const int width = stroked ? toolWidth(m_drawingMode) : 0;
    const int side = std::max(32, width + 2);
    const double c = side * 0.5;
    const double r = width * 0.5;
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black));
    painter.setBrush(Qt::transparent);
    painter.drawEllipse(QPointF(c, c), r + 0.75, r + 0.75);
    painter.setPen(QPen(QBrush(color), 2 * r, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(color);
    painter.drawPoint(QPoint(int(c), int(c)));
    return pixmap;
}

void Drawer::updateCursor()
{
    const auto toolCursor = [this] {
        setCursor(QCursor(toolCursorPixmap()));
    };
    switch (m_drawingMode) {
    case NoTool:
        setObjectCursor();
        return;
    case TextTool:
        if (!m_ctrlHeld)
            setCursor(Qt::IBeamCursor);
        else if (m_mode != 5)
            toolCursor();
        else
            setObjectCursor();
        return;
    default:
        if (m_ctrlHeld && m_mode == 5)
            setObjectCursor();
        else if (m_drawingMode == PixelatorTool)
            setCursor(Qt::CrossCursor);
        else if (m_drawingMode == ArrowTool && m_leftPressed)
            setCursor(Qt::BlankCursor);
        else
            toolCursor();
    }
}
