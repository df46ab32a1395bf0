#include "settingsform.h"

#include "core/globalactions.h"
#include "core/globalhotkey.h"
#include "core/globals.h"
#include "core/settings.h"
#include "platform/widgets/stylebackground.h"
#include "settings/keysequenceeditfocused.h"
#include "settings/logsrow.h"
#include "settings/sendlogdialog.h"
#include "settings/settingsformui.h"
#include "tasks/hintwidget.h"
#include "widgets/customqcombobox.h"
#include "widgets/uimetrics.h"

#include <QAction>
#include <QCheckBox>
#include <QDebug>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QTimer>

#include <cmath>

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

QString defaultFolderDialog(QWidget *parent, const QString &title, const QString &start)
{
    return QFileDialog::getExistingDirectory(parent, title, start, QFileDialog::ShowDirsOnly);
}

} // namespace

SettingsForm::SettingsForm(QWidget *parent, ScaleSource defaultScale)
    : QWidget(parent)
    , ui(new SettingsFormUi)
    , logDialog(new SendLogDialog(this))
    , m_settings(Globals::instance().settings())
    , m_folderDialog(defaultFolderDialog)
    , m_defaultScale(defaultScale ? std::move(defaultScale) : Settings::defaultScaleFactor)
{
    ui->setupUi(this);
    applyLayoutMetrics();
    // The first receiver of back(): the page saves before the window hides it.
    connect(this, &SettingsForm::back, this, &SettingsForm::onBack);
    setPointingCursors();

    connect(ui->launchOnStartupCheckBox, &QCheckBox::toggled, ui->launchToTrayCheckBox,
            &QWidget::setEnabled);
    ui->launchToTrayCheckBox->setEnabled(ui->launchOnStartupCheckBox->isChecked());
    connect(ui->updatePushButton, &QPushButton::clicked, this, &SettingsForm::startUpdate);
    connect(ui->checkUpdatePushButton, &QPushButton::clicked, this,
            &SettingsForm::onCheckUpdateClicked);
    connect(ui->logoutPushButton, &QPushButton::clicked, this, &SettingsForm::onLogout);

    ui->launchOnStartupCheckBox->setChecked(m_settings->launchOnStartup());
    ui->launchToTrayCheckBox->setChecked(m_settings->launchToTray());
    ui->minimizeToTrayCheckBox->setChecked(m_settings->minimizeToTray());
    ui->closeToTrayCheckBox->setChecked(m_settings->closeToTray());
    ui->currentVersionLabel->setText(
        QStringLiteral("Current version: %1").arg(Globals::appVersion()));
    refreshVersionRow();

    // Rows that line up with "Mouse effects on video" as it is now: the
    // page has not been laid out yet.
    const int rowHeight = ui->mouseEffectOnVideoLabel->height();
    for (QWidget *widget : {static_cast<QWidget *>(ui->showWhatITypeLabel),
                            static_cast<QWidget *>(ui->showLastSelectedAreaLabel),
                            static_cast<QWidget *>(ui->allowMovingAreaWhileRec)})
        widget->setFixedHeight(rowHeight);
    for (KeySequenceEditFocused *edit :
         {ui->startStopKeySequenceEdit, ui->captureFrameKeySequenceEdit,
          ui->videorecordKeySequenceEdit, ui->openTheAppKeySequenceEdit,
          ui->screenshotsKeySequenceEdit}) {
        edit->setFixedHeight(rowHeight);
        edit->setAlignment(Qt::AlignCenter);
    }

    // Filled above without writing back.
    connectSystemSection();
    setupContinuousRecording();
    setupHotkeyRows();
    ui->controlsPositionComboBox->addItems(
        {tr("Top left"), tr("Top right"), tr("Bottom left"), tr("Bottom right")});
    ui->controlsPositionComboBox->setCurrentIndex(m_settings->recordingControlsPosition());
    connect(ui->controlsPositionComboBox, qOverload<int>(&QComboBox::currentIndexChanged),
            m_settings, &Settings::setRecordingControlsPosition);
    setupFolderRow();
    setupScale();
    setupLogButtons();
    setupToolCombo();
    setupEffectCombo();
    ui->logoutPushButton->setText(tr("Logout"));
    ui->screenshotRecordingsFolderLabel->setText(tr("Recordings & screenshots folder:"));
    setupShowHideGroups();
    // Checked by the form: a stored false runs the handler, which saves.
    connect(ui->allowMovingAreaWhileRec, &QCheckBox::toggled, this, [this](bool on) {
        Globals::instance().setAllowMovingVideorecFrame(on);
        m_settings->save();
    });
    ui->allowMovingAreaWhileRec->setChecked(Globals::instance().allowMovingVideorecFrame());
    connect(logDialog, &SendLogDialog::sendLogs, this, &SettingsForm::sendLogs);
    setupRecordingCombos();

    Globals &hub = Globals::instance();
    connect(&hub, &Globals::recordingStarted, ui->allowMovingAreaWhileRec,
            [this] { setRecordingControlsEnabled(false); });
    connect(&hub, &Globals::recordingStopped, ui->allowMovingAreaWhileRec,
            [this] { setRecordingControlsEnabled(true); });
    connect(ui->changelogPushButton, &QPushButton::clicked, this,
            &SettingsForm::changelogRequested);
    setupTrackingElements();
}

SettingsForm::~SettingsForm()
{
    // The editors' focus-out during the widgets' destruction must not reach
    // this page any more.
    for (KeySequenceEditFocused *edit : qAsConst(hotkeyEdits))
        disconnect(edit, nullptr, this, nullptr);
    endInterruptedHotkeyEdit();
    // A sending the page does not live to see ends with it.
    delete m_logs;
    delete ui;
    delete logDialog;
}

void SettingsForm::applyLayoutMetrics()
{
    ui->gridLayout->setVerticalSpacing(scaledPx(5));
    for (QSpacerItem *spacer : ui->sectionSpacers)
        spacer->changeSize(20, scaledPx(55), QSizePolicy::Minimum, QSizePolicy::Fixed);
    for (QSpacerItem *spacer : ui->headerSpacers)
        spacer->changeSize(20, scaledPx(15), QSizePolicy::Minimum, QSizePolicy::Fixed);
    ui->launchToTrayLayout->setContentsMargins(scaledPx(25), 0, 0, 0);
    for (QHBoxLayout *layout : ui->rowLayouts)
        layout->setSpacing(scaledPx(10));
    auto *scaleLayout = static_cast<QHBoxLayout *>(ui->scaleWidget->layout());
    scaleLayout->setContentsMargins(scaledPx(23), 0, 0, 0);
    scaleLayout->setSpacing(scaledPx(15));
    for (QWidget *box : {ui->showWhatITypeWidget, ui->showLastSelectedAreaWidget})
        box->layout()->setSpacing(scaledPx(15));
}

void SettingsForm::setPointingCursors()
{
    for (QPushButton *button :
         {ui->updatePushButton, ui->checkUpdatePushButton, ui->logoutPushButton,
          ui->browsePushButton, ui->showLogsPushButton, ui->showUpdateLogs, ui->changelogPushButton,
          ui->applyScalePushButton, ui->sendLogsButton})
        button->setCursor(Qt::PointingHandCursor);
}

void SettingsForm::connectSystemSection()
{
    for (QCheckBox *box : {ui->launchOnStartupCheckBox, ui->launchToTrayCheckBox,
                           ui->closeToTrayCheckBox, ui->minimizeToTrayCheckBox})
        connect(box, &QCheckBox::toggled, this, &SettingsForm::updateSetings);
}

void SettingsForm::updateSetings()
{
    m_settings->setLaunchOnStartup(ui->launchOnStartupCheckBox->isChecked());
    m_settings->setLaunchToTray(ui->launchToTrayCheckBox->isChecked());
    m_settings->setMinimizeToTray(ui->minimizeToTrayCheckBox->isChecked());
    m_settings->setCloseToTray(ui->closeToTrayCheckBox->isChecked());
}

// --- Leaving the page ----------------------------------------------------

void SettingsForm::onBack()
{
    m_settings->save();
    m_settings->uploadToServer();
    restoreHotkeys();
}

void SettingsForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && !m_hotkeyEditing) {
        event->accept();
        emit back();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SettingsForm::showEvent(QShowEvent *event)
{
    m_settings->setUploadEnabled(true);
    QWidget::showEvent(event);
}

void SettingsForm::hideEvent(QHideEvent *event)
{
    endInterruptedHotkeyEdit();
    QWidget::hideEvent(event);
}

void SettingsForm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        for (const HotkeyRow &row : qAsConst(m_rows))
            updateHotkeyStatus(row);
        setContinuousButtonText(ui->allowContinuousRecord->isChecked());
    }
    QWidget::changeEvent(event);
}

void SettingsForm::paintEvent(QPaintEvent *)
{
    paintStyledBackground(this);
}

// --- Interface size ------------------------------------------------------

void SettingsForm::setupScale()
{
    m_selectedScale = m_settings->scaleFactor();
    m_selectedDefaultScale = m_settings->defaultScale();
    scaleGroup.setExclusive(true);
    scaleGroup.addButton(ui->defaultScaleRadioButton);
    const QList<int> &sizes = Settings::scaleTable();
    for (int i = 0; i < sizes.size(); ++i)
        scaleGroup.addButton(ui->scaleRadioButtons[i], sizes[i]);

    QAbstractButton *selected = nullptr;
    if (m_settings->defaultScale() && m_selectedScale == m_defaultScale()) {
        selected = ui->defaultScaleRadioButton;
    } else {
        const int stored = m_settings->scaleFactor();
        selected = scaleGroup.button(stored);
        if (!selected) {
            qInfo() << "SettingsForm no button representing scale" << stored
                    << "will round with base 10 and try again";
            const int rounded = roundHalfAway(stored / 10.0) * 10;
            selected = scaleGroup.button(rounded);
            // Only a hand-edited file holds such a size: no button is
            // checked, and any choice differs from it.
            if (!selected)
                qInfo() << "SettingsForm no button representing scale" << rounded
                        << "either, none is checked";
        }
    }
    if (selected)
        selected->setChecked(true);

    connect(&scaleGroup, &QButtonGroup::idClicked, this, &SettingsForm::onScaleClicked);
    ui->applyScalePushButton->hide();
    connect(ui->applyScalePushButton, &QPushButton::clicked, this, &SettingsForm::onApplyScale);
}

void SettingsForm::onScaleClicked(int id)
{
    const bool wasDefault = m_selectedDefaultScale;
    const bool isDefault = ui->defaultScaleRadioButton->isChecked();
    if (isDefault) {
        m_selectedScale = m_defaultScale();
        m_selectedDefaultScale = true;
    } else {
        m_selectedScale = id;
        m_selectedDefaultScale = false;
    }
    ui->applyScalePushButton->setVisible(m_selectedScale != m_settings->scaleFactor());
    if (isDefault || wasDefault) {
        m_settings->setDefaultScale(m_selectedDefaultScale);
        m_settings->save();
    }
}

void SettingsForm::onApplyScale()
{
    m_settings->setScaleFactor(m_selectedScale);
    m_settings->setDefaultScale(m_selectedDefaultScale);
    m_settings->save();
    emit restartRequested();
}

// --- Version row and update check ----------------------------------------

void SettingsForm::refreshVersionRow()
{
    // An empty version sorts below every other one.
    const bool newer = QVersionNumber::compare(Globals::appVersionNumber(), newVersion) < 0;
    if (newer)
        ui->newVersionLabel->setText(
            QStringLiteral("There is a new version of Tavo: %1").arg(newVersion.toString()));
    else
        ui->newVersionLabel->clear();
    ui->updatePushButton->setVisible(newer);
    ui->checkUpdatePushButton->setVisible(!newer);
}

void SettingsForm::setNewVersion(const QVersionNumber &version)
{
    newVersion = version;
    refreshVersionRow();
}

void SettingsForm::onCheckUpdateClicked()
{
    updateCheckRequested = true;
    emit checkUpdate();
}

void SettingsForm::onShowUpdateCheckStatus(const QString &errString)
{
    if (!updateCheckRequested)
        return;
    updateCheckRequested = false;
    ui->newVersionLabel->setText(errString);
    QLabel *label = ui->newVersionLabel;
    QTimer::singleShot(m_timings.updateStatusMs, label, [label] { label->clear(); });
}

void SettingsForm::onUpdateNotFound()
{
    onShowUpdateCheckStatus(tr("This is the latest version"));
}

void SettingsForm::setTimings(const Timings &timings)
{
    m_timings = timings;
    m_logs->setTimings({timings.logStatusMs, timings.logRequestTimeoutMs});
}

// --- Log files -----------------------------------------------------------

void SettingsForm::setupLogButtons()
{
    m_logs = new LogsRow(logDialog, ui->sendLogsButton, ui->sendLogsStatus, this);
    m_logs->setTimings({m_timings.logStatusMs, m_timings.logRequestTimeoutMs});
    connect(ui->sendLogsButton, &QPushButton::clicked, this, &SettingsForm::sendLogDialog);
    connect(ui->showLogsPushButton, &QPushButton::clicked, this,
            [this] { showLogs(QStringLiteral("logs.txt"), QStringLiteral("Tavo Logs")); });
    connect(ui->showUpdateLogs, &QPushButton::clicked, this, [this] {
        showLogs(QStringLiteral("logs-updater.txt"), QStringLiteral("Tavo Update Logs"));
    });
}

void SettingsForm::sendLogDialog()
{
    m_logs->openDialog();
}

void SettingsForm::sendLogs()
{
    m_logs->send();
}

void SettingsForm::showLogs(const QString &logFilename, const QString &windowTitle)
{
    m_logs->show(logFilename, windowTitle);
}

// --- Screenshot and video settings ---------------------------------------

void SettingsForm::setupFolderRow()
{
    ui->recordingDirLineEdit->setReadOnly(true);
    ui->recordingDirLineEdit->setText(m_settings->recordingDir());
    ui->recordingDirLineEdit->setFixedWidth(scaledPx(250));
    connect(ui->browsePushButton, &QPushButton::clicked, this, &SettingsForm::onBrowse);
}

void SettingsForm::onBrowse()
{
    const QString folder
        = m_folderDialog(this, tr("Recordings Directory"), ui->recordingDirLineEdit->text());
    // A cancelled dialog, a blank answer, or one that names no folder
    // changes nothing.
    if (folder.trimmed().isEmpty() || !QFileInfo(folder).isDir())
        return;
    ui->recordingDirLineEdit->setText(folder);
    m_settings->setRecordingDir(folder);
}

void SettingsForm::setupToolCombo()
{
    QComboBox *tools = ui->autoselectToolCombobox;
    tools->addItems({tr("None"), tr("Rectangle"), tr("Arrow"), tr("Text"), tr("Line"),
                     tr("Pixelator"), tr("Free draw")});
    tools->setEnabled(true);
    m_settings->setAutoSelectPainterToolEnabled(true);
    connect(tools, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &SettingsForm::onToolChanged);
    tools->setCurrentIndex(m_settings->autoSelectPainterTool());
}

void SettingsForm::onToolChanged(int index)
{
    if (index == 0)
        m_settings->setAutoSelectPainterToolEnabled(false);
    else if (!m_settings->autoSelectPainterToolEnabled())
        m_settings->setAutoSelectPainterToolEnabled(true);
    m_settings->setAutoSelectPainterTool(index);
}

void SettingsForm::setupEffectCombo()
{
    QComboBox *effects = ui->effectOnVideoComboBox;
    effects->addItems(
        {tr("Ripple and cursor jump"), tr("Only ripple"), tr("Only cursor jump"), tr("None")});
    connect(effects, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &SettingsForm::onEffectChanged);
    effects->setCurrentIndex(m_settings->effectOnVideo());
}

void SettingsForm::onEffectChanged(int index)
{
    if (index < 0)
        return;
    // Entries: both effects, ripple only, cursor jump only, none.
    Globals::instance().setMouseEffects(index == 0 || index == 1, index == 0 || index == 2);
    m_settings->setEffectOnVideo(index);
}

void SettingsForm::setupShowHideGroups()
{
    const auto setup = [this](QButtonGroup &group, QRadioButton *show, QRadioButton *hide,
                              void (Settings::*setter)(bool), bool shown) {
        group.setExclusive(true);
        group.addButton(show, 0);
        group.addButton(hide, 1);
        connect(&group, &QButtonGroup::idClicked, this,
                [this, setter](int id) { (m_settings->*setter)(id != 1); });
        (shown ? show : hide)->setChecked(true);
    };
    setup(showWhatITypeGroup, ui->showItypeOnVideo, ui->hideItypeOnVideo,
          &Settings::setShowWhatItypeOnVideo, m_settings->showWhatItypeOnVideo());
    setup(lastSelectedAreaGroup, ui->showLastSelectedArea, ui->hideLastSelectedArea,
          &Settings::setShowLastSelectedArea, m_settings->showLastSelectedArea());
}

void SettingsForm::setupRecordingCombos()
{
    QComboBox *fps = ui->videorecordFPSComboBox;
    for (int choice : Settings::videorecFpsChoices())
        fps->addItem(QString::number(choice));
    connect(fps, qOverload<int>(&QComboBox::currentIndexChanged), this, [this, fps](int index) {
        if (index >= 0)
            m_settings->setVideorecMaxFPS(fps->itemText(index).toInt());
    });
    fps->setCurrentIndex(fps->findText(QString::number(m_settings->videorecMaxFPS())));

    QComboBox *method = ui->screenCaptureMethodComboBox;
    method->addItems({QStringLiteral("Qt"), QStringLiteral("libavdevice")});
    connect(method, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        if (index >= 0)
            m_settings->setScreenCaptureMethod(index);
    });
    method->setCurrentIndex(m_settings->screenCaptureMethod());
}

void SettingsForm::setRecordingControlsEnabled(bool enabled)
{
    for (QWidget *widget : {static_cast<QWidget *>(ui->allowMovingAreaWhileRec),
                            static_cast<QWidget *>(ui->screenCaptureMethodLabel),
                            static_cast<QWidget *>(ui->screenCaptureMethodComboBox),
                            static_cast<QWidget *>(ui->videorecordFPSLabel),
                            static_cast<QWidget *>(ui->videorecordFPSComboBox)})
        widget->setEnabled(enabled);
}

// --- Continuous recording ------------------------------------------------

void SettingsForm::setupContinuousRecording()
{
    connect(ui->startContinuousButton, &QPushButton::clicked, ui->allowContinuousRecord,
            &QCheckBox::toggle);
    connect(Globals::instance().actions()->continuousRecordingAction(), &QAction::triggered,
            ui->allowContinuousRecord, &QCheckBox::toggle);
    ui->allowContinuousRecord->setChecked(false);
    connect(ui->allowContinuousRecord, &QCheckBox::toggled, this,
            &SettingsForm::onContinuousRecordToggled);
}

void SettingsForm::onContinuousRecordToggled(bool on)
{
    if (Globals::instance().isContinuousRecordingHandled()) {
        // The recorder is still starting or stopping: undo the toggle. The
        // undoing toggles again, and the guard lets that echo pass.
        if (m_continuousRecordGuard) {
            m_continuousRecordGuard = false;
            return;
        }
        m_continuousRecordGuard = true;
        ui->allowContinuousRecord->setChecked(!on);
        setContinuousButtonText(!on);
        return;
    }
    m_continuousRecordGuard = false;
    m_settings->setAllowContinuousRecord(on);
    setContinuousButtonText(on);
}

void SettingsForm::setContinuousButtonText(bool recording)
{
    ui->startContinuousButton->setText(recording ? QStringLiteral("Stop Continuous Recording")
                                                 : QStringLiteral("Start Continuous Recording"));
}

// --- Sign-out and time-tracking elements ---------------------------------

void SettingsForm::onLogout()
{
    // Nothing more is uploaded for the user who signs out.
    m_settings->setUploadEnabled(false);
    emit Globals::instance().actions()->logoutAction()->triggered(false);
}

void SettingsForm::showTrackingElementStates()
{
    // Filling the boxes is no change of the user's: no handler runs.
    const QSignalBlocker tracking(ui->showTimeTrackingElementsCheckBox);
    const QSignalBlocker floating(ui->showFloatingPanelWhileTimerCheckBox);
    const QSignalBlocker hints(ui->showHintAboutApp);
    ui->showTimeTrackingElementsCheckBox->setChecked(m_settings->showTimeTrackingElements());
    ui->showFloatingPanelWhileTimerCheckBox->setChecked(m_settings->showFloatingPanel());
    ui->showHintAboutApp->setChecked(m_settings->showHintAboutApp());
}

void SettingsForm::setupTrackingElements()
{
    showTrackingElementStates();
    connect(ui->showTimeTrackingElementsCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        m_settings->setUploadEnabled(true);
        m_settings->setShowTimeTrackingElements(on);
        emit Globals::instance().updateTrackingElementsUI();
    });
    connect(ui->showFloatingPanelWhileTimerCheckBox, &QCheckBox::toggled, this,
            &SettingsForm::onShowFloatingPanelToggled);
    connect(ui->showHintAboutApp, &QCheckBox::toggled, this, [this](bool on) {
        m_settings->setUploadEnabled(true);
        m_settings->setShowHintAboutApp(on);
        if (HintWidget *hint = Globals::instance().hintWidget())
            hint->setHintEnabled(on);
    });
}

void SettingsForm::onShowFloatingPanelToggled(bool on)
{
    m_settings->setUploadEnabled(true);
    m_settings->setShowFloatingPanel(on);
    emit floatingPanelToggled(on);
}

// --- Hot keys --------------------------------------------------------------

// Each row shows a stored sequence, takes a new one from its editor and says
// whether the hot key is registered. While an editor has the focus, every
// hot key but start/stop is released, so that pressing one of their
// combinations is recorded instead of firing.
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
