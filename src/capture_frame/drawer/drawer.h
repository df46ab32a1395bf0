#pragma once

#include "capture_frame/drawer/commands/annotationcanvas.h"
#include "capture_frame/drawer/paintedobject.h"

#include <QColor>
#include <QElapsedTimer>
#include <QPoint>
#include <QRect>
#include <QUndoStack>
#include <QVector>
#include <QWidget>

#include <array>

class PaintedText;

// The widget on which annotations are drawn; the base of the capture window
// and of the region picker. It keeps the objects in drawing order, one
// colour and one width (for text: one size) per tool, the selected and the
// hovered object and the undo stack of annotation commands; it paints the
// objects, chooses the cursor and turns mouse, wheel and keys (also keys
// pressed in other applications, through the global hook) into objects and
// commands. Tool colours and widths live in the application settings.
class Drawer : public QWidget, public AnnotationCanvas
{
    Q_OBJECT

public:
    enum DrawingMode {
        NoTool = 0,
        RectangleTool = 1,
        ArrowTool = 2,
        TextTool = 3,
        LineTool = 4,
        PixelatorTool = 5,
        PolylineTool = 6,
    };
    Q_ENUM(DrawingMode)

    // Longest text a text annotation takes; pasted text beyond it is cut.
    static constexpr int kMaxTextLength = 1000;

    explicit Drawer(QWidget *parent = nullptr);
    ~Drawer() override;

    DrawingMode drawingMode() const { return m_drawingMode; }
    void setDrawingMode(DrawingMode mode);

    // Tool colours and widths. The direct setters are not undoable; each
    // stores the value, writes it to the settings and announces it.
    QColor rectangleColor() const { return toolColor(RectangleTool); }
    void setRectangleColor(const QColor &color) { setToolColor(RectangleTool, color); }
    QColor arrowColor() const { return toolColor(ArrowTool); }
    void setArrowColor(const QColor &color) { setToolColor(ArrowTool, color); }
    QColor textColor() const { return toolColor(TextTool); }
    void setTextColor(const QColor &color) { setToolColor(TextTool, color); }
    QColor lineColor() const { return toolColor(LineTool); }
    void setLineColor(const QColor &color) { setToolColor(LineTool, color); }
    QColor polylineColor() const { return toolColor(PolylineTool); }
    void setPolylineColor(const QColor &color) { setToolColor(PolylineTool, color); }
    int rectangleLineWidth() const { return toolWidth(RectangleTool); }
    void setRectangleLineWidth(int width) { setToolWidth(RectangleTool, width); }
    int arrowLineWidth() const { return toolWidth(ArrowTool); }
    void setArrowLineWidth(int width) { setToolWidth(ArrowTool, width); }
    int textSize() const { return toolWidth(TextTool); }
    void setTextSize(int size) { setToolWidth(TextTool, size); }
    int lineWidth() const { return toolWidth(LineTool); }
    void setLineWidth(int width) { setToolWidth(LineTool, width); }
    int polylineWidth() const { return toolWidth(PolylineTool); }
    void setPolylineWidth(int width) { setToolWidth(PolylineTool, width); }

    // By tool (modes 1, 2, 3, 4, 6); other modes have no colour or width.
    static bool hasToolStyle(int mode);
    QColor toolColor(int mode) const;
    int toolWidth(int mode) const;
    void setToolColor(int mode, const QColor &color) override;
    void setToolWidth(int mode, int width) override;

    int minLineWidth() const { return m_minLineWidth; }
    int maxLineWidth() const { return m_maxLineWidth; }

    // The objects in drawing order (last on top), and the edits the undo
    // commands make to the list. An object taken out of the list is no
    // longer selected or hovered.
    const QVector<PainterObjectSharedPtr> &paintedObjects() const override
    {
        return m_paintedObjects;
    }
    void appendObject(const PainterObjectSharedPtr &object) override;
    void insertObject(int index, const PainterObjectSharedPtr &object) override;
    void removeObjectAt(int index) override;
    void removeLastObject() override;

    PainterObjectSharedPtr selectedObject() const { return m_selectedObject; }
    PainterObjectSharedPtr hoveredObject() const { return m_hoveredObject; }
    // The topmost object at p; pixelated areas only where nothing else is.
    PainterObjectSharedPtr objectAt(const QPoint &p) const;
    bool isCursorOverObject() const;
    void deletePaintedObject(const PainterObjectSharedPtr &object);

    QUndoStack *undoStack() { return &m_undoStack; }
    bool isTextEditing() const { return m_textEditing; }

    // A square of side qRound(32 * scale) around centre.
    virtual QRect handleRect(const QPoint &centre, double scale);
    // The frame as shown, with the objects.
    virtual QImage imageDisplay() = 0;
    virtual void paintFrame(QPainter *painter);
    virtual void updateCursor();
    virtual void createPaintedObject();

    // The cursor that shows the stroke of the current tool; its side is
    // the tool's width + 2, at least 32 pixels.
    QPixmap toolCursorPixmap() const;

public slots:
    void reset();
    void changeTextSize(int textSize);
    void changeLineColor(QColor lineColor);
    void changeLineWidth(int lineWidth);
    void changeRectangleLineWidth(int rectangleLineWidth);
    void changeArrowLineWidth(int arrowLineWidth);
    void changePolylineWidth(int newPolylineWidth);
    void changeRectangleColor(QColor newColor);
    void changeArrowColor(QColor newColor);
    void changeTextColor(QColor newColor);
    void changePolylineColor(QColor newColor);
    void changeDrawingMode(Drawer::DrawingMode drawingMode);
    void adjustToolsize(int ds);
    void selectPaintedObject(PainterObjectSharedPtr object = nullptr);
    void hoverPaintedObject(PainterObjectSharedPtr object = nullptr);
    void updateTools();

signals:
    void changed();
    void selectedObjectChanged();
    void newPaintedObject();
    void drawingModeChanged();
    void textSizeChanged(int textSize);
    void lineColorChanged(QColor color);
    void textColorChanged(QColor textColor);
    void arrowColorChanged(QColor arrowColor);
    void rectangleColorChanged(QColor rectangleColor);
    void polylineColorChanged(QColor polylineColor);
    void lineWidthChanged(int lineWidth);
    void polylineWidthChanged(int width);
    void arrowLineWidthChanged(int arrowLineWidth);
    void rectangleLineWidthChanged(int rectangleLineWidth);
    void shiftKeyChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    // Keys reported by the global hook, pressed in any application.
    void onHookKeyPressed(const QString &keySequence);
    void onHookKeyReleased(const QString &key);

    // Starts the object at m_currentPoint and pushes it (the subclasses'
    // own creation ends here too).
    void pushNewObject(const PainterObjectSharedPtr &object);
    void setObjectCursor();
    void pushMove(const PainterObjectSharedPtr &object, const QPoint &move);
    // The Shift axis lock of a dragged object for the pointer at p; returns
    // the move that keeps the object on the chosen axis.
    QPoint axisLockedMove(const PainterObjectSharedPtr &object, const QPoint &p,
                          const QPoint &free);
    void grabObject(const PainterObjectSharedPtr &object);
    PaintedText *selectedText() const;
    // Text from the clipboard or a key, as one line of printable
    // characters, cut so that the text stays within kMaxTextLength.
    QString insertableText(const PaintedText &target, const QString &text) const;
    void selectAllText(PaintedText *text);

    int m_minLineWidth;
    int m_maxLineWidth = 750;
    int m_minTextSize = 5;
    int m_maxTextSize = 72;
    DrawingMode m_drawingMode = NoTool;
    int m_mode = 0;
    QPoint m_currentPoint;
    QPoint m_pressPoint;
    QPoint m_grabOffset;
    QRect m_grabRect;
    bool m_objectPressed = false;
    int m_moveAxis = 0;
    bool m_leftPressed = false;
    bool m_rightPressed = false;
    bool m_textEditing = false;
    QUndoStack m_undoStack;
    PainterObjectSharedPtr m_selectedObject;
    PainterObjectSharedPtr m_pickedObject; // the capture window's
    PainterObjectSharedPtr m_hoveredObject;
    QVector<PainterObjectSharedPtr> m_paintedObjects;
    bool m_ctrlHeld = false;
    bool m_shiftHeld = false;
    bool m_spaceHeld = false;
    qint64 m_lastClickInterval = 2147483647;
    QElapsedTimer m_clickTimer;

private:
    struct ToolStyle
    {
        QColor color;
        int width = 0;
    };
    // The undo commands' way to the tool and the repaint.
    void applyDrawingMode(int mode) override;
    void updateCanvas() override;
    void announceColor(int mode, const QColor &color);
    void announceWidth(int mode, int width);
    void writeColorToSettings(int mode);
    void writeWidthToSettings(int mode);
    void handleTextKey(PaintedText *text, QKeyEvent *event);
    void applyShiftChange(bool pressed);
    void applyShiftRelease();

    std::array<ToolStyle, 7> m_tools;
};
