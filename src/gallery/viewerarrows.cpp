#include "viewerarrows.h"

#include "widgets/clickablelabel.h"
#include "widgets/fontello.h"
#include "widgets/uimetrics.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWheelEvent>

ViewerArrows::ViewerArrows(QWidget *viewer, bool keysOnlyWhileShown)
    : QObject(viewer)
    , m_keysOnlyWhileShown(keysOnlyWhileShown)
    , m_left(makeArrow(viewer, Fontello::glyph(Fontello::ArrowLeft).unicode()))
    , m_right(makeArrow(viewer, Fontello::glyph(Fontello::ArrowRight).unicode()))
{
    // Placed once, from the viewer's size now.
    const int middle = (viewer->height() - 1) / 2;
    m_right->move(viewer->width() - m_right->width() - scaledPx(10) - 1, middle);
    m_left->move(scaledPx(10), middle);
    connect(m_left, &ClickableLabel::clicked, this, &ViewerArrows::leftClicked);
    connect(m_right, &ClickableLabel::clicked, this, &ViewerArrows::rightClicked);
    viewer->installEventFilter(this);
}

ClickableLabel *ViewerArrows::makeArrow(QWidget *viewer, ushort glyph)
{
    auto *arrow = new ClickableLabel(viewer);
    const int side = scaledPx(40);
    arrow->setFixedSize(side, side);
    QFont font(QStringLiteral("Fontello"));
    font.setPixelSize(scaledPx(19));
    arrow->setFont(font);
    arrow->setText(QString(QChar(glyph)));
    arrow->setAlignment(Qt::AlignCenter);
    arrow->setHoverBackgroundColor(QColor(170, 170, 170, 127));
    arrow->setHoverTextColor(Qt::white);
    arrow->setBackgroundColor(QColor(96, 96, 96, 80));
    arrow->setTextColor(QColor(219, 219, 219));
    arrow->setRadius(side / 2);
    arrow->show();
    arrow->raise();
    return arrow;
}

void ViewerArrows::setVisible(bool visible)
{
    m_left->setVisible(visible);
    m_right->setVisible(visible);
}

QString ViewerArrows::neighbour(const QStringList &list, const QString &current, int offset)
{
    const int at = list.lastIndexOf(current) + offset;
    return at >= 0 && at < list.size() ? list.at(at) : QString();
}

bool ViewerArrows::eventFilter(QObject *, QEvent *event)
{
    if (m_keysOnlyWhileShown && !m_left->isVisible())
        return false;
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Left)
            emit m_left->clicked();
        else if (key == Qt::Key_Right)
            emit m_right->clicked();
    } else if (event->type() == QEvent::Wheel) {
        const int delta = static_cast<QWheelEvent *>(event)->angleDelta().y();
        if (delta > 0)
            emit m_left->clicked();
        else if (delta < 0)
            emit m_right->clicked();
    }
    return false;
}
