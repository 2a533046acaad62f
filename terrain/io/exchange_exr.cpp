#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include <ImfChannelList.h>
#include <ImfCheckFile.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfIO.h>
#include <ImfInputFile.h>
#include <ImfOutputFile.h>
#include <ImfTileDescription.h>

#include "terrain/io/exchange_codec.h"

namespace terrainutil::exchange
{

namespace
{

// The one channel every exported image holds: heights shown as grey.
constexpr const char *height_channel = "Y";

class file_output : public Imf::OStream
{
  public:
    explicit file_output(platform::file &out) : Imf::OStream("exr"), out_(out) {}

    void write(const char c[], int n) override
    {
        errno = 0;
        if (!out_.write_all(c, std::size_t(n)))
            throw std::runtime_error(platform::describe_error(errno));
        position_ += std::uint64_t(n);
    }
    std::uint64_t tellp() override { return position_; }
    void seekp(std::uint64_t position) override
    {
        if (out_.seek(off_t(position)) < 0)
            throw std::runtime_error(platform::describe_error(errno));
        position_ = position;
    }

  private:
    platform::file &out_;
    std::uint64_t position_ = 0;
};

// The whole file in memory, so that it can be checked before it is decoded.
class memory_input : public Imf::IStream
{
  public:
    explicit memory_input(const std::vector<char> &bytes) : Imf::IStream("exr"), bytes_(bytes) {}

    bool read(char c[], int n) override
    {
        if (n < 0 || std::uint64_t(n) > bytes_.size() - position_)
            throw std::runtime_error("unexpected end of file");
        std::copy_n(bytes_.data() + position_, n, c);
        position_ += std::uint64_t(n);
        return position_ < bytes_.size();
    }
    std::uint64_t tellg() override { return position_; }
    void seekg(std::uint64_t position) override { position_ = std::min<std::uint64_t>(position, bytes_.size()); }

  private:
    const std::vector<char> &bytes_;
    std::uint64_t position_ = 0;
};

// Larger than any image of 16384 x 16384 floats with its offsets, far below what would exhaust memory.
constexpr off_t largest_file = off_t(1) << 31;

std::string read_whole(platform::file &in, std::vector<char> &bytes)
{
    const off_t length = in.size();
    if (length < 0)
        return platform::describe_error(errno);
    if (length > largest_file)
        return "the file holds " + std::to_string(length) + " bytes, more than an image of 16384 x 16384 heights needs";
    bytes.resize(std::size_t(length));
    errno = 0;
    if (!in.read_all(bytes.data(), bytes.size()))
        return platform::describe_error(errno);
    return {};
}

// OpenEXR makes room for an attribute as big as the file says before reading
// it, so a few bytes could ask for gigabytes: every attribute of every header
// must fit in what the file holds.
bool attributes_fit(const std::vector<char> &bytes)
{
    if (bytes.size() < 8)
        return false;
    const bool multipart = (static_cast<unsigned char>(bytes[5]) & 0x10) != 0;
    // The library reads a name or type only so far, and takes what follows as
    // the next field: one that runs on must be refused, not skipped as we would.
    const std::size_t longest_field = (static_cast<unsigned char>(bytes[5]) & 0x04) != 0 ? 256 : 32;
    std::size_t at = 8;
    for (;;) {
        if (at >= bytes.size())
            return false;
        if (bytes[at] == '\0') {
            ++at;
            if (!multipart)
                return true;
            if (at >= bytes.size())
                return false;
            if (bytes[at] == '\0')
                return true;
            continue;
        }
        for (int field = 0; field < 2; ++field) { // the name, then the type
            const auto start = bytes.begin() + std::ptrdiff_t(at);
            const auto limit = start + std::ptrdiff_t(std::min(longest_field, bytes.size() - at));
            const auto end = std::find(start, limit, '\0');
            if (end == limit)
                return false;
            at = std::size_t(end - bytes.begin()) + 1;
        }
        if (bytes.size() - at < 4)
            return false;
        const auto byte = [&](std::size_t i) { return std::uint32_t(static_cast<unsigned char>(bytes[at + i])); };
        const std::uint32_t size = byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
        at += 4;
        if (size > bytes.size() - at)
            return false;
        at += size;
    }
}

// The header of the first part, read on its own before the file is opened:
// opening it sizes the library's tile buffers by what the header says.
Imf::Header first_header(memory_input &stream, const std::vector<char> &bytes)
{
    const auto byte = [&](std::size_t i) { return std::uint32_t(static_cast<unsigned char>(bytes[i])); };
    int version = int(byte(4) | byte(5) << 8 | byte(6) << 16 | byte(7) << 24);
    stream.seekg(8);
    Imf::Header header;
    header.readFrom(stream, version);
    stream.seekg(0);
    return header;
}

// A small image may have tiles larger than itself, up to the usual 256 a
// side: beyond that and the image's side, a few bytes could ask for gigabytes.
constexpr std::int64_t tile_side_any_image_may_have = 256;

} // namespace

std::string write_exr(platform::file &out, const float_grid &grid)
{
    try {
        Imf::Header header(int(grid.width), int(grid.height));
        header.channels().insert(height_channel, Imf::Channel(Imf::FLOAT));
        header.compression() = Imf::ZIP_COMPRESSION;
        file_output stream(out);
        Imf::OutputFile file(stream, header, 0);
        Imf::FrameBuffer frame;
        // OpenEXR only reads the samples of an output slice.
        frame.insert(height_channel,
                     Imf::Slice(Imf::FLOAT, reinterpret_cast<char *>(const_cast<float *>(grid.heights.data())),
                                sizeof(float), sizeof(float) * grid.width));
        file.setFrameBuffer(frame);
        file.writePixels(int(grid.height));
    } catch (const std::bad_alloc &) {
        throw;
    } catch (const std::exception &e) {
        return e.what();
    }
    return {};
}

std::string read_exr(platform::file &in, float_grid &grid)
{
    std::vector<char> bytes;
    if (std::string reason = read_whole(in, bytes); !reason.empty())
        return reason;
    if (!attributes_fit(bytes) || Imf::checkOpenEXRFile(bytes.data(), bytes.size(), true, true))
        return "not a readable OpenEXR image";
    try {
        memory_input stream(bytes);
        const Imf::Header header = first_header(stream, bytes);
        const Imath::Box2i window = header.dataWindow();
        const std::int64_t width = std::int64_t(window.max.x) - window.min.x + 1;
        const std::int64_t height = std::int64_t(window.max.y) - window.min.y + 1;
        if (width < 1 || height < 1 || !importable_side(std::uint32_t(width)) ||
            !importable_side(std::uint32_t(height)))
            return size_reason(std::uint32_t(width), std::uint32_t(height));
        // A tiled file is read through a cache of a row of tiles: tiles far
        // larger than the image could make it cost far more than the map.
        if (header.hasTileDescription()) {
            const Imf::TileDescription tiles = header.tileDescription();
            if (std::int64_t(tiles.xSize) > std::max(width, tile_side_any_image_may_have) ||
                std::int64_t(tiles.ySize) > std::max(height, tile_side_any_image_may_have))
                return "the image's tiles are larger than the image";
        }
        Imf::InputFile file(stream, 0);
        const Imf::ChannelList &channels = file.header().channels();
        int count = 0;
        const char *name = nullptr;
        for (auto c = channels.begin(); c != channels.end(); ++c, ++count)
            name = c.name();
        if (count != 1)
            return "the image holds " + std::to_string(count) + " channels, not one";
        grid.width = std::uint32_t(width);
        grid.height = std::uint32_t(height);
        // A band at a time, the heights growing with what was read: a few
        // bytes that claim the largest map cost what they hold.
        constexpr int band_rows = 256;
        grid.heights.clear();
        for (int first = window.min.y; first <= window.max.y; first += band_rows) {
            const int last = int(std::min<std::int64_t>(std::int64_t(first) + band_rows - 1, window.max.y));
            grid.heights.resize(std::size_t(last - window.min.y + 1) * std::size_t(width), 0.0f);
            Imf::FrameBuffer frame;
            frame.insert(name, Imf::Slice::Make(Imf::FLOAT, grid.heights.data(), window));
            file.setFrameBuffer(frame);
            file.readPixels(first, last);
        }
    } catch (const std::bad_alloc &) {
        throw;
    } catch (const std::exception &e) {
        return e.what();
    }
    return {};
}

} // namespace terrainutil::exchange
