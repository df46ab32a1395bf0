#pragma once

#include <QDialog>
#include <QTimer>

namespace Ui {
class IdleDialog;
}

// "Are you working?": asked when the user has been idle. The dialog counts
// 60 seconds on a round bar and rejects itself when the count runs out.
// Accepted means the user goes on working; rejected means the timer stops at
// the start of the idle time. Escape and closing the window count as an
// answer of "Yes": the timer must not stop behind the user's back.
class IdleDialog : public QDialog
{
    Q_OBJECT

public:
    // Seconds the question stands before it counts as "No".
    static constexpr int CountdownSeconds = 60;

    explicit IdleDialog(QWidget *parent = nullptr);
    ~IdleDialog() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private slots:
    void on_yesButton_clicked();
    void on_noButton_clicked();

private:
    void setUpRoundBar();
    void countdownStep();

    Ui::IdleDialog *ui;
    int m_counter = 0;
    QTimer *m_countdownTimer;
};
