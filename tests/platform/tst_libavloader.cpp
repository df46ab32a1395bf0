// FFmpeg's libraries are mapped only once the program calls into them, each
// library on its own, and a missing function is a logged null, not a crash.
#include "logcapture.h"
#include "mappedlibrary.h"
#include "platform/libav/libavloader.h"

#include <QTest>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

class TestLibavLoader : public QObject
{
    Q_OBJECT

private slots:
    void loadsOnFirstCall();
    void missingFunction();
};

void TestLibavLoader::loadsOnFirstCall()
{
    // This program calls FFmpeg only through the loader.
    QVERIFY(!isMapped("/libavformat.so"));
    QVERIFY(!isMapped("/libavutil.so"));
    QVERIFY(!LibavLoader::isLoaded(LibavLoader::Util));

    QCOMPARE(QByteArray(av_get_pix_fmt_name(AV_PIX_FMT_YUV420P)), QByteArray("yuv420p"));
    QVERIFY(LibavLoader::isLoaded(LibavLoader::Util));
    QVERIFY(isMapped("/libavutil.so"));
    QVERIFY(!isMapped("/libavformat.so"));

    AVFormatContext *context = avformat_alloc_context();
    QVERIFY(context);
    avformat_free_context(context);
    QVERIFY(LibavLoader::isLoaded(LibavLoader::Format));
    QVERIFY(isMapped("/libavformat.so"));
    QVERIFY(!isMapped("/libavdevice.so"));
}

void TestLibavLoader::missingFunction()
{
    LogCapture log;
    QVERIFY(!LibavLoader::symbol(LibavLoader::Util, "av_no_such_function"));
    QVERIFY(log.contains(QStringLiteral("has no function av_no_such_function")));
}

QTEST_GUILESS_MAIN(TestLibavLoader)
#include "tst_libavloader.moc"
