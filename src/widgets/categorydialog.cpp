#include "categorydialog.h"

#include "widgets/dimlayer.h"
#include "widgets/uimetrics.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegExpValidator>
#include <QVBoxLayout>

namespace {

// The caption shows while its field holds text; an empty field shows its
// placeholder instead.
void followField(QLineEdit *field, QLabel *caption)
{
    const auto update = [caption](const QString &text) {
        if (caption->isHidden() != text.isEmpty())
            caption->setVisible(!text.isEmpty());
    };
    QObject::connect(field, &QLineEdit::textEdited, caption, update);
    QObject::connect(field, &QLineEdit::textChanged, caption, update);
}

} // namespace

CategoryDialog::CategoryDialog(QWidget *parent)
    : QWidget(parent)
    , m_card(new QFrame(this))
    , m_nameField(new QLineEdit(m_card))
    , m_weightField(new QLineEdit(m_card))
{
    coverParent(this);
    auto *layout = new QVBoxLayout(this);
    auto *cardLayout = new QVBoxLayout(m_card);
    cardLayout->setContentsMargins(px20, px25, px20, px20);

    auto *save = new QPushButton(tr("Save"), m_card);
    save->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_nameField->setFixedWidth(scaledPx(380));
    m_nameField->setPlaceholderText(tr("Name of new tag"));
    m_weightField->setFixedWidth(scaledPx(380));
    m_weightField->setValidator(
        new QRegExpValidator(QRegExp(QStringLiteral("[0-9]{1,6}")), m_weightField));
    m_weightField->setPlaceholderText(tr("Weight"));

    cardLayout->addWidget(m_nameField);
    cardLayout->addWidget(m_weightField);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(save, 0, Qt::AlignCenter);
    cardLayout->addLayout(buttonRow);
    cardLayout->setSpacing(px25);
    connect(save, &QPushButton::clicked, this, [this] {
        const QString name = m_nameField->text();
        const QString weight = m_weightField->text();
        if (!name.isEmpty() || !weight.isEmpty())
            emit changed(name, weight);
    });

    m_card->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addWidget(m_card, 0, Qt::AlignCenter);
    m_card->setStyleSheet(
        QStringLiteral("QFrame{background: white; border-radius: %1px; border: 1px solid gray;}")
            .arg(cornerRadius));

    QLabel *nameCaption = addCaption(QStringLiteral("Name"));
    nameCaption->move(px40, px25 - nameCaption->height() / 2);
    QLabel *weightCaption = addCaption(QStringLiteral("Weight"));
    weightCaption->move(px40, px80);
    followField(m_nameField, nameCaption);
    followField(m_weightField, weightCaption);
    nameCaption->hide();
    weightCaption->hide();

    setAttribute(Qt::WA_DeleteOnClose);
    setFocus(Qt::OtherFocusReason);
}

QLabel *CategoryDialog::addCaption(const QString &text)
{
    auto *caption = new QLabel(text, m_card);
    caption->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    caption->setStyleSheet(
        QStringLiteral("background: white; color: gray; border: 1px solid transparent"));
    caption->show();
    caption->adjustSize();
    return caption;
}

void CategoryDialog::setName(const QString &name)
{
    m_nameField->setText(name);
}

void CategoryDialog::setWeight(const QString &weight)
{
    m_weightField->setText(weight);
}

void CategoryDialog::setValues(const QString &name, const QString &weight)
{
    setName(name);
    setWeight(weight);
}

void CategoryDialog::paintEvent(QPaintEvent *event)
{
    paintDimming(this);
    QWidget::paintEvent(event);
}

void CategoryDialog::mousePressEvent(QMouseEvent *event)
{
    if (!m_card->geometry().contains(event->localPos().toPoint()))
        close();
}

void CategoryDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        close();
}
