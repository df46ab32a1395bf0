#pragma once

#include <QString>
#include <QStringList>

// Collects every Qt message of the process while it lives (and passes none
// on), so that tests can check what was logged.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();

    QStringList lines() const;
    bool contains(const QString &text) const;
    int count(const QString &text) const;
    void clear();
};
