// Fuzz target of the bitmap-font reader: the input is split into a
// single-byte font, a double-byte font and a text, which is laid out into a
// window in each text language.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/message/fonts.h"
#include "core/message/message_window.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    // Two 16-bit lengths: the double-byte font and the text; the rest is the single-byte font.
    const size_t doubleSize = std::min<size_t>(size - 4, data[0] | data[1] << 8);
    const size_t textSize = std::min<size_t>(size - 4 - doubleSize, data[2] | data[3] << 8);
    const uint8_t* p = data + 4;
    std::vector<uint8_t> dbl(p, p + doubleSize);
    std::vector<char> text(p + doubleSize, p + doubleSize + textSize);
    text.push_back('\0');
    std::vector<uint8_t> single(p + doubleSize + textSize, data + size);
    // A short single-byte part is padded to a full table half of the time,
    // so that layouts with glyphs are reached too.
    if ((data[0] & 1) && single.size() < kSingleByteFontMinSize) single.resize(kSingleByteFontMinSize, 0x5A);
    InstallFonts(single.empty() ? nullptr : single.data(), single.size(), dbl.empty() ? nullptr : dbl.data(),
                 dbl.size());
    // Widths up to 263 take a 512 x 64 texture.
    static std::vector<uint8_t> pixels(512 * 64 * 2 + 32);
    for (uint32_t language = 0; language < kTextLanguageCount; ++language) {
        TextLanguage = language;
        MessageWindow w{};
        OpenMessageWindow(&w, 0, 0, 200 + (data[1] & 0x3F), 40, 0xD0000010, pixels.data());
        SetMessageWindowText(&w, text.data());
    }
    InstallFonts(nullptr, 0, nullptr, 0);
    return 0;
}
