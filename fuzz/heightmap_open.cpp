// Every heightmap reader on the same arbitrary bytes: the heightmap file and
// the four 16-bit and raw exchange formats.

#include "reader_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const input_folder folder({"png", "r16", "r32", "pgm"});
    check_readers(folder, {"png", "r16", "r32", "pgm"}, data, size);
    check_reader((folder.dir / "input").string(), data, size, terrainutil::open_heightmap);
    return 0;
}
