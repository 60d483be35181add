#pragma once
// The mixer behind every audio back end: sums the playing buffers into
// interleaved 16-bit stereo. Private to host/audio.
#include <cstdint>
#include <mutex>
#include <vector>

namespace host::audio {

class Buffer;

// Output frames the device back end asks the mixer for at a time.
constexpr uint32_t kMixBlockFrames = 512;

class Mixer {
public:
    explicit Mixer(uint32_t sampleRate) : rate_(sampleRate) {}
    uint32_t sampleRate() const { return rate_; }

    // Mixes the next frames of every playing buffer into out (stereo).
    void render(int16_t* out, uint32_t frames);

    void attach(Buffer* b);
    void detach(Buffer* b);
    std::mutex& lock() { return lock_; }

private:
    void mixBuffer(Buffer& b, float* acc, uint32_t frames, std::vector<Buffer*>& signalled);

    uint32_t rate_;
    std::mutex lock_;
    std::vector<Buffer*> buffers_;
    std::vector<float> accumulator_;
    std::vector<Buffer*> signalled_;
};

} // namespace host::audio
