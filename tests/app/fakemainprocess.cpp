// Stands in for tavo's main process: prints what it was given, some banner
// lines mixed with its own, and ends with the exit code it was asked for.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

int main(int argc, char **argv)
{
    std::string args;
    int code = 0;
    for (int i = 1; i < argc; ++i) {
        args += std::string(argv[i]) + "|";
        if (std::strncmp(argv[i], "--exit=", 7) == 0)
            code = std::atoi(argv[i] + 7);
        if (std::strcmp(argv[i], "--crash") == 0)
            std::raise(SIGKILL);
    }
    std::printf("args=%s\n", args.c_str());
    std::printf("lib=%s\n", std::getenv("LD_LIBRARY_PATH"));
    std::printf("plugins=%s\n", std::getenv("QT_QPA_PLATFORM_PLUGIN_PATH"));
    // A banner line and an ordinary line in one chunk, then a line split
    // over two writes.
    std::printf("QtAV 1.13.0(Jan 1 2020, 10:00:00)\nkept line\n");
    std::fflush(stdout);
    std::printf("split ");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::printf("line\n");
    std::fprintf(stderr, "capi::version: 1.2.3\nerror line\n");
    std::printf("no newline at the end");
    return code;
}
