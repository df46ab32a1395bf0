#pragma once

#include <QButtonGroup>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <QVersionNumber>
#include <QWidget>

#include <functional>

class GlobalHotKey;
class KeySequenceEditFocused;
class LogsRow;
class QLabel;
class SendLogDialog;
class Settings;
struct SettingsFormUi;

// The settings page of the main window. It edits the application settings
// held by Settings: start-up and tray behaviour, the interface size (applied
// by a restart), the time-tracking elements, the five global hot keys, the
// defaults of the screenshot editor and the recorder, the recordings folder
// and continuous recording; its troubleshooting rows show the version and
// the update state and sign the user out.
//
// A change goes to Settings at once; the setter decides whether it is also
// uploaded or saved. Showing the page enables uploads, leaving it (back())
// saves and uploads everything. The constructor fills the controls in a
// fixed order, which decides which handlers run while it does.
//
// The main window creates one page per sign-in and deletes it at sign-out.
// GUI thread only.
class SettingsForm : public QWidget
{
    Q_OBJECT

public:
    // The folder picker of "Browse": parent, title and start folder in, the
    // chosen folder out (empty when cancelled).
    using FolderDialog
        = std::function<QString(QWidget *parent, const QString &title, const QString &start)>;
    // How long the page shows a status text, in milliseconds.
    struct Timings
    {
        int updateStatusMs = 10000;
        int logStatusMs = 20000;
        // The log upload's time-out; 0: the request layer's own.
        int logRequestTimeoutMs = 0;
    };

    // The scale that "Determined by the operating system" stands for.
    using ScaleSource = std::function<int()>;

    // defaultScale: the screen's own (Settings::defaultScaleFactor) unless
    // given.
    explicit SettingsForm(QWidget *parent = nullptr, ScaleSource defaultScale = {});
    ~SettingsForm() override;

    void setFolderDialog(FolderDialog dialog) { m_folderDialog = std::move(dialog); }
    void setTimings(const Timings &timings);
    // The hot-key editors' width: (175 + c) at a 15-pixel font, c by the
    // scale the process started with.
    static int hotkeyEditorWidth(int startupScale, int fontPixelSize);

    int selectedScale() const { return m_selectedScale; }
    bool selectedDefaultScale() const { return m_selectedDefaultScale; }
    bool isHotkeyEditing() const { return m_hotkeyEditing; }

signals:
    void startUpdate();
    void checkUpdate();
    void back();
    // Never emitted by the page: "Logout" goes through the shared action.
    void goToLoginPage();
    void restartRequested();
    // The floating timer was switched on or off here: the owner shows or
    // hides it.
    void floatingPanelToggled(bool on);
    // "What's new" was pressed: the owner shows the change log.
    void changelogRequested();

public slots:
    void setNewVersion(const QVersionNumber &version);
    void updateSetings();
    void onShowUpdateCheckStatus(const QString &errString);
    void onUpdateNotFound();
    // Shows the stored sequences and their status again, and re-reads the
    // tool, mouse-effect and show/hide choices from Settings.
    void restoreHotkeys();
    // Register or release the hot keys of every row but start/stop.
    void enableAllHotkeys();
    void disableAllHotkeys();
    // Log files.
    void sendLogs();
    void showLogs(const QString &logFilename, const QString &windowTitle);
    void sendLogDialog();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // One hot-key row: its editor, status label and what Settings keeps.
    struct HotkeyRow
    {
        KeySequenceEditFocused *edit;
        QLabel *status;
        QKeySequence (Settings::*sequence)() const;
        void (Settings::*setSequence)(const QKeySequence &);
        bool (Settings::*isSet)() const;
        GlobalHotKey *(Settings::*hotKey)() const;
    };

    void applyLayoutMetrics();
    void setPointingCursors();
    void connectSystemSection();
    void setupScale();
    void setupFolderRow();
    void setupToolCombo();
    void setupEffectCombo();
    void setupShowHideGroups();
    void setupRecordingCombos();
    void setupContinuousRecording();
    void setupTrackingElements();
    void showTrackingElementStates();

    void onBack();
    void onScaleClicked(int id);
    void onApplyScale();
    void refreshVersionRow();
    void onCheckUpdateClicked();
    void onToolChanged(int index);
    void onEffectChanged(int index);
    void onBrowse();
    void onContinuousRecordToggled(bool on);
    void setContinuousButtonText(bool recording);
    void onLogout();
    void onShowFloatingPanelToggled(bool on);
    void setRecordingControlsEnabled(bool enabled);

    // Hot-key rows.
    void setupHotkeyRows();
    void updateHotkeyStatus(const HotkeyRow &row);
    void onHotkeyFocusIn(const HotkeyRow &row);
    void onHotkeyEditingFinished(const HotkeyRow &row);
    void resetAfterHotkeyEdit();
    void setEditableHotkeysRegistered(bool on);
    // Ends an edit that the page's going interrupts: the released hot keys
    // come back.
    void endInterruptedHotkeyEdit();

    // Log files: the buttons lead to the log row.
    void setupLogButtons();

    SettingsFormUi *ui;
    QVersionNumber newVersion;
    bool updateCheckRequested = false;
    QButtonGroup scaleGroup;
    QButtonGroup lastSelectedAreaGroup;
    QButtonGroup showWhatITypeGroup;
    int m_selectedScale = 0;
    bool m_selectedDefaultScale = false;
    QList<KeySequenceEditFocused *> hotkeyEdits;
    bool m_hotkeyEditing = false;
    // Tells a refused continuous-recording toggle from the echo of its
    // undoing.
    bool m_continuousRecordGuard = false;
    SendLogDialog *logDialog;

    Settings *m_settings;
    QList<HotkeyRow> m_rows;
    FolderDialog m_folderDialog;
    Timings m_timings;
    ScaleSource m_defaultScale;
    // The log viewers and the sending of the logs.
    LogsRow *m_logs = nullptr;
};
