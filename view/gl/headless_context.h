#pragma once

#include <memory>
#include <string>

namespace v_gui
{

// An OpenGL 3.3 core context without any window system (EGL on Mesa's
// surfaceless platform), current on the thread that made it while it lives.
class headless_context
{
  public:
    // Null, with `why` saying what was missing, when none can be had.
    static std::unique_ptr<headless_context> create(std::string &why);
    ~headless_context();
    headless_context(const headless_context &) = delete;
    headless_context &operator=(const headless_context &) = delete;

  private:
    struct egl;
    explicit headless_context(std::unique_ptr<egl> state);
    std::unique_ptr<egl> egl_;
};

} // namespace v_gui
