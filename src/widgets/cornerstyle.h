#pragma once

#include <QString>

// The style-sheet declarations that round the corners of a corner set
// (1 top-left, 2 top-right, 4 bottom-left, 8 bottom-right), in that order,
// each ended by the terminator: "border-top-left-radius: 4px;" and so on.
inline QString cornerRadiusDeclarations(int corners, int radius,
                                        const QString &terminator = QStringLiteral(";"))
{
    static const char *const corner[] = {"top-left", "top-right", "bottom-left", "bottom-right"};
    QString declarations;
    for (int bit = 0; bit < 4; ++bit)
        if (corners & (1 << bit))
            declarations += QStringLiteral("border-%1-radius: %2px")
                                .arg(QLatin1String(corner[bit]))
                                .arg(radius)
                + terminator;
    return declarations;
}
