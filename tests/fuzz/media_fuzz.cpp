// Fuzz target: music and movie files. Every input is refused at open or
// decoded to its end; the movie's pictures go through the frame copy.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "host/media/media.h"
#include "platform/video/movie.h"

namespace {

// Turns the reader's callbacks into flags that the fuzz target polls; they are atomic so that a
// callback may come from another thread.
struct Listener : host::media::AudioListener {
    std::atomic<bool> done{false};
    std::atomic<bool> opened{false};
    std::atomic<bool> answered{false};
    void onStatus(host::media::Status s, int32_t result) override {
        using host::media::Status;
        if (s == Status::Opened) {
            // Stored before answered, because the waiter reads opened as soon as answered is true.
            // A failed open still sets answered, which ends the wait at once.
            opened = result >= 0;
            answered = true;
        }
        if (s == Status::EndOfFile || s == Status::Error || s == Status::Closed) done = true;
    }
    void onSample(const uint8_t*, uint32_t) override {}
};

// Returns after ten seconds even if pred never holds, and does not tell the caller which happened.
template <class Pred>
void waitFor(Pred pred) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!pred() && std::chrono::steady_clock::now() < end) std::this_thread::yield();
}

std::vector<uint8_t> Image(kMovieImageSize * kMovieImageSize * 4);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The process id keeps fuzzers running side by side from overwriting each other's file.
    const std::string path = "/tmp/zx-media-fuzz-" + std::to_string(::getpid());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return 0;
    if (size != 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
    {
        // Declared before the reader, so it is destroyed after it and outlives the reference the
        // reader was given.
        Listener l;
        host::media::AudioReader reader(l, false);
        reader.open(path);
        waitFor([&] { return l.answered.load(); });
        if (l.opened) {
            reader.start();
            waitFor([&] { return l.done.load(); });
        }
    }
    MovieFrames.image = Image.data();
    {
        host::media::VideoReader video;
        if (video.open(path) && video.start(TextureRendererRenderSample, host::media::Pacing::AsDecoded, nullptr, 0))
            waitFor([&] { return video.completed(); });
    }
    // Cleared only after the block above has destroyed the video reader, so the image stays set
    // for as long as the reader exists.
    MovieFrames.image = nullptr;
    std::remove(path.c_str());
    return 0;
}
