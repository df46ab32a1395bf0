#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

// Opens a link or a file in the desktop's handler as the user would. A mail
// link reaches the mail program with its addresses and subject only
// (mailSafeUrl). The program's own start-up installs a DesktopOpener for the
// schemes it opens, so the desktop's opener program is started by its
// absolute path with the environment the user had (userEnvironment()), not
// the one of this program's bundled libraries; without it (a handler of
// another's, or none), Qt's desktop services open the link.
bool openInDesktop(const QUrl &url);

// A "mailto:" link with only its addresses and its subject: the other
// fields ("attach", "body", "cc", ...) can make a mail program attach local
// files or send more than the person sees. Any other link as it is.
QUrl mailSafeUrl(const QUrl &url);

// The handler of the desktop services for the web, mail and file schemes:
// starts the opener program (/usr/bin/xdg-open unless given) detached with
// the user's environment and the link as its one argument.
class DesktopOpener : public QObject
{
    Q_OBJECT

public:
    explicit DesktopOpener(QString opener = QStringLiteral("/usr/bin/xdg-open"),
                           QObject *parent = nullptr);
    ~DesktopOpener() override;

    // Makes this object the handler of the desktop services for http,
    // https, mailto and file links, where the opener program is there.
    void install();
    // Starts the opener for url; false when it cannot be started.
    bool start(const QUrl &url) const;

public slots:
    void open(const QUrl &url);

private:
    QString m_opener;
    bool m_installed = false;
};
