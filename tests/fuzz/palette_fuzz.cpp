// Fuzz target: palette files (.pvp), read as the garden reads its creatures'
// palettes: into a buffer of the garden's size, then converted to its 48
// colours, and each colour read also through the library's own converter.
// No input may lead the reader past the file or the buffer, or a converter
// past the colours the reader took.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "garden/core/stages.h"
#include "platform/kv/texture_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the file's length, so a read past it is caught.
    const std::vector<uint8_t> file(data, data + size);
    constexpr uint32_t kBufferSize = 10240; // the garden's buffer
    std::vector<uint8_t> buffer(kBufferSize);
    PaletteFileRecord record{};
    record.colours = buffer.data();
    record.colourBufferSize = kBufferSize;
    record.format = 0xFFFF; // nothing read: no format converts
    kvReadPaletteImage(file.data(), static_cast<uint32_t>(file.size()), &record);
    // Exactly the bytes taken, so a converter reading past them is caught.
    const std::vector<uint8_t> colours(buffer.begin(), buffer.begin() + record.colourDataSize);
    uint8_t palette[kMopiPaletteColours][4] = {};
    AL_ConvertMopiPalette(record.format, std::span<const uint8_t>(colours), palette);
    uint32_t sum = 0;
    for (size_t at = 0; at + 4 <= colours.size();) {
        uint8_t rgba[4];
        at += kvConvertPaletteEntry(record.format, colours.data() + at, rgba);
        sum += rgba[0] + rgba[1] + rgba[2] + rgba[3];
    }
    volatile uint32_t sink = sum + palette[0][0];
    (void)sink;
    return 0;
}
