#include "logging.h"

#include <QDebug>
#include <QDir>
#include <QStandardPaths>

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

} // namespace

QString logFilePath()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QStringLiteral("%1/logs%2.txt").arg(dir, QString());
}

void setupLogging()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!QDir().mkpath(dir))
        qDebug() << dir << " isn't created;";

    try {
        const std::string path = QFile::encodeName(logFilePath()).toStdString();
        // The _mt sink serialises writes and rotation of all threads.
        auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(path, kLogFileMaxBytes,
                                                                           kLogFileRotations);
        auto logger = std::make_shared<spdlog::logger>("log", std::move(sink));
        logger->set_pattern("%+");
        logger->set_level(spdlog::level::debug);
        logger->flush_on(spdlog::level::debug);
        spdlog::set_default_logger(std::move(logger));
        qInstallMessageHandler(forwardQtMessage);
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
