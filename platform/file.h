#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

namespace platform
{

// A file descriptor owned for its lifetime. Reads and writes go at the current
// position and return the byte count (or -1 on an error), like the host's.
class file
{
  public:
    // create_write makes a new file: it fails (EEXIST) when anything is at the
    // path already, a link included, and never writes through one.
    // create_private does the same, readable and writable by the owner only.
    enum class mode { read, create_write, create_private };

    file() = default;
    file(const std::string &path, mode m);
    // Takes over an open descriptor (or -1).
    explicit file(int fd) : fd_(fd) {}
    file(const file &) = delete;
    file &operator=(const file &) = delete;
    file(file &&other) noexcept;
    file &operator=(file &&other) noexcept;
    ~file();

    bool is_open() const { return fd_ >= 0; }
    int descriptor() const { return fd_; }
    // The errno of the failed open, or 0.
    int open_error() const { return open_error_; }

    ssize_t read(void *buffer, std::size_t count);
    ssize_t write(const void *buffer, std::size_t count);
    // Whole transfers: loop until every byte moved; false on an error or end of file.
    bool read_all(void *buffer, std::size_t count);
    bool write_all(const void *buffer, std::size_t count);
    off_t seek(off_t position);
    // The file's length, or -1.
    off_t size() const;
    bool sync();
    // Closes now; false if the close reported an error (such as a full disk).
    bool close();

  private:
    int fd_ = -1;
    int open_error_ = 0;
};

// The reason given for a FIFO, device or socket where a file was expected.
inline constexpr const char *not_a_regular_file = "not a regular file";

// Opens `path` for reading. A folder, FIFO, device or socket is refused
// without blocking on it or waiting for a writer. Returns the reason of a
// failure, or an empty string.
std::string open_regular_file(const std::string &path, file &in);

// A write past the file-size limit then fails with EFBIG, reported like a
// full disk, instead of SIGXFSZ ending the process. For main, before any file
// is written.
void report_file_size_limit_as_error();

} // namespace platform
