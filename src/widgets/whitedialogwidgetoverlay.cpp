#include "whitedialogwidgetoverlay.h"

#include "widgets/uimetrics.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString buttonSheet(const QColor &background, const QColor &hover, int vertical, int horizontal,
                    int radius, const QString &text)
{
    return QStringLiteral("QPushButton { background: %1; color: %6; border-radius: %5px; "
                          "border-width: 0px;border-color: transparent; padding-top: %3px; "
                          "padding-bottom: %3px;padding-left: %4px; padding-right: %4px;}"
                          "QPushButton:hover { background: %2; }")
        .arg(background.name(QColor::HexArgb), hover.name(QColor::HexArgb))
        .arg(vertical)
        .arg(horizontal)
        .arg(radius)
        .arg(text);
}

} // namespace

WhiteDialogWidgetOverlay::WhiteDialogWidgetOverlay(QWidget *parent)
    : WidgetOverlay(parent)
    , m_contentLayout(new QVBoxLayout)
    , m_cancelButton(new QPushButton(this))
    , m_acceptButton(new QPushButton(this))
{
    auto *card = new QWidget(this);
    card->setObjectName(QStringLiteral("whiteBackground"));
    card->setStyleSheet(QStringLiteral("#whiteBackground { background-color: white; border: 1px "
                                       "solid lightGray;border-radius: %1px } "
                                       "QCheckBox{background: white;} "
                                       "QLineEdit {background: white;}")
                            .arg(cornerRadius));
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setSpacing(0);
    cardLayout->setContentsMargins(px18, px18, px18, px18);

    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(baseFontPixelSize);
    font.setWeight(75);
    m_cancelButton->setFont(font);
    font.setWeight(50);
    m_acceptButton->setFont(font);
    m_cancelButton->setCursor(Qt::PointingHandCursor);
    m_acceptButton->setCursor(Qt::PointingHandCursor);
    m_acceptButton->setAutoDefault(true);

    m_cancelButton->setStyleSheet(
        QStringLiteral("QPushButton { border-radius: %2px; color: "
                       "#5070f0; background-color: white; padding: %1px }")
            .arg(px10)
            .arg(cornerRadius));
    connect(m_cancelButton, &QPushButton::clicked, this, &WhiteDialogWidgetOverlay::cancel);
    m_acceptButton->setStyleSheet(buttonSheet(accentColor, accentHoverColor, px14, px35,
                                              cornerRadius, QStringLiteral("white")));
    connect(m_acceptButton, &QPushButton::clicked, this, &WhiteDialogWidgetOverlay::accept);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(0);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->addWidget(m_cancelButton);
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_acceptButton);
    cardLayout->addLayout(m_contentLayout);
    cardLayout->addLayout(buttonRow);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(card, 0, Qt::AlignCenter);
}

void WhiteDialogWidgetOverlay::setButtonTexts(const QString &cancelText, const QString &acceptText)
{
    m_cancelButton->setText(cancelText);
    m_acceptButton->setText(acceptText);
}

void WhiteDialogWidgetOverlay::setButtonColors(const QColor &background, const QColor &hover,
                                               int k1, int k2, int k3, const QColor &text)
{
    const QString sheet = buttonSheet(background, hover, scaledPx(k1), scaledPx(k2), scaledPx(k3),
                                      text.name(QColor::HexArgb));
    m_cancelButton->setStyleSheet(sheet);
    m_acceptButton->setStyleSheet(sheet);
}

void WhiteDialogWidgetOverlay::accept()
{
    close();
    emit accepted();
    deleteLater();
}

void WhiteDialogWidgetOverlay::cancel()
{
    close();
    deleteLater();
}
