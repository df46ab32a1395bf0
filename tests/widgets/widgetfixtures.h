#pragma once

// Shared by the widget tests: interface metrics, the program's fonts, the
// display the test needs and pictures kept as artefacts.

#include "paintfixtures.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace WidgetFixtures {

using PaintFixtures::same;

// Metrics for a base font of `base` pixels, the application font at that
// size and the program's fonts registered, as start-up leaves them.
inline void setUpInterface(int base = 15)
{
    PaintFixtures::registerFonts();
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(base);
    QApplication::setFont(font);
    PaintFixtures::useMetrics(base);
}

// Keeps the picture as build-tests/artefacts/<test>/<name>.png.
inline void keepArtefact(const QImage &image, const QString &name)
{
    const QString folder = QStringLiteral(TAVO_BINARY_DIR "/artefacts/")
        + QFileInfo(QString::fromLocal8Bit(QTest::currentAppName())).fileName();
    QDir().mkpath(folder);
    QVERIFY2(image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png")),
             qPrintable(name));
}

inline QImage keepArtefact(QWidget &widget, const QString &name)
{
    const QImage image = widget.grab().toImage();
    keepArtefact(image, name);
    return image;
}

// True when the application sees `count` screens. Without them the test is
// skipped, or fails when CI is set: a missing display is never a pass.
inline bool haveScreens(int count, const char *what)
{
    if (QGuiApplication::screens().size() == count)
        return true;
    const QByteArray message = QByteArray("needs ") + what;
    if (qEnvironmentVariableIsSet("CI"))
        QTest::qFail(message.constData(), __FILE__, __LINE__);
    else
        QTest::qSkip(message.constData(), __FILE__, __LINE__);
    return false;
}

// Points the test at the two-screen display of the test script (1920x1080
// at 0,0 and 1280x1024 at 1920,0); call before the application object.
inline void useDualDisplay()
{
    const QByteArray dual = qgetenv("TAVO_TEST_DUAL_DISPLAY");
    if (!dual.isEmpty())
        qputenv("DISPLAY", dual);
}

} // namespace WidgetFixtures
