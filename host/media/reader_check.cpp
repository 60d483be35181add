#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host/media/ffmpeg_stream.h"
#include "host/media/media.h"

namespace host::media {

namespace {
std::atomic<int> testState{-1};
}

bool readerAvailable() {
    const int state = testState.load();
    if (state >= 0) return state == 1;
    quietLogs();
    return av_find_input_format("asf") != nullptr && avcodec_find_decoder(AV_CODEC_ID_WMAV2) != nullptr;
}

void setReaderAvailableForTest(int state) { testState = state; }

const std::string& movieShotFile() {
    static const std::string file = [] {
        const char* v = std::getenv("ZX_MOVIE_SHOT");
        return std::string(v != nullptr ? v : "");
    }();
    return file;
}

bool savePpm(const std::string& path, const uint32_t* argb, uint32_t width, uint32_t height) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    std::fprintf(f, "P6\n%u %u\n255\n", width, height);
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t p = argb[static_cast<size_t>(y) * width + x];
            row[x * 3] = static_cast<uint8_t>(p >> 16);
            row[x * 3 + 1] = static_cast<uint8_t>(p >> 8);
            row[x * 3 + 2] = static_cast<uint8_t>(p);
        }
        std::fwrite(row.data(), 1, row.size(), f);
    }
    return std::fclose(f) == 0;
}

} // namespace host::media
