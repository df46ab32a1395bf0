#include "portalresults.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QPoint>
#include <QSize>
#include <QtDebug>

#include <algorithm>

namespace {

// A value of an a{sv} as demarshalled by QtDBus: basic types arrive as
// themselves, containers and structures as a QDBusArgument.
bool isArgument(const QVariant &value, const char *signature)
{
    return value.userType() == qMetaTypeId<QDBusArgument>()
        && value.value<QDBusArgument>().currentSignature() == QLatin1String(signature);
}

std::optional<QPoint> readPair(const QVariant &value)
{
    if (!isArgument(value, "(ii)"))
        return std::nullopt;
    const QDBusArgument arg = value.value<QDBusArgument>();
    int first = 0;
    int second = 0;
    arg.beginStructure();
    arg >> first >> second;
    arg.endStructure();
    return QPoint(first, second);
}

// For the log: a pair as "a, b", anything else by its D-Bus signature or text.
QString describe(const std::optional<QPoint> &pair, const QVariant &value)
{
    if (pair)
        return QStringLiteral("%1, %2").arg(pair->x()).arg(pair->y());
    if (value.userType() == qMetaTypeId<QDBusArgument>())
        return value.value<QDBusArgument>().currentSignature();
    return value.toString();
}

std::optional<StreamInfo> readStream(quint32 nodeId, const QVariantMap &props)
{
    const QVariant position = props.value(QStringLiteral("position"));
    const QVariant size = props.value(QStringLiteral("size"));
    const QVariant sourceType = props.value(QStringLiteral("source_type"));
    const auto topLeft = readPair(position);
    const auto extent = readPair(size);
    qDebug() << "node id" << nodeId;
    qDebug().noquote() << "id" << props.value(QStringLiteral("id")).toString();
    qDebug().noquote() << "position" << describe(topLeft, position);
    qDebug().noquote() << "size" << describe(extent, size);
    qDebug() << "source_type" << sourceType.toUInt();
    if (!topLeft || !extent) {
        qInfo() << "Stream" << nodeId << "has no valid position or size";
        return std::nullopt;
    }
    if (extent->x() <= 0 || extent->y() <= 0) {
        qInfo() << "Stream" << nodeId << "has an empty size" << extent->x() << "x" << extent->y();
        return std::nullopt;
    }
    StreamInfo info;
    info.nodeId = nodeId;
    info.sourceType = sourceType.toUInt();
    info.geometry = QRect(*topLeft, QSize(extent->x(), extent->y()));
    return info;
}

bool sameRectangle(const QList<StreamInfo> &streams, const QRect &rect)
{
    return std::any_of(streams.cbegin(), streams.cend(),
                       [&rect](const StreamInfo &s) { return s.geometry == rect; });
}

} // namespace

QString PortalResults::sessionHandle(const QVariantMap &results)
{
    const QVariant value = results.value(QStringLiteral("session_handle"));
    if (value.userType() == QMetaType::QString)
        return value.toString();
    if (value.userType() == qMetaTypeId<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return {};
}

std::optional<QList<StreamInfo>> PortalResults::streams(const QVariantMap &results)
{
    const QVariant value = results.value(QStringLiteral("streams"));
    if (!isArgument(value, "a(ua{sv})")) {
        qInfo() << "The portal's streams are missing or malformed";
        return std::nullopt;
    }
    const QDBusArgument arg = value.value<QDBusArgument>();
    QList<StreamInfo> streams;
    bool valid = true;
    arg.beginArray();
    while (!arg.atEnd()) {
        quint32 nodeId = 0;
        QVariantMap props;
        arg.beginStructure();
        arg >> nodeId >> props;
        arg.endStructure();
        const auto info = valid ? readStream(nodeId, props) : std::nullopt;
        valid = valid && info.has_value();
        if (info && !sameRectangle(streams, info->geometry))
            streams.append(*info);
    }
    arg.endArray();
    if (!valid)
        return std::nullopt;
    std::stable_sort(streams.begin(), streams.end(), [](const StreamInfo &a, const StreamInfo &b) {
        return a.geometry.left() < b.geometry.left();
    });
    return streams;
}

std::optional<QString> PortalResults::restoreToken(const QVariantMap &results)
{
    const auto it = results.constFind(QStringLiteral("restore_token"));
    if (it == results.cend())
        return QString();
    if (it->userType() == QMetaType::QString)
        return it->toString();
    if (isArgument(*it, "s"))
        return qdbus_cast<QString>(it->value<QDBusArgument>());
    qInfo() << "The portal's restore token is not text";
    return std::nullopt;
}
