// The float image readers, OpenEXR and TIFF, on the same arbitrary bytes.

#include "reader_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const input_folder folder({"exr", "tif"});
    check_readers(folder, {"exr", "tif"}, data, size);
    return 0;
}
