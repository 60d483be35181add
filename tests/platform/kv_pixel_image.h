#pragma once
// Saving and reading back frames of the pixel tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>
#include "support/test_paths.h"

namespace pixel_image {

struct Rgb {
    int r, g, b;
};

inline Rgb rgbOf(uint32_t argb) { return {int((argb >> 16) & 255), int((argb >> 8) & 255), int(argb & 255)}; }

// Writes the frame as a binary PPM into the test output folder.
inline void savePpm(const std::vector<uint32_t>& argb, uint32_t width, uint32_t height, const std::string& name) {
    std::filesystem::create_directories(test_paths::output());
    std::string path = (test_paths::output() / name).string();
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fprintf(f, "P6\n%u %u\n255\n", width, height);
    for (uint32_t p : argb) {
        unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                static_cast<unsigned char>(p)};
        std::fwrite(rgb, 1, 3, f);
    }
    std::fclose(f);
}

} // namespace pixel_image
