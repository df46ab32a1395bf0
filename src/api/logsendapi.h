#pragma once

#include "api/postmultipartapi.h"

#include <QByteArray>
#include <QString>

// Uploads a zip archive of the log files ("tech/log-tracker") as the one
// form part "base_name" with the file name "logs-<base name>.zip". The base
// name (the user's e-mail address) is encoded so that quotes or line breaks
// cannot break the part's header. The reply is not read.
class LogSendAPI : public PostMultiPartAPI
{
    Q_OBJECT

public:
    explicit LogSendAPI(QObject *parent = nullptr);

    // Called by the call queue with the call's arguments.
    void setLogs(const QByteArray &archive, const QString &baseName);
    void setParams(const QByteArray &archive, const QString &baseName)
    {
        setLogs(archive, baseName);
    }
    // The file name of the archive part.
    static QString archiveFileName(const QString &baseName);

protected:
    QNetworkRequest request() override;
    QHttpMultiPart *multiPart() override;
    void parse(const QByteArray &) override { }

private:
    QByteArray m_archive;
    QString m_baseName;
};
