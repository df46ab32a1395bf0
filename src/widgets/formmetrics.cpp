#include "widgets/formmetrics.h"

#include "widgets/uimetrics.h"

int columnWidth()
{
    return scaledPx(915) + 2 * scaledPx(20) - 2 * scaledPx(38);
}

int projectIconSize()
{
    return scaledPx(33);
}

int projectCellSize()
{
    const int icon = projectIconSize();
    int cell = roundHalfAway(3 * icon / 2.0);
    if ((cell - icon) % 2 != 0)
        ++cell;
    return cell;
}

int projectsPaneWidth()
{
    return projectCellSize() + scaledPx(18);
}

int commentsBarHeight()
{
    return 2 * scaledPx(33) / 3;
}

QSize formMinimumSize()
{
    return QSize(scaledPx(1032), scaledPx(820));
}
