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
    enum class mode { read, create_write };

    file() = default;
    file(const std::string &path, mode m);
    file(const file &) = delete;
    file &operator=(const file &) = delete;
    file(file &&other) noexcept;
    file &operator=(file &&other) noexcept;
    ~file();

    bool is_open() const { return fd_ >= 0; }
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

} // namespace platform
