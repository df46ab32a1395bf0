#pragma once

#include <QDialog>
#include <QString>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QTextEdit;
class QVBoxLayout;

// The widgets of SendLogDialog, by name. Texts are translated in the
// context "SendLogDialog".
struct SendLogDialogUi
{
    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);

    QVBoxLayout *verticalLayout = nullptr;
    QLabel *label = nullptr;
    QTextEdit *textEdit = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QSpacerItem *horizontalSpacer = nullptr;
    QPushButton *send = nullptr;
    QPushButton *cancel = nullptr;
};

// Asks for an optional description of the problem before the logs are
// sent. "Send" keeps the text (when there is any) and emits sendLogs();
// "Cancel" or the window frame closes it with nothing sent. The settings
// page keeps one for its whole life and resets it before each showing.
class SendLogDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SendLogDialog(QWidget *parent = nullptr);
    ~SendLogDialog() override;

    // Empties the text and the description; the flag stays as it is.
    void reset();
    // Whether a description was given and not yet collected; clears it.
    bool takeDescriptionFlag();
    QString description() const { return m_description; }

signals:
    void sendLogs();

public slots:
    void on_send_clicked();
    void on_cancel_clicked();

private:
    SendLogDialogUi *ui;
    QString m_description;
    bool m_hasDescription = false;
};
