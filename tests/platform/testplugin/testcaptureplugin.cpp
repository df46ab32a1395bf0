// A stand-in for the screen-capture plug-in: implements the interface with
// behaviour chosen by TAVO_TEST_CAPTURE ("image", "null", "slow": a screenshot
// that takes 300 ms, "held": a screenshot that comes only once the test sets
// TAVO_TEST_CAPTURE to something else, marking TAVO_TEST_SHOT_STATE "held"
// and then "done", "failgrab",
// "slowgrab": a grab that takes 300 ms and reads its device at the end,
// marking TAVO_TEST_GRAB_STATE "running" and then "done",
// "nullgrab": a device that has no picture yet).
#include "tavopipewireinterface.h"

#include <QColor>
#include <QDeadlineTimer>
#include <QObject>
#include <QPainter>
#include <QThread>

class TestCaptureDevice : public QObject
{
public:
    using QObject::QObject;
    int fps = 0;
};

class TestCapturePlugin : public QObject, public TavoPipewireInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TavoPipewireInterface_iid)
    Q_INTERFACES(TavoPipewireInterface)

public:
    QObject *video(int fps, std::function<bool()>, std::function<bool()>, QObject *parent) override
    {
        auto *device = new TestCaptureDevice(parent);
        device->setObjectName(QStringLiteral("testCaptureDevice"));
        device->fps = fps;
        device->setProperty("fps", fps);
        return device;
    }

    QPixmap screenshot(std::function<bool()> isGnome, std::function<bool()> keep) override
    {
        const QByteArray mode = qgetenv("TAVO_TEST_CAPTURE");
        if (mode == "null")
            return QPixmap();
        if (mode == "slow")
            QThread::msleep(300);
        if (mode == "held")
            holdShot();
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(QColor(isGnome() ? Qt::green : Qt::red));
        if (keep()) {
            QPainter p(&image);
            p.fillRect(0, 0, 10, 10, Qt::blue);
        }
        return QPixmap::fromImage(image);
    }

    bool grabPixmap(QObject *device, QPixmap &pixmap, const QRect &rect) override
    {
        const QByteArray mode = qgetenv("TAVO_TEST_CAPTURE");
        auto *capture = dynamic_cast<TestCaptureDevice *>(device);
        if (!capture || mode == "failgrab")
            return false;
        if (mode == "nullgrab")
            return true;
        const bool slow = mode == "slowgrab";
        if (slow) {
            qputenv("TAVO_TEST_GRAB_STATE", "running");
            QThread::msleep(300);
        }
        // The device's rate in the blue channel: a device deleted meanwhile
        // shows up under the address sanitizer.
        QImage image(rect.size(), QImage::Format_RGB32);
        image.fill(QColor(255, 255, capture->fps));
        pixmap = QPixmap::fromImage(image);
        if (slow)
            qputenv("TAVO_TEST_GRAB_STATE", "done");
        return true;
    }

    // Waits for the test to let the screenshot go (a minute at most, so that
    // a failed test still ends).
    static void holdShot()
    {
        qputenv("TAVO_TEST_SHOT_STATE", "held");
        QDeadlineTimer bound(60000);
        while (qgetenv("TAVO_TEST_CAPTURE") == "held" && !bound.hasExpired())
            QThread::msleep(2);
        qputenv("TAVO_TEST_SHOT_STATE", "done");
    }

    void destroyPipewire(QObject *device) override
    {
        if (dynamic_cast<TestCaptureDevice *>(device))
            delete device;
    }
};

#include "testcaptureplugin.moc"
