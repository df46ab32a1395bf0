#include "checkboxlabel.h"

#include "widgets/checkboxcustom.h"
#include "widgets/clickarea.h"
#include "widgets/uimetrics.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

CheckBoxLabel::CheckBoxLabel(QWidget *parent)
    : QFrame(parent)
    , m_box(new CheckBoxCustom(this))
    , m_textLabel(new QLabel(this))
    , m_layout(new QHBoxLayout(this))
{
    m_box->setFixedSize(px18, px18);
    QFont font(QStringLiteral("Fontello"));
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferQuality));
    font.setPixelSize(px18);
    m_box->setFont(font);
    m_box->setAlignment(Qt::AlignCenter);
    m_box->setText(QString(QChar(CheckBoxCustom::checkedGlyph)));

    m_textLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_textLabel->setAlignment(Qt::AlignCenter);
    m_layout->addWidget(m_box);
    m_layout->addWidget(m_textLabel);
    m_textLabel->hide();

    setStyleSheet(QStringLiteral("CheckBoxLabel{ background:transparent; border-radius: %1px; "
                                 "border-width: 0px; border-color: transparent; } "
                                 "CheckBoxLabel::hover{background:%2;}")
                      .arg(cornerRadius)
                      .arg(hoverColor.name()));
}

void CheckBoxLabel::setText(const QString &text)
{
    m_textLabel->setText(text);
    m_textLabel->setVisible(!text.isEmpty());
}

void CheckBoxLabel::setChecked(bool checked)
{
    if (checked == m_checked)
        return;
    m_checked = checked;
    m_box->setChecked(checked);
}

bool CheckBoxLabel::isChecked() const
{
    return m_box->isChecked();
}

void CheckBoxLabel::setCornerRadius(int radius)
{
    const QString corners = QStringLiteral("border-top-left-radius: %1px;"
                                           "border-top-right-radius: %1px;"
                                           "border-bottom-left-radius: %1px;"
                                           "border-bottom-right-radius: %1px;")
                                .arg(radius);
    setStyleSheet(QStringLiteral("CheckBoxLabel{ background:transparent;  border-color: "
                                 "transparent; %1 } CheckBoxLabel::hover{background:%2;}")
                      .arg(corners, hoverColor.name()));
    m_layout->setContentsMargins(px3, 0, 0, 0);
}

void CheckBoxLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
}

void CheckBoxLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressed && isInsideWidget(this, event)) {
        m_checked = !m_checked;
        m_box->setChecked(m_checked);
        emit checked(m_checked);
    }
    m_pressed = false;
}
