// Renders every small control of the toolkit in each of its states onto one
// sheet, kept as the artefact "artefacts/tst_controlscontactsheet/
// controls-contact-sheet.png", to look at them side by side.

#include "widgetfixtures.h"

#include "comments/syncbutton.h"
#include "widgets/buttonlabel.h"
#include "widgets/clickablelabel.h"
#include "widgets/clickablewidget.h"
#include "widgets/elidedlabel.h"
#include "widgets/elidedlabel2.h"
#include "widgets/fontellobutton.h"
#include "widgets/linklabel.h"
#include "widgets/notificationlabel.h"
#include "widgets/uimetrics.h"

#include <QAbstractEventDispatcher>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPainter>

#include <functional>

using namespace WidgetFixtures;

namespace {

struct Cell
{
    QString name;
    QWidget *widget;
    std::function<void()> state; // puts the control in its state before the shot
};

const QColor accent(0x38, 0x6a, 0xb3);

} // namespace

class TestControlsContactSheet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyControlInEachState();

private:
    QList<Cell> cells(QWidget *host);
};

void TestControlsContactSheet::initTestCase()
{
    for (const char *file : {":/assets/fonts/tavo-font.ttf", ":/assets/fonts/OpenSans-Regular.ttf"})
        QVERIFY2(QFontDatabase::addApplicationFont(QString::fromLatin1(file)) >= 0, file);
    QFont font(QStringLiteral("Open Sans"));
    font.setPixelSize(15);
    QApplication::setFont(font);
    baseFontPixelSize = 15;
    buildUiMetrics(100);
}

QList<Cell> TestControlsContactSheet::cells(QWidget *host)
{
    QList<Cell> list;
    auto add = [&](const QString &name, QWidget *widget, std::function<void()> state = {}) {
        widget->setParent(host);
        list << Cell {name, widget, std::move(state)};
    };
    auto textButton = [](const QString &text) {
        auto *label = new ClickableLabel;
        label->setText(text);
        label->setFixedSize(120, 36);
        label->setTextColor(accent);
        label->setHoverTextColor(Qt::black);
        label->setRadius(cornerRadius);
        return label;
    };
    ClickableLabel *normal = textButton("Projects");
    add("ClickableLabel", normal);
    ClickableLabel *hovered = textButton("Projects");
    add("ClickableLabel hover", hovered, [hovered] { enter(hovered); });
    ClickableLabel *disabled = textButton("Projects");
    disabled->setEnabled(false);
    add("ClickableLabel disabled", disabled);
    ClickableLabel *left = textButton("Tasks");
    left->setBackgroundColor(panelColor);
    left->setBorderRadius(5, px10);
    add("ClickableLabel left corners", left);

    auto glyphButton = [] {
        auto *label = new ClickableLabel;
        label->applyDefaultFont();
        label->setText(QString(QChar(0xf00d)));
        label->setFixedSize(40, 40);
        label->setHoverBackgroundColor(hoverColor);
        label->setRadius(20);
        return label;
    };
    add("glyph", glyphButton());
    ClickableLabel *glyphHover = glyphButton();
    add("glyph hover", glyphHover, [glyphHover] { enter(glyphHover); });

    auto iconButton = [] {
        auto *label = new ClickableLabel;
        QPixmap source(14, 14);
        source.fill(accent);
        label->setIcon(source, avatarSize);
        label->setFixedSize(avatarButtonSize);
        return label;
    };
    add("icon", iconButton());
    ClickableLabel *iconHover = iconButton();
    add("icon hover", iconHover, [iconHover] { enter(iconHover); });

    auto *elided = new ClickableLabel;
    elided->setElideEnabled(true);
    elided->setTextColor(Qt::black);
    elided->setText("Write the release notes for the desktop program and send them round");
    elided->setFixedSize(150, 40);
    add("ClickableLabel elided", elided);

    auto *elided2 = new ElidedLabel2;
    elided2->setElideEnabled(true);
    elided2->setText("A long task title that needs three lines or more at this width");
    elided2->setFixedSize(150, 42);
    add("ElidedLabel2, two lines", elided2);

    auto *link = new LinkLabel;
    link->setText("Sign up");
    add("LinkLabel", link);
    auto *linkHover = new LinkLabel;
    linkHover->setText("Sign up");
    add("LinkLabel hover", linkHover, [linkHover] { enter(linkHover); });
    auto *linkDisabled = new LinkLabel;
    linkDisabled->setText("Sign up");
    linkDisabled->setEnabled(false);
    add("LinkLabel disabled, entered", linkDisabled, [linkDisabled] { enter(linkDisabled); });

    auto signIn = [] {
        auto *button = new ButtonLabel;
        button->setText("Sign in");
        button->setFixedSize(160, 40);
        return button;
    };
    add("ButtonLabel", signIn());
    ButtonLabel *signInHover = signIn();
    add("ButtonLabel hover", signInHover, [signInHover] { enter(signInHover); });
    ButtonLabel *busy = signIn();
    add("ButtonLabel busy", busy, [busy] {
        busy->startSpinner();
        QTest::qWait(200);
    });

    auto *reply = new ElidedLabel;
    reply->setText("Re: could you look at the screenshots from this morning?");
    reply->setFixedWidth(170);
    add("ElidedLabel", reply);
    auto *replyFits = new ElidedLabel;
    replyFits->setText("Short reply");
    replyFits->setFixedWidth(170);
    add("ElidedLabel fits", replyFits);

    add("SyncButton", new SyncButton);
    auto *syncHover = new SyncButton;
    add("SyncButton hover", syncHover, [syncHover] { enter(syncHover); });
    auto *syncTurning = new SyncButton;
    add("SyncButton turning", syncTurning, [syncTurning] {
        syncTurning->enterAnimation();
        QTest::qWait(170);
    });

    add("Fontello circle",
        new FontelloButton(Fontello::Reply, roundButtonSize.width(), nullptr, false, accent,
                           hoverColor, accent));
    auto *fontelloHover = new FontelloButton(Fontello::Send, roundButtonSize.width(), nullptr,
                                             false, Qt::white, accentHoverColor, Qt::white);
    fontelloHover->setBgColor(accent);
    add("Fontello hover (send)", fontelloHover, [fontelloHover] {
        QTest::mouseMove(fontelloHover, fontelloHover->rect().center());
        QTest::qWait(20);
    });
    auto *squareTop = new FontelloButton(Fontello::Microphone, 36, nullptr, true, Qt::black,
                                         hoverColor, accent);
    squareTop->setBgColor(panelColor);
    squareTop->setBorder(1, px8);
    add("Fontello top-left corner", squareTop);
    add("Fontello bordered",
        new FontelloButton(Fontello::Trash, 32, px16, cornerRadius, 1, nullptr, borderColor,
                           Qt::white, Qt::black, hoverColor, accent));
    auto *turned = new FontelloButton(Fontello::ArrowRight, 32, nullptr, true, Qt::black,
                                      hoverColor, accent);
    turned->setRotate(90);
    add("Fontello turned 90", turned);

    for (int count : {3, 42, 120}) {
        auto *badge = new NotificationLabel(px20, warningColor, Qt::white);
        badge->setCount(count);
        add(QString("NotificationLabel %1").arg(count), badge);
    }

    auto panel = [](const QString &text) {
        auto *widget = new ClickableWidget;
        widget->setFixedSize(170, 44);
        auto *layout = new QHBoxLayout(widget);
        layout->addWidget(new QLabel(text));
        return widget;
    };
    add("ClickableWidget", panel("Current task"));
    ClickableWidget *panelHover = panel("Current task");
    add("ClickableWidget hover", panelHover, [panelHover] { enter(panelHover); });
    ClickableWidget *panelRound = panel("Current task");
    panelRound->setBackgroundColor(panelColor);
    panelRound->setBorderRadius(15, px8);
    add("ClickableWidget rounded", panelRound);
    return list;
}

void TestControlsContactSheet::everyControlInEachState()
{
    QWidget host;
    host.resize(1200, 900);
    QPalette white = host.palette();
    white.setColor(QPalette::Window, Qt::white);
    host.setPalette(white);
    host.setAutoFillBackground(true);
    const QList<Cell> list = cells(&host);
    int x = 0, y = 0, rowHeight = 0;
    for (const Cell &cell : list) {
        cell.widget->adjustSize();
        if (x + cell.widget->width() > host.width()) {
            x = 0;
            y += rowHeight + 10;
            rowHeight = 0;
        }
        cell.widget->move(x, y);
        x += cell.widget->width() + 10;
        rowHeight = qMax(rowHeight, cell.widget->height());
    }
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    QVector<QPair<QString, QImage>> shots;
    for (const Cell &cell : list) {
        if (cell.state)
            cell.state();
        // Taken from the host, so the control paints over what lies below it
        // as it does in a window.
        const QPixmap shot = host.grab(cell.widget->geometry());
        QVERIFY2(!shot.isNull(), qPrintable(cell.name));
        shots.append({cell.name, shot.toImage()});
    }
    const QImage sheet = contactSheet(shots, 4, QSize(250, 100));
    keepArtefact(sheet, "controls-contact-sheet");

    // After the shots, stop what turns: no control keeps a timer running.
    for (const Cell &cell : list) {
        if (auto *sync = qobject_cast<SyncButton *>(cell.widget))
            sync->stopAnimation();
        if (auto *button = qobject_cast<ButtonLabel *>(cell.widget))
            button->stopSpinner();
    }
    for (QWidget *widget : host.findChildren<QWidget *>())
        QVERIFY2(QAbstractEventDispatcher::instance()->registeredTimers(widget).isEmpty(),
                 widget->metaObject()->className());
}

QTEST_MAIN(TestControlsContactSheet)
#include "tst_controlscontactsheet.moc"
