/*
 * Wraps POSIX descriptor calls so that a file object owns one descriptor, with -1 for none. Moving
 * and closing keep that ownership single; read and write repeat calls interrupted by a signal, and
 * the _all forms loop over them. open_regular_file checks the type before and after the open, and
 * hands over the descriptor only when both checks pass.
 */
#include "platform/file.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform
{

file::file(const std::string &path, mode m)
{
    // Read and write: a finished temporary may be copied from.
    const int flags = m == mode::read ? O_RDONLY : O_RDWR | O_CREAT | O_EXCL;
    // The umask still narrows these permissions, and O_CLOEXEC keeps the descriptor out of
    // programs started with exec.
    fd_ = ::open(path.c_str(), flags | O_CLOEXEC, m == mode::create_private ? 0600 : 0666);
    if (fd_ < 0)
        open_error_ = errno;
}

file::file(file &&other) noexcept : fd_(std::exchange(other.fd_, -1)), open_error_(other.open_error_) {}

file &file::operator=(file &&other) noexcept
{
    if (this != &other) {
        // The descriptor held so far must be closed first, or it would leak.
        close();
        fd_ = std::exchange(other.fd_, -1);
        open_error_ = other.open_error_;
    }
    return *this;
}

file::~file()
{
    close();
}

ssize_t file::read(void *buffer, std::size_t count)
{
    ssize_t n;
    do
        n = ::read(fd_, buffer, count);
    while (n < 0 && errno == EINTR);
    return n;
}

ssize_t file::write(const void *buffer, std::size_t count)
{
    ssize_t n;
    do
        n = ::write(fd_, buffer, count);
    while (n < 0 && errno == EINTR);
    return n;
}

bool file::read_all(void *buffer, std::size_t count)
{
    auto *bytes = static_cast<char *>(buffer);
    while (count > 0) {
        ssize_t n = read(bytes, count);
        // A short count only moves the pointer on; 0 means end of file, and going on from there
        // would loop forever.
        if (n <= 0)
            return false;
        bytes += n;
        count -= std::size_t(n);
    }
    return true;
}

bool file::write_all(const void *buffer, std::size_t count)
{
    const auto *bytes = static_cast<const char *>(buffer);
    while (count > 0) {
        ssize_t n = write(bytes, count);
        if (n <= 0)
            return false;
        bytes += n;
        count -= std::size_t(n);
    }
    return true;
}

off_t file::seek(off_t position)
{
    return ::lseek(fd_, position, SEEK_SET);
}

off_t file::size() const
{
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0)
        return -1;
    return st.st_size;
}

bool file::sync()
{
    return fd_ >= 0 && ::fsync(fd_) == 0;
}

bool file::close()
{
    if (fd_ < 0)
        return true;
    // fd_ is cleared before the call, so even after a failed close the destructor cannot close the
    // same number again, which another open may have reused.
    int fd = std::exchange(fd_, -1);
    return ::close(fd) == 0;
}

namespace
{

std::string type_refusal(const struct stat &st)
{
    if (S_ISDIR(st.st_mode))
        return std::strerror(EISDIR);
    return S_ISREG(st.st_mode) ? std::string() : not_a_regular_file;
}

} // namespace

std::string open_regular_file(const std::string &path, file &in)
{
    // Looked at before the open, so a device is never opened at all; and again
    // after it, in case something else took the name in between.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return std::strerror(errno);
    if (std::string refusal = type_refusal(st); !refusal.empty())
        return refusal;
    // O_NONBLOCK lets the open return at once if a FIFO has taken the name since the first check;
    // O_NOCTTY keeps a terminal from becoming the controlling one.
    file opened(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!opened.is_open() || ::fstat(opened.descriptor(), &st) != 0)
        return std::strerror(errno);
    if (std::string refusal = type_refusal(st); !refusal.empty())
        return refusal;
    in = std::move(opened);
    return {};
}

void report_file_size_limit_as_error()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace platform
