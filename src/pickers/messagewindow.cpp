#include "messagewindow.h"

#include "pickers/propertylabel.h"
#include "widgets/clickablelabel.h"
#include "widgets/uimetrics.h"

#include <QHBoxLayout>
#include <QLabel>

MessageWindow::MessageWindow(const QString &text, QWidget *parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    , m_text(new QLabel(this))
    , m_close(new ClickableLabel(this))
{
    setFrameStyle(QFrame::Box);
    setObjectName(QStringLiteral("MessageWindow"));
    setStyleSheet(QStringLiteral("#MessageWindow { background-color: white; border-radius: %1px; "
                                 "border: 1px solid #dddddd;}")
                      .arg(scaledPx(3)));
    // Texts come from the service: never read as markup.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setText(text);
    m_text->setAlignment(Qt::AlignCenter);
    // After the window's sheet has polished the label, which would reset them.
    m_text->ensurePolished();
    const int margin = scaledPx(200);
    m_text->setContentsMargins(margin, margin, margin, margin);

    m_close->applyDefaultFont(iconFontPixelSize);
    m_close->setTextColor(QColor(0x2a, 0x73, 0xe1));
    const int side = propertyChipUnit();
    m_close->setFixedSize(side, side);
    m_close->setText(QString(QChar(0xf00d)));
    connect(m_close, &ClickableLabel::clicked, this, &QWidget::close);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_close, 0, Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(m_text);
}
