#include "sendimagepopup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

SendImagePopup::SendImagePopup(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen)
    , m_previewLabel(new QLabel(this))
    , m_textEdit(new QLineEdit(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_previewLabel);
    layout->addWidget(m_textEdit);
    auto *buttons = new QHBoxLayout;
    auto *okButton = new QPushButton(tr("Ok"), this);
    auto *cancelButton = new QPushButton(tr("Cancel"), this);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);
    connect(okButton, &QPushButton::clicked, this, &SendImagePopup::okBtnClicked);
    connect(cancelButton, &QPushButton::clicked, this, &SendImagePopup::cancelBtnClicked);
}

void SendImagePopup::setImage(const QImage &image)
{
    m_image = image;
    m_previewLabel->setPixmap(QPixmap::fromImage(image));
}

void SendImagePopup::okBtnClicked()
{
    emit ok();
}

void SendImagePopup::cancelBtnClicked()
{
    emit cancel();
}
