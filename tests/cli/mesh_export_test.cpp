/*
 * Exports a small known terrain as .obj, .glb and .stl and lets outside tools judge the result:
 * assimp for counts and bounds, admesh for closed solids, the Khronos validator for glTF. SetUp
 * writes the terrain as hills.r32 and keeps its extremes, and exported() puts the import of that
 * file before the options of a test. The remaining tests check that options which make no sense,
 * or scales too large or too small for floats, end with status 2 and a stated reason.
 */
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "cli_run.h"
#include "client_tools.h"

namespace
{

// Samples per side. The mesh spans the gaps between them, so lengths and face counts below use
// side - 1 = 63.
constexpr std::size_t side = 64;

// Hills over a 64 x 64 terrain, from 10 to 30.
std::vector<float> hills()
{
    // One full wave runs along each axis, stored row by row. At y = 0 the cosine is 1, so x = 16
    // gives 20 + 10 = 30 and x = 48 gives 20 - 10 = 10.
    std::vector<float> heights(side * side);
    for (std::size_t y = 0; y < side; ++y)
        for (std::size_t x = 0; x < side; ++x)
            heights[x + side * y] = float(20.0 + 10.0 * std::sin(2 * std::numbers::pi * x / side) *
                                                     std::cos(2 * std::numbers::pi * y / side));
    return heights;
}

class mesh_export_test : public cli_test
{
  protected:
    void SetUp() override
    {
        // The .r32 holds bare floats with no header, 4096 of them in 16384 bytes, so the import
        // has to get the side of 64 from the length.
        const std::vector<float> heights = hills();
        std::string bytes(heights.size() * 4, '\0');
        std::memcpy(bytes.data(), heights.data(), bytes.size());
        write_file(at("hills.r32"), bytes);
        const auto [low, high] = std::minmax_element(heights.begin(), heights.end());
        lowest = *low;
        highest = *high;
    }

    // Runs the export on the hills. The import goes in front, so a test passes only the options it
    // is about and must not name another --import.
    cli_result exported(std::vector<std::string> options)
    {
        options.insert(options.begin(), {"--quiet", "--import", "hills.r32"});
        return run(options);
    }

    // What `assimp info` reads from a file, without its post-processing.
    tool_result assimp(const std::string &file) const { return run_tool("assimp info " + at(file).string() + " -r"); }

    // The extremes of the floats as written to hills.r32, from which the expected bounds are
    // worked out.
    double lowest = 0, highest = 0;
};

// Counts and bounds as assimp reads them: the heights times the scales, the
// STL turned z up with its base below the lowest point.
TEST_F(mesh_export_test, AssimpReadsTheCountsAndBoundsOfEveryMesh)
{
    ASSERT_TRUE(have_tool("assimp")) << "scripts/deps installs assimp-utils";
    const double xy = 2.5, z = 0.5, base = 3;
    // 63 gaps of 2.5 make 157.5. Multiplying by 64 would put the far edge one sample too far out.
    const double far = (side - 1) * xy;
    // Two triangles for each of the 63 x 63 cells: 7938.
    const double faces = 2.0 * (side - 1) * (side - 1);
    struct expected {
        const char *file;
        double faces;
        point low, high;
    };
    for (const expected &e : {
             // In .obj and .glb the height is the second coordinate, so the ground spans the first
             // and third.
             expected{"m.obj", faces, {0, lowest * z, 0}, {far, highest * z, far}},
             expected{"m.glb", faces, {0, lowest * z, 0}, {far, highest * z, far}},
             expected{"m.stl", faces + 3 * 4 * (side - 1), {0, -far, (lowest - base) * z}, {far, 0, highest * z}},
         }) {
        SCOPED_TRACE(e.file);
        std::vector<std::string> options{"--export", e.file, "--xy-scale", "2.5", "--z-scale", "0.5"};
        // The option is added for the .stl alone, since --base is refused for other exports.
        if (std::string(e.file).ends_with(".stl"))
            options.insert(options.end(), {"--base", "3"});
        const cli_result result = exported(options);
        ASSERT_EQ(result.status, 0) << result.err;
        const tool_result info = assimp(e.file);
        ASSERT_EQ(info.status, 0) << info.output;
        EXPECT_EQ(number_after(info.output, "Faces:"), e.faces) << info.output;
        // 64 x 64 = 4096 vertices means one for each sample, shared between neighbouring triangles
        // instead of repeated.
        if (std::string(e.file).ends_with(".glb")) {
            EXPECT_EQ(number_after(info.output, "Vertices:"), double(side * side)) << info.output;
        }
        const point low = point_after(info.output, "Minimum point"), high = point_after(info.output, "Maximum point");
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(low[k], e.low[k], 1e-4) << k;
            EXPECT_NEAR(high[k], e.high[k], 1e-4) << k;
        }
    }
    // The .obj brings its material and the shaded image along.
    EXPECT_NE(read_file(at("m.mtl")).find("map_Kd m_texture.png"), std::string::npos);
    // A PNG file starts with one non-text byte and then these three letters, hence the offset of
    // 1.
    EXPECT_EQ(read_file(at("m_texture.png")).substr(1, 3), "PNG");
}

// admesh finds the STL a closed solid: every edge shared, nothing degenerate,
// no facet or normal to turn, also simplified and cut in tiles.
TEST_F(mesh_export_test, AdmeshFindsTheSolidClosedWithNothingToMend)
{
    ASSERT_TRUE(have_tool("admesh")) << "scripts/deps installs admesh";
    for (const auto &options : std::vector<std::vector<std::string>>{
             {"--export", "s.stl"},
             {"--export", "s.stl", "--triangles", "300"},
             {"--export", "s.stl", "--tiles", "2x1", "--export-size", "33"},
         }) {
        SCOPED_TRACE(options.back());
        // Clears the solid of the round before, so that admesh cannot be shown a stale s.stl when
        // the tiled run writes under other names.
        std::filesystem::remove_all(at("s.stl"));
        const cli_result result = exported(options);
        ASSERT_EQ(result.status, 0) << result.err;
        for (const std::string file : {"s.stl", "s_x0_y0.stl", "s_x1_y0.stl"}) {
            // Which names appear depends on --tiles: a whole export uses s.stl, a 2x1 export the
            // two names with tile positions.
            if (!std::filesystem::exists(at(file)))
                continue;
            SCOPED_TRACE(file);
            const tool_result report = run_tool("admesh " + at(file).string());
            ASSERT_EQ(report.status, 0) << report.output;
            // The labels keep the padding admesh prints before the colon, as they are looked up in
            // its report as plain text.
            for (const char *label :
                 {"Facets with 1 disconnected edge  :", "Facets with 2 disconnected edges :",
                  "Facets with 3 disconnected edges :", "Degenerate facets     :", "Edges fixed           :",
                  "Facets reversed       :", "Backwards edges       :", "Normals fixed         :"})
                EXPECT_EQ(number_after(report.output, label), 0) << label << "\n" << report.output;
            // Surface, sides and bottom must hang together as one piece, which a count of zero
            // repairs alone would not show.
            EXPECT_EQ(number_after(report.output, "Number of parts       :"), 1) << report.output;
            EXPECT_GT(number_after(report.output, "Volume   :"), 0) << report.output;
        }
    }
}

// --triangles reduces the surface to about the number asked for.
TEST_F(mesh_export_test, TrianglesReduceTheSurfaceToAboutTheNumberAskedFor)
{
    ASSERT_TRUE(have_tool("assimp")) << "scripts/deps installs assimp-utils";
    const cli_result result = exported({"--export", "few.glb", "--triangles", "1000"});
    ASSERT_EQ(result.status, 0) << result.err;
    const tool_result info = assimp("few.glb");
    const double faces = number_after(info.output, "Faces:");
    // The full surface has 7938 triangles, so the upper bound proves that the reduction took
    // place, and the lower one that it did not go far past the request.
    EXPECT_LE(faces, 1000) << info.output;
    EXPECT_GE(faces, 500) << info.output;
}

// Meshes are written, never read, and the mesh options need a mesh.
TEST_F(mesh_export_test, MeshOptionsAreRefusedWhereTheyCannotApply)
{
    struct refused {
        std::vector<std::string> options;
        const char *says;
    };
    // The file exists, so the refusal of its import further down is about meshes and not about a
    // missing file.
    write_file(at("x.obj"), "v 0 0 0\n");
    // "nan" and "inf" are read as numbers by the usual parsers, so they need a check of their own.
    // NaN in particular makes every ordering comparison false, and a bare "not above zero" written
    // as value <= 0 would let it pass.
    for (const refused &r : std::vector<refused>{
             {{"--export", "x.glb", "--base", "2"}, "--base needs an .stl export"},
             {{"--export", "x.r16", "--triangles", "20"}, "--triangles needs a mesh export"},
             {{"--export", "x.stl", "--xy-scale", "0"}, "--xy-scale needs a number above 0"},
             {{"--export", "x.stl", "--z-scale", "-1"}, "--z-scale needs a number above 0"},
             {{"--export", "x.stl", "--z-scale", "nan"}, "--z-scale needs a number above 0"},
             {{"--export", "x.stl", "--base", "inf"}, "--base needs a number above 0"},
             {{"--export", "x.stl", "--triangles", "1"}, "--triangles needs a whole number"},
         }) {
        SCOPED_TRACE(r.says);
        const cli_result result = exported(r.options);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(r.says), std::string::npos) << result.err;
    }
    // Calls run() directly, because exported() would add a second --import.
    const cli_result read = run({"--quiet", "--import", "x.obj"});
    EXPECT_EQ(read.status, 2);
    EXPECT_NE(read.err.find("cannot import x.obj: meshes are written, not read"), std::string::npos) << read.err;
}

// Scales that take a coordinate beyond 32-bit floats, or every sample to one
// place, would write infinities or a heap of points: refused, nothing written.
TEST_F(mesh_export_test, ScalesBeyondThirtyTwoBitFloatsAreRefusedWithNothingWritten)
{
    struct refused {
        std::vector<std::string> options;
        const char *says;
    };
    // The largest 32-bit float is about 3.4e38. Heights up to 30 times 1e38 give 3e39, too large,
    // while 1e-300 rounds to 0 as a float and would put the samples of a row on one spot. In the
    // tiled case the terrain spans 63 * 1e37 = 6.3e38 and is refused, although half of it, 32 *
    // 1e37 = 3.2e38, would fit.
    for (const refused &r : std::vector<refused>{
             {{"--export", "x.obj", "--xy-scale", "1e308"}, "xy-scale and z-scale put the mesh beyond"},
             {{"--export", "x.glb", "--z-scale", "1e38"}, "xy-scale and z-scale put the mesh beyond"},
             {{"--export", "x.obj", "--xy-scale", "1e-300", "--z-scale", "1e30"}, "xy-scale and z-scale put the mesh"},
             {{"--export", "x.stl", "--base", "1e300"}, "xy-scale, z-scale and base put the mesh beyond"},
             {{"--export", "x.obj", "--xy-scale", "1e37", "--tiles", "2x2"}, "xy-scale and z-scale put the mesh"},
         }) {
        SCOPED_TRACE(r.says);
        const cli_result result = exported(r.options);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find("cannot export x."), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(r.says), std::string::npos) << result.err;
        // Looks at the whole folder, so a companion file such as a .mtl or a texture left by a
        // refused export fails the test as well.
        EXPECT_EQ(entries(), std::vector<std::string>{"hills.r32"});
    }
    // The largest scales that still fit are written.
    EXPECT_EQ(exported({"--export", "x.obj", "--xy-scale", "1e36", "--z-scale", "1e36"}).status, 0);
}

// The Khronos glTF validator, from npm into the build folder. It is skipped
// only where Node.js or npm is missing, unless VELLACOR_REQUIRE_GLTF_VALIDATOR
// is set, as CI sets it.
TEST_F(mesh_export_test, TheKhronosValidatorFindsNoIssueInTheGlb)
{
    if (!have_tool("node") || !have_tool("npm")) {
        // FAIL() returns from the test, so with the variable set the skip below is not reached.
        if (std::getenv("VELLACOR_REQUIRE_GLTF_VALIDATOR"))
            FAIL() << "Node.js and npm are needed for the glTF validator";
        GTEST_SKIP() << "Node.js or npm is missing: the glTF validator is not run";
    }
    const std::string prefix = std::string(VELLACOR_BINARY_DIR) + "/npm";
    // The package is installed once and found again by later runs, which then need no network for
    // it.
    if (!std::filesystem::exists(prefix + "/node_modules/gltf-validator")) {
        const tool_result installed =
            run_tool("npm install --no-audit --no-fund --prefix '" + prefix + "' gltf-validator");
        ASSERT_EQ(installed.status, 0) << installed.output;
    }
    const std::string script = std::string(VELLACOR_SOURCE_DIR) + "/tests/cli/validate_gltf.js";
    for (const auto &options : std::vector<std::vector<std::string>>{
             {"--export", "v.glb"},
             {"--export", "v.glb", "--triangles", "400", "--xy-scale", "10"},
             {"--export", "v.glb", "--export-size", "33", "--flip-y"},
         }) {
        SCOPED_TRACE(options.back());
        ASSERT_EQ(exported(options).status, 0);
        // NODE_PATH lets the script in the source folder load a package that lives in the build
        // folder, where Node.js would not look by itself.
        const tool_result report =
            run_tool("NODE_PATH='" + prefix + "/node_modules' node '" + script + "' '" + at("v.glb").string() + "'");
        EXPECT_EQ(report.status, 0) << report.output;
        // Matched as exact text, so the script has to print its report without spaces between
        // these fields.
        EXPECT_NE(report.output.find("\"numErrors\":0,\"numWarnings\":0"), std::string::npos) << report.output;
    }
}

} // namespace
