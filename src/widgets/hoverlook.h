#pragma once

#include <QString>

class QWidget;

// Hover looks without a new style sheet per enter and leave: a control keeps
// one sheet holding its normal rules and, under the attribute selector
// hoverLookSelector(), its hover rules, and switches between them with a
// dynamic property. Switching repolishes the control alone, not its
// children, and gives the pixels a new sheet would give.

// "[hoverLook=\"true\"]", to append to a selector.
QString hoverLookSelector();

// Shows the sheet with the normal (false) or hover (true) rules in force:
// sets the sheet when it differs from the current one, otherwise only
// switches the property (repolishing the widget when it changed).
void applyHoverLook(QWidget *widget, const QString &sheet, bool hover);
