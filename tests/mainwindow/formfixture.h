#pragma once

// The application look that the main window sets up, for tests that render
// its screens: the program's fonts, the application font at a pixel size, the
// interface metrics of that size and the application style sheet.

#include "artefacts.h"
#include "programfonts.h"
#include "shownwindow.h"
#include "widgets/uimetrics.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QMainWindow>
#include <QStackedWidget>
#include <QTest>
#include <QWidget>

namespace FormFixture {

// The main window's page stack (checking, sign-in, main form and consent
// pages), found in its widget tree.
inline QStackedWidget *pageStackOf(const QMainWindow &window)
{
    return window.centralWidget()->findChild<QStackedWidget *>(QStringLiteral("stackedWidget"),
                                                               Qt::FindDirectChildrenOnly);
}

inline void registerFonts()
{
    ProgramFonts::registerFonts({"OpenSans-Regular", "OpenSans-Bold"});
}

// The application font at that pixel size and the metrics that follow it.
inline void useFontPixelSize(int pixelSize)
{
    QFont font(QStringLiteral("Open Sans"));
    font.setPixelSize(pixelSize);
    QApplication::setFont(font);
    baseFontPixelSize = QFontInfo(QApplication::font()).pixelSize();
    buildUiMetrics(100);
    qApp->setStyleSheet(appStyleSheet);
}

// Renders the widget and keeps the picture as
// "<build>/artefacts/<test>/<name>.png"; returns the picture.
inline QImage keepPicture(QWidget &widget, const QString &test, const QString &name)
{
    const QImage picture = widget.grab().toImage();
    const QString path = artefactPath(test, name + QStringLiteral(".png"));
    if (!picture.save(path))
        qWarning("could not save %s", qPrintable(path));
    return picture;
}

template<typename T> T *child(const QObject &parent, const char *name)
{
    T *found = parent.findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qWarning("no child %s of the expected class", name);
    return found;
}

// A click on the named control of the form, as a person makes it: the form
// is shown on the screen first when it is not. Empty when the control got it.
inline QString clickShown(QWidget &form, const char *name)
{
    QWidget *top = form.window();
    if (!form.isVisible()) {
        form.show();
        top->show();
        top->activateWindow();
        if (!QTest::qWaitForWindowExposed(top))
            return QStringLiteral("the form is not shown");
        // Typed keys go to the active window.
        if (!QTest::qWaitForWindowActive(top))
            qWarning("the form is shown but not active");
    }
    QWidget *control = form.findChild<QWidget *>(QString::fromLatin1(name));
    return control ? ShownWindow::click(control)
                   : QStringLiteral("the form has no %1").arg(QLatin1String(name));
}

} // namespace FormFixture
