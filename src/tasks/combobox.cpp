#include "combobox.h"

#include "widgets/uimetrics.h"

#include <QFontInfo>
#include <QLabel>

ComboBox::ComboBox(QWidget *parent)
    : ComboBoxFrame(&m_dropList, parent)
{
    iconLabel()->setAlignment(Qt::AlignCenter);
    m_dropList.setRowHeight(px30);
    connect(&m_dropList, &DropList::currentIndexChanged, this, &ComboBox::setCurrentIndex);
}

QString ComboBox::styleSheetFor(const QColor &background) const
{
    return QStringLiteral("ComboBox { border-radius: %1px; background-color: %2; }")
        .arg(cornerRadius)
        .arg(background.name(QColor::HexArgb));
}

void ComboBox::setIcon(const QPixmap &pixmap)
{
    QLabel *icon = iconLabel();
    if (pixmap.isNull()) {
        icon->setPixmap(pixmap);
        icon->hide();
        return;
    }
    const qreal ratio = devicePixelRatioF();
    const int height = QFontInfo(textLabel()->font()).pixelSize();
    QPixmap scaled = pixmap.scaledToHeight(int(height * ratio), Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    icon->setPixmap(scaled);
    icon->show();
}

void ComboBox::openList(const QPoint &globalPos, int width)
{
    m_dropList.showDrop(globalPos, width);
}

void ComboBox::clear()
{
    setItems({});
    setCurrentIndex(-1);
}
