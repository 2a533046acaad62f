#pragma once

#include <new>

namespace terrainutil
{

// A failed allocation that says what the memory was for, so that the run can
// be reported as "not enough memory for <purpose>".
class not_enough_memory : public std::bad_alloc
{
  public:
    explicit not_enough_memory(const char *purpose) noexcept : purpose_(purpose) {}
    const char *what() const noexcept override { return "not enough memory"; }
    const char *purpose() const noexcept { return purpose_; }

  private:
    const char *purpose_;
};

} // namespace terrainutil
