#include "settingsformui.h"

#include "settings/keysequenceeditfocused.h"
#include "widgets/customqcombobox.h"

#include <QByteArray>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// The grid's columns: row labels, controls, and the last one (the status
// of log sending, "Apply scale").
enum Column { LabelColumn, ControlColumn, LastColumn, ColumnCount };

template<typename T> T *named(QWidget *parent, const char *name)
{
    auto *widget = new T(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QHBoxLayout *rowLayout(const char *name)
{
    auto *layout = new QHBoxLayout;
    layout->setObjectName(QLatin1String(name));
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

QString tr(const char *text)
{
    return QCoreApplication::translate("SettingsForm", text);
}

const int kScaleValues[6] = {100, 125, 150, 200, 250, 300};

} // namespace

void SettingsFormUi::setupUi(QWidget *page)
{
    if (page->objectName().isEmpty())
        page->setObjectName(QStringLiteral("SettingsForm"));
    page->resize(800, 758);
    verticalLayout = new QVBoxLayout(page);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    scrollArea = named<QScrollArea>(page, "scrollArea");
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setWidgetResizable(true);
    scrollAreaWidgetContents = named<QWidget>(nullptr, "scrollAreaWidgetContents");
    QWidget *content = scrollAreaWidgetContents;
    gridLayout = new QGridLayout(content);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    int row = 0;
    int section = 0;
    int rowLayoutCount = 0;
    const auto sideBySide = [&](const char *name) {
        QHBoxLayout *layout = rowLayout(name);
        rowLayouts[rowLayoutCount++] = layout;
        return layout;
    };
    const auto header = [&](QLabel *&label, const char *name) {
        if (section > 0) {
            sectionSpacers[section - 1]
                = new QSpacerItem(20, 55, QSizePolicy::Minimum, QSizePolicy::Fixed);
            gridLayout->addItem(sectionSpacers[section - 1], row++, LabelColumn);
        }
        label = named<QLabel>(content, name);
        gridLayout->addWidget(label, row, LabelColumn, 1, LastColumn);
        const int labelRow = row++;
        headerSpacers[section] = new QSpacerItem(20, 15, QSizePolicy::Minimum, QSizePolicy::Fixed);
        gridLayout->addItem(headerSpacers[section], row++, LabelColumn);
        ++section;
        return labelRow;
    };
    const auto wide = [&](QWidget *widget) {
        gridLayout->addWidget(widget, row++, LabelColumn, 1, ColumnCount);
    };
    const auto labelled = [&](QLabel *&label, const char *name, QWidget *control) {
        label = named<QLabel>(content, name);
        gridLayout->addWidget(label, row, LabelColumn);
        gridLayout->addWidget(control, row++, ControlColumn);
    };
    const auto labelledLayout = [&](QLabel *&label, const char *name, QLayout *layout) {
        label = named<QLabel>(content, name);
        gridLayout->addWidget(label, row, LabelColumn);
        gridLayout->addLayout(layout, row++, ControlColumn);
    };

    // System settings.
    header(systemSettingsLabel, "systemSettingsLabel");
    launchOnStartupCheckBox = named<QCheckBox>(content, "launchOnStartupCheckBox");
    wide(launchOnStartupCheckBox);
    // Indented under the box that enables it.
    launchToTrayLayout = rowLayout("launchToTrayLayout");
    launchToTrayCheckBox = named<QCheckBox>(content, "launchToTrayCheckBox");
    launchToTrayLayout->addWidget(launchToTrayCheckBox);
    launchToTrayLayout->addStretch(1);
    gridLayout->addLayout(launchToTrayLayout, row++, LabelColumn, 1, ColumnCount);
    closeToTrayCheckBox = named<QCheckBox>(content, "closeToTrayCheckBox");
    wide(closeToTrayCheckBox);
    minimizeToTrayCheckBox = named<QCheckBox>(content, "minimizeToTrayCheckBox");
    wide(minimizeToTrayCheckBox);

    // Interface settings.
    const int interfaceRow = header(interfaceSettingLabel, "interfaceSettingLabel");
    applyScalePushButton = named<QPushButton>(content, "applyScalePushButton");
    gridLayout->addWidget(applyScalePushButton, interfaceRow, LastColumn, Qt::AlignRight);
    defaultScaleRadioButton = named<QRadioButton>(content, "defaultScaleRadioButton");
    labelled(interfaceSizeLabel, "interfaceSizeLabel", defaultScaleRadioButton);
    scaleWidget = named<QWidget>(content, "scaleWidget");
    auto *scaleLayout = new QHBoxLayout(scaleWidget);
    scaleLayout->setObjectName(QStringLiteral("scaleLayout"));
    for (int i = 0; i < 6; ++i) {
        scaleRadioButtons[i] = named<QRadioButton>(
            scaleWidget, QStringLiteral("scale%1RadioButton").arg(i).toLatin1().constData());
        scaleLayout->addWidget(scaleRadioButtons[i]);
    }
    scaleLayout->addStretch(1);
    gridLayout->addWidget(scaleWidget, row++, ControlColumn);
    showTimeTrackingElementsCheckBox
        = named<QCheckBox>(content, "showTimeTrackingElementsCheckBox");
    wide(showTimeTrackingElementsCheckBox);
    showFloatingPanelWhileTimerCheckBox
        = named<QCheckBox>(content, "showFloatingPanelWhileTimerCheckBox");
    wide(showFloatingPanelWhileTimerCheckBox);
    showHintAboutApp = named<QCheckBox>(content, "showHintAboutApp");
    wide(showHintAboutApp);

    // Hot keys: label, then the editor and its status beside a stretch.
    header(hotkeySettingLabel, "hotkeySettingLabel");
    const auto hotKeyRow = [&](QLabel *&label, const char *labelName, KeySequenceEditFocused *&edit,
                               const char *editName, QLabel *&status, const char *statusName) {
        QHBoxLayout *layout = sideBySide((QByteArray(editName) + "Layout").constData());
        edit = named<KeySequenceEditFocused>(content, editName);
        status = named<QLabel>(content, statusName);
        layout->addWidget(edit);
        layout->addWidget(status);
        layout->addStretch(1);
        labelledLayout(label, labelName, layout);
    };
    hotKeyRow(startStopLabel, "startStopLabel", startStopKeySequenceEdit,
              "startStopKeySequenceEdit", startStopKeyErrorLabel, "startStopKeyErrorLabel");
    hotKeyRow(captureFrameLabel, "captureFrameLabel", captureFrameKeySequenceEdit,
              "captureFrameKeySequenceEdit", captureFrameKeyErrorLabel,
              "captureFrameKeyErrorLabel");
    hotKeyRow(videorecordLabel, "videorecordLabel", videorecordKeySequenceEdit,
              "videorecordKeySequenceEdit", videorecordKeyErrorLabel, "videorecordKeyErrorLabel");
    hotKeyRow(openTheAppLabel, "openTheAppLabel", openTheAppKeySequenceEdit,
              "openTheAppKeySequenceEdit", openTheAppErrorLabel, "openTheAppErrorLabel");
    hotKeyRow(screenshotsManagerLabel, "screenshotsManagerLabel", screenshotsKeySequenceEdit,
              "screenshotsKeySequenceEdit", screenshotsKeyErrorLabel, "screenshotsKeyErrorLabel");

    // Screenshot and video settings.
    header(screenshotAndVideoSettingLabel, "screenshotAndVideoSettingLabel");
    autoselectToolCombobox = named<CustomQComboBox>(content, "autoselectToolCombobox");
    labelled(automaticallySelectToolLabel, "automaticallySelectToolLabel", autoselectToolCombobox);
    QHBoxLayout *folderLayout = sideBySide("folderLayout");
    recordingDirLineEdit = named<QLineEdit>(content, "recordingDirLineEdit");
    browsePushButton = named<QPushButton>(content, "browsePushButton");
    folderLayout->addWidget(recordingDirLineEdit);
    folderLayout->addWidget(browsePushButton);
    folderLayout->addStretch(1);
    labelledLayout(screenshotRecordingsFolderLabel, "screenshotRecordingsFolderLabel",
                   folderLayout);
    controlsPositionComboBox = named<CustomQComboBox>(content, "controlsPositionComboBox");
    labelled(recordingControlsPositionLabel, "recordingControlsPositionLabel",
             controlsPositionComboBox);
    effectOnVideoComboBox = named<CustomQComboBox>(content, "effectOnVideoComboBox");
    labelled(mouseEffectOnVideoLabel, "mouseEffectOnVideoLabel", effectOnVideoComboBox);
    const auto showHide = [&](QLabel *&label, const char *labelName, QWidget *&box,
                              const char *boxName, QRadioButton *&show, const char *showName,
                              QRadioButton *&hide, const char *hideName) {
        box = named<QWidget>(content, boxName);
        auto *layout = new QHBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        show = named<QRadioButton>(box, showName);
        hide = named<QRadioButton>(box, hideName);
        layout->addWidget(show);
        layout->addWidget(hide);
        layout->addStretch(1);
        labelled(label, labelName, box);
    };
    showHide(showWhatITypeLabel, "showWhatITypeLabel", showWhatITypeWidget, "showWhatITypeWidget",
             showItypeOnVideo, "showItypeOnVideo", hideItypeOnVideo, "hideItypeOnVideo");
    showHide(showLastSelectedAreaLabel, "showLastSelectedAreaLabel", showLastSelectedAreaWidget,
             "showLastSelectedAreaWidget", showLastSelectedArea, "showLastSelectedArea",
             hideLastSelectedArea, "hideLastSelectedArea");
    screenCaptureMethodComboBox = named<CustomQComboBox>(content, "screenCaptureMethodComboBox");
    labelled(screenCaptureMethodLabel, "screenCaptureMethodLabel", screenCaptureMethodComboBox);
    videorecordFPSComboBox = named<CustomQComboBox>(content, "videorecordFPSComboBox");
    labelled(videorecordFPSLabel, "videorecordFPSLabel", videorecordFPSComboBox);
    allowMovingAreaWhileRec = named<QCheckBox>(content, "allowMovingAreaWhileRec");
    allowMovingAreaWhileRec->setChecked(true);
    wide(allowMovingAreaWhileRec);
    startContinuousButton = named<QPushButton>(content, "startContinuousButton");
    gridLayout->addWidget(startContinuousButton, row++, LabelColumn, Qt::AlignLeft);
    allowContinuousRecord = named<QCheckBox>(content, "allowContinuousRecord");
    allowContinuousRecord->hide();

    // Troubleshooting.
    header(troubleshootingLabel, "troubleshootingLabel");
    QHBoxLayout *logsLayout = sideBySide("logsLayout");
    showLogsPushButton = named<QPushButton>(content, "showLogsPushButton");
    showUpdateLogs = named<QPushButton>(content, "showUpdateLogs");
    sendLogsButton = named<QPushButton>(content, "sendLogsButton");
    for (QPushButton *button : {showLogsPushButton, showUpdateLogs, sendLogsButton})
        logsLayout->addWidget(button);
    logsLayout->addStretch(1);
    appLogLabel = named<QLabel>(content, "appLogLabel");
    gridLayout->addWidget(appLogLabel, row, LabelColumn);
    gridLayout->addLayout(logsLayout, row++, ControlColumn);
    QHBoxLayout *versionLayout = sideBySide("versionLayout");
    changelogPushButton = named<QPushButton>(content, "changelogPushButton");
    checkUpdatePushButton = named<QPushButton>(content, "checkUpdatePushButton");
    updatePushButton = named<QPushButton>(content, "updatePushButton");
    logoutPushButton = named<QPushButton>(content, "logoutPushButton");
    for (QPushButton *button :
         {changelogPushButton, checkUpdatePushButton, updatePushButton, logoutPushButton})
        versionLayout->addWidget(button);
    versionLayout->addStretch(1);
    currentVersionLabel = named<QLabel>(content, "currentVersionLabel");
    gridLayout->addWidget(currentVersionLabel, row, LabelColumn);
    gridLayout->addLayout(versionLayout, row++, ControlColumn);
    newVersionLabel = named<QLabel>(content, "newVersionLabel");
    sendLogsStatus = named<QLabel>(content, "sendLogsStatus");
    gridLayout->addWidget(newVersionLabel, row, LabelColumn, 1, 2);
    gridLayout->addWidget(sendLogsStatus, row++, LastColumn);

    gridLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), row,
                        LabelColumn);
    gridLayout->setColumnStretch(LastColumn, 1);

    scrollArea->setWidget(content);
    verticalLayout->addWidget(scrollArea);
    retranslateUi(page);
}

void SettingsFormUi::retranslateUi(QWidget *)
{
    systemSettingsLabel->setText(tr("System settings"));
    launchOnStartupCheckBox->setText(tr("Launch Tavo on system startup"));
    launchToTrayCheckBox->setText(tr("Launch minimized         "));
    closeToTrayCheckBox->setText(tr("Close button minimizes"));
    minimizeToTrayCheckBox->setText(tr("Minimize to tray"));

    interfaceSettingLabel->setText(tr("Interface settings"));
    applyScalePushButton->setText(tr("Apply scale"));
    interfaceSizeLabel->setText(tr("Interface size"));
    defaultScaleRadioButton->setText(tr("Determined by the operating system"));
    for (int i = 0; i < 6; ++i)
        scaleRadioButtons[i]->setText(tr("%1%").arg(kScaleValues[i]));
    showTimeTrackingElementsCheckBox->setText(tr("Show time tracking elements"));
    showFloatingPanelWhileTimerCheckBox->setText(tr("Show floating panel while timer is counting"));
    showHintAboutApp->setText(tr("Show hints about the app"));

    hotkeySettingLabel->setText(tr("Hotkeys"));
    startStopLabel->setText(tr("Start  / Stop working"));
    captureFrameLabel->setText(tr("Make a screenshot"));
    videorecordLabel->setText(tr("Record / stop the video"));
    openTheAppLabel->setText(tr("Open the app"));
    screenshotsManagerLabel->setText(tr("Screenshots Manager"));
    for (QLabel *status :
         {startStopKeyErrorLabel, captureFrameKeyErrorLabel, videorecordKeyErrorLabel,
          openTheAppErrorLabel, screenshotsKeyErrorLabel})
        status->setText(tr("\"Can't set hotkey\"     "));

    screenshotAndVideoSettingLabel->setText(tr("Screenshot and video settings"));
    automaticallySelectToolLabel->setText(tr("Automatically select tool"));
    screenshotRecordingsFolderLabel->setText(tr("Recordings & screenshots folder:"));
    browsePushButton->setText(tr("Browse"));
    recordingControlsPositionLabel->setText(tr("Controls position"));
    mouseEffectOnVideoLabel->setText(tr("Mouse effects on video"));
    showWhatITypeLabel->setText(tr("Show what I type on video"));
    showItypeOnVideo->setText(tr("Show"));
    hideItypeOnVideo->setText(tr("Hide"));
    showLastSelectedAreaLabel->setText(tr("Show last selected area"));
    showLastSelectedArea->setText(tr("Show"));
    hideLastSelectedArea->setText(tr("Hide"));
    screenCaptureMethodLabel->setText(tr("Screen capture method for videos"));
    videorecordFPSLabel->setText(tr("Max recorded video framerate"));
    allowMovingAreaWhileRec->setText(tr("Allow moving selected area while recording"));
    startContinuousButton->setText(tr("Start Continuous Recording"));

    troubleshootingLabel->setText(tr("Troubleshooting"));
    appLogLabel->setText(tr("App logs                        "));
    showLogsPushButton->setText(tr("App logs  "));
    showUpdateLogs->setText(tr("Update logs"));
    sendLogsButton->setText(tr("Send logs"));
    changelogPushButton->setText(tr("Changelog"));
    checkUpdatePushButton->setText(tr("Check for updates"));
    updatePushButton->setText(tr("Update"));
    logoutPushButton->setText(tr("Logout"));
}
