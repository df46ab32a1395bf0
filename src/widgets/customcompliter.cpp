#include "customcompliter.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QKeyEvent>

QString CustomCompliter::tagModePrefix()
{
    return QStringLiteral("+-&#^>");
}

CustomCompliter::CustomCompliter(QObject *parent)
    : QCompleter(parent)
{ }

QStringList CustomCompliter::splitPath(const QString &path) const
{
    if (m_tagMode)
        return {tagModePrefix()};
    return QCompleter::splitPath(path);
}

// The standard completer asks for the text of the chosen row's first
// column; the chosen cell may be in any column.
QString CustomCompliter::pathFromIndex(const QModelIndex &) const
{
    const auto *completions = qobject_cast<const QAbstractProxyModel *>(completionModel());
    if (!completions)
        return {};
    return QCompleter::pathFromIndex(completions->mapToSource(popup()->currentIndex()));
}

bool CustomCompliter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched->inherits("TicketCategoryTableView")) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down)
            return watched->event(event);
    }
    return QCompleter::eventFilter(watched, event);
}
