/*
 * Turns script lines such as undo 2 into terrain actions, history steps and random-number
 * settings, and prints what came of them. The constructor registers one op for each keyword; its
 * body parses the operands, refuses bad ones before anything is changed, runs the action and tells
 * the host through its callbacks. The ops belong to this object while the engine holds plain
 * pointers to them, so the destructor withdraws them under the engine's lock. The run command
 * feeds a file's lines back into the engine, which can lead to these same commands again, down to
 * a fixed depth.
 */
#include "workspace/terrain_commands.h"

#include <charconv>
#include <climits>
#include <cstdlib>
#include <string_view>

#include "platform/atomic_write.h"
#include "platform/clock_seed.h"
#include "platform/random_state.h"
#include "workspace/quoted_operand.h"
#include "workspace/script_reader.h"
#include "workspace/session_lines.h"

namespace v_gui
{

namespace
{

constexpr const char *blank = " \t\r\n";

std::string trimmed(const std::string &text)
{
    const std::string::size_type start = text.find_first_not_of(blank);
    // Text of blanks alone counts as empty; without this test, substr would be given npos as its
    // start and throw.
    if (start == std::string::npos)
        return {};
    // For " 12 " the start is 1 and the last character kept is at 2, so the length is 2 - 1 + 1 =
    // 2.
    return text.substr(start, text.find_last_not_of(blank) - start + 1);
}

// A whole decimal number in [low, high], nothing else.
template <class Number> std::optional<Number> whole_number(const std::string &text, Number low, Number high)
{
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Parsing must use up the text: "12x" stops at the x and is refused. Empty text and a number
    // too large for the type come back as errors, so 4294967296 does not wrap to 0 in 32 bits.
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

// A line that did not do what it asked for: said in the output, as the
// program's other messages are, and told to the diagnostics as a failure.
void fail(terrainscript::engine &e, const std::string &reporter, const std::string &text)
{
    // The text goes in as an argument and not as the format, so a percent sign in a path is
    // printed as it stands.
    e.printf("%s: %s\n", reporter.c_str(), text.c_str());
    e.diagnose(true, "%s: %s", reporter.c_str(), text.c_str());
}

const char *const smooth_usage =
    "usage: smooth\n\n  smooth replaces every height of the terrain by the mean of the 3 by 3 heights around it, "
    "once.  It can be undone.\n";
const char *const new_terrain_usage =
    "usage: new-terrain N|WxH\n\n  new-terrain starts again from a flat terrain of N x N or W x H samples, each side a "
    "power of two from 64 to 16384, every height 100.0.  It can be undone; a saved session leaves out the steps "
    "before it.\n";
const char *const open_usage =
    "usage: open \"path\"\n\n  open reads a heightmap file (its width, its height, then the heights as 32-bit "
    "floats) into the terrain.  A file that is not one is refused and the terrain stays as it was.  A comment "
    "\"# crc32 XXXXXXXX\" after the path, as a saved session writes it, warns when the file is no longer the one the "
    "session opened.\n\nsee save, import\n";
const char *const save_usage = "usage: save \"path\"\n\n  save writes the terrain as a heightmap file.  An old file "
                               "at the path is replaced only once the new one is complete.\n\nsee open, export\n";
const char *const import_usage =
    "usage: import \"path\" [range LO,HI]\n\n  import reads the heightmap of another program, by the file's extension: "
    ".png (8 or 16-bit grey), .r16, .r32, .pgm, .exr or .tif.  range maps a 16-bit file's 0 to 65535 onto LO to HI, "
    "the heights its export named, instead of 0 to 1023.  A side of 2^k + 1 from 33 to 16385, as engines take "
    "heightmaps, leaves out its last row or column, which repeats the first.  A comment \"# crc32 XXXXXXXX\" after the "
    "path warns when "
    "the file has changed.\n\nsee export, open\n";
const char *const export_usage =
    "usage: export \"path\" [option ...]\n\n  export writes the terrain for another program, by the file's "
    "extension: .png (16-bit grey), .r16, .r32, .pgm, .exr or .tif, or a mesh: .obj (with a .mtl and the shaded "
    "image), .stl or .glb.  It names the lowest and highest heights it mapped.  The options are vellacor-cli's, "
    "without the \"--\": export-size N, flip-y, big-endian, xy-scale S, z-scale Z, base T, triangles N, tiles NxM, "
    "normal-map \"path\", directx, slope-map \"path\", splat-map \"path\" and splat-rule LAYER:LO-HI:FLAT-STEEP; "
    "a value may also follow an \"=\".\n\nsee import, save\n";
const char *const export_image_usage = "usage: export-image \"path\"\n\n  export-image writes the shaded terrain, "
                                       "1024 by 1024 pixels, as an 8-bit RGB PNG image.\n";
const char *const undo_usage = "usage: undo [count]\n\n  undo takes back the newest change of the terrain (a tool "
                               "run, a smooth, an open, an import), or the newest count of them.\n\nsee redo\n";
const char *const redo_usage =
    "usage: redo [count]\n\n  redo makes again the change that undo took back last, or count of them.\n\nsee undo\n";
const char *const seed_usage =
    "usage: seed N\n\n  seed starts the random numbers afresh from N (0 to 4294967295): the generator is seeded "
    "with N, and the tools that seed themselves from the clock take N, N + 1, N + 2 ... from now on.\n\nsee "
    "random-state\n";
const char *const random_state_usage =
    "usage: random-state \"state\"\n\n  random-state puts the random numbers back where a saved session recorded "
    "them, so the next tool run draws what it drew then.  The state is 256 hexadecimal digits.\n\nsee seed, "
    "save-session\n";
const char *const run_usage =
    "usage: run \"path\"\n\n  run executes a terrainscript file line by line, as if each line were typed.  A script "
    "may run others, up to 16 deep.\n";
const char *const save_session_usage =
    "usage: save-session \"path\"\n\n  save-session writes the changes of the terrain that are in effect (undone "
    "ones left out) as a terrainscript file that rebuilds the terrain bit for bit from a flat start: "
    "vellacor-cli --save FILE path.\n\nsee run, undo\n";
const char *const comment_usage = "usage: # text\n\n  A line whose first word is # is a comment and does nothing.\n";

} // namespace

// Adapts a stored function to the engine's op interface, so the commands differ only in their body
// and usage text. The body gets the argument string by reference and may take operands off its
// front.
class terrain_commands::op : public terrainscript::engine_functor_op
{
  public:
    op(const char *text, body run) : run_(std::move(run)) { usage = text; }
    void operator()(terrainscript::engine &e, std::string &args) override { run_(e, args); }

  private:
    body run_;
};

// The bodies capture this, and the engine keeps pointers to the ops, so the object must stay where
// it is while it is registered. The working set and the history are held by reference and have to
// outlive it.
terrain_commands::terrain_commands(working_set &set, edit_history &history, command_host host)
    : set_(set), history_(history), actions_(set, &history), host_(std::move(host))
{
    // Worked out each time the history asks, so it reflects the mask and the terrain of that
    // moment and not those at construction.
    history_.set_mask_lines([&set] { return set.sculpting->confining_lines(*set.hf); });
    add("smooth", smooth_usage, [this](terrainscript::engine &e, std::string &args) {
        if (!trimmed(args).empty()) {
            fail(e, "smooth", "takes no operand");
            return;
        }
        actions_.smooth();
        changed();
    });
    add("new-terrain", new_terrain_usage, [this](terrainscript::engine &e, std::string &args) {
        const std::string operand = trimmed(args);
        // Empty when the operand is not an acceptable size, in which case the terrain and its
        // history are left alone.
        const auto size = parse_terrain_size(operand);
        if (!size) {
            fail(e, "new-terrain",
                 "needs N or WxH, each a power of two from 64 to 16384, not \"" + operand +
                     "\" (see help new-terrain)");
            return;
        }
        const action_result result = actions_.new_terrain(*size);
        if (!result.done) {
            fail(e, "new-terrain", result.error);
            return;
        }
        // A new document: no file of its own yet, nothing unsaved.
        filed("new-terrain", "", true);
        changed();
    });
    add("open", open_usage, [this](terrainscript::engine &e, std::string &args) {
        std::string path;
        if (!file_operand(e, "open", args, path))
            return;
        e.printf("opening heightmap file.\n");
        // By now args holds only what followed the path, which is where a saved session puts its
        // crc32 comment. The check comes before the file is read into the terrain.
        warn_if_changed(e, "open", path, args);
        // No redraw: the opened terrain shows at the view's next draw.
        filed("open", path, report(e, "open", actions_.open(path)));
    });
    add("save", save_usage, [this](terrainscript::engine &e, std::string &args) {
        std::string path;
        if (!file_operand(e, "save", args, path))
            return;
        e.printf("saving heightmap to: %s\n", file_name_of(path).c_str());
        // report runs first, so a failure is printed before the host hears of it, and its answer
        // decides whether the history is marked as saved.
        filed("save", path, report(e, "save", actions_.save(path)));
    });
    add("import", import_usage, [this](terrainscript::engine &e, std::string &args) {
        std::string path;
        if (!file_operand(e, "import", args, path))
            return;
        // "range LO,HI" maps a 16-bit file's samples onto LO...HI.
        const auto words = operand_words(args);
        std::optional<terrainutil::import_range> range;
        // Three cases: exactly two words starting with range, as in range 10,250, are parsed; no
        // words at all means the default range; anything else, an unclosed quotation mark
        // included, is refused.
        if (words && words->size() == 2 && (*words)[0] == "range") {
            std::string error;
            // emplace gives range a value for the parser to fill in. A failed parse returns at
            // once, so a partly filled range is not used.
            if (!terrainutil::parse_import_range((*words)[1], range.emplace(), error, "range")) {
                fail(e, reporter("import"), error);
                return;
            }
        } else if (!words || !words->empty()) {
            // The comment is cut off before the option is quoted back. With no # in it, find gives
            // npos and substr keeps the whole text.
            fail(e, reporter("import"), "unknown option \"" + trimmed(args.substr(0, args.find('#'))) + "\"");
            return;
        }
        e.printf("importing heightmap from: %s\n", file_name_of(path).c_str());
        warn_if_changed(e, "import", path, args);
        // Without a range, the overload called also records the step without one, so a replay uses
        // the default again.
        const action_result imported =
            range ? actions_.import_heightmap(path, *range) : actions_.import_heightmap(path);
        if (report(e, "import", imported) && !imported.note.empty())
            e.printf("%s: %s\n", reporter("import").c_str(), imported.note.c_str());
        changed();
    });
    add("export", export_usage, [this](terrainscript::engine &e, std::string &args) {
        std::string path;
        if (!file_operand(e, "export", args, path))
            return;
        // Options come as words after the path, up to any comment, named as
        // vellacor-cli names them without its "--": tiles 2x2 z-scale 0.5.
        terrainutil::export_options options;
        std::string error;
        const auto words = operand_words(args);
        // The checks run in order, and each one only if those before it passed: closed quotation
        // marks, options that parse, then options that suit the path. All of them leave their
        // complaint in error, and only an empty error lets the export begin.
        if (!words)
            error = "a quotation mark in the options is not closed";
        else if (terrainutil::parse_export_options(*words, options, error, ""))
            error = terrainutil::check_export_options(options, path, "");
        if (!error.empty()) {
            fail(e, reporter("export"), error);
            return;
        }
        e.printf("exporting heightmap to: %s\n", file_name_of(path).c_str());
        const export_result exported = actions_.export_heightmap(path, options);
        // The range is printed here on success; report adds a line only on failure.
        if (exported.done)
            e.printf("%s\n", exported_text(file_name_of(path), exported.range).c_str());
        if (!report(e, "export", exported))
            return;
        // The maps asked for are files of their own, written after the terrain. The first that
        // fails ends the command, and the files already written stay.
        for (const terrainutil::asked_map &map : terrainutil::asked_maps(options)) {
            e.printf("exporting %s to: %s\n", map.what, file_name_of(map.path).c_str());
            if (!report(e, "export", actions_.export_map(map.kind, map.path, options)))
                return;
        }
    });
    add("export-image", export_image_usage, [this](terrainscript::engine &e, std::string &args) {
        std::string path;
        if (!file_operand(e, "export-image", args, path))
            return;
        e.printf("exporting image to: %s\n", file_name_of(path).c_str());
        report(e, "export-image", actions_.export_image(path));
    });
    add("undo", undo_usage, [this](terrainscript::engine &e, std::string &args) { step(e, "undo", args, false); });
    add("redo", redo_usage, [this](terrainscript::engine &e, std::string &args) { step(e, "redo", args, true); });
    add("seed", seed_usage, [](terrainscript::engine &e, std::string &args) {
        // Naming the type makes both bounds 32-bit unsigned; left to deduction, the literal 0
        // would be an int and clash with UINT32_MAX. A minus sign is refused, as from_chars takes
        // none for an unsigned type.
        const auto seed = whole_number<std::uint32_t>(trimmed(args), 0, UINT32_MAX);
        if (!seed) {
            fail(e, "seed",
                 std::string(1, '"').append(trimmed(args)).append("\" is not a whole number from 0 to 4294967295"));
            return;
        }
        platform::start_random(*seed);
    });
    add("random-state", random_state_usage, [this](terrainscript::engine &e, std::string &args) {
        std::string text;
        // The state is quoted like a path, so the same operand reader serves; here the text names
        // no file.
        if (!file_operand(e, "random-state", args, text))
            return;
        const auto state = platform::random_state_from_hex(text);
        // The state is restored only if the text could be decoded: the first test keeps an empty
        // optional from being dereferenced.
        if (!state || !platform::restore_random_state(*state))
            fail(e, "random-state", "not a state of the random numbers; they are left as they were");
    });
    add("run", run_usage, [this](terrainscript::engine &e, std::string &args) {
        std::string path;
        if (file_operand(e, "run", args, path))
            run_script(e, path);
    });
    add("save-session", save_session_usage, [this](terrainscript::engine &e, std::string &args) {
        std::string path;
        if (!file_operand(e, "save-session", args, path))
            return;
        e.printf("saving session to: %s\n", file_name_of(path).c_str());
        report(e, "save-session", actions_.save_session(path));
    });
    // A comment is dispatched like any other command, to a body that does nothing.
    add("#", comment_usage, [](terrainscript::engine &, std::string &) {});
}

terrain_commands::~terrain_commands()
{
    terrainscript::engine &e = *terrainscript::scriptengine();
    // Held to the end of this body, while the engine's table is changed. The ops themselves are
    // destroyed only afterwards, with the members, when the table no longer points to them.
    std::lock_guard guard(e.lock);
    // The function set in the constructor refers to the working set, so it is taken out before
    // that set can go away.
    history_.set_mask_lines(nullptr);
    for (const auto &[keyword, command] : ops_) {
        auto it = e.ops.find(keyword);
        // Only an entry that still points to this object's op is removed; if the keyword has since
        // been registered to another op, that one stays.
        if (it != e.ops.end() && it->second == command.get())
            e.ops.erase(it);
    }
}

void terrain_commands::add(const char *keyword, const char *usage, body run)
{
    // Each op is allocated on its own, so the pointer given to the engine stays valid when ops_
    // grows and moves its elements.
    ops_.emplace_back(keyword, std::make_unique<op>(usage, std::move(run)));
    terrainscript::scriptengine()->register_op(keyword, ops_.back().second.get());
}

std::string terrain_commands::reporter(const std::string &keyword) const
{
    return host_.reporter ? host_.reporter(keyword) : keyword;
}

void terrain_commands::changed() const
{
    if (host_.terrain_changed)
        host_.terrain_changed();
}

// The operand runs from the first character, which must be a quotation mark,
// to the next one; `args` keeps what follows.
bool terrain_commands::file_operand(terrainscript::engine &e, const char *keyword, std::string &args,
                                    std::string &path) const
{
    // Takes the quoted part off args, so the caller finds only the rest there, comment included.
    const auto operand = take_quoted_operand(args);
    if (!operand) {
        fail(e, keyword, std::string("the operand must be given in quotation marks (see help ") + keyword + ")");
        return false;
    }
    path = *operand;
    const std::string rest = trimmed(args);
    // A comment may follow the operand, and export and import go on to parse the rest as options
    // themselves. The keyword is wrapped in a string_view because comparing the bare pointers
    // would compare addresses and not text.
    if (!rest.empty() && rest[0] != '#' && std::string_view(keyword) != "export" &&
        std::string_view(keyword) != "import") {
        fail(e, keyword, "\"" + rest + "\" after the operand is not understood");
        return false;
    }
    return true;
}

// The terrain is then the one in the file.
void terrain_commands::filed(const char *keyword, const std::string &path, bool done)
{
    // Marked before the host is told, so a host that asks the history from its callback already
    // finds it saved. The host hears of failures too, with done false.
    if (done)
        history_.mark_saved();
    if (host_.file_done)
        host_.file_done(keyword, path, done);
}

bool terrain_commands::report(terrainscript::engine &e, const char *keyword, const action_result &result) const
{
    if (!result.done)
        fail(e, reporter(keyword), result.error);
    return result.done;
}

void terrain_commands::step(terrainscript::engine &e, const char *keyword, std::string &args, bool forward)
{
    const std::string count_text = trimmed(args);
    // No count means one step. Zero, a negative number or anything but a whole number is refused
    // before a step is taken.
    const auto count = count_text.empty() ? std::optional<int>(1) : whole_number<int>(count_text, 1, INT32_MAX);
    if (!count) {
        fail(e, keyword, "\"" + count_text + "\" is not a count of steps (1 or more)");
        return;
    }
    int done = 0;
    // The count is tested first, so the history is not asked for more than was wanted, and the
    // loop ends early once it has no step left. With 3 steps to undo, undo 5 stops at done = 3,
    // and the message below says only 3 of 5.
    while (done < *count && (forward ? history_.redo(*set_.hf) : history_.undo(*set_.hf)))
        ++done;
    // The host is told once, however many steps were taken, and also when they were fewer than
    // asked for.
    if (done > 0)
        changed();
    if (done == 0)
        fail(e, keyword, std::string("nothing to ") + keyword);
    else if (done < *count)
        fail(e, keyword, "only " + std::to_string(done) + " of " + std::to_string(*count) + " steps to " + keyword);
}

// Read as a stream, a line at a time: each line runs as soon as it is complete.
void terrain_commands::run_script(terrainscript::engine &e, const std::string &path)
{
    // Tested before the depth is raised: sixteen scripts can be open inside one another, at depths
    // 0 to 15, and the next is refused. This also stops a script that runs itself.
    if (run_depth_ >= run_depth_limit) {
        fail(e, "run",
             "cannot run " + path + ": scripts are nested more than " + std::to_string(run_depth_limit) + " deep");
        return;
    }
    script_reader reader({path}, nullptr, script_reader::dash::file);
    if (!reader.open()) {
        fail(e, "run", reader.error());
        return;
    }
    ++run_depth_;
    // A line may be another run command, which comes back into this function with the depth
    // already raised. The loop does not look at how a line turned out, so a failed command does
    // not end the script.
    for (script_line line; reader.next(line, nullptr);)
        e.execute(line.text);
    // The loop ends both at the end of the file and on a read error; the reader's error text tells
    // them apart. Lines already run keep their effect.
    if (!reader.error().empty())
        fail(e, "run", reader.error() + "; the rest is not run");
    // The depth counts nesting and not scripts in total: two scripts run one after the other from
    // the same place start at the same depth.
    --run_depth_;
}

} // namespace v_gui
