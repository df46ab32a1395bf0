#include "displayrectfile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

DisplayRectFile::DisplayRectFile(std::string path)
    : m_path(std::move(path))
{ }

std::optional<InputEventRecord::DisplayRect> DisplayRectFile::read()
{
    // O_NONBLOCK: a FIFO put in the file's place must not hold the helper.
    const int fd
        = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    std::optional<InputEventRecord::DisplayRect> result;
    struct stat st
    {
    };
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)
        && st.st_size == off_t(InputEventRecord::DisplayRectSize)) {
        InputEventRecord::DisplayRect rect;
        ssize_t n;
        do {
            n = ::pread(fd, &rect, sizeof rect, 0);
        } while (n < 0 && errno == EINTR);
        if (n == ssize_t(sizeof rect))
            result = rect;
    }
    ::close(fd);
    return result;
}
