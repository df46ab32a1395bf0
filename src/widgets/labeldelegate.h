#pragma once

#include "widgets/widgetdelegate.h"

#include <QLabel>

// Paints a cell as a label reading "Content: " and the cell's text in bold.
class LabelDelegate : public WidgetDelegate<QLabel>
{
    Q_OBJECT

public:
    using WidgetDelegate<QLabel>::WidgetDelegate;

    void setWidgetData(QLabel *label, const QModelIndex &index) const override;
};
