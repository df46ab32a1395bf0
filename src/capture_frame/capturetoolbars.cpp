#include "capture_frame/capturetoolbars.h"

#include "capture_frame/drawer/drawer.h"
#include "capture_frame/inputframesizelocker.h"
#include "capture_frame/screenshotsbuttonmenu.h"
#include "widgets/uimetrics.h"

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

} // namespace

CaptureToolBars::CaptureToolBars(Drawer *window, std::function<bool()> editing)
    : QObject(window)
    , m_window(window)
    , m_sizeInput(new InputFrameSizeLocker(window))
    , m_screenshotsBar(new ScreenshotsButtonMenu(window, std::move(editing)))
    , m_buttonsHints(new ButtonsHints(window))
{
    m_sizeInput->hide();
    m_screenshotsBar->hide();
    m_buttonsHints->hide();
}

void CaptureToolBars::placeSizeInput(const QRect &region, bool selecting, bool keep)
{
    const QPoint at(region.left(), region.top() - m_sizeInput->height() - px10);
    if (selecting) {
        if (keep)
            m_sizeInput->move(at);
        else
            m_sizeInput->hide();
        return;
    }
    m_sizeInput->move(at);
    if (m_sizeInput->isHidden())
        m_sizeInput->show();
}

CaptureToolBars::BarSpot CaptureToolBars::barSpot(const QRect &region, const QSize &bar) const
{
    int x = region.left();
    const int over = (region.left() + bar.width()) - (m_window->width() - 1);
    if (over > 0)
        x -= over;
    return {x, region.bottom() + px40 < m_window->height() - 1};
}

void CaptureToolBars::placeScreenshotsBar(const QRect &region, bool selecting, bool chosen)
{
    QWidget *bar = m_screenshotsBar;
    const QSize b = bar->size();
    const auto [x, below] = barSpot(region, b);
    const int y = below ? region.bottom() + px10 : region.bottom() - b.height() - px10;
    if (bar->isHidden()) {
        if (chosen) {
            bar->move(x, y);
            bar->show();
            bar->raise();
        }
    } else if (selecting) {
        bar->hide();
    } else {
        bar->move(x, y);
    }
}

void CaptureToolBars::placeButtonHint(const QRect &region, const QSize &bar)
{
    if (!m_buttonsHints->isVisible())
        return;
    const BarSpot spot = barSpot(region, bar);
    m_buttonsHints->move(spot.x,
                         spot.below
                             ? region.bottom() + bar.height() + px15
                             : region.bottom() - bar.height() - m_buttonsHints->height() - px15);
}

void CaptureToolBars::showButtonHint(const QString &hint)
{
    m_buttonsHints->setHint(hint);
    m_buttonsHints->show();
    m_buttonsHints->raise();
}

void CaptureToolBars::hideButtonHint()
{
    m_buttonsHints->setHint(QString());
    m_buttonsHints->hide();
}

void CaptureToolBars::setButtonsLook(bool colorState)
{
    for (ScreenButton *button : m_screenshotsBar->buttons())
        button->setState(colorState ? ScreenButton::ColorState : ScreenButton::IconState);
}

void CaptureToolBars::checkToolButton(int tool)
{
    for (ScreenButton *button : m_screenshotsBar->buttons())
        button->setChecked(!button->isColorState() && toolOfKey(button->key()) == tool);
}
