/*
 * Checks map sizes, words errors and replaces files so that the target path gets its new content
 * only once that is complete. Functions that can fail return the reason as text, and an empty
 * string means success.
 */
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "terrain/exchange_codec.h"

namespace terrainutil::exchange
{

namespace
{

// Staying in the target's directory keeps the rename within one file system; the process id and
// counter keep simultaneous exports apart.
std::string temporary_beside(const std::string &path)
{
    static std::atomic<unsigned> counter{0};
    return path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
}

// Makes the rename itself durable; a directory that cannot be synced is no failure of the export.
void sync_directory_of(const std::string &path)
{
    std::string::size_type slash = path.rfind('/');
    // "a" gives ".", "/a" gives "/" and "/x/a" gives "/x".
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    platform::file d(dir, platform::file::mode::read);
    if (d.is_open())
        d.sync();
}

} // namespace

bool valid_size(std::uint32_t n)
{
    return n != 0 && n <= 8192 && std::has_single_bit(n);
}

std::string size_reason(std::uint32_t width, std::uint32_t height)
{
    return "the size " + std::to_string(width) + " x " + std::to_string(height) +
           " is not a power of two from 1 to 8192";
}

std::string describe(int err)
{
    return err != 0 ? std::strerror(err) : "unexpected end of file";
}

std::string write_beside_then_rename(const std::string &path, const std::function<std::string(platform::file &)> &write)
{
    const std::string temp = temporary_beside(path);
    platform::file out(temp, platform::file::mode::create_write);
    if (!out.is_open())
        return describe(out.open_error());
    // Callers pass describe(errno), which is evaluated before this body runs, so close and unlink
    // cannot overwrite the error.
    auto fail = [&](std::string reason) {
        out.close();
        ::unlink(temp.c_str());
        return reason;
    };
    if (std::string reason = write(out); !reason.empty())
        return fail(reason);
    errno = 0;
    // The data must be synced before the rename, or a crash could leave the final name on
    // incomplete content.
    if (!out.sync() || !out.close())
        return fail(describe(errno));
    if (std::rename(temp.c_str(), path.c_str()) != 0)
        return fail(describe(errno));
    sync_directory_of(path);
    return {};
}

} // namespace terrainutil::exchange
