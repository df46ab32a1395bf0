#include "hoverlook.h"

#include <QStyle>
#include <QVariant>
#include <QWidget>

namespace {

const char *const property = "hoverLook";

} // namespace

QString hoverLookSelector()
{
    return QStringLiteral("[%1=\"true\"]").arg(QLatin1String(property));
}

void applyHoverLook(QWidget *widget, const QString &sheet, bool hover)
{
    const bool changed = widget->property(property).toBool() != hover;
    widget->setProperty(property, hover);
    if (sheet != widget->styleSheet()) {
        widget->setStyleSheet(sheet);
    } else if (changed) {
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
        widget->update();
    }
}
