#pragma once

#include <QString>

// A binary semaphore of the current user: an exclusive lock on a key file in
// the user's private runtime folder, named with the user's id. Other users
// can neither see nor take it, and the kernel drops the lock together with
// the process that held it, so a crashed or killed holder never blocks a new
// start.
class UserSemaphore
{
public:
    explicit UserSemaphore(const QString &name);
    ~UserSemaphore();
    UserSemaphore(const UserSemaphore &) = delete;
    UserSemaphore &operator=(const UserSemaphore &) = delete;

    // Waits until the semaphore is free and takes it; false when the key
    // file cannot be opened or locked (see errorString).
    bool acquire();
    bool release();
    bool isHeld() const { return m_held; }
    QString errorString() const { return m_error; }
    QString keyFilePath() const { return m_path; }

    // "<runtime folder>/<name>-<uid>.lock"; empty without a usable runtime
    // folder.
    static QString keyFilePathFor(const QString &name);

private:
    QString m_path;
    QString m_error;
    int m_fd = -1;
    bool m_held = false;
};
