/*
 * Runs scripts on a terrain without a display, then writes the outputs asked for. main() parses
 * the options and refuses what it can before a terrain is made; run() builds the workspace, loads
 * the starting terrain, executes the lines and writes in a fixed order: heightmap, export, maps,
 * shaded image, 3D image. A failed line lets the run go on and shows in the exit status, while a
 * refused input, a failed output or an interrupt ends it. One interrupt watch serves all of run(),
 * which asks it between lines and after each output.
 */
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>

#include "interrupt.h"
#include "located_diagnostics.h"
#include "options.h"
#include "output_check.h"
#include "platform/file.h"
#include "platform/status_sink.h"
#include "platform/worker_pool.h"
#include "progress_bar.h"
#include "script/engine.h"
#include "terrain/io/exchange_format.h"
#include "view/gl/offscreen_render.h"
#include "view/png_writer.h"
#include "workspace/headless_workspace.h"
#include "workspace/redirected_stream.h"
#include "workspace/script_reader.h"
#include "workspace/sigint_watch.h"
#include "workspace/terrain_actions.h"
#include "workspace/working_set.h"

namespace
{

constexpr int exit_line_failed = 1;
constexpr int exit_refused = 2;
// The shell's convention for a death by signal: SIGINT is 2, so this is the 130 that the usage
// text promises.
constexpr int exit_interrupted = 128 + SIGINT;

void report(std::ostream &errors, const std::string &text)
{
    errors << "vellacor-cli: " << text << std::endl;
}

// Standard error for the run: the progress bar when it is a terminal, and
// the engine's traces unless they are to be quiet. Put back on destruction.
class error_stream
{
  public:
    // Keeps the buffer that std::cerr had, since the bar draws through it and the destructor gives
    // it back.
    explicit error_stream(bool quiet) : saved_(std::cerr.rdbuf())
    {
        if (::isatty(STDERR_FILENO)) {
            bar_.emplace(saved_, cli::terminal_columns(STDERR_FILENO));
            initStatusWindow(&*bar_);
        }
        // Setting a buffer also clears the bad state that a stream built on nullptr starts in, so
        // runner_ is usable from here on.
        runner_.rdbuf(bar_ ? bar_->buffer() : saved_);
        // Quiet silences std::cerr alone: runner_ has its own way to the saved buffer, so refusals
        // and diagnostics are still shown.
        std::cerr.rdbuf(quiet ? &null_ : runner_.rdbuf());
    }
    error_stream(const error_stream &) = delete;
    error_stream &operator=(const error_stream &) = delete;
    ~error_stream()
    {
        // The status window lets go of the bar before the bar is cleared and destroyed, so no
        // progress can be drawn on it afterwards.
        if (bar_) {
            initStatusWindow(nullptr);
            bar_->clear();
        }
        // Without this std::cerr would keep pointing at null_ or at the bar's buffer, both of
        // which die with this object.
        std::cerr.rdbuf(saved_);
    }

    // Where the runner's own messages go.
    std::ostream &runner() { return runner_; }

  private:
    std::streambuf *saved_;
    v_gui::null_buffer null_;
    std::optional<cli::progress_bar> bar_;
    std::ostream runner_{nullptr};
};

// Writes one output at the end with SIGINT held, so that an interrupt never
// leaves it half-written; false, with the failure reported, when it failed.
bool write_output(const std::function<v_gui::action_result()> &write, std::ostream &errors)
{
    // Declared outside the block so that the former signal mask is back before a failure is
    // reported: the hold covers the writing and nothing else.
    v_gui::action_result written;
    {
        cli::sigint_held hold;
        written = write();
    }
    if (!written.done)
        report(errors, written.error);
    return written.done;
}

// Returns the exit status. An unreadable script outranks an interrupt, and an interrupt outranks a
// failed line, because the checks after the loop stand in that order.
int run(const cli::options &options, v_gui::script_reader &scripts, std::ostream &errors)
{
    cli::located_diagnostics diagnostics(errors);
    // What the engine prints goes where the runner's messages go: standard
    // output carries a file written to it and nothing else.
    std::optional<v_gui::redirected_stream> moved;
    if (options.writes_standard_output())
        moved.emplace(std::cout, errors.rdbuf());
    // 0 stands for "not given": the parser refuses --threads 0, so it cannot come from the user.
    platform::set_worker_threads(options.threads.value_or(0));
    // An optional lets the construction sit inside the try while the workspace lives to the end of
    // run(), where the references taken below still need it.
    std::optional<v_gui::headless_workspace> made;
    try {
        made.emplace(v_gui::terrain_size{options.width, options.height}, options.seed);
    } catch (const std::bad_alloc &) {
        report(errors, "not enough memory for a terrain of " + std::to_string(options.width) + " x " +
                           std::to_string(options.height) + " samples");
        return exit_refused;
    }
    v_gui::headless_workspace &workspace = *made;
    v_gui::working_set &set = workspace.set;
    v_gui::terrain_actions &actions = workspace.actions;
    // Built after the workspace and so destroyed before it, while the control it was given still
    // exists.
    v_gui::sigint_watch interrupt(set.control);
    v_gui::sigint_watch::catching catching(interrupt);
    workspace.watch_runs(interrupt);
    // True means stop: the action failed and its error has been printed.
    const auto refused = [&](const v_gui::action_result &start) {
        if (!start.done)
            report(errors, start.error);
        return !start.done;
    };
    // With both options given, the import comes second and works on the workspace that --open has
    // already changed.
    if (!options.open.empty() && refused(actions.open(options.open)))
        return exit_refused;
    if (!options.import_file.empty()) {
        const v_gui::action_result imported = options.import_range
                                                  ? actions.import_heightmap(options.import_file, *options.import_range)
                                                  : actions.import_heightmap(options.import_file);
        if (refused(imported))
            return exit_refused;
        if (!imported.note.empty())
            report(errors, "import: " + imported.note);
    }

    int status = EXIT_SUCCESS;
    terrainscript::engine &engine = *terrainscript::scriptengine();
    const auto interrupted = [&] { return interrupt.interrupted(); };
    v_gui::script_line line;
    // The interrupt is asked before a line is fetched, and the reader gets the same question to
    // ask for itself, as fetching may mean waiting for input.
    while (!interrupt.interrupted() && scripts.next(line, interrupted)) {
        // Set before the line runs, because diagnostics are printed during execute() with whatever
        // place was named last.
        diagnostics.at(line.where);
        // A failed line does not end the loop: later lines still run and the outputs are still
        // written, but the status stays 1.
        if (engine.execute(line.text) != 0)
            status = exit_line_failed;
    }
    // next() also returns false when a script cannot be read, so the end of the loop alone does
    // not mean that all lines ran.
    if (!scripts.error().empty()) {
        report(errors, scripts.error() + "; nothing saved");
        return exit_refused;
    }
    // A diagnostic may tell of a failure in a line for which execute() returned 0; either one is
    // enough for status 1.
    if (diagnostics.failed())
        status = exit_line_failed;
    // Names the cancelled run if there was one: a run called "erode" gives "erode cancelled;
    // nothing saved", an empty name gives "interrupted; nothing saved".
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
    // From here on the first output that fails ends the run: those before it stay written, and
    // those after it are not attempted.
    if (!options.save.empty()) {
        if (!write_output([&] { return actions.save(options.save); }, errors))
            return exit_refused;
        if (interrupted_after(options.save))
            return exit_interrupted;
    }
    // "-" is standard output: the 16-bit PNG for --export.
    const auto name_of = [](const std::string &path) {
        return path == cli::standard_output ? std::string("standard output") : path;
    };
    if (!options.export_file.empty()) {
        // Lives outside the lambda because write_output() keeps just the done and error part,
        // while the range is needed for the message below.
        v_gui::export_result exported;
        if (!write_output(
                [&] {
                    if (options.export_file != cli::standard_output)
                        exported = actions.export_heightmap(options.export_file, options.exports);
                    else
                        exported.done = terrainutil::export_heightmap_to_standard_output(
                            *set.hf, terrainutil::exchange_format::png, exported.range, exported.error);
                    return exported;
                },
                errors))
            return exit_refused;
        report(errors, v_gui::exported_text(name_of(options.export_file), exported.range));
        if (interrupted_after(name_of(options.export_file)))
            return exit_interrupted;
    }
    // Each map is an output of its own, so an interrupt between two of them leaves the first whole
    // and the second unwritten.
    for (const terrainutil::asked_map &map : terrainutil::asked_maps(options.exports)) {
        if (!write_output([&] { return actions.export_map(map.kind, map.path, options.exports); }, errors))
            return exit_refused;
        if (interrupted_after(map.path))
            return exit_interrupted;
    }
    if (!options.png.empty()) {
        // Shaded first: only the writing holds SIGINT back.
        std::optional<platform::image_buffer> made_image;
        // The image is a second large allocation besides the terrain, so running out of memory
        // here is reported like a failed output instead of ending the program by an exception.
        try {
            made_image.emplace(actions.shaded_image());
        } catch (const std::bad_alloc &) {
            report(errors, v_gui::terrain_actions::no_room_for_image(name_of(options.png)));
            return exit_refused;
        }
        platform::image_buffer &shaded = *made_image;
        if (!write_output(
                [&] {
                    if (options.png != cli::standard_output)
                        return v_gui::terrain_actions::export_image(std::move(shaded), options.png);
                    v_gui::action_result written;
                    // Read before the move: the arguments of the call below are evaluated in no
                    // fixed order, so asking `shaded` there could ask an image already emptied.
                    const int width = shaded.width(), height = shaded.height();
                    written.done = v_gui::write_png_to_standard_output(std::move(shaded), width, height, written.error);
                    return written;
                },
                errors))
            return exit_refused;
        if (interrupted_after(name_of(options.png)))
            return exit_interrupted;
    }
    if (!options.png_3d.empty()) {
        v_gui::render_request request;
        request.camera.azimuth_degrees = options.camera_azimuth;
        request.camera.elevation_degrees = options.camera_elevation;
        request.camera.distance = options.camera_distance;
        // The same --z-scale that stretches an exported mesh; the option parser lets it through
        // for a 3D render without --export.
        request.z_scale = float(options.exports.z_scale);
        request.width = options.render_width;
        request.height = options.render_height;
        std::string error;
        // Drawn before write_output() for the same reason as the shading above: SIGINT is not held
        // back while the image is made.
        std::optional<platform::image_buffer> image = v_gui::render_headless(*set.hf, set.shader, request, error);
        if (!image) {
            report(errors, "cannot draw " + options.png_3d + " in 3D: " + error);
            return exit_refused;
        }
        if (!write_output(
                [&] {
                    v_gui::action_result written;
                    written.done = v_gui::write_png(std::move(*image), request.width, request.height, options.png_3d,
                                                    written.error);
                    return written;
                },
                errors))
            return exit_refused;
        if (interrupted_after(options.png_3d))
            return exit_interrupted;
    }
    // Still 1 if some line failed, even though all the outputs were written.
    return status;
}

} // namespace

// Checks run from cheap to costly: options, output names, scripts, and last the run itself, so a
// typing mistake does not cost a long computation.
int main(int argc, char **argv)
{
    platform::report_file_size_limit_as_error();
    cli::options options;
    std::string error;
    if (!cli::parse_options(argc, argv, options, error)) {
        report(std::cerr, error);
        std::cerr << "Try 'vellacor-cli --help' for more information.\n";
        return exit_refused;
    }
    // Looked at after the whole command line has parsed, so --help beside a faulty option gives
    // the error and status 2, not the help.
    if (options.help) {
        std::cout << cli::usage_text;
        return EXIT_SUCCESS;
    }
    if (options.version) {
        std::cout << "vellacor-cli " << VELLACOR_VERSION << "\n";
        return EXIT_SUCCESS;
    }
    // Every output is known to be writable before any work is done for it.
    if (!options.export_file.empty() && options.export_file != cli::standard_output &&
        !terrainutil::exchange_format_of(options.export_file)) {
        report(std::cerr, "cannot export " + options.export_file + ": " + terrainutil::unknown_format);
        return exit_refused;
    }
    // The verb goes into the message of can_write_output(). A new output option needs a row here,
    // or its failure would show only after the scripts have run.
    const std::pair<const std::string *, const char *> outputs[] = {{&options.save, "write"},
                                                                    {&options.export_file, "export"},
                                                                    {&options.exports.normal_map, "write"},
                                                                    {&options.exports.slope_map, "write"},
                                                                    {&options.exports.splat_map, "write"},
                                                                    {&options.png, "write"},
                                                                    {&options.png_3d, "write"}};
    // An empty path means that the output was not asked for, and "-" has no file to try.
    for (const auto &[path, verb] : outputs)
        if (!path->empty() && *path != cli::standard_output && !cli::can_write_output(*path, verb, error)) {
            report(std::cerr, error);
            return exit_refused;
        }
    // These are PNG whatever they are called: a name saying otherwise would mislead every reader.
    const std::pair<const std::string *, const char *> png_outputs[] = {{&options.exports.normal_map, "--normal-map"},
                                                                        {&options.exports.slope_map, "--slope-map"},
                                                                        {&options.exports.splat_map, "--splat-map"},
                                                                        {&options.png_3d, "--png-3d"}};
    // A name whose extension is unknown gives an empty optional, which also differs from png, so
    // "normals" is refused just as "normals.tif" is.
    for (const auto &[path, option] : png_outputs)
        if (!path->empty() && terrainutil::exchange_format_of(*path) != terrainutil::exchange_format::png) {
            report(std::cerr, "cannot write " + *path + ": " + option + " writes a PNG, whose name ends in .png");
            return exit_refused;
        }
    // Standard input is read when no script is named or "-" is among them; the hint is for a
    // person at a terminal, so piped input gets none.
    const bool reads_terminal =
        (options.scripts.empty() || std::ranges::find(options.scripts, "-") != options.scripts.end()) &&
        ::isatty(STDIN_FILENO);
    if (reads_terminal)
        report(std::cerr, "reading terrainscript from the terminal until end of input (Ctrl+D)");
    // What the lines so far printed is out before the runner waits for more.
    v_gui::script_reader scripts(options.scripts, [] { std::cout.flush(); });
    // Done before run(), so a script that cannot be opened is refused before memory is taken for
    // the terrain.
    if (!scripts.open()) {
        report(std::cerr, scripts.error());
        return exit_refused;
    }

    // The inner block ends `errors` before anything more is reported. Otherwise, with --quiet, the
    // message below would go into the null buffer.
    int status;
    {
        error_stream errors(options.quiet);
        status = run(options, scripts, errors.runner());
    }
    // Buffered output may fail only when it is flushed, for instance on a full disk. That failure
    // replaces the run's status, since the reader did not get what was printed.
    std::cout.flush();
    if (!std::cout) {
        report(std::cerr, "cannot write standard output");
        return exit_refused;
    }
    return status;
}
