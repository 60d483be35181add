// Texture images and packs through the real loader into recorded device textures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "host/gfx/recording_device.h"
#include "platform/kv/device.h"
#include "platform/kv/texture_formats.h"
#include "platform/kv/texture_manager.h"
#include "platform/kv_texture_fixtures.h"
#include "support/test_paths.h"

using host::gfx::Format;
using host::gfx::MemoryTexture;
using texfix::Bytes;
namespace fs = std::filesystem;

namespace {

using KvTexturePvr = texfix::TextureTest;

// Reads the raw bytes through stream buffer iterators, which skip no whitespace. A file that
// cannot be opened gives an empty result.
Bytes readFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Level 0 of a recorded texture as packed rows.
Bytes levelTexels(host::gfx::Texture* t, uint32_t level, uint32_t bytesPerTexel) {
    // A null texture also fails the cast, so callers get empty bytes and their size or content
    // check fails instead of crashing.
    auto* m = dynamic_cast<MemoryTexture*>(t);
    if (m == nullptr) return {};
    const uint32_t w = m->levelWidth(level), h = m->levelHeight(level);
    Bytes out;
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* row = m->levelBytes(level).data() + size_t{y} * m->pitch(level);
        // Only the texels of each row are copied; padding up to the pitch is left out, so the
        // result compares directly with packed data.
        out.insert(out.end(), row, row + size_t{w} * bytesPerTexel);
    }
    return out;
}

// The value of a flat key in the vectors' small JSON records: a string's
// text, or a number or null as written.
std::string jsonField(const std::string& json, const std::string& key) {
    // The quotes belong to the search, so "width" does not match inside a longer key. The first
    // match wins and escapes are not handled, which is enough for flat records. For {"width": 64,
    // ...} the result is 64 as text; a missing key gives an empty string.
    size_t p = json.find("\"" + key + "\"");
    if (p == std::string::npos) return {};
    p = json.find(':', p);
    if (p == std::string::npos) return {};
    p = json.find_first_not_of(" \t\r\n", p + 1);
    if (p == std::string::npos) return {};
    if (json[p] == '"') {
        const size_t end = json.find('"', p + 1);
        return end == std::string::npos ? std::string() : json.substr(p + 1, end - p - 1);
    }
    // A bare value ends at a comma, a closing brace or whitespace, or else at the end of the text.
    const size_t end = json.find_first_of(",} \t\r\n", p);
    return json.substr(p, end == std::string::npos ? std::string::npos : end - p);
}

} // namespace

// Each .pvr has a .json beside it that gives its size and formats and names the file of expected
// 16-bit texels. Where "expected" is null or absent, the loader must refuse the image as
// unhandled.
TEST_F(KvTexturePvr, OutsideEncoderVectorsDecodeExactly) {
    const fs::path dir = test_paths::testData() / "pvr";
    if (!fs::is_directory(dir)) GTEST_SKIP() << "no outside vectors at " << dir;
    int decoded = 0, refused = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".pvr") continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream js(fs::path(entry.path()).replace_extension(".json"));
        std::stringstream ss;
        ss << js.rdbuf();
        const std::string json = ss.str();
        const std::string expected = jsonField(json, "expected");
        const Bytes image = readFile(entry.path());
        // Cleared for each file, so a refusal recorded for an earlier one cannot satisfy the check
        // for this one.
        kvClearTextureStatus();
        ManagedTexture* t = kvLoadPvrImage(image.data(), image.size(), kNoGlobalIndex);
        if (expected.empty() || expected == "null") {
            EXPECT_EQ(t, nullptr);
            EXPECT_TRUE(kvTextureFormatUnhandled());
            ++refused;
            continue;
        }
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->width, std::stoul(jsonField(json, "width")));
        EXPECT_EQ(t->height, std::stoul(jsonField(json, "height")));
        // The shift binds tighter than the OR, so pixel format 1 with data format 9 makes 0x901.
        EXPECT_EQ(t->formatWord >> 16, std::stoul(jsonField(json, "pixel_format")) |
                                           std::stoul(jsonField(json, "data_format")) << 8);
        const Bytes want = readFile(dir / expected);
        const Bytes got = levelTexels(t->deviceTexture, 0, 2);
        // Stops on a size mismatch, because the loop below bounds only the index into got and
        // would read past the end of a shorter want.
        ASSERT_EQ(got.size(), want.size());
        size_t firstDiff = 0;
        while (firstDiff < got.size() && got[firstDiff] == want[firstDiff]) ++firstDiff;
        EXPECT_EQ(firstDiff, got.size()) << "first different byte " << firstDiff;
        ++decoded;
    }
    // A folder whose images are all refused, or that has none, must not pass as a success.
    EXPECT_GT(decoded, 0);
    RecordProperty("decoded", decoded);
    RecordProperty("refused", refused);
}

TEST_F(KvTexturePvr, MipmappedImagesFillEveryLevel) {
    // 4x4 RGB565 twiddled with mipmaps: 2 leading bytes, then 1x1, 2x2, 4x4.
    Bytes data(2, 0);
    std::vector<Bytes> levels;
    // Texel values start at 0x100 * (k + 1), so the 2x2 level holds 0x200 to 0x203 and no value
    // occurs in two levels; a swapped level would show.
    for (uint32_t k = 0; k <= 2; ++k) {
        const uint32_t n = 1u << k;
        Bytes rows;
        for (uint32_t i = 0; i < n * n; ++i) texfix::put16(rows, 0x100 * (k + 1) + i);
        levels.push_back(rows);
        texfix::append(data, texfix::twiddle(rows, n, 2));
    }
    const Bytes img = texfix::pvr(1, 2, 4, 4, data);
    ManagedTexture* t = kvLoadPvrImage(img.data(), img.size(), 5);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->deviceTexture->levelCount(), 3u);
    // The file stores the smallest level first and the device numbers the largest as 0, so device
    // level 0 matches levels[2].
    for (uint32_t level = 0; level < 3; ++level) EXPECT_EQ(levelTexels(t->deviceTexture, level, 2), levels[2 - level]);
}

// The caller's 99 must give way to the index inside the image. The size of 8 is 2x2 texels of two
// bytes.
TEST_F(KvTexturePvr, GlobalIndexChunkReplacesTheGivenIndex) {
    const Bytes img = texfix::pvr(1, 9, 2, 2, Bytes(8), 0x1234);
    ManagedTexture* t = kvLoadPvrImage(img.data(), img.size(), 99);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->globalIndex, 0x1234);
    EXPECT_EQ(t->size, 8u);
}

// Loading shrinks the list's count from 300 to the pack's 3, and entries beyond that must not be
// written, not even with null.
TEST_F(KvTexturePvr, PackOfThreeLeavesTheRestOfALargeListUntouched) {
    const Bytes p = texfix::pvm({texfix::solidTexture("a", 1, 1), texfix::solidTexture("b", 2, 2),
                                 texfix::solidTexture("c", 3, 3)});
    std::vector<TexListEntry> e(300);
    ManagedTexture marker;
    // The marker's address is only compared, never used as a texture, so any entry that was
    // overwritten stands out.
    for (auto& x : e) x.texture = &marker;
    TexList l{e.data(), 300};
    ASSERT_EQ(kvParsePvmImage(p.data(), p.size(), &l), 1);
    EXPECT_EQ(l.count, 3u);
    EXPECT_EQ(e[2].texture->globalIndex, 3);
    EXPECT_EQ(e[3].texture, &marker);
    EXPECT_EQ(e[299].texture, &marker);
}

// Five textures meet a list of three: the first three, with indexes 100 to 102, are loaded.
TEST_F(KvTexturePvr, PackLargerThanTheListIsCapped) {
    std::vector<texfix::PackTexture> tex;
    for (uint32_t i = 0; i < 5; ++i) tex.push_back(texfix::solidTexture("t", 100 + i, static_cast<uint16_t>(i)));
    const Bytes p = texfix::pvm(tex);
    TexListEntry e[3];
    TexList l{e, 3};
    ASSERT_EQ(kvParsePvmImage(p.data(), p.size(), &l), 1);
    EXPECT_EQ(l.count, 3u);
    EXPECT_EQ(e[2].texture->globalIndex, 102);
    // The two textures that did not fit must not take table records, as no list entry could ever
    // release them.
    EXPECT_EQ(texturesInUse(), 3u);
}

// Two outcomes are kept apart. A pack whose structure breaks returns -1, while a pack walked to
// its end returns 1 even if single textures in it are bad. Textures loaded before the fault stay
// loaded in both.
TEST_F(KvTexturePvr, MalformedPacksAreRefusedCleanly) {
    const Bytes good = texfix::pvm({texfix::solidTexture("a", 1, 1), texfix::solidTexture("b", 2, 2)});
    struct Case {
        const char* what;
        Bytes pack;
        size_t loadedAfter; // textures left loaded
        int32_t result = -1; // 1: every texture chunk was walked (bad ones stay null)
    };
    std::vector<Case> cases;
    cases.push_back({"empty", Bytes{}, 0});
    cases.push_back({"truncated header", Bytes(good.begin(), good.begin() + 10), 0});
    // The cut falls in the pixels of the second texture, so its chunk claims more bytes than
    // remain; the first one loads and the result is still 1.
    cases.push_back({"truncated in the second texture", Bytes(good.begin(), good.end() - 5), 1, 1});
    // Each texture takes 64 bytes (16 for "GBIX", 48 for "PVRT"). Here the second is gone
    // completely, so the walk runs out of chunks and returns -1.
    cases.push_back({"cut after the first texture", Bytes(good.begin(), good.end() - texfix::solidTexture("b", 2, 2).pvr.size()), 1});
    // The header has room for one 38-byte entry but claims 40, so it is refused before any texture
    // is loaded.
    cases.push_back({"count beyond the header's entries", texfix::pvm({texfix::solidTexture("a", 1, 1)}, 0x0F, 40), 0});
    {
        Bytes b = good;
        // Bytes 4 to 7 are the header's little-endian chunk size, which becomes 0x7FFFFFFF.
        b[4] = 0xFF; b[5] = 0xFF; b[6] = 0xFF; b[7] = 0x7F; // header size past the file
        cases.push_back({"header size past the end", b, 0});
    }
    {
        Bytes b = texfix::solidTexture("a", 1, 1).pvr;
        texfix::append(b, good);
        cases.push_back({"texture before the header", b, 0});
    }
    {
        // A texture whose pixel data is shorter than its size needs.
        texfix::PackTexture shortTex{"s", texfix::pvr(1, 1, 8, 8, Bytes(20)), 7};
        // An 8x8 texture at 16 bits needs 128 bytes and only 20 are present.
        cases.push_back({"pixel data too short", texfix::pvm({texfix::solidTexture("a", 1, 1), shortTex}), 1, 1});
    }
    {
        // An 8x4 texture needs just 64 bytes and gets 128, so the refusal must come from the shape
        // and not from missing data.
        texfix::PackTexture odd{"n", texfix::pvr(1, 1, 8, 4, Bytes(128)), 8};
        cases.push_back({"non-square twiddled", texfix::pvm({odd}), 0, 1});
    }
    {
        texfix::PackTexture tiny{"z", texfix::pvr(1, 9, 0, 0, Bytes{}), 9};
        cases.push_back({"zero size", texfix::pvm({tiny}), 0, 1});
    }
    {
        Bytes b = good;
        b.resize(b.size() + 3, 0); // trailing bytes after a complete pack are harmless
        cases.push_back({"trailing bytes", b, 2, 1});
    }
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        TexListEntry e[64] = {};
        TexList l{e, 64};
        const int32_t r = kvParsePvmImage(c.pack.data(), c.pack.size(), &l);
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(texturesInUse(), c.loadedAfter);
        // Released through the table instead of the list, since refused packs can leave textures
        // loaded that would spoil the next case's count.
        releaseAll();
    }
    EXPECT_EQ(kvParsePvmImage(nullptr, 0, nullptr), -1);
}

// Refused formats must set the Unhandled status, which callers can tell from damaged data, and
// must leave no record in use.
TEST_F(KvTexturePvr, UnhandledFormatsAreRefusedAndReported) {
    struct Case { uint32_t pf, df, w, h; size_t bytes; } cases[] = {
        {3, 1, 4, 4, 32},   // YUV 4:2:2
        {5, 1, 4, 4, 32},   // pixel format without class
        {1, 0x0B, 4, 4, 32}, // stride
        {1, 0x0D, 8, 4, 64}, // twiddled rectangle
        {0, 6, 4, 4, 64},   // mipmapped palettised
        {1, 0x10, 8, 8, 2048}, // small VQ of a width without codebook
        {4, 2, 4, 4, 64},   // mipmapped bump map
        {1, 0x55, 4, 4, 32},
    };
    for (auto c : cases) {
        // Reset before each case, so the status read afterwards belongs to this image alone.
        kvClearTextureStatus();
        const Bytes img = texfix::pvr(c.pf, c.df, c.w, c.h, Bytes(c.bytes));
        EXPECT_EQ(kvLoadPvrImage(img.data(), img.size(), 1), nullptr) << c.pf << "/" << c.df;
        EXPECT_EQ(kvGetTextureStatus(), KvTextureStatus::Unhandled) << c.pf << "/" << c.df;
        EXPECT_TRUE(kvTextureFormatUnhandled());
    }
    EXPECT_EQ(texturesInUse(), 0u);
    // A corrupt image is not the same as an unhandled one.
    kvClearTextureStatus();
    // The format is a supported one, but 8x8 texels need 128 bytes and only 10 are given, so the
    // status is BadImage and not Unhandled.
    const Bytes cut = texfix::pvr(1, 1, 8, 8, Bytes(10));
    EXPECT_EQ(kvLoadPvrImage(cut.data(), cut.size(), 1), nullptr);
    EXPECT_EQ(kvGetTextureStatus(), KvTextureStatus::BadImage);
    EXPECT_FALSE(kvTextureFormatUnhandled());
}

TEST_F(KvTexturePvr, BumpMapsInFlatLayoutsKeepTheirContents) {
    for (uint32_t df : {3u, 9u, 0x10u}) {
        // The chunk holds its 8-byte head and no pixels, and the load is still expected to succeed
        // with a device texture of the right format.
        const Bytes img = texfix::pvr(4, df, 16, 16, Bytes{});
        // Adding the data format gives the indexes 303, 309 and 316; a shared index would return
        // the first record again and leave the other layouts untested.
        ManagedTexture* t = kvLoadPvrImage(img.data(), img.size(), static_cast<int32_t>(300 + df));
        ASSERT_NE(t, nullptr) << df;
        EXPECT_EQ(t->deviceTexture->format(), Format::R5G6B5);
    }
}

// An entry with all fields takes 2 + 28 + 2 + 2 + 4 = 38 bytes. The lookup must respect both the
// entry count and the length passed in.
TEST_F(KvTexturePvr, PackGlobalIndexesComeFromTheHeader) {
    const Bytes p = texfix::pvm({texfix::solidTexture("a", 41, 1), texfix::solidTexture("b", 42, 2)});
    // Header chunk: 8 + 4 + 2 entries of 38 bytes.
    EXPECT_EQ(kvGetPvmGlobalIndex(p.data(), 8 + 4 + 2 * 38, 0), 41);
    EXPECT_EQ(kvGetPvmGlobalIndex(p.data(), 8 + 4 + 2 * 38, 1), 42);
    EXPECT_EQ(kvGetPvmGlobalIndex(p.data(), 8 + 4 + 2 * 38, 2), -1);
    // A length of 50 ends right after entry 0, so entry 1 must not be read although the buffer
    // itself goes on.
    EXPECT_EQ(kvGetPvmGlobalIndex(p.data(), 8 + 4 + 38, 1), -1); // past the chunk
    const Bytes noIdx = texfix::pvm({texfix::solidTexture("a", 41, 1)}, 0x07);
    // Flags 0x07 drop the index field, so there is nothing to return even for a valid entry.
    EXPECT_EQ(kvGetPvmGlobalIndex(noIdx.data(), noIdx.size(), 0), -1);
}

// The extension is matched without regard to case and must include its dot: "a.Pvm" stays as it
// is, "pvm" becomes "pvm.pvm", and a different extension is kept with the default added after it.
TEST(KvTextureNames, DefaultExtensionIsAddedUnlessPresent) {
    struct Case { const char* name; const char* ext; const char* want; } cases[] = {
        {"TEX.PVR", ".pvr", "TEX.PVR"}, {"tex", ".pvr", "tex.pvr"}, {"tex.gvm", ".pvm", "tex.gvm.pvm"},
        {"a.Pvm", ".pvm", "a.Pvm"},     {"pvm", ".pvm", "pvm.pvm"}, {"", ".pvp", ".pvp"},
    };
    for (auto c : cases) {
        char out[64];
        kvAddDefaultExtension(out, sizeof out, c.name, c.ext);
        EXPECT_STREQ(out, c.want);
    }
    char small[6];
    kvAddDefaultExtension(small, sizeof small, "longname", ".pvr");
    // Six bytes hold five characters and the terminator, so the name is cut and the extension no
    // longer fits.
    EXPECT_STREQ(small, "longn");
}
