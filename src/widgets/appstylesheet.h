#pragma once

#include <QColor>
#include <QString>

// The sizes and colours the application style sheet is made of, handed in
// by whoever computes the interface metrics.
struct AppStyleSheetValues
{
    int px2, px3, px4, px5, px8, px9, px10;
    int px12, px14, px15, px16, px20, px26, px30;
    int cornerRadius;
    int borderWidth;
    // The slider groove and handle of the players (even sizes).
    int grooveHeight;
    int handleSide;
    // The settings form's check box and radio button spacing.
    int checkSpacing;
    QColor accentColor;
    QColor accentHoverColor;
    QColor borderColor;
    QColor panelColor;
    QColor controlsColor;
};

// The application style sheet made of values.
QString composeAppStyleSheet(const AppStyleSheetValues &values);
