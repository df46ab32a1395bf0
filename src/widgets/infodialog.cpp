#include "infodialog.h"

#include "ui_infodialog.h"
#include "widgets/uimetrics.h"

InfoDialog::InfoDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::InfoDialog)
{
    ui->setupUi(this);
    setWindowFlags((windowFlags() | Qt::WindowStaysOnTopHint) & ~Qt::WindowContextHelpButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet(appStyleSheet);
    ui->closeButton->setCursor(Qt::PointingHandCursor);
    setWindowTitle(tr("Tavo Time Tracker"));
    ui->label->setAlignment(Qt::AlignCenter);
}

InfoDialog::~InfoDialog()
{
    delete ui;
}

void InfoDialog::setText(const QString &text)
{
    ui->label->setText(text);
}

QString InfoDialog::text() const
{
    return ui->label->text();
}

void InfoDialog::on_closeButton_clicked()
{
    accept();
}

void InfoDialog::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    // The form's own texts would replace the title and the message.
    const QString message = text();
    ui->retranslateUi(this);
    setWindowTitle(tr("Tavo Time Tracker"));
    setText(message);
}
