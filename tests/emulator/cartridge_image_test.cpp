/*
 * Checks that PRS streams decode to the exact bytes and that bad ones are refused, first on the
 * decoder alone and then through the cartridge loader. Hand-written streams pin single commands,
 * stored pairs bring in data packed elsewhere, and the test encoder supplies larger inputs. The
 * loader test keeps a CartridgeBufferScope alive throughout, since a loaded image lands in that
 * shared buffer.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "emulator/shell/cartridge_image.h"
#include "tests/emulator/emulator_test_support.h"
#include "support/test_temp_folder.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty vector, not an error. The stream buffer iterators
// take raw bytes, so whitespace values are kept.
std::vector<uint8_t> ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Returns the decoder's result. On success dst is cut to the decoded length; on a negative result
// it keeps its full capacity, with 0xEE wherever nothing was written.
int32_t Decode(const std::vector<uint8_t>& src, std::vector<uint8_t>& dst, size_t capacity = 4096) {
    dst.assign(capacity, 0xEE);
    int32_t n = PrsDecompress(src.data(), src.size(), dst.data(), dst.size());
    if (n >= 0) dst.resize(static_cast<size_t>(n));
    return n;
}

// The outside vector folder holds seven .prs/.bin pairs from two compressors.
constexpr int kOutsideVectorPairs = 7;

TEST(Prs, OutsideVectorsDecodeToTheirData) {
    fs::path dir = test_paths::testData() / "prs";
    int pairs = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        fs::path bin = entry.path();
        bin.replace_extension(".bin");
        pairs += entry.path().extension() == ".prs" && fs::exists(bin);
    }
    EXPECT_EQ(pairs, kOutsideVectorPairs);
    int checked = 0;
    static uint8_t out[kCartridgeBufferSize];
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".prs") continue;
        fs::path expectedPath = entry.path();
        expectedPath.replace_extension(".bin");
        auto packed = ReadAll(entry.path());
        auto expected = ReadAll(expectedPath);
        ASSERT_LE(expected.size(), sizeof out) << entry.path();
        int32_t n = PrsDecompress(packed.data(), packed.size(), out, sizeof out);
        // The length has to match before the compare: out is reused, so bytes past n may belong to
        // the previous file.
        ASSERT_EQ(n, static_cast<int32_t>(expected.size())) << entry.path();
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out)) << entry.path();
        ++checked;
    }
    EXPECT_EQ(checked, pairs);
}

TEST(Prs, CommandForms) {
    std::vector<uint8_t> out;
    // Only the end command.
    EXPECT_EQ(Decode({0x02, 0x00, 0x00}, out), 0);
    // Control bits 1 | 0 1 | 0 1 (least significant first: 0x15): literal 'A',
    // a long copy with w = 0xFFF8 (offset 1, w & 7 = 0) and length byte 0,
    // which copies exactly one byte, then the end.
    EXPECT_EQ(Decode({0x15, 'A', 0xF8, 0xFF, 0x00, 0x00, 0x00}, out), 2);
    EXPECT_EQ(out, (std::vector<uint8_t>{'A', 'A'}));
    // Overlapping long copy: offset 1, length 20 repeats the last byte.
    EXPECT_EQ(Decode({0x15, 'z', 0xF8, 0xFF, 19, 0x00, 0x00}, out), 21);
    EXPECT_EQ(out, std::vector<uint8_t>(21, 'z'));
    // Control bits 1 | 1 | 0 0 1 1 | 0 1 (0xB3): two literals, a short copy
    // of n + 2 = 5 bytes from 256 - 0xFE = 2 back, then the end.
    EXPECT_EQ(Decode({0xB3, 'a', 'b', 0xFE, 0x00, 0x00}, out), 7);
    EXPECT_EQ(std::string(out.begin(), out.end()), "abababa");
}

// 0x05 supplies bits 1, 0, 1: the literal '9', then the end command's 0 1 with its two zero bytes.
TEST(Prs, NextControlByteSitsAfterTheLiteralOfTheEighthBit) {
    // Eight literals use up the first control byte; the ninth command's
    // control byte follows the eighth literal.
    std::vector<uint8_t> src = {0xFF, '1', '2', '3', '4', '5', '6', '7', '8', 0x05, '9', 0x00, 0x00};
    std::vector<uint8_t> out;
    ASSERT_EQ(Decode(src, out), 9);
    EXPECT_EQ(std::string(out.begin(), out.end()), "123456789");
}

TEST(Prs, BadStreamsFailWithoutOverrun) {
    std::vector<uint8_t> out;
    struct Case {
        const char* what;
        std::vector<uint8_t> src;
        size_t capacity;
    };
    // Without an end command the decoder runs out when it wants a second control byte. 0x02 starts
    // a long copy that has one of its two bytes. Offset 1 with nothing written points before the
    // output. 'A' plus 201 copied bytes exceeds 16, and a third literal exceeds 2.
    const Case cases[] = {
        {"empty", {}, 16},
        {"no end command", {0xFF, 1, 2, 3, 4, 5, 6, 7, 8}, 16},
        {"truncated long copy", {0x02, 0x10}, 16},
        {"copy before the start", {0x02, 0xF8, 0xFF, 0x00}, 16},
        {"output too small", {0x15, 'A', 0xF8, 0xFF, 200, 0x00, 0x00}, 16},
        {"literal past capacity", {0xFF, 1, 2, 3}, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(Decode(c.src, out, c.capacity), -1) << c.what;
}

TEST(Prs, EncoderRoundTrip) {
    std::vector<uint8_t> data;
    uint32_t x = 7;
    for (int i = 0; i < 20000; ++i) {
        // The fixed seed gives the same data on every run. Stretches of 150 values from 0 to 7
        // alternate with 150 counting bytes, and 20000 bytes reach past the encoder's window of
        // 8191.
        x = x * 1103515245u + 12345u;
        data.push_back(static_cast<uint8_t>((i % 300 < 150) ? (x >> 24) & 7 : i & 0xFF));
    }
    auto packed = PrsEncoder().Encode(data);
    std::vector<uint8_t> out;
    ASSERT_EQ(Decode(packed, out, data.size()), static_cast<int32_t>(data.size()));
    EXPECT_EQ(out, data);
    // Literals alone would add a control byte per eight and come out larger, so this shows that
    // copies were used.
    EXPECT_LT(packed.size(), data.size());
}

TEST(Prs, LoaderRefusesMissingEmptyAndCorruptFiles) {
    CartridgeBufferScope buffer;
    TempFolder dir;
    uint32_t size = 123;
    EXPECT_EQ(HxLoadPrsPath((dir.path() / "missing.prs").string().c_str(), &size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(HxLoadPrsPath(dir.write("empty.prs", "").string().c_str(), &size), nullptr);
    EXPECT_EQ(HxLoadPrsPath(dir.write("corrupt.prs", std::string("\xFF\x01\x02", 3)).string().c_str(), &size),
              nullptr);
    EXPECT_EQ(HxLoadPrsFile("../escape.prs", &size), nullptr);
    EXPECT_EQ(HxLoadPrsFile("a/b.prs", &size), nullptr);

    std::vector<uint8_t> data(3000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 / 5);
    auto packed = PrsEncoder().Encode(data);
    fs::path good = dir.write("good.prs", std::string(packed.begin(), packed.end()));
    uint8_t* image = HxLoadPrsPath(good.string().c_str(), &size);
    // The image is the shared buffer itself, so there is nothing to free and it is valid only
    // while the scope lives.
    ASSERT_EQ(image, CartridgeBuffer);
    ASSERT_EQ(size, data.size());
    EXPECT_TRUE(std::equal(data.begin(), data.end(), image));
}

}  // namespace
