// The settings page of the built tavo on the test display against the fake
// service, driven the way a person drives it: xdotool clicks and types;
// what to click is found in pictures of the windows (kept under
// artefacts/tst_settingsprocess/).
#include "artefacts.h"
#include "fakeservice.h"
#include "logzip.h"
#include "mainroad.h"
#include "servicecall.h"
#include "tavoprocess.h"
#include "testneeds.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <algorithm>

namespace {

const QString kTest = QStringLiteral("tst_settingsprocess");
const QString kPassword = QStringLiteral("correct horse battery");
const QByteArray kDescription = "The timer froze after lunch";
const QRgb kWhite = 0xffffffff;
const QRgb kButton = qRgb(0x38, 0x6a, 0xb3);

// Rectangles of one colour: runs of at least minRun pixels in a row, joined
// with the runs they overlap in the same row or the row above (so that text
// drawn over a field leaves it one rectangle).
QVector<QRect> boxesOf(const QImage &image, QRgb colour, int minRun)
{
    QVector<QRect> boxes;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width();) {
            if ((line[x] | 0xff000000) != colour) {
                ++x;
                continue;
            }
            int end = x;
            while (end < image.width() && (line[end] | 0xff000000) == colour)
                ++end;
            if (end - x >= minRun) {
                const QRect run(x, y, end - x, 1);
                auto open = std::find_if(boxes.begin(), boxes.end(), [&](const QRect &box) {
                    return box.bottom() >= y - 1 && box.left() <= run.right()
                        && run.left() <= box.right();
                });
                if (open != boxes.end())
                    *open = open->united(run);
                else
                    boxes.append(run);
            }
            x = end;
        }
    }
    return boxes;
}

// The white fields of a size the hot-key editors have, top to bottom.
QVector<QRect> hotkeyFields(const QImage &window)
{
    QVector<QRect> fields;
    for (const QRect &box : boxesOf(window.convertToFormat(QImage::Format_RGB32), kWhite, 20))
        if (box.width() >= 140 && box.width() <= 220 && box.height() >= 20 && box.height() <= 40)
            fields.append(box);
    std::sort(fields.begin(), fields.end(),
              [](const QRect &a, const QRect &b) { return a.top() < b.top(); });
    return fields;
}

// The blue buttons, in rows top to bottom, each row left to right.
QVector<QVector<QRect>> buttonRows(const QImage &image)
{
    QVector<QRect> buttons;
    for (const QRect &box : boxesOf(image.convertToFormat(QImage::Format_RGB32), kButton, 3))
        if (box.height() >= 15 && box.width() >= 30)
            buttons.append(box);
    std::sort(buttons.begin(), buttons.end(), [](const QRect &a, const QRect &b) {
        return a.center().y() == b.center().y() ? a.left() < b.left()
                                                : a.center().y() < b.center().y();
    });
    QVector<QVector<QRect>> rows;
    for (const QRect &button : buttons) {
        if (rows.isEmpty() || qAbs(rows.last().first().center().y() - button.center().y()) > 5)
            rows.append(QVector<QRect>());
        rows.last().append(button);
    }
    for (QVector<QRect> &row : rows)
        std::sort(row.begin(), row.end(),
                  [](const QRect &a, const QRect &b) { return a.left() < b.left(); });
    return rows;
}

// How wide the dark text right of a field is: "Ok" is narrow, "Can't set
// hotkey" wide.
int statusTextWidth(const QImage &window, const QRect &field)
{
    const QImage image = window.convertToFormat(QImage::Format_RGB32);
    int left = -1;
    int right = -1;
    for (int x = field.right() + 3; x < qMin(image.width(), field.right() + 200); ++x)
        for (int y = field.top(); y <= field.bottom(); ++y)
            if (qGray(image.pixel(x, y)) < 0x80) {
                left = left < 0 ? x : left;
                right = x;
            }
    return left < 0 ? 0 : right - left + 1;
}

// The lowest blob of dark pixels in the left pane: the settings glyph.
QRect settingsGlyph(const QImage &window, int paneWidth)
{
    const QImage image = window.convertToFormat(QImage::Format_RGB32);
    QRect glyph;
    for (int y = image.height() - 1; y >= image.height() / 2; --y) {
        bool dark = false;
        for (int x = 0; x < paneWidth; ++x) {
            if (qGray(image.pixel(x, y)) < 0xa0) {
                dark = true;
                glyph = glyph.united(QRect(x, y, 1, 1));
            }
        }
        if (!dark && !glyph.isNull())
            break;
    }
    return glyph;
}

bool key(const QString &keys)
{
    bool ok = false;
    TavoProcess::xdotool({QStringLiteral("key"), keys}, &ok);
    return ok;
}

const QString kGallery = QStringLiteral("My Screenshots and Videos");

} // namespace

class TestSettingsProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void hotkeyAndLogs();

private:
    // Presses keys and waits for the gallery window; its picture is kept as
    // artefact. The window, empty when it did not open.
    QString openGallery(const QString &keys, const QString &artefact);
    bool closeGallery(const QString &window);
    // The settings file of the program's profile.
    QString settingsFile() const;

    FakeService m_service;
    TavoProcess m_tavo;
};

void TestSettingsProcess::initTestCase()
{
    TAVO_NEED(!qEnvironmentVariableIsEmpty("DISPLAY") && QFile::exists("/usr/bin/xdotool"),
              "a display and xdotool");
    QVERIFY2(m_service.open(), qPrintable(m_service.errorString()));
    QVERIFY(MainRoad::seed(m_service, 600));
}

void TestSettingsProcess::cleanup()
{
    m_tavo.keepLog(kTest);
    m_tavo.stop();
}

QString TestSettingsProcess::openGallery(const QString &keys, const QString &artefact)
{
    if (!key(keys))
        return {};
    const QString window = m_tavo.visibleWindow(kGallery);
    if (!window.isEmpty()) {
        QTest::qWait(1500); // its tiles load
        QGuiApplication::primaryScreen()
            ->grabWindow(window.toULongLong())
            .save(artefactPath(kTest, artefact));
    }
    return window;
}

bool TestSettingsProcess::closeGallery(const QString &window)
{
    return TavoProcess::closeWindow(window)
        && QTest::qWaitFor([this] { return m_tavo.visibleWindow(kGallery, 0).isEmpty(); }, 60000);
}

QString TestSettingsProcess::settingsFile() const
{
    QDir config(m_tavo.dataFolder());
    config.cd(QStringLiteral("../../../XDG_CONFIG_HOME"));
    QDirIterator it(config.absolutePath(), {QStringLiteral("*.conf")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains("[AppSettings]"))
            return path;
    }
    return {};
}

void TestSettingsProcess::hotkeyAndLogs()
{
    QVERIFY2(m_tavo.start(QStringLiteral(TAVO_PROGRAM), m_service.baseUrl(), m_service.socketUrl(),
                          m_service.caFile()),
             qPrintable(m_tavo.errorString()));
    RoadWindow road;
    QVERIFY2(road.signIn(m_tavo, kTest), qPrintable(road.errorString()));
    QImage image;
    QVector<QRect> cards;
    QVERIFY2(road.waitForCards(-1, "1-main-form.png", &cards, &image),
             qPrintable(road.errorString()));

    // The gallery once on its first hot key, closed again.
    QString gallery = openGallery(QStringLiteral("alt+r"), "1a-gallery-first-key.png");
    QVERIFY2(!gallery.isEmpty(), "the gallery did not open on Alt+R");
    QVERIFY(closeGallery(gallery));

    // The settings glyph at the foot of the projects pane opens the page.
    const QRect glyph = settingsGlyph(image, cards.first().left() - 10);
    QVERIFY2(!glyph.isNull(), "see artefacts/tst_settingsprocess/1-main-form.png");
    QVERIFY(road.click(glyph.center()));
    QVector<QRect> fields;
    QVERIFY2(road.lookUntil(
                 "2-settings-page.png",
                 [&](const QImage &picture) {
                     fields = hotkeyFields(picture);
                     return fields.size() >= 5;
                 },
                 &image),
             "no five hot-key fields: see artefacts/tst_settingsprocess/2-settings-page.png");

    // "Screenshots Manager" is the fifth row: a click, then the keys.
    const QString window = m_tavo.mainWindow();
    QVERIFY(m_tavo.focus(window));
    QVERIFY(road.click(fields.at(4).center()));
    QTest::qWait(500);
    road.lookUntil("3-recording-hotkey.png", [](const QImage &) { return true; });
    QVERIFY(key(QStringLiteral("ctrl+shift+g")));
    QVERIFY2(road.lookUntil("4-hotkey-recorded.png",
                            [&](const QImage &picture) {
                                const int width = statusTextWidth(picture, fields.at(4));
                                return width > 5 && width < 40;
                            }),
             "no \"Ok\" beside the field: see artefacts/tst_settingsprocess/4-hotkey-recorded.png");
    // Leaving the page saves the settings.
    QVERIFY(m_tavo.focus(window));
    QVERIFY(key(QStringLiteral("Escape")));
    QVERIFY(QTest::qWaitFor(
        [this] {
            QFile file(settingsFile());
            return file.open(QIODevice::ReadOnly)
                && file.readAll().contains("screenshotsManagerKeySequence=Ctrl+Shift+G");
        },
        15000));
    road.lookUntil("5-page-left.png", [](const QImage &) { return true; });

    // The new key opens the gallery; the old one does no more.
    gallery = openGallery(QStringLiteral("ctrl+shift+g"), "5a-gallery-new-key.png");
    QVERIFY2(!gallery.isEmpty(), "the gallery did not open on the new key");
    QVERIFY(closeGallery(gallery));
    QVERIFY(key(QStringLiteral("alt+r")));
    QVERIFY(m_tavo.visibleWindow(kGallery, 2000).isEmpty());

    // Back on the page, at its foot: "Send logs" is the last of the log row,
    // the row of three buttons above the version row.
    QVERIFY(road.click(glyph.center()));
    QVERIFY(road.lookUntil("6-settings-again.png", [](const QImage &picture) {
        return hotkeyFields(picture).size() >= 5;
    }));
    // The wheel over the row labels: over a combo box it would change it.
    const QPoint overLabels
        = road.origin() + QPoint(fields.at(4).left() - 60, fields.at(4).center().y());
    TavoProcess::xdotool(
        {"mousemove", QString::number(overLabels.x()), QString::number(overLabels.y())});
    for (int i = 0; i < 80; ++i)
        TavoProcess::xdotool({"click", "5"});
    QVector<QVector<QRect>> rows;
    QVERIFY2(road.lookUntil("7-page-foot.png",
                            [&](const QImage &picture) {
                                rows = buttonRows(picture);
                                return rows.size() >= 2 && rows.last().size() >= 3
                                    && rows.at(rows.size() - 2).size() == 3;
                            }),
             "no log buttons: see artefacts/tst_settingsprocess/7-page-foot.png");
    QVERIFY(road.click(rows.at(rows.size() - 2).at(2).center()));

    // The dialog: the description, then "Send" (the left of its two buttons).
    const QString dialog = m_tavo.visibleWindow(QStringLiteral("Send logs"));
    QVERIFY(!dialog.isEmpty());
    const QRect frame = TavoProcess::geometry(dialog);
    QVERIFY(m_tavo.focus(dialog));
    QVERIFY(TavoProcess::clickAt(frame.center()));
    QTest::qWait(300);
    TavoProcess::xdotool({"type", "--delay", "20", QString::fromLatin1(kDescription)});
    QTest::qWait(300);
    const QImage dialogPicture
        = QGuiApplication::primaryScreen()->grabWindow(dialog.toULongLong()).toImage();
    dialogPicture.save(artefactPath(kTest, "8-send-logs-dialog.png"));
    const QVector<QVector<QRect>> dialogButtons = buttonRows(dialogPicture);
    QVERIFY2(!dialogButtons.isEmpty() && dialogButtons.last().size() == 2,
             "see artefacts/tst_settingsprocess/8-send-logs-dialog.png");
    QVERIFY(TavoProcess::clickAt(frame.topLeft() + dialogButtons.last().first().center()));

    // The archive at the service: the description last, the program's log,
    // and neither the token nor the password anywhere.
    QJsonArray uploads;
    QVERIFY(QTest::qWaitFor(
        [&] {
            uploads = m_service.data().value("stored").toObject().value("logUploads").toArray();
            return !uploads.isEmpty();
        },
        30000));
    road.lookUntil("9-logs-sent.png", [](const QImage &) { return true; });
    const QList<LogZip::Entry> archive = LogZip::entries(QByteArray::fromBase64(
        uploads.first().toObject().value("dataBase64").toString().toLatin1()));
    QVERIFY(!archive.isEmpty());
    QCOMPARE(archive.last().name, QStringLiteral("user-description.txt"));
    QCOMPARE(archive.last().data, kDescription);
    const auto log = std::find_if(archive.cbegin(), archive.cend(),
                                  [](const LogZip::Entry &e) { return e.name == "logs.txt"; });
    QVERIFY(log != archive.cend());
    QVERIFY(log->data.contains("MainWindow: main form page current"));
    for (const LogZip::Entry &entry : archive) {
        QVERIFY2(!entry.data.contains(servicecall::kSeedToken.toUtf8()), qPrintable(entry.name));
        QVERIFY2(!entry.data.contains(kPassword.toUtf8()), qPrintable(entry.name));
    }
}

QTEST_MAIN(TestSettingsProcess)
#include "tst_settingsprocess.moc"
