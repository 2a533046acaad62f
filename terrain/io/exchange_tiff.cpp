/*
 * Stores a float grid as a one-channel deflated TIFF and reads such images back, with libtiff
 * reaching the caller's platform::file through callbacks. open_tiff ties a tiff_io to the libtiff
 * handle; callbacks leave the first failure in its reason, which failure() hands to the caller.
 * Both functions declare the tiff_io before the handle, so that it still exists when TIFFClose
 * runs.
 */
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <tiffio.h>
#include <unistd.h>

#include "terrain/io/exchange_codec.h"

namespace terrainutil::exchange
{

namespace
{

// What libtiff's callbacks share for one file: the file and the first reason given.
struct tiff_io {
    platform::file *file;
    std::string reason;
};

tsize_t on_read(thandle_t handle, tdata_t data, tsize_t size)
{
    return static_cast<tiff_io *>(handle)->file->read(data, std::size_t(size));
}

tsize_t on_write(thandle_t handle, tdata_t data, tsize_t size)
{
    auto *io = static_cast<tiff_io *>(handle);
    // Cleared so that an error left by an earlier call is not given as the reason. The reason is
    // stored before libtiff reports its own write error, which on_error then drops.
    errno = 0;
    if (io->file->write_all(data, std::size_t(size)))
        return size;
    if (io->reason.empty())
        io->reason = platform::describe_error(errno);
    return -1;
}

toff_t on_seek(thandle_t handle, toff_t offset, int whence)
{
    platform::file &file = *static_cast<tiff_io *>(handle)->file;
    // file.seek takes no mode, so the two relative ones go to the descriptor itself.
    if (whence == SEEK_CUR || whence == SEEK_END)
        return toff_t(::lseek(file.descriptor(), off_t(offset), whence));
    return toff_t(file.seek(off_t(offset)));
}

// The file belongs to the caller.
int on_close(thandle_t)
{
    return 0;
}

toff_t on_size(thandle_t handle)
{
    return toff_t(static_cast<tiff_io *>(handle)->file->size());
}

int on_map(thandle_t, tdata_t *, toff_t *)
{
    // 0 means not mapped, so libtiff reads through on_read instead.
    return 0;
}

void on_unmap(thandle_t, tdata_t, toff_t) {}

// Keeps the first message, cut to 255 characters. Returning 1 stops libtiff from passing it on to
// the global handler.
int on_error(TIFF *, void *user, const char *, const char *format, va_list arguments)
{
    auto *io = static_cast<tiff_io *>(user);
    if (io->reason.empty()) {
        char text[256];
        std::vsnprintf(text, sizeof text, format, arguments);
        io->reason = text;
    }
    return 1;
}

// Warnings are dropped, not kept as a reason: write_tiff returns the reason and would fail on one.
int on_warning(TIFF *, void *, const char *, const char *, va_list)
{
    return 1;
}

// More than an image of 16384 x 16384 floats asks for in one piece.
constexpr tmsize_t largest_allocation = tmsize_t(1) << 31;

struct tiff_closer {
    void operator()(TIFF *tiff) const { TIFFClose(tiff); }
};
using tiff_handle = std::unique_ptr<TIFF, tiff_closer>;

tiff_handle open_tiff(tiff_io &io, const char *mode)
{
    std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions *)> options(TIFFOpenOptionsAlloc(), TIFFOpenOptionsFree);
    if (!options)
        throw std::bad_alloc();
    // A damaged header that asks for more in one piece then gives an error instead of a huge
    // allocation.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), largest_allocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), on_error, &io);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), on_warning, &io);
    return tiff_handle(TIFFClientOpenExt("tiff", mode, &io, on_read, on_write, on_seek, on_close, on_size, on_map,
                                         on_unmap, options.get()));
}

std::string failure(const tiff_io &io, const char *otherwise)
{
    return io.reason.empty() ? otherwise : io.reason;
}

} // namespace

std::string write_tiff(platform::file &out, const float_grid &grid)
{
    tiff_io io{&out, {}};
    tiff_handle tiff = open_tiff(io, "w");
    if (!tiff)
        return failure(io, "cannot start the TIFF image");
    TIFF *t = tiff.get();
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, grid.width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, grid.height);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 32);
    TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    // This tag belongs to the codec, so libtiff knows it only after the compression is set.
    TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_FLOATINGPOINT);
    // The default is worked out from the size of a row, so width, samples and bits must be set by
    // now.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
    // The predictor works in place, so each row goes through a copy.
    std::vector<float> row(grid.width);
    for (std::uint32_t y = 0; y < grid.height; ++y) {
        std::copy_n(grid.heights.data() + std::size_t(y) * grid.width, grid.width, row.begin());
        if (TIFFWriteScanline(t, row.data(), y, 0) < 0)
            return failure(io, "cannot write the TIFF image");
    }
    // Writes out the last strip and the directory while a failure can still be returned; TIFFClose
    // gives no result.
    if (!TIFFFlush(t))
        return failure(io, "cannot write the TIFF image");
    // Empty unless a callback noted an error that no return value above showed.
    return io.reason;
}

std::string read_tiff(platform::file &in, float_grid &grid)
{
    tiff_io io{&in, {}};
    tiff_handle tiff = open_tiff(io, "r");
    if (!tiff)
        return failure(io, "not a TIFF image");
    TIFF *t = tiff.get();
    std::uint32_t width = 0, height = 0;
    std::uint16_t samples = 1, bits = 1, format = SAMPLEFORMAT_UINT;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height);
    // A TIFF may leave out tags that have their default value, hence the defaulted calls.
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLEFORMAT, &format);
    if (samples != 1 || bits != 32 || format != SAMPLEFORMAT_IEEEFP)
        return "only 32-bit float greyscale TIFF images are read";
    if (TIFFIsTiled(t))
        return "only TIFF images in strips are read, not in tiles";
    if (!importable_side(width) || !importable_side(height))
        return size_reason(width, height);
    // TIFFReadScanline writes this many bytes to each row's place in heights; longer rows would
    // run into the next one and past the end of the last.
    if (TIFFScanlineSize64(t) != std::uint64_t(width) * sizeof(float))
        return "the TIFF image's rows are not one float per sample";
    grid.width = width;
    grid.height = height;
    grid.heights.assign(std::size_t(width) * height, 0.0f);
    for (std::uint32_t y = 0; y < height; ++y)
        if (TIFFReadScanline(t, grid.heights.data() + std::size_t(y) * width, y, 0) < 0)
            return failure(io, "cannot read the TIFF image");
    return {};
}

} // namespace terrainutil::exchange
