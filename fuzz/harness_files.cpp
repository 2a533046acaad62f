/*
 * Confines file names to one scratch directory, which can be emptied without being removed.
 */
#include "harness_files.h"

#include <filesystem>
#include <stdexcept>

harness_files::harness_files()
{
    // The path goes into lines between quotation marks.
    if (dir_.path().string().find('"') != std::string::npos)
        throw std::runtime_error("the temporary directory's path holds a quotation mark");
}

void harness_files::empty() const
{
    for (const auto &entry : std::filesystem::directory_iterator(dir_.path()))
        std::filesystem::remove_all(entry.path());
}

std::optional<std::string> harness_files::inside(const std::string &name) const
{
    // The closing slash keeps a sibling directory with a longer name from matching. What follows
    // it is judged again as a name, so a path into a subdirectory is refused.
    const std::string here = dir_.path().string() + '/';
    if (name.starts_with(here))
        return inside(name.substr(here.size()));
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return std::nullopt;
    return dir_.at(name).string();
}
