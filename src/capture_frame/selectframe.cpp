#include "capture_frame/selectframe.h"

#include "capture_frame/desktopfreezer.h"
#include "capture_frame/drawer/pixelatorregistry.h"
#include "capture_frame/regionselection.h"
#include "capture_frame/selectiongeometry.h"
#include "capture_frame/selectionlook.h"
#include "core/globals.h"
#include "core/screenhelpers.h"
#include "tracking/keymouseeventstracker.h"
#include "widgets/eventfilters.h"
#include "widgets/uimetrics.h"

#include <QCloseEvent>
#include <QDebug>
#include <QMouseEvent>
#include <QPainter>

#include <cstdlib>

namespace {

QString selectHint()
{
    return SelectFrame::tr("Click and drag to select area");
}

const Qt::CursorShape handleCursors[]
    = {Qt::ArrowCursor,     Qt::SizeFDiagCursor, Qt::SizeBDiagCursor, Qt::SizeBDiagCursor,
       Qt::SizeFDiagCursor, Qt::SizeHorCursor,   Qt::SizeHorCursor,   Qt::SizeVerCursor,
       Qt::SizeVerCursor,   Qt::SizeAllCursor};

} // namespace

SelectFrame::SelectFrame(QRect *region, QWidget *parent)
    : Drawer(parent)
    , m_region(region)
{
    setObjectName(QStringLiteral("SelectFrame"));
    setAutoFillBackground(true);
    setAttribute(Qt::WA_MouseTracking);
    setAttribute(Qt::WA_AcceptTouchEvents);
    grabGesture(Qt::PinchGesture);
    m_lastDesktop = virtualDesktopGeometry();

    KeyMouseEventsTracker *tracker = KeyMouseEventsTracker::instance();
    connect(tracker, &KeyMouseEventsTracker::keyPressed, this, &SelectFrame::onKeyPressed);
    connect(tracker, &KeyMouseEventsTracker::keyTyped, this, &SelectFrame::onKeyPressed);
    connect(tracker, &KeyMouseEventsTracker::keyPressed, this, [this](const QString &key) {
        if (key.compare(QLatin1String("Esc"), Qt::CaseInsensitive) == 0)
            onEsc();
    });
    connect(tracker, &KeyMouseEventsTracker::keyPressed, this, [this](const QString &key) {
        if (!isVisible() || key != QLatin1String("ENTER"))
            return;
        if (m_mode == Choosing && !m_geometryChanged && m_selection.isValid())
            changeModeAfterRegionSelection();
        else if (m_mode == Adjusting)
            handOver(); // the adjusted region, rather than a dead end
    });
    connect(undoStack(), &QUndoStack::indexChanged, this,
            [](int index) { pixelatorRegistry::removeTag(index); });
    connect(this, &Drawer::shiftKeyChanged, this, &SelectFrame::onShiftChanged);
    installEventFilter(new EventFilter(this, QEvent::FocusIn, [](QEvent *) {
        qDebug() << "SelectFrame focus in";
        return false;
    }));
    installEventFilter(new EventFilter(this, QEvent::FocusOut, [](QEvent *) {
        qDebug() << "SelectFrame focus out";
        return false;
    }));
    installEventFilter(new EventFilter(this, QEvent::Leave, [this](QEvent *) {
        unsetCursor();
        return false;
    }));
}

void SelectFrame::resetControls()
{
    m_mode = Choosing;
    update();
}

void SelectFrame::instantRecord()
{
    if (m_purpose != 0)
        return;
    Globals::instance().startInputHelper();
    m_purpose = 2;
    open();
}

void SelectFrame::open()
{
    if (isVisible())
        return;
    m_closeAllowed = false;
    clearMask();
    m_seeThrough = translucentWindowsShow();
    setStyleSheet(QStringLiteral(".SelectFrame { background-color: %1 }")
                      .arg(m_seeThrough ? QStringLiteral("transparent") : QStringLiteral("black")));
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground, m_seeThrough);
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    m_leftPressed = false;
    m_rightPressed = false;
    const QPoint global = cursorPosition();
    m_selection = m_region ? *m_region : QRect();
    const QRect desktop = virtualDesktopGeometry(true);
    if (m_seeThrough) {
        m_backdrop = QPixmap(desktop.size());
        m_backdrop.fill(QColor(0, 0, 0, 10));
    } else {
        m_backdrop = DesktopFreezer::grabX11(desktop); // before the window shows
    }
    setGeometry(desktop);
    m_geometryChanged = desktop != m_lastDesktop;
    if (m_geometryChanged) {
        qInfo() << "screen geometry since last grab has changed from" << m_lastDesktop << "to"
                << desktop;
        m_selection = QRect(); // a remembered region belongs to the old screens
    }
    m_lastDesktop = desktop;
    m_pointer = global - desktop.topLeft();
    updateCursor();
    update();
    resetControls();
    setFocus(Qt::OtherFocusReason);
    show();
    grabKeyboard();
    raise();
    activateWindow();
}

void SelectFrame::setMode(int mode)
{
    qDebug() << "SelectFrame::setMode" << mode;
    m_mode = mode;
    updateCursor();
    update();
}

QRect SelectFrame::outline()
{
    if (m_selection != m_outlineOf) {
        m_outlineOf = m_selection;
        m_outline = m_selection.adjusted(-2, -2, 2, 2);
    }
    return m_outline;
}

QRect SelectFrame::sizeLabelRect(const QRect &selection) const
{
    return SelectionLook::sizeLabelRect(selection.size(), selection.topLeft(), 1);
}

QRect SelectFrame::handleRect(const QPoint &centre, double scale)
{
    const QRect own = Drawer::handleRect(centre, scale);
    if (m_mode != Choosing)
        return own;
    return own.united(SelectionLook::hintArea(centre, selectHint(), scale));
}

QImage SelectFrame::imageDisplay()
{
    qDebug() << "SelectFrame::imageDisplay()" << size();
    return SelectionLook::frameImage(size(), [this](QPainter *painter) { paintFrame(painter); });
}

void SelectFrame::paintFrame(QPainter *painter)
{
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter->save();
    if (m_seeThrough) {
        painter->setCompositionMode(QPainter::CompositionMode_Clear);
        painter->fillRect(rect(), Qt::transparent);
    } else {
        painter->fillRect(rect(), Qt::black);
        painter->drawPixmap(0, 0, m_backdrop);
    }
    painter->restore();

    if (m_mode == Dragging)
        updateSelectionRectangle();
    const bool hasRegion = !m_selection.isNull();
    const QRect o = outline();
    SelectionLook::paintShade(painter, size(), hasRegion ? o : QRect());
    if (m_mode == Choosing && hasRegion)
        painter->fillRect(m_selection, QColor(0, 0, 0, m_selection.contains(m_pointer) ? 66 : 100));
    if ((m_mode == Choosing || m_mode == Dragging) && hasRegion)
        SelectionLook::paintBorder(painter, o);
    const auto sizeLabel = [this, painter] {
        const QRect box = sizeLabelRect(m_selection);
        SelectionLook::drawLabel(
            painter, box.topLeft(),
            QStringLiteral("%1 x %2").arg(m_selection.width()).arg(m_selection.height()), 1);
    };
    if (m_mode == Dragging)
        sizeLabel();
    Drawer::paintFrame(painter);
    if (m_mode == Adjusting) {
        if (m_drawingMode == NoTool) {
            sizeLabel();
            SelectionLook::paintHandles(painter, o);
        } else {
            SelectionLook::paintBorder(painter, o);
        }
    } else if (m_mode == Choosing) {
        if (hasRegion)
            sizeLabel();
        SelectionLook::drawLabel(painter, m_pointer + QPoint(25, -25), selectHint(), 1);
    }
    m_lastPaintedPointer = m_pointer;
}

void SelectFrame::updateCursor()
{
    if (m_mode == Choosing || m_mode == Dragging) {
        const QPoint shift = m_mode == Dragging && m_selection.isValid()
            ? SelectionLook::crosshairShift(m_selection, m_pointer)
            : QPoint();
        const QImage image
            = SelectionLook::invertedCrosshair(m_backdrop, Drawer::handleRect(m_pointer, 1), shift);
        setCursor(QCursor(QPixmap::fromImage(image), image.width() / 2, image.height() / 2));
        return;
    }
    if (m_mode != Adjusting)
        return;
    Drawer::updateCursor();
    if (m_drawingMode == NoTool && !m_selection.contains(m_pointer) && !isCursorOverObject())
        setCursor(Qt::ArrowCursor);
}

void SelectFrame::updateSelectionRectangle()
{
    const QRect candidate = SelectionGeometry::dragRegion(m_anchor, m_pointer, m_shiftHeld);
    if (!RegionSelection().isOutsideScreens(candidate))
        m_selection = candidate;
}

int SelectFrame::handleAt(const QPoint &p)
{
    if (m_spaceHeld)
        return m_selection.contains(p) ? 9 : 0;
    if (const int edge = SelectionGeometry::edgeHandleAt(outline(), p, 9))
        return edge;
    return m_selection.contains(p) && !isCursorOverObject() ? 9 : 0;
}

QPoint SelectFrame::axisHeld(const QPoint &p)
{
    if (!m_shiftHeld)
        return p;
    const QRect &atPress = m_selectionAtPress;
    int n
        = atPress.width() > 0 ? std::abs(m_selection.left() - atPress.left()) / atPress.width() : 0;
    if (n == 0 && atPress.height() > 0)
        n = std::abs(m_selection.top() - atPress.top()) / atPress.height();
    const QRect grown = atPress.adjusted(-n * atPress.width(), -n * atPress.height(),
                                         n * atPress.width(), n * atPress.height());
    if (m_selection.intersects(grown)) {
        const QPoint travel = m_currentPoint - m_pressPoint;
        m_axis = std::abs(travel.x()) > std::abs(travel.y()) ? 1 : 2;
    }
    if (m_axis == 1) {
        setCursor(Qt::SizeHorCursor);
        return QPoint(p.x(), m_pressPoint.y());
    }
    if (m_axis == 2) {
        setCursor(Qt::SizeVerCursor);
        return QPoint(m_pressPoint.x(), p.y());
    }
    return p;
}

void SelectFrame::onShiftChanged()
{
    if (m_mode != Adjusting || !m_leftPressed || m_handle == 0)
        return;
    if (m_shiftHeld) {
        if (m_axis == 0)
            return;
        m_selection = SelectionGeometry::resizedSelection(m_selectionAtPress, m_handle,
                                                          m_pressPoint, axisHeld(m_currentPoint));
    } else {
        setCursor(Qt::SizeAllCursor);
        m_selection = SelectionGeometry::resizedSelection(m_selectionAtPress, m_handle,
                                                          m_pressPoint, m_currentPoint);
    }
    update();
}

void SelectFrame::repaintAroundPointer()
{
    const QRect pointerArea = handleRect(m_pointer, 1).united(handleRect(m_lastPaintedPointer, 1));
    const QRect selectionArea
        = m_selection.adjusted(-9, -9, 9, 9).united(sizeLabelRect(m_selection));
    update(m_lastPointerArea);
    update(m_lastSelectionArea);
    update(pointerArea);
    update(selectionArea);
    m_lastPointerArea = pointerArea;
    m_lastSelectionArea = selectionArea;
}

void SelectFrame::mousePressEvent(QMouseEvent *event)
{
    m_pressInside = outline().contains(event->pos());
    if (event->button() == Qt::RightButton) {
        m_rightPressed = true;
        event->accept();
        return;
    }
    m_pressPoint = mapFromGlobal(event->globalPos());
    m_axis = 0;
    m_selectionAtPress = m_selection;
    m_previousSelection = m_selection;
    m_offset = m_selectionAtPress.topLeft() - m_pressPoint;
    if (event->button() == Qt::LeftButton)
        m_leftPressed = true;
    if (m_mode == Choosing) {
        m_anchor = event->pos();
        if (event->button() == Qt::LeftButton)
            m_pressedWithoutMove = true;
    } else if (m_mode == Adjusting && m_drawingMode == NoTool
               && event->button() == Qt::LeftButton) {
        if (m_handle >= 1 && m_handle <= 8) {
            selectPaintedObject();
        } else {
            if (!m_selectedObject && m_pressInside)
                setCursor(Qt::SizeAllCursor);
            Drawer::mousePressEvent(event);
        }
    }
    event->accept();
    update();
}

void SelectFrame::mouseMoveEvent(QMouseEvent *event)
{
    m_pointer = event->pos();
    switch (m_mode) {
    case Choosing:
        if (m_leftPressed) {
            m_selection = QRect(m_pointer, QSize(1, 1));
            m_anchor = m_anchor.isNull() ? m_pointer : m_anchor;
            setMode(Dragging);
        } else {
            repaintAroundPointer();
            updateCursor();
        }
        break;
    case Dragging:
        if (m_pressedWithoutMove) {
            m_pressedWithoutMove = false;
            update();
        }
        // Also here, not only when painting: a release may come before the
        // next paint.
        updateSelectionRectangle();
        updateCursor();
        repaintAroundPointer();
        break;
    case Adjusting:
        if (!m_leftPressed) {
            if (!m_spaceHeld) {
                const int handle = handleAt(m_pointer);
                if (handle != m_handle)
                    qDebug() << "corner changed from" << m_handle << "to" << handle;
                m_handle = handle;
            }
            setCursor(handleCursors[m_handle]);
            if (m_handle == 0 || m_handle == 9)
                updateCursor();
            Drawer::mouseMoveEvent(event);
            break;
        }
        if (m_handle == 0 && !m_spaceHeld && m_drawingMode == NoTool && m_pressInside
            && !m_selectedObject && !isCursorOverObject())
            m_handle = 9;
        if (m_handle != 0) {
            const QPoint p = axisHeld(m_pointer);
            m_selection = SelectionGeometry::resizedSelection(m_selectionAtPress, m_handle,
                                                              m_pressPoint, p);
            if (!m_shiftHeld)
                setCursor(Qt::SizeAllCursor);
            update();
        } else {
            Drawer::mouseMoveEvent(event);
        }
        break;
    default:
        break;
    }
    m_currentPoint = m_pointer;
}

void SelectFrame::mouseReleaseEvent(QMouseEvent *event)
{
    const bool left = event->button() == Qt::LeftButton;
    if (left)
        m_leftPressed = false;
    else if (event->button() == Qt::RightButton)
        m_rightPressed = false;
    switch (m_mode) {
    case Choosing:
        if (left && m_pressInside && !m_geometryChanged)
            handOver();
        break;
    case Dragging:
        if (!left)
            break;
        m_pointer = event->pos();
        updateSelectionRectangle();
        if (!m_selection.isValid() && m_pressedWithoutMove)
            setMode(Choosing);
        else
            handOver();
        break;
    case Adjusting:
        m_handle = 0;
        Drawer::mouseReleaseEvent(event);
        break;
    default:
        break;
    }
    event->accept();
    if (left && m_mode != Closing)
        updateCursor();
    update();
}

void SelectFrame::wheelEvent(QWheelEvent *event)
{
    if (m_drawingMode != NoTool)
        Drawer::wheelEvent(event);
}

void SelectFrame::keyPressEvent(QKeyEvent *event)
{
    if (!(selectedText() && m_drawingMode == NoTool))
        Drawer::keyPressEvent(event);
    if (m_mode == Dragging && m_shiftHeld) {
        updateSelectionRectangle();
        update();
    }
}

void SelectFrame::keyReleaseEvent(QKeyEvent *event)
{
    Drawer::keyReleaseEvent(event);
}

void SelectFrame::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    paintFrame(&painter);
    event->accept();
}

void SelectFrame::closeEvent(QCloseEvent *event)
{
    if (m_closeAllowed)
        event->accept();
    else
        event->ignore(); // the window manager cannot close an open picker
}

void SelectFrame::handOver()
{
    if (m_selection.width() < px11 || m_selection.height() < px11) {
        m_selection = m_previousSelection;
        m_pressedWithoutMove = false;
        setMode(Choosing);
        resetControls();
        if (m_selection.isValid() && m_pressInside)
            changeModeAfterRegionSelection();
        return;
    }
    const double dpr = devicePixelRatioF();
    const QRect corrected = SelectionGeometry::makeDivisibleByTwoAfterDpr(m_selection, dpr, rect());
    qInfo() << "correctScreen" << m_selection << ", dpr" << dpr << "->" << corrected;
    if (m_region)
        *m_region = corrected;
    onEsc();
}

void SelectFrame::changeModeAfterRegionSelection()
{
    m_mode = Adjusting;
    setDrawingMode(NoTool);
    m_handle = 0;
    update();
}

void SelectFrame::onKeyPressed(const QString &keySequence)
{
    if (!keySequence.isEmpty() && isVisible() && keySequence == QLatin1String("ESC"))
        onEsc();
}

void SelectFrame::onEsc()
{
    if (m_mode == Closing)
        return;
    m_purpose = 0;
    m_mode = Closing;
    m_closeAllowed = true;
    reset();
    m_backdrop.fill(Qt::transparent);
    update();
    releaseKeyboard();
    close();
}
