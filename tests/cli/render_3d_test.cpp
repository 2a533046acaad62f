/*
 * Checks the 3D picture that --png-3d writes and the errors around it. One test draws the same
 * terrain straight after a run and again from its saved file and expects identical images. The
 * others take OpenGL away, or pass bad or pointless render options, and expect status 2 with a
 * message that names the trouble.
 */
#include "cli_run.h"

#include <cstdlib>

namespace
{

const std::string peak_script = "use \"cf-peak-builder\"\nproperties\n\"num-iterations\" = 800\n"
                                "\"peak-size\" = 150.0\n\"start-x\" = 300.0\n\"start-y\" = 700.0\n"
                                "end-properties\napply\nrelease\n";

// Whether vellacor-cli can draw in 3D on this machine at all.
bool have_gl(const cli_result &r)
{
    // True also when the run failed for some other reason, so callers still have to check the
    // status afterwards.
    return r.err.find("no OpenGL") == std::string::npos;
}

} // namespace

class render_3d_test : public cli_test
{
};

TEST_F(render_3d_test, RenderOfARunEqualsRenderOfItsSavedFile)
{
    write_file(at("peak.ts"), peak_script);
    const cli_result run_render = run({"--seed", "4", "--quiet", "--save", "peak.hm", "--png-3d", "run.png", "--camera",
                                       "200,25,1.2", "--z-scale", "1.5", "--render-size", "400x300", "peak.ts"});
    // Comes before the status check, so that a machine without OpenGL skips the test instead of
    // failing it.
    if (!have_gl(run_render))
        GTEST_SKIP() << "no OpenGL context can be made: " << run_render.err;
    ASSERT_EQ(run_render.status, 0) << run_render.err;
    // Camera, scale and size repeat those of the first run exactly, since a difference in one of
    // them would change the picture and not the terrain.
    const cli_result reopened = run({"--quiet", "--open", "peak.hm", "--png-3d", "reopened.png", "--camera",
                                     "200,25,1.2", "--z-scale", "1.5", "--render-size", "400x300"});
    ASSERT_EQ(reopened.status, 0) << reopened.err;
    const std::string a = read_file(at("run.png")), b = read_file(at("reopened.png"));
    EXPECT_GT(a.size(), 1000u);
    // Whole files are compared. Anything that varies from run to run, such as a time stored in the
    // PNG, would break this.
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.substr(1, 3), "PNG");
}

TEST_F(render_3d_test, WithoutOpenGLExitsTwoWithOneLineAndWritesNothing)
{
    // glvnd finds no driver behind this name.
    ::setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/vellacor-no-driver.json", 1);
    // The variable is set in the test program because the child inherits its environment, and it
    // is removed right after the run so that later tests find their driver again.
    const cli_result r = run({"--png-3d", "view.png", "--save", "flat.hm"});
    ::unsetenv("__EGL_VENDOR_LIBRARY_FILENAMES");
    EXPECT_EQ(r.status, 2);
    // Counting line feeds catches a driver's own chatter or a second message, which a look at the
    // start of the text would miss.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_TRUE(r.err.starts_with("vellacor-cli: cannot draw view.png in 3D: no OpenGL: ")) << r.err;
    EXPECT_FALSE(std::filesystem::exists(at("view.png")));
    // What came before the render is still written.
    EXPECT_TRUE(std::filesystem::exists(at("flat.hm")));
}

TEST_F(render_3d_test, BadRenderOptionsAreUsageErrors)
{
    // Too few and too many fields, values at or past a limit (a second camera value of 90, a third
    // of 0, a height of 9000), text that is no number, NaN, and a stray "x" after a valid size.
    const std::vector<std::vector<std::string>> cases = {
        {"--camera", "45,35"},          {"--camera", "45,35,1.6,2"}, {"--camera", "45,90,1.6"},
        {"--camera", "45,35,0"},        {"--camera", "a,35,1"},      {"--camera", "nan,35,1"},
        {"--render-size", "1280"},      {"--render-size", "0x720"},  {"--render-size", "1280x9000"},
        {"--render-size", "1280x720x"}, {"--render-size", "-5x5"},
    };
    for (const auto &args : cases) {
        const cli_result r = run(args, "");
        EXPECT_EQ(r.status, 2) << args[0] << " " << args[1];
        // The first element of each case is the bare option name, which the message must repeat.
        EXPECT_TRUE(r.err.starts_with("vellacor-cli: " + args[0] + " needs")) << r.err;
    }
}

// A camera or an image size without a render would be dropped unseen: a
// slip for --png-3d, said before anything runs.
TEST_F(render_3d_test, RenderOptionsWithoutARenderAreUsageErrors)
{
    // The last case covers the --option=value spelling, and shows that the flat --png does not
    // count as a 3D render.
    for (const std::vector<std::string> &args : std::vector<std::vector<std::string>>{
             {"--camera", "0,20,1"}, {"--render-size", "64x64"}, {"--render-size=64x64", "--png", "flat.png"}}) {
        SCOPED_TRACE(args[0]);
        const cli_result r = run(args, "use \"cf-builder\"\n");
        EXPECT_EQ(r.status, 2);
        // The script line would print that "cf-builder" was selected, so empty output proves it
        // was not run.
        EXPECT_EQ(r.out, "") << "no line runs";
        EXPECT_TRUE(r.err.starts_with("vellacor-cli: --camera and --render-size need --png-3d\n")) << r.err;
        EXPECT_EQ(entries(), std::vector<std::string>{});
    }
}
