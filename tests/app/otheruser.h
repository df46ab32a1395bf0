#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <sys/types.h>

// A second user of the machine (uid 65534) with HOME and XDG folders of its
// own, owned by it, and a program folder of its own (the program with lib/
// and plugins/ of the build beside it), all in a folder it can reach
// wherever the build tree is; its programs run through setpriv.
class OtherUser
{
public:
    static constexpr uid_t Uid = 65534;

    ~OtherUser();
    static bool available();
    // Makes the folders; program is the built program to copy, and
    // coreLibrary, when not empty, the shared core it loads.
    bool make(const QString &program, const QString &coreLibrary);
    QString dataDir() const { return m_root + QStringLiteral("/data/Vantoral/Tavo"); }
    QString program() const { return m_root + QStringLiteral("/program/tavo"); }
    QProcess *start(const QStringList &args) const;
    int run(const QStringList &args) const;
    // Hands a file written by the test back to the user.
    void giveBack(const QString &path) const;

private:
    QString m_root;
};
