// vellacor-cli's option parsing on arbitrary command lines: the input is the
// arguments after the program name, each ended by a zero byte.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::vector<std::string> args{"vellacor-cli"};
    std::string arg;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(arg);
            arg.clear();
        } else {
            arg += char(data[i]);
        }
    }
    if (!arg.empty())
        args.push_back(arg);

    // Exactly argc strings, as main gets them; past the end lies nothing.
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    cli::options options;
    std::string error;
    const bool parsed = cli::parse_options(int(args.size()), argv.data(), options, error);
    if (parsed != error.empty())
        std::abort();
    return 0;
}
