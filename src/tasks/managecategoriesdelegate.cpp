#include "managecategoriesdelegate.h"

#include "tasks/managecategoriesmodel.h"
#include "widgets/checkboxcustom.h"
#include "widgets/formmetrics.h"
#include "widgets/uimetrics.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// The cell height, which is also the side of the clickable check box.
int cellHeight()
{
    static const int height = scaledPx(41);
    return height;
}

} // namespace

ManageCategoriesDelegate::ManageCategoriesDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
    , m_iconFont(QStringLiteral("Fontello"))
{
    m_iconFont.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferQuality));
    m_iconFont.setPixelSize(px18);
    m_textFont.setPixelSize(px16);
}

void ManageCategoriesDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    if (!(option.state & QStyle::State_Enabled))
        return;
    painter->save();
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, Qt::white);
    if (option.state & QStyle::State_MouseOver)
        painter->fillRect(option.rect, hoverColor);
    const QString name = index.data(Qt::DisplayRole).toString();
    if (name.isEmpty()) {
        painter->fillRect(option.rect, Qt::white);
        painter->restore();
        return;
    }
    const QRect textRect = option.rect.adjusted(px50, 0, -px20, 0);
    const QString weight = index.data(ManageCategoriesModel::TagWeightRole).toString();
    painter->setFont(m_textFont);
    // A long name ends in an ellipsis before the weight instead of running
    // over it.
    const QFontMetrics metrics(m_textFont);
    const int nameRoom = textRect.width() - metrics.horizontalAdvance(weight) - px10;
    painter->drawText(textRect, m_alignment, metrics.elidedText(name, Qt::ElideRight, nameRoom));
    painter->setPen(Qt::darkGray);
    painter->drawText(textRect, Qt::AlignRight | Qt::AlignVCenter, weight);

    const QRect boxRect(option.rect.left() + px20, option.rect.top(), option.rect.height(),
                        option.rect.height());
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    painter->setFont(m_iconFont);
    painter->drawText(
        boxRect, Qt::AlignLeft | Qt::AlignVCenter,
        QString(QChar(checked ? CheckBoxCustom::checkedGlyph : CheckBoxCustom::uncheckedGlyph)));
    painter->restore();
}

QSize ManageCategoriesDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    static const QSize size((columnWidth() - scaledPx(22)) / 2, cellHeight());
    return size;
}

bool ManageCategoriesDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                           const QStyleOptionViewItem &option,
                                           const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonPress || !model
        || model->flags(index) == Qt::NoItemFlags)
        return false;
    const auto *press = static_cast<QMouseEvent *>(event);
    const QRect box(option.rect.topLeft(), QSize(cellHeight(), cellHeight()));
    if (box.contains(press->localPos().toPoint())) {
        const bool wasChecked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        model->setData(index, wasChecked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        event->accept();
        return true;
    }
    emit selectedIndex(index);
    return false;
}
