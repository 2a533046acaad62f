/*
 * Checks that an export line in a script writes the same files as the matching command options,
 * and that faulty export and import lines are refused. SetUp leaves a saved terrain, hills.hm,
 * which the comparing runs open so that they start from equal heights. The first test exports into
 * two folders, one for each way, and compares them by file name and bytes. The others compare the
 * message, the exit status and either the folder listing or the saved terrain with what was there
 * before.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "cli_run.h"

namespace
{

// The export line of a script and vellacor-cli's options, on the same terrain.
class export_command_test : public cli_test
{
  protected:
    // Runs before each test and leaves hills.hm and hills.ts, the two names that the refusal test
    // expects to find alone.
    void SetUp() override { save_hills("5"); }

    // Every file of the folder `name`, by name.
    std::vector<std::pair<std::string, std::string>> files_in(const std::string &name) const
    {
        // Just the file name is kept, without the folder, so that equal files in two folders
        // compare equal.
        std::vector<std::pair<std::string, std::string>> files;
        for (const auto &entry : std::filesystem::directory_iterator(at(name)))
            files.emplace_back(entry.path().filename().string(), read_file(entry.path()));
        // A directory_iterator gives no promised order, so without sorting two equal folders could
        // compare as different.
        std::ranges::sort(files);
        return files;
    }
};

// One export spelled in two ways, with the file name relative to the folder that each way writes
// into.
struct same_export {
    std::string file;
    // vellacor-cli's options and the export line's words; D stands for the folder.
    std::vector<std::string> options;
    // Values may follow a space or an equals sign, as in "z-scale 2 xy-scale=0.5". A name with a
    // space needs quotation marks here but not in options, where it is one argument already.
    std::string words;
};

// Replaces the D and keeps the slash: "D/n.png" with the folder "cli" becomes "cli/n.png".
std::string in_folder(std::string text, const std::string &folder)
{
    // The search starts from the front each time, so the folder must not bring in a new "D/" or
    // the loop would not end.
    for (std::string::size_type at; (at = text.find("D/")) != std::string::npos;)
        text.replace(at, 1, folder);
    return text;
}

// An export line with options writes what vellacor-cli writes with them, file
// for file, so a script that exports replays the export.
TEST_F(export_command_test, AnExportLineWritesWhatTheSameOptionsWrite)
{
    for (const same_export &c : std::vector<same_export>{
             {"a.obj",
              {"--export-size", "33", "--z-scale", "2", "--xy-scale", "0.5", "--tiles", "2x2", "--normal-map",
               "D/n.png"},
              "export-size 33 z-scale 2 xy-scale=0.5 tiles 2x2 normal-map \"D/n.png\""},
             {"a.r16", {"--big-endian", "--flip-y", "--export-size", "1009"}, "big-endian flip-y export-size 1009"},
             {"a.stl", {"--base", "3", "--triangles", "500", "--tiles", "2x1"}, "base 3 triangles 500 tiles 2x1"},
             {"a.glb", {"--triangles", "1000", "--z-scale", "0.25"}, "triangles=1000 z-scale 0.25"},
             {"a.tif",
              {"--splat-map", "D/s.png", "--splat-rule", "rock:0-1:40-90", "--slope-map", "D/slope map.png"},
              "splat-map \"D/s.png\" splat-rule rock:0-1:40-90 slope-map \"D/slope map.png\""},
             {"a.png",
              {"--normal-map", "D/n.png", "--directx", "--export-size", "65"},
              "normal-map \"D/n.png\" directx export-size 65 # the comment is no option"},
         }) {
        SCOPED_TRACE(c.file + " " + c.words);
        // Both folders are made anew for each case: an export does not create a missing folder,
        // and files left from an earlier case would enter the comparison.
        for (const char *folder : {"cli", "line"}) {
            std::filesystem::remove_all(at(folder));
            std::filesystem::create_directory(at(folder));
        }
        std::vector<std::string> args{"--quiet", "--open", "hills.hm", "--export", "cli/" + c.file};
        for (const std::string &option : c.options)
            args.push_back(in_folder(option, "cli"));
        const cli_result options = run(args);
        ASSERT_EQ(options.status, 0) << options.err;
        // This run has no --export option, so whatever appears in "line" comes from the script
        // line.
        const cli_result line = run({"--quiet", "--open", "hills.hm"},
                                    "export \"line/" + c.file + "\" " + in_folder(c.words, "line") + "\n");
        ASSERT_EQ(line.status, 0) << line.out << line.err;
        const auto written = files_in("cli");
        // Two empty folders would compare equal, so something must have been written.
        EXPECT_FALSE(written.empty());
        // The comparison takes in tiles and extra maps as well as the main file, and a file
        // present on one side only fails it.
        EXPECT_EQ(files_in("line"), written);
    }
}

// A refused export line says why in one line, fails the script and writes nothing.
TEST_F(export_command_test, RefusedOptionsAreOneLineAndWriteNothing)
{
    struct refused {
        std::string line;
        std::string says;
    };
    // Each line has one fault. For example, "7,7" fails because LO is not below HI, and "inf,7"
    // because inf reads as a number but is not finite.
    for (const refused &r : std::vector<refused>{
             {"export \"x.png\" big-endian", "export: big-endian needs an .r16 export\n"},
             {"export \"x.r16\" big-endian=yes", "export: big-endian takes no value\n"},
             {"export \"x.r16\" export-size 1",
              "export: export-size needs a whole number from 2 to 16385, not \"1\"\n"},
             {"export \"x.obj\" triangles", "export: triangles needs a value\n"},
             {"export \"x.obj\" --z-scale 2", "export: unknown option \"--z-scale 2\"\n"},
             {"export \"x.r16\" directx", "export: directx needs normal-map\n"},
             {"export \"x.r16\" normal-map \"n.png", "export: a quotation mark in the options is not closed\n"},
             {"export \"x.r16\" tiles 3", "export: tiles needs NxM, two whole numbers from 1 to 1024, not \"3\"\n"},
             {"import \"hills.hm\" range 7,7",
              "import: range needs LO,HI, two finite numbers with LO below HI, not \"7,7\"\n"},
             {"import \"hills.hm\" range inf,7",
              "import: range needs LO,HI, two finite numbers with LO below HI, not \"inf,7\"\n"},
         }) {
        SCOPED_TRACE(r.line);
        const cli_result result = run({"--quiet"}, r.line + "\n");
        // A refused script line gives status 1 and its message on standard output, whereas a
        // refused command option gives status 2 and standard error.
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, r.says);
        EXPECT_EQ(entries(), (std::vector<std::string>{"hills.hm", "hills.ts"}));
    }
}

// An import range beyond what a float holds is refused and the terrain stays
// as it was: the import took it and filled the terrain with nan and infinity.
TEST_F(export_command_test, AnImportRangeBeyondFloatsLeavesTheTerrain)
{
    // Exporting first gives the import a valid file, so the range is the only reason to refuse it.
    const cli_result exported = run({"--quiet", "--open", "hills.hm", "--export", "hills.r16"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    // Both limits fit in a double, whose largest value is about 1.8e308, but not in a float, and
    // even their difference of 3.4e308 is too large for a double.
    const cli_result result =
        run({"--quiet", "--open", "hills.hm", "--save", "after.hm"}, "import \"hills.r16\" range -1.7e308,1.7e308\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "import: range needs heights that a 32-bit float holds, from -3.4028235e38 to "
                          "3.4028235e38, not \"-1.7e308,1.7e308\"\n");
    // The save still happens after the refused line, which is what lets the unchanged terrain be
    // compared.
    EXPECT_EQ(read_file(at("after.hm")), read_file(at("hills.hm")));
}

} // namespace
