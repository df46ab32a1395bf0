// Trimming the middle 30 s of a one-minute 1080p clip: the Transcoder job
// (wall time from construction to its end, and the longest stall of the GUI
// thread meanwhile) against the ffmpeg program run with the same arguments,
// and "-c copy" as the floor. Prints the figures and their ratio.
#include "recording/ffmpegprogram.h"
#include "recording/transcoder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

namespace {

double runProgram(const QStringList &arguments)
{
    QElapsedTimer clock;
    clock.start();
    QProcess process;
    process.start(ffmpegprogram::path(), arguments);
    process.waitForFinished(-1);
    if (process.exitCode() != 0)
        return -1;
    return clock.elapsed() / 1000.0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QString clip = dir.filePath("clip.mp4");
    out << "making a one-minute 1080p clip...\n";
    out.flush();
    if (runProgram({"-v", "error", "-y", "-f", "lavfi", "-i",
                    "testsrc2=size=1920x1080:rate=30:duration=60", "-f", "lavfi", "-i",
                    "sine=frequency=440:duration=60", "-c:v", "libx264", "-preset", "veryfast",
                    "-c:a", "aac", "-shortest", clip})
        < 0) {
        out << "could not make the clip\n";
        return 1;
    }
    Transcoder::Dialogs dialogs;
    dialogs.failure = [&out](const QString &title, const QString &text) {
        out << "failed: " << title << " " << text << "\n";
    };

    // The job, with a 5 ms timer watching the GUI thread.
    QElapsedTimer clock;
    QElapsedTimer tick;
    qint64 longestStall = 0;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout,
                     [&] { longestStall = qMax(longestStall, tick.restart() - 5); });
    tick.start();
    watch.start();
    clock.start();
    QPointer<Transcoder> job = new Transcoder(clip, dir.filePath("job.mp4"), 15000, 45000,
                                              QPoint(400, 300), nullptr, dialogs);
    QEventLoop loop;
    QObject::connect(job, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
    const double jobSeconds = clock.elapsed() / 1000.0;
    watch.stop();

    const double program
        = runProgram(Transcoder::arguments(clip, dir.filePath("program.mp4"), 15000, 45000));
    const double copy = runProgram({"-y", "-i", clip, "-ss", "00:00:15.000", "-to", "00:00:45.000",
                                    "-c", "copy", "-f", "mp4", dir.filePath("copy.mp4")});

    out << QString("Transcoder job: %1 s (longest GUI stall %2 ms)\n")
               .arg(jobSeconds, 0, 'f', 2)
               .arg(longestStall);
    out << QString("ffmpeg program, same arguments: %1 s\n").arg(program, 0, 'f', 2);
    out << QString("ffmpeg -c copy (floor): %1 s\n").arg(copy, 0, 'f', 2);
    out << QString("ratio job / program: %1\n").arg(jobSeconds / program, 0, 'f', 3);
    return 0;
}
