#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/status_sink.h"

// Collects the status messages posted while it is installed, as the texts
// that percent() and title() give.
class status_recorder : public platform::status_sink
{
  public:
    status_recorder() { initStatusWindow(this); }
    ~status_recorder() override { initStatusWindow(nullptr); }

    // Exact: the fraction in hexadecimal.
    static std::string percent(float fraction)
    {
        char text[64];
        std::snprintf(text, sizeof text, "percent %a", double(fraction));
        return text;
    }
    static std::string title(const std::string &text) { return "title " + text; }

    void post(const platform::message &m) override
    {
        std::lock_guard guard(mutex_);
        if (auto fraction = m.find_float("Percent"))
            log_.push_back(percent(*fraction));
        else if (auto text = m.find_string("Title"))
            log_.push_back(title(*text));
    }

    std::vector<std::string> take()
    {
        std::lock_guard guard(mutex_);
        return std::exchange(log_, {});
    }

  private:
    std::mutex mutex_;
    std::vector<std::string> log_;
};
