#pragma once

#include <string>
#include <vector>

#include "terrain/tools/tool_description.h"

namespace v_toolbar
{

// One tool of the palette with its rows, in the order they are listed.
struct tool_row {
    std::string label;
    std::string name;
    std::string icon_file;
    std::vector<terraintool::palette_row> properties;
};

// The seven tools in the palette's order, then the erosion models added to
// them, then the sculpting brush and mask.
const std::vector<tool_row> &palette_content();

} // namespace v_toolbar
