#pragma once
// Builders of small texture images and packs for tests, written from the
// file layouts (chunks of tag, size and data) and the twiddle rule (a square
// split into quadrants top-left, bottom-left, top-right, bottom-right,
// recursively), independently of the library's readers.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace texfix {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void put32(Bytes& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
inline void append(Bytes& b, const Bytes& more) {
    b.insert(b.end(), more.begin(), more.end());
}

inline Bytes chunk(const char tag[4], const Bytes& data) {
    Bytes b(tag, tag + 4);
    put32(b, static_cast<uint32_t>(data.size()));
    append(b, data);
    return b;
}

// Texel positions (x, y) of a side-n square in twiddled file order.
inline void twiddleOrder(uint32_t x0, uint32_t y0, uint32_t n, std::vector<std::pair<uint32_t, uint32_t>>& out) {
    if (n == 1) {
        out.push_back({x0, y0});
        return;
    }
    const uint32_t h = n / 2;
    twiddleOrder(x0, y0, h, out);
    twiddleOrder(x0, y0 + h, h, out);
    twiddleOrder(x0 + h, y0, h, out);
    twiddleOrder(x0 + h, y0 + h, h, out);
}

// Row-order texels of s bytes -> twiddled bytes.
inline Bytes twiddle(const Bytes& rows, uint32_t n, uint32_t s) {
    std::vector<std::pair<uint32_t, uint32_t>> order;
    twiddleOrder(0, 0, n, order);
    Bytes out;
    for (auto [x, y] : order) {
        const uint8_t* t = &rows[(static_cast<size_t>(y) * n + x) * s];
        out.insert(out.end(), t, t + s);
    }
    return out;
}

inline Bytes pvrtData(uint32_t pixelFormat, uint32_t dataFormat, uint32_t w, uint32_t h, const Bytes& pixels) {
    Bytes d;
    d.push_back(static_cast<uint8_t>(pixelFormat));
    d.push_back(static_cast<uint8_t>(dataFormat));
    put16(d, 0);
    put16(d, w);
    put16(d, h);
    append(d, pixels);
    return d;
}

inline Bytes pvr(uint32_t pixelFormat, uint32_t dataFormat, uint32_t w, uint32_t h, const Bytes& pixels,
                 int64_t globalIndex = -2) {
    Bytes b;
    if (globalIndex != -2) {
        Bytes g;
        put32(g, static_cast<uint32_t>(globalIndex));
        put32(g, 0);
        append(b, chunk("GBIX", g));
    }
    append(b, chunk("PVRT", pvrtData(pixelFormat, dataFormat, w, h, pixels)));
    return b;
}

struct PackTexture {
    std::string name;
    Bytes pvr; // the texture's chunks (a "GBIX" and a "PVRT")
    uint32_t globalIndex = 0;
};

// A pack: "PVMH" with entries {u16 number, name[28], u16 format, u16 dims, u32 index}
// as the flags ask, then each texture's chunks.
inline Bytes pvm(const std::vector<PackTexture>& textures, uint16_t flags = 0x0F, int countOverride = -1) {
    Bytes h;
    put16(h, flags);
    put16(h, countOverride >= 0 ? static_cast<uint32_t>(countOverride) : static_cast<uint32_t>(textures.size()));
    for (size_t i = 0; i < textures.size(); ++i) {
        put16(h, static_cast<uint32_t>(i));
        if (flags & 1) {
            char name[28] = {};
            std::strncpy(name, textures[i].name.c_str(), sizeof name - 1);
            h.insert(h.end(), name, name + 28);
        }
        if (flags & 2) put16(h, 0);
        if (flags & 4) put16(h, 0);
        if (flags & 8) put32(h, textures[i].globalIndex);
    }
    Bytes b = chunk("PVMH", h);
    for (const PackTexture& t : textures) append(b, t.pvr);
    return b;
}

// A 16-bit square texture (twiddled RGB565) of one colour with an index.
inline PackTexture solidTexture(const std::string& name, uint32_t globalIndex, uint16_t colour, uint32_t n = 4) {
    Bytes rows;
    for (uint32_t i = 0; i < n * n; ++i) put16(rows, colour);
    return {name, pvr(1, 1, n, n, twiddle(rows, n, 2), globalIndex), globalIndex};
}

} // namespace texfix

#ifndef TEXFIX_NO_GTEST // the fuzz seed tool uses the builders alone
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "host/gfx/recording_device.h"
#include "platform/kv/device.h"
#include "platform/kv/file_system.h"
#include "platform/kv/texture_formats.h"
#include "platform/kv/texture_manager.h"
#include "support/test_temp_folder.h"

namespace texfix {

// A recording device and a full texture table, emptied again afterwards.
class TextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        device = std::make_unique<host::gfx::RecordingDevice>();
        kvSetDevice(device.get());
        table.assign(kManagedTextureCount, ManagedTexture{});
        kvInitTextureManager(table.data(), static_cast<uint32_t>(table.size()));
        kvInitPaletteBanks();
        kvClearTextureStatus();
    }
    void TearDown() override {
        releaseAll();
        kvInitTextureManager(nullptr, 0);
        kvSetDevice(nullptr);
    }
    void releaseAll() {
        for (auto& t : table)
            if (t.referenceCount) kvReleaseTextureImage(&t);
    }
    size_t texturesInUse() const {
        size_t n = 0;
        for (auto& t : table) n += t.referenceCount ? 1 : 0;
        return n;
    }
    std::unique_ptr<host::gfx::RecordingDevice> device;
    std::vector<ManagedTexture> table;
};

// The same over a scratch folder with an empty SYSTEM folder, the working
// folder while the test runs, and the file system open on it.
class TextureFolderTest : public TextureTest {
protected:
    void SetUp() override {
        std::filesystem::create_directories(folder.path() / "SYSTEM");
        folder.enter();
        TextureTest::SetUp();
        kvFileSystemInit(8, &block, 0, nullptr);
    }
    void TearDown() override {
        releaseAll();
        kvFileSystemExit();
        TextureTest::TearDown();
    }
    TempFolder folder;
    FileSystemBlock block{};
};

} // namespace texfix
#endif
