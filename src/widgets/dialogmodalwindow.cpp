#include "dialogmodalwindow.h"

#include "widgets/uimetrics.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

DialogModalWindow::DialogModalWindow(QWidget *parent)
    : WhiteDialogWidgetOverlay(parent)
    , m_textLabel(new QLabel(QStringLiteral("Caption"), this))
    , m_captionLabel(new QLabel(QStringLiteral("Caption"), this))
{
    QFont textFont = m_textLabel->font();
    textFont.setPixelSize(baseFontPixelSize);
    m_textLabel->setFont(textFont);
    m_textLabel->setContentsMargins(0, px10, 0, px5);
    m_textLabel->setWordWrap(true);

    QFont captionFont = m_captionLabel->font();
    captionFont.setPixelSize(int(1.2 * baseFontPixelSize));
    captionFont.setWeight(75);
    m_captionLabel->setFont(captionFont);
    m_captionLabel->setContentsMargins(0, px10, 0, px5);
    m_captionLabel->setWordWrap(true);

    connect(this, &WhiteDialogWidgetOverlay::accepted, this,
            [this] { emit send(m_checkBox && m_checkBox->isChecked()); });
    contentLayout()->addWidget(m_captionLabel);
    contentLayout()->addWidget(m_textLabel);
    setButtonTexts(tr("Cancel"), tr("Send"));
}

void DialogModalWindow::setCaption(const QString &caption)
{
    m_captionLabel->setText(caption);
}

void DialogModalWindow::setText(const QString &text)
{
    m_textLabel->setText(text);
}

void DialogModalWindow::setCheckBoxText(const QString &text)
{
    if (!m_checkBox) {
        m_checkBox = new QCheckBox(this);
        contentLayout()->addWidget(m_checkBox);
    }
    m_checkBox->setText(text);
}

void DialogModalWindow::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        cancel();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        accept();
        break;
    default:
        break;
    }
}

void DialogModalWindow::closeEvent(QCloseEvent *event)
{
    emit closed();
    event->accept();
}

void DialogModalWindow::resizeEvent(QResizeEvent *)
{ }
