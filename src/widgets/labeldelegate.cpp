#include "labeldelegate.h"

void LabelDelegate::setWidgetData(QLabel *label, const QModelIndex &index) const
{
    const QVariant value = index.model() ? index.data(Qt::DisplayRole) : QVariant();
    // The cell's text is data, not markup.
    label->setText(QStringLiteral("Content: <b>")
                   + displayText(value, label->locale()).toHtmlEscaped() + QStringLiteral("</b>"));
}
