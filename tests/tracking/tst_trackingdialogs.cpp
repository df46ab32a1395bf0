#include "platform/widgets/roundprogressbar.h"
#include "tracking/idledialog.h"
#include "tracking/screenshotagreementform.h"
#include "widgets/uimetrics.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTranslator>

namespace {

// A translation that marks every text of the two forms' contexts.
class MarkingTranslator : public QTranslator
{
public:
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        const QByteArray name(context);
        if (name != "IdleDialog" && name != "ScreenshotAgreementForm")
            return QString();
        return QStringLiteral("<%1>").arg(QString::fromUtf8(sourceText));
    }
    bool isEmpty() const override { return false; }
};

template<typename T> T *child(QWidget &parent, const char *name)
{
    T *found = parent.findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qWarning("no child %s", name);
    return found;
}

QTimer *countdownTimer(IdleDialog &dialog)
{
    return dialog.findChild<QTimer *>();
}

// One step of the countdown, as if a second had passed.
void tick(IdleDialog &dialog, int times = 1)
{
    for (int i = 0; i < times; ++i)
        QMetaObject::invokeMethod(countdownTimer(dialog), "timeout");
}

// Shows the widget offscreen and keeps a picture of it beside the tests'
// other artefacts; returns the picture.
QImage keepPicture(QWidget &widget, const QString &name)
{
    widget.show();
    QApplication::processEvents();
    const QImage picture = widget.grab().toImage();
    const QString folder = QStringLiteral(TAVO_BINARY_DIR "/test-artefacts");
    QDir().mkpath(folder);
    if (!picture.save(folder + QLatin1Char('/') + name))
        qWarning("could not save %s", qPrintable(name));
    return picture;
}

} // namespace

class TestTrackingDialogs : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void idleDialogForm_data();
    void idleDialogForm();
    void countdownRejectsAtSixty();
    void answers_data();
    void answers();
    void otherKeysKeepTheQuestion();
    void agreementForm();
    void agreementButtons();
    void languageChange();
    void pictures();
};

void TestTrackingDialogs::cleanup()
{
    baseFontPixelSize = 15;
    buildUiMetrics(100);
}

void TestTrackingDialogs::idleDialogForm_data()
{
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("buttonWidth");
    QTest::addColumn<int>("barSide");
    QTest::addColumn<int>("penWidth");
    QTest::newRow("base font 15") << 15 << 70 << 80 << 10;
    QTest::newRow("base font 21") << 21 << 98 << 112 << 14;
    QTest::newRow("base font 13") << 13 << 61 << 69 << 9;
}

void TestTrackingDialogs::idleDialogForm()
{
    QFETCH(int, base);
    QFETCH(int, buttonWidth);
    QFETCH(int, barSide);
    QFETCH(int, penWidth);
    baseFontPixelSize = base;
    buildUiMetrics(100);

    IdleDialog dialog;
    QCOMPARE(dialog.size(), QSize(349, 183));
    QCOMPARE(dialog.windowTitle(), QString("Idle"));
    QVERIFY(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
    QVERIFY(!appStyleSheet.isEmpty());
    QCOMPARE(dialog.styleSheet(), appStyleSheet);
    QVERIFY(!dialog.isModal());

    auto *label = child<QLabel>(dialog, "label");
    QVERIFY(label);
    QCOMPARE(label->text(), QString("Are you working?"));
    QCOMPARE(label->alignment(), Qt::AlignCenter);
    const QList<QPair<const char *, QString>> buttons {{"yesButton", "Yes"}, {"noButton", "No"}};
    for (const auto &[name, text] : buttons) {
        auto *button = child<QPushButton>(dialog, name);
        QVERIFY(button);
        QCOMPARE(button->text(), text);
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(button->minimumWidth(), buttonWidth);
    }

    auto *bar = child<RoundProgressBar>(dialog, "roundBar");
    QVERIFY(bar);
    QCOMPARE(bar->minimum(), 0.0);
    QCOMPARE(bar->maximum(), 60.0);
    QCOMPARE(bar->value(), 0.0);
    QCOMPARE(bar->text(), QString("0"));
    QCOMPARE(bar->minimumSize(), QSize(barSide, barSide));
    QCOMPARE(bar->maximumSize(), QSize(barSide, barSide));
    QCOMPARE(bar->outlinePenWidth(), double(penWidth));
    QCOMPARE(bar->dataPenWidth(), double(penWidth));
    QCOMPARE(bar->styleSheet(), QString("background-color: white"));
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        QCOMPARE(bar->palette().color(group, QPalette::Window), QColor(Qt::white));
        QCOMPARE(bar->palette().color(group, QPalette::Base), QColor(Qt::white));
        QCOMPARE(bar->palette().color(group, QPalette::Highlight), QColor("#2567c0"));
    }

    QTimer *timer = countdownTimer(dialog);
    QVERIFY(timer);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 1000);
}

void TestTrackingDialogs::countdownRejectsAtSixty()
{
    IdleDialog dialog;
    dialog.show();
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    auto *bar = child<RoundProgressBar>(dialog, "roundBar");

    tick(dialog, 59);
    QCOMPARE(bar->value(), 59.0);
    QCOMPARE(bar->text(), QString("59"));
    QVERIFY(dialog.isVisible());
    QCOMPARE(rejected.count(), 0);
    QVERIFY(countdownTimer(dialog)->isActive());

    tick(dialog);
    QCOMPARE(bar->value(), 60.0);
    QCOMPARE(rejected.count(), 1);
    QCOMPARE(accepted.count(), 0);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
    QVERIFY(!countdownTimer(dialog)->isActive());
}

void TestTrackingDialogs::answers_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    QTest::newRow("Yes") << "yes" << int(QDialog::Accepted);
    QTest::newRow("No") << "no" << int(QDialog::Rejected);
    QTest::newRow("Escape keeps working") << "escape" << int(QDialog::Accepted);
    QTest::newRow("closing the window keeps working") << "close" << int(QDialog::Accepted);
}

void TestTrackingDialogs::answers()
{
    QFETCH(QString, how);
    QFETCH(int, result);
    IdleDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QSignalSpy finished(&dialog, &QDialog::finished);
    tick(dialog, 30);

    if (how == "yes")
        QTest::mouseClick(child<QPushButton>(dialog, "yesButton"), Qt::LeftButton);
    else if (how == "no")
        QTest::mouseClick(child<QPushButton>(dialog, "noButton"), Qt::LeftButton);
    else if (how == "escape")
        QTest::keyClick(&dialog, Qt::Key_Escape);
    else
        QVERIFY(dialog.close());

    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toInt(), result);
    QVERIFY(!dialog.isVisible());
    // The answer stands: the count does not go on to overturn it.
    QVERIFY(!countdownTimer(dialog)->isActive());
    QCOMPARE(child<RoundProgressBar>(dialog, "roundBar")->value(), 30.0);
}

void TestTrackingDialogs::otherKeysKeepTheQuestion()
{
    IdleDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QSignalSpy finished(&dialog, &QDialog::finished);
    for (const Qt::Key key : {Qt::Key_A, Qt::Key_Space, Qt::Key_F1, Qt::Key_Left})
        QTest::keyClick(&dialog, key);
    QCOMPARE(finished.count(), 0);
    QVERIFY(dialog.isVisible());
    QVERIFY(countdownTimer(dialog)->isActive());
}

void TestTrackingDialogs::agreementForm()
{
    ScreenshotAgreementForm form;
    QCOMPARE(form.size(), QSize(512, 343));
    QCOMPARE(form.windowTitle(), QString("Form"));
    QCOMPARE(form.styleSheet(), QString(" QPushButton#noAgreeButton{ background: red }"));
    auto *label = child<QLabel>(form, "label");
    QVERIFY(label);
    QCOMPARE(label->text(),
             QString("Please note that Tavo randomly takes fullscreen \n"
                     "screenshots or short videos while you are working.\n\n"
                     "You will be able to delete any screenshot later.\n\n"
                     "Tavo doesn't make screenshots while the timer is off."));
    QCOMPARE(label->alignment(), Qt::AlignCenter);
    const QList<QPair<const char *, QString>> buttons {{"noAgreeButton", "I don't agree"},
                                                       {"agreeButton", "I agree, start the timer"}};
    for (const auto &[name, text] : buttons) {
        auto *button = child<QPushButton>(form, name);
        QVERIFY(button);
        QCOMPARE(button->text(), text);
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
    }
}

void TestTrackingDialogs::agreementButtons()
{
    ScreenshotAgreementForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QSignalSpy agree(&form, &ScreenshotAgreementForm::agree);
    QSignalSpy noAgree(&form, &ScreenshotAgreementForm::noAgree);
    QTest::mouseClick(child<QPushButton>(form, "agreeButton"), Qt::LeftButton);
    QCOMPARE(agree.count(), 1);
    QCOMPARE(noAgree.count(), 0);
    QTest::mouseClick(child<QPushButton>(form, "noAgreeButton"), Qt::LeftButton);
    QCOMPARE(agree.count(), 1);
    QCOMPARE(noAgree.count(), 1);
}

void TestTrackingDialogs::languageChange()
{
    IdleDialog dialog;
    ScreenshotAgreementForm form;
    dialog.show();
    form.show();
    MarkingTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    QApplication::processEvents();
    QCOMPARE(dialog.windowTitle(), QString("<Idle>"));
    QCOMPARE(child<QLabel>(dialog, "label")->text(), QString("<Are you working?>"));
    QCOMPARE(child<QPushButton>(dialog, "yesButton")->text(), QString("<Yes>"));
    QCOMPARE(child<QPushButton>(dialog, "noButton")->text(), QString("<No>"));
    QCOMPARE(form.windowTitle(), QString("<Form>"));
    QVERIFY(child<QLabel>(form, "label")->text().startsWith("<Please note"));
    QCOMPARE(child<QPushButton>(form, "agreeButton")->text(),
             QString("<I agree, start the timer>"));
    // A language change does not touch the count.
    QVERIFY(dialog.isVisible());
    QVERIFY(countdownTimer(dialog)->isActive());

    QVERIFY(QCoreApplication::removeTranslator(&translator));
    QApplication::processEvents();
    QCOMPARE(dialog.windowTitle(), QString("Idle"));
    QCOMPARE(child<QPushButton>(form, "noAgreeButton")->text(), QString("I don't agree"));
}

void TestTrackingDialogs::pictures()
{
    IdleDialog dialog;
    tick(dialog, 15);
    const QImage idle = keepPicture(dialog, QStringLiteral("idledialog.png"));
    QVERIFY(!idle.isNull());
    // A quarter of the count is on the bar: the arc is at half past one, not
    // at half past seven.
    auto *bar = child<RoundProgressBar>(dialog, "roundBar");
    const QPoint centre = bar->mapTo(&dialog, bar->rect().center());
    const int reach = bar->width() / 2 - bar->dataPenWidth() / 2 - 1;
    const int diagonal = int(reach * 0.7071);
    const QColor blue("#2567c0");
    QCOMPARE(idle.pixelColor(centre + QPoint(diagonal, -diagonal)), blue);
    QCOMPARE(idle.pixelColor(centre + QPoint(-diagonal, diagonal)), QColor(Qt::white));

    ScreenshotAgreementForm form;
    const QImage agreement = keepPicture(form, QStringLiteral("screenshotagreementform.png"));
    QVERIFY(!agreement.isNull());
    // The "I don't agree" button is red (shaded by the style): most of it.
    const QRect noAgree = child<QPushButton>(form, "noAgreeButton")->geometry();
    int red = 0;
    for (int y = noAgree.top(); y <= noAgree.bottom(); ++y)
        for (int x = noAgree.left(); x <= noAgree.right(); ++x)
            red += agreement.pixelColor(x, y).hue() == 0
                && agreement.pixelColor(x, y).saturation() > 100;
    QVERIFY2(red * 2 > noAgree.width() * noAgree.height(), qPrintable(QString::number(red)));
}

QTEST_MAIN(TestTrackingDialogs)
#include "tst_trackingdialogs.moc"
