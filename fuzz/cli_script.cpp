// vellacor-cli's script reader on a pipe: the input is the script, written
// into the pipe from another thread in pieces of a size the first byte picks
// (so lines arrive split at any point); with its top bit set, a line of more
// than the longest allowed follows. Every line must come out as the input
// holds it, blank ones left out, and an overlong one ends the reading with
// its line named.

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "workspace/script_reader.h"

namespace
{

// What the reader must give for `text`: its lines, each as "where|text", and
// the error that ends them.
struct expected_reading {
    std::vector<std::string> lines;
    std::string error;
};

expected_reading expect(const std::string &text, const std::string &name)
{
    expected_reading e;
    std::size_t number = 0;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = std::min(text.find('\n', start), text.size());
        ++number;
        if (end - start > v_gui::script_reader::longest_line) {
            e.error = name + ":" + std::to_string(number) + ": the line is longer than " +
                      std::to_string(v_gui::script_reader::longest_line) + " bytes";
            break;
        }
        const std::string line = text.substr(start, end - start);
        if (line.find_first_not_of(" \t\r") != std::string::npos)
            e.lines.push_back(name + ":" + std::to_string(number) + "|" + line + "\n");
        start = end + 1;
    }
    return e;
}

void write_in_pieces(int fd, const std::string &text, std::size_t piece)
{
    for (std::size_t at = 0; at < text.size();) {
        const ssize_t n = ::write(fd, text.data() + at, std::min(piece, text.size() - at));
        if (n <= 0)
            break; // the reader stopped and closed its end
        at += std::size_t(n);
    }
    ::close(fd);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // A reader that stops early closes the pipe under the writer.
    std::signal(SIGPIPE, SIG_IGN);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
    std::size_t piece = std::size_t(1) << (data[0] & 0x0f);
    if (data[0] & 0x80) {
        text += std::string(v_gui::script_reader::longest_line + 1, 'x');
        piece = std::max(piece, std::size_t(1) << 16); // a megabyte a byte at a time would be all the run did
    }

    int ends[2];
    if (::pipe(ends) != 0)
        std::abort();
    const std::string name = "/dev/fd/" + std::to_string(ends[0]);
    std::thread writer(write_in_pieces, ends[1], std::cref(text), piece);
    std::vector<std::string> lines;
    std::string error;
    {
        v_gui::script_reader reader({name}, nullptr);
        if (!reader.open())
            std::abort();
        v_gui::script_line line;
        while (reader.next(line, [] { return false; }))
            lines.push_back(line.where + "|" + line.text);
        error = reader.error();
    }
    ::close(ends[0]);
    writer.join();

    const expected_reading e = expect(text, name);
    if (lines != e.lines || error != e.error)
        std::abort();
    return 0;
}
