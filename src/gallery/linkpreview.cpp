#include "gallery/linkpreview.h"

#include "core/desktopopener.h"
#include "tracking/keymouseeventstracker.h"
#include "widgets/infodialog.h"
#include "widgets/uimetrics.h"

#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QHBoxLayout>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

LinkPreview::LinkPreview(QWidget *parent)
    : QWidget(parent)
    , m_openButton(new QPushButton(tr("Open"), this))
    , m_copyButton(new QPushButton(tr("Copy"), this))
{
    setWindowTitle(tr("Your screenshot URL"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    m_field.setReadOnly(true);
    m_field.setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(&m_field);
    auto *buttons = new QHBoxLayout;
    buttons->setAlignment(Qt::AlignRight);
    buttons->addWidget(m_openButton);
    buttons->addWidget(m_copyButton);
    layout->addLayout(buttons);
    for (QPushButton *button : {m_openButton, m_copyButton}) {
        button->setDefault(true);
        button->setAutoDefault(true);
        button->setFocusPolicy(Qt::TabFocus);
    }
    connect(m_copyButton, &QPushButton::clicked, this, &LinkPreview::copyLinkToBuffer);
    connect(m_openButton, &QPushButton::clicked, this, &LinkPreview::openLinkInBrowser);
    connect(KeyMouseEventsTracker::instance(), &KeyMouseEventsTracker::keyPressed, this,
            [this](const QString &keys) {
                if (!isVisible())
                    return;
                if (keys == QLatin1String("CTRL+C"))
                    copyLinkToBuffer();
                else if (keys == QLatin1String("CTRL+V"))
                    openLinkInBrowser();
            });
}

void LinkPreview::setLink(const QString &link)
{
    m_link = link;
    m_field.setText(link);
    setFixedSize(m_field.fontMetrics().horizontalAdvance(link) + px50, scaledPx(110));
}

void LinkPreview::showWindow()
{
    show();
    m_copyButton->setFocus(Qt::OtherFocusReason);
    m_field.selectAll();
}

void LinkPreview::copyLinkToBuffer()
{
    QApplication::clipboard()->setText(m_link, QClipboard::Clipboard);
    close();
}

QUrl LinkPreview::openableUrl(const QString &link)
{
    const QUrl url(link, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QUrl();
    return url;
}

void LinkPreview::openLinkInBrowser()
{
    const QUrl url = openableUrl(m_link);
    if (url.isValid()) {
        openInDesktop(url);
    } else {
        qWarning() << "LinkPreview: not a web address, not opened:" << m_link.left(200);
        auto *dialog = new InfoDialog;
        dialog->setText(tr("This is not a web address, so it was not opened:\n\n%1").arg(m_link));
        dialog->show();
    }
    close();
}

void LinkPreview::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    emit closed();
}
