/*
 * Finds shared files by trying each data folder in turn, the one relative to the running
 * executable before the source tree.
 */
#include "platform/data_dir.h"

#include <system_error>

namespace platform
{

std::vector<std::filesystem::path> data_dirs()
{
    std::vector<std::filesystem::path> dirs;
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        dirs.push_back((program.parent_path() / VELLACOR_DATA_DIR_FROM_BIN).lexically_normal());
    dirs.emplace_back(VELLACOR_SOURCE_TREE);
    return dirs;
}

std::filesystem::path find_data_file(const std::filesystem::path &relative)
{
    for (const std::filesystem::path &dir : data_dirs()) {
        // An error, such as an unreadable folder, counts as not found here, so the search goes on
        // instead of throwing.
        std::error_code error;
        std::filesystem::path candidate = dir / relative;
        if (std::filesystem::is_regular_file(candidate, error))
            return candidate;
    }
    return {};
}

} // namespace platform
