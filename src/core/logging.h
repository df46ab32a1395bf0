#pragma once

#include <QString>
#include <QtGlobal>

// Sends every Qt message of every thread to the rotating log file
// "logs.txt" in the application data folder.
void setupLogging();

// Until setupLogging() runs, messages still go to standard error and are
// also kept (the first few hundred), so that setupLogging() can write them to
// the log file: the start-up before the log file exists is not lost from it.
void keepEarlyMessages();

// The message handler installed by setupLogging().
void forwardQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &text);

// Where setupLogging() writes: "<app data>/logs.txt".
QString logFilePath();

// Size limit of logs.txt and number of rotated copies ("logs.1.txt" ...).
constexpr std::size_t kLogFileMaxBytes = 5242880;
constexpr std::size_t kLogFileRotations = 3;
