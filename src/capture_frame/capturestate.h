#pragma once

#include <QPoint>

class Drawer;
class RegionSelection;

// What the parts of the capture window read of it: the mode and kind, the
// pointer, the state of the canvas's buttons and keys, and the region and
// annotation canvas they work on. The window implements it.
class CaptureState
{
public:
    enum Mode {
        SelectArea = 0,
        DragArea = 1,
        AreaChosen = 2,
        Recording = 3,
        Editing = 4,
        PickObjects = 5,
        Closed = 7,
    };

    // The canvas's own state of buttons and keys.
    struct Input
    {
        bool leftPressed = false;
        bool rightPressed = false;
        bool objectPressed = false;
        bool ctrlHeld = false;
        bool shiftHeld = false;
        bool spaceHeld = false;
    };

    virtual ~CaptureState() = default;

    virtual int mode() const = 0;
    virtual bool isVideo() const = 0;
    virtual RegionSelection &region() = 0;
    // The pointer in window coordinates, as the last mouse event left it.
    virtual QPoint cursorPos() const = 0;
    // The annotation canvas (tools, objects, undo stack); its widget is the
    // window.
    virtual Drawer *canvas() = 0;
    virtual Input input() const = 0;
    // Whether a text object is selected (its editing takes the keys).
    virtual bool textSelected() const = 0;
    // Whether the tool bar's buttons are shown (a drag then draws).
    virtual bool buttonsShown() const = 0;
};
