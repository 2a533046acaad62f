#include <csignal>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>
#include <streambuf>
#include <string>
#include <unistd.h>
#include <vector>

#include "interrupt.h"
#include "options.h"
#include "platform/clock_seed.h"
#include "platform/status_sink.h"
#include "png_writer.h"
#include "progress_bar.h"
#include "script/engine.h"
#include "script_reader.h"
#include "terrain/io/exchange_format.h"
#include "terrain/io/heightmap_file.h"
#include "view/point_capture_target.h"
#include "workspace/working_set.h"

namespace
{

constexpr int exit_line_failed = 1;
constexpr int exit_refused = 2;
constexpr int exit_interrupted = 128 + SIGINT;
constexpr int image_side = 1024;

// Swallows the engine's traces under --quiet.
class null_buffer : public std::streambuf
{
  protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char *, std::streamsize n) override { return n; }
};

void report(std::ostream &errors, const std::string &text)
{
    errors << "vellacor-cli: " << text << std::endl;
}

// Standard error for the run: the progress bar when it is a terminal, and
// the engine's traces unless they are to be quiet. Put back on destruction.
class error_stream
{
  public:
    explicit error_stream(bool quiet) : saved_(std::cerr.rdbuf())
    {
        if (::isatty(STDERR_FILENO)) {
            bar_.emplace(saved_, cli::terminal_columns(STDERR_FILENO));
            initStatusWindow(&*bar_);
        }
        runner_.rdbuf(bar_ ? bar_->buffer() : saved_);
        std::cerr.rdbuf(quiet ? &null_ : runner_.rdbuf());
    }
    error_stream(const error_stream &) = delete;
    error_stream &operator=(const error_stream &) = delete;
    ~error_stream()
    {
        if (bar_) {
            initStatusWindow(nullptr);
            bar_->clear();
        }
        std::cerr.rdbuf(saved_);
    }

    // Where the runner's own messages go.
    std::ostream &runner() { return runner_; }

  private:
    std::streambuf *saved_;
    null_buffer null_;
    std::optional<cli::progress_bar> bar_;
    std::ostream runner_{nullptr};
};

// Writes one output at the end with SIGINT held, so that an interrupt never
// leaves it half-written; false, with `error` reported, when it failed.
bool write_output(const std::function<bool(std::string &)> &write, std::ostream &errors)
{
    std::string error;
    bool written;
    {
        cli::sigint_held hold;
        written = write(error);
    }
    if (!written)
        report(errors, error);
    return written;
}

int run(const cli::options &options, const std::vector<std::string> &lines, std::ostream &errors)
{
    v_gui::headless_view view;
    v_gui::working_set set(view);
    cli::sigint_watch interrupt(set.control);
    if (options.seed) {
        ::srandom(*options.seed);
        platform::fix_clock_seed(*options.seed);
    }
    std::string error;
    if (!options.open.empty() && !terrainutil::open_heightmap(*set.hf, options.open, error)) {
        report(errors, error);
        return exit_refused;
    }
    if (!options.import_file.empty() && !terrainutil::import_heightmap(*set.hf, options.import_file, error)) {
        report(errors, error);
        return exit_refused;
    }

    int status = EXIT_SUCCESS;
    terrainscript::engine &engine = *terrainscript::scriptengine();
    for (const std::string &line : lines) {
        if (interrupt.interrupted())
            break;
        if (engine.execute(line) != 0)
            status = exit_line_failed;
    }
    if (interrupt.interrupted()) {
        const std::string &run = interrupt.cancelled_run();
        report(errors, (run.empty() ? std::string("interrupted") : run + " cancelled") + "; nothing saved");
        return exit_interrupted;
    }

    // After each output, an interrupt that came while it was written ends the run.
    auto interrupted_after = [&](const std::string &path) {
        if (!interrupt.interrupted())
            return false;
        report(errors, "interrupted after writing " + path + "; nothing more written");
        return true;
    };
    if (!options.save.empty()) {
        if (!write_output([&](std::string &e) { return terrainutil::save_heightmap(*set.hf, options.save, e); },
                          errors))
            return exit_refused;
        if (interrupted_after(options.save))
            return exit_interrupted;
    }
    if (!options.export_file.empty()) {
        terrainutil::export_range range{};
        if (!write_output(
                [&](std::string &e) { return terrainutil::export_heightmap(*set.hf, options.export_file, range, e); },
                errors))
            return exit_refused;
        report(errors, "exported " + options.export_file + ": " + terrainutil::range_text(range));
        if (interrupted_after(options.export_file))
            return exit_interrupted;
    }
    if (!options.png.empty()) {
        set.shader.Shade(set.bitmap.get(), set.hf.get(), {0, 0, image_side, image_side});
        if (!write_output(
                [&](std::string &e) { return cli::write_png(*set.bitmap, image_side, image_side, options.png, e); },
                errors))
            return exit_refused;
        if (interrupted_after(options.png))
            return exit_interrupted;
    }
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    cli::options options;
    std::string error;
    if (!cli::parse_options(argc, argv, options, error)) {
        report(std::cerr, error);
        std::cerr << "Try 'vellacor-cli --help' for more information.\n";
        return exit_refused;
    }
    if (options.help) {
        std::cout << cli::usage_text;
        return EXIT_SUCCESS;
    }
    if (options.version) {
        std::cout << "vellacor-cli " << VELLACOR_VERSION << "\n";
        return EXIT_SUCCESS;
    }
    std::vector<std::string> lines;
    if (!cli::read_scripts(options.scripts, lines, error)) {
        report(std::cerr, error);
        return exit_refused;
    }

    int status;
    {
        error_stream errors(options.quiet);
        status = run(options, lines, errors.runner());
    }
    std::cout.flush();
    if (!std::cout) {
        report(std::cerr, "cannot write standard output");
        return exit_refused;
    }
    return status;
}
