#pragma once
// The sound device: secondary buffers of PCM data that play once or loop,
// with volume, pan, frequency, position notifications and a 3D kind, mixed
// by our own mixer into one 16-bit stereo output. Three back ends behind one
// interface, chosen at run time:
//   SDL      the audio device, mixed in SDL's audio callback;
//   memory   no device: the caller mixes on demand (tests, benchmarks);
//   WAV      the whole mix written to a WAV file, paced in real time, or
//            on the virtual clock by the clock (host/os/clock.h).
// ZX_AUDIO picks it for the program: unset or "sdl" the device, "memory",
// "wav:FILE", or "none" (no device can be created).
// audio.cpp implements the buffers, the mix and the device's common part;
// backends.cpp the three back ends and their choice.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace host::audio {

struct WaveFormat {
    uint16_t formatTag = 1; // 1 = PCM, the only kind a buffer can play
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
};

// Buffer capability flags.
constexpr uint32_t kCtrl3D = 0x10;
constexpr uint32_t kCtrlFrequency = 0x20;
constexpr uint32_t kCtrlPan = 0x40;
constexpr uint32_t kCtrlVolume = 0x80;
constexpr uint32_t kCtrlPositionNotify = 0x100;
constexpr uint32_t kGetCurrentPosition2 = 0x10000;
constexpr uint32_t kMuteAt3DMaxDistance = 0x20000;

constexpr int32_t kVolumeMin = -10000; // hundredths of a decibel: silence
constexpr int32_t kVolumeMax = 0;
constexpr int32_t kPanLeft = -10000;
constexpr int32_t kPanRight = 10000;
constexpr uint32_t kFrequencyMin = 100;
constexpr uint32_t kFrequencyMax = 200000;

// Gain of a level in hundredths of a decibel (10^(v/2000); -10000 is 0).
float levelToGain(int32_t hundredthsOfDb);

class Mixer;

// One secondary buffer. All calls are safe from any thread.
class Buffer {
public:
    ~Buffer();
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    const WaveFormat& format() const { return format_; }
    uint32_t size() const { return static_cast<uint32_t>(data_.size()); }
    uint32_t caps() const { return caps_; }

    // Direct access to the bytes at [offset, offset + bytes) of the ring:
    // the first part and, when the range wraps, the second (else null, 0).
    // The mixer does not run between lock and unlock, so keep it short.
    bool lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* size1, void** part2, uint32_t* size2);
    void unlock();

    bool play(bool looping);
    void stop();
    bool isPlaying() const;
    bool isLooping() const;
    // Play and write cursors in bytes.
    void getPosition(uint32_t* play, uint32_t* write) const;
    bool setCurrentPosition(uint32_t byteOffset);

    // Each fails (false) without the matching capability.
    bool setVolume(int32_t hundredthsOfDb); // -10000..0
    bool setPan(int32_t pan);               // -10000 left .. 10000 right
    bool setFrequency(uint32_t hz);         // 0 restores the format's rate
    int32_t volume() const;
    int32_t pan() const;
    uint32_t frequency() const;

    // 3D kind only: position relative to the listener (x right, y up, z
    // ahead) and the distances of the inverse-distance roll-off.
    bool set3DPosition(float x, float y, float z);
    bool setMinDistance(float d);
    bool setMaxDistance(float d);
    void get3DPosition(float out[3]) const;
    float minDistance() const;
    float maxDistance() const;

    // Position notifications: signal runs (on the mixing thread, with the
    // mixer busy: it must only hand over) each time the play cursor reaches
    // one of the byte offsets. Needs kCtrlPositionNotify; only while stopped.
    bool setNotifications(std::vector<uint32_t> offsets, std::function<void()> signal);

private:
    friend class Mixer;
    friend class Device;
    Buffer(Mixer& mixer, const WaveFormat& format, uint32_t bytes, uint32_t caps);

    Mixer& mixer_;
    WaveFormat format_;
    uint32_t caps_;
    std::vector<uint8_t> data_;
    // Everything below is guarded by the mixer's lock.
    bool playing_ = false;
    bool looping_ = false;
    uint64_t position_ = 0; // sample frames, 32.32 fixed point
    int32_t volume_ = 0;
    int32_t pan_ = 0;
    uint32_t frequency_ = 0;
    float position3D_[3] = {0, 0, 0};
    float minDistance_ = 1.0f;
    float maxDistance_ = 1.0e9f;
    std::vector<uint32_t> notifyFrames_;
    std::function<void()> signal_;
};

enum class Backend { Sdl, Memory, Wav, None };

// What ZX_AUDIO asks for; wavPath is set for the WAV back end.
Backend backendFromEnvironment(std::string* wavPath);

class Device {
public:
    virtual ~Device();
    // The output format every buffer is mixed into.
    virtual WaveFormat outputFormat() const = 0;
    // Buffers stay valid while the device lives; a buffer that is dropped
    // leaves the mix at once.
    std::shared_ptr<Buffer> createBuffer(const WaveFormat& format, uint32_t bytes, uint32_t caps);
    // Memory back end: mixes the next frames into out (interleaved stereo).
    // The other back ends mix on their own and refuse (false).
    virtual bool render(int16_t* out, uint32_t frames);

protected:
    explicit Device(uint32_t sampleRate);
    std::unique_ptr<Mixer> mixer_;
};

// Opens a device with 16-bit stereo output at the given rate; null when the
// back end cannot start (no audio device, unwritable file, Backend::None).
std::unique_ptr<Device> openDevice(Backend backend, uint32_t sampleRate, const std::string& wavPath = {});

// The back end ZX_AUDIO names, or the SDL device.
std::unique_ptr<Device> openDefaultDevice(uint32_t sampleRate);

} // namespace host::audio
