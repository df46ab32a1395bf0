#include "screenshotagreementform.h"

#include "ui_screenshotagreementform.h"

ScreenshotAgreementForm::ScreenshotAgreementForm(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::ScreenshotAgreementForm)
{
    ui->setupUi(this);
    ui->noAgreeButton->setCursor(Qt::PointingHandCursor);
    ui->agreeButton->setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral(" QPushButton#noAgreeButton{ background: red }"));
}

ScreenshotAgreementForm::~ScreenshotAgreementForm()
{
    delete ui;
}

void ScreenshotAgreementForm::on_noAgreeButton_clicked()
{
    emit noAgree();
}

void ScreenshotAgreementForm::on_agreeButton_clicked()
{
    emit agree();
}

void ScreenshotAgreementForm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    QWidget::changeEvent(event);
}
