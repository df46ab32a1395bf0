#include "capture_frame/capturecaptions.h"

#include "core/globals.h"
#include "core/settingswriter.h"
#include "widgets/animatedlabel.h"

#include <QCoreApplication>

namespace {

const QString kModeGroup = QStringLiteral("ScreenshotMode");
const QString kClickDragKey = QStringLiteral("clickDragNotificationCount");
const QString kHoverKey = QStringLiteral("hoverPrevAreaNotificationCount");

// A hint of region selection is shown while its counter is at most this.
constexpr int kShownTimes = 2;

} // namespace

CaptureCaptions::CaptureCaptions(QWidget *window, ScreenSource screen)
    : QObject(window)
    , m_screen(std::move(screen))
    , m_hintLabel(new AnimatedLabel(window))
    , m_toolHintLabel(new AnimatedLabel(window))
{
    m_hintLabel->setObjectName(QStringLiteral("hintLabel"));
    m_hintLabel->hide();
    m_toolHintLabel->setObjectName(QStringLiteral("toolHintLabel"));
    m_toolHintLabel->hide();

    const SettingsWriter &store = SettingsWriter::shared();
    const QString group = kModeGroup + QLatin1Char('/');
    m_clickDragNotificationCount = store.value(group + kClickDragKey, 0).toInt();
    m_hoverPrevAreaNotificationCount = store.value(group + kHoverKey, 0).toInt();
}

void CaptureCaptions::show(const QString &text, int rollInMs, int displayMs, int rollOutMs,
                           bool countdown)
{
    m_toolHintLabel->stop();
    start(m_hintLabel, text, rollInMs, displayMs, rollOutMs, countdown);
}

void CaptureCaptions::showTool(const QString &text, int rollInMs, int displayMs, int rollOutMs,
                               bool countdown)
{
    m_hintLabel->stop();
    m_toolHintLabel->stop();
    start(m_toolHintLabel, text, rollInMs, displayMs, rollOutMs, countdown);
}

void CaptureCaptions::start(AnimatedLabel *label, const QString &text, int rollInMs, int displayMs,
                            int rollOutMs, bool countdown)
{
    label->setText(text);
    label->setTimings(rollInMs, displayMs, rollOutMs, countdown && rollOutMs != -1);
    label->prepareAnimation(m_screen());
    label->start();
}

void CaptureCaptions::rollDown()
{
    m_hintLabel->setTimings(0, 0, 0, false);
    m_hintLabel->rollDown();
}

void CaptureCaptions::hide()
{
    m_hintLabel->hide();
}

void CaptureCaptions::stop()
{
    m_hintLabel->stop();
    m_toolHintLabel->stop();
}

bool CaptureCaptions::toolHintShown() const
{
    return m_toolHintLabel->isVisible();
}

CaptureCaptions::SelectHint CaptureCaptions::selectHint(bool inside, bool atStart)
{
    const bool changed = atStart || inside != m_pointerInOfferedArea;
    m_pointerInOfferedArea = inside;
    if (!changed)
        return SelectHint::Keep;
    if (inside) {
        if (m_clickDragNotificationCount > kShownTimes
            || m_hoverPrevAreaNotificationCount > kShownTimes)
            return SelectHint::Keep;
        ++m_hoverPrevAreaNotificationCount;
        saveCounter(kHoverKey, m_hoverPrevAreaNotificationCount);
        return SelectHint::OfferLastArea;
    }
    return m_clickDragNotificationCount > kShownTimes ? SelectHint::Hide : SelectHint::ClickAndDrag;
}

QString CaptureCaptions::selectHintText(SelectHint hint, bool forRecording)
{
    const auto text = [](const char *source) {
        return QCoreApplication::translate("CaptureFrame", source);
    };
    if (hint == SelectHint::OfferLastArea)
        return text("Click now to select last used area or hit ESC to cancel");
    return text("Click and drag mouse to select %1 area or hit ESC to cancel")
        .arg(forRecording ? text("recording") : text("screenshot"));
}

void CaptureCaptions::countClickDrag()
{
    if (m_clickDragNotificationCount > kShownTimes)
        return;
    ++m_clickDragNotificationCount;
    saveCounter(kClickDragKey, m_clickDragNotificationCount);
}

void CaptureCaptions::saveCounter(const QString &key, int value)
{
    SettingsWriter::shared().setValue(kModeGroup + QLatin1Char('/') + key, value);
}

void CaptureCaptions::showNextToolHint(int tool, bool objectSelected)
{
    if (toolHintShown() || (tool == 0 && !objectSelected))
        return;
    const QString text = Globals::nextHintForTool(tool);
    if (!text.isEmpty())
        showTool(text, 300, 5000, 300, true);
}
