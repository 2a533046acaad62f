/*
 * Makes saves of a terrain fail in several ways and checks that the file already on disk keeps its
 * bytes, that the error gives the path and the host's reason, and that no temporary stays in the
 * folder. The fixture first saves a small terrain and remembers its bytes; each parameterised test
 * then provokes one kind of failure while saving a larger terrain and compares the folder with
 * that state. The last test finds the name of a temporary while it is open, plants a symbolic link
 * at the next name and expects a save to succeed without writing through it.
 */
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/atomic_write.h"
#include "reference/random_terrain.h"
#include "save_fixture.h"

namespace
{

class FailedSave : public save_test, public ::testing::WithParamInterface<writer>
{
  protected:
    void SetUp() override
    {
        save_test::SetUp();
        std::string error;
        // A fatal failure here makes gtest skip the test body, so no test goes on to compare with
        // an empty old_bytes.
        ASSERT_TRUE(GetParam().save(old_terrain, target(), error)) << error;
        old_bytes = read_bytes(target());
    }

    std::string target() const { return path(GetParam().file); }

    // The failure names the file and gives the host's reason.
    std::string failure(int err) const { return GetParam().failure + target() + ": " + std::strerror(err); }

    // The listing must be exactly one name, so a leftover temporary fails here, as would a probe
    // file that a test did not remove first.
    void expect_old_file_alone() const
    {
        EXPECT_EQ(read_bytes(target()), old_bytes);
        EXPECT_EQ(entries(), std::vector<std::string>{GetParam().file});
    }

    const terrainutil::heightfield old_terrain = reference::random_terrain(16, 16, 3);
    const terrainutil::heightfield new_terrain = reference::random_terrain(64, 64, 4);
    std::string old_bytes;
};

// A full disk, as the file-size limit makes it for any user, at every stage of
// the write: before the first byte, within the header, within the heights,
// one byte short of the end.
TEST_P(FailedSave, FullDiskAtAnyPointKeepsTheOldFile)
{
    std::string error;
    const std::string probe = path(std::string("probe-") + GetParam().file);
    ASSERT_TRUE(GetParam().save(new_terrain, probe, error)) << error;
    const rlim_t size = std::filesystem::file_size(probe);
    std::filesystem::remove(probe);
    // For a file of two 4-byte sides followed by floats, 64 x 64 samples take 8 + 4 * 4096 = 16392
    // bytes: room 8 ends right after the header, 9 cuts the first height, and the last two rooms
    // are 8196 and 16391.
    for (rlim_t room : {rlim_t{0}, rlim_t{1}, rlim_t{8}, rlim_t{9}, rlim_t{100}, size / 2, size - 1}) {
        SCOPED_TRACE("room for " + std::to_string(room) + " bytes");
        bool saved_ok;
        {
            file_size_limit limit(room);
            ASSERT_TRUE(limit.in_force());
            saved_ok = GetParam().save(new_terrain, target(), error);
        }

        EXPECT_FALSE(saved_ok);
        EXPECT_EQ(error, failure(EFBIG));
        expect_old_file_alone();
    }
}

TEST_P(FailedSave, ReadOnlyFolderKeepsTheOldFile)
{
    // Without write permission no temporary can be created in the folder; the read and search bits
    // stay so that the old file can still be read and listed.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                          std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
                                          std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
    // Root bypasses permission bits, so the save has to run as another user to meet EACCES.
    EXPECT_EQ(save_as_unprivileged_user(GetParam(), new_terrain, target()), failure(EACCES));
    expect_old_file_alone();
}

TEST_P(FailedSave, FolderThatIsAFileKeepsTheFile)
{
    const std::string inside = target() + "/" + GetParam().file;
    std::string error;
    EXPECT_FALSE(GetParam().save(new_terrain, inside, error));
    EXPECT_EQ(error, GetParam().failure + inside + ": " + std::strerror(ENOTDIR));
    expect_old_file_alone();
}

TEST_P(FailedSave, TargetThatIsAFolderStaysAndNothingIsLeftBeside)
{
    const std::string folder = path(std::string("folder.") + GetParam().file);
    std::filesystem::create_directory(folder);
    std::string error;
    EXPECT_FALSE(GetParam().save(new_terrain, folder, error));
    // Renaming a file onto an existing directory gives EISDIR.
    EXPECT_EQ(error, GetParam().failure + folder + ": " + std::strerror(EISDIR));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(entries(), (std::vector<std::string>{std::string("folder.") + GetParam().file, GetParam().file}));
}

INSTANTIATE_TEST_SUITE_P(Writers, FailedSave, ::testing::ValuesIn(writers()), writer_name);

// The name of the temporary a write beside `path` holds open right now.
std::string open_temporary_of(const std::string &path)
{
    for (const auto &fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ignored;
        const std::string target = std::filesystem::read_symlink(fd.path(), ignored).string();
        // The kernel reports resolved absolute paths, so `path` must be spelled the same way to
        // match; a link that cannot be read gives an empty string and is passed over.
        if (target.starts_with(path + ".tmp."))
            return target;
    }
    return {};
}

using PlantedTemporary = save_test;

// In a folder others may write to, such as /tmp, the next temporary's name is
// easy to guess. A link planted there must not be followed: the save goes
// elsewhere and the file the link points to stays as it was.
TEST_F(PlantedTemporary, LinkAtTheNextTemporaryNameIsNotFollowed)
{
    const std::string target = path("terrain.hm");
    std::string seen;
    ASSERT_EQ(platform::write_beside_then_rename(target,
                                                 [&](platform::file &) {
                                                     seen = open_temporary_of(target);
                                                     return std::string("looked");
                                                 }),
              "looked");
    ASSERT_FALSE(seen.empty());
    const std::string::size_type counter_at = seen.rfind('.') + 1;
    // The counter is what follows the last dot: a name ending in .4 gives a next name ending in
    // .5.
    const std::string next = seen.substr(0, counter_at) + std::to_string(std::stoul(seen.substr(counter_at)) + 1);

    {
        std::ofstream(path("victim"), std::ios::binary) << "precious";
    }
    std::filesystem::create_symlink(path("victim"), next);
    const terrainutil::heightfield hf = reference::random_terrain(8, 8, 5);
    std::string error;
    ASSERT_TRUE(terrainutil::save_heightmap(hf, target, error)) << error;
    EXPECT_EQ(read_bytes(path("victim")), "precious");
    terrainutil::heightfield opened(1, 1);
    ASSERT_TRUE(terrainutil::open_heightmap(opened, target, error)) << error;
    EXPECT_EQ(opened.width(), 8u);
    EXPECT_TRUE(std::filesystem::is_symlink(next)) << "someone else's link stays";
}

} // namespace
