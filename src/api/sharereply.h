#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// What the service answers to an upload of a screenshot or a video
// ("draw-screens/create"), kept by the two share requests.
class ShareReply
{
public:
    // Back to "no reply yet": the id -1; the other values stay until read.
    void resetId() { m_id = -1; }
    // Reads a reply body; a body that is no JSON changes nothing. The
    // shared address changes only when the reply says the file is shared.
    void read(const QByteArray &body);
    // The service's message under "first_errors" / "img" of an error body;
    // false when the body is no JSON.
    static bool errorMessage(const QByteArray &body, QString &message);

    int id() const { return m_id; }
    QString hash() const { return m_hash; }
    QString url() const { return m_url; }
    QString sharedUrl() const { return m_sharedUrl; }
    QDateTime created() const { return m_created; }
    bool isShared() const { return m_shared; }
    // The shared address when the file is shared, else the plain one.
    QString link() const { return m_shared ? m_sharedUrl : m_url; }

private:
    int m_id = -1;
    QString m_hash;
    QString m_url;
    QString m_sharedUrl;
    QDateTime m_created;
    bool m_shared = false;
};
