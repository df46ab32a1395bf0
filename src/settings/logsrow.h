#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class LogSendAPI;
class QLabel;
class QPushButton;
class QWidget;
class SendLogDialog;

// The log row of the settings page: the viewers of one log file and the
// sending of every log file, zipped with the user's description of the
// problem. The row's buttons and the dialog stay the page's; the row only
// works with them. GUI thread only.
class LogsRow : public QObject
{
    Q_OBJECT

public:
    // How long "Logs sent!" and the network error stay, in milliseconds,
    // and the upload's time-out (0: the request layer's own).
    struct Timings
    {
        int statusMs = 20000;
        int requestTimeoutMs = 0;
    };

    // The viewers open on the screen of the page's window.
    LogsRow(SendLogDialog *dialog, QPushButton *sendButton, QLabel *status, QWidget *page);
    // A sending still under way ends with the row.
    ~LogsRow() override;

    void setTimings(const Timings &timings) { m_timings = timings; }

    // The dialog that asks for the description, emptied and shown.
    void openDialog();
    // Packs the folder's logs off the GUI thread and uploads them; the
    // button stays disabled until the reply has been shown.
    void send();
    // A snapshot of the file of the log folder in a window of its own.
    void show(const QString &logFilename, const QString &windowTitle);

private:
    void onSent(LogSendAPI *api);
    void onSendError(LogSendAPI *api);
    void openViewer(const QString &text, const QString &windowTitle);

    SendLogDialog *m_dialog;
    QPushButton *m_sendButton;
    QLabel *m_status;
    QWidget *m_page;
    Timings m_timings;
    // The sending in progress; deleted by its reply's handler.
    QPointer<LogSendAPI> m_logSendApi;
};
