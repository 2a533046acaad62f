// The mask reader on arbitrary bytes: a refused file leaves the weights as
// they were and says why; an accepted one is a 4 x 4 mask of weights in [0, 1].

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "terrain/sculpt/mask_file.h"

namespace
{

namespace fs = std::filesystem;

struct input_file {
    input_file()
    {
        std::string pattern = (fs::temp_directory_path() / "vellacor-fuzz-mask-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        dir = pattern;
    }
    ~input_file()
    {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    fs::path dir;
};

const fs::path &input_path()
{
    static input_file f;
    static const fs::path path = f.dir / "mask.png";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    {
        std::ofstream out(input_path(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(data), std::streamsize(size));
        if (!out)
            std::abort();
    }
    const std::vector<float> before(3, 0.5f);
    std::vector<float> weights = before;
    const std::string error = terrainutil::load_mask(input_path().string(), 4, 4, weights);
    if (!error.empty()) {
        if (weights != before)
            std::abort();
        return 0;
    }
    if (weights.size() != 16)
        std::abort();
    for (float w : weights)
        if (!(w >= 0.0f && w <= 1.0f))
            std::abort();
    return 0;
}
