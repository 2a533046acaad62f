#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <zlib.h>

#include "support/child_message.h"
#include "support/scratch_dir.h"
#include "terrain/heightfield.h"
#include "terrain/io/exchange_format.h"

namespace
{

std::string big_endian(std::uint32_t v)
{
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

std::string chunk(const std::string &type, const std::string &data)
{
    const std::string body = type + data;
    const auto crc = ::crc32(0, reinterpret_cast<const Bytef *>(body.data()), uInt(body.size()));
    return big_endian(std::uint32_t(data.size())) + body + big_endian(std::uint32_t(crc));
}

// A 16-bit greyscale PNG whose header claims `side` x `side` and whose image
// data holds `rows` rows of zeros.
std::string claiming_png(std::uint32_t side, std::uint32_t rows)
{
    const std::string raw(std::size_t(rows) * (1 + 2 * side), '\0');
    std::string packed(::compressBound(uLong(raw.size())), '\0');
    uLongf length = uLongf(packed.size());
    ::compress(reinterpret_cast<Bytef *>(packed.data()), &length, reinterpret_cast<const Bytef *>(raw.data()),
               uLong(raw.size()));
    packed.resize(length);
    const std::string header = big_endian(side) + big_endian(side) + std::string{16, 0, 0, 0, 0};
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", packed) + chunk("IEND", "");
}

// The size of the process's address space now, in bytes.
rlim_t address_space_in_use()
{
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("VmSize:"))
            return rlim_t(std::stoull(line.substr(7))) * 1024;
    return 0;
}

// Imports `path` in a child whose address space may grow by `room` bytes;
// returns the message, or "imported".
std::string import_with_room(const std::string &path, rlim_t room)
{
    return message_from_child([&]() -> std::optional<std::string> {
        terrainutil::heightfield hf(1, 1);
        const rlim_t limit = address_space_in_use() + room;
        const rlimit small{limit, limit};
        std::string error;
        if (::setrlimit(RLIMIT_AS, &small) != 0)
            return "no limit";
        return terrainutil::import_heightmap(hf, path, error) ? "imported" : error;
    });
}

// A few bytes that claim the largest map cost what they hold, not the 128 MiB
// the header asks for: the file is refused as short, never for lack of memory.
TEST(ClaimedSize, ShortPngCostsNoMoreMemoryThanItHolds)
{
    if (!address_space_limits_work)
        GTEST_SKIP() << "a sanitizer's shadow memory defeats a limit on the address space";
    scratch_dir scratch("vellacor-claimed-size-");
    const std::string small = scratch.at("small.png").string(), claiming = scratch.at("claiming.png").string();
    std::ofstream(small, std::ios::binary) << claiming_png(64, 64);
    std::ofstream(claiming, std::ios::binary) << claiming_png(8192, 1);
    ASSERT_LT(std::filesystem::file_size(claiming), 200u);

    constexpr rlim_t room = rlim_t(48) << 20;
    EXPECT_EQ(import_with_room(small, room), "imported") << "the room is enough for a real import";
    const std::string refused = import_with_room(claiming, room);
    EXPECT_TRUE(refused.starts_with("cannot import " + claiming + ": the PNG is malformed")) << refused;
}

// The fuzz inputs whose few hundred bytes asked OpenEXR for gigabytes, for an
// attribute or for a row of tiles, are refused within the same room as the
// PNG, and real images of the corpus, one with tiles larger than itself, are
// read in it.
TEST(ClaimedSize, ExrThatClaimsGigabytesCostsNoMoreMemoryThanItHolds)
{
    if (!address_space_limits_work)
        GTEST_SKIP() << "a sanitizer's shadow memory defeats a limit on the address space";
    scratch_dir scratch("vellacor-claimed-size-");
    const std::filesystem::path corpus = std::filesystem::path(VELLACOR_SOURCE_DIR) / "fuzz/corpus/float_image_import";
    struct claim {
        const char *input;
        const char *said;
    };
    constexpr rlim_t room = rlim_t(48) << 20;
    for (const claim &c : {claim{"exr-2x2-nan", "imported"}, claim{"exr-4x4-tiled", "imported"},
                           claim{"exr-attribute-claims-gigabytes", "not a readable OpenEXR image"},
                           claim{"exr-attribute-claims-gigabytes-2", "not a readable OpenEXR image"},
                           claim{"exr-name-longer-than-the-library-reads", "not a readable OpenEXR image"},
                           // Its 108-character name is more than the library reads.
                           claim{"exr-tiles-larger-than-the-image", "not a readable OpenEXR image"},
                           claim{"exr-tiles-of-16m-a-side", "the image's tiles are larger than the image"}}) {
        SCOPED_TRACE(c.input);
        const std::string path = scratch.at(std::string(c.input) + ".exr").string();
        std::filesystem::copy_file(corpus / c.input, path);
        const std::string said = c.said == std::string("imported") ? c.said : "cannot import " + path + ": " + c.said;
        EXPECT_EQ(import_with_room(path, room), said);
    }
}

} // namespace
