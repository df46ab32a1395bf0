#include "sendlogdialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextEdit>
#include <QVBoxLayout>

void SendLogDialogUi::setupUi(QDialog *dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("SendLogDialog"));
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->resize(406, 321);
    dialog->setModal(true);
    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    label = new QLabel(dialog);
    label->setObjectName(QStringLiteral("label"));
    verticalLayout->addWidget(label);
    textEdit = new QTextEdit(dialog);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    textEdit->setStyleSheet(
        QStringLiteral("border: 1px solid #386ab3;\ncolor: black;\nbackground-color:white;"));
    textEdit->setFrameShape(QFrame::Box);
    textEdit->setFrameShadow(QFrame::Plain);
    textEdit->setMidLineWidth(1);
    verticalLayout->addWidget(textEdit);
    horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout->addItem(horizontalSpacer);
    send = new QPushButton(dialog);
    send->setObjectName(QStringLiteral("send"));
    horizontalLayout->addWidget(send);
    cancel = new QPushButton(dialog);
    cancel->setObjectName(QStringLiteral("cancel"));
    horizontalLayout->addWidget(cancel);
    verticalLayout->addLayout(horizontalLayout);
    retranslateUi(dialog);
    QMetaObject::connectSlotsByName(dialog);
}

void SendLogDialogUi::retranslateUi(QDialog *dialog)
{
    const auto tr = [](const char *text) {
        return QCoreApplication::translate("SendLogDialog", text);
    };
    dialog->setWindowTitle(tr("Send logs"));
    label->setText(tr("Please describe the problem (optional):"));
    textEdit->setPlaceholderText(tr("Write here..."));
    send->setText(tr("Send"));
    cancel->setText(tr("Cancel"));
}

SendLogDialog::SendLogDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new SendLogDialogUi)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui->setupUi(this);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("SendLogDialog {background-color:white}"));
}

SendLogDialog::~SendLogDialog()
{
    delete ui;
}

void SendLogDialog::reset()
{
    ui->textEdit->clear();
    m_description.clear();
}

bool SendLogDialog::takeDescriptionFlag()
{
    const bool had = m_hasDescription;
    m_hasDescription = false;
    return had;
}

void SendLogDialog::on_send_clicked()
{
    // Blanks and line breaks are a description too.
    if (!ui->textEdit->document()->isEmpty()) {
        m_description = ui->textEdit->toPlainText();
        m_hasDescription = true;
    }
    emit sendLogs();
    close();
}

void SendLogDialog::on_cancel_clicked()
{
    close();
}
