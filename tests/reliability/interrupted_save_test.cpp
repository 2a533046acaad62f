#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "reference/random_terrain.h"
#include "save_fixture.h"

namespace
{

using std::chrono::microseconds;

using steady = std::chrono::steady_clock;

// Runs `save` in a child process and kills it with SIGKILL `delay` after the
// child has started, or lets it finish without a delay; returns whether the
// save had finished by then. `took` receives the time from the start.
bool save_in_child(const std::function<bool()> &save, std::optional<microseconds> delay, microseconds &took)
{
    int started[2];
    if (::pipe(started) != 0)
        return false;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(started[0]);
        const char go = 1;
        if (::write(started[1], &go, 1) != 1)
            ::_exit(2);
        ::_exit(save() ? 0 : 1);
    }
    ::close(started[1]);
    char go;
    const bool child_started = child > 0 && ::read(started[0], &go, 1) == 1;
    const auto begun = steady::now();
    ::close(started[0]);
    if (child < 0)
        return false;
    if (child_started && delay) {
        std::this_thread::sleep_for(*delay);
        ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    took = std::chrono::duration_cast<microseconds>(steady::now() - begun);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The heightmap file with the editor's terrain, and the exchange format that
// takes longest to write, on a smaller one.
struct killed_writer {
    writer w;
    std::uint32_t side;
};

void PrintTo(const killed_writer &k, std::ostream *os)
{
    *os << k.w.name << " of " << k.side << " x " << k.side;
}

std::vector<killed_writer> killed_writers()
{
    return {{writers()[0], 1024}, {writers()[1], 512}};
}

class InterruptedSave : public save_test, public ::testing::WithParamInterface<killed_writer>
{
};

// The process is killed at random moments spread over a whole save, the
// rename included: the file always holds one whole terrain, the previous one
// until the rename, and it opens. A killed save may leave its temporary beside.
TEST_P(InterruptedSave, LeavesThePreviousFileWholeAndReadable)
{
    const writer &w = GetParam().w;
    const std::uint32_t side = GetParam().side;
    const terrainutil::heightfield terrains[2] = {reference::random_terrain(side, side, 1),
                                                  reference::random_terrain(side, side, 2)};
    std::string bytes[2];
    std::string error;
    for (int i : {1, 0}) {
        ASSERT_TRUE(w.save(terrains[i], path(w.file), error)) << error;
        bytes[i] = read_bytes(path(w.file));
    }

    // The quickest of a few saves as the child makes them, to spread the kills over.
    microseconds one_save = microseconds::max();
    const std::string probe = path(std::string("probe-") + w.file);
    for (int i = 0; i < 3; ++i) {
        microseconds took;
        ASSERT_TRUE(save_in_child([&] { return w.save(terrains[0], probe, error); }, std::nullopt, took));
        one_save = std::min(one_save, took);
    }
    std::filesystem::remove(probe);

    std::mt19937 random(7);
    std::uniform_int_distribution<long> delay(0, 2 * one_save.count());
    int on_disk = 0, interrupted = 0;
    for (int round = 0; round < 30; ++round) {
        const int other = 1 - on_disk;
        microseconds took;
        const bool finished = save_in_child(
            [&] {
                std::string child_error;
                return w.save(terrains[other], path(w.file), child_error);
            },
            microseconds(delay(random)), took);

        const std::string now = read_bytes(path(w.file));
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(now == bytes[on_disk] || now == bytes[other]) << "a torn file of " << now.size() << " bytes";
        if (now == bytes[other])
            on_disk = other;
        else
            ++interrupted;
        EXPECT_FALSE(finished && on_disk != other) << "a finished save left the old file";

        terrainutil::heightfield opened(1, 1);
        ASSERT_TRUE(w.open(opened, path(w.file), error)) << error;
        EXPECT_EQ(opened.width(), side);
        for (const std::string &name : entries())
            if (name != w.file)
                std::filesystem::remove(path(name));
    }
    EXPECT_GT(interrupted, 0) << "no kill landed inside a save: the test proved nothing";
}

INSTANTIATE_TEST_SUITE_P(Writers, InterruptedSave, ::testing::ValuesIn(killed_writers()),
                         [](const auto &info) { return std::string(info.param.w.name); });

} // namespace
