/*
 * Checks saving and loading of the .hf height file against real files, in a folder made for the
 * running test. Good files go out through save_heightmap and come back through open_heightmap,
 * compared as raw bits; bad ones are built by hand with header() and must leave the target terrain
 * as it was. The failure tests make the system refuse a write, then look at what is left on disk.
 * They put the changed permissions or limits back before they read files again.
 */
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <sys/resource.h>
#include <unistd.h>

#include "reference/random_terrain.h"
#include "terrain/io/heightmap_file.h"

namespace
{

namespace fs = std::filesystem;

class HeightmapFile : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The process id and the test's name keep runs side by side apart. A parameterised test's
        // name holds a slash, so the path can be nested and needs create_directories.
        dir = fs::temp_directory_path() / ("vellacor-hf-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        // A folder without write permission does not let its entries go, so the owner's rights
        // come back before remove_all, even when a test ended early.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }

    std::string path(const std::string &name) const { return (dir / name).string(); }

    void write_bytes(const std::string &p, const std::vector<unsigned char> &bytes) const
    {
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    }

    std::vector<unsigned char> read_bytes(const std::string &p) const
    {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path dir;
};

// Builds a file of two little-endian 32-bit sizes and `floats` zero samples. The sample count is
// separate from w and h so that a test can make the length disagree with the header.
std::vector<unsigned char> header(std::uint32_t w, std::uint32_t h, std::size_t floats)
{
    std::vector<unsigned char> out(8 + 4 * floats, 0);
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<unsigned char>(w >> (8 * i));
        out[4 + i] = static_cast<unsigned char>(h >> (8 * i));
    }
    return out;
}

TEST_F(HeightmapFile, RoundTripIsBitExactAndSetsDirty)
{
    terrainutil::heightfield hf = reference::random_terrain(64, 32, 1, 0.01);
    // Values that a conversion or a comparison of floats would blur: a signalling NaN, minus zero,
    // the smallest subnormal, minus infinity and the largest float. memcpy puts the bits in
    // without a float assignment that could quiet the NaN, and the check below compares bits
    // because NaN is unequal to itself.
    const std::uint32_t odd[] = {0x7fa00001u, 0x80000000u, 0x00000001u, 0xff800000u, 0x7f7fffffu};
    for (std::size_t i = 0; i < 5; ++i)
        std::memcpy(hf.data() + i, &odd[i], 4);
    std::string error;
    ASSERT_TRUE(terrainutil::save_heightmap(hf, path("t.hf"), error)) << error;
    EXPECT_EQ(fs::file_size(path("t.hf")), 8u + 4u * 64u * 32u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "no temporary left";

    // Another size and a cleared flag to start with, so the load itself must set both.
    terrainutil::heightfield back(16, 16);
    back.dirty = false;
    ASSERT_TRUE(terrainutil::open_heightmap(back, path("t.hf"), error)) << error;
    EXPECT_TRUE(back.dirty);
    EXPECT_EQ(back.width(), 64u);
    EXPECT_EQ(back.height(), 32u);
    EXPECT_EQ(reference::bits(back), reference::bits(hf));
}

TEST_F(HeightmapFile, LayoutIsLittleEndianSizesThenRows)
{
    terrainutil::heightfield hf(2, 1, 0.0f);
    hf.sample(1, 0) = 1.0f;
    std::string error;
    ASSERT_TRUE(terrainutil::save_heightmap(hf, path("t.hf"), error));
    std::vector<unsigned char> expected = header(2, 1, 2);
    const unsigned char one[] = {0x00, 0x00, 0x80, 0x3f};
    // Sample (1, 0) is the second float, at byte 8 + 4 = 12; 1.0f is 0x3f800000, low byte first.
    std::copy(one, one + 4, expected.begin() + 12);
    EXPECT_EQ(read_bytes(path("t.hf")), expected);
}

TEST_F(HeightmapFile, SaveDoesNotTouchDirty)
{
    terrainutil::heightfield hf(4, 4);
    hf.dirty = false;
    std::string error;
    ASSERT_TRUE(terrainutil::save_heightmap(hf, path("t.hf"), error));
    EXPECT_FALSE(hf.dirty);
}

struct refused_file {
    const char *name;
    std::vector<unsigned char> bytes;
    // Text the error must contain beside the path, so that a file refused for another cause does
    // not pass.
    const char *reason;
};

class HeightmapRefused : public HeightmapFile, public ::testing::WithParamInterface<refused_file>
{
};

TEST_P(HeightmapRefused, LeavesTheTerrainAndNamesTheFile)
{
    const refused_file &f = GetParam();
    write_bytes(path(f.name), f.bytes);
    terrainutil::heightfield hf = reference::random_terrain(8, 8, 2);
    const auto before = reference::bits(hf);
    hf.dirty = false;
    std::string error;
    EXPECT_FALSE(terrainutil::open_heightmap(hf, path(f.name), error));
    EXPECT_NE(error.find(path(f.name)), std::string::npos) << error;
    EXPECT_NE(error.find(f.reason), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_EQ(hf.width(), 8u);
    EXPECT_EQ(hf.height(), 8u);
    EXPECT_EQ(reference::bits(hf), before);
    EXPECT_FALSE(hf.dirty);
}

std::vector<unsigned char> resized(std::vector<unsigned char> v, std::size_t n)
{
    v.resize(n);
    return v;
}

// Lengths follow from the header: 4 x 4 needs 8 + 4 * 16 = 72 bytes, so 15 samples (68 bytes) are
// too few and 73 bytes one too many. 8192 x 8192 gives 8 + 4 * 67108864 = 268435464. 32768 is a
// power of two but above the limit, so its message must name 16384.
INSTANTIATE_TEST_SUITE_P(Kinds, HeightmapRefused,
                         ::testing::Values(refused_file{"empty.hf", {}, "shorter than 8 bytes"},
                                           refused_file{"seven.hf", std::vector<unsigned char>(7, 1),
                                                        "shorter than 8 bytes"},
                                           refused_file{"zero-width.hf", header(0, 4, 0), "power of two"},
                                           refused_file{"zero-height.hf", header(4, 0, 0), "power of two"},
                                           refused_file{"three.hf", header(3, 4, 12), "power of two"},
                                           refused_file{"huge.hf", header(32768, 1, 0), "16384"},
                                           refused_file{"short.hf", header(4, 4, 15), "needs 72"},
                                           refused_file{"long.hf", resized(header(4, 4, 16), 73), "needs 72"},
                                           refused_file{"overflowing.hf", header(8192, 8192, 1), "needs 268435464"},
                                           // Written from signed sides: shown as they were meant.
                                           refused_file{"negative-width.hf", header(std::uint32_t(-1024), 1024, 0),
                                                        "the size -1024 x 1024 is not a power of two"},
                                           refused_file{"negative-height.hf", header(4, std::uint32_t(-1), 0),
                                                        "the size 4 x -1 is not a power of two"}),
                         [](const ::testing::TestParamInfo<refused_file> &info) {
                             // Test names may hold letters, digits and underscores, so
                             // zero-width.hf becomes zero_width.
                             std::string n = info.param.name;
                             n = n.substr(0, n.find('.'));
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

TEST_F(HeightmapFile, MissingFileIsRefused)
{
    terrainutil::heightfield hf(4, 4);
    std::string error;
    EXPECT_FALSE(terrainutil::open_heightmap(hf, path("absent.hf"), error));
    EXPECT_EQ(error, "cannot open " + path("absent.hf") + ": " + std::strerror(ENOENT));
}

TEST_F(HeightmapFile, AcceptsOtherPowerOfTwoSizes)
{
    write_bytes(path("one.hf"), header(1, 8192, 8192));
    terrainutil::heightfield hf(4, 4);
    std::string error;
    ASSERT_TRUE(terrainutil::open_heightmap(hf, path("one.hf"), error)) << error;
    EXPECT_EQ(hf.width(), 1u);
    EXPECT_EQ(hf.height(), 8192u);
    EXPECT_EQ(hf.heightat(0, 8191), 0.0f);
}

TEST_F(HeightmapFile, FailedSaveInReadOnlyFolderKeepsTheOldFile)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    terrainutil::heightfield old_terrain(4, 4, 1.0f), new_terrain(4, 4, 2.0f);
    std::string error;
    ASSERT_TRUE(terrainutil::save_heightmap(old_terrain, path("t.hf"), error));
    const auto old_bytes = read_bytes(path("t.hf"));
    // Read and search rights without write: the old file can be reached, but no new entry can be
    // made in the folder.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(terrainutil::save_heightmap(new_terrain, path("t.hf"), error));
    EXPECT_EQ(error, "cannot write " + path("t.hf") + ": " + std::strerror(EACCES));
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_EQ(read_bytes(path("t.hf")), old_bytes);
}

// A full disk, as the file-size limit makes it for any user: the old file
// stays and no temporary is left beside it.
TEST_F(HeightmapFile, FailedWriteKeepsTheOldFileAndRemovesTheTemporary)
{
    terrainutil::heightfield old_terrain(4, 4, 1.0f), new_terrain(64, 64, 2.0f);
    std::string error;
    ASSERT_TRUE(terrainutil::save_heightmap(old_terrain, path("t.hf"), error));
    const auto old_bytes = read_bytes(path("t.hf"));

    rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ ends the process by default; ignored, it lets the write fail with EFBIG, which the
    // save can report.
    auto *previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // The new file needs 8 + 4 * 4096 = 16392 bytes and so crosses the limit part way. The soft
    // limit alone is lowered, since an unprivileged process could not raise a lowered hard limit
    // again.
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked after the limit is restored, so that the test's own output is
    // not cut off by it.
    const bool saved_ok = terrainutil::save_heightmap(new_terrain, path("t.hf"), error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(saved_ok);
    EXPECT_EQ(error, "cannot write " + path("t.hf") + ": " + std::strerror(EFBIG));
    EXPECT_EQ(read_bytes(path("t.hf")), old_bytes);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(HeightmapFile, SaveIntoMissingFolderFails)
{
    terrainutil::heightfield hf(4, 4);
    std::string error;
    // The save does not create missing folders on the way.
    EXPECT_FALSE(terrainutil::save_heightmap(hf, path("no/such/t.hf"), error));
    EXPECT_EQ(error, "cannot write " + path("no/such/t.hf") + ": " + std::strerror(ENOENT));
}

} // namespace
