/*
 * Writes and reads 16-bit binary PGM images, with the high byte of each sample first. Reading
 * loads a bounded piece from the front of the file, parses the three numbers in it, checks them
 * against the file's length, and then seeks to the first sample and converts in chunks. The
 * storage for samples is sized only after those checks.
 */
#include <cctype>
#include <cstdio>

#include "terrain/io/exchange_codec.h"

namespace terrainutil::exchange
{

namespace
{

// Room for the magic, three numbers and any comments between them.
constexpr std::size_t max_header = 65536;

// Reads the header's fields: whitespace and '#' comments, then a decimal number.
class header_reader
{
  public:
    explicit header_reader(const std::vector<unsigned char> &bytes) : bytes_(bytes) {}

    // Fails on a missing number or a tenth digit, leading zeros included; nine digits fit 32 bits.
    bool number(std::uint32_t &value)
    {
        skip_space_and_comments();
        std::size_t digits = 0;
        std::uint64_t v = 0;
        while (pos_ < bytes_.size() && std::isdigit(bytes_[pos_])) {
            v = v * 10 + (bytes_[pos_++] - '0');
            if (++digits > 9)
                return false;
        }
        value = std::uint32_t(v);
        return digits > 0;
    }

    // The samples start after exactly one whitespace byte.
    bool end_of_header(std::size_t &offset)
    {
        // Just one byte is skipped, since a sample's first byte may itself look like whitespace.
        // For "P5\n4 4\n65535\n" the offset is 13.
        if (pos_ >= bytes_.size() || !std::isspace(bytes_[pos_]))
            return false;
        offset = pos_ + 1;
        return true;
    }

  private:
    void skip_space_and_comments()
    {
        while (pos_ < bytes_.size()) {
            // Stops at the line end, which the next round skips as whitespace.
            if (bytes_[pos_] == '#')
                while (pos_ < bytes_.size() && bytes_[pos_] != '\n' && bytes_[pos_] != '\r')
                    ++pos_;
            else if (std::isspace(bytes_[pos_]))
                ++pos_;
            else
                return;
        }
    }

    // Only a reference, so the bytes must outlive the reader.
    const std::vector<unsigned char> &bytes_;
    // Starts past the "P5" that read_pgm has already checked.
    std::size_t pos_ = 2;
};

} // namespace

std::string write_pgm(platform::file &out, const grid16 &grid)
{
    char header[64];
    const int length = std::snprintf(header, sizeof header, "P5\n%u %u\n65535\n", grid.width, grid.height);
    // Cleared so that an older error is not reported for this write.
    errno = 0;
    if (!out.write_all(header, std::size_t(length)))
        return platform::describe_error(errno);
    return write_chunks(out, grid.samples.size(), 2, [&](std::size_t i, unsigned char *p) {
        // 0x1234 is written as 0x12, 0x34 on any host.
        p[0] = static_cast<unsigned char>(grid.samples[i] >> 8);
        p[1] = static_cast<unsigned char>(grid.samples[i]);
    });
}

std::string read_pgm(platform::file &in, grid16 &grid)
{
    const off_t length = in.size();
    if (length < 0)
        return platform::describe_error(errno);
    std::vector<unsigned char> head(std::min<std::uint64_t>(std::uint64_t(length), max_header));
    errno = 0;
    if (!in.read_all(head.data(), head.size()))
        return platform::describe_error(errno);
    // The length test comes first and guards the three indexed bytes.
    if (head.size() < 3 || head[0] != 'P' || head[1] != '5' || !(std::isspace(head[2]) || head[2] == '#'))
        return "not a binary PGM file (it does not start with P5)";

    header_reader reader(head);
    std::uint32_t width = 0, height = 0, maxval = 0;
    std::size_t offset = 0;
    if (!reader.number(width) || !reader.number(height) || !reader.number(maxval) || !reader.end_of_header(offset))
        return "the PGM header is malformed";
    if (maxval != 65535)
        return "the PGM maxval is " + std::to_string(maxval) + ", not 65535 (16-bit samples)";
    if (!importable_side(width) || !importable_side(height))
        return size_reason(width, height);
    const std::uint64_t needed = 2 * std::uint64_t(width) * height;
    // The offset lies within the bytes read, so the subtraction cannot wrap. Extra bytes are
    // refused as well as missing ones: 4 x 4 needs exactly 32.
    if (std::uint64_t(length) - offset != needed)
        return "the file holds " + std::to_string(std::uint64_t(length) - offset) +
               " bytes of samples where its size " + std::to_string(width) + " x " + std::to_string(height) +
               " needs " + std::to_string(needed);

    // The header read usually ran on into the samples, so the position has to go back.
    if (in.seek(off_t(offset)) != off_t(offset))
        return platform::describe_error(errno);
    grid.width = width;
    grid.height = height;
    grid.samples.resize(std::size_t(width) * height);
    return read_chunks(in, grid.samples.size(), 2, [&](std::size_t i, const unsigned char *p) {
        grid.samples[i] = std::uint16_t(p[0] << 8 | p[1]);
    });
}

} // namespace terrainutil::exchange
