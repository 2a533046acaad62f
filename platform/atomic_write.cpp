#include "platform/atomic_write.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace platform
{

namespace
{

std::string temporary_beside(const std::string &path)
{
    static std::atomic<unsigned> counter{0};
    return path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
}

// Makes the rename itself durable; a directory that cannot be synced is no failure of the write.
void sync_directory_of(const std::string &path)
{
    std::string::size_type slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    file d(dir, file::mode::read);
    if (d.is_open())
        d.sync();
}

} // namespace

std::string describe_error(int err)
{
    return err != 0 ? std::strerror(err) : "unexpected end of file";
}

std::string write_beside_then_rename(const std::string &path, const std::function<std::string(file &)> &write)
{
    // The name is easy to guess, so it may be taken: by the temporary of a
    // killed save, or by a link planted to have us write elsewhere. Whatever
    // is there stays untouched; the next name is tried.
    std::string temp;
    file out;
    for (int attempt = 0; attempt < 100 && !out.is_open(); ++attempt) {
        temp = temporary_beside(path);
        out = file(temp, file::mode::create_write);
        if (!out.is_open() && out.open_error() != EEXIST)
            break;
    }
    if (!out.is_open())
        return describe_error(out.open_error());
    auto fail = [&](std::string reason) {
        out.close();
        ::unlink(temp.c_str());
        return reason;
    };
    if (std::string reason = write(out); !reason.empty())
        return fail(reason);
    errno = 0;
    if (!out.sync() || !out.close())
        return fail(describe_error(errno));
    if (std::rename(temp.c_str(), path.c_str()) != 0)
        return fail(describe_error(errno));
    sync_directory_of(path);
    return {};
}

} // namespace platform
