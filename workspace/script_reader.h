#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/file.h"

namespace v_gui
{

// A line of a script and where it stands, as "mountain.ts:12" ("-" for
// standard input).
struct script_line {
    std::string text;
    std::string where;
};

// Scripts read as a stream one line at a time: a pipe drives a run line by
// line, and no script is ever held whole.
class script_reader
{
  public:
    // No line may be longer than this, its line feed left out.
    static constexpr std::size_t longest_line = std::size_t(1) << 20;

    // What a path of "-" names.
    enum class dash { standard_input, file };

    // `paths` as given (none for standard input). `before_wait` is called
    // before every read that may block, so that the output of the lines so far
    // is out before more input is awaited.
    script_reader(const std::vector<std::string> &paths, std::function<void()> before_wait,
                  dash meaning = dash::standard_input);
    script_reader(const script_reader &) = delete;
    script_reader &operator=(const script_reader &) = delete;
    ~script_reader();

    // Opens every script file at once, so that an unreadable one is reported
    // before any line runs; false with error() naming it.
    bool open();

    // The next line that is not only spaces, tabs and carriage returns, its
    // text ending with exactly one line feed. False at the end of the last script, when
    // once `interrupted` answers true while waiting for input, or on an error
    // (error() then says which script and line).
    bool next(script_line &line, const std::function<bool()> &interrupted);

    const std::string &error() const { return error_; }

  private:
    struct source;

    bool refill(source &s, const std::function<bool()> &interrupted);
    bool fail(const std::string &reason);

    std::function<void()> before_wait_;
    std::vector<std::unique_ptr<source>> sources_;
    std::size_t current_ = 0;
    std::string error_;
};

} // namespace v_gui
