#pragma once

#include <QString>
#include <QtGlobal>

// Sends every Qt message of every thread to the rotating log file
// "logs.txt" in the application data folder.
void setupLogging();

// The message handler installed by setupLogging().
void forwardQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &text);

// Where setupLogging() writes: "<app data>/logs.txt".
QString logFilePath();

// Size limit of logs.txt and number of rotated copies ("logs.1.txt" ...).
constexpr std::size_t kLogFileMaxBytes = 5242880;
constexpr std::size_t kLogFileRotations = 3;
