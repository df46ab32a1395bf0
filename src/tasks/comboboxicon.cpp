#include "comboboxicon.h"

#include "tasks/comboboxiconmodel.h"
#include "widgets/uimetrics.h"

#include <QFontInfo>
#include <QLabel>

ComboBoxIcon::ComboBoxIcon(QWidget *parent)
    : ComboBoxFrame(&m_drop, parent)
{
    setBackgroundColor(Qt::white);
    setHoverColor(QColor(0xec, 0xec, 0xec));
    iconLabel()->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_drop.setItemHeight(scaledPx(30));
    connect(&m_drop, &DropList::currentIndexChanged, this, &ComboBoxIcon::setCurrentIndex);
}

ComboBoxIcon::~ComboBoxIcon() = default;

QString ComboBoxIcon::styleSheetFor(const QColor &background) const
{
    return QStringLiteral("ComboBoxIcon { border-radius: 0px solid transparent; "
                          "background-color: %1; }")
        .arg(background.name(QColor::HexArgb));
}

void ComboBoxIcon::setIcons(const QStringList &paths)
{
    auto model = std::make_unique<ComboBoxIconModel>();
    model->setIcons(paths);
    // The texts are the rows': empty ones, one per picture.
    QStringList texts;
    texts.reserve(paths.size());
    for (int row = 0; row < paths.size(); ++row)
        texts.append(QString());
    replaceTexts(texts);
    model->setIconSize(QFontInfo(textLabel()->font()).pixelSize());
    m_drop.setModel(model.get());
    m_model = std::move(model);
    setCurrentIndex(4);
}

void ComboBoxIcon::setItems(const QStringList &texts)
{
    setTexts(texts);
}

void ComboBoxIcon::setCurrentIndex(int index)
{
    showIndex(index);
    if (!m_model)
        return;
    const QPixmap picture
        = m_model->data(m_model->index(index), Qt::DecorationRole).value<QPixmap>();
    iconLabel()->setPixmap(picture);
}

void ComboBoxIcon::clear()
{
    setItems({});
    setCurrentIndex(-1);
}

void ComboBoxIcon::setDropIndex(int row)
{
    m_drop.setCurrentIndex(row);
}

void ComboBoxIcon::openList(const QPoint &globalPos, int width)
{
    m_drop.showDrop(globalPos, width);
}
