#include "capturehints.h"

#include <QRandomGenerator>
#include <QSettings>
#include <QVariantList>

namespace {

constexpr int kShowsPerHint = 3;

QVariantList fullCounters()
{
    QVariantList list;
    for (int i = 0; i < CaptureHints::captureHints().size(); ++i)
        list << kShowsPerHint;
    return list;
}

} // namespace

const QStringList &CaptureHints::captureHints()
{
    static const QStringList hints {
        QStringLiteral("Hold CTRL to move frame"),
        QStringLiteral("Use keyboard arrow keys to move selected object"),
        QStringLiteral("Hold SHIFT to draw square"),
        QStringLiteral("Hold SHIFT to draw straight lines"),
        QStringLiteral("You can define hotkeys for different tools and actions on the Settings "
                       "screen"),
    };
    return hints;
}

const QStringList &CaptureHints::formattedHints()
{
    static const QString mode
        = QStringLiteral("<b><span style=\"color:#d44d32;\">Screenshots mode: </span></b>");
    static const QStringList hints {
        mode + QStringLiteral("<i>Hold <b>CTRL</b> to move frame</i>"),
        mode + QStringLiteral("<i>Hold <b>SHIFT</b> to draw straight lines</i>"),
        mode + QStringLiteral("<i>Hold <b>SHIFT</b> to draw square</i>"),
        mode + QStringLiteral("<i>Use keyboard arrow keys to move selected object</i>"),
        QStringLiteral("<i>You can define hotkeys for different tools and actions on the Settings "
                       "screen</i>"),
    };
    return hints;
}

QString CaptureHints::randomCaptureHint()
{
    const QStringList &hints = formattedHints();
    return hints.at(QRandomGenerator::global()->bounded(hints.size()));
}

bool CaptureHints::loadHintSettings()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("HintSettings"));
    if (!settings.contains(QStringLiteral("showHint"))
        || !settings.contains(QStringLiteral("hintCounter"))) {
        settings.setValue(QStringLiteral("showHint"), true);
        settings.setValue(QStringLiteral("hintCounter"), fullCounters());
    } else {
        QVariantList counters = settings.value(QStringLiteral("hintCounter")).toList();
        if (counters.size() < captureHints().size()) {
            // Hints added since the counters were written turn hints on again.
            while (counters.size() < captureHints().size())
                counters << kShowsPerHint;
            settings.setValue(QStringLiteral("hintCounter"), counters);
            settings.setValue(QStringLiteral("showHint"), true);
        }
    }
    return settings.value(QStringLiteral("showHint"), true).toBool();
}

bool CaptureHints::hintsEnabled(int mode)
{
    if (mode == -1) {
        if (!m_loaded) {
            m_enabled = loadHintSettings();
            m_loaded = true;
        }
        return m_enabled;
    }
    m_enabled = mode != 0;
    m_loaded = true;
    return m_enabled;
}

QList<int> CaptureHints::hintsForTool(int toolCode)
{
    switch (toolCode) {
    case 0:
        return {1};
    case 1:
        return {0, 2};
    case 2:
    case 5:
    case 6:
        return {0};
    case 4:
        return {0, 3};
    case 7:
        return {4};
    default:
        return {};
    }
}

QString CaptureHints::nextHintForTool(int toolCode)
{
    const QList<int> allowed = hintsForTool(toolCode);
    if (allowed.isEmpty())
        return QString();
    return pickHint(allowed);
}

QString CaptureHints::pickHint(QList<int> allowed)
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("HintSettings"));
    QVariantList counters;
    if (!settings.contains(QStringLiteral("hintCounter"))) {
        counters = fullCounters();
        hintsEnabled(1);
        settings.setValue(QStringLiteral("showHint"), true);
        settings.setValue(QStringLiteral("hintCounter"), counters);
    } else {
        counters = settings.value(QStringLiteral("hintCounter")).toList();
        for (int i = 0; i < counters.size(); ++i) {
            if (counters.at(i).toInt() < 1)
                allowed.removeAll(i);
        }
    }

    QList<int> candidates;
    for (int index : qAsConst(allowed)) {
        if (index >= 0 && index < captureHints().size())
            candidates << index;
    }
    if (candidates.isEmpty())
        return QString();

    const int chosen = candidates.at(QRandomGenerator::global()->bounded(candidates.size()));
    if (chosen < counters.size()) {
        counters[chosen] = qMax(0, counters.at(chosen).toInt() - 1);
        settings.setValue(QStringLiteral("hintCounter"), counters);
        const bool anyLeft = std::any_of(counters.cbegin(), counters.cend(),
                                         [](const QVariant &c) { return c.toInt() > 0; });
        if (!anyLeft) {
            hintsEnabled(0);
            settings.setValue(QStringLiteral("showHint"), false);
        }
    }
    return captureHints().at(chosen);
}
