#include "droplist.h"

#include "core/screenhelpers.h"
#include "pickers/droprowdelegates.h"
#include "platform/widgets/stylebackground.h"
#include "widgets/popupmask.h"
#include "widgets/uimetrics.h"

#include <QGraphicsDropShadowEffect>
#include <QListView>
#include <QStringListModel>
#include <QVBoxLayout>

DropList::DropList(QWidget *parent, Qt::WindowFlags flags, DropRowDelegate *delegate)
    : QWidget(parent, flags)
    , m_listView(new QListView(this))
    , m_delegate(delegate)
    , m_layout(new QVBoxLayout(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusProxy(m_listView);
    m_delegate->setParent(m_listView);
    m_listView->setItemDelegate(m_delegate);
    m_listView->setMouseTracking(true);
    m_listView->setCursor(Qt::PointingHandCursor);
    m_listView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The height rule decides: an empty list is only as high as the margins.
    m_listView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    connect(m_listView, &QListView::activated, this, &DropList::selected);
    connect(m_listView, &QListView::clicked, this, &DropList::selected);
    m_layout->addWidget(m_listView);
    PopupMask::install(this, m_listView);
}

void DropList::readMargins()
{
    const QMargins margins = m_layout->contentsMargins();
    m_topMargin = margins.top();
    m_bottomMargin = margins.bottom();
}

void DropList::setListModel(QAbstractItemModel *model)
{
    m_listView->setModel(model);
    if (m_ownModel && model != m_ownModel) {
        delete m_ownModel;
        m_ownModel = nullptr;
    }
}

void DropList::setStringList(const QStringList &strings)
{
    if (!m_ownModel)
        m_ownModel = new QStringListModel(this);
    m_ownModel->setStringList(strings);
    if (m_listView->model() != m_ownModel)
        m_listView->setModel(m_ownModel);
}

void DropList::setRowHeight(int height)
{
    m_delegate->setRowHeight(height);
}

int DropList::dropHeight() const
{
    const QAbstractItemModel *model = m_listView->model();
    const int rows = model ? std::min(model->rowCount(), MaxVisibleRows) : 0;
    const QMargins list = m_listView->contentsMargins();
    int height = list.top() + list.bottom() + 1 + m_topMargin + m_bottomMargin;
    if (rows > 0) {
        // The list lays its rows out only when asked; the height must not
        // wait for the first show.
        m_listView->doItemsLayout();
        height += m_listView->visualRect(model->index(rows - 1, 0)).bottom();
    } else {
        height -= 1; // an empty list: the margins alone
    }
    return height;
}

void DropList::selected()
{
    hide();
    const QModelIndex current = m_listView->currentIndex();
    emit currentIndexChanged(current.isValid() ? current.row() : -1);
    emit currentTextChanged(current.isValid() ? current.data().toString() : QString());
}

void DropList::paintEvent(QPaintEvent *)
{
    paintStyledBackground(this);
}

DropDown::DropDown(QWidget *parent)
    : DropList(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint,
               new HoveringListViewDelegate)
{
    const QString border = QColor(0xde, 0xde, 0xde).name(QColor::HexArgb);
    setStyleSheet(QStringLiteral("DropDown { background-color: transparent; margin: %2px; "
                                 "border: 0px solid none;  }"
                                 "DropDown QListView { background-color: white; margin: 0px; "
                                 "border: 1px solid %3; border-radius: %1px; }")
                      .arg(scaledPx(3))
                      .arg(scaledPx(20))
                      .arg(border));
    const int margin = scaledPx(20);
    layout()->setContentsMargins(margin, margin, margin, margin);
    readMargins();
    auto *shadow = new QGraphicsDropShadowEffect(listView());
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(0x44, 0x44, 0x44, 0x40));
    shadow->setBlurRadius(scaledPx(18));
    listView()->setGraphicsEffect(shadow);
}

void DropDown::setModel(QAbstractItemModel *model)
{
    setListModel(model);
}

void DropDown::showDrop(const QPoint &globalPos, int width)
{
    const int margin = layout()->contentsMargins().top();
    resize(width + 2 * margin, dropHeight());
    move(globalPos.x() - margin, globalPos.y() - margin);
    listView()->setCurrentIndex(QModelIndex());
    show();
    setFocus(Qt::PopupFocusReason);
}

DropMic::DropMic(QWidget *parent)
    : DropList(parent,
               Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint,
               new ListViewDelegate)
{
    setAttribute(Qt::WA_AlwaysStackOnTop);
    layout()->setContentsMargins(1, 1, 1, 1);
    readMargins();
}

void DropMic::setCurrentIndex(int row)
{
    if (QAbstractItemModel *model = listView()->model())
        listView()->setCurrentIndex(model->index(row, 0));
}

void DropMic::showDrop(const QPoint &globalPos, int width, const QWidget *par)
{
    QRect r(globalPos, QSize(width, dropHeight()));
    const QRect screen = screenGeometryAt(globalPos);
    if (!screen.contains(r)) {
        const int centreX = screen.center().x();
        const int centreY = screen.center().y();
        if (!screen.contains(QPoint(centreX, r.top())))
            r.moveTop(screen.top());
        if (!screen.contains(QPoint(centreX, r.bottom())))
            r.moveBottom(screen.bottom());
        if (!screen.contains(QPoint(r.left(), centreY)))
            r.moveLeft(screen.left());
        if (!screen.contains(QPoint(r.right(), centreY)))
            r.moveRight(screen.right());
    }
    resize(r.size());
    move(par ? par->mapFromGlobal(r.topLeft()) : r.topLeft());
    show();
    // A list inside its window lies over the widgets made after it only
    // when raised; a hidden widget takes no focus.
    raise();
    setFocus(Qt::PopupFocusReason);
}
