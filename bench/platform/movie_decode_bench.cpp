// Movie decoding into the texture image: the test pattern (MPEG-1, made with
// the ffmpeg program) decoded as fast as it goes and copied into the
// 1024 x 1024 image. fps is decoded frames per second; frame_share_pct the
// share of a 60 Hz frame's 16.7 ms that one frame costs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "host/media/media.h"
#include "platform/video/movie.h"

namespace {

// Returns the path of the clip, or an empty string when it could not be made. The name holds the
// process number and the width but not the height, so sizes measured in one process need different
// widths.
std::string clip(int width, int height) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("zx-bench-" + std::to_string(::getpid()) + "-" + std::to_string(width) + ".mpg");
    if (!std::filesystem::exists(path)) {
        const std::string command = "ffmpeg -nostdin -y -v error -f lavfi -i testsrc=size=" + std::to_string(width) +
                                    "x" + std::to_string(height) +
                                    ":rate=25 -frames:v 64 -c:v mpeg1video -q:v 2 -an -f mpeg '" + path.string() + "'";
        // Any status but zero counts as failure, which includes a shell that finds no ffmpeg.
        if (std::system(command.c_str()) != 0) return {};
    }
    return path.string();
}

void BM_MovieDecodeIntoImage(benchmark::State& state) {
    const std::string file = clip(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (file.empty()) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    std::vector<uint8_t> image(kMovieImageSize * kMovieImageSize * 4);
    // Set before a reader starts, since the frame callback is what fills the image.
    MovieFrames.image = image.data();
    int64_t frames = 0;
    double seconds = 0;
    for (auto _ : state) {
        host::media::VideoReader reader;
        if (!reader.open(file)) {
            state.SkipWithError("the clip did not open");
            // Leaves frames at 0 if this was the first pass, and the check after the loop then
            // returns before dividing.
            break;
        }
        // The clock runs from the start of decoding until the reader reports completion; opening
        // and stopping stay out of the fps. Polling can add some 200 microseconds to a pass.
        const auto begin = std::chrono::steady_clock::now();
        reader.start(
            [&](const host::media::VideoFrame& f) {
                TextureRendererRenderSample(f);
                ++frames;
            },
            host::media::Pacing::AsDecoded, nullptr, 0);
        while (!reader.completed()) std::this_thread::sleep_for(std::chrono::microseconds(200));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        reader.stop();
    }
    // The image is freed on return, so the shared pointer must not keep its address.
    MovieFrames.image = nullptr;
    std::filesystem::remove(file);
    if (frames == 0) return;
    const double fps = static_cast<double>(frames) / seconds;
    state.counters["fps"] = fps;
    // At 600 fps a frame costs 100 * 60 / 600 = 10 percent.
    state.counters["frame_share_pct"] = 100.0 * 60.0 / fps;
}
BENCHMARK(BM_MovieDecodeIntoImage)->Args({320, 240})->Args({640, 480})->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
