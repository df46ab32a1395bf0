#pragma once

#include <QString>
#include <QUrl>

// The folder the file dialogs opened last, kept in "<app data>/lastFolder".
class LastFolder
{
public:
    // The folder last read from the file (the earlier value when the file
    // cannot be read).
    QUrl read();
    // Writes url unless it equals the value last read.
    void write(const QUrl &url);

    static QString filePath();

private:
    QUrl m_lastRead;
};
