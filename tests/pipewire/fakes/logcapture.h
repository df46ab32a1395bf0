#pragma once

#include <QStringList>

// Collects every Qt log message while it lives (from any thread) and passes
// each on to the handler that was installed before it.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList messages() const;
    // Whether a message contains text.
    bool contains(const QString &text) const;
};
