#pragma once

#include <string>

namespace cli
{

// Whether a file can be written at `path` when the run ends: its folder
// exists and takes new files, and the path is not a folder. Neither creates
// nor touches the file. On false `error` says why, as "cannot VERB PATH: ...".
bool can_write_output(const std::string &path, const char *verb, std::string &error);

} // namespace cli
