/*
 * Picks the presented frames of a run that are to be saved and writes their pixels as PNG files.
 * The two tests and the path builder draw on the frame list and folder held by host::env, while
 * writePng uses only its arguments.
 */
#include "host/shot.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "host/env.h"

namespace host::shot {

bool wanted(uint64_t presentedFrame) {
    const std::vector<uint64_t>& frames = host::env::shotFrames();
    // Binary search needs the frame list in ascending order.
    return std::binary_search(frames.begin(), frames.end(), presentedFrame);
}

bool wantedWithin(uint64_t presentedFrame, uint64_t lead) {
    const std::vector<uint64_t>& frames = host::env::shotFrames();
    const auto next = std::lower_bound(frames.begin(), frames.end(), presentedFrame);
    // The end test must come first. As next is at least presentedFrame, the unsigned subtraction
    // cannot wrap: with frames 60 and 120, frame 58 and lead 2 give 60 - 58 = 2, so true.
    return next != frames.end() && *next - presentedFrame <= lead;
}

std::string pathFor(uint64_t presentedFrame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(presentedFrame));
    // The folder is made when it is missing, so that the frame is written.
    const std::string folder = host::env::shotFolder();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) std::fprintf(stderr, "shot: cannot make the folder %s: %s\n", folder.c_str(), error.message().c_str());
    return folder + "/" + name;
}

bool writePng(const std::string& path, const uint32_t* argb, uint32_t w, uint32_t h) {
    if (argb == nullptr || w == 0 || h == 0) return false;
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (size_t i = 0; i < size_t(w) * h; ++i) {
        rgb[i * 3] = uint8_t(argb[i] >> 16);
        rgb[i * 3 + 1] = uint8_t(argb[i] >> 8);
        rgb[i * 3 + 2] = uint8_t(argb[i]);
    }
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr)) {
        std::fprintf(stderr, "shot: cannot write %s: %s\n", path.c_str(), image.message);
        return false;
    }
    return true;
}

} // namespace host::shot
