#include "platform/save_target.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/file.h"

namespace platform
{

namespace
{

// As the kernel does when it follows links.
constexpr int max_link_hops = 40;

// Room after NAME for ".tmp.", a pid and a counter of up to ten digits each.
constexpr std::size_t suffix_room = 5 + 10 + 1 + 10;

std::string name_of(const std::string &path)
{
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// FNV-1a: the same on every build, so a later save finds the names an earlier one chose.
std::uint64_t name_hash(const std::string &name)
{
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : name)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

bool all_digits(const std::string &text)
{
    return !text.empty() && text.size() <= 10 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The pid in "PID.N", or 0 when `rest` is not of that form.
pid_t temporary_owner(const std::string &rest)
{
    const std::string::size_type dot = rest.find('.');
    if (dot == std::string::npos || !all_digits(rest.substr(0, dot)) || !all_digits(rest.substr(dot + 1)))
        return 0;
    const unsigned long long pid = std::stoull(rest.substr(0, dot));
    return pid > 0 && pid <= INT_MAX ? pid_t(pid) : 0;
}

bool process_gone(pid_t pid)
{
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

} // namespace

std::string folder_of(const std::string &path)
{
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string find_save_target(const std::string &path, save_target &target)
{
    target = save_target{path};
    for (int hops = 0;; ++hops) {
        if (::lstat(target.path.c_str(), &target.old) != 0)
            // Nothing there yet, or nothing reachable: creating the temporary
            // gives the reason if the save cannot go on.
            return {};
        if (!S_ISLNK(target.old.st_mode))
            break;
        if (hops == max_link_hops)
            return std::strerror(ELOOP);
        std::error_code error;
        const std::filesystem::path link = std::filesystem::read_symlink(target.path, error);
        if (error)
            return error.message();
        target.path = link.is_absolute() ? link.string() : folder_of(target.path) + "/" + link.string();
    }
    if (S_ISDIR(target.old.st_mode))
        return std::strerror(EISDIR);
    if (!S_ISREG(target.old.st_mode))
        return not_a_regular_file;
    target.exists = true;
    return {};
}

std::string temporary_prefix(const std::string &path)
{
    const std::string::size_type slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string name = name_of(path);
    if (name.size() + suffix_room > NAME_MAX) {
        char hash[18];
        std::snprintf(hash, sizeof hash, "~%016llx", static_cast<unsigned long long>(name_hash(name)));
        name = name.substr(0, NAME_MAX - suffix_room - (sizeof hash - 1)) + hash;
    }
    return folder + name + ".tmp.";
}

void remove_dead_temporaries(const std::string &path)
{
    const std::string prefix = name_of(temporary_prefix(path));
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder_of(path), error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(prefix))
            continue;
        const pid_t owner = temporary_owner(name.substr(prefix.size()));
        std::error_code ignored;
        if (owner != 0 && it->is_regular_file(ignored) && !it->is_symlink(ignored) && process_gone(owner))
            std::filesystem::remove(it->path(), ignored);
    }
}

} // namespace platform
