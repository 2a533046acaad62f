/*
 * Reads scripts in turn through a 64 KiB buffer for each and hands out their lines that hold more
 * than blanks. The constructor gets a descriptor for each path, open() checks them all, and next()
 * then cuts lines from the current source, calling refill() when its buffer is used up. open()
 * must succeed before next(), which does not check the descriptors itself. After that, false from
 * next() with an empty error() means the end or an interrupt.
 */
#include "workspace/script_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace v_gui
{

namespace
{

constexpr const char *standard_input = "-";
constexpr std::size_t chunk = 65536;
// How long a wait for input goes without a look at the interrupt.
constexpr int wait_slice_ms = 100;

std::string reason_of(int error)
{
    return std::strerror(error);
}

bool blank(const std::string &line)
{
    return line.find_first_not_of(" \t\r") == std::string::npos;
}

} // namespace

struct script_reader::source {
    std::string path; // as given
    std::string name; // as messages name it
    platform::file file;
    int fd = STDIN_FILENO;
    std::vector<char> buffer = std::vector<char>(chunk);
    // Bytes from begin up to end are read but not yet taken; both start at 0, so the first line
    // triggers a read.
    std::size_t begin = 0, end = 0;
    bool at_end = false;
    std::size_t line = 0; // lines taken so far
};

script_reader::script_reader(const std::vector<std::string> &paths, std::function<void()> before_wait, dash meaning)
    : before_wait_(std::move(before_wait))
{
    for (const std::string &path : paths.empty() ? std::vector<std::string>{standard_input} : paths) {
        auto s = std::make_unique<source>();
        s->path = path;
        if (path == standard_input && meaning == dash::standard_input) {
            s->name = "standard input";
        } else {
            s->name = path;
            // A failed open shows as a negative descriptor, which open() turns into a message.
            s->file = platform::file(path, platform::file::mode::read);
            s->fd = s->file.descriptor();
        }
        sources_.push_back(std::move(s));
    }
}

script_reader::~script_reader() = default;

bool script_reader::open()
{
    for (const auto &s : sources_) {
        if (s->fd < 0)
            return fail("cannot read " + s->name + ": " + reason_of(s->file.open_error()));
        struct stat st;
        if (::fstat(s->fd, &st) != 0)
            return fail("cannot read " + s->name + ": " + reason_of(errno));
        // A directory can be opened for reading, so it is refused here rather than at its first
        // read.
        if (S_ISDIR(st.st_mode))
            return fail("cannot read " + s->name + ": " + reason_of(EISDIR));
    }
    return true;
}

bool script_reader::fail(const std::string &reason)
{
    error_ = reason;
    return false;
}

bool script_reader::refill(source &s, const std::function<bool()> &interrupted)
{
    if (before_wait_)
        before_wait_();
    // Waits in slices so that `interrupted` is asked about every 100 ms; a signal (EINTR) leads to
    // the same question early.
    pollfd ready{s.fd, POLLIN, 0};
    for (;;) {
        const int polled = ::poll(&ready, 1, wait_slice_ms);
        if (polled > 0 || (polled < 0 && errno != EINTR))
            break; // ready, or an error that the read reports
        if (interrupted && interrupted())
            return false;
    }
    ssize_t n;
    do
        n = ::read(s.fd, s.buffer.data(), s.buffer.size());
    while (n < 0 && errno == EINTR);
    if (n < 0)
        return fail("cannot read " + s.name + ": " + reason_of(errno));
    // The read overwrote the buffer from its start, so the caller must have taken all unread bytes
    // before.
    s.begin = 0;
    s.end = std::size_t(n);
    s.at_end = n == 0;
    return true;
}

bool script_reader::next(script_line &line, const std::function<bool()> &interrupted)
{
    while (current_ < sources_.size()) {
        source &s = *sources_[current_];
        std::string text;
        bool ended = false; // by a line feed
        for (;;) {
            const char *from = s.buffer.data() + s.begin, *to = s.buffer.data() + s.end;
            const char *feed = std::find(from, to, '\n');
            const std::size_t taken = std::size_t(feed - from);
            // Checked before the append: with 1048000 bytes held, 576 more reach the limit exactly
            // and pass, 577 fail.
            if (text.size() + taken > longest_line)
                return fail(s.name + ":" + std::to_string(s.line + 1) + ": the line is longer than " +
                            std::to_string(longest_line) + " bytes");
            text.append(from, taken);
            s.begin += taken;
            if (feed != to) {
                ++s.begin;
                ended = true;
                break;
            }
            if (s.at_end)
                break;
            if (!refill(s, interrupted))
                return false;
        }
        // Nothing left and no feed means the script is over; an empty line or a last line without
        // a feed gets past this.
        if (!ended && text.empty()) {
            ++current_;
            continue;
        }
        // Blank lines count too, so that `where` gives the line's place in the file.
        ++s.line;
        if (!blank(text)) {
            line.text = std::move(text);
            line.text += '\n';
            line.where = s.path + ":" + std::to_string(s.line);
            return true;
        }
    }
    return false;
}

} // namespace v_gui
