#include "dropmenu.h"

#include "core/globals.h"
#include "core/screenhelpers.h"
#include "widgets/eventfilters.h"
#include "widgets/popupmask.h"
#include "widgets/popupplacement.h"
#include "widgets/uimetrics.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QDebug>
#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Pads the text with spaces until it is at least `width` wide.
void padText(QCheckBox *box, int width)
{
    const QFontMetrics metrics(box->font());
    QString text = box->text();
    int advance = metrics.horizontalAdvance(text);
    while (advance < width) {
        const int longer = metrics.horizontalAdvance(text + QLatin1Char(' '));
        if (longer <= advance)
            break; // a font whose space has no width
        text += QLatin1Char(' ');
        advance = longer;
    }
    box->setText(text);
}

} // namespace

DropMenu::DropMenu(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    setStyleSheet(QStringLiteral("background-color: transparent;"));
}

DropMenu *DropMenu::create(const QString &objectName, QWidget *parent,
                           const QList<QWidget *> &items)
{
    auto *menu = new DropMenu(parent);
    auto *outer = new QHBoxLayout(menu);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    outer->setAlignment(Qt::AlignRight);
    outer->setSpacing(0);

    auto *holder = new QWidget(menu);
    auto *holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(px20, px20, px20, px20);
    holderLayout->setSpacing(0);
    outer->addWidget(holder);

    auto *card = new QWidget(holder);
    card->setObjectName(objectName);
    card->setStyleSheet(QStringLiteral("#%2 {background-color: white; border-radius: %1px; "
                                       "border: 1px solid #d0d0d0;}")
                            .arg(cornerRadius)
                            .arg(objectName));
    auto *shadow = new QGraphicsDropShadowEffect(menu);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(0x44, 0x44, 0x44, 0x40));
    shadow->setBlurRadius(px20);
    card->setGraphicsEffect(shadow);
    holderLayout->addWidget(card);
    PopupMask::install(menu, card);

    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setSizeConstraint(QLayout::SetFixedSize);
    cardLayout->setSpacing(0);
    cardLayout->setContentsMargins(1, comboPopupMargin, 1, comboPopupMargin);
    for (QWidget *item : items)
        cardLayout->addWidget(item);

    menu->adjustSize();
    for (QWidget *item : items)
        if (auto *box = qobject_cast<QCheckBox *>(item))
            padText(box, menu->width() - px50);
    menu->adjustSize();
    return menu;
}

void DropMenu::setTopRight(const QPoint &point)
{
    m_anchor = point;
    m_screenPoint = point;
}

void DropMenu::setBottomLeft(const QPoint &point)
{
    m_anchor = QPoint(point.x() + width(), point.y() - height());
    m_screenPoint = point;
}

void DropMenu::applyAnchor()
{
    adjustSize();
    QRect rect = geometry();
    rect.moveTopRight(m_anchor);
    // Near an edge the menu stays on the screen of the point it was
    // anchored at, not across on the neighbouring one.
    QScreen *screen = screenAt(m_screenPoint);
    if (!screen && parentWidget())
        screen = parentWidget()->screen();
    setGeometry(keptWithin(rect, screenAvailableGeometry(screen)));
}

void DropMenu::resizeEvent(QResizeEvent *event)
{
    applyAnchor();
    QWidget::resizeEvent(event);
}

void DropMenu::showEvent(QShowEvent *event)
{
    applyAnchor();
    installCloseFilters();
    QWidget::showEvent(event);
}

void DropMenu::hideEvent(QHideEvent *event)
{
    removeCloseFilters();
    QWidget::hideEvent(event);
}

// The filters watch the whole application, so they exist only while the
// menu is shown.
void DropMenu::installCloseFilters()
{
    if (!m_closeFilters.isEmpty())
        return;
    for (QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress}) {
        auto *filter = new MouseEventFilter(this, type, [this](QMouseEvent *) {
            closeIfPointerLeft();
            return false;
        });
        qApp->installEventFilter(filter);
        m_closeFilters << filter;
    }
}

// Called while one of the filters runs (it closed the menu): they go with
// the next event loop pass, not from under their own call.
void DropMenu::removeCloseFilters()
{
    for (QObject *filter : qAsConst(m_closeFilters)) {
        qApp->removeEventFilter(filter);
        filter->deleteLater();
    }
    m_closeFilters.clear();
}

void DropMenu::closeIfPointerLeft()
{
    if (isHidden())
        return;
    const QPoint pointer = QCursor::pos();
    if (geometry().contains(pointer))
        return;
    QWidget *anchorWidget = parentWidget();
    QWidget *mainWindow = Globals::instance().mainWindow();
    if (anchorWidget && mainWindow) {
        if (anchorWidget->geometry().translated(mainWindow->geometry().topLeft()).contains(pointer))
            return;
    } else if (anchorWidget && !m_warnedNoMainWindow) {
        m_warnedNoMainWindow = true;
        qWarning() << "DropMenu: no main window, only the menu itself keeps it open";
    }
    close();
}
