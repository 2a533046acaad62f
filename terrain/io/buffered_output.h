#pragma once

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/atomic_write.h"
#include "platform/file.h"

namespace terrainutil
{

// Bytes gathered a megabyte at a time on their way to a file; the first
// failed write is kept and later ones are not tried.
class buffered_output
{
  public:
    explicit buffered_output(platform::file &out) : out_(out), bytes_(capacity) {}
    buffered_output(const buffered_output &) = delete;
    buffered_output &operator=(const buffered_output &) = delete;

    void append(std::string_view bytes)
    {
        if (bytes.size() > capacity - used_) {
            flush();
            if (bytes.size() > capacity) {
                write(bytes.data(), bytes.size());
                return;
            }
        }
        std::memcpy(bytes_.data() + used_, bytes.data(), bytes.size());
        used_ += bytes.size();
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
        write(bytes_.data(), used_);
        used_ = 0;
    }
    void write(const char *data, std::size_t size)
    {
        errno = 0;
        if (reason_.empty() && !out_.write_all(data, size))
            reason_ = platform::describe_error(errno);
    }

    platform::file &out_;
    std::vector<char> bytes_;
    std::size_t used_ = 0;
    std::string reason_;
};

} // namespace terrainutil
