// What saving the settings costs the thread that saves: Settings::save(),
// which hands its values to the settings writer, side by side with the same
// values set on a QSettings object and synced on the calling thread (a
// locked, fsynced rewrite of the file). Both write the same file of a
// private configuration folder on the same disk.
//
//   bench_settingssave [saves per round]
//
// Seven paired rounds (the order of the two alternates); printed per save,
// min / median / max in microseconds: the caller's time of each, and the
// writer thread's time to put a round's saves into the file (flush).

#include "benchspread.h"
#include "core/settings.h"
#include "core/settingswriter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <tuple>
#include <vector>

int main(int argc, char **argv)
{
    QTemporaryDir config;
    if (!config.isValid())
        return 1;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("BenchOrg"));
    QCoreApplication::setApplicationName(QStringLiteral("BenchSettings"));
    const int saves = argc > 1 ? qMax(5, std::atoi(argv[1])) : 20;

    Settings settings(Settings::Defaults {10, 80});
    SettingsWriter &writer = SettingsWriter::shared();
    // The values a save writes, as the file holds them after one.
    settings.save();
    writer.flush();
    QSettings::SettingsMap values;
    {
        QSettings file;
        for (const QString &key : file.allKeys())
            values.insert(key, file.value(key));
    }
    std::printf("one save writes %d values to %s\n", int(values.size()),
                qPrintable(QSettings().fileName()));

    const auto throughWriter = [&](int round, double *flushUs) {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < saves; ++i) {
            settings.setScreenshotThumbsSize(100 + round * saves + i);
            settings.save();
        }
        const double caller = clock.nsecsElapsed() / 1e3 / saves;
        clock.restart();
        writer.flush();
        *flushUs = clock.nsecsElapsed() / 1e3 / saves;
        return caller;
    };
    const auto onCaller = [&](int round) {
        QSettings file;
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < saves; ++i) {
            for (auto it = values.constBegin(); it != values.constEnd(); ++it)
                file.setValue(it.key(), it.value());
            file.setValue(QStringLiteral("AppSettings/screenshotThumbsSize"),
                          100 + round * saves + i);
            file.sync();
        }
        return clock.nsecsElapsed() / 1e3 / saves;
    };

    double flushUs = 0;
    throughWriter(0, &flushUs);
    onCaller(0);
    std::vector<double> writerUs, flushes, callerUs, ratios;
    for (int round = 1; round <= 7; ++round) {
        double w, c;
        if (round % 2) {
            w = throughWriter(round, &flushUs);
            c = onCaller(round);
        } else {
            c = onCaller(round);
            w = throughWriter(round, &flushUs);
        }
        writerUs.push_back(w);
        flushes.push_back(flushUs);
        callerUs.push_back(c);
        ratios.push_back(c / w);
    }
    std::printf("%d saves per round, 7 paired rounds:            min     median        max\n",
                saves);
    for (const auto &[name, values, unit] :
         {std::tuple {"save through the writer", writerUs, "us per save, calling thread"},
          std::tuple {"  its flush (writer thread)", flushes, "us per save, waited for here"},
          std::tuple {"QSettings sync on the caller", callerUs, "us per save, calling thread"},
          std::tuple {"caller sync / writer save", ratios, "x"}}) {
        const Spread s = spreadOf(values);
        std::printf("  %-30s %10.1f %10.1f %10.1f  %s\n", name, s.min, s.median, s.max, unit);
    }
    writer.stop();
    return 0;
}
