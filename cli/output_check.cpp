#include "output_check.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/save_target.h"

namespace cli
{

bool can_write_output(const std::string &path, const char *verb, std::string &error)
{
    auto fail = [&](const std::string &reason) {
        error = std::string("cannot ") + verb + " " + path + ": " + reason;
        return false;
    };
    // The file a save replaces, through links, and whether one may be there.
    platform::save_target target;
    if (const std::string refusal = platform::find_save_target(path, target); !refusal.empty())
        return fail(refusal);
    // It is written beside that file and renamed over it: the folder must
    // take a new file.
    const std::string folder = platform::folder_of(target.path);
    struct stat s;
    if (::stat(folder.c_str(), &s) != 0)
        return fail(std::strerror(errno));
    if (!S_ISDIR(s.st_mode))
        return fail(std::strerror(ENOTDIR));
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return fail(std::strerror(errno));
    return true;
}

} // namespace cli
