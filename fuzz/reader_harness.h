#pragma once

// What every reader harness checks: the bytes go to "input", and one link
// per extension points at it, so each reader sees the same file. A refused
// file must leave the terrain as it was; an accepted one must give a terrain
// of the sizes the heightfield allows, and its heights, whatever they are,
// are shaded as the view would (the top left corner only, to keep each
// input quick).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <unistd.h>
#include <vector>

#include "terrain/io/exchange_format.h"
#include "terrain/io/heightmap_file.h"
#include "view/lambert_shader.h"

namespace
{

namespace fs = std::filesystem;

// One folder per process.
struct input_folder {
    explicit input_folder(std::initializer_list<const char *> extensions)
    {
        std::string pattern = (fs::temp_directory_path() / "vellacor-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        dir = pattern;
        for (const char *extension : extensions)
            fs::create_symlink("input", dir / ("input." + std::string(extension)));
    }
    ~input_folder()
    {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    fs::path dir;
};

bool allowed_size(const terrainutil::heightfield &hf)
{
    const auto fits = [](std::uint32_t n) { return n >= 1 && n <= 16384 && (n & (n - 1)) == 0; };
    return fits(hf.width()) && fits(hf.height());
}

bool same_terrain(const terrainutil::heightfield &a, const terrainutil::heightfield &b)
{
    return a.width() == b.width() && a.height() == b.height() &&
           std::memcmp(a.data(), b.data(), sizeof(float) * a.width() * a.height()) == 0;
}

template <class Open> void check_reader(const std::string &path, const std::uint8_t *data, std::size_t size, Open open)
{
    const terrainutil::heightfield before(2, 4, 7.0f);
    terrainutil::heightfield hf = before;
    std::string error;
    if (!open(hf, path, error)) {
        if (error.empty() || !same_terrain(hf, before))
            std::abort();
        return;
    }
    if (!allowed_size(hf))
        std::abort();
    static v_gui::lambertShader shader = [] {
        v_gui::lambertShader s;
        s.create_colormaps();
        return s;
    }();
    static platform::image_buffer corner(platform::rect{0, 0, 31, 31});
    shader.Shade(&corner, &hf, {0, 0, 32, 32});
    // The heightmap file is its own terrain, byte for byte.
    if (path.ends_with("/input")) {
        const std::size_t samples = std::size_t(hf.width()) * hf.height();
        if (size != 8 + 4 * samples || std::memcmp(data + 8, hf.data(), 4 * samples) != 0)
            std::abort();
    }
}

// Writes the bytes as "input" and runs every reader of the extensions on them.
inline void check_readers(const input_folder &folder, std::initializer_list<const char *> extensions,
                          const std::uint8_t *data, std::size_t size)
{
    {
        std::ofstream out(folder.dir / "input", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(data), std::streamsize(size));
        if (!out)
            std::abort();
    }
    for (const char *extension : extensions)
        check_reader((folder.dir / ("input." + std::string(extension))).string(), data, size,
                     terrainutil::import_heightmap);
}

} // namespace
