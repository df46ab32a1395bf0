#include "combobox.h"

#include "widgets/clickarea.h"
#include "widgets/uimetrics.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

ComboBox::ComboBox(QWidget *parent)
    : QFrame(parent)
    , m_textLabel(new QLabel(this))
    , m_iconLabel(new QLabel(this))
    , m_normalColor(clickableBackgroundColor)
    , m_hoverColor(hoverColor)
    , m_currentColor(clickableBackgroundColor)
{
    m_textLabel->setStyleSheet(QStringLiteral("background: none;"));
    m_iconLabel->setStyleSheet(QStringLiteral("background: none;"));
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_iconLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_textLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_iconLabel->setAlignment(Qt::AlignCenter);
    m_textLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setContentsMargins(0, 0, 0, 0);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_iconLabel);
    layout->addWidget(m_textLabel);
    setFrameStyle(QFrame::Box);
    setCursor(Qt::PointingHandCursor);
    connect(this, &ComboBox::clicked, this, &ComboBox::showDropBox);
    m_dropList.setRowHeight(px30);
    connect(&m_dropList, &DropList::currentIndexChanged, this, &ComboBox::setCurrentIndex);
}

void ComboBox::restyle()
{
    setStyleSheet(QStringLiteral("ComboBox { border-radius: %1px; background-color: %2; }")
                      .arg(cornerRadius)
                      .arg(m_currentColor.name(QColor::HexArgb)));
}

QString ComboBox::currentText() const
{
    return m_currentIndex >= 0 && m_currentIndex < m_items.size() ? m_items.at(m_currentIndex)
                                                                  : QString();
}

void ComboBox::setItems(const QStringList &items)
{
    if (!items.isSharedWith(m_items))
        m_items = items;
    m_dropList.setStringList(m_items);
    QString longest;
    for (const QString &item : m_items) {
        if (item.size() > longest.size())
            longest = item;
    }
    m_textLabel->setMinimumWidth(QFontMetrics(m_textLabel->font()).horizontalAdvance(longest)
                                 + px4);
    setCurrentIndex(0);
}

void ComboBox::setIcon(const QPixmap &pixmap)
{
    if (pixmap.isNull()) {
        m_iconLabel->setPixmap(pixmap);
        m_iconLabel->hide();
        return;
    }
    const qreal ratio = devicePixelRatioF();
    const int height = QFontInfo(m_textLabel->font()).pixelSize();
    QPixmap scaled = pixmap.scaledToHeight(int(height * ratio), Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    m_iconLabel->setPixmap(scaled);
    m_iconLabel->show();
}

void ComboBox::showDropBox()
{
    QPoint at = mapToGlobal(QPoint(0, height() - 1));
    at.ry() += px1;
    m_dropList.showDrop(at, width());
}

void ComboBox::setCurrentIndex(int index)
{
    if (index != m_currentIndex) {
        m_currentIndex = index;
        emit currentIndexChanged(index);
        if (sender() == &m_dropList)
            emit activated(index);
    }
    m_textLabel->setText(currentText());
}

void ComboBox::clear()
{
    setItems({});
    setCurrentIndex(-1);
}

void ComboBox::mousePressEvent(QMouseEvent *)
{
    m_pressed = true;
}

void ComboBox::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && isInsideWidget(this, event);
    m_pressed = false;
    if (click)
        emit clicked();
}

void ComboBox::enterEvent(QEvent *)
{
    if (!m_hoverColorEnabled)
        return;
    m_currentColor = m_hoverColor;
    restyle();
}

void ComboBox::leaveEvent(QEvent *)
{
    if (!m_hoverColorEnabled)
        return;
    m_currentColor = m_normalColor;
    restyle();
}

void ComboBox::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    setContentsMargins(height() / 2, px3, height() / 2, px3);
    restyle();
}
