#include "capture_frame/capturecontextmenu.h"

#include "capture_frame/drawer/drawer.h"
#include "widgets/deferredicon.h"
#include "widgets/eventfilters.h"
#include "widgets/fontello.h"
#include "widgets/pixmaputils.h"
#include "widgets/uimetrics.h"

#include <QCoreApplication>
#include <QGraphicsDropShadowEffect>
#include <QIcon>
#include <QMenu>

namespace {

QString menuText(const char *text)
{
    return QCoreApplication::translate("CaptureFrame", text);
}

// Drawn when the menu first shows: the "Line" picture alone would load a
// font of its own for a window that may never open its menu.
QIcon menuIcon(const QString &text, const QString &family)
{
    const int side = scaledPx(24);
    return deferredIcon([text, family, side] {
        return PixmapUtils::initialsLogo(text, Qt::black, Qt::transparent, QSize(side, side), false,
                                         false, 0, family);
    });
}

QIcon menuIcon(Fontello::Charset glyph)
{
    return menuIcon(QString(Fontello::glyph(glyph)), QStringLiteral("Fontello"));
}

} // namespace

CaptureContextMenu::CaptureContextMenu(QWidget *window)
    : QObject(window)
    , m_contextMenu(new QMenu(window))
{
    m_contextMenu->setObjectName(QStringLiteral("contextMenu"));
    QFont font = m_contextMenu->font();
    font.setPixelSize(px12);
    m_contextMenu->setFont(font);
    m_contextMenu->setCursor(Qt::PointingHandCursor);
    auto *shadow = new QGraphicsDropShadowEffect(m_contextMenu);
    shadow->setOffset(0, 0);
    shadow->setBlurRadius(px15);
    m_contextMenu->setGraphicsEffect(shadow);
    m_contextMenu->setStyleSheet(
        QStringLiteral("QMenu {background-color: white; padding: %1px %1px %1px %1px; "
                       "border-radius: %2px}  ")
            .arg(px4)
            .arg(px3));
    m_contextMenu->setWindowFlag(Qt::WindowStaysOnTopHint);
    m_contextMenu->setAttribute(Qt::WA_AlwaysStackOnTop);
    m_contextMenu->installEventFilter(
        new EventFilter(m_contextMenu, QEvent::Leave, [this](QEvent *) {
            m_contextMenu->hide();
            return false;
        }));

    addOutput(menuText("Save"), menuIcon(Fontello::SaveImage), &CaptureContextMenu::saveChosen);
    addOutput(menuText("Copy to clipboard"), menuIcon(Fontello::Copy),
              &CaptureContextMenu::copyChosen);
    addOutput(menuText("Share"), menuIcon(Fontello::Share), &CaptureContextMenu::shareChosen);
    addTool(menuText("Rectangle"), menuIcon(Fontello::RectangleMenu), Drawer::RectangleTool);
    addTool(menuText("Arrow"), menuIcon(Fontello::ArrowMenu), Drawer::ArrowTool);
    addTool(menuText("Line"), menuIcon(QStringLiteral("/"), QStringLiteral("Arial")),
            Drawer::LineTool);
    addTool(menuText("Text"), menuIcon(Fontello::Text), Drawer::TextTool);
    addTool(menuText("Draw"), menuIcon(Fontello::FreeDrawMenu), Drawer::PolylineTool);
    addTool(menuText("Pixelator"), menuIcon(Fontello::Asterisk), Drawer::PixelatorTool);
    addOutput(menuText("Cancel"), menuIcon(Fontello::Close), &CaptureContextMenu::cancelChosen);
    m_contextMenu->hide();
}

void CaptureContextMenu::addOutput(const QString &text, const QIcon &icon,
                                   void (CaptureContextMenu::*chosen)())
{
    QAction *action = m_contextMenu->addAction(icon, text);
    connect(action, &QAction::triggered, this, [this, chosen] {
        m_contextMenu->hide();
        emit(this->*chosen)();
    });
}

void CaptureContextMenu::addTool(const QString &text, const QIcon &icon, int tool)
{
    QAction *action = m_contextMenu->addAction(icon, text);
    connect(action, &QAction::triggered, this, [this, tool] {
        emit toolChosen(tool);
        m_contextMenu->hide();
    });
}

void CaptureContextMenu::popup(const QPoint &globalPos)
{
    m_contextMenu->popup(globalPos - QPoint(px2, px2));
}

void CaptureContextMenu::hide()
{
    m_contextMenu->hide();
}
