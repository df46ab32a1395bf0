// Renders the check boxes, panels, scroll bar, dialog card, tool tips,
// countdown and caption of the toolkit in their states onto one sheet, kept
// as the artefact "artefacts/tst_widgetscontactsheet/widgets-contact-sheet.png",
// to look at them side by side.

#include "manualclock.h"
#include "widgetfixtures.h"

#include "comments/sendbuttontooltip.h"
#include "widgets/animatedlabel.h"
#include "widgets/checkboxcustom.h"
#include "widgets/checkboxlabel.h"
#include "widgets/clickablelabel.h"
#include "widgets/countdownwidget.h"
#include "widgets/dialogmodalwindow.h"
#include "widgets/innershadowwidget.h"
#include "widgets/scrollarea.h"
#include "widgets/smoothscrollbar.h"
#include "widgets/styledwidget.h"
#include "widgets/tooltip.h"
#include "widgets/tooltipwidget.h"

#include <QHelpEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace WidgetFixtures;

namespace {

struct Cell
{
    QString name;
    std::function<QImage()> shoot; // builds the scene, returns its picture
};

// A white window of that size for a scene; shown by shot().
std::unique_ptr<QWidget> scene(const QSize &size)
{
    auto host = std::make_unique<QWidget>();
    host->setWindowFlags(Qt::FramelessWindowHint);
    host->resize(size);
    QPalette white = host->palette();
    white.setColor(QPalette::Window, Qt::white);
    host->setPalette(white);
    host->setAutoFillBackground(true);
    return host;
}

QImage shot(QWidget &host, const QRect &part = QRect())
{
    host.show();
    if (!QTest::qWaitForWindowExposed(&host))
        return {};
    return host.grab(part.isValid() ? part : host.rect()).toImage();
}

QImage checkBox(bool checked, bool hovered)
{
    auto host = scene({220, 44});
    auto *box = new CheckBoxLabel(host.get());
    box->setText(QStringLiteral("Remember me"));
    box->setChecked(checked);
    box->setCornerRadius(cornerRadius);
    box->setGeometry(10, 6, 200, 32);
    if (hovered)
        enter(box->box());
    return shot(*host);
}

QImage dark(QWidget *widget, int margin)
{
    QImage image(widget->size() + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32);
    image.fill(QColor(0x26, 0x26, 0x26));
    widget->render(&image, QPoint(margin, margin));
    return image;
}

QList<Cell> cells()
{
    QList<Cell> list;
    list << Cell {"CheckBoxLabel",
                  [] {
                      return checkBox(false, false);
                  }}
         << Cell {"CheckBoxLabel checked",
                  [] {
                      return checkBox(true, false);
                  }}
         << Cell {"CheckBoxLabel hover", [] {
                      return checkBox(true, true);
                  }};

    list << Cell {"SmoothScrollBar in ScrollArea", [] {
                      auto host = scene({220, 150});
                      auto *area = new ScrollArea(host.get());
                      area->setVerticalScrollBar(new SmoothScrollBar(area, Qt::Vertical));
                      auto *content = new QLabel;
                      QStringList lines;
                      for (int i = 1; i <= 30; ++i)
                          lines << QStringLiteral("Comment line %1").arg(i);
                      content->setText(lines.join(QLatin1Char('\n')));
                      area->setWidget(content);
                      area->setGeometry(0, 0, 220, 150);
                      area->verticalScrollBar()->setValue(120);
                      return shot(*host);
                  }};

    list << Cell {
        "StyledWidget", [] {
            auto host = scene({220, 80});
            auto *panel = new StyledWidget(host.get());
            panel->setObjectName(QStringLiteral("panel"));
            panel->setStyleSheet(
                QStringLiteral("#panel { background: #ececec; border-radius: %1px; }").arg(px8));
            panel->setGeometry(10, 10, 200, 60);
            return shot(*host);
        }};

    list << Cell {"InnerShadowWidget", [] {
                      auto host = scene({220, 120});
                      auto *panel = new InnerShadowWidget(host.get());
                      panel->setGeometry(10, 10, 200, 100);
                      auto *layout = new QVBoxLayout(panel);
                      layout->addWidget(new QLabel(QStringLiteral("Inner shadow")));
                      host->show();
                      panel->createShadows();
                      return shot(*host);
                  }};

    list << Cell {"DialogModalWindow", [] {
                      auto host = scene({460, 300});
                      auto *below
                          = new QLabel(QStringLiteral("The window under the dialog"), host.get());
                      below->move(20, 20);
                      auto *dialog = new DialogModalWindow(host.get());
                      dialog->setCaption(QStringLiteral("Delete the screenshot?"));
                      dialog->setText(QStringLiteral("It is removed from the gallery."));
                      dialog->setCheckBoxText(QStringLiteral("Do not ask again"));
                      dialog->setButtonTexts(QStringLiteral("Cancel"), QStringLiteral("Delete"));
                      dialog->show();
                      return shot(*host);
                  }};

    list << Cell {
        "ToolTip beside a row", [] {
            auto host = scene({420, 120});
            QStandardItemModel model;
            for (const QString &name : {QStringLiteral("Website"), QStringLiteral("Mobile app")}) {
                auto *item = new QStandardItem(name);
                item->setToolTip(name + QStringLiteral(": 12 tasks"));
                model.appendRow(item);
            }
            auto *view = new QListView(host.get());
            view->setModel(&model);
            view->setGeometry(10, 20, 180, 90);
            ToolTip tip(host.get());
            view->viewport()->installEventFilter(&tip);
            host->show();
            if (!QTest::qWaitForWindowExposed(host.get()))
                return QImage();
            const QPoint at = view->visualRect(model.index(1, 0)).center();
            QHelpEvent event(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
            QApplication::sendEvent(view->viewport(), &event);
            return shot(*host);
        }};

    list << Cell {"SendButtonToolTip", [] {
                      auto host = scene({300, 150});
                      auto *button = new QPushButton(QStringLiteral("Send"), host.get());
                      button->setGeometry(180, 100, 100, 36);
                      SendButtonToolTip tip(host.get(), button);
                      button->installEventFilter(&tip);
                      host->show();
                      if (!QTest::qWaitForWindowExposed(host.get()))
                          return QImage();
                      QHelpEvent event(QEvent::ToolTip, QPoint(5, 5),
                                       button->mapToGlobal(QPoint(5, 5)));
                      QApplication::sendEvent(button, &event);
                      enter(tip.enterOption());
                      return shot(*host);
                  }};

    for (int gone = 0; gone < 3; ++gone)
        list << Cell {gone == 2 ? QStringLiteral("CountdownWidget, 1 bar")
                                : QStringLiteral("CountdownWidget, %1 bars").arg(3 - gone),
                      [gone] {
                          ManualClock clock;
                          CountdownWidget countdown;
                          countdown.setClock(&clock);
                          countdown.setDuration(400);
                          countdown.startCountdown();
                          clock.advance(100 * gone);
                          return dark(&countdown, px5);
                      }};

    for (bool withCountdown : {false, true})
        list << Cell {
            withCountdown ? "AnimatedLabel with countdown" : "AnimatedLabel", [withCountdown] {
                ManualClock clock;
                auto host = scene(QSize(800, 120));
                auto *caption = new AnimatedLabel(host.get());
                caption->setClock(&clock);
                caption->hide();
                caption->setText(withCountdown ? QStringLiteral("Press Esc again to close")
                                               : QStringLiteral("Select an area"));
                caption->setTimings(0, withCountdown ? 750 : -1, 0, withCountdown);
                caption->prepareAnimation(QGuiApplication::primaryScreen());
                caption->start();
                clock.advance(200); // one bar gone
                const QRect part = caption->geometry().adjusted(-6, -6, 6, 6);
                QImage image = shot(*host, part);
                delete caption; // before the clock it runs on
                return image;
            }};

    return list;
}

} // namespace

class TestWidgetsContactSheet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        setUpInterface();
        qApp->setStyleSheet(appStyleSheet);
    }
    void everyWidgetInItsStates();
};

void TestWidgetsContactSheet::everyWidgetInItsStates()
{
    QVector<QPair<QString, QImage>> shots;
    for (const Cell &cell : cells()) {
        const QImage image = cell.shoot();
        QVERIFY2(!image.isNull(), qPrintable(cell.name));
        // Something is drawn: not one flat colour.
        const QImage flat = image.convertToFormat(QImage::Format_ARGB32);
        bool drawn = false;
        for (int y = 0; y < flat.height() && !drawn; ++y)
            for (int x = 0; x < flat.width() && !drawn; ++x)
                drawn = flat.pixel(x, y) != flat.pixel(0, 0);
        QVERIFY2(drawn, qPrintable(cell.name));
        shots.append({cell.name, image});
    }
    const QImage sheet = contactSheet(shots, 4, QSize(480, 340));
    keepArtefact(sheet, QStringLiteral("widgets-contact-sheet"));
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestWidgetsContactSheet test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_widgetscontactsheet.moc"
