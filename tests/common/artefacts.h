#pragma once

#include <QDir>
#include <QString>

// Where a test keeps the pictures it made, to be looked at:
// "<build>/artefacts/<test>/<file>". The folder is made when missing.
inline QString artefactPath(const QString &test, const QString &file)
{
    const QString folder = QStringLiteral(TAVO_BINARY_DIR "/artefacts/") + test;
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + file;
}
