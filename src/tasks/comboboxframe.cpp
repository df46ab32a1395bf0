#include "comboboxframe.h"

#include "pickers/droplist.h"
#include "widgets/clickarea.h"
#include "widgets/uimetrics.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

ComboBoxFrame::ComboBoxFrame(DropList *list, QWidget *parent)
    : QFrame(parent)
    , m_list(list)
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
    m_textLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setContentsMargins(0, 0, 0, 0);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_iconLabel);
    layout->addWidget(m_textLabel);
    setFrameStyle(QFrame::Box);
    setCursor(Qt::PointingHandCursor);
    connect(this, &ComboBoxFrame::clicked, this, &ComboBoxFrame::showDropBox);
}

QString ComboBoxFrame::currentText() const
{
    return m_currentIndex >= 0 && m_currentIndex < m_items.size() ? m_items.at(m_currentIndex)
                                                                  : QString();
}

void ComboBoxFrame::setTexts(const QStringList &items)
{
    if (!items.isSharedWith(m_items))
        m_items = items;
    m_list->setStringList(m_items);
    QString longest;
    for (const QString &item : qAsConst(m_items)) {
        if (item.size() > longest.size())
            longest = item;
    }
    m_textLabel->setMinimumWidth(QFontMetrics(m_textLabel->font()).horizontalAdvance(longest)
                                 + px4);
    showIndex(0);
}

void ComboBoxFrame::showIndex(int index)
{
    if (index != m_currentIndex) {
        m_currentIndex = index;
        emit currentIndexChanged(index);
        if (sender() == m_list)
            emit activated(index);
    }
    m_textLabel->setText(currentText());
}

void ComboBoxFrame::showDropBox()
{
    QPoint at = mapToGlobal(QPoint(0, height() - 1));
    at.ry() += px1;
    openList(at, width());
}

void ComboBoxFrame::restyle()
{
    setStyleSheet(styleSheetFor(m_currentColor));
}

void ComboBoxFrame::mousePressEvent(QMouseEvent *)
{
    m_pressed = true;
}

void ComboBoxFrame::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && isInsideWidget(this, event);
    m_pressed = false;
    if (click)
        emit clicked();
}

void ComboBoxFrame::enterEvent(QEvent *)
{
    m_currentColor = m_hoverColor;
    restyle();
}

void ComboBoxFrame::leaveEvent(QEvent *)
{
    m_currentColor = m_normalColor;
    restyle();
}

void ComboBoxFrame::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    setContentsMargins(height() / 2, px3, height() / 2, px3);
    restyle();
}
