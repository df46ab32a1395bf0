#pragma once

// The process tavo runs first: it starts the same program file again as the
// main process (with "--main-process"), relays the main process's output and
// ends when it ends. It is plain POSIX, without Qt, so that the program file
// maps no Qt library of its own: the main process loads Qt with the program
// library (main.cpp), and the launcher's own start costs little.

#include <regex.h>

#include <string>
#include <vector>

// Whether the arguments make this process the main process: one of them,
// the program path included, holds "main-process".
bool isMainProcess(int argc, const char *const argv[]);

// Arguments of the main process: the launcher's own without the program
// path, then "--main-process" and, on Wayland sessions (sessionType holds
// "wayland" in any case), "-platform" "xcb".
std::vector<std::string> childArguments(const std::vector<std::string> &launcherArguments,
                                        const char *sessionType);

// The user's folder of application menu entries ($XDG_DATA_HOME or
// ~/.local/share, then "applications").
std::string applicationsLocation();
// Renames a legacy "tavo.desktop" menu entry to "tavo_app.desktop" in the
// same folder; an existing "tavo_app.desktop" is not replaced.
void renameLegacyMenuEntry(const std::string &applicationsDir);

// The bytes as UTF-8 text: every byte that does not begin a well-formed
// UTF-8 sequence becomes U+FFFD, as Qt's decoder has it.
std::string decodeUtf8(const char *data, size_t size);

// The start-up banner of the video library: eight patterns, matched
// anywhere in a text.
class BannerPatterns
{
public:
    BannerPatterns();
    ~BannerPatterns();
    BannerPatterns(const BannerPatterns &) = delete;
    BannerPatterns &operator=(const BannerPatterns &) = delete;

    bool matches(const std::string &text) const;
    // An empty text when any pattern matches anywhere in text, else text.
    std::string filterChildOutput(const std::string &text) const;

private:
    static constexpr int kCount = 8;
    regex_t m_patterns[kCount];
    bool m_compiled[kCount] = {};
};

// Removes the banner lines from one stream of child output. Works line by
// line, so that the child's own lines that share a read with a banner line
// pass: a line that is not complete yet is kept for the next chunk (flush()
// hands it out at the end). Each chunk counts up to its first NUL byte.
class ChildOutputFilter
{
public:
    explicit ChildOutputFilter(const BannerPatterns &patterns)
        : m_patterns(patterns)
    { }

    std::string filter(const char *chunk, size_t size);
    std::string flush();

private:
    std::string passLine(const char *line, size_t size) const;

    const BannerPatterns &m_patterns;
    std::string m_partial;
};

// main() of the launcher role. Ends with the main process's exit code (1
// when it was killed or could not be started).
int runLauncher(int argc, char *argv[]);
