// Fuzz target: wave images and sound-bank archives. Every input must open
// and read within its bounds, or be refused.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/sound/sound_banks.h"
#include "platform/sound/wave_reader.h"

namespace {

// Reads the whole wave as the stream refill does: on to the loop end, then
// again from the loop start, a bounded number of times.
void readWave(const uint8_t* data, size_t size) {
    WaveReader r;
    if (WaveReaderOpenMemory(&r, data, static_cast<uint32_t>(size)) != kWaveOk) return;
    std::vector<uint8_t> block(4096);
    for (int pass = 0; pass < 64; ++pass) {
        uint32_t n = 0;
        if (WaveReaderRead(&r, block.data(), static_cast<uint32_t>(block.size()), &n) != kWaveOk) break;
        if (n == 0) {
            WaveReaderRewind(&r);
            if (r.loop) WaveReaderSkip(&r);
        }
    }
    WaveReaderDestroy(&r);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFF) return 0;
    // Exact-size copies so reads past the input are caught.
    std::vector<uint8_t> wave(data, data + size);
    readWave(wave.data(), wave.size());

    auto* image = static_cast<uint8_t*>(PrivateHeapAlloc(static_cast<uint32_t>(size)));
    if (image == nullptr) return 0;
    if (size != 0) std::memcpy(image, data, size);
    SeArchive* a = ParseSeArchive("fuzz", image, static_cast<uint32_t>(size));
    if (a != nullptr) {
        FindBankMember(a, "B00_00_00.wav");
        for (uint32_t i = 0; i < a->count && i < 64; ++i) readWave(a->entries[i].data, a->entries[i].size);
        FreeSeArchive(a);
    }
    return 0;
}
