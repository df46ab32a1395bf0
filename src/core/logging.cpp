#include "logging.h"

#include "core/privatefiles.h"

#include <QDebug>
#include <QDir>
#include <QMutex>
#include <QStandardPaths>
#include <QVector>

#include <cstdio>
#include <utility>

#include <sys/stat.h>

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/spdlog.h>

namespace {

spdlog::level::level_enum levelOf(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return spdlog::level::debug;
    case QtInfoMsg:
        return spdlog::level::info;
    case QtWarningMsg:
        return spdlog::level::warn;
    case QtCriticalMsg:
        return spdlog::level::err;
    case QtFatalMsg:
        return spdlog::level::critical;
    }
    return spdlog::level::debug;
}

struct EarlyMessage
{
    QtMsgType type;
    QString text;
};

constexpr int kMaxEarlyMessages = 256;

// The lines logged before the log file is open. Qt's message handler is a
// plain function without user data, called before the hub exists and after
// it is gone: it can reach nothing but this.
struct EarlyLog
{
    QMutex mutex;
    QVector<EarlyMessage> messages;
    bool keeping = false;
} g_early;

void keepMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    {
        QMutexLocker lock(&g_early.mutex);
        if (g_early.keeping && g_early.messages.size() < kMaxEarlyMessages)
            g_early.messages.append({type, text});
    }
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
    std::fflush(stderr);
}

// The messages kept before the log file existed, in their order.
QVector<EarlyMessage> takeEarlyMessages()
{
    QMutexLocker lock(&g_early.mutex);
    g_early.keeping = false;
    return std::exchange(g_early.messages, {});
}

} // namespace

void keepEarlyMessages()
{
    {
        QMutexLocker lock(&g_early.mutex);
        g_early.keeping = true;
    }
    qInstallMessageHandler(keepMessage);
}

QString logFilePath()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QStringLiteral("%1/logs%2.txt").arg(dir, QString());
}

void setupLogging()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!makePrivateFolder(dir))
        qDebug() << dir << " isn't created;";

    try {
        const std::string path = QFile::encodeName(logFilePath()).toStdString();
        // The log holds task names, addresses and error bodies: each file,
        // also the one begun after a rotation, is for its owner alone.
        spdlog::file_event_handlers events;
        events.after_open = [](const spdlog::filename_t &, std::FILE *file) {
            ::fchmod(::fileno(file), 0600);
        };
        // The _mt sink serialises writes and rotation of all threads.
        auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
            path, kLogFileMaxBytes, kLogFileRotations, false, events);
        auto logger = std::make_shared<spdlog::logger>("log", std::move(sink));
        logger->set_pattern("%+");
        logger->set_level(spdlog::level::debug);
        logger->flush_on(spdlog::level::debug);
        spdlog::set_default_logger(std::move(logger));
        qInstallMessageHandler(forwardQtMessage);
        for (const EarlyMessage &early : takeEarlyMessages())
            forwardQtMessage(early.type, QMessageLogContext(), early.text);
    } catch (const spdlog::spdlog_ex &e) {
        qWarning() << "Log initialization failed: " << e.what();
    }
}

void forwardQtMessage(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    spdlog::default_logger_raw()->log(levelOf(type),
                                      spdlog::string_view_t(utf8.constData(), utf8.size()));
}
