#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/status_sink.h"

// One posted status message: a title or a percent.
struct posted {
    std::uint32_t what;
    std::string title;
    float percent;

    // Percents compare bit for bit, so that 0 and -0 differ and NaN equals itself.
    friend bool operator==(const posted &a, const posted &b)
    {
        return a.what == b.what && a.title == b.title && std::memcmp(&a.percent, &b.percent, sizeof(float)) == 0;
    }
    friend std::ostream &operator<<(std::ostream &os, const posted &p)
    {
        if (p.what == platform::status_title_what)
            return os << "title \"" << p.title << "\"";
        char text[32];
        std::snprintf(text, sizeof text, "%a", double(p.percent));
        return os << "percent " << text;
    }
};

inline posted title(const std::string &text)
{
    return {platform::status_title_what, text, 0.0f};
}
inline posted percent(float fraction)
{
    return {platform::status_percent_what, "", fraction};
}

// The status window while it lives: collects what is posted, from any thread.
// Read `posts` once the posting threads are done, or take() while they run.
class status_recorder : public platform::status_sink
{
  public:
    status_recorder() { initStatusWindow(this); }
    ~status_recorder() override { initStatusWindow(nullptr); }
    status_recorder(const status_recorder &) = delete;
    status_recorder &operator=(const status_recorder &) = delete;

    void post(const platform::message &m) override
    {
        std::lock_guard guard(mutex_);
        if (m.what == platform::status_title_what)
            posts.push_back(title(m.find_string("Title").value_or("?")));
        else
            posts.push_back(percent(m.find_float("Percent").value_or(-1.0f)));
    }

    std::vector<posted> take()
    {
        std::lock_guard guard(mutex_);
        return std::exchange(posts, {});
    }

    std::vector<posted> posts;

  private:
    std::mutex mutex_;
};
