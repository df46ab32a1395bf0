// Stands in for the program library (lib/libtavo_main.so) beside a copy of
// the program file: prints what the main process was given, some banner
// lines mixed with its own, and ends as its arguments ask.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

void say(int fd, const char *text)
{
    // One write, so that the reader gets these lines in one chunk.
    if (write(fd, text, std::strlen(text)) < 0)
        std::abort();
}

std::string variable(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "(unset)";
}

} // namespace

extern "C" __attribute__((visibility("default"))) int
tavo_main_process(int argc, char *argv[], void (*fontsWanted)(void *), void *context)
{
    if (fontsWanted)
        fontsWanted(context);
    std::string args;
    int code = 0;
    bool killed = false;
    bool detached = false;
    for (int i = 1; i < argc; ++i) {
        args += std::string(argv[i]) + "|";
        if (std::strncmp(argv[i], "--exit=", 7) == 0)
            code = std::atoi(argv[i] + 7);
        killed = killed || std::strcmp(argv[i], "--killed") == 0;
        detached = detached || std::strcmp(argv[i], "--detached") == 0;
    }
    char cwd[4096] = {};
    std::printf("program=%s\nargs=%s\ncwd=%s\n", argv[0], args.c_str(),
                getcwd(cwd, sizeof cwd) ? cwd : "?");
    for (const char *name : {"LD_LIBRARY_PATH", "QT_QPA_PLATFORM_PLUGIN_PATH", "TAVO_SET_ENV",
                             "TAVO_USER_ENV_LD_LIBRARY_PATH"})
        std::printf("%s=%s\n", name, variable(name).c_str());
    std::fflush(stdout);
    say(STDOUT_FILENO, "QtAV 1.13.0(Jan 1 2020, 10:00:00)\nkept line\n");
    say(STDOUT_FILENO, "split ");
    say(STDOUT_FILENO, "line \xC3\xA9\nno newline at the end");
    say(STDERR_FILENO, "error line\ncapi::version: 1.2.3\nlast error line\n");
    if (killed)
        std::raise(SIGKILL);
    if (detached && fork() == 0) {
        // Holds the output pipes on until the launcher has ended (its end
        // of the main process's standard input closes).
        char byte;
        while (read(STDIN_FILENO, &byte, 1) > 0) { }
        _exit(0);
    }
    return code;
}
