/*
 * Makes memory run out during a tool's run, in the command-line program and when a new terrain is
 * asked for, and checks that each case ends in one clear message with the terrain as it was. The
 * first tests use a tool that throws on purpose after changing the heights, with and without an
 * edit history. The command-line tests start the real program under an address space limit, found
 * by searching for the least room in which a plain open or create and save succeeds. The last test
 * limits a forked child, so that the test program itself stays unrestricted.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "cli/cli_run.h"
#include "support/child_message.h"
#include "support/tool_fixture.h"
#include "terrain/not_enough_memory.h"
#include "terrain/tools/tool_base.h"
#include "working_set_fixture.h"
#include "workspace/edit_history.h"
#include "workspace/terrain_actions.h"

namespace
{

// A tool whose run changes the heights and then fails to allocate.
class failing_tool : public terraintool::tool_base
{
  public:
    explicit failing_tool(std::function<void()> fail) : fail_(std::move(fail)) {}
    void properties_changed() override {}
    void Run(terrainutil::heightfield *hf) override
    {
        // The heights change before the failure, so an unchanged terrain afterwards shows that it
        // was really put back.
        hf->raise(3.0f, 3.0f, 5.0f, 2.0f);
        fail_();
    }
    const char *Name() const override { return "failing tool"; }
    const char *amount_property() const override { return "amount"; }
    // The expected messages start with this hyphenated name, not with the one from Name().
    const char *registered_name() const override { return "failing-tool"; }

  private:
    std::function<void()> fail_;
};

class RunOutOfMemory : public tool_test
{
  protected:
    RunOutOfMemory() { roughen(hf, 3); }

    std::string apply(terraintool::tool_base &tool)
    {
        // The engine's output is shared and accumulates, so it is emptied to return only what this
        // run printed.
        terrainscript::scriptengine()->output.clear();
        tool.apply();
        return terrainscript::scriptengine()->output;
    }
};

TEST_F(RunOutOfMemory, IsReportedWithWhatTheMemoryWasForAndTheTerrainPutBack)
{
    const terrainutil::heightfield before = hf;
    failing_tool named([] { throw terrainutil::not_enough_memory("the test buffer"); });
    EXPECT_EQ(apply(named), "failing-tool: not enough memory for the test buffer; the terrain is as it was\n");
    EXPECT_TRUE(same_heights(hf, before));

    // A plain bad_alloc carries no purpose, so the message falls back to "the run".
    failing_tool plain([] { throw std::bad_alloc(); });
    EXPECT_EQ(apply(plain), "failing-tool: not enough memory for the run; the terrain is as it was\n");
    EXPECT_TRUE(same_heights(hf, before));
}

TEST_F(RunOutOfMemory, InTheEditorIsPutBackByTheHistoryAndLeavesNoStep)
{
    const terrainutil::heightfield before = hf;
    terraintool::run_control control;
    v_gui::edit_history history(nullptr, nullptr);
    control.set_observer(&history);
    failing_tool tool([] { throw terrainutil::not_enough_memory("the test buffer"); });
    tool.attach(&control, "failing-tool");
    EXPECT_EQ(apply(tool), "failing-tool: not enough memory for the test buffer; the terrain is as it was\n");
    EXPECT_TRUE(same_heights(hf, before));
    EXPECT_EQ(history.current_names().undo, "");
    // Locals are destroyed in reverse order, the history before the control, so the control must
    // drop its pointer to the history first.
    control.set_observer(nullptr);
}

// vellacor-cli with at most `limit` bytes of address space.
class limited_cli : public cli_test
{
  protected:
    cli_result run_limited(rlim_t limit, const std::vector<std::string> &args, const std::string &input)
    {
        write_file(at(".stdin"), input);
        const pid_t child = ::fork();
        if (child == 0) {
            // Resource limits survive exec, so the program already starts under this one. Setting
            // the hard limit too keeps an unprivileged process from raising it again.
            const rlimit l{limit, limit};
            if (::setrlimit(RLIMIT_AS, &l) != 0 || ::chdir(dir().c_str()) != 0 ||
                !std::freopen(".stdin", "rb", stdin) || !std::freopen(".stdout", "wb", stdout) ||
                !std::freopen(".stderr", "wb", stderr))
                ::_exit(127);
            // Relative names in `args` resolve in the test's folder because of the chdir above. A
            // setup step that fails exits with 127, apart from the statuses 1 and 2 the tests
            // expect.
            exec_cli(args);
        }
        return finish(child);
    }

    // The least address space, to the MiB, in which `args` succeed: any
    // further allocation the size of the map then fails.
    rlim_t least_room(const std::vector<std::string> &args, rlim_t low, rlim_t high)
    {
        constexpr rlim_t step = rlim_t(1) << 20;
        // Bisection that takes `low` as too little and `high` as enough without trying either, so
        // the caller must pass bounds for which that holds. From 64 to 512 MiB the first try is
        // 288 MiB, and nine runs narrow the gap to 0.875 MiB.
        while (high - low > step) {
            const rlim_t mid = low + (high - low) / 2;
            (run_limited(mid, args, "").status == 0 ? high : low) = mid;
        }
        return high;
    }

    // A flat map of side x side samples, written a row at a time.
    void write_map(const std::string &name, std::uint32_t side)
    {
        std::ofstream out(at(name), std::ios::binary);
        out.write(reinterpret_cast<const char *>(&side), 4).write(reinterpret_cast<const char *>(&side), 4);
        const std::vector<float> row(side, 100.0f);
        for (std::uint32_t y = 0; y < side; ++y)
            out.write(reinterpret_cast<const char *>(row.data()), std::streamsize(sizeof(float) * side));
    }
};

TEST_F(limited_cli, ARunWithoutRoomForTheMapEndsWithALineAndTheTerrainWhole)
{
    if (!address_space_limits_work)
        GTEST_SKIP() << "address space limits do not work under the sanitizers";
    constexpr std::uint32_t side = 4096;
    constexpr rlim_t map_bytes = rlim_t(4) * side * side, step = rlim_t(1) << 20;
    write_map("big.hm", side);
    const rlim_t high = least_room({"--open", "big.hm", "--save", "probe.hm"}, map_bytes, 8 * map_bytes);
    // The room found lies less than 1 MiB above the true minimum, and one more MiB is slack for
    // running the script. Together that is far below the 4 * 4096 * 4096 bytes = 64 MiB of a
    // second map, so the working copy cannot fit.
    const cli_result result = run_limited(high + step, {"--quiet", "--open", "big.hm", "--save", "out.hm"},
                                          "use \"rain-erode\"\nset \"num-iterations\" = 1\napply\nrelease\n");
    EXPECT_EQ(result.status, 1) << "the run's line failed; " << result.err;
    // "-:3" is the third line of standard input, the apply. The release after it still runs and
    // the map is still saved, though the exit status is 1.
    EXPECT_EQ(result.err, "-:3: rain-erode did not run: not enough memory for a working copy of the map; the "
                          "terrain is as it was\n");
    EXPECT_EQ(result.out, "Selected \"rain-erode\"\n"
                          "rain-erode: not enough memory for a working copy of the map; the terrain is as it was\n"
                          "Object \"rain-erode\" was released.\n");
    EXPECT_EQ(read_file(at("out.hm")), read_file(at("big.hm")));
}

TEST_F(limited_cli, NoRoomForTheSizeAskedForOrItsImageIsOneLineAndNothingWritten)
{
    if (!address_space_limits_work)
        GTEST_SKIP() << "address space limits do not work under the sanitizers";
    // 16384 x 16384 floats take 1 GiB, twice the limit, so the terrain itself cannot be allocated.
    const cli_result huge = run_limited(rlim_t(512) << 20, {"--quiet", "--size", "16384", "--save", "huge.hm"}, "");
    EXPECT_EQ(huge.status, 2);
    EXPECT_EQ(huge.err, "vellacor-cli: not enough memory for a terrain of 16384 x 16384 samples\n");
    EXPECT_FALSE(std::filesystem::exists(at("huge.hm")));

    // With room for the map and its save, any further allocation of its
    // size fails: the shaded image is one.
    constexpr std::uint32_t side = 4096;
    constexpr rlim_t map_bytes = rlim_t(4) * side * side, step = rlim_t(1) << 20;
    const rlim_t high = least_room({"--size", "4096", "--save", "probe.hm"}, map_bytes, 8 * map_bytes);
    const cli_result image = run_limited(high + step, {"--quiet", "--size", "4096", "--png", "view.png"}, "");
    EXPECT_EQ(image.status, 2);
    EXPECT_EQ(image.err, "vellacor-cli: cannot write view.png: not enough memory for the shaded image\n");
    EXPECT_FALSE(std::filesystem::exists(at("view.png")));
}

// The editor's File → New Terrain… at a size there is no room for: the
// terrain and its undo history stay as they were. In a child process, whose
// address space is limited to what it uses and 256 MiB more.
using NewTerrainWithoutRoom = working_set_test;

TEST_F(NewTerrainWithoutRoom, IsOneLineAndTheTerrainAsItWas)
{
    if (!address_space_limits_work)
        GTEST_SKIP() << "address space limits do not work under the sanitizers";
    const std::string said = message_from_child([&]() -> std::optional<std::string> {
        // Nothing may escape into the test program's own run.
        try {
            v_gui::edit_history history(nullptr, nullptr, true);
            v_gui::terrain_actions actions(set, &history);
            // This copy and the history exist before the usage is read, so their memory counts as
            // already in use and does not eat into the 256 MiB.
            const terrainutil::heightfield before = *set.hf;
            std::ifstream statm("/proc/self/statm");
            rlim_t pages = 0;
            statm >> pages;
            // The first number in statm is the total program size in pages: 25600 pages of 4096
            // bytes are 100 MiB, giving a limit of 356 MiB, while the new map needs 1 GiB.
            const rlim_t limit = pages * rlim_t(::sysconf(_SC_PAGESIZE)) + (rlim_t(256) << 20);
            const rlimit l{limit, limit};
            if (::setrlimit(RLIMIT_AS, &l) != 0)
                return "no limit";
            const v_gui::action_result made = actions.new_terrain({16384, 16384});
            if (made.done)
                return "made";
            // Each way of going wrong returns its own text, so the comparison in the parent shows
            // which one happened.
            if (!same_heights(*set.hf, before) || !history.current_names().undo.empty())
                return "changed: " + made.error;
            return made.error;
        } catch (...) {
            return "threw";
        }
    });
    EXPECT_EQ(said, "not enough memory for a terrain of 16384 x 16384 samples");
}

} // namespace
