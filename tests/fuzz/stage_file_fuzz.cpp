// Fuzz target: set and camera file images through the checks and record
// accessors the placement manager and the camera read them with. No input
// may lead a reader past the image.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/load/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu) return 0;
    // A copy of exactly the input's length, so a read past it is caught.
    std::vector<uint8_t> image(data, data + size);
    StageFile file{image.empty() ? nullptr : image.data(), static_cast<uint32_t>(image.size())};
    uint32_t sum = 0;
    const uint32_t records = SetFileRecordCount(file);
    for (uint32_t i = 0; i <= records; ++i) {
        const uint8_t* r = SetFileRecord(file, i);
        if (r == nullptr) break;
        for (uint32_t b = 0; b < kSetFileRecordSize; ++b) sum += r[b];
    }
    const uint32_t entries = CamFileEntryCount(file);
    for (uint32_t i = 0; i <= entries; ++i) {
        const uint8_t* e = CamFileEntry(file, i);
        if (e == nullptr) break;
        for (uint32_t b = 0; b < kCamFileEntrySize; ++b) sum += e[b];
    }
    volatile uint32_t sink = sum;
    (void)sink;
    return 0;
}
