#pragma once

// A person's input on a shown window: a click reaches the widget that lies
// on top at the place it is aimed at, as the window system delivers it. Each
// click first says why a person could not make it (the widget hidden,
// disabled or covered by another one), and then is not made.

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPoint>
#include <QProcess>
#include <QRadioButton>
#include <QScrollArea>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace ShownWindow {

inline QString describe(const QWidget *widget)
{
    if (!widget)
        return QStringLiteral("nothing");
    return QStringLiteral("%1 \"%2\"")
        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName());
}

// Where a person aims at the widget: the box of a check box or radio button
// (its row may reach far past its text), the middle of anything else.
inline QPoint aimPoint(const QWidget *widget)
{
    const bool box = qobject_cast<const QCheckBox *>(widget);
    if (box || qobject_cast<const QRadioButton *>(widget)) {
        QStyleOptionButton option;
        option.initFrom(widget);
        return widget->style()
            ->subElementRect(box ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator,
                             &option, widget)
            .center();
    }
    return widget->rect().center();
}

// Where a point of the widget (where a person aims by default) lies in its
// window.
inline QPoint inWindow(const QWidget *widget, QPoint at = QPoint(-1, -1))
{
    if (at.x() < 0)
        at = aimPoint(widget);
    return widget->mapTo(widget->window(), at);
}

// Empty when a person can click the widget at `at` (its middle by
// default); otherwise why not.
inline QString whyNotClickable(const QWidget *widget, QPoint at = QPoint(-1, -1))
{
    // What a person sees is laid out: pending layouts are done first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (!widget->isVisible())
        return describe(widget) + QStringLiteral(" is not shown");
    if (!widget->isEnabled())
        return describe(widget) + QStringLiteral(" is disabled");
    const QWidget *top = widget->window();
    const QWidget *hit = top->childAt(inWindow(widget, at));
    if (!hit)
        hit = top;
    if (hit != widget && !widget->isAncestorOf(hit))
        return describe(hit) + QStringLiteral(" lies over ") + describe(widget);
    return QString();
}

// A menu or a combo box's list: while open it takes the pointer's events,
// and it reads no cursor position.
inline bool isMenuLike(const QWindow *window)
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->windowHandle() == window)
            return qobject_cast<QMenu *>(top) || top->inherits("QComboBoxPrivateContainer");
    return false;
}

// The pointer moved to a point of the window, as the window system moves
// it: the cursor position follows, then the window hears the move. A menu
// gets the move alone: the offscreen platform would send it a leave for the
// first window under the new position, whatever lies on top.
inline void movePointer(QWindow *window, const QPoint &local)
{
    if (!isMenuLike(window))
        QCursor::setPos(window->mapToGlobal(local));
    QTest::mouseMove(window, local);
}

// A click at a point of the shown window: it reaches the widget on top there.
inline void clickAt(QWindow *window, const QPoint &local, Qt::MouseButton button = Qt::LeftButton)
{
    movePointer(window, local);
    QTest::mouseClick(window, button, Qt::NoModifier, local);
}

// The pointer brought over the widget through its window, as a person points
// at it; empty when it could be.
inline QString hover(QWidget *widget, QPoint at = QPoint(-1, -1))
{
    const QString missed = whyNotClickable(widget, at);
    if (missed.isEmpty())
        movePointer(widget->window()->windowHandle(), inWindow(widget, at));
    return missed;
}

// A click on the widget through its window; empty when it got it.
inline QString click(QWidget *widget, QPoint at = QPoint(-1, -1))
{
    const QString missed = whyNotClickable(widget, at);
    if (missed.isEmpty())
        clickAt(widget->window()->windowHandle(), inWindow(widget, at));
    return missed;
}

// A widget inside a scroll area is scrolled into view, as a person scrolls
// to it before aiming.
inline void scrollTo(QWidget *widget)
{
    for (QWidget *up = widget->parentWidget(); up; up = up->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(up)) {
            area->ensureWidgetVisible(widget);
            return;
        }
}

inline QString scrollAndClick(QWidget *widget)
{
    scrollTo(widget);
    return click(widget);
}

// An entry of a shown combo box picked as a person picks it: a click opens
// its list, a click on the entry's row takes it. Empty when it was picked.
inline QString choose(QComboBox *combo, int index)
{
    const QString missed = scrollAndClick(combo);
    if (!missed.isEmpty())
        return missed;
    QAbstractItemView *list = combo->view();
    if (!QTest::qWaitFor([list] { return list->isVisible(); }, 5000))
        return describe(combo) + QStringLiteral(" opened no list");
    const QModelIndex entry = combo->model()->index(index, combo->modelColumn());
    if (!entry.isValid())
        return describe(combo) + QStringLiteral(" has no entry %1").arg(index);
    list->scrollTo(entry); // as the wheel would
    return click(list->viewport(), list->visualRect(entry).center());
}

// The display's own pointer and keyboard (XTEST), for what the window system
// itself must route: which window lies on top decides who gets the input.
inline bool xdotool(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("/usr/bin/xdotool"), arguments) == 0;
}

inline QStringList moveTo(const QPoint &global)
{
    return {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())};
}

// A left-button drag on the display from `from` to `to` (global), in
// eight steps.
inline bool xdotoolDrag(const QPoint &from, const QPoint &to)
{
    QStringList arguments = moveTo(from);
    arguments << QStringLiteral("mousedown") << QStringLiteral("1");
    for (int step = 1; step <= 8; ++step)
        arguments << moveTo(from + (to - from) * step / 8);
    arguments << QStringLiteral("mouseup") << QStringLiteral("1");
    return xdotool(arguments);
}

// A click with the display's pointer on the widget; empty when it could be
// made.
inline QString xdotoolClick(QWidget *widget, QPoint at = QPoint(-1, -1))
{
    const QString missed = whyNotClickable(widget, at);
    if (!missed.isEmpty())
        return missed;
    const QPoint global = widget->window()->mapToGlobal(inWindow(widget, at));
    if (!xdotool(moveTo(global) << QStringLiteral("click") << QStringLiteral("1")))
        return QStringLiteral("xdotool failed");
    return QString();
}

} // namespace ShownWindow

// Fails the test with the reason when a person could not have clicked.
#define SHOWN_CLICK(clickExpression)                                                               \
    do {                                                                                           \
        const QString shownMissed = (clickExpression);                                             \
        QVERIFY2(shownMissed.isEmpty(), qPrintable(shownMissed));                                  \
    } while (false)
