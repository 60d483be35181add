// Fuzz target: the garden's message sets ("al_mes_*_e.bin" and the like) as
// the garden reads them: the file parsed into its offset list, every message
// asked for, each message's bytes turned into codes both ways the garden
// reads strings, and each byte's cell in the name font. No input may lead a
// reader past the file.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "garden/ui/draw_2d.h"
#include "garden/ui/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the file's length, so a read past it is caught.
    GardenMessageFile* file = AL_ParseMessageFile(std::vector<uint8_t>(data, data + size));
    std::array<uint16_t, kTextCodeLimit + 1> codes{};
    int64_t sum = 0;
    const int32_t count = AL_GetMessageCount(file);
    for (int32_t n = -1; n <= count; ++n) {
        const char* message = AL_GetMessage(file, n);
        if (message == nullptr) continue;
        const auto length = static_cast<int32_t>(std::strlen(message));
        sum += AL_DecodeGardenString(codes, message, length, 0);
        sum += AL_DecodeGardenString(codes, message, length, 1);
        sum += AL_DecodeShiftJis(message, length, codes);
        for (int32_t i = 0; i < length; ++i) sum += AL_NameFontCell(static_cast<uint8_t>(message[i]));
    }
    AL_FreeMessageFile(file);
    volatile int64_t sink = sum;
    (void)sink;
    return 0;
}
