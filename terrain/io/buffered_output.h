#pragma once

#include <cerrno>
#include <string>
#include <string_view>

#include "platform/atomic_write.h"
#include "platform/file.h"

namespace terrainutil
{

// Bytes gathered a megabyte at a time on their way to a file; the first
// failed write is kept and later ones are not tried.
class buffered_output
{
  public:
    explicit buffered_output(platform::file &out) : out_(out) { bytes_.reserve(capacity + 256); }
    buffered_output(const buffered_output &) = delete;
    buffered_output &operator=(const buffered_output &) = delete;

    void append(std::string_view bytes)
    {
        bytes_ += bytes;
        if (bytes_.size() >= capacity)
            flush();
    }
    // The reason of a failure, or an empty string.
    std::string finish()
    {
        flush();
        return reason_;
    }

  private:
    static constexpr std::size_t capacity = 1 << 20;

    void flush()
    {
        errno = 0;
        if (reason_.empty() && !out_.write_all(bytes_.data(), bytes_.size()))
            reason_ = platform::describe_error(errno);
        bytes_.clear();
    }

    platform::file &out_;
    std::string bytes_;
    std::string reason_;
};

} // namespace terrainutil
