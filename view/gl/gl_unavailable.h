#pragma once

#include <stdexcept>

namespace v_gui
{

// Why the 3D view cannot draw: no context, too old a version, a shader that
// did not build.
class gl_unavailable : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

} // namespace v_gui
