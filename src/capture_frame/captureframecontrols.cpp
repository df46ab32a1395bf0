// The controls of the capture window: the corner controls (a
// CaptureControls), the hint captions, the context menu and the screenshot
// tool bar, shown by mode and kind and placed beside the region, on the
// right screen and inside the desktop's work area.

#include "capture_frame/captureframe.h"

#include "capture_frame/capturecontrols.h"
#include "capture_frame/capturegallerystrip.h"
#include "capture_frame/capturerecordingpanel.h"
#include "capture_frame/controlsplacement.h"
#include "capture_frame/inputframesizelocker.h"
#include "capture_frame/recordsbuttonmenu.h"
#include "capture_frame/screenshotsbuttonmenu.h"
#include "capture_frame/videorecindicatorlabel.h"
#include "core/globals.h"
#include "core/screenhelpers.h"
#include "core/settings.h"
#include "gallery/cachemanager.h"
#include "widgets/animatedlabel.h"
#include "widgets/eventfilters.h"
#include "widgets/fontello.h"
#include "widgets/pixmaputils.h"
#include "widgets/styledwidget.h"
#include "widgets/styledwidget2.h"
#include "widgets/uimetrics.h"

#include <QDebug>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

#include <cmath>

namespace {

// The tool of each tool-bar key letter.
int toolOfKey(ushort key)
{
    switch (key) {
    case 'Q':
        return Drawer::RectangleTool;
    case 'W':
        return Drawer::ArrowTool;
    case 'E':
        return Drawer::LineTool;
    case 'A':
        return Drawer::TextTool;
    case 'S':
        return Drawer::PolylineTool;
    case 'D':
        return Drawer::PixelatorTool;
    default:
        return -1;
    }
}

QPixmap menuIcon(const QString &text, const QString &family)
{
    const int side = scaledPx(24);
    return PixmapUtils::initialsLogo(text, Qt::black, Qt::transparent, QSize(side, side), false,
                                     false, 0, family);
}

QPixmap menuIcon(Fontello::Charset glyph)
{
    return menuIcon(QString(Fontello::glyph(glyph)), QStringLiteral("Fontello"));
}

} // namespace

void CaptureFrame::createControls()
{
    m_controls = new CaptureControls(this, [this] { return m_mode == Recording; });
    connect(m_controls, &CaptureControls::cancelClicked, this, &CaptureFrame::onCancel);
    connect(m_controls, &CaptureControls::stopPressed, this, &CaptureFrame::onRecord);
    connect(m_controls, &CaptureControls::left, this, &CaptureFrame::updateControlsGeometry);

    m_hintLabel = new AnimatedLabel(this);
    m_hintLabel->setObjectName(QStringLiteral("hintLabel"));
    m_hintLabel->hide();
    m_toolHintLabel = new AnimatedLabel(this);
    m_toolHintLabel->setObjectName(QStringLiteral("toolHintLabel"));
    m_toolHintLabel->hide();

    createGalleryStrip();

    connect(m_screenshotsBar, &ScreenshotsButtonMenu::colorSelected, this,
            &CaptureFrame::onColorSelected);
    connect(m_screenshotsBar, &ScreenshotsButtonMenu::changeToColorMode, this,
            &CaptureFrame::onColor);
    connect(m_screenshotsBar, &ScreenshotsButtonMenu::modeSelected, this,
            &CaptureFrame::onToolBarMode);
    connect(m_screenshotsBar, &ScreenshotsButtonMenu::showHint, this,
            &CaptureFrame::showButtonHint);
    connect(m_screenshotsBar, &ScreenshotsButtonMenu::hideHint, this,
            &CaptureFrame::hideButtonHint);
    connect(this, &Drawer::drawingModeChanged, this, &CaptureFrame::updateButtonStates);
    toggleButtonsVisibility(true);
}

void CaptureFrame::buildContextMenu()
{
    m_contextMenu = new QMenu(this);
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

    const auto output
        = [this](const QString &text, Fontello::Charset glyph, void (CaptureFrame::*slot)()) {
              QAction *action = m_contextMenu->addAction(QIcon(menuIcon(glyph)), text);
              connect(action, &QAction::triggered, this, [this, slot] {
                  m_contextMenu->hide();
                  (this->*slot)();
              });
          };
    const auto tool
        = [this](const QString &text, const QIcon &icon, void (CaptureFrame::*slot)(bool)) {
              QAction *action = m_contextMenu->addAction(icon, text);
              connect(action, &QAction::triggered, this, [this, slot] {
                  toggleButtonsColorState(false);
                  (this->*slot)(true);
                  m_contextMenu->hide();
              });
          };
    output(tr("Save"), Fontello::SaveImage, &CaptureFrame::onScreenshotSave);
    output(tr("Copy to clipboard"), Fontello::Copy, &CaptureFrame::onScreenshotToBuffer);
    output(tr("Share"), Fontello::Share, &CaptureFrame::shareScreenshot);
    tool(tr("Rectangle"), QIcon(menuIcon(Fontello::RectangleMenu)), &CaptureFrame::onRectangle);
    tool(tr("Arrow"), QIcon(menuIcon(Fontello::ArrowMenu)), &CaptureFrame::onArrow);
    tool(tr("Line"), QIcon(menuIcon(QStringLiteral("/"), QStringLiteral("Arial"))),
         &CaptureFrame::onLine);
    tool(tr("Text"), QIcon(menuIcon(Fontello::Text)), &CaptureFrame::onText);
    tool(tr("Draw"), QIcon(menuIcon(Fontello::FreeDrawMenu)), &CaptureFrame::onPolyline);
    tool(tr("Pixelator"), QIcon(menuIcon(Fontello::Asterisk)), &CaptureFrame::onPixelator);
    QAction *cancel = m_contextMenu->addAction(QIcon(menuIcon(Fontello::Close)), tr("Cancel"));
    connect(cancel, &QAction::triggered, this, [this] {
        m_contextMenu->hide();
        m_controls->cancelButton()->click();
    });
    m_contextMenu->hide();
}

void CaptureFrame::showContextMenu(const QPoint &globalPos)
{
    if (m_drawingMode != NoTool || m_mode == SelectArea || m_selectedObject || isVideo()) {
        m_contextMenu->hide();
        return;
    }
    m_contextMenu->popup(globalPos - QPoint(px2, px2));
}

void CaptureFrame::updateControls()
{
    updateControlsVisibility();
    updateControlsGeometry();
    update();
}

void CaptureFrame::updateControlsVisibility()
{
    using Shown = CaptureControls::Shown;
    m_controls->showFor(m_mode == Recording        ? Shown::Recording
                            : isVideo()            ? Shown::Video
                            : m_mode == SelectArea ? Shown::ScreenshotSelecting
                                                   : Shown::Screenshot);
    m_galleryStrip->opener()->setVisible(Globals::instance().cacheManager()->size() >= 1
                                         && !isVideo() && m_mode == SelectArea);
}

void CaptureFrame::refreshWorkArea()
{
    m_workArea = ControlsPlacement::readRootWorkArea();
}

void CaptureFrame::onScreensChanged()
{
    refreshWorkArea();
    dropRecordAreaCache();
}

QRect CaptureFrame::controlsAvailableGeometry() const
{
    const QRect s = screenGeometry(m_screen);
    const QRect a = screenAvailableGeometry(m_screen);
    if (a.height() != s.height() || !m_workArea)
        return a;
    return ControlsPlacement::adjustedAvailable(
        a, *m_workArea, Globals::instance().settings()->recordingControlsPosition());
}

void CaptureFrame::updateControlsGeometry()
{
    if (!m_screen)
        m_screen = primaryScreen();
    const QRect s = screenGeometry(m_screen);
    const QRect a = controlsAvailableGeometry();
    const QRect ref = (m_mode == Recording || isVideo()) ? a : s;
    const double dpr = devicePixelRatioF();
    const auto mapped = [this, dpr](const QPoint &global) {
        const QPoint p = mapFromGlobal(global);
        return QPoint(qRound(p.x() / dpr), qRound(p.y() / dpr));
    };
    const QRect w(mapped(ref.topLeft()), ref.size());
    const QRect av(mapped(a.topLeft()), a.size());
    placeGalleryStrip(w);
    m_controls->place(Globals::instance().settings()->recordingControlsPosition(), w, av,
                      isVideo());
}

CaptureFrame::BarSpot CaptureFrame::barSpot(const QSize &bar) const
{
    int x = m_region.rect().left();
    const int over = (m_region.rect().left() + bar.width()) - (width() - 1);
    if (over > 0)
        x -= over;
    return {x, m_region.rect().bottom() + px40 < height() - 1};
}

void CaptureFrame::placeButtonsHints(const QSize &bar)
{
    if (!m_buttonsHints->isVisible())
        return;
    const BarSpot spot = barSpot(bar);
    m_buttonsHints->move(spot.x,
                         spot.below ? m_region.rect().bottom() + bar.height() + px15
                                    : m_region.rect().bottom() - bar.height()
                                 - m_buttonsHints->height() - px15);
}

void CaptureFrame::placeToolBars()
{
    if (isVideo()) {
        m_screenshotsBar->hide();
        placeRecordingBar();
        placeButtonsHints(m_recording->bar()->size());
        return;
    }
    QWidget *bar = m_screenshotsBar;
    const QSize b = bar->size();
    const auto [x, below] = barSpot(b);
    const int y
        = below ? m_region.rect().bottom() + px10 : m_region.rect().bottom() - b.height() - px10;
    if (bar->isHidden()) {
        if (m_mode != SelectArea && m_mode != DragArea && m_region.rect().isValid()
            && !m_region.rect().isNull()) {
            bar->move(x, y);
            bar->show();
            bar->raise();
        }
    } else if (m_mode == SelectArea) {
        bar->hide();
    } else {
        bar->move(x, y);
    }
    placeButtonsHints(b);
}

void CaptureFrame::showButtonHint(const QString &hint)
{
    m_buttonsHints->setHint(hint);
    m_buttonsHints->show();
    m_buttonsHints->raise();
    placeToolBars();
}

void CaptureFrame::hideButtonHint()
{
    m_buttonsHints->setHint(QString());
    m_buttonsHints->hide();
}

void CaptureFrame::onToolBarMode(int i)
{
    switch (i) {
    case ScreenshotsButtonMenu::RectangleIndex:
        onRectangle(true);
        break;
    case ScreenshotsButtonMenu::ArrowIndex:
        onArrow(true);
        break;
    case ScreenshotsButtonMenu::LineIndex:
        onLine(true);
        break;
    case ScreenshotsButtonMenu::TextIndex:
        onText(true);
        break;
    case ScreenshotsButtonMenu::DrawIndex:
        onPolyline(true);
        break;
    case ScreenshotsButtonMenu::PixelatorIndex:
        onPixelator(true);
        break;
    case ScreenshotsButtonMenu::SaveIndex:
        onScreenshotSave();
        break;
    case ScreenshotsButtonMenu::CopyIndex:
        onScreenshotToBuffer();
        break;
    case ScreenshotsButtonMenu::ShareIndex:
        shareScreenshot();
        break;
    case ScreenshotsButtonMenu::UndoIndex:
        m_undoStack.undo();
        update();
        break;
    case ScreenshotsButtonMenu::CloseIndex:
        m_controls->cancelButton()->click();
        break;
    default:
        break;
    }
}

void CaptureFrame::selectTool(int tool, bool checked)
{
    setMode(Editing);
    changeDrawingMode(DrawingMode(checked ? tool : NoTool));
    updateCursor();
}

void CaptureFrame::onRectangle(bool checked)
{
    selectTool(RectangleTool, checked);
}

void CaptureFrame::onArrow(bool checked)
{
    selectTool(ArrowTool, checked);
}

void CaptureFrame::onText(bool checked)
{
    selectTool(TextTool, checked);
}

void CaptureFrame::onLine(bool checked)
{
    selectTool(LineTool, checked);
}

void CaptureFrame::onPixelator(bool checked)
{
    selectTool(PixelatorTool, checked);
}

void CaptureFrame::onPolyline(bool checked)
{
    selectTool(PolylineTool, checked);
}

void CaptureFrame::onColor()
{
    if (m_mode == Editing && m_drawingMode == NoTool)
        return;
    toggleButtonsColorState(true);
}

void CaptureFrame::toggleButtonsColorState(bool colorState)
{
    for (ScreenButton *button : m_screenshotsBar->buttons())
        button->setState(colorState ? ScreenButton::ColorState : ScreenButton::IconState);
    if (!colorState)
        updateTools();
    updateButtonStates();
}

void CaptureFrame::onColorSelected(const QColor &color)
{
    qDebug() << "CaptureFrame::onColorSelected" << color;
    updateButtonStates();
    // Stores the colour in the settings and announces it.
    if (hasToolStyle(m_drawingMode))
        setToolColor(m_drawingMode, color);
    toggleButtonsColorState(false);
}

void CaptureFrame::updateButtonStates()
{
    if (Globals::hintsEnabled(-1))
        showNextToolHint(m_drawingMode);
    for (ScreenButton *button : m_screenshotsBar->buttons())
        button->setChecked(!button->isColorState() && toolOfKey(button->key()) == m_drawingMode);
}

void CaptureFrame::showHint(const QString &text, int rollInMs, int displayMs, int rollOutMs,
                            bool countdown)
{
    m_toolHintLabel->stop();
    startCaption(m_hintLabel, text, rollInMs, displayMs, rollOutMs, countdown);
}

void CaptureFrame::showToolHint(const QString &text, int rollInMs, int displayMs, int rollOutMs,
                                bool countdown)
{
    // Both captions take the same place on the screen: one at a time.
    m_hintLabel->stop();
    m_toolHintLabel->stop();
    startCaption(m_toolHintLabel, text, rollInMs, displayMs, rollOutMs, countdown);
}

void CaptureFrame::startCaption(AnimatedLabel *label, const QString &text, int rollInMs,
                                int displayMs, int rollOutMs, bool countdown)
{
    label->setText(text);
    label->setTimings(rollInMs, displayMs, rollOutMs, countdown && rollOutMs != -1);
    label->prepareAnimation(screenAt(cursorPosition()));
    label->start();
}

void CaptureFrame::showNextToolHint(int tool)
{
    if (m_toolHintLabel->isVisible())
        return;
    // Without a tool the hint is about moving the selected object: it waits
    // until there is one.
    if (tool == NoTool && !selectedObject())
        return;
    const QString text = Globals::nextHintForTool(tool);
    if (!text.isEmpty())
        showToolHint(text, 300, 5000, 300, true);
}

void CaptureFrame::hideHint()
{
    m_hintLabel->setTimings(0, 0, 0, false);
    m_hintLabel->rollDown();
}
