/*
 * Exports a generated terrain through vellacor-cli in the formats and sizes that game engines
 * take, and compares the files with the terrain sample by sample. The fixture makes hills.hm anew
 * for each test and keeps its heights in memory; the tests export it, read the result or import it
 * again, and work out which heights to expect. That arithmetic rests on two rules: the terrain
 * wraps at its sides, and a side of a power of two plus one ends with its first sample again.
 */
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cli_run.h"

namespace
{

const std::string hills_script = "use \"cf-builder\"\nset \"num-iterations\" = 30\napply\n";

// Takes the bytes as floats in the machine's own byte order, leaving out the first `skip` bytes
// and an incomplete sample at the end.
std::vector<float> floats_of(const std::string &bytes, std::size_t skip = 0)
{
    // The sizes are compared first because the subtraction is unsigned: for a file shorter than
    // `skip`, or a missing one, it would wrap to a huge count.
    std::vector<float> values(bytes.size() < skip ? 0 : (bytes.size() - skip) / 4);
    if (!values.empty())
        std::memcpy(values.data(), bytes.data() + skip, values.size() * 4);
    return values;
}

class engine_export_test : public cli_test
{
  protected:
    // A failed assertion here keeps the test body from running, so the tests can index `terrain`
    // without checking its size.
    void SetUp() override
    {
        write_file(at("hills.ts"), hills_script);
        // No --size is given, so the map has the program's default size, which must match `side`.
        const cli_result made = run({"--quiet", "--seed", "3", "--save", "hills.hm", "hills.ts"});
        ASSERT_EQ(made.status, 0) << made.err;
        // The samples of a .hm file start after 8 bytes.
        terrain = floats_of(read_file(at("hills.hm")), 8);
        ASSERT_EQ(terrain.size(), side * side);
    }

    // Exports the hills with `options` added.
    cli_result exported(std::vector<std::string> options)
    {
        options.insert(options.begin(), {"--quiet", "--open", "hills.hm"});
        return run(options);
    }

    // Wraps as the terrain does, so the column after the last is the first: at_terrain(1024, 3)
    // reads terrain[0 + 1024 * 3].
    float at_terrain(std::size_t x, std::size_t y) const { return terrain[x % side + side * (y % side)]; }

    static constexpr std::size_t side = 1024;
    std::vector<float> terrain;
};

// Unity's sizes: the first row and column again at the end, every sample exact.
TEST_F(engine_export_test, PowerOfTwoPlusOneRepeatsTheFirstRowAndColumnExactly)
{
    for (const bool flipped : {false, true}) {
        SCOPED_TRACE(flipped ? "--flip-y" : "top down");
        std::vector<std::string> options{"--export-size", "1025", "--export", "a.r32"};
        if (flipped)
            options.push_back("--flip-y");
        const cli_result result = exported(options);
        ASSERT_EQ(result.status, 0) << result.err;
        const std::vector<float> samples = floats_of(read_file(at("a.r32")));
        ASSERT_EQ(samples.size(), 1025u * 1025u);
        // Counted and checked once, since over a million samples could each fail. When flipped,
        // row 0 expects terrain row 1024, which wraps to 0, row 1 expects 1023, and row 1024
        // expects 0 again, so the two outer rows are alike in either order.
        std::size_t mismatches = 0;
        for (std::size_t y = 0; y < 1025; ++y)
            for (std::size_t x = 0; x < 1025; ++x)
                mismatches += samples[x + 1025 * y] != at_terrain(x, flipped ? 1024 - y : y);
        EXPECT_EQ(mismatches, 0u);
    }
}

// Unreal's sizes resample one period of the wrapping terrain: the first
// sample is the terrain's own, and every other lies within its neighbours'
// reach (the cubic may overshoot them a little, never far).
TEST_F(engine_export_test, OtherSizesResampleOnePeriodOfTheTerrain)
{
    const cli_result result = exported({"--export-size", "1009", "--export", "b.r32"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<float> samples = floats_of(read_file(at("b.r32")));
    ASSERT_EQ(samples.size(), 1009u * 1009u);
    EXPECT_EQ(samples[0], terrain[0]);
    // The divisor is 1009 and not 1008 because the edge is not repeated: the last sample, 1008,
    // lies at about 1022.99, one step before the period starts again at 1024.
    const double step = 1024.0 / 1009.0;
    double worst = 0;
    for (std::size_t y = 0; y < 1009; y += 7)
        for (std::size_t x = 0; x < 1009; ++x) {
            const auto x0 = std::size_t(x * step), y0 = std::size_t(y * step);
            float low = INFINITY, high = -INFINITY;
            for (std::size_t dy = 0; dy < 2; ++dy)
                for (std::size_t dx = 0; dx < 2; ++dx) {
                    low = std::min(low, at_terrain(x0 + dx, y0 + dy));
                    high = std::max(high, at_terrain(x0 + dx, y0 + dy));
                }
            const float v = samples[x + 1009 * y];
            // Grows only by what lies outside the four surrounding samples: with low 2.0 and high
            // 3.0, a height of 3.02 counts as 0.02, while 2.5 gives two negative numbers and
            // changes nothing.
            worst = std::max({worst, double(low) - v, double(v) - high});
        }
    EXPECT_LT(worst, 0.05);
}

TEST_F(engine_export_test, BigEndianSwapsTheBytesOfEverySample)
{
    ASSERT_EQ(exported({"--export", "little.r16"}).status, 0);
    ASSERT_EQ(exported({"--export", "big.r16", "--big-endian"}).status, 0);
    std::string little = read_file(at("little.r16"));
    const std::string big = read_file(at("big.r16"));
    ASSERT_EQ(little.size(), 2 * side * side);
    for (std::size_t i = 0; i < little.size(); i += 2)
        std::swap(little[i], little[i + 1]);
    EXPECT_EQ(little, big);
}

// The printed range given back to --import-range restores every height within one 16-bit step.
TEST_F(engine_export_test, ImportRangeBringsSixteenBitHeightsBackWithinOneStep)
{
    for (const char *file : {"c.png", "c.r16", "c.pgm"}) {
        SCOPED_TRACE(file);
        const cli_result out = exported({"--export", file});
        ASSERT_EQ(out.status, 0) << out.err;
        const std::string head = "exported " + std::string(file) + ": lowest ";
        const std::string::size_type at_range = out.err.find(head);
        ASSERT_NE(at_range, std::string::npos) << out.err;
        char *end = nullptr;
        // strtod leaves `end` at the comma after the first number, so the second one starts just
        // past ", highest ". The test therefore depends on the exact wording of the printed range.
        const double lowest = std::strtod(out.err.c_str() + at_range + head.size(), &end);
        const double highest = std::strtod(end + std::strlen(", highest "), nullptr);
        const std::string range = std::to_string(lowest) + "," + std::to_string(highest);
        ASSERT_EQ(run({"--quiet", "--import", file, "--import-range", range, "--save", "back.hm"}).status, 0);
        const std::vector<float> back = floats_of(read_file(at("back.hm")), 8);
        ASSERT_EQ(back.size(), terrain.size());
        // Sixteen bits hold 65536 values, which makes 65535 steps from lowest to highest: a range
        // of 65.535 would give a step of 0.001.
        const double step = (highest - lowest) / 65535.0;
        double worst = 0;
        for (std::size_t i = 0; i < back.size(); ++i)
            worst = std::max(worst, std::abs(double(back[i]) - terrain[i]));
        EXPECT_LE(worst, step) << "one step is " << step;
    }
}

// Tiles share their edge samples and, with --flip-y, run bottom up.
TEST_F(engine_export_test, TilesShareTheirEdgesAndFollowTheRowOrder)
{
    for (const bool flipped : {false, true}) {
        SCOPED_TRACE(flipped ? "--flip-y" : "top down");
        // Two tiles of 513 samples a side that share one make 2 * 512 + 1 = 1025.
        std::vector<std::string> options{"--export-size", "1025", "--tiles", "2x2", "--export", "t.r32"};
        if (flipped)
            options.push_back("--flip-y");
        const cli_result result = exported(options);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_FALSE(std::filesystem::exists(at("t.r32")));
        for (std::size_t j = 0; j < 2; ++j)
            for (std::size_t i = 0; i < 2; ++i) {
                const std::string name = "t_x" + std::to_string(i) + "_y" + std::to_string(j) + ".r32";
                const std::vector<float> tile = floats_of(read_file(at(name)));
                ASSERT_EQ(tile.size(), 513u * 513u) << name;
                std::size_t mismatches = 0;
                for (std::size_t y = 0; y < 513; ++y)
                    for (std::size_t x = 0; x < 513; ++x) {
                        // The row within the whole export: y = 512 in tile row 0 and y = 0 in tile
                        // row 1 both come to 512, the shared edge. The flip also works on the
                        // whole export and not inside each tile, so flipped tile row 0 expects
                        // terrain rows 0 (1024 wrapped), 1023, 1022 and so on.
                        const std::size_t row = 512 * j + y;
                        mismatches += tile[x + 513 * y] != at_terrain(512 * i + x, flipped ? 1024 - row : row);
                    }
                EXPECT_EQ(mismatches, 0u) << name;
            }
    }
}

// Impossible options end the run before anything is written, with one line and status 2.
TEST_F(engine_export_test, ImpossibleOptionsAreRefusedWithOneLine)
{
    struct refused {
        std::vector<std::string> options;
        const char *says;
    };
    // The row that imports x.r32 names a file that does not exist, yet the complaint must be about
    // the range option. The last row asks for 1024 tiles across only 9 samples.
    for (const refused &r : std::vector<refused>{
             {{"--export-size", "1", "--export", "x.r32"}, "--export-size needs a whole number from 2 to 16385"},
             {{"--export-size", "9x", "--export", "x.r32"}, "not \"9x\""},
             {{"--export-size=99999", "--export", "x.r32"}, "--export-size needs"},
             {{"--tiles", "0x2", "--export", "x.r32"}, "--tiles needs NxM"},
             {{"--tiles", "2", "--export", "x.r32"}, "--tiles needs NxM"},
             {{"--big-endian", "--export", "x.png"}, "--big-endian needs an .r16 export"},
             {{"--flip-y=yes", "--export", "x.r32"}, "--flip-y takes no value"},
             {{"--flip-y"}, "need --export"},
             {{"--tiles", "2x2", "--export", "-"}, "--export - writes the terrain as it is"},
             {{"--import", "hills.hm", "--import-range", "5,1"}, "--import-range needs LO,HI"},
             {{"--import", "x.r32", "--import-range", "0,1"}, "--import-range needs a 16-bit --import"},
             {{"--tiles", "1024x1", "--export", "x.r32", "--export-size", "9"}, "tiles need more than"},
         }) {
        SCOPED_TRACE(r.says);
        std::vector<std::string> args{"--quiet"};
        args.insert(args.end(), r.options.begin(), r.options.end());
        const cli_result result = run(args);
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(result.err.starts_with("vellacor-cli: ")) << result.err;
        EXPECT_NE(result.err.find(r.says), std::string::npos) << result.err;
        EXPECT_FALSE(std::filesystem::exists(at("x.r32")));
    }
}

// A Unity round trip: exported at 1025 and imported back, by --import and by
// the import line, the terrain is the one that went out, and each says what
// it left out.
TEST_F(engine_export_test, EngineSizesImportBackAsTheTerrainThatWentOut)
{
    const std::string said = "import: 1025x1025 is an engine size; its last row and column were left out";
    write_file(at("import.ts"), "import \"u.r32\"\nimport \"u.exr\"\nimport \"u.tif\"\n");
    for (const char *file : {"u.r32", "u.exr", "u.tif"}) {
        SCOPED_TRACE(file);
        ASSERT_EQ(exported({"--export-size", "1025", "--export", file}).status, 0);
        const cli_result imported = run({"--quiet", "--import", file, "--save", "back.hm"});
        ASSERT_EQ(imported.status, 0) << imported.err;
        EXPECT_NE(imported.err.find("vellacor-cli: " + said + "\n"), std::string::npos) << imported.err;
        EXPECT_EQ(read_file(at("back.hm")), read_file(at("hills.hm")));
    }
    // Needs the three files that the loop above exported. One save follows all three imports, so
    // the number of notices is what shows that each line left out its extra row and column.
    const cli_result scripted = run({"--quiet", "--save", "script.hm", "import.ts"});
    ASSERT_EQ(scripted.status, 0) << scripted.err;
    std::size_t lines = 0;
    for (std::size_t at_line = scripted.out.find(said); at_line != std::string::npos;
         at_line = scripted.out.find(said, at_line + 1))
        ++lines;
    EXPECT_EQ(lines, 3u) << scripted.out;
    EXPECT_EQ(read_file(at("script.hm")), read_file(at("hills.hm")));
}

// A map twice as wide as tall keeps its shape: 1025 x 513, exact, and back.
TEST_F(engine_export_test, ExportSizeKeepsTheProportionsOfAMapThatIsNotSquare)
{
    ASSERT_EQ(run({"--quiet", "--seed", "3", "--size", "2048x1024", "--save", "wide.hm", "hills.ts"}).status, 0);
    const std::vector<float> wide = floats_of(read_file(at("wide.hm")), 8);
    ASSERT_EQ(wide.size(), 2048u * 1024u);
    const cli_result result = run({"--quiet", "--open", "wide.hm", "--export-size", "1025", "--export", "w.png"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string png = read_file(at("w.png"));
    ASSERT_GE(png.size(), 24u);
    // A PNG keeps its width and height big-endian at bytes 16 and 20: 00 00 04 01 gives 4 * 256 +
    // 1 = 1025. The cast to uint8_t matters because char may be signed, and a byte of 128 or more
    // would then fill the upper bits with ones.
    const auto big_endian_at = [&](std::size_t i) {
        return std::uint32_t(std::uint8_t(png[i])) << 24 | std::uint32_t(std::uint8_t(png[i + 1])) << 16 |
               std::uint32_t(std::uint8_t(png[i + 2])) << 8 | std::uint32_t(std::uint8_t(png[i + 3]));
    };
    EXPECT_EQ(big_endian_at(16), 1025u) << "width";
    EXPECT_EQ(big_endian_at(20), 513u) << "height";
    ASSERT_EQ(run({"--quiet", "--open", "wide.hm", "--export-size", "1025", "--export", "w.r32"}).status, 0);
    const std::vector<float> samples = floats_of(read_file(at("w.r32")));
    ASSERT_EQ(samples.size(), 1025u * 513u);
    std::size_t mismatches = 0;
    // 1024 steps across 2048 columns are 2 columns each, and likewise for the rows, so each
    // exported sample falls on a terrain sample and can be compared exactly. Column 1024 and row
    // 512 come to 2048 and 1024, which wrap to 0.
    for (std::size_t y = 0; y < 513; ++y)
        for (std::size_t x = 0; x < 1025; ++x)
            mismatches += samples[x + 1025 * y] != wide[2 * x % 2048 + 2048 * (2 * y % 1024)];
    EXPECT_EQ(mismatches, 0u);
}

} // namespace
