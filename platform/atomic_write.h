#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/save_target.h"

namespace platform
{

// The text of an errno, or "unexpected end of file" for 0.
std::string describe_error(int err);

// Runs `write` on a new file beside `path` (it returns the reason of its
// failure, or an empty string), syncs it and renames it over `path`. On any
// failure the new file is removed and an old file at `path` stays as it was.
// Returns the reason of the failure, or an empty string.
//
// A link at `path` is written through: the file it leads to is replaced and
// the link stays. The new file keeps the mode, and where the saver may give
// them, the owner and group of the old one. A file with several hard links
// stays one file: it is overwritten in place from the finished temporary.
// A folder, device, FIFO or socket is never replaced. Temporaries left beside
// `path` by saves of processes that are gone are removed first.
std::string write_beside_then_rename(const std::string &path, const std::function<std::string(file &)> &write);

// Several files saved as one, each as write_beside_then_rename saves it, but
// none put in place before all are written: a failure while they are written
// leaves every old file as it was and removes the new ones.
class staged_files
{
  public:
    staged_files() = default;
    staged_files(const staged_files &) = delete;
    staged_files &operator=(const staged_files &) = delete;
    ~staged_files();

    // Writes the file for `path` beside it. Returns the reason of a failure, or an empty string.
    std::string write(const std::string &path, const std::function<std::string(file &)> &write);
    // Puts every written file in place, in the order written (renames, which
    // fail only when the folder changed since). Returns the reason of a
    // failure, or an empty string; `failed` is then its path.
    std::string commit(std::string &failed);

  private:
    struct staged {
        std::string path, temporary;
        save_target target;
    };
    std::vector<staged> files_;
};

// Runs `write` on standard output. Returns the reason of a failure, or an empty string.
std::string write_to_standard_output(const std::function<std::string(file &)> &write);

} // namespace platform
