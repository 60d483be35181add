// Robot model files are outside data: relocation must refuse any image whose
// chunks, sub-chunks, counts or offsets do not fit, leave a refused image as
// it was, and never read or write past it. In an image it accepts, every
// record word it rebased names a byte of the image, and the record it names
// fits in the image.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "enemies/misc/model_file_relocation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> image(data, data + size); // exact bounds for the sanitizer
    std::string error;
    std::vector<NbRebasedWord> rebased;
    if (!RelocateNbFile(image, &error, &rebased)) {
        if (error.empty() || !rebased.empty() || image != std::vector<uint8_t>(data, data + size)) abort();
        return 0;
    }
    for (const NbRebasedWord& r : rebased) {
        if (static_cast<uint64_t>(r.at) + 4 > image.size() || r.namedSize == 0) abort();
        const uint32_t target = static_cast<uint32_t>(image[r.at]) | static_cast<uint32_t>(image[r.at + 1]) << 8 |
                                static_cast<uint32_t>(image[r.at + 2]) << 16 |
                                static_cast<uint32_t>(image[r.at + 3]) << 24;
        if (target >= image.size() || static_cast<uint64_t>(target) + r.namedSize > image.size()) abort();
    }
    // Relocating the relocated image again must still fit (its offsets grew,
    // so it may be refused now, but never read out of bounds).
    RelocateNbFile(image, nullptr);
    return 0;
}
