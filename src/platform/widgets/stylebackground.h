#pragma once

class QPainter;
class QWidget;

// Paints the widget's style-sheet background and border (the style's
// widget primitive), as a plain QWidget subclass must do itself. With a
// painter, on that painter; else on a painter of its own.
void paintStyledBackground(QWidget *widget, QPainter *painter = nullptr);
