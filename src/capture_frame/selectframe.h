#pragma once

#include "capture_frame/drawer/drawer.h"

#include <QPixmap>
#include <QRect>

// The translucent full-screen overlay on which the user picks the region
// that the continuous recorder records: drag a new rectangle, or adjust the
// remembered one by its handles. ESC (or "Esc") and ENTER come from the
// global hook too, so they work without the keyboard focus. The chosen
// region is written into the caller's rectangle; the picker then closes and
// deletes itself.
class SelectFrame : public Drawer
{
    Q_OBJECT

public:
    enum Mode { Choosing = 0, Dragging = 1, Adjusting = 4, Closing = 5 };

    // region: the caller's rectangle, read when the picker opens and written
    // when a region is handed over; it must outlive the picker.
    explicit SelectFrame(QRect *region, QWidget *parent = nullptr);

    int mode() const { return m_mode; }
    QRect selection() const { return m_selection; }
    // What lies under the shade where the window cannot show the live desktop.
    QPixmap backdrop() const { return m_backdrop; }
    int handle() const { return m_handle; }

    QRect handleRect(const QPoint &centre, double scale) override;
    QImage imageDisplay() override;
    void paintFrame(QPainter *painter) override;
    void updateCursor() override;

public slots:
    void resetControls();
    void instantRecord();
    void onKeyPressed(const QString &keySequence);
    void onEsc();
    void changeModeAfterRegionSelection();
    void updateSelectionRectangle();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void open();
    void setMode(int mode);
    QRect outline();
    void handOver();
    int handleAt(const QPoint &p);
    void onShiftChanged();
    QPoint axisHeld(const QPoint &p);
    QRect sizeLabelRect(const QRect &selection) const;
    void repaintAroundPointer();

    QRect *m_region;
    int m_purpose = 0;
    QRect m_selection;
    QRect m_outline;
    QRect m_outlineOf;
    QPoint m_pointer;
    QPoint m_lastPaintedPointer;
    // The areas the last pointer move repainted: the next move repaints them too.
    QRect m_lastPointerArea;
    QRect m_lastSelectionArea;
    QPoint m_anchor;
    QRect m_selectionAtPress;
    QRect m_previousSelection;
    QPoint m_offset;
    int m_handle = 0;
    int m_axis = 0;
    bool m_pressedWithoutMove = false;
    bool m_pressInside = false;
    bool m_geometryChanged = false;
    bool m_closeAllowed = true;
    QRect m_lastDesktop;
    QPixmap m_backdrop;
    // The live desktop shows through the window; false where translucent
    // windows show black: the window then paints the desktop as it was
    // when it opened (m_backdrop).
    bool m_seeThrough = true;
};
