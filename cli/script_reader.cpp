/*
 * Loads each script whole, in the order given, and cuts it into numbered lines. Standard input and
 * files go through the same read loop, and split_lines() then appends to the caller's list. The
 * first failure ends the work, with the lines of earlier scripts already in the list.
 */
#include "script_reader.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "platform/file.h"

namespace cli
{

namespace
{

constexpr const char *standard_input = "-";

// Appends everything `read` delivers up to the end; false with errno set on an error.
template <class Read> bool read_to_end(Read read, std::string &text)
{
    char buffer[65536];
    for (;;) {
        // A pipe may deliver less than was asked for, so a short read is not the end; only zero
        // is.
        const ssize_t n = read(buffer, sizeof buffer);
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        text.append(buffer, std::size_t(n));
    }
}

bool read_script(const std::string &path, std::string &text, std::string &error)
{
    bool done;
    if (path == standard_input) {
        done = read_to_end(
            [](char *buffer, std::size_t count) {
                // A signal can interrupt the wait before any data has come; that is no failure of
                // the script, so the read is repeated.
                ssize_t n;
                do
                    n = ::read(STDIN_FILENO, buffer, count);
                while (n < 0 && errno == EINTR);
                return n;
            },
            text);
    } else {
        platform::file in(path, platform::file::mode::read);
        // The message below takes its reason from errno, whether opening or reading failed.
        if (!in.is_open())
            errno = in.open_error();
        done =
            in.is_open() && read_to_end([&](char *buffer, std::size_t count) { return in.read(buffer, count); }, text);
    }
    if (!done)
        error = "cannot read " + (path == standard_input ? std::string("standard input") : path) + ": " +
                std::strerror(errno);
    return done;
}

void split_lines(const std::string &path, const std::string &text, std::vector<script_line> &lines)
{
    std::string::size_type start = 0;
    for (std::size_t number = 1; start < text.size(); ++number) {
        std::string::size_type end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (line.find_first_not_of(" \t\r") != std::string::npos)
            lines.push_back({line + "\n", path + ":" + std::to_string(number)});
        start = end + 1;
    }
}

} // namespace

bool read_scripts(const std::vector<std::string> &paths, std::vector<script_line> &lines, std::string &error)
{
    const std::vector<std::string> sources = paths.empty() ? std::vector<std::string>{standard_input} : paths;
    for (const std::string &path : sources) {
        std::string text;
        if (!read_script(path, text, error))
            return false;
        split_lines(path, text, lines);
    }
    return true;
}

} // namespace cli
