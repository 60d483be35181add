// The three audio back ends and the choice between them.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "host/audio/audio.h"
#include "host/audio/mixer.h"
#include "host/os/clock.h"

namespace host::audio {

namespace {

constexpr uint16_t kOutputChannels = 2;
constexpr uint16_t kOutputBits = 16;

// The tag keeps its default of 1 and the other fields follow from the rate: at 44100 Hz a frame
// takes 2 * 16 / 8 = 4 bytes and a second 176400.
WaveFormat stereo16(uint32_t rate) {
    WaveFormat f;
    f.channels = kOutputChannels;
    f.bitsPerSample = kOutputBits;
    f.samplesPerSec = rate;
    f.blockAlign = kOutputChannels * kOutputBits / 8;
    f.avgBytesPerSec = rate * f.blockAlign;
    return f;
}

class MemoryDevice final : public Device {
public:
    explicit MemoryDevice(uint32_t rate) : Device(rate) {}
    WaveFormat outputFormat() const override { return stereo16(mixer_->sampleRate()); }
    bool render(int16_t* out, uint32_t frames) override {
        mixer_->render(out, frames);
        return true;
    }
};

class SdlDevice final : public Device {
public:
    explicit SdlDevice(uint32_t rate) : Device(rate) {}
    // The device goes first because its callback uses mixer_, which the base class destroys only
    // after this body. The two checks let a half-finished open() be undone: the subsystem may be
    // up with no device.
    ~SdlDevice() override {
        if (device_ != 0) SDL_CloseAudioDevice(device_);
        if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    WaveFormat outputFormat() const override { return stereo16(mixer_->sampleRate()); }

    bool open() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        // Recorded at once, so that the destructor gives the subsystem back even if opening the
        // device fails below.
        subsystem_ = true;
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(mixer_->sampleRate());
        want.format = AUDIO_S16SYS;
        want.channels = kOutputChannels;
        want.samples = kMixBlockFrames;
        want.callback = &SdlDevice::callback;
        want.userdata = this;
        // SDL converts to whatever the hardware wants.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (device_ == 0) return false;
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

private:
    static void callback(void* self, Uint8* stream, int bytes) {
        auto* device = static_cast<SdlDevice*>(self);
        const uint32_t frames = static_cast<uint32_t>(bytes) / (kOutputChannels * sizeof(int16_t));
        device->mixer_->render(reinterpret_cast<int16_t*>(stream), frames);
    }

    SDL_AudioDeviceID device_ = 0;
    bool subsystem_ = false;
};

// Appends the whole mix to a 16-bit stereo WAV file; the header's sizes are
// settled when the device closes. It mixes in real time on its own thread,
// or, on the virtual clock, on the thread that moves the clock, up to the
// clock's time: a scripted run's file then lasts as long as the run and
// comes out the same byte for byte.
class WavDevice final : public Device {
public:
    explicit WavDevice(uint32_t rate) : Device(rate) {}
    // Whatever mixes must stop before the header is rewritten: the thread is joined, or the
    // follower removed, so that frames_ is final and nothing writes to the file being closed. The
    // join may wait for a last sleep and mix.
    ~WavDevice() override {
        running_ = false;
        if (thread_.joinable()) thread_.join();
        if (follower_ >= 0) host::os::removeClockFollower(follower_);
        if (file_ != nullptr) {
            writeHeader();
            std::fclose(file_);
        }
    }
    WaveFormat outputFormat() const override { return stereo16(mixer_->sampleRate()); }

    bool open(const std::string& path) {
        file_ = std::fopen(path.c_str(), "wb");
        if (file_ == nullptr) return false;
        if (!writeHeader()) return false;
        if (host::os::clockIsVirtual()) {
            // Frames count from the clock's time at opening, so a device opened late in a run does
            // not begin with the time that passed before it.
            startTicks_ = host::os::virtualClockNow();
            follower_ = host::os::addClockFollower(host::os::ClockStage::Output,
                                                   [this](uint64_t now) { mixUntil(framesAt(now - startTicks_)); });
            return true;
        }
        running_ = true;
        thread_ = std::thread([this] { run(); });
        return true;
    }

private:
    // Runs at opening with frames_ at 0, which reserves the 44 bytes, and again at closing with
    // the real count. Seeking back to the end lets the samples follow the header.
    bool writeHeader() {
        const WaveFormat f = outputFormat();
        // Capped so that 36 + dataBytes still fits the 32-bit RIFF size; frames_ itself goes on
        // counting past that.
        const uint32_t dataBytes = static_cast<uint32_t>(std::min<uint64_t>(frames_ * f.blockAlign, 0xFFFFFFF0u - 36));
        uint8_t h[44];
        auto put32 = [&](int at, uint32_t v) {
            for (int i = 0; i < 4; ++i) h[at + i] = static_cast<uint8_t>(v >> (8 * i));
        };
        auto put16 = [&](int at, uint16_t v) {
            h[at] = static_cast<uint8_t>(v);
            h[at + 1] = static_cast<uint8_t>(v >> 8);
        };
        std::memcpy(h, "RIFF", 4);
        put32(4, 36 + dataBytes);
        std::memcpy(h + 8, "WAVEfmt ", 8);
        put32(16, 16);
        put16(20, f.formatTag);
        put16(22, f.channels);
        put32(24, f.samplesPerSec);
        put32(28, f.avgBytesPerSec);
        put16(32, f.blockAlign);
        put16(34, f.bitsPerSample);
        std::memcpy(h + 36, "data", 4);
        put32(40, dataBytes);
        return std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(h, 1, sizeof h, file_) == sizeof h &&
               std::fseek(file_, 0, SEEK_END) == 0;
    }

    // Output frames in the given counter ticks, rounded down.
    uint64_t framesAt(uint64_t ticks) const {
        // Whole seconds and the remainder are scaled apart, which keeps the products small on a
        // long run. For 2.5 seconds at 48000 Hz: 2 * 48000 + 24000 = 120000.
        const uint64_t rate = mixer_->sampleRate();
        const uint64_t seconds = ticks / host::os::kCounterFrequency;
        const uint64_t rest = ticks % host::os::kCounterFrequency;
        return seconds * rate + rest * rate / host::os::kCounterFrequency;
    }

    // Mixes and writes the frames from the last written one up to due.
    void mixUntil(uint64_t due) {
        // due is a total since the start, not an amount to add: with 1000 frames written and due
        // at 1441, 441 are mixed. An equal or earlier due does nothing.
        if (due <= frames_) return;
        // The cap bounds the block's memory; frames_ grows only by what was mixed, so the next
        // call picks up the remainder.
        const uint32_t frames = static_cast<uint32_t>(std::min<uint64_t>(due - frames_, 1u << 24));
        block_.resize(static_cast<size_t>(frames) * kOutputChannels);
        mixer_->render(block_.data(), frames);
        std::fwrite(block_.data(), sizeof(int16_t), block_.size(), file_);
        frames_ += frames;
    }

    void run() {
        using Clock = std::chrono::steady_clock;
        // Each pass works from the time since this one start, so a sleep that overruns is made up:
        // waking after 12 ms instead of 10 gives about 576 frames at 48000 Hz, not 480.
        const auto start = Clock::now();
        while (running_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            mixUntil(static_cast<uint64_t>(seconds * mixer_->sampleRate()));
        }
    }

    std::FILE* file_ = nullptr;
    std::thread thread_;
    std::atomic<bool> running_{false};
    // Frames mixed so far. Only the mixing side changes it, and the destructor reads it after that
    // side has stopped, so it needs no lock.
    uint64_t frames_ = 0;
    std::vector<int16_t> block_;
    uint64_t startTicks_ = 0;
    int follower_ = -1;
};

} // namespace

// Matching is exact and case-sensitive. "wav:out.wav" gives Wav with the path "out.wav"; "wav:"
// without a name falls through to the message and None. wavPath is left alone for the other
// results.
Backend backendFromEnvironment(std::string* wavPath) {
    const char* text = std::getenv("ZX_AUDIO");
    if (text == nullptr || *text == '\0' || std::strcmp(text, "sdl") == 0) return Backend::Sdl;
    if (std::strcmp(text, "memory") == 0) return Backend::Memory;
    if (std::strncmp(text, "wav:", 4) == 0 && text[4] != '\0') {
        if (wavPath != nullptr) *wavPath = text + 4;
        return Backend::Wav;
    }
    if (std::strcmp(text, "none") != 0) std::fprintf(stderr, "ZX_AUDIO=%s not understood: no sound\n", text);
    return Backend::None;
}

std::unique_ptr<Device> openDevice(Backend backend, uint32_t sampleRate, const std::string& wavPath) {
    if (sampleRate < kFrequencyMin || sampleRate > kFrequencyMax) return nullptr;
    switch (backend) {
    case Backend::Memory:
        return std::make_unique<MemoryDevice>(sampleRate);
    case Backend::Sdl: {
        auto device = std::make_unique<SdlDevice>(sampleRate);
        // A failed open drops the device here, and its destructor releases what had been acquired.
        if (!device->open()) return nullptr;
        return device;
    }
    case Backend::Wav: {
        auto device = std::make_unique<WavDevice>(sampleRate);
        if (!device->open(wavPath)) {
            std::fprintf(stderr, "cannot write the sound to %s\n", wavPath.c_str());
            return nullptr;
        }
        return device;
    }
    case Backend::None:
        break;
    }
    return nullptr;
}

std::unique_ptr<Device> openDefaultDevice(uint32_t sampleRate) {
    std::string path;
    const Backend backend = backendFromEnvironment(&path);
    return openDevice(backend, sampleRate, path);
}

} // namespace host::audio
