#pragma once

#include <filesystem>
#include <vector>

namespace platform
{

// The folders that hold the program's shared files (palette icons, examples),
// in the order searched: share/vellacor/ of the installation the running
// program belongs to, then the source tree it was built from.
std::vector<std::filesystem::path> data_dirs();

// `relative` (as "images/cf-builder.png") in the first data folder that holds
// it, or an empty path when none does.
std::filesystem::path find_data_file(const std::filesystem::path &relative);

} // namespace platform
