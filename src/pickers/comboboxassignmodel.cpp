#include "comboboxassignmodel.h"

#include "core/globals.h"
#include "entities/user.h"
#include "entities/userscache.h"
#include "widgets/pixmaputils.h"
#include "widgets/uimetrics.h"

#include <QFont>
#include <QGuiApplication>
#include <QPixmap>

namespace {

double appRatio()
{
    return qApp ? qApp->devicePixelRatio() : 1.0;
}

QPixmap withRatio(QPixmap pixmap)
{
    pixmap.setDevicePixelRatio(appRatio());
    return pixmap;
}

// The user of id once the cache has its data; null before (the cache makes
// an empty user at the first ask and fills it when the reply arrives).
const User *cachedUser(int id)
{
    const User *user = Globals::instance().usersCache()->user(id);
    return user && !user->name().isEmpty() ? user : nullptr;
}

// The row of user id: nothing while the cache lacks the user, else the
// name, the picture made on demand and the default font.
template<typename Picture> QVariant userRow(int id, int role, const Picture &picture)
{
    const User *user = cachedUser(id);
    if (!user)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return user->name();
    case Qt::DecorationRole:
        return picture(*user);
    case Qt::FontRole:
        return QFont();
    default:
        return QVariant();
    }
}

bool validIndex(const QModelIndex &index, int rows)
{
    return index.isValid() && index.model() && index.row() >= 0 && index.column() >= 0
        && index.row() < rows;
}

} // namespace

void ComboBoxAssignModel::setUsers(const QList<int> &users)
{
    beginResetModel();
    m_users = users;
    endResetModel();
}

int ComboBoxAssignModel::rowCount(const QModelIndex &) const
{
    return m_users.size();
}

int ComboBoxAssignModel::idAt(const QModelIndex &index) const
{
    return validIndex(index, m_users.size()) ? m_users.at(index.row()) : -1;
}

QVariant ComboBoxAssignModel::data(const QModelIndex &index, int role) const
{
    if (!validIndex(index, m_users.size()))
        return QVariant();
    const int id = m_users.at(index.row());
    const QSize icon(m_iconSize, m_iconSize);
    if (id == 0) {
        switch (role) {
        case Qt::DisplayRole:
            return tr("Nobody");
        case Qt::DecorationRole:
            return withRatio(PixmapUtils::svgPixmap(QStringLiteral(":/assets/images/nobody.svg"),
                                                    icon, 2, false, appRatio()));
        case Qt::FontRole:
            return QFont();
        default:
            return QVariant();
        }
    }
    return userRow(id, role, [&](const User &user) {
        const QPixmap avatar = user.avatarPixmap();
        if (avatar.isNull()) {
            return PixmapUtils::initialsLogo(user.name(), Qt::white, QColor(0xb2, 0x22, 0x22), icon,
                                             false, false, 0, QStringLiteral("Sans Serif"));
        }
        return withRatio(PixmapUtils::roundLogo(
            avatar.scaled(icon, Qt::KeepAspectRatio, Qt::SmoothTransformation), icon));
    });
}

void ComboBoxWatchersModel::setExcludeUsers(const QList<int> &users)
{
    m_exclude = users;
}

void ComboBoxWatchersModel::toggleUser(int row)
{
    const QList<int> ids = users();
    if (row < 0 || row >= ids.size())
        return;
    const int id = ids.at(row);
    if (m_exclude.contains(id))
        emit usersDel(id);
    else
        emit usersAdd(id);
}

QVariant ComboBoxWatchersModel::data(const QModelIndex &index, int role) const
{
    if (!validIndex(index, rowCount()))
        return QVariant();
    const int id = idAt(index);
    if (id == 0) {
        switch (role) {
        case Qt::DisplayRole:
            return tr("Watchers");
        case Qt::FontRole: {
            QFont font;
            font.setItalic(true);
            return font;
        }
        case HeaderRole:
            return true;
        default:
            return QVariant();
        }
    }
    return userRow(id, role, [&](const User &) {
        const QString path = m_exclude.contains(id)
            ? QStringLiteral(":/assets/images/FontelloCheckEmpty.png")
            : QStringLiteral(":/assets/images/FontelloCheckSelected.png");
        return withRatio(QPixmap(path).scaledToHeight(iconSize(), Qt::SmoothTransformation));
    });
}

int ComboBoxTicketProperty::rowCount(const QModelIndex &) const
{
    return 8;
}

QVariant ComboBoxTicketProperty::data(const QModelIndex &index, int role) const
{
    if (!validIndex(index, 8))
        return QVariant();
    const int priority = 8 - index.row();
    switch (role) {
    case Qt::DisplayRole:
        return QStringLiteral("ALT+%1").arg(priority);
    case Qt::DecorationRole:
        return PixmapUtils::svgIcon(
            QStringLiteral(":/assets/images/priorities/%1.svg").arg(priority),
            QSize(-1, scaledPx(12)), false, appRatio());
    case Qt::FontRole:
        return QFont();
    default:
        return QVariant();
    }
}
