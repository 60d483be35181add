// The cost of real-time output: 36 playing channels (mixed rates, half of
// them looping streams refilled by the stream thread) mixed through the
// memory back end. core_percent is the share of one core that mixing one
// second of 22050 Hz output takes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "host/audio/audio.h"
#include "platform/sound/sound_device.h"

namespace {

// Builds a whole 16-bit PCM WAV file in memory, filled with noise. A frame is one sample for each
// channel, so align is 2 bytes in mono and 4 in stereo.
std::vector<uint8_t> makeWave(uint32_t rate, uint16_t channels, uint32_t frames) {
    const uint16_t align = static_cast<uint16_t>(channels * 2);
    std::vector<uint8_t> w;
    // Writes the low byte first, as RIFF wants: 0x1234 in two bytes becomes 34 12.
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) w.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto tag = [&](const char* t) { w.insert(w.end(), t, t + 4); };
    tag("RIFF");
    // The size is not known yet; the loop at the end writes it over these four bytes.
    put(0, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2);
    put(channels, 2);
    put(rate, 4);
    put(rate * align, 4);
    put(align, 2);
    put(16, 2);
    tag("data");
    put(frames * align, 4);
    uint32_t seed = 12345;
    for (uint32_t i = 0; i < frames * channels; ++i) {
        // The seed is fixed and the product wraps at 32 bits, so each run mixes the same noise.
        // The mask keeps samples from 0 to 16383, half of the positive range.
        seed = seed * 214013 + 2531011;
        put((seed >> 16) & 0x3FFF, 2);
    }
    // A RIFF size leaves out the tag and the size field themselves, hence the 8. With the 44-byte
    // header it is 36 plus the data bytes.
    const uint32_t riff = static_cast<uint32_t>(w.size() - 8);
    for (int i = 0; i < 4; ++i) w[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
    return w;
}

void BM_Mix36Channels(benchmark::State& state) {
    ::setenv("ZX_AUDIO", "memory", 1);
    if (!InitSoundChannels()) {
        state.SkipWithError("no sound device");
        return;
    }
    const uint32_t rates[] = {11025, 22050, 32000, 44100};
    // Lives until after ShutdownSound, so the wave bytes stay valid for as long as the channels
    // may play them.
    std::vector<std::vector<uint8_t>> waves;
    for (int c = 0; c < kSoundChannelCount; ++c) {
        const uint32_t rate = rates[c % 4];
        // Streams loop 3 s of sound; static sounds of 10 s are started again
        // when they end, so all 36 stay audible.
        const bool stream = c % 2 == 0;
        // Rate, stereo and streaming follow different remainders, which mixes their combinations.
        // Channel 6 is a 32000 Hz stereo stream of 96,000 frames, or 384,000 data bytes.
        waves.push_back(makeWave(rate, c % 3 == 0 ? 2 : 1, stream ? rate * 3 : rate * 10));
    }
    for (int c = 0; c < kSoundChannelCount; ++c) {
        const auto& w = waves[static_cast<size_t>(c)];
        PrepareChannelSound2D(c, w.data(), static_cast<uint32_t>(w.size()), c % 2 == 0 ? kPlayLooped : kPlayOnce);
        SetChannelVolume(c, -600);
        // Spreads the channels from -9000 for channel 0 to 8500 for channel 35.
        SetChannelPan(c, (c - 18) * 500);
        StartSoundChannel(c);
    }
    // Blocks are pulled from the device by hand, so mixing runs as fast as it can instead of at
    // playing speed.
    host::audio::Device* device = SoundOutputDevice();
    constexpr uint32_t kBlock = 512; // one SDL callback's worth
    std::vector<int16_t> out(kBlock * 2);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (uint32_t done = 0; done < kSoundOutputRate; done += kBlock) {
            device->render(out.data(), kBlock);
            // Waiting here puts the refills inside the measured time and has them finished before
            // the next block is mixed.
            SoundStreamWaitIdle();
        }
        // The odd channels are the ones that play once.
        for (int c = 1; c < kSoundChannelCount; c += 2) {
            if (!GetChannelBuffer(c)->isPlaying()) StartSoundChannel(c);
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(out.data());
    }
    // Counted before the shutdown and reported, so that a run in which channels fell silent shows
    // up.
    int playing = 0;
    for (int c = 0; c < kSoundChannelCount; ++c) {
        host::audio::Buffer* b = GetChannelBuffer(c);
        playing += b != nullptr && b->isPlaying();
    }
    const double audioSeconds = static_cast<double>(state.iterations()) * (kSoundOutputRate / kBlock * kBlock) /
                                kSoundOutputRate;
    state.counters["core_percent"] = 100.0 * seconds / audioSeconds;
    state.counters["channels"] = playing;
    ShutdownSound();
}
BENCHMARK(BM_Mix36Channels)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace
