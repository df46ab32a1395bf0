#include "launcher.h"

#include "core/uservariable.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// Matched without regard to laziness (only whether a match exists counts),
// in the C locale on UTF-8 bytes: "\d" is [0-9], "\S" any byte but ASCII
// white space, as in Qt's patterns without Unicode properties.
const char *const kBannerPatterns[] = {
    R"(QtAV (.*)\.(.*)\.(.*)\((.*)\))",
    R"(Multimedia framework base on Qt and FFmpeg\.)",
    R"(Distributed under the terms of LGPLv[0-9]*\.[0-9]* or later\.)",
    R"(Copyright \(C\) [0-9]{4}(-[0-9]{4})? .*<[^[:space:]]+@[^[:space:]]+>)",
    R"(Donate: https?://[^[:space:]]+)",
    R"(Source: https?://[^[:space:]]+)",
    R"(Home page: https?://[^[:space:]]+)",
    R"(capi::version: [0-9]*\.[0-9]*\.[0-9]*)",
};

void writeAll(int fd, const std::string &text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // the reader is gone: the output has nowhere to go
        done += size_t(n);
    }
}

void logLine(const std::string &line)
{
    writeAll(STDERR_FILENO, line + '\n');
}

// The length of the well-formed UTF-8 sequence at data (0: none).
size_t utf8SequenceLength(const unsigned char *data, size_t size)
{
    const unsigned char lead = data[0];
    if (lead < 0x80)
        return 1;
    size_t length;
    unsigned char low = 0x80, high = 0xBF; // bounds of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // no overlong forms
        else if (lead == 0xED)
            high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F; // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (size < length || data[1] < low || data[1] > high)
        return 0;
    for (size_t i = 2; i < length; ++i) {
        if ((data[i] & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

// The output of one child stream: the read end of its pipe, its filter and
// the launcher's own descriptor it goes to.
struct Relay
{
    int from;
    int to;
    ChildOutputFilter filter;

    // Relays what the pipe holds now; closes it at its end.
    void readAvailable()
    {
        std::string chunk;
        char buffer[65536];
        // A child that writes without pause still gets its output relayed
        // in pieces.
        while (chunk.size() < (size_t(1) << 20)) {
            const ssize_t n = read(from, buffer, sizeof buffer);
            if (n > 0) {
                chunk.append(buffer, size_t(n));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0 || errno != EAGAIN) {
                close(from);
                from = -1;
            }
            break;
        }
        // One chunk as the child's pipe had it, up to its first NUL.
        if (!chunk.empty())
            writeAll(to, filter.filter(chunk.data(), chunk.size()));
    }

    void finish()
    {
        if (from >= 0)
            readAvailable();
        writeAll(to, filter.flush());
    }
};

// A descriptor that tells when the child has ended (-1: the kernel has
// none; the loop then looks every tenth of a second).
int openPidFd(pid_t pid)
{
#ifdef SYS_pidfd_open
    return int(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

// A closed standard descriptor would be taken by the first pipe and then
// overwritten when the child's descriptors are set up.
void openStandardDescriptors()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
            const int null = open("/dev/null", O_RDWR);
            if (null >= 0 && null != fd) {
                dup2(null, fd);
                close(null);
            }
        }
    }
}

std::string programPath(const char *argv0)
{
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0)
        return std::string(self, size_t(length));
    char resolved[PATH_MAX];
    return realpath(argv0, resolved) ? std::string(resolved) : std::string(argv0);
}

} // namespace

bool isMainProcess(int argc, const char *const argv[])
{
    for (int i = 0; i < argc; ++i) {
        if (std::strstr(argv[i], "main-process"))
            return true;
    }
    return false;
}

std::vector<std::string> childArguments(const std::vector<std::string> &launcherArguments,
                                        const char *sessionType)
{
    std::vector<std::string> args;
    if (launcherArguments.size() > 1)
        args.assign(launcherArguments.begin() + 1, launcherArguments.end());
    args.emplace_back("--main-process");
    if (sessionType && strcasestr(sessionType, "wayland")) {
        args.emplace_back("-platform");
        args.emplace_back("xcb");
    }
    return args;
}

std::string applicationsLocation()
{
    const char *dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && *dataHome)
        return std::string(dataHome) + "/applications";
    const char *home = std::getenv("HOME");
    return std::string(home && *home ? home : "/") + "/.local/share/applications";
}

void renameLegacyMenuEntry(const std::string &applicationsDir)
{
    const std::string legacy = applicationsDir + "/tavo.desktop";
    const std::string current = applicationsDir + "/tavo_app.desktop";
    struct stat info;
    if (stat(legacy.c_str(), &info) != 0)
        return;
    if (renameat2(AT_FDCWD, legacy.c_str(), AT_FDCWD, current.c_str(), RENAME_NOREPLACE) == 0)
        return;
    // A file system without the flag: look first, then rename.
    if ((errno == EINVAL || errno == ENOSYS) && lstat(current.c_str(), &info) != 0)
        std::rename(legacy.c_str(), current.c_str());
}

std::string decodeUtf8(const char *data, size_t size)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    std::string text;
    text.reserve(size);
    for (size_t i = 0; i < size;) {
        const size_t length = utf8SequenceLength(bytes + i, size - i);
        if (length == 0) {
            text += "\xEF\xBF\xBD";
            ++i;
        } else {
            text.append(data + i, length);
            i += length;
        }
    }
    return text;
}

BannerPatterns::BannerPatterns()
{
    static_assert(sizeof kBannerPatterns / sizeof *kBannerPatterns == kCount);
    for (int i = 0; i < kCount; ++i)
        m_compiled[i] = regcomp(&m_patterns[i], kBannerPatterns[i], REG_EXTENDED | REG_NOSUB) == 0;
}

BannerPatterns::~BannerPatterns()
{
    for (int i = 0; i < kCount; ++i) {
        if (m_compiled[i])
            regfree(&m_patterns[i]);
    }
}

bool BannerPatterns::matches(const std::string &text) const
{
    for (int i = 0; i < kCount; ++i) {
        if (m_compiled[i] && regexec(&m_patterns[i], text.c_str(), 0, nullptr, 0) == 0)
            return true;
    }
    return false;
}

std::string BannerPatterns::filterChildOutput(const std::string &text) const
{
    return matches(text) ? std::string() : text;
}

std::string ChildOutputFilter::passLine(const char *line, size_t size) const
{
    return m_patterns.filterChildOutput(decodeUtf8(line, size));
}

std::string ChildOutputFilter::filter(const char *chunk, size_t size)
{
    const void *nul = std::memchr(chunk, '\0', size);
    if (nul)
        size = size_t(static_cast<const char *>(nul) - chunk);
    m_partial.append(chunk, size);
    std::string out;
    size_t start = 0;
    for (size_t end; (end = m_partial.find('\n', start)) != std::string::npos; start = end + 1)
        out += passLine(m_partial.data() + start, end - start + 1);
    m_partial.erase(0, start);
    return out;
}

std::string ChildOutputFilter::flush()
{
    const std::string rest = passLine(m_partial.data(), m_partial.size());
    m_partial.clear();
    return rest;
}

int runLauncher(int argc, char *argv[])
{
    openStandardDescriptors();
    const std::string program = programPath(argv[0]);
    const std::string appDir = program.substr(0, program.rfind('/'));

    const std::vector<std::string> arguments = childArguments(
        std::vector<std::string>(argv, argv + argc), std::getenv("XDG_SESSION_TYPE"));
    std::vector<char *> childArgv;
    childArgv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &a : arguments)
        childArgv.push_back(const_cast<char *>(a.c_str()));
    childArgv.push_back(nullptr);
    // The launcher loads nothing after its start: its own environment is the
    // main process's.
    overrideUserVariable("LD_LIBRARY_PATH", (appDir + "/lib").c_str());
    overrideUserVariable("QT_QPA_PLATFORM_PLUGIN_PATH", (appDir + "/plugins").c_str());

    renameLegacyMenuEntry(applicationsLocation());

    // Standard input is connected and never written to.
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        logLine(std::string("Tavo process could not be started: pipe: ") + std::strerror(errno));
        return 1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, appDir.c_str());
    // The signals that ask for an end (a logout's or a service manager's
    // SIGTERM, a terminal's SIGINT or SIGHUP) go on to the main process,
    // which ends as its quit does; the launcher ends with it. Held from
    // here, they are read from a descriptor; the main process starts with
    // the launcher's own mask.
    sigset_t endSignals;
    sigset_t ownMask;
    sigemptyset(&endSignals);
    for (const int number : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&endSignals, number);
    sigprocmask(SIG_BLOCK, &endSignals, &ownMask);
    const int endSignalFd = signalfd(-1, &endSignals, SFD_CLOEXEC | SFD_NONBLOCK);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setsigmask(&attributes, &ownMask);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    const int spawned
        = posix_spawn(&pid, program.c_str(), &actions, &attributes, childArgv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (spawned != 0) {
        logLine("Tavo process could not be started: " + program + ": " + std::strerror(spawned));
        return 1;
    }
    if (endSignalFd < 0) // not held then: they end the launcher as before
        sigprocmask(SIG_SETMASK, &ownMask, nullptr);

    const BannerPatterns patterns;
    Relay relays[2] = {{out[0], STDOUT_FILENO, ChildOutputFilter(patterns)},
                       {err[0], STDERR_FILENO, ChildOutputFilter(patterns)}};
    for (const Relay &relay : relays)
        fcntl(relay.from, F_SETFL, fcntl(relay.from, F_GETFL) | O_NONBLOCK);
    const int ended = openPidFd(pid);

    // The launcher ends with the main process, not with its pipes: a program
    // it starts detached (a restart, the update program) may hold them on.
    int status = 0;
    for (;;) {
        pollfd fds[4] = {{relays[0].from, POLLIN, 0},
                         {relays[1].from, POLLIN, 0},
                         {ended, POLLIN, 0},
                         {endSignalFd, POLLIN, 0}};
        if (poll(fds, 4, ended >= 0 ? -1 : 100) < 0 && errno != EINTR) {
            waitpid(pid, &status, 0);
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].revents != 0)
                relays[i].readAvailable();
        }
        signalfd_siginfo received {};
        while (fds[3].revents != 0
               && read(endSignalFd, &received, sizeof received) == sizeof received)
            kill(pid, int(received.ssi_signo));
        if (ended < 0 || fds[2].revents != 0) {
            const pid_t done = waitpid(pid, &status, WNOHANG);
            // ECHILD: started with SIGCHLD ignored, the child was reaped
            // without a status.
            if (done == pid || (done < 0 && errno == ECHILD))
                break;
        }
    }
    for (Relay &relay : relays)
        relay.finish();
    if (ended >= 0)
        close(ended);
    if (endSignalFd >= 0)
        close(endSignalFd);
    close(in[1]);

    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return 0;
    // As Qt words it: the exit code, or for a crash the signal's number.
    const bool crashed = !WIFEXITED(status);
    const int code = crashed ? WTERMSIG(status) : WEXITSTATUS(status);
    logLine("Tavo process finished " + std::to_string(code)
            + (crashed ? " QProcess::CrashExit" : " QProcess::NormalExit"));
    // A crash has no exit code of its own: report it as a failure.
    return crashed ? 1 : code;
}
