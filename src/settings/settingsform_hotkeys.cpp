// The hot-key rows of the settings page: each shows a stored sequence, takes
// a new one from its editor and says whether the hot key is registered.
// While an editor has the focus, every hot key but start/stop is released,
// so that pressing one of their combinations is recorded instead of firing.
#include "settingsform.h"

#include "core/globalhotkey.h"
#include "core/globals.h"
#include "core/settings.h"
#include "settings/keysequenceeditfocused.h"
#include "settings/settingsformui.h"
#include "widgets/customqcombobox.h"
#include "widgets/uimetrics.h"

#include <QLabel>
#include <QMap>
#include <QRadioButton>

namespace {

// Made once per process, in the generic translation context.
const QString &okText()
{
    static const QString text = QObject::tr("Ok");
    return text;
}

const QString &failedText()
{
    static const QString text = QObject::tr("Can't set hotkey");
    return text;
}

} // namespace

int SettingsForm::hotkeyEditorWidth(int startupScale, int fontPixelSize)
{
    static const QMap<int, int> correction = {{100, 0}, {110, 0},   {125, 0},   {130, 0},  {140, 0},
                                              {150, 0}, {200, -25}, {250, -50}, {300, -50}};
    return roundHalfAway((175 + correction.value(startupScale, 0)) * fontPixelSize / 15.0);
}

void SettingsForm::setupHotkeyRows()
{
    // The order of the conflict test: start/stop, open the app, screenshot,
    // video, screenshots manager.
    m_rows = {
        {ui->startStopKeySequenceEdit, ui->startStopKeyErrorLabel, &Settings::startStopKeySequence,
         &Settings::setStartStopKeySequence, &Settings::isStartStopHotKeySet,
         &Settings::startStopHotKey},
        {ui->openTheAppKeySequenceEdit, ui->openTheAppErrorLabel, &Settings::showMainWindowSequence,
         &Settings::setShowMainWindowSequence, &Settings::isShowMainWindowHotKeySet,
         &Settings::showMainWindowHotKey},
        {ui->captureFrameKeySequenceEdit, ui->captureFrameKeyErrorLabel,
         &Settings::captureFrameKeySequence, &Settings::setCaptureFrameKeySequence,
         &Settings::isCaptureFrameHotKeySet, &Settings::captureFrameHotKey},
        {ui->videorecordKeySequenceEdit, ui->videorecordKeyErrorLabel,
         &Settings::videoRecordKeySequence, &Settings::setVideoRecordKeySequence,
         &Settings::isVideoRecordHotKeySet, &Settings::videoRecordHotKey},
        {ui->screenshotsKeySequenceEdit, ui->screenshotsKeyErrorLabel,
         &Settings::screenshotsManagerKeySequence, &Settings::setScreenshotsManagerKeySequence,
         &Settings::isScreenshotsManagerHotKeySet, &Settings::screenshotsManagerHotKey},
    };
    for (int i = 0; i < m_rows.size(); ++i) {
        const HotkeyRow &row = m_rows[i];
        row.edit->setKeySequence((m_settings->*row.sequence)());
        updateHotkeyStatus(row);
        connect(row.edit, &KeySequenceEditFocused::focusIn, this,
                [this, i] { onHotkeyFocusIn(m_rows[i]); });
        connect(row.edit, &QLineEdit::editingFinished, this,
                [this, i] { onHotkeyEditingFinished(m_rows[i]); });
        hotkeyEdits.append(row.edit);
    }
}

void SettingsForm::updateHotkeyStatus(const HotkeyRow &row)
{
    row.status->setText((m_settings->*row.isSet)() ? okText() : failedText());
    row.status->show();
}

void SettingsForm::restoreHotkeys()
{
    static const int width = hotkeyEditorWidth(Settings::startupScaleFactor(), baseFontPixelSize);
    // Screenshot, video, screenshots manager, start/stop, open the app.
    for (int i : {2, 3, 4, 0, 1}) {
        const HotkeyRow &row = m_rows[i];
        row.edit->setKeySequence((m_settings->*row.sequence)());
        row.edit->setFixedWidth(width);
        updateHotkeyStatus(row);
    }
    // These run their handlers when the value differs, which uploads it again.
    ui->autoselectToolCombobox->setEnabled(true);
    ui->autoselectToolCombobox->setCurrentIndex(m_settings->autoSelectPainterTool());
    ui->effectOnVideoComboBox->setCurrentIndex(m_settings->effectOnVideo());
    (m_settings->showWhatItypeOnVideo() ? ui->showItypeOnVideo : ui->hideItypeOnVideo)
        ->setChecked(true);
    (m_settings->showLastSelectedArea() ? ui->showLastSelectedArea : ui->hideLastSelectedArea)
        ->setChecked(true);
    // The page of a sign-in is built before the service's settings arrive.
    showTrackingElementStates();
    setFocus(Qt::OtherFocusReason);
}

void SettingsForm::enableAllHotkeys()
{
    setEditableHotkeysRegistered(true);
}

void SettingsForm::disableAllHotkeys()
{
    setEditableHotkeysRegistered(false);
}

// Start/stop is left alone: it keeps working while a row is edited.
void SettingsForm::setEditableHotkeysRegistered(bool on)
{
    for (GlobalHotKey *hotKey :
         {m_settings->captureFrameHotKey(), m_settings->videoRecordHotKey(),
          m_settings->showMainWindowHotKey(), m_settings->screenshotsManagerHotKey()})
        if (hotKey)
            hotKey->setRegistered(on);
}

void SettingsForm::onHotkeyFocusIn(const HotkeyRow &row)
{
    if (m_hotkeyEditing)
        return;
    disableAllHotkeys();
    row.status->hide();
    m_hotkeyEditing = true;
}

void SettingsForm::onHotkeyEditingFinished(const HotkeyRow &row)
{
    if (!m_hotkeyEditing)
        return;
    const QKeySequence sequence = row.edit->keySequence();
    bool conflict = false;
    for (KeySequenceEditFocused *other : qAsConst(hotkeyEdits)) {
        if (other != row.edit && other->keySequence() == sequence) {
            other->clear();
            conflict = true;
        }
    }
    if (!conflict) {
        (m_settings->*row.setSequence)(sequence);
        resetAfterHotkeyEdit();
    } else {
        resetAfterHotkeyEdit();
        // A sequence that Settings refuses (its text is not ASCII): the
        // row's flag goes down while its stored sequence and hot key stay.
        (m_settings->*row.setSequence)(
            QKeySequence::fromString(QString(QChar(0x0128)), QKeySequence::PortableText));
    }
    updateHotkeyStatus(row);
}

void SettingsForm::resetAfterHotkeyEdit()
{
    restoreHotkeys();
    setFocus(Qt::OtherFocusReason);
    enableAllHotkeys();
    m_hotkeyEditing = false;
}

void SettingsForm::endInterruptedHotkeyEdit()
{
    if (!m_hotkeyEditing)
        return;
    enableAllHotkeys();
    m_hotkeyEditing = false;
}
