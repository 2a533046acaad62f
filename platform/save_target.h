#pragma once

#include <string>
#include <sys/stat.h>

namespace platform
{

// The file that a save at a path replaces, and what the save keeps of it.
struct save_target {
    // The path itself, or where its chain of symbolic links ends: a save
    // writes through a link and leaves the link as it was.
    std::string path;
    // Whether a file is there already; `old` then holds its mode, owner,
    // group and number of hard links.
    bool exists = false;
    struct stat old = {};
};

// Fills `target` for a save at `path`. Returns why a save there is refused
// (a folder, device, FIFO or socket is never replaced), or an empty string.
std::string find_save_target(const std::string &path, save_target &target);

// The folder that holds `path`.
std::string folder_of(const std::string &path);

// Temporaries beside a file are named NAME.tmp.PID.N; a NAME too long for
// that to fit the host's limit on a name is cut and marked with a hash of the
// whole. This is the path up to and including "tmp.".
std::string temporary_prefix(const std::string &path);

// Removes the temporaries beside `path` that were left by saves of processes
// that no longer exist.
void remove_dead_temporaries(const std::string &path);

} // namespace platform
