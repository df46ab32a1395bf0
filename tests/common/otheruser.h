#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <sys/types.h>

// A second user of the machine (uid 65534) with HOME and XDG folders of its
// own, owned by it, in a folder it can reach wherever the build tree is,
// and a program folder of its own; its programs run through setpriv.
class OtherUser
{
public:
    static constexpr uid_t Uid = 65534;

    OtherUser() = default;
    ~OtherUser();
    OtherUser(const OtherUser &) = delete;
    OtherUser &operator=(const OtherUser &) = delete;

    // Root and setpriv, which running as the user needs.
    static bool available();
    // Makes the user's folders (HOME, the XDG folders, TMPDIR, the runtime
    // folder) and an empty program folder that the user may read.
    bool make();
    // make(), then the built program in the program folder with the lib/
    // and plugins/ of its folder, and coreLibrary, when not empty, the
    // shared core it loads, in its lib/.
    bool make(const QString &program, const QString &coreLibrary);
    // A folder of the user's, made when it is not there.
    static bool mine(const QString &path);

    QString root() const { return m_root; }
    QString programDir() const { return m_root + QStringLiteral("/program"); }
    QString dataDir() const { return m_root + QStringLiteral("/data/Vantoral/Tavo"); }
    QString cacheDir() const { return m_root + QStringLiteral("/cache/Vantoral/Tavo"); }
    // The program that make(program, coreLibrary) placed.
    QString program() const { return programDir() + QStringLiteral("/tavo"); }

    // What becomes of the standard error of a program the user runs.
    enum class Errors { Merged, Dropped };
    // Starts program as the user in the user's environment with extra's
    // variables added (replacing those of the same name).
    QProcess *start(const QString &program, const QStringList &args, Errors errors,
                    const QProcessEnvironment &extra = {}) const;
    // Starts program() with its standard error merged into its output.
    QProcess *start(const QStringList &args) const;
    // Runs program() to its end: its exit code, or -1000 when it did not end.
    int run(const QStringList &args) const;
    // Hands a file written by the test back to the user.
    void giveBack(const QString &path) const;

private:
    QString m_root;
};
