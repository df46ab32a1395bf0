// The recording tool bar offscreen: the microphone list from an injected
// device list (made when the bar is first needed), the two faces, the
// width, and the countdown of the start button on a clock the test moves.

#include "../widgets/manualclock.h"
#include "../widgets/paintfixtures.h"
#include "artefacts.h"

#include "capture_frame/recordsbuttonmenu.h"
#include "capture_frame/startrecordbutton.h"
#include "core/globals.h"
#include "core/settings.h"
#include "pickers/droplist.h"
#include "widgets/fontello.h"

#include <QLayout>
#include <QListView>
#include <QSignalSpy>
#include <QtTest>

using namespace PaintFixtures;
using Device = RecordsButtonMenu::Device;
using Devices = QPair<Device, QList<Device>>;
Q_DECLARE_METATYPE(Devices)

namespace {

QStringList displayNames()
{
    QStringList names;
    for (const RecordsButtonMenu::Entry &entry : RecordsButtonMenu::microphoneEntries())
        names << entry.first;
    return names;
}

// A shown start button on a clock the test moves.
struct Countdown
{
    ManualClock clock;
    QWidget frame;
    StartRecordButton button {&frame};

    Countdown()
    {
        button.setClock(&clock);
        frame.show();
    }
};

} // namespace

class TestRecordsButtonMenu : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        useMetrics(15);
        registerFonts();
    }
    void init()
    {
        Settings *settings = Globals::instance().settings();
        settings->setUseAudioDevice(false);
        settings->setLastAudioDevice(QString());
        settings->setSkipVideoTimer(0);
    }

    void microphoneList_data();
    void microphoneList();
    void choosingAMicrophone();
    void listedWhenFirstNeeded_data();
    void listedWhenFirstNeeded();
    void faces();
    void fitWidth();
    void countdownLasts_data();
    void countdownLasts();
    void clickDuringCountdown();
    void changeDuringCountdown();
    void hiddenStartButton();
    void countdownChoices();
};

void TestRecordsButtonMenu::microphoneList_data()
{
    QTest::addColumn<Devices>("devices");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("stored");
    const Device usb {"alsa_input.usb  Mic   Pro", true};
    const Device builtIn {"alsa_input.pci Built-in", true};
    const Device monitor {"alsa_output.monitor", false};
    QTest::newRow("none") << Devices {{}, {}} << QStringList {"Do not record audio"}
                          << QStringList {""};
    QTest::newRow("the default first, once, simplified")
        << Devices {usb, {builtIn, usb, monitor}}
        << QStringList {"Do not record audio", "alsa_input.usb Mic Pro", "alsa_input.pci Built-in"}
        << QStringList {"", usb.name, builtIn.name};
    QTest::newRow("a default that cannot record")
        << Devices {monitor, {monitor, builtIn, builtIn}}
        << QStringList {"Do not record audio", "alsa_input.pci Built-in"}
        << QStringList {"", builtIn.name};
}

void TestRecordsButtonMenu::microphoneList()
{
    QFETCH(Devices, devices);
    QFETCH(QStringList, names);
    QFETCH(QStringList, stored);
    QWidget frame;
    RecordsButtonMenu bar(&frame, [devices] { return devices; });
    emit bar.changeButtons(true); // a recording capture begins
    QCOMPARE(displayNames(), names);
    QStringList exact;
    for (const RecordsButtonMenu::Entry &entry : RecordsButtonMenu::microphoneEntries())
        exact << entry.second;
    QCOMPARE(exact, stored);
    QCOMPARE(bar.microphonePopup()->listView()->model()->rowCount(), names.size());
}

void TestRecordsButtonMenu::choosingAMicrophone()
{
    const Device usb {"usb  Mic", true};
    Settings *settings = Globals::instance().settings();
    settings->setLastAudioDevice(QStringLiteral("kept"));
    QWidget frame;
    RecordsButtonMenu bar(&frame, [usb] { return Devices {usb, {usb}}; });
    emit bar.changeButtons(true);
    RecordButton *mic = bar.microphoneButton();
    QCOMPARE(int(mic->glyph()), Fontello::MicrophoneOff & 0xffff);
    QVERIFY(mic->isCheckable() && mic->isChecked());

    emit bar.microphonePopup()->currentIndexChanged(1);
    QVERIFY(settings->useAudioDevice());
    QCOMPARE(settings->lastAudioDevice(), usb.name); // exact, not simplified
    QCOMPARE(int(mic->glyph()), Fontello::Microphone & 0xffff);
    QVERIFY(!mic->isCheckable());

    emit bar.microphonePopup()->currentIndexChanged(0);
    QVERIFY(!settings->useAudioDevice());
    QCOMPARE(settings->lastAudioDevice(), usb.name); // the device is kept
    QCOMPARE(int(mic->glyph()), Fontello::MicrophoneOff & 0xffff);

    emit bar.microphonePopup()->currentIndexChanged(5); // past the end
    QVERIFY(!settings->useAudioDevice());
}

void TestRecordsButtonMenu::listedWhenFirstNeeded_data()
{
    QTest::addColumn<bool>("byClick");
    QTest::addColumn<QString>("stored");
    QTest::newRow("a capture begins, the stored microphone gone") << false << "unplugged";
    QTest::newRow("a click, the stored microphone gone") << true << "unplugged";
    QTest::newRow("a click, the stored microphone there") << true << "usb  Mic";
}

// Building the bar lists nothing (listing loads the sound library). The
// first capture or click lists and gives the button the look of the
// choice; a stored microphone that is gone is then stored as not used.
void TestRecordsButtonMenu::listedWhenFirstNeeded()
{
    QFETCH(bool, byClick);
    QFETCH(QString, stored);
    const Device usb {"usb  Mic", true};
    const bool there = stored == usb.name;
    Settings *settings = Globals::instance().settings();
    settings->setUseAudioDevice(true);
    settings->setLastAudioDevice(stored);
    int listings = 0;
    QWidget frame;
    frame.resize(800, 200);
    RecordsButtonMenu bar(&frame, [&listings, usb] {
        ++listings;
        return Devices {{"other", true}, {usb}};
    });
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QCOMPARE(listings, 0);
    QVERIFY(settings->useAudioDevice());

    if (byClick)
        QTest::mouseClick(bar.microphoneButton(), Qt::LeftButton);
    else
        emit bar.changeButtons(true);
    QCOMPARE(listings, 1);
    QCOMPARE(settings->useAudioDevice(), there);
    QCOMPARE(settings->lastAudioDevice(), stored);
    QCOMPARE(displayNames(), (QStringList {"Do not record audio", "other", "usb Mic"}));
    QCOMPARE(bar.microphonePopup()->listView()->model()->rowCount(), 3);
    QCOMPARE(bar.microphonePopup()->listView()->currentIndex().row(), there ? 2 : 0);
    QCOMPARE(bar.microphonePopup()->isVisible(), byClick);
    RecordButton *mic = bar.microphoneButton();
    QCOMPARE(int(mic->glyph()), (there ? Fontello::Microphone : Fontello::MicrophoneOff) & 0xffff);
    QCOMPARE(mic->isCheckable(), !there);
    QCOMPARE(mic->isChecked(), !there);
}

void TestRecordsButtonMenu::faces()
{
    QWidget frame;
    frame.resize(800, 200);
    RecordsButtonMenu bar(&frame, [] { return Devices {{}, {}}; });
    frame.show();
    QStringList hints;
    connect(&bar, &RecordsButtonMenu::showHint, this, [&](const QString &h) { hints << h; });
    QEvent enter(QEvent::Enter);
    for (QWidget *button :
         {static_cast<QWidget *>(bar.microphoneButton()),
          static_cast<QWidget *>(bar.countdownButton()),
          static_cast<QWidget *>(bar.galleryButton()), static_cast<QWidget *>(bar.startButton()),
          static_cast<QWidget *>(bar.closeButton())})
        QApplication::sendEvent(button, &enter);
    QCOMPARE(hints,
             (QStringList {"Select Microphone", "Set Countdown", "Open Gallery",
                           "Start Record"})); // Close has none
    emit bar.changeButtons(true);
    QVERIFY(!bar.closeButton()->isVisibleTo(&bar));
    QVERIFY(bar.startButton()->isVisibleTo(&bar));
    bar.grab().save(artefactPath("tst_recordsbuttonmenu", "preparing.png"));
    // The microphone list open when the recording starts closes.
    QTest::mouseClick(bar.microphoneButton(), Qt::LeftButton);
    QVERIFY(bar.microphonePopup()->isVisible());
    emit bar.changeButtons(false);
    QVERIFY(!bar.microphonePopup()->isVisible());
    for (QWidget *button :
         {static_cast<QWidget *>(bar.microphoneButton()),
          static_cast<QWidget *>(bar.countdownButton()),
          static_cast<QWidget *>(bar.galleryButton()), static_cast<QWidget *>(bar.startButton())})
        QVERIFY(!button->isVisibleTo(&bar));
    QVERIFY(bar.closeButton()->isVisibleTo(&bar));
    QSignalSpy selected(&bar, &RecordsButtonMenu::modeSelected);
    QTest::mouseClick(bar.closeButton(), Qt::LeftButton);
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.first().first().toInt(), 3);
    emit bar.changeButtons(true);
    QTest::mouseClick(bar.galleryButton(), Qt::LeftButton);
    QCOMPARE(selected.last().first().toInt(), 2);
}

void TestRecordsButtonMenu::fitWidth()
{
    QWidget frame;
    RecordsButtonMenu bar(&frame, [] { return Devices {{}, {}}; });
    const int preferred = bar.layout()->sizeHint().width();
    bar.fitWidth(preferred + 300);
    QCOMPARE(bar.width(), preferred + 300);
    frame.resize(1000, 200);
    frame.show();
    QTest::qWait(0);
    // The gap takes the room: Close sits at the right end.
    QCOMPARE(bar.closeButton()->geometry().right(), bar.width() - 1);
    bar.fitWidth(bar.width());
    QCOMPARE(bar.width(), preferred + 300);
    bar.fitWidth(10);
    QCOMPARE(bar.width(), preferred);
}

void TestRecordsButtonMenu::countdownLasts_data()
{
    QTest::addColumn<double>("seconds");
    QTest::newRow("0.5 s") << 0.5;
    QTest::newRow("1 s") << 1.0;
    QTest::newRow("2 s") << 2.0;
    QTest::newRow("3 s") << 3.0;
}

void TestRecordsButtonMenu::countdownLasts()
{
    QFETCH(double, seconds);
    Countdown countdown;
    ManualClock &clock = countdown.clock;
    StartRecordButton &button = countdown.button;
    button.changeInterval(seconds);
    QSignalSpy started(&button, &StartRecordButton::timerStarted);
    QSignalSpy record(&button, &StartRecordButton::startRecord);
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(started.count(), 1);
    const qint64 length = qRound64(seconds * 1000);
    clock.advance(length / 2);
    // Half the time gone: half the disc is left, from twelve o'clock
    // clockwise to six: the right half.
    QVERIFY(qAbs(button.angle() - 180) <= 360 * StartRecordButton::kFrameMs / length + 1);
    const QImage half = button.grab().toImage();
    if (seconds == 1.0)
        half.save(artefactPath("tst_recordsbuttonmenu", "countdown-half.png"));
    const QRect square = recordButtonSquare(button.size());
    QVERIFY(same(half.pixelColor(square.right() - 3, square.center().y() + 6), QColor(255, 4, 64)));
    QVERIFY(
        !same(half.pixelColor(square.left() + 3, square.center().y() + 6), QColor(255, 4, 64), 30));
    clock.advance(length - length / 2 - StartRecordButton::kFrameMs - 1);
    QCOMPARE(record.count(), 0);
    clock.advance(StartRecordButton::kFrameMs + 1);
    QCOMPARE(record.count(), 1);
    QCOMPARE(record.first().first().toInt(), 4);
    QCOMPARE(button.angle(), 360);
    QVERIFY(!button.isCountingDown());
}

void TestRecordsButtonMenu::clickDuringCountdown()
{
    Countdown countdown;
    ManualClock &clock = countdown.clock;
    StartRecordButton &button = countdown.button;
    QSignalSpy record(&button, &StartRecordButton::startRecord);
    QSignalSpy stopped(&button, &StartRecordButton::timerStopped);
    QTest::mouseClick(&button, Qt::LeftButton);
    clock.advance(100);
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(record.count(), 1);
    QCOMPARE(stopped.count(), 0);
    QVERIFY(!button.isCountingDown());
    clock.advance(2000);
    QCOMPARE(record.count(), 1);
}

void TestRecordsButtonMenu::changeDuringCountdown()
{
    Countdown countdown;
    ManualClock &clock = countdown.clock;
    StartRecordButton &button = countdown.button;
    QSignalSpy record(&button, &StartRecordButton::startRecord);
    QSignalSpy stopped(&button, &StartRecordButton::timerStopped);
    QTest::mouseClick(&button, Qt::LeftButton);
    clock.advance(200);
    QVERIFY(button.angle() < 360);
    button.changeInterval(2);
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(button.angle(), 360);
    clock.advance(5000);
    QCOMPARE(record.count(), 0);
}

void TestRecordsButtonMenu::hiddenStartButton()
{
    StartRecordButton button;
    QSignalSpy started(&button, &StartRecordButton::timerStarted);
    QSignalSpy record(&button, &StartRecordButton::startRecord);
    emit button.clicked(false);
    QCOMPARE(started.count() + record.count(), 0);
    QVERIFY(!button.isCountingDown());
}

void TestRecordsButtonMenu::countdownChoices()
{
    Settings *settings = Globals::instance().settings();
    RecordIntervalButton button;
    QSignalSpy interval(&button, &RecordIntervalButton::interval);
    QStringList texts;
    QList<int> stored;
    for (int i = 0; i < 4; ++i) {
        QTest::mouseClick(&button, Qt::LeftButton);
        texts << button.choiceText();
        stored << settings->skipVideoTimer();
    }
    QCOMPARE(texts, (QStringList {"1", "2", "3", "0.5"}));
    QCOMPARE(stored, (QList<int> {1, 2, 3, 0}));
    QCOMPARE(interval.last().first().toDouble(), 0.5);

    interval.clear();
    settings->setSkipVideoTimer(0);
    button.restoreInterval();
    QCOMPARE(interval.count(), 0); // 0 is the start button's own length
    settings->setSkipVideoTimer(2);
    button.restoreInterval();
    QCOMPARE(interval.last().first().toDouble(), 2.0);
    settings->setSkipVideoTimer(7);
    button.restoreInterval();
    QCOMPARE(settings->skipVideoTimer(), 0);
    QCOMPARE(interval.last().first().toDouble(), 0.5);
    QCOMPARE(button.choiceText(), QStringLiteral("0.5"));
}

QTEST_MAIN(TestRecordsButtonMenu)
#include "tst_recordsbuttonmenu.moc"
