/*
 * Runs vellacor-cli to export terrain, import it again and compare the heights. A run that exports
 * can also write the same terrain with --save, and the heights read back from that .hm file are
 * the reference for the printed range and for later imports. The remaining runs make an import or
 * export fail and check the exit status, the message and the folder's contents. Later runs read
 * files written by earlier ones, so the order within a test matters.
 */
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli_run.h"

namespace
{

// The script sets no seed, so runs whose terrain must match have to pass the same --seed.
const std::string hills_script = "use \"cf-builder\"\nset \"num-iterations\" = 30\napply\n";

// The heights of a heightmap file, after its 8-byte header.
std::vector<float> heights_of(const std::string &file)
{
    // The size test comes first because size() - 8 is unsigned and would wrap to a huge count for
    // a short file. A file of 4194312 bytes gives (4194312 - 8) / 4 = 1048576 heights, which is
    // 1024 x 1024.
    std::vector<float> heights(file.size() < 8 ? 0 : (file.size() - 8) / 4);
    // An empty vector may have a null data(), which memcpy must not be given even for zero bytes.
    if (!heights.empty())
        std::memcpy(heights.data(), file.data() + 8, heights.size() * 4);
    return heights;
}

// The two heights in "vellacor-cli: exported FILE: lowest L, highest H".
bool printed_range(const std::string &err, const std::string &file, float &lowest, float &highest)
{
    // The file name is part of the search text, so a line about another export does not match.
    const std::string head = "vellacor-cli: exported " + file + ": lowest ";
    const std::string::size_type at = err.find(head);
    if (at == std::string::npos)
        return false;
    const char *text = err.c_str() + at + head.size();
    char *end = nullptr;
    // When there is no number here, strtof leaves end at its starting point and the comparison
    // below fails. By then lowest has been written, so the outputs count only when the result is
    // true.
    lowest = std::strtof(text, &end);
    if (std::strncmp(end, ", highest ", 10) != 0)
        return false;
    // The text ", highest " is 10 characters long, so the second number starts at end + 10.
    highest = std::strtof(end + 10, &end);
    return *end == '\n';
}

TEST_F(cli_test, ExportPrintsTheRangeAndR32ImportsBackBitForBit)
{
    write_file(at("hills.ts"), hills_script);
    const cli_result exported = run({"--quiet", "--seed", "3", "--save", "a.hm", "--export", "a.r32", "hills.ts"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    const std::vector<float> heights = heights_of(read_file(at("a.hm")));
    // This has to stop the test on failure: min_element of an empty vector returns end(), which
    // must not be dereferenced.
    ASSERT_EQ(heights.size(), 1024u * 1024u);
    float lowest = 0, highest = 0;
    ASSERT_TRUE(printed_range(exported.err, "a.r32", lowest, highest)) << exported.err;
    // Exact equality holds only if the range is printed with enough digits to give back the same
    // float.
    EXPECT_EQ(lowest, *std::min_element(heights.begin(), heights.end()));
    EXPECT_EQ(highest, *std::max_element(heights.begin(), heights.end()));
    EXPECT_LT(lowest, highest);

    // This run has no script, so the import alone supplies the heights of b.hm. Comparing whole
    // files covers the size in the header too.
    const cli_result imported = run({"--quiet", "--import", "a.r32", "--save", "b.hm"});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(read_file(at("b.hm")), read_file(at("a.hm")));
}

TEST_F(cli_test, SixteenBitExportImportsOntoTheColourBands)
{
    write_file(at("hills.ts"), hills_script);
    ASSERT_EQ(run({"--quiet", "--seed", "3", "--export", "a.png", "--save", "hills.hm", "hills.ts"}).status, 0);
    // The import comes after --open, so its heights are the ones saved.
    ASSERT_EQ(run({"--quiet", "--open", "hills.hm", "--import", "a.png", "--save", "b.hm"}).status, 0);
    const std::vector<float> heights = heights_of(read_file(at("b.hm")));
    ASSERT_EQ(heights.size(), 1024u * 1024u);
    // The expected limits are fixed numbers, not those of hills.hm: unlike the .r32 import, this
    // one does not bring back the exported heights.
    EXPECT_EQ(*std::min_element(heights.begin(), heights.end()), 0.0f);
    EXPECT_EQ(*std::max_element(heights.begin(), heights.end()), 1023.0f);
}

TEST_F(cli_test, RefusedImportExitsWithTwoAndWritesNothing)
{
    // Three bytes cannot be a whole number of 16-bit samples.
    write_file(at("odd.r16"), "abc");
    write_file(at("hills.ts"), hills_script);
    const cli_result result = run({"--import", "odd.r16", "--save", "out.hm", "--png", "out.png", "hills.ts"});
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(result.err.starts_with("vellacor-cli: cannot import odd.r16: ")) << result.err;
    EXPECT_EQ(result.out, "") << "no script line ran";
    // The list must equal the two input files, so an output or a leftover temporary file fails it.
    EXPECT_EQ(entries(), (std::vector<std::string>{"hills.ts", "odd.r16"}));
}

TEST_F(cli_test, FailedExportExitsWithTwoAndNamesTheFile)
{
    const cli_result result = run({"--quiet", "--export", "missing/out.pgm"});
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(result.err.starts_with("vellacor-cli: cannot export missing/out.pgm: ")) << result.err;
    const cli_result unknown = run({"--quiet", "--export", "out.tiff"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("unknown format"), std::string::npos) << unknown.err;
    EXPECT_TRUE(entries().empty());
}

// A tiled export that fails at its last tile (a folder in the way of its
// name) puts none of its tiles in place: those of the export before stay as
// they were, and nothing is left beside them.
TEST_F(cli_test, TiledExportFailingAtALaterTileLeavesTheOldTilesAsTheyWere)
{
    write_file(at("hills.ts"), hills_script);
    // The stem and extension are kept apart to build tile names: "t" and ".r16" give
    // "t_x1_y1.r16", the last tile of a 2x2 export.
    struct tiled {
        std::vector<std::string> output;
        const char *stem, *extension;
    };
    for (const tiled &t : std::vector<tiled>{
             {{"--export", "t.r16"}, "t", ".r16"},
             {{"--export", "t.png"}, "t", ".png"},
             {{"--export", "t.obj"}, "t", ".obj"},
             {{"--export", "t.stl"}, "t", ".stl"},
             {{"--normal-map", "n.png"}, "n", ".png"},
             {{"--slope-map", "s.png"}, "s", ".png"},
         }) {
        SCOPED_TRACE(t.output[1]);
        std::vector<std::string> args{"--quiet", "--seed", "3", "--size", "64", "--tiles", "2x2"};
        args.insert(args.end(), t.output.begin(), t.output.end());
        ASSERT_EQ(run(args).status, 0);
        const std::string blocked = std::string(t.stem) + "_x1_y1" + t.extension;
        // The tile from the first run must go first, as a folder cannot be created under the name
        // of an existing file.
        std::filesystem::remove(at(blocked));
        // The snapshot is taken while the blocked name is free, so it holds the three other tiles
        // and the script, and read_file never meets the folder.
        std::vector<std::pair<std::string, std::string>> before;
        for (const std::string &name : entries())
            before.emplace_back(name, read_file(at(name)));
        std::filesystem::create_directory(at(blocked));

        // Only the second run gets the script, so its tiles would differ from the flat ones and an
        // overwritten tile would show.
        args.push_back("hills.ts");
        const cli_result result = run(args);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(blocked + ": "), std::string::npos) << result.err;
        std::filesystem::remove(at(blocked));
        std::vector<std::pair<std::string, std::string>> after;
        for (const std::string &name : entries())
            after.emplace_back(name, read_file(at(name)));
        EXPECT_EQ(after, before);
        // The script is written once before the loop, so it stays while the tiles are cleared for
        // the next case.
        for (const std::string &name : entries())
            if (name != "hills.ts")
                std::filesystem::remove(at(name));
    }
}

TEST_F(cli_test, HelpNamesTheExchangeOptionsAndTheInterrupt)
{
    const cli_result result = run({"--help"});
    EXPECT_EQ(result.status, 0);
    for (const char *text : {"--import FILE", "--export FILE", "Ctrl+C", "130 when interrupted"})
        EXPECT_NE(result.out.find(text), std::string::npos) << text;
}

} // namespace
