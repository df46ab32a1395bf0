#include "categorydialogconfirm.h"

#include "widgets/clickablelabel.h"
#include "widgets/dimlayer.h"
#include "widgets/uimetrics.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

CategoryDialogConfirm::CategoryDialogConfirm(int count, QWidget *parent, const QString &text)
    : QWidget(parent)
    , m_card(new QFrame(this))
{
    coverParent(this);
    auto *layout = new QVBoxLayout(this);
    auto *cardLayout = new QVBoxLayout(m_card);
    cardLayout->setContentsMargins(px20, px25, px20, px20);

    auto *yes = new ClickableLabel(m_card);
    auto *no = new ClickableLabel(m_card);
    yes->setText(tr("YES"));
    no->setText(tr("NO"));
    const QColor buttonColor(0x25, 0x67, 0xc0);
    yes->setTextColor(buttonColor);
    no->setTextColor(buttonColor);
    QFont bold = yes->font();
    bold.setWeight(75);
    yes->setFont(bold);
    no->setFont(bold);

    QString message = text;
    if (message.isEmpty())
        message = count == 1 ? QStringLiteral("Delete a tag?")
                             : QStringLiteral("Delete %1 tags?").arg(count);
    m_message = new QLabel(message, m_card);
    m_message->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setStyleSheet(QStringLiteral("background: white; border: 0px solid transparent;"));
    cardLayout->addWidget(m_message, 1, Qt::AlignCenter);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(no);
    buttonRow->addWidget(yes);
    cardLayout->addLayout(buttonRow);
    cardLayout->setSpacing(px25);
    connect(yes, &ClickableLabel::clicked, this, &CategoryDialogConfirm::accepted);
    connect(no, &ClickableLabel::clicked, this, &QObject::deleteLater);

    m_card->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_card->setFixedWidth(scaledPx(400));
    layout->addWidget(m_card, 0, Qt::AlignCenter);
    m_card->setObjectName(QStringLiteral("confirmFrame"));
    m_card->setStyleSheet(
        QStringLiteral("QFrame{ border-radius: %1px; padding: %1px; }"
                       "#confirmFrame{background: white; border: 1px solid gray;}")
            .arg(cornerRadius));

    setAttribute(Qt::WA_DeleteOnClose);
    setFocus(Qt::OtherFocusReason);
}

void CategoryDialogConfirm::paintEvent(QPaintEvent *event)
{
    paintDimming(this);
    QWidget::paintEvent(event);
}

void CategoryDialogConfirm::mousePressEvent(QMouseEvent *event)
{
    if (!m_card->geometry().contains(event->localPos().toPoint()))
        close();
}

void CategoryDialogConfirm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        close();
}
