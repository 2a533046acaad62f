#pragma once

#include <chrono>
#include <mutex>
#include <streambuf>
#include <string>

#include "platform/status_sink.h"

namespace cli
{

// Draws the tools' and the shader's status messages as one line on a
// terminal: the title, a bar of the fraction done and the time since the
// title was posted, redrawn in place. Text written through buffer() first
// wipes the line, so traces and messages never run into the bar.
class progress_bar : public platform::status_sink
{
  public:
    // `terminal` receives the drawing; `columns` is the terminal's width.
    progress_bar(std::streambuf *terminal, int columns);
    progress_bar(const progress_bar &) = delete;
    progress_bar &operator=(const progress_bar &) = delete;

    void post(const platform::message &m) override;
    // Wipes the line if a bar is showing.
    void clear();
    // Writes to the terminal below the bar.
    std::streambuf *buffer() { return &passage_; }

  private:
    using clock = std::chrono::steady_clock;

    class passage : public std::streambuf
    {
      public:
        explicit passage(progress_bar &bar) : bar_(bar) {}

      protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char *s, std::streamsize n) override;
        int sync() override;

      private:
        progress_bar &bar_;
    };

    void draw(clock::time_point now);
    void clear_locked();

    std::mutex mutex_;
    std::streambuf *terminal_;
    const int columns_;
    passage passage_{*this};
    std::string title_;
    float fraction_ = 0.0f;
    clock::time_point started_ = clock::now();
    clock::time_point drawn_{};
    bool showing_ = false;
};

// The width of the terminal on `fd`, or 80 when it cannot be told.
int terminal_columns(int fd);

} // namespace cli
