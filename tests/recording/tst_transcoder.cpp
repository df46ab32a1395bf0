#include "gallery/waitsaved.h"
#include "recording/transcoder.h"

#include "core/globals.h"

#include "artefacts.h"
#include "logcapture.h"
#include "mediatools.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Report
{
    QString title;
    QString text;
};

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestTranscoder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void argumentList();
    void timeTexts_data();
    void timeTexts();
    void progress_data();
    void progress();
    void trims_data();
    void trims();
    void takenTrimNameGetsAFreeOne();
    void failuresPutTheSourceBack_data();
    void failuresPutTheSourceBack();
    void existingAppendedNameIsAsked_data();
    void existingAppendedNameIsAsked();
    void withoutHooksNoOneIsAsked();
    void overlay();
    void overlayFollowsTheJob();

private:
    // Runs one job to its end; false when it did not end in time.
    bool runJob(const QString &source, const QString &destination, qint64 start, qint64 end,
                QString *input = nullptr);
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    QString m_clip;
    QList<Report> m_reports;
    QStringList m_questions;
    // What each job is given to ask and report through.
    Transcoder::Dialogs m_dialogs;
    // Where the jobs look for the program; none: the usual folders.
    QStringList m_programFolders;
    bool m_answer = true;
};

void TestTranscoder::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(!mediatools::ffmpegPath().isEmpty(), "ffmpeg is installed by scripts/install-deps");
    // Ten seconds at 10 frames per second with a sound track.
    m_clip = path("master.mp4");
    QVERIFY(mediatools::makeClip(m_clip, "testsrc2=size=64x48:rate=10:duration=10",
                                 {"-f", "lavfi", "-i", "sine=frequency=440:duration=10", "-c:v",
                                  "libx264", "-c:a", "aac", "-shortest"}));
}

void TestTranscoder::init()
{
    m_dialogs.failure = [this](const QString &title, const QString &text) {
        m_reports.append({title, text});
    };
    m_dialogs.overwrite = [this](const QString &file) {
        m_questions << file;
        return m_answer;
    };
    m_reports.clear();
    m_questions.clear();
    m_answer = true;
    m_programFolders.clear();
}

void TestTranscoder::cleanup()
{
    QDir::setCurrent(QDir::tempPath());
}

bool TestTranscoder::runJob(const QString &source, const QString &destination, qint64 start,
                            qint64 end, QString *input)
{
    QPointer<Transcoder> job = new Transcoder(source, destination, start, end, QPoint(200, 200),
                                              nullptr, m_dialogs, m_programFolders);
    if (input)
        *input = job->inputPath();
    return QTest::qWaitFor([&job] { return job.isNull(); }, 60000);
}

void TestTranscoder::argumentList()
{
    const QStringList expected {"-y",
                                "-protocol_whitelist",
                                "file",
                                "-i",
                                "file:/v/clip_trim.mp4",
                                "-ss",
                                "00:00:00.000",
                                "-to",
                                "00:01:23.456",
                                "-c:v",
                                "libx264",
                                "-preset",
                                "ultrafast",
                                "-vf",
                                "scale=trunc(iw/2)*2:trunc(ih/2)*2",
                                "-map",
                                "0:v:0?",
                                "-c:a",
                                "copy",
                                "-map",
                                "0:a?",
                                "-sn",
                                "-map_chapters",
                                "0",
                                "-map_metadata",
                                "0",
                                "-f",
                                "mp4",
                                "-threads",
                                "0",
                                "-avoid_negative_ts",
                                "make_zero",
                                "-hide_banner",
                                "file:-x.mp4"};
    QCOMPARE(Transcoder::arguments("/v/clip_trim.mp4", "-x.mp4", 0, 83456), expected);
}

void TestTranscoder::timeTexts_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "00:00:00.000";
    QTest::newRow("minute and more") << qint64(83456) << "00:01:23.456";
    QTest::newRow("hours") << qint64(3723004) << "01:02:03.004";
}

void TestTranscoder::timeTexts()
{
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(Transcoder::timeText(ms), text);
}

void TestTranscoder::progress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("step");
    QTest::addColumn<int>("percent");
    QTest::newRow("first report counts")
        << "frame=1 time=00:00:05.00 bitrate=1\rframe=2 time=00:00:06.00 bitrate=1" << qint64(100)
        << 50;
    QTest::newRow("clamped to 99") << "time=00:00:20.00" << qint64(100) << 99;
    QTest::newRow("hundredths") << "size=1kB time=00:00:00.50 x" << qint64(100) << 5;
    QTest::newRow("range under 100 ms") << "time=00:00:05.00" << qint64(0) << 0;
    QTest::newRow("no report") << "Press [q] to stop" << qint64(100) << 0;
    QTest::newRow("no time yet") << "time=N/A bitrate=N/A" << qint64(100) << 0;
}

void TestTranscoder::progress()
{
    QFETCH(QString, text);
    QFETCH(qint64, step);
    QFETCH(int, percent);
    QCOMPARE(Transcoder::progressPercent(text, step), percent);
}

void TestTranscoder::trims_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("input"); // what ffmpeg read
    QTest::addColumn<QString>("output"); // where the cut is
    QTest::addColumn<QStringList>("gone");
    QTest::newRow("suffix test is case-sensitive") << "clip.mp4"
                                                   << "clip.MP4"
                                                   << "clip.mp4"
                                                   << "clip.MP4.mp4" << QStringList();
    QTest::newRow("in place") << "clip.mp4"
                              << "clip.mp4"
                              << "clip_trim.mp4"
                              << "clip.mp4" << QStringList {"clip_trim.mp4"};
    QTest::newRow("several dots in place") << "a.b.mp4"
                                           << "a.b.mp4"
                                           << "a_trim.b.mp4"
                                           << "a.b.mp4" << QStringList {"a_trim.b.mp4"};
    QTest::newRow("in place, not mp4")
        << "clip.mov"
        << "clip.mov"
        << "clip_trim.mov"
        << "clip.mov.mp4" << QStringList {"clip_trim.mov", "clip.mov"};
    QTest::newRow("names starting with a dash") << "-x.mp4"
                                                << "-y"
                                                << "-x.mp4"
                                                << "-y.mp4" << QStringList();
}

void TestTranscoder::trims()
{
    QFETCH(QString, source);
    QFETCH(QString, destination);
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(QStringList, gone);
    QTemporaryDir dir;
    // Relative names, so that "-x.mp4" reaches ffmpeg as it is.
    QDir::setCurrent(dir.path());
    QVERIFY(QFile::copy(m_clip, source));
    QSignalSpy gallery(&Globals::instance(), &Globals::screenGalleryUpdate);

    QString read;
    QVERIFY(runJob(source, destination, 2000, 5000, &read));
    QCOMPARE(read, input);
    QCOMPARE(m_reports.size(), 0);
    QCOMPARE(gallery.count(), 1);
    QCOMPARE(gallery.at(0).at(0).toBool(), false);
    QVERIFY2(QFile::exists(output), qPrintable(QDir().entryList().join(", ")));
    for (const QString &file : gone)
        QVERIFY2(!QFile::exists(file), qPrintable(file));
    if (source != destination)
        QCOMPARE(contents(source), contents(m_clip));
    const double duration
        = mediatools::run(mediatools::ffprobePath(),
                          {"-v", "error", "-select_streams", "v:0", "-show_entries",
                           "stream=duration", "-of", "csv=p=0", "file:" + output})
              .trimmed()
              .toDouble();
    QVERIFY2(qAbs(duration - 3.0) <= 0.1 + 1e-6, qPrintable(QString::number(duration)));
}

void TestTranscoder::takenTrimNameGetsAFreeOne()
{
    const QString source = path("taken.mp4");
    QVERIFY(QFile::copy(m_clip, source));
    QVERIFY(writeFile(path("taken_trim.mp4"), "somebody's file"));
    QCOMPARE(Transcoder::freeTrimPath(source), path("taken_trim2.mp4"));
    QString read;
    QVERIFY(runJob(source, source, 0, 1000, &read));
    QCOMPARE(read, path("taken_trim2.mp4"));
    QCOMPARE(contents(path("taken_trim.mp4")), QByteArray("somebody's file"));
    QVERIFY(!QFile::exists(path("taken_trim2.mp4")));
    QVERIFY(QFile::exists(source));
}

void TestTranscoder::failuresPutTheSourceBack_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("title");
    QTest::newRow("corrupt input") << "corrupt"
                                   << "Video not saved";
    QTest::newRow("missing program") << "missing"
                                     << "FFMPEG not found!";
    QTest::newRow("program fails") << "fails"
                                   << "Video not saved";
    QTest::newRow("program crashes") << "crashes"
                                     << "Video not saved";
}

void TestTranscoder::failuresPutTheSourceBack()
{
    QFETCH(QString, fault);
    QFETCH(QString, title);
    QTemporaryDir programs;
    const QString source = path(fault + ".mp4");
    if (fault == "corrupt") {
        QVERIFY(writeFile(source, QByteArray(4096, 'x')));
    } else {
        QVERIFY(QFile::copy(m_clip, source));
    }
    if (fault == "missing")
        m_programFolders = QStringList {programs.path()};
    if (fault == "fails" || fault == "crashes") {
        // Writes part of the output first, as a failing run may.
        const QByteArray end = fault == "fails" ? "exit 1" : "kill -SEGV $$";
        QVERIFY(mediatools::writeScript(programs.filePath("ffmpeg"),
                                        "for last; do :; done; echo partial > \"${last#file:}\"; "
                                            + end));
        m_programFolders = QStringList {programs.path()};
    }
    const QByteArray before = contents(source);
    QSignalSpy gallery(&Globals::instance(), &Globals::screenGalleryUpdate);
    QVERIFY(runJob(source, source, 0, 1000));
    QCOMPARE(m_reports.size(), 1);
    QCOMPARE(m_reports.at(0).title, title);
    if (fault == "missing")
        QCOMPARE(m_reports.at(0).text,
                 QStringLiteral("No FFmpeg in %1!").arg(programs.filePath("ffmpeg")));
    QCOMPARE(gallery.count(), 0);
    // The recording is where and what it was; no trace of the job.
    QCOMPARE(contents(source), before);
    QVERIFY(!QFile::exists(path(fault + "_trim.mp4")));
}

void TestTranscoder::existingAppendedNameIsAsked_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("replace") << true;
    QTest::newRow("keep") << false;
}

void TestTranscoder::existingAppendedNameIsAsked()
{
    QFETCH(bool, answer);
    const QString source = path("asked.mp4");
    QFile::remove(source);
    QVERIFY(QFile::copy(m_clip, source));
    const QString existing = path("kept.mp4");
    QVERIFY(writeFile(existing, "keep me"));
    m_answer = answer;
    QVERIFY(runJob(source, path("kept"), 0, 1000));
    QCOMPARE(m_questions, QStringList {existing});
    QCOMPARE(contents(existing) == "keep me", !answer);
    // A destination with the suffix is the user's own choice: not asked.
    QVERIFY(runJob(source, path("chosen.mp4"), 0, 1000));
    QCOMPARE(m_questions.size(), 1);
}

// Without dialogs given, the job asks no one: a name that exists is kept
// and a failure is only logged.
void TestTranscoder::withoutHooksNoOneIsAsked()
{
    m_dialogs = {};
    const QString source = path("unasked.mp4");
    QFile::remove(source);
    QVERIFY(QFile::copy(m_clip, source));
    const QString existing = path("unasked-kept.mp4");
    QVERIFY(writeFile(existing, "keep me"));
    {
        LogCapture log;
        QVERIFY(runJob(source, path("unasked-kept"), 0, 1000));
        QVERIFY(log.contains("Transcoder:: nobody to ask whether to write over"));
    }
    QCOMPARE(contents(existing), QByteArray("keep me"));

    QTemporaryDir programs;
    m_programFolders = QStringList {programs.path()};
    LogCapture log;
    QVERIFY(runJob(source, path("unasked-cut.mp4"), 0, 1000));
    QVERIFY(log.contains("Transcoder:: could not start"));
    QVERIFY(QFile::exists(source));
    QVERIFY(!QFile::exists(path("unasked-cut.mp4")));
    QVERIFY(m_reports.isEmpty());
}

void TestTranscoder::overlay()
{
    WaitSaved saved(QStringLiteral("Saving file clip"), nullptr,
                    Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    saved.setValue(42);
    QCOMPARE(saved.height(), 100);
    QCOMPARE(saved.width(), 250);
    QVERIFY(saved.testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(saved.testAttribute(Qt::WA_TransparentForMouseEvents));
    const QImage picture = saved.grab().toImage();
    QVERIFY(picture.save(artefactPath("tst_transcoder", "waitsaved.png")));
    // The bar's chunk in the accent colour, left of its middle.
    bool accent = false;
    for (int x = 20; x < 120 && !accent; ++x)
        for (int y = 30; y < 80 && !accent; ++y)
            accent = picture.pixelColor(x, y) == QColor(0x38, 0x6a, 0xb3);
    QVERIFY(accent);
}

// The gallery's saving window: centred on the job's point, it follows the
// job's progress and goes with the job; a job that does not run gets none.
void TestTranscoder::overlayFollowsTheJob()
{
    const QString source = path("followed.mp4");
    QFile::remove(source);
    QVERIFY(QFile::copy(m_clip, source));
    const QPoint centre(300, 240);
    QPointer<Transcoder> job
        = new Transcoder(source, path("followed-cut"), 1000, 6000, centre, nullptr, m_dialogs);
    QSignalSpy progress(job.data(), &Transcoder::progressChanged);
    QPointer<WaitSaved> overlay = WaitSaved::follow(job);
    QVERIFY(overlay);
    QVERIFY(overlay->isVisible());
    QCOMPARE(overlay->geometry().center(), centre);
    QCOMPARE(overlay->value(), 0);
    auto *label = overlay->findChild<QLabel *>();
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Saving file followed-cut"));
    int shown = 0;
    connect(job.data(), &Transcoder::progressChanged, overlay.data(),
            [&overlay, &shown] { shown = overlay->value(); });
    QVERIFY(QTest::qWaitFor([&job] { return job.isNull(); }, 60000));
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last().at(0).toInt(), 100);
    QCOMPARE(shown, 100);
    QTRY_VERIFY(overlay.isNull());

    // Not to write over an existing name: the job ends at once, unseen.
    m_answer = false;
    QFile existing(path("followed-cut.mp4"));
    QVERIFY(existing.exists());
    QPointer<Transcoder> refused
        = new Transcoder(source, path("followed-cut"), 1000, 6000, centre, nullptr, m_dialogs);
    QVERIFY(!refused->isRunning());
    QVERIFY(!WaitSaved::follow(refused));
    QTRY_VERIFY(refused.isNull());
}

QTEST_MAIN(TestTranscoder)
#include "tst_transcoder.moc"
