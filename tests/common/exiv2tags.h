#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryFile>

// The EXIF tags of a JPEG as the exiv2 program reads them: key ("Exif.Image.
// Software") to plain value. Empty when the program is missing or reads
// nothing; *ran tells the two apart.
inline QMap<QString, QString> exiv2TagsOfFile(const QString &path, bool *ran = nullptr)
{
    QMap<QString, QString> tags;
    QProcess exiv2;
    exiv2.start(QStringLiteral("exiv2"), {QStringLiteral("-q"), QStringLiteral("-Pkv"), path});
    const bool finished = exiv2.waitForFinished(20000);
    if (ran)
        *ran = finished && exiv2.exitStatus() == QProcess::NormalExit;
    const QStringList lines = QString::fromUtf8(exiv2.readAllStandardOutput()).split('\n');
    static const QRegularExpression line(QStringLiteral("^(\\S+)\\s+(.*)$"));
    for (const QString &text : lines) {
        const QRegularExpressionMatch match = line.match(text);
        if (match.hasMatch())
            tags.insert(match.captured(1), match.captured(2));
    }
    return tags;
}

inline QMap<QString, QString> exiv2Tags(const QByteArray &jpeg, bool *ran = nullptr)
{
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/exiv2-XXXXXX.jpg"));
    if (!file.open() || file.write(jpeg) != jpeg.size() || !file.flush()) {
        if (ran)
            *ran = false;
        return {};
    }
    return exiv2TagsOfFile(file.fileName(), ran);
}
