#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <png.h>

#include "terrain/io/exchange_codec.h"

namespace terrainutil::exchange
{

namespace
{

constexpr bool little_endian_host = std::endian::native == std::endian::little;

// Shared by the callbacks. Plain bytes only: libpng leaves the callbacks by longjmp.
struct png_io {
    platform::file *file;
    bool io_failed = false;
    char reason[256] = {};
};

void keep_reason(png_io *io, const char *text)
{
    if (io->reason[0] == '\0')
        std::snprintf(io->reason, sizeof io->reason, "%s", text);
}

// Returning from here would let libpng print to standard error first.
[[noreturn]] void on_error(png_structp png, png_const_charp message)
{
    keep_reason(static_cast<png_io *>(png_get_error_ptr(png)), message);
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

const char *io_reason()
{
    return errno != 0 ? std::strerror(errno) : "unexpected end of file";
}

// Ends the libpng call with the host's reason when a transfer to or from the file failed.
void check_transfer(png_structp png, bool done)
{
    if (!done) {
        auto *io = static_cast<png_io *>(png_get_io_ptr(png));
        io->io_failed = true;
        keep_reason(io, io_reason());
        png_error(png, "transfer failed");
    }
}

void on_read(png_structp png, png_bytep data, size_t length)
{
    errno = 0;
    check_transfer(png, static_cast<png_io *>(png_get_io_ptr(png))->file->read_all(data, length));
}

void on_write(png_structp png, png_bytep data, size_t length)
{
    errno = 0;
    check_transfer(png, static_cast<png_io *>(png_get_io_ptr(png))->file->write_all(data, length));
}

void on_flush(png_structp) {}

// Owns libpng's structures for one read or one write; the handlers hold a pointer to `io`.
class png_session
{
  public:
    enum class direction { read, write };

    png_session(png_io &io, direction d) : direction_(d)
    {
        png_ = d == direction::read ? png_create_read_struct(PNG_LIBPNG_VER_STRING, &io, on_error, on_warning)
                                    : png_create_write_struct(PNG_LIBPNG_VER_STRING, &io, on_error, on_warning);
        if (png_ == nullptr)
            return;
        info_ = png_create_info_struct(png_);
        if (d == direction::read)
            png_set_read_fn(png_, &io, on_read);
        else
            png_set_write_fn(png_, &io, on_write, on_flush);
    }
    png_session(const png_session &) = delete;
    png_session &operator=(const png_session &) = delete;
    ~png_session()
    {
        if (direction_ == direction::read)
            png_destroy_read_struct(&png_, &info_, nullptr);
        else
            png_destroy_write_struct(&png_, &info_);
    }

    bool ready() const { return png_ != nullptr && info_ != nullptr; }
    png_structp png() const { return png_; }
    png_infop info() const { return info_; }

  private:
    direction direction_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

struct png_header {
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
};

// The functions that call setjmp keep nothing with a destructor in their frame,
// so a longjmp out of libpng skips no cleanup.
bool read_header(png_structp png, png_infop info, png_header *header)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    png_get_IHDR(png, info, &header->width, &header->height, &header->depth, &header->colour, &header->interlace,
                 nullptr, nullptr);
    if (little_endian_host)
        png_set_swap(png);
    png_read_update_info(png, info);
    return true;
}

// Appends `rows` rows of `columns` samples, one at a time: the storage grows
// with the rows the file really holds, whatever its header claims. libpng
// fills a whole image row even for a pass's shorter one, so each row goes
// through `row`, as wide as the image.
bool read_rows(png_structp png, std::uint32_t columns, std::uint32_t rows, std::vector<std::uint16_t> *row,
               std::vector<std::uint16_t> *samples)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    for (std::uint32_t y = 0; y < rows; ++y) {
        png_read_row(png, reinterpret_cast<png_bytep>(row->data()), nullptr);
        samples->insert(samples->end(), row->begin(), row->begin() + columns);
    }
    return true;
}

bool read_end(png_structp png)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_end(png, nullptr);
    return true;
}

// An interlaced image comes as seven reduced images, each read whole before
// the next, and is put together once all of them are there.
bool read_interlaced(png_structp png, grid16 &grid)
{
    std::vector<std::uint16_t> row(grid.width), passes[PNG_INTERLACE_ADAM7_PASSES];
    for (int pass = 0; pass < PNG_INTERLACE_ADAM7_PASSES; ++pass) {
        const std::uint32_t columns = PNG_PASS_COLS(grid.width, pass), rows = PNG_PASS_ROWS(grid.height, pass);
        if (columns != 0 && rows != 0 && !read_rows(png, columns, rows, &row, &passes[pass]))
            return false;
    }
    grid.samples.resize(std::size_t(grid.width) * grid.height);
    for (int pass = 0; pass < PNG_INTERLACE_ADAM7_PASSES; ++pass) {
        const std::uint32_t columns = PNG_PASS_COLS(grid.width, pass);
        for (std::size_t i = 0; i < passes[pass].size(); ++i) {
            const std::size_t x = PNG_COL_FROM_PASS_COL(i % columns, pass),
                              y = PNG_ROW_FROM_PASS_ROW(i / columns, pass);
            grid.samples[x + grid.width * y] = passes[pass][i];
        }
    }
    return true;
}

bool write_rows(png_structp png, png_infop info, const grid16 *grid)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, grid->width, grid->height, 16, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Eroded terrain is close to noise for zlib: level 3 writes it several times faster than the
    // default 6. Smooth terrains come out larger, but they compress well either way.
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    if (little_endian_host)
        png_set_swap(png);
    for (png_uint_32 y = 0; y < grid->height; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(grid->samples.data() + std::size_t(y) * grid->width));
    png_write_end(png, info);
    return true;
}

std::string colour_name(int colour)
{
    switch (colour) {
    case PNG_COLOR_TYPE_GRAY:
        return "greyscale";
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return "greyscale with alpha";
    case PNG_COLOR_TYPE_PALETTE:
        return "palette colour";
    case PNG_COLOR_TYPE_RGB:
        return "RGB colour";
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return "RGB colour with alpha";
    default:
        return "colour type " + std::to_string(colour);
    }
}

std::string failure(const png_io &io)
{
    if (io.io_failed)
        return io.reason;
    return std::string("the PNG is malformed (") + io.reason + ")";
}

} // namespace

std::string write_png(platform::file &out, const grid16 &grid)
{
    png_io io{&out};
    png_session writer(io, png_session::direction::write);
    if (!writer.ready())
        return "not enough memory";
    if (!write_rows(writer.png(), writer.info(), &grid))
        return io.io_failed ? io.reason : std::string("libpng failed (") + io.reason + ")";
    return {};
}

std::string read_png(platform::file &in, grid16 &grid)
{
    png_byte signature[8];
    errno = 0;
    if (!in.read_all(signature, sizeof signature) || png_sig_cmp(signature, 0, sizeof signature) != 0)
        return errno != 0 ? platform::describe_error(errno) : "not a PNG file";

    png_io io{&in};
    png_session reader(io, png_session::direction::read);
    if (!reader.ready())
        return "not enough memory";
    png_header header;
    if (!read_header(reader.png(), reader.info(), &header))
        return failure(io);
    if (header.depth != 16 || header.colour != PNG_COLOR_TYPE_GRAY)
        return "the PNG is " + std::to_string(header.depth) + "-bit " + colour_name(header.colour) +
               ", not 16-bit greyscale";
    if (!importable_side(header.width) || !importable_side(header.height))
        return size_reason(header.width, header.height);

    grid.width = header.width;
    grid.height = header.height;
    std::vector<std::uint16_t> row(grid.width);
    const bool rows_read = header.interlace == PNG_INTERLACE_NONE
                               ? read_rows(reader.png(), grid.width, grid.height, &row, &grid.samples)
                               : read_interlaced(reader.png(), grid);
    if (!rows_read || !read_end(reader.png()))
        return failure(io);
    return {};
}

} // namespace terrainutil::exchange
