#pragma once

class CustomQComboBox;
class KeySequenceEditFocused;
class QCheckBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpacerItem;
class QVBoxLayout;
class QWidget;

// The widgets of the settings page, made the way a form designer lays
// them out: a frameless scroll area holding one grid of five sections, each
// opened by a bold header. Every widget is a child of the page and is
// reached here by name. Texts are translated in the context "SettingsForm".
struct SettingsFormUi
{
    void setupUi(QWidget *page);
    void retranslateUi(QWidget *page);

    QVBoxLayout *verticalLayout = nullptr;
    QScrollArea *scrollArea = nullptr;
    QWidget *scrollAreaWidgetContents = nullptr;
    QGridLayout *gridLayout = nullptr;
    // Above each header but the first, and below each header.
    QSpacerItem *sectionSpacers[4] = {};
    QSpacerItem *headerSpacers[5] = {};
    // The rows that hold several widgets side by side.
    QHBoxLayout *rowLayouts[8] = {};

    // System settings.
    QLabel *systemSettingsLabel = nullptr;
    QCheckBox *launchOnStartupCheckBox = nullptr;
    QHBoxLayout *launchToTrayLayout = nullptr;
    QCheckBox *launchToTrayCheckBox = nullptr;
    QCheckBox *closeToTrayCheckBox = nullptr;
    QCheckBox *minimizeToTrayCheckBox = nullptr;

    // Interface settings.
    QLabel *interfaceSettingLabel = nullptr;
    QPushButton *applyScalePushButton = nullptr;
    QLabel *interfaceSizeLabel = nullptr;
    QRadioButton *defaultScaleRadioButton = nullptr;
    QWidget *scaleWidget = nullptr;
    QRadioButton *scaleRadioButtons[6] = {};
    QCheckBox *showTimeTrackingElementsCheckBox = nullptr;
    QCheckBox *showFloatingPanelWhileTimerCheckBox = nullptr;
    QCheckBox *showHintAboutApp = nullptr;

    // Hot keys.
    QLabel *hotkeySettingLabel = nullptr;
    QLabel *startStopLabel = nullptr;
    KeySequenceEditFocused *startStopKeySequenceEdit = nullptr;
    QLabel *startStopKeyErrorLabel = nullptr;
    QLabel *captureFrameLabel = nullptr;
    KeySequenceEditFocused *captureFrameKeySequenceEdit = nullptr;
    QLabel *captureFrameKeyErrorLabel = nullptr;
    QLabel *videorecordLabel = nullptr;
    KeySequenceEditFocused *videorecordKeySequenceEdit = nullptr;
    QLabel *videorecordKeyErrorLabel = nullptr;
    QLabel *openTheAppLabel = nullptr;
    KeySequenceEditFocused *openTheAppKeySequenceEdit = nullptr;
    QLabel *openTheAppErrorLabel = nullptr;
    QLabel *screenshotsManagerLabel = nullptr;
    KeySequenceEditFocused *screenshotsKeySequenceEdit = nullptr;
    QLabel *screenshotsKeyErrorLabel = nullptr;

    // Screenshot and video settings.
    QLabel *screenshotAndVideoSettingLabel = nullptr;
    QLabel *automaticallySelectToolLabel = nullptr;
    CustomQComboBox *autoselectToolCombobox = nullptr;
    QLabel *screenshotRecordingsFolderLabel = nullptr;
    QLineEdit *recordingDirLineEdit = nullptr;
    QPushButton *browsePushButton = nullptr;
    QLabel *recordingControlsPositionLabel = nullptr;
    CustomQComboBox *controlsPositionComboBox = nullptr;
    QLabel *mouseEffectOnVideoLabel = nullptr;
    CustomQComboBox *effectOnVideoComboBox = nullptr;
    QLabel *showWhatITypeLabel = nullptr;
    QWidget *showWhatITypeWidget = nullptr;
    QRadioButton *showItypeOnVideo = nullptr;
    QRadioButton *hideItypeOnVideo = nullptr;
    QLabel *showLastSelectedAreaLabel = nullptr;
    QWidget *showLastSelectedAreaWidget = nullptr;
    QRadioButton *showLastSelectedArea = nullptr;
    QRadioButton *hideLastSelectedArea = nullptr;
    QLabel *screenCaptureMethodLabel = nullptr;
    CustomQComboBox *screenCaptureMethodComboBox = nullptr;
    QLabel *videorecordFPSLabel = nullptr;
    CustomQComboBox *videorecordFPSComboBox = nullptr;
    QCheckBox *allowMovingAreaWhileRec = nullptr;
    QPushButton *startContinuousButton = nullptr;
    // Never shown: its check state is the continuous-recording state.
    QCheckBox *allowContinuousRecord = nullptr;

    // Troubleshooting.
    QLabel *troubleshootingLabel = nullptr;
    QLabel *appLogLabel = nullptr;
    QPushButton *showLogsPushButton = nullptr;
    QPushButton *showUpdateLogs = nullptr;
    QPushButton *sendLogsButton = nullptr;
    QLabel *currentVersionLabel = nullptr;
    QPushButton *changelogPushButton = nullptr;
    QPushButton *checkUpdatePushButton = nullptr;
    QPushButton *updatePushButton = nullptr;
    QPushButton *logoutPushButton = nullptr;
    QLabel *newVersionLabel = nullptr;
    QLabel *sendLogsStatus = nullptr;
};
