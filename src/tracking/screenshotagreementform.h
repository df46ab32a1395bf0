#pragma once

#include <QWidget>

namespace Ui {
class ScreenshotAgreementForm;
}

// The page that asks for the user's consent to screenshots before the timer
// is started for the first time.
class ScreenshotAgreementForm : public QWidget
{
    Q_OBJECT

public:
    explicit ScreenshotAgreementForm(QWidget *parent = nullptr);
    ~ScreenshotAgreementForm() override;

signals:
    void noAgree();
    void agree();

protected:
    void changeEvent(QEvent *event) override;

private slots:
    void on_noAgreeButton_clicked();
    void on_agreeButton_clicked();

private:
    Ui::ScreenshotAgreementForm *ui;
};
