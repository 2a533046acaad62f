#pragma once

#include <optional>
#include <string>

#include "tests/support/scratch_dir.h"

// The harness's own directory, where every file the lines name is put.
class harness_files
{
  public:
    harness_files();

    // Before each input: what one input wrote is not there for the next.
    void empty() const;

    // The file called `name` in here; nothing unless `name` is a plain file
    // name (no directory, neither "." nor "..") or already the path of one in
    // here, as a saved session names the files it read.
    std::optional<std::string> inside(const std::string &name) const;

  private:
    scratch_dir dir_{"vellacor-fuzz-"};
};
