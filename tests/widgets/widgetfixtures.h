#pragma once

// Shared by the widget tests: interface metrics, the program's fonts, the
// display the test needs, pictures kept as artefacts, pointer events by
// name and colour probes.

#include "paintfixtures.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPair>
#include <QRegion>
#include <QScreen>
#include <QString>
#include <QTest>
#include <QWidget>

#include <initializer_list>

namespace WidgetFixtures {

using PaintFixtures::same;

// Counts the events of one type that a widget receives.
class EventCounter : public QObject
{
public:
    EventCounter(QWidget *widget, QEvent::Type type)
        : m_type(type)
    {
        widget->installEventFilter(this);
    }
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type)
            ++m_count;
        return false;
    }

private:
    QEvent::Type m_type;
    int m_count = 0;
};

// Counts the paint events that widgets receive and collects their regions
// (each in its widget's own coordinates).
class PaintSpy : public QObject
{
public:
    explicit PaintSpy(std::initializer_list<QWidget *> widgets)
    {
        for (QWidget *widget : widgets)
            widget->installEventFilter(this);
    }
    int count() const { return m_count; }
    QRegion painted() const { return m_painted; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++m_count;
            m_painted += static_cast<QPaintEvent *>(event)->region();
        }
        return false;
    }

private:
    int m_count = 0;
    QRegion m_painted;
};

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

inline void enter(QWidget *widget)
{
    QEvent event(QEvent::Enter);
    QApplication::sendEvent(widget, &event);
}

inline void leave(QWidget *widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

// Runs a script of pointer events on a widget: words separated by blanks,
// "enter", "leave", or a press "p" or release "r" of the left "L" or right
// "R" button "in" the middle of the widget or "out"side it to the right,
// such as "pLin rRout".
inline void play(QWidget *widget, const QString &script)
{
    const QPoint inside = widget->rect().center();
    const QPoint outside(widget->width() + 10, widget->height() / 2);
    for (const QString &word : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (word == QLatin1String("enter")) {
            enter(widget);
            continue;
        }
        if (word == QLatin1String("leave")) {
            leave(widget);
            continue;
        }
        const Qt::MouseButton button
            = word.at(1) == QLatin1Char('L') ? Qt::LeftButton : Qt::RightButton;
        const QPoint at = word.endsWith(QLatin1String("in")) ? inside : outside;
        if (word.startsWith(QLatin1Char('p')))
            QTest::mousePress(widget, button, Qt::NoModifier, at);
        else
            QTest::mouseRelease(widget, button, Qt::NoModifier, at);
    }
}

// The widget as it paints now, at ratio 1.
inline QImage render(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Named pictures side by side, `columns` to a row, each centred on white in
// a framed cell of that size above its name (scaled down when bigger).
inline QImage contactSheet(const QVector<QPair<QString, QImage>> &shots, int columns,
                           const QSize &cell)
{
    const int captionHeight = 24;
    QImage sheet(columns * cell.width(), ((shots.size() + columns - 1) / columns) * cell.height(),
                 QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0xf8, 0xf8, 0xf8));
    QPainter painter(&sheet);
    QFont caption(QStringLiteral("Open Sans"));
    caption.setPixelSize(12);
    painter.setFont(caption);
    const QSize room(cell.width() - 8, cell.height() - captionHeight - 8);
    for (int i = 0; i < shots.size(); ++i) {
        const QRect box(QPoint((i % columns) * cell.width(), (i / columns) * cell.height()), cell);
        painter.setPen(borderColor);
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        painter.fillRect(box.adjusted(1, 1, -1, -captionHeight - 2), Qt::white);
        QImage shot = shots.at(i).second;
        QSize size = shot.size() / shot.devicePixelRatio();
        if (size.width() > room.width() || size.height() > room.height()) {
            shot = shot.scaled(size.scaled(room, Qt::KeepAspectRatio) * shot.devicePixelRatio(),
                               Qt::KeepAspectRatio, Qt::SmoothTransformation);
            size = shot.size() / shot.devicePixelRatio();
        }
        painter.drawImage(QPoint(box.center().x() - size.width() / 2,
                                 box.top() + (cell.height() - captionHeight - size.height()) / 2),
                          shot);
        painter.setPen(Qt::black);
        painter.drawText(box.adjusted(4, 0, -4, -6), Qt::AlignHCenter | Qt::AlignBottom,
                         shots.at(i).first);
    }
    return sheet;
}

inline bool near(const QColor &a, const QColor &b, int tolerance = 3)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance && qAbs(a.alpha() - b.alpha()) <= tolerance;
}

} // namespace WidgetFixtures
