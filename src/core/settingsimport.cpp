// The import of the client settings that the service keeps for the user.

#include "settings.h"

#include <QJsonObject>

#include <cmath>
#include <limits>
#include <type_traits>

namespace {

// A JSON number becomes an integer by rounding; other values go through the
// variant conversions. Numbers beyond the integer range are clamped.
int toInteger(const QVariant &value)
{
    if (value.userType() != QMetaType::Double)
        return value.toInt();
    const double number = std::round(value.toDouble());
    if (!std::isfinite(number))
        return 0;
    if (number >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (number <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(number);
}

// 0xRRGGBB, made opaque; anything missing is black.
QColor toColor(const QVariant &value)
{
    const int number = toInteger(value);
    return QColor((number >> 16) & 0xFF, (number >> 8) & 0xFF, number & 0xFF);
}

QKeySequence toSequence(const QVariant &value)
{
    return QKeySequence::fromString(value.toString(), QKeySequence::NativeText);
}

} // namespace

QVariant Settings::findClientSetting(const QJsonArray &clientSettings, const QString &key)
{
    for (const QJsonValue &entry : clientSettings) {
        const QJsonObject object = entry.toObject(); // not an object: an empty one
        const auto found = object.constFind(key);
        if (found != object.constEnd())
            return found.value().toVariant();
    }
    return QVariant();
}

void Settings::applyServerSettings(const QJsonArray &clientSettings)
{
    if (clientSettings.isEmpty())
        return;
    // Straight into the members: no upload, no signal, no registration yet.
    importKeySequences(clientSettings);
    importTools(clientSettings);
    importFlags(clientSettings);
    save();
    // The load passes every value through its setter (hot keys, action
    // texts) while no upload can start.
    if (isUploadEnabled()) {
        setUploadEnabled(false);
        load();
        setUploadEnabled(true);
    } else {
        load();
    }
}

void Settings::importKeySequences(const QJsonArray &clientSettings)
{
    const auto import = [&clientSettings](const char *key, QKeySequence &member) {
        const QVariant value = findClientSetting(clientSettings, QLatin1String(key));
        if (value.isValid())
            member = toSequence(value);
    };
    import("captureFrameKeySequence", m_hotKeys[CaptureFrame].sequence);
    import("screenshotsManagerKeySequence", m_hotKeys[ScreenshotsManager].sequence);
    import("windowWithChatKeySequence", m_windowWithChatKeySequence);
    import("showMainWindowSequence", m_hotKeys[ShowMainWindow].sequence);
    import("videoRecordKeySequence", m_hotKeys[VideoRecord].sequence);
    import("startStopKeySequence", m_hotKeys[StartStop].sequence);
    const QVariant archive
        = findClientSetting(clientSettings, QStringLiteral("showChannelsArchive"));
    if (archive.isValid())
        m_showChannelsArchive = archive.toBool();
    import("sendCommentKeySequence", m_sendCommentKeySequence);
}

void Settings::importTools(const QJsonArray &clientSettings)
{
    const auto value = [&clientSettings](const char *key) {
        return findClientSetting(clientSettings, QLatin1String(key));
    };
    // A width that is missing takes the default width.
    const auto width = [&](const char *key) {
        const QVariant found = value(key);
        return found.isValid() ? toInteger(found) : m_defaults.toolSize;
    };
    m_tools[Rectangle].width = width("rectangleWidth");
    m_tools[Arrow].width = width("arrowLineWidth");
    m_tools[Polyline].width = width("polyLineWidth");
    m_tools[Line].width = width("lineWidth");
    m_tools[Text].width = width("textSize");
    m_tools[Rectangle].color = toColor(value("rectangleColor"));
    m_tools[Arrow].color = toColor(value("arrowColor"));
    m_tools[Line].color = toColor(value("lineColor"));
    m_tools[Polyline].color = toColor(value("polyLineColor"));
    m_tools[Text].color = toColor(value("textColor"));
    m_autoSelectPainterTool = toInteger(value("autoselectPainterTool"));
    m_autoSelectPainterToolEnabled = value("autoselectPainterToolEnabled").toBool();
}

void Settings::importFlags(const QJsonArray &clientSettings)
{
    const auto import = [&clientSettings](const char *key, auto &member) {
        const QVariant value = findClientSetting(clientSettings, QLatin1String(key));
        if (!value.isValid())
            return;
        if constexpr (std::is_same_v<std::decay_t<decltype(member)>, bool>)
            member = value.toBool();
        else
            member = toInteger(value);
    };
    import("showWhatItypeOnVideo", m_showWhatItypeOnVideo);
    import("showLastSelectedArea", m_showLastSelectedArea);
    import("effectOnVideo", m_effectOnVideo);
    import("showTimeTrackingElements", m_showTimeTrackingElements);
    import("showFloatingPanel", m_showFloatingPanel);
    import("showHintAboutApp", m_showHintAboutApp);
}
