// Writes the seed corpus of the font fuzz target: a full single-byte font
// with a few glyphs, a small double-byte font and texts in each layout mode.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    const size_t singleSize = 0xB10 + 224 * 88;
    const std::vector<std::string> texts = {"\aAB\nC", "\tA B\nCD", "plain \x81\x41 text\n\xB0\xA1\xA1\xA6", "\x81"};
    int n = 0;
    for (const std::string& text : texts) {
        std::vector<uint8_t> single(singleSize, 0);
        for (size_t g = 0; g < 224; g += 7) single[0xB10 + g * 88 + (g % 72)] = 0xF0;
        std::vector<uint8_t> dbl(16 + 4 * 88, 0x81);
        std::vector<uint8_t> out = {uint8_t(dbl.size()), uint8_t(dbl.size() >> 8), uint8_t(text.size()),
                                    uint8_t(text.size() >> 8)};
        out.insert(out.end(), dbl.begin(), dbl.end());
        out.insert(out.end(), text.begin(), text.end());
        out.insert(out.end(), single.begin(), single.end());
        const std::string path = std::string(argv[1]) + "/seed" + std::to_string(n++);
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return 1;
        std::fwrite(out.data(), 1, out.size(), f);
        std::fclose(f);
    }
    return 0;
}
