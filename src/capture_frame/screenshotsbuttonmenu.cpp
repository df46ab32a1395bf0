#include "capture_frame/screenshotsbuttonmenu.h"

#include "capture_frame/drawer/drawer.h"
#include "tracking/keymouseeventstracker.h"
#include "tracking/uiohookworker.h"
#include "widgets/eventfilters.h"
#include "widgets/fontello.h"
#include "widgets/uimetrics.h"

#include <QHBoxLayout>

namespace {

struct ButtonSpec
{
    Fontello::Charset glyph;
    const char *hint;
    char key;
    bool checkable;
    QColor color;
};

QList<ButtonSpec> buttonSpecs()
{
    return {
        {Fontello::Rectangle, QT_TRANSLATE_NOOP("ScreenshotsButtonMenu", "Rectangle (Q)"), 'Q',
         true, QColor(0xda, 0x00, 0x00)},
        {Fontello::Arrow, QT_TRANSLATE_NOOP("ScreenshotsButtonMenu", "Arrow (W)"), 'W', true,
         QColor(0xfc, 0x73, 0x00)},
        {Fontello::Line, QT_TRANSLATE_NOOP("ScreenshotsButtonMenu", "Line (E)"), 'E', true,
         QColor(0xff, 0xeb, 0x2c)},
        {Fontello::Text, QT_TRANSLATE_NOOP("ScreenshotsButtonMenu", "Text (A)"), 'A', true,
         QColor(0x00, 0x00, 0xdc)},
        {Fontello::FreeDraw, QT_TRANSLATE_NOOP("ScreenshotsButtonMenu", "Draw (S)"), 'S', true,
         QColor(0x23, 0x8e, 0x24)},
        {Fontello::Asterisk, QT_TRANSLATE_NOOP("ScreenshotsButtonMenu", "Pixelator (D)"), 'D', true,
         QColor(0xaf, 0xd5, 0x10)},
        {Fontello::SaveImage, QT_TRANSLATE_NOOP("ScreenshotsButtonMenu", "Save (Z)"), 'Z', true,
         QColor(0x00, 0x00, 0x00)},
        {Fontello::Copy, QT_TRANSLATE_NOOP("ScreenshotsButtonMenu", "Copy to clipboard (X)"), 'X',
         true, QColor(0xb0, 0x00, 0x67)},
        {Fontello::Share, QT_TRANSLATE_NOOP("ScreenshotsButtonMenu", "Share (C)"), 'C', true,
         QColor(0xff, 0xff, 0xff)},
        {Fontello::Undo, QT_TRANSLATE_NOOP("ScreenshotsButtonMenu", "Undo (CTRL+Z)"), ' ', false,
         QColor(Qt::lightGray)},
        {Fontello::Close, QT_TRANSLATE_NOOP("ScreenshotsButtonMenu", "Close (DOUBLE ESC)"), ' ',
         false, QColor(Qt::lightGray)},
    };
}

} // namespace

ScreenshotsButtonMenu::ScreenshotsButtonMenu(Drawer *frame, EditingCheck editing)
    : QWidget(frame)
    , m_frame(frame)
    , m_editing(std::move(editing))
    , m_keySource([] { return UiohookWorker::instance()->lastKey(); })
{
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(px2);
    layout->setContentsMargins(0, 0, 0, 0);
    KeyMouseEventsTracker *tracker = KeyMouseEventsTracker::instance();
    int index = 0;
    for (const ButtonSpec &spec : buttonSpecs()) {
        auto *button = new ScreenButton(ushort(spec.glyph & 0xffff), spec.color, tr(spec.hint),
                                        ushort(spec.key), spec.checkable, this);
        layout->addWidget(button);
        m_buttons.append(button);
        connect(button, &ScreenButton::state, this, &ScreenshotsButtonMenu::state);
        connect(this, &ScreenshotsButtonMenu::state, button, &ScreenButton::setState);
        auto *enter = new EventFilter(button, QEvent::Enter, [this, button](QEvent *) {
            emit showHint(button->hint());
            return false;
        });
        auto *leave = new EventFilter(button, QEvent::Leave, [this](QEvent *) {
            emit hideHint();
            return false;
        });
        button->installEventFilter(enter);
        button->installEventFilter(leave);
        connect(button, &QPushButton::clicked, this,
                [this, button, index] { onClicked(button, index); });
        connect(tracker, &KeyMouseEventsTracker::keyReleased, this,
                [this, button, index] { onKeyReleased(button, index); });
        ++index;
    }
    adjustSize();
}

bool ScreenshotsButtonMenu::idleTool() const
{
    const int tool = m_frame->drawingMode();
    return tool == Drawer::NoTool || tool == Drawer::PixelatorTool;
}

void ScreenshotsButtonMenu::onClicked(ScreenButton *button, int index)
{
    // The active tool clicked again: Qt has unchecked it.
    if (button->isCheckable() && !button->isChecked() && !button->isDown()
        && !button->isColorState() && index != PixelatorIndex) {
        emit changeToColorMode();
        return;
    }
    if (!m_frame->isVisible())
        return;
    const bool idle = button->text().isEmpty() && idleTool();
    if (!idle) {
        if (button->isCheckable())
            button->setChecked(true);
        if (!button->isColorState()) {
            emit modeSelected(index);
            return;
        }
        emit colorSelected(button->color());
    } else if (button->isColorState()) {
        emit colorSelected(button->color());
    }
}

void ScreenshotsButtonMenu::onKeyReleased(ScreenButton *button, int index)
{
    if (!m_frame->isVisible())
        return;
    const QString key = m_keySource();
    if (key.size() != 1 || key.at(0).unicode() != button->key() || !m_editing())
        return;
    // Letters belong to the text being edited.
    if (m_frame->drawingMode() == Drawer::TextTool && m_frame->selectedObject())
        return;
    if (button->isCheckable() && button->isChecked() && !button->isColorState()
        && index != PixelatorIndex) {
        emit changeToColorMode();
        return;
    }
    if (!button->text().isEmpty() || !idleTool()) {
        if (button->isCheckable())
            button->setChecked(true);
        if (button->isColorState())
            emit colorSelected(button->color());
        else
            emit modeSelected(index);
    }
}

ButtonsHints::ButtonsHints(QWidget *parent)
    : QLabel(tr("Rectangle (Q)"), parent)
{
    setStyleSheet(QStringLiteral("background-color: #dd000000; color: white; border-radius: %1px; "
                                 "padding-left: %2px; padding-right: %2px; padding-top: %3px; "
                                 "padding-bottom: %3px;")
                      .arg(px2)
                      .arg(px20)
                      .arg(px5));
}

void ButtonsHints::setHint(const QString &hint)
{
    setText(hint);
    adjustSize();
}
