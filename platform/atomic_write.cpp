#include "platform/atomic_write.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/save_target.h"

namespace platform
{

namespace
{

std::string temporary_beside(const std::string &path)
{
    static std::atomic<unsigned> counter{0};
    return temporary_prefix(path) + std::to_string(::getpid()) + "." + std::to_string(counter++);
}

// Makes the rename itself durable; a directory that cannot be synced is no failure of the write.
void sync_directory_of(const std::string &path)
{
    file d(folder_of(path), file::mode::read);
    if (d.is_open())
        d.sync();
}

// The new file takes the owner, group and mode of the one it replaces. An
// owner that may not be given away (a user's save onto another's file) stays
// the saver's; the group is then kept where the saver belongs to it.
std::string keep_attributes(file &out, const struct stat &old)
{
    const int fd = out.descriptor();
    if (::fchown(fd, old.st_uid, old.st_gid) != 0)
        std::ignore = ::fchown(fd, uid_t(-1), old.st_gid);
    // After the change of owner, which clears the set-id bits.
    if (::fchmod(fd, old.st_mode & 07777) != 0)
        return describe_error(errno);
    return {};
}

// A file with more than one hard link cannot be replaced by a rename without
// splitting it from its other names. The new content is whole and synced in
// the temporary before the file is touched; it is then copied over the file
// in place. A failure or crash during that copy leaves the temporary whole
// beside the file; `touched` says whether the copy had begun.
std::string copy_into(file &temporary, const std::string &temp_path, const std::string &path, const struct stat &old,
                      bool &touched)
{
    touched = false;
    file target(::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat now;
    if (!target.is_open() || ::fstat(target.descriptor(), &now) != 0)
        return describe_error(errno);
    if (now.st_dev != old.st_dev || now.st_ino != old.st_ino)
        return "the file changed while it was saved";
    const off_t length = temporary.size();
    touched = true;
    auto kept = [&](int err) { return describe_error(err) + " (the new file is whole in " + temp_path + ")"; };
    // Room for all of it first, where the file system can promise it.
    if (length > 0 && ::fallocate(target.descriptor(), 0, 0, length) != 0 && errno != EOPNOTSUPP)
        return kept(errno);
    std::vector<char> buffer(1 << 20);
    if (temporary.seek(0) != 0)
        return kept(errno);
    for (off_t done = 0; done < length;) {
        errno = 0;
        const ssize_t n = temporary.read(buffer.data(), buffer.size());
        if (n <= 0 || !target.write_all(buffer.data(), std::size_t(n)))
            return kept(errno);
        done += n;
    }
    errno = 0;
    if (::ftruncate(target.descriptor(), length) != 0 || !target.sync() || !target.close())
        return kept(errno);
    return {};
}

} // namespace

std::string describe_error(int err)
{
    return err != 0 ? std::strerror(err) : "unexpected end of file";
}

namespace
{

// Writes the new file for `path` beside it, whole and synced, and names it in
// `temp`; on a failure nothing is left beside.
std::string write_beside(const std::string &path, const std::function<std::string(file &)> &write, save_target &target,
                         std::string &temp)
{
    if (std::string refusal = find_save_target(path, target); !refusal.empty())
        return refusal;
    remove_dead_temporaries(target.path);

    // The name is easy to guess, so it may be taken: by the temporary of a
    // killed save, or by a link planted to have us write elsewhere. Whatever
    // is there stays untouched; the next name is tried.
    file out;
    for (int attempt = 0; attempt < 100 && !out.is_open(); ++attempt) {
        temp = temporary_beside(target.path);
        // Private until it has the old file's mode: it may hold what only the owner may read.
        out = file(temp, target.exists ? file::mode::create_private : file::mode::create_write);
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
    if (target.exists)
        if (std::string reason = keep_attributes(out, target.old); !reason.empty())
            return fail(reason);
    errno = 0;
    if (!out.sync() || !out.close())
        return fail(describe_error(errno));
    return {};
}

// Puts the file that write_beside made in `temp` in place of `target`.
std::string put_in_place(const save_target &target, const std::string &temp)
{
    if (target.exists && target.old.st_nlink > 1) {
        file in(temp, file::mode::read);
        if (!in.is_open()) {
            ::unlink(temp.c_str());
            return describe_error(in.open_error());
        }
        bool touched = false;
        std::string reason = copy_into(in, temp, target.path, target.old, touched);
        if (reason.empty() || !touched)
            ::unlink(temp.c_str());
        return reason;
    }
    if (std::rename(temp.c_str(), target.path.c_str()) != 0) {
        const std::string reason = describe_error(errno);
        ::unlink(temp.c_str());
        return reason;
    }
    sync_directory_of(target.path);
    return {};
}

} // namespace

std::string write_beside_then_rename(const std::string &path, const std::function<std::string(file &)> &write)
{
    save_target target;
    std::string temp;
    if (std::string reason = write_beside(path, write, target, temp); !reason.empty())
        return reason;
    return put_in_place(target, temp);
}

staged_files::~staged_files()
{
    for (const staged &s : files_)
        if (!s.temporary.empty())
            ::unlink(s.temporary.c_str());
}

std::string staged_files::write(const std::string &path, const std::function<std::string(file &)> &write)
{
    // Its place is taken first: a temporary once made is always removed or committed.
    staged &s = files_.emplace_back(staged{path, std::string(), save_target{}});
    std::string reason = write_beside(path, write, s.target, s.temporary);
    if (!reason.empty())
        files_.pop_back();
    return reason;
}

std::string staged_files::commit(std::string &failed)
{
    for (staged &s : files_)
        if (std::string reason = put_in_place(s.target, std::exchange(s.temporary, {})); !reason.empty()) {
            failed = s.path;
            return reason;
        }
    return {};
}

std::string write_to_standard_output(const std::function<std::string(file &)> &write)
{
    file out(::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0));
    if (!out.is_open())
        return describe_error(errno);
    if (std::string reason = write(out); !reason.empty())
        return reason;
    errno = 0;
    return out.close() ? std::string() : describe_error(errno);
}

} // namespace platform
