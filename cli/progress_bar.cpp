/*
 * Keeps one status line on a terminal that other text is written to as well. post() takes the
 * title and the fraction from messages and draw() rewrites the line in place; the nested stream
 * buffer wipes that line before it passes text on, and a later message draws it again. Posting,
 * clearing and writing share one mutex, which draw() and clear_locked() expect their caller to
 * hold.
 */
#include "progress_bar.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/ioctl.h>

namespace cli
{

namespace
{

// Often enough to look alive, seldom enough that drawing costs nothing.
constexpr auto redraw_interval = std::chrono::milliseconds(100);
constexpr int bar_cells = 24;
constexpr const char *wipe_line = "\r\033[K";

} // namespace

progress_bar::progress_bar(std::streambuf *terminal, int columns) : terminal_(terminal), columns_(columns) {}

void progress_bar::post(const platform::message &m)
{
    std::lock_guard guard(mutex_);
    const clock::time_point now = clock::now();
    if (auto title = m.find_string("Title")) {
        title_ = *title;
        started_ = now;
        draw(now);
    } else if (auto fraction = m.find_float("Percent")) {
        // Put this way round, a NaN fails the comparison and becomes 0; draw() makes string
        // lengths of the fraction, so it must stay within 0 and 1.
        fraction_ = *fraction >= 0.0f ? std::min(*fraction, 1.0f) : 0.0f;
        // Nothing to show until an operation has named itself.
        if (!title_.empty() && now - drawn_ >= redraw_interval)
            draw(now);
    }
}

void progress_bar::draw(clock::time_point now)
{
    // Rounded down, so the last cell fills only at 1: 0.98 gives 23 of the 24 cells.
    const int filled = static_cast<int>(fraction_ * bar_cells);
    const double seconds = std::chrono::duration<double>(now - started_).count();
    char tail[64];
    std::snprintf(tail, sizeof tail, " [%s%s] %3d%% %6.1fs", std::string(std::size_t(filled), '#').c_str(),
                  std::string(std::size_t(bar_cells - filled), '.').c_str(), static_cast<int>(fraction_ * 100.0f),
                  seconds);
    // One column stays free: a line that fills the terminal would wrap.
    const int room = columns_ - 1, tail_length = static_cast<int>(std::strlen(tail));
    std::string line = wipe_line;
    // At 80 columns the tail usually takes 40 of the 79 usable, leaving the title 39 bytes; where
    // the tail does not fit, the title stands alone.
    if (room > tail_length)
        line += title_.substr(0, std::size_t(room - tail_length)) + tail;
    else
        line += title_.substr(0, std::size_t(std::max(0, room)));
    terminal_->sputn(line.data(), std::streamsize(line.size()));
    terminal_->pubsync();
    drawn_ = now;
    showing_ = true;
}

void progress_bar::clear()
{
    std::lock_guard guard(mutex_);
    clear_locked();
}

void progress_bar::clear_locked()
{
    // Wiping without a bar would erase an unfinished line that an earlier write left.
    if (!showing_)
        return;
    terminal_->sputn(wipe_line, std::streamsize(std::strlen(wipe_line)));
    terminal_->pubsync();
    showing_ = false;
}

progress_bar::passage::int_type progress_bar::passage::overflow(int_type c)
{
    // No put area is set, so single characters arrive here; eof carries none and succeeds without
    // writing.
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
}

std::streamsize progress_bar::passage::xsputn(const char *s, std::streamsize n)
{
    std::lock_guard guard(bar_.mutex_);
    bar_.clear_locked();
    return bar_.terminal_->sputn(s, n);
}

int progress_bar::passage::sync()
{
    std::lock_guard guard(bar_.mutex_);
    return bar_.terminal_->pubsync();
}

int terminal_columns(int fd)
{
    winsize size{};
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

} // namespace cli
