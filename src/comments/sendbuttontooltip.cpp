#include "sendbuttontooltip.h"

#include "comments/baseeditor.h"
#include "core/globals.h"
#include "core/settings.h"
#include "widgets/clickablelabel.h"
#include "widgets/popupplacement.h"
#include "widgets/tooltipwidget.h"
#include "widgets/uimetrics.h"

#include <QCursor>
#include <QDebug>
#include <QEvent>
#include <QFontInfo>
#include <QVBoxLayout>

const QColor SendButtonToolTip::activeColor(0xbc, 0x30, 0x28);

namespace {

const QKeySequence enterSequence(QStringLiteral("Enter"));
const QKeySequence ctrlEnterSequence(QStringLiteral("Ctrl+Enter"));

} // namespace

SendButtonToolTip::SendButtonToolTip(QWidget *host, QWidget *sendButton, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_sendButton(sendButton)
    , m_popup(new ToolTipWidget(sendButton, host))
    , m_enterOption(new ClickableLabel)
    , m_ctrlEnterOption(new ClickableLabel)
{
    m_popup->hide();
    m_popup->setObjectName(QStringLiteral("sendButtonToolTip"));
    auto *layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_enterOption);
    layout->addWidget(m_ctrlEnterOption);

    QFont font = m_enterOption->font();
    font.setPixelSize(roundHalfAway(0.8 * QFontInfo(font).pixelSize()));
    const auto setUp = [&font](ClickableLabel *option, const QString &text) {
        option->setFont(font);
        option->setText(text);
        option->setAlignment(Qt::AlignLeft);
        option->setContentsMargins(px16, px9, px16, px9);
        option->setHoverTextColor(activeColor);
    };
    setUp(m_enterOption, tr("SEND BY ENTER"));
    connect(m_enterOption, &ClickableLabel::clicked, this,
            &SendButtonToolTip::onSendByEnterClicked);
    setUp(m_ctrlEnterOption, tr("SEND BY CTRL+ENTER"));
    connect(m_ctrlEnterOption, &ClickableLabel::clicked, this,
            &SendButtonToolTip::onSendByCtrlEnterClicked);

    m_currentSequence = Globals::instance().settings()->sendCommentKeySequence();
    updateActiveSelection();
}

SendButtonToolTip::~SendButtonToolTip()
{
    if (m_popup)
        m_popup->deleteLater();
}

void SendButtonToolTip::onSendByEnterClicked()
{
    choose(enterSequence);
}

void SendButtonToolTip::onSendByCtrlEnterClicked()
{
    choose(ctrlEnterSequence);
}

void SendButtonToolTip::choose(const QKeySequence &sequence)
{
    BaseEditor *editor = Globals::instance().commentEditor();
    if (!editor) {
        qWarning() << "SendButtonToolTip: no comment editor, the send key stays"
                   << m_currentSequence.toString();
        return;
    }
    editor->setSendActionKeySequence(sequence);
    m_currentSequence = sequence;
    updateActiveSelection();
}

void SendButtonToolTip::updateActiveSelection()
{
    m_enterOption->setTextColor(m_currentSequence == enterSequence ? activeColor : Qt::black);
    m_ctrlEnterOption->setTextColor(m_currentSequence == ctrlEnterSequence ? activeColor
                                                                           : Qt::black);
}

bool SendButtonToolTip::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_popup)
        return false;
    if (event->type() == QEvent::Leave) {
        const QPoint pointer = m_popup->mapFromGlobal(QCursor::pos());
        if (!QRect(0, 0, m_popup->width(), m_popup->height()).contains(pointer))
            m_popup->hide();
        return false;
    }
    if (event->type() == QEvent::ToolTip && watched->isWidgetType()) {
        showPopup(static_cast<QWidget *>(watched));
        return true;
    }
    return false;
}

void SendButtonToolTip::showPopup(QWidget *button)
{
    m_enterOption->adjustSize();
    m_ctrlEnterOption->adjustSize();
    m_popup->adjustSize();
    // Its right edge on the button's, its bottom row px5 below the button's
    // top row; where the host or the screen ends, below the button.
    const QPoint above(button->width() - m_popup->width(), px5 + 1 - m_popup->height());
    const QPoint below(above.x(), button->height() - px5 - 1);
    const QPoint preferred = m_host->mapFromGlobal(button->mapToGlobal(above));
    const QPoint fallback = m_host->mapFromGlobal(button->mapToGlobal(below));
    m_popup->move(placeInside(m_host, button->mapToGlobal(button->rect().center()), m_popup->size(),
                              preferred, fallback));
    m_popup->show();
    m_popup->raise();
}
