#include "commandkey.h"

#include "core/globalhotkey.h"

#include <QKeyEvent>

bool isCommandKey(const QKeyEvent *event)
{
    const QString text = event->text();
    const bool typing = !text.isEmpty() && text.at(0).isPrint();
    if (typing && (event->modifiers() & (Qt::AltModifier | Qt::MetaModifier)))
        return true;
    return GlobalHotKey::isHotKeyPress(event);
}
