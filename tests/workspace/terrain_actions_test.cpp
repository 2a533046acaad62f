/*
 * Exercises the file and smoothing actions on a working set: saving, opening, importing, exporting
 * and drawing to an image. Random terrains from fixed seeds go out to a scratch folder and come
 * back, and heights, file bytes and error texts are compared. The fixture's edit history shows
 * which actions count as a step and what name it gets. Refused input and writes cut short by a
 * file size limit must leave the terrain, the history or the old file as they were.
 */
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <png.h>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "reference/random_terrain.h"
#include "support/scratch_dir.h"
#include "support/view_session.h"
#include "workspace/terrain_actions.h"

namespace
{

std::string read_bytes(const std::string &path)
{
    // A file that can't be opened reads as an empty string, not as an error.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write_bytes(const std::string &path, const std::string &bytes)
{
    // The stream is a temporary, so the file is flushed and closed by the end of this statement
    // and can be read straight after.
    std::ofstream(path, std::ios::binary) << bytes;
}

bool same_bits(const terrainutil::heightfield &a, const terrainutil::heightfield &b)
{
    return a.width() == b.width() && a.height() == b.height() &&
           std::memcmp(a.data(), b.data(), sizeof(float) * a.width() * a.height()) == 0;
}

// Files may grow to `bytes` at most while one lives, as on a nearly full disk.
class file_size_limit
{
  public:
    explicit file_size_limit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // By default this signal ends the process when a write passes the limit; ignored, it lets
        // the write fail with EFBIG, which the code under test can report.
        previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved_;
        // Lowers the soft limit alone. A process without privileges may raise it again up to the
        // hard limit, but could not win back a lowered hard one.
        small.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    // A copy would put the limit and the handler back a second time, perhaps while the first
    // object still needs them.
    file_size_limit(const file_size_limit &) = delete;
    file_size_limit &operator=(const file_size_limit &) = delete;
    // The limit goes back before the handler, so that no write can meet the small limit with the
    // signal's default action in force.
    ~file_size_limit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_handler_);
    }

  private:
    rlimit saved_{};
    void (*previous_handler_)(int) = nullptr;
};

// The working set's terrain with its actions recorded into an edit history,
// and a scratch folder for the files.
class terrain_actions_test : public view_session
{
  protected:
    terrain_actions_test() { set.control.set_observer(&history); }
    // Members are destroyed before the base class's working set, so the observer must be cleared
    // while the history still exists.
    ~terrain_actions_test() override { set.control.set_observer(nullptr); }

    std::string path(const std::string &name) const { return scratch.at(name).string(); }
    std::string undo_name() const { return history.current_names().undo; }
    // Assigns the heights directly, outside any action, so it leaves no step in the history.
    void roughen(std::uint32_t seed) { *set.hf = reference::random_terrain(set.hf->width(), set.hf->height(), seed); }

    scratch_dir scratch{"vellacor-actions-"};
    v_gui::edit_history history{{}, {}};
    // Holds a pointer to the history, which is therefore declared first and destroyed later.
    v_gui::terrain_actions actions{set, &history};
};

TEST_F(terrain_actions_test, SaveThenOpenRestoresTheTerrainAndOpenIsOneStepNamedByTheFile)
{
    roughen(1);
    const terrainutil::heightfield saved = *set.hf;
    const v_gui::action_result save = actions.save(path("hill & dale.hm"));
    ASSERT_TRUE(save.done) << save.error;
    EXPECT_EQ(save.error, "");
    // 8 bytes come ahead of one 4-byte height per sample: 8 + 4 * 1024 * 1024 = 4194312.
    EXPECT_EQ(read_bytes(path("hill & dale.hm")).size(), 8u + 4u * 1024u * 1024u);
    EXPECT_EQ(undo_name(), "") << "saving changes nothing to undo";

    ASSERT_TRUE(actions.smooth().done);
    const terrainutil::heightfield smoothed = *set.hf;
    ASSERT_FALSE(same_bits(smoothed, saved));
    EXPECT_EQ(undo_name(), "smooth");

    // Cleared so that the check after opening can only pass if open sets it.
    set.hf->dirty = false;
    const v_gui::action_result open = actions.open(path("hill & dale.hm"));
    ASSERT_TRUE(open.done) << open.error;
    EXPECT_TRUE(same_bits(*set.hf, saved));
    EXPECT_TRUE(set.hf->dirty) << "the view re-shades the opened terrain";
    EXPECT_EQ(undo_name(), "open hill & dale.hm");

    ASSERT_TRUE(history.undo(*set.hf));
    EXPECT_TRUE(same_bits(*set.hf, smoothed));
    EXPECT_EQ(undo_name(), "smooth");
    ASSERT_TRUE(history.undo(*set.hf));
    EXPECT_TRUE(same_bits(*set.hf, saved));
}

TEST_F(terrain_actions_test, SmoothingAFlatTerrainMakesNoStep)
{
    // Smoothing that changes nothing still reports success; only the step is left out.
    ASSERT_TRUE(actions.smooth().done);
    EXPECT_TRUE(same_bits(*set.hf, terrainutil::heightfield()));
    EXPECT_EQ(undo_name(), "");
}

// Every exchange format: the export reports the terrain's range, and the
// import of what it wrote is one step that brings the heights back, bit for
// bit in .r32 and to within half a 16-bit step, rescaled to 0 .. 1023, in the
// others.
TEST_F(terrain_actions_test, ExportThenImportRoundTripsInEveryFormat)
{
    roughen(2);
    const terrainutil::heightfield original = *set.hf;
    // These point into the const copy, not the working terrain, so they stay valid while the loop
    // replaces the working heights, and their offsets name the same samples after an import.
    const auto [lowest, highest] = std::minmax_element(original.data(), original.data() + 1024 * 1024);
    for (const std::string name : {"terrain.r32", "terrain.r16", "terrain.png", "terrain.pgm"}) {
        SCOPED_TRACE(name);
        *set.hf = original;
        const v_gui::export_result exported = actions.export_heightmap(path(name));
        ASSERT_TRUE(exported.done) << exported.error;
        EXPECT_EQ(exported.range.lowest, *lowest);
        EXPECT_EQ(exported.range.highest, *highest);
        EXPECT_EQ(v_gui::exported_text(name, exported.range),
                  "exported " + name + ": " + terrainutil::range_text({*lowest, *highest}));
        EXPECT_TRUE(same_bits(*set.hf, original)) << "exporting leaves the terrain";

        *set.hf = terrainutil::heightfield();
        const v_gui::action_result imported = actions.import_heightmap(path(name));
        ASSERT_TRUE(imported.done) << imported.error;
        EXPECT_EQ(undo_name(), "import " + name);
        if (name.ends_with(".r32")) {
            EXPECT_TRUE(same_bits(*set.hf, original));
            continue;
        }
        // For a terrain from 200 to 712 the scale is 1023 / 512, about 1.998, so a height of 456
        // should come back as 256 * 1.998, or 511.5.
        const double scale = 1023.0 / double(*highest - *lowest);
        double worst = 0.0;
        for (std::size_t i = 0; i < 1024 * 1024; ++i)
            worst = std::max(worst, std::abs(double(set.hf->data()[i]) - double(original.data()[i] - *lowest) * scale));
        // Half a step is 0.5 * 1023 / 65535, about 0.0078; the added 0.0001 leaves room for float
        // rounding.
        EXPECT_LE(worst, 0.5 * 1023.0 / 65535.0 + 1e-4);
        // The two ends map to the first and last 16-bit values, so they must come back exactly,
        // with no tolerance.
        EXPECT_EQ(set.hf->data()[lowest - original.data()], 0.0f);
        EXPECT_EQ(set.hf->data()[highest - original.data()], 1023.0f);
    }
}

// Files that are refused: the terrain stays, no step is made, the file is
// left as it was, and the error names the file.
TEST_F(terrain_actions_test, RefusedFilesKeepTheTerrainAndMakeNoStep)
{
    using namespace std::string_literals;
    using action = v_gui::action_result (v_gui::terrain_actions::*)(const std::string &);
    struct refusal {
        const char *name;
        std::optional<std::string> bytes; // none: no file at all
        action act;
        const char *error_start;
    };
    // The s suffix keeps the zero bytes, at which a plain C string would end. short.hm has 3
    // bytes, fewer than the 8 that come ahead of the heights; three-wide.hm has 8 + 12 = 20, as
    // many as 3 samples take; odd.r16 has 3, which is no whole number of 16-bit samples.
    const refusal refusals[] = {
        {"short.hm", "\x04\0\0"s, &v_gui::terrain_actions::open, "cannot open "},
        {"three-wide.hm", "\x03\0\0\0\x01\0\0\0"s + "abcdefghijkl", &v_gui::terrain_actions::open, "cannot open "},
        {"missing.hm", std::nullopt, &v_gui::terrain_actions::open, "cannot open "},
        {"odd.r16", "abc"s, &v_gui::terrain_actions::import_heightmap, "cannot import "},
        {"terrain.txt", "1 2 3 4"s, &v_gui::terrain_actions::import_heightmap, "cannot import "},
        {"missing.r32", std::nullopt, &v_gui::terrain_actions::import_heightmap, "cannot import "},
    };
    roughen(3);
    // Puts one known step in the history, so a step wrongly made by a refused file would show as
    // another name.
    ASSERT_TRUE(actions.smooth().done);
    const terrainutil::heightfield before = *set.hf;
    for (const refusal &r : refusals) {
        SCOPED_TRACE(r.name);
        if (r.bytes)
            write_bytes(path(r.name), *r.bytes);
        const v_gui::action_result result = (actions.*r.act)(path(r.name));
        EXPECT_FALSE(result.done);
        EXPECT_TRUE(result.error.starts_with(r.error_start + path(r.name) + ": ")) << result.error;
        EXPECT_EQ(result.error.find('\n'), std::string::npos) << "one line";
        EXPECT_TRUE(same_bits(*set.hf, before));
        EXPECT_EQ(undo_name(), "smooth");
        if (r.bytes) {
            EXPECT_EQ(read_bytes(path(r.name)), *r.bytes);
        }
    }
}

// A write that fails part-way, as on a full disk, leaves the old file whole
// and nothing beside it, whichever of the writing actions it is.
TEST_F(terrain_actions_test, FailedWritesKeepTheOldFileAndTheTerrain)
{
    struct writing {
        const char *name;
        // A common signature for all the writers; the export_result of export_heightmap is
        // converted to an action_result on return.
        std::function<v_gui::action_result(v_gui::terrain_actions &, const std::string &)> write;
        const char *error_start;
    };
    const writing writings[] = {
        {"terrain.hm", [](auto &a, const std::string &p) { return a.save(p); }, "cannot write "},
        {"terrain.r16", [](auto &a, const std::string &p) { return a.export_heightmap(p); }, "cannot export "},
        {"terrain.png", [](auto &a, const std::string &p) { return a.export_heightmap(p); }, "cannot export "},
        {"view.png", [](auto &a, const std::string &p) { return a.export_image(p); }, "cannot write "},
    };
    for (const writing &w : writings) {
        SCOPED_TRACE(w.name);
        roughen(4);
        const v_gui::action_result first = w.write(actions, path(w.name));
        ASSERT_TRUE(first.done) << first.error;
        const std::string old_bytes = read_bytes(path(w.name));

        // Another seed than the first write's, so a file that was partly or wholly replaced would
        // differ from the old bytes.
        roughen(5);
        const terrainutil::heightfield before = *set.hf;
        v_gui::action_result failed;
        {
            // Half the old size stops the write midway: for terrain.hm, at 2097156 of 4194312
            // bytes. The inner block ends the limit before the checks below.
            file_size_limit nearly_full(old_bytes.size() / 2);
            failed = w.write(actions, path(w.name));
        }
        EXPECT_FALSE(failed.done);
        EXPECT_EQ(failed.error, w.error_start + path(w.name) + ": " + std::strerror(EFBIG));
        EXPECT_EQ(read_bytes(path(w.name)), old_bytes);
        // Any temporary file left by the failed write would be listed here.
        EXPECT_EQ(scratch.entries(), std::vector<std::string>{w.name});
        EXPECT_TRUE(same_bits(*set.hf, before));
        // The next case expects to find its own file alone in the folder.
        std::filesystem::remove(path(w.name));
    }
}

// The exported image read back by libpng: 1024 x 1024 8-bit RGB, the
// shader's pixels, while the view's own picture is left alone.
TEST_F(terrain_actions_test, ExportImageIsTheShadedTerrainAsAnRgbPng)
{
    roughen(6);
    platform::image_buffer expected(set.bitmap->bounds());
    set.shader.Shade(&expected, set.hf.get(), {0, 0, 1024, 1024});
    // A fixed pattern replaces the view's picture after the expected pixels are made, so drawing
    // into it during the export would show.
    std::fill(set.bitmap->bits(), set.bitmap->bits() + set.bitmap->bytes_per_row() * set.bitmap->height(), 0x5A);

    const v_gui::action_result result = actions.export_image(path("view.png"));
    ASSERT_TRUE(result.done) << result.error;
    EXPECT_TRUE(std::all_of(set.bitmap->bits(), set.bitmap->bits() + set.bitmap->bytes_per_row() * 1025,
                            [](std::uint8_t b) { return b == 0x5A; }))
        << "the view's picture is not drawn over";
    EXPECT_EQ(undo_name(), "");

    png_image header{};
    header.version = PNG_IMAGE_VERSION;
    // Fills in the size and the file's own format. The format is left unchanged before the pixels
    // are read, so libpng has no conversion to make that could hide a wrong one.
    ASSERT_TRUE(png_image_begin_read_from_file(&header, path("view.png").c_str())) << header.message;
    EXPECT_EQ(header.width, 1024u);
    EXPECT_EQ(header.height, 1024u);
    EXPECT_EQ(header.format, png_uint_32(PNG_FORMAT_RGB)) << "8 bits a channel, no alpha";
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(header));
    // A row stride of 0 means tightly packed rows, which the index below relies on: pixel (2, 1)
    // starts at byte 3 * (1024 + 2) = 3078.
    ASSERT_TRUE(png_image_finish_read(&header, nullptr, rgb.data(), 0, nullptr)) << header.message;
    int wrong = 0;
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x) {
            const std::uint8_t *want = expected.pixel(x, y);
            const std::uint8_t *got = &rgb[3 * (std::size_t(y) * 1024 + std::size_t(x))];
            // The shader's buffer holds blue first and the PNG red first, so the outer channels
            // are compared crosswise. A pixel adds 1 at most, however many of its channels differ.
            wrong += got[0] != want[2] || got[1] != want[1] || got[2] != want[0];
        }
    EXPECT_EQ(wrong, 0);
}

// As vellacor-cli uses them: no history, the same changes.
TEST_F(terrain_actions_test, WithoutAHistoryTheActionsChangeTheTerrainAlone)
{
    roughen(7);
    const terrainutil::heightfield saved = *set.hf;
    v_gui::terrain_actions plain(set);
    ASSERT_TRUE(plain.save(path("t.hm")).done);
    ASSERT_TRUE(plain.smooth().done);
    EXPECT_FALSE(same_bits(*set.hf, saved));
    ASSERT_TRUE(plain.open(path("t.hm")).done);
    EXPECT_TRUE(same_bits(*set.hf, saved));
    // The fixture's history is still observing the set, so this also shows that actions made
    // without one don't reach it by that way.
    EXPECT_EQ(undo_name(), "");
}

} // namespace
