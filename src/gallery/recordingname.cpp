#include "recordingname.h"

namespace RecordingName {

QStringList parts(const QString &fileName)
{
    QString name = fileName;
    if (name.startsWith(QLatin1String("contiuous_")))
        name.remove(QStringLiteral("contiuous_"));
    name.remove(QStringLiteral("Tavo_"));
    name.remove(QStringLiteral(".mp4"));
    return name.split(QLatin1Char('_'));
}

bool isListed(const QString &fileName)
{
    return parts(fileName).size() >= 2;
}

QDateTime date(const QString &fileName, int year)
{
    const QStringList p = parts(fileName);
    if (p.size() < 2)
        return {};
    const QString yearText = QString::number(year);
    if (p.size() == 2) {
        const QString text
            = QStringLiteral("%1:%2:%3:%4:%5")
                  .arg(yearText, p[0].left(2), p[0].right(2), p[1].left(2), p[1].right(2));
        return QDateTime::fromString(text, QStringLiteral("yyyy:dd:MM:hh:mm"));
    }
    const QString seconds = p[2].size() < 2 ? QLatin1Char('0') + p[2] : p[2].right(2);
    const QString text
        = QStringLiteral("%1:%2:%3:%4:%5:%6")
              .arg(yearText, p[0].left(2), p[0].right(2), p[1].left(2), p[1].right(2), seconds);
    return QDateTime::fromString(text, QStringLiteral("yyyy:dd:MM:hh:mm:ss"));
}

} // namespace RecordingName
