#include "project.h"

#include "api/socketio.h"
#include "core/globals.h"
#include "core/texthelpers.h"
#include "entities/imagedownloader.h"
#include "jsonvalues.h"
#include "widgets/pixmaputils.h"

#include <QColor>
#include <QVariantMap>

namespace {

const QString kId = QStringLiteral("id");
const QString kName = QStringLiteral("name");
const QString kUid = QStringLiteral("uid");
const QString kLogoUrl = QStringLiteral("logoUrl");
const QString kPosition = QStringLiteral("position");
const QString kIsActive = QStringLiteral("isActive");
const QString kIsOwnerWatcher = QStringLiteral("isOwnerWatcher");
const QString kIdChannel = QStringLiteral("idChannel");
// Both spelled as the cache has always stored them.
const QString kEventsCount = QStringLiteral("events_count");
const QString kLogo = QStringLiteral("logoPixamp");

const QColor kPlaceholderColor(0xed, 0x87, 0x4f);
const QString kPlaceholderFont = QStringLiteral("Sans Serif");

// A missing realtime client counts as not connected.
bool socketConnected()
{
    const SocketIO *socket = Globals::instance().socketIO();
    return socket && socket->isConnected();
}

} // namespace

Project::Project(QObject *parent)
    : EntityBase(parent)
{ }

void Project::fromJson(const QJsonObject &object)
{
    using namespace JsonValues;
    setId(toInt(object.value(kId), -1));
    m_name = toString(object.value(kName));
    m_uid = toString(object.value(kUid));
    m_logoUrl = toString(object.value(QStringLiteral("logo_url")));
    m_position = toInt(object.value(kPosition), -1);
    m_isActive = toBool(object.value(QStringLiteral("is_active")));
    m_isOwnerWatcher = toBool(object.value(QStringLiteral("is_owner_watcher")));
    m_idChannel = toInt(object.value(QStringLiteral("id_channel")), -1);
    loadLogoWhenOnline();
}

void Project::loadLogoWhenOnline()
{
    if (socketConnected())
        setPixmap(m_logoUrl, &m_logo);
}

void Project::clear()
{
    setId(-1);
    m_name.clear();
    m_uid.clear();
    m_logoUrl.clear();
    m_position = -1;
    m_isActive = false;
    m_isOwnerWatcher = false;
    m_idChannel = -1;
    m_eventsCount = 0;
}

QVariant Project::toVariant() const
{
    QVariantMap map;
    map.insert(kId, id());
    map.insert(kName, m_name);
    map.insert(kUid, m_uid);
    map.insert(kLogoUrl, m_logoUrl);
    map.insert(kPosition, m_position);
    map.insert(kIsActive, m_isActive);
    map.insert(kIsOwnerWatcher, m_isOwnerWatcher);
    map.insert(kIdChannel, m_idChannel);
    map.insert(kEventsCount, m_eventsCount);
    map.insert(kLogo, m_logo);
    return map;
}

void Project::fromVariant(const QVariant &variant)
{
    if (!variant.isValid())
        return;
    const QVariantMap map = variant.toMap();
    setId(map.value(kId).toInt());
    m_name = withoutBidiControls(map.value(kName).toString());
    m_uid = map.value(kUid).toString();
    m_logoUrl = map.value(kLogoUrl).toString();
    m_position = map.value(kPosition).toInt();
    m_isActive = map.value(kIsActive).toBool();
    m_isOwnerWatcher = map.value(kIsOwnerWatcher).toBool();
    m_idChannel = map.value(kIdChannel).toInt();
    m_eventsCount = map.value(kEventsCount).toInt();
    m_logo = map.value(kLogo).value<QPixmap>();
    if (!m_logoUrl.isEmpty() && !m_logo.isNull())
        ImageDownloader::insertPixmap(m_logoUrl, m_logo);
    loadLogoWhenOnline();
}

QPixmap Project::logo(const QSize &size, bool whiteDisc) const
{
    if (!m_logo.isNull())
        return PixmapUtils::roundLogo(m_logo, size, whiteDisc);
    return PixmapUtils::initialsLogo(m_name, Qt::white, kPlaceholderColor, size, whiteDisc, false,
                                     0, kPlaceholderFont);
}

EntityBase *newProject(QObject *parent)
{
    return new Project(parent);
}
