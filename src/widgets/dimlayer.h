#pragma once

class QWidget;

// The in-window dialogs' dimming layer: a child widget that covers its whole
// parent and is filled with translucent black.

// Makes the widget as large as its parent now and after every resize of the
// parent (through a resize filter owned by the widget).
void coverParent(QWidget *widget);
// Fills the whole widget with black at alpha 128.
void paintDimming(QWidget *widget);
