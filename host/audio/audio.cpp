/*
 * Implements sound buffers and the mixer that sums them into 16-bit stereo. A device creates
 * buffers, which attach themselves to its mixer; callers fill them between lock and unlock and
 * start them. Each mixer render resamples the playing buffers into a float accumulator, moves
 * their cursors, and then runs the notification callbacks that came due. One mixer lock covers the
 * changing buffer state, so a buffer left locked holds up rendering. Cursors are kept as 32.32
 * fixed-point frames, while callers give and get byte offsets.
 */
#include "host/audio/audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/audio/mixer.h"

namespace host::audio {

// Levels are hundredths of a decibel: -2000 gives 0.1 and -600 about 0.5. The lowest level gives
// exactly 0, which lets mixFrames skip the sample work.
float levelToGain(int32_t level) {
    if (level <= kVolumeMin) return 0.0f;
    if (level >= 0) return 1.0f;
    return std::pow(10.0f, static_cast<float>(level) / 2000.0f);
}

// ---- buffers ----

Buffer::Buffer(Mixer& mixer, const WaveFormat& format, uint32_t bytes, uint32_t caps)
    : mixer_(mixer), format_(format), caps_(caps), frequency_(format.samplesPerSec) {
    // Fresh buffers hold silence in their own format.
    data_.assign(bytes, format.bitsPerSample == 8 ? 0x80 : 0x00);
    // Attached last, because the mixer may render from another thread as soon as it knows the
    // buffer.
    mixer_.attach(this);
}

// Detaching waits for the mixer lock, so a render in progress finishes with the data before it is
// destroyed.
Buffer::~Buffer() { mixer_.detach(this); }

bool Buffer::lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* size1, void** part2, uint32_t* size2) {
    const uint32_t total = size();
    if (offset >= total || bytes == 0 || bytes > total || part1 == nullptr || size1 == nullptr) return false;
    // Success leaves the mixer lock held until unlock, and rendering waits meanwhile. The failures
    // above return before taking it, so unlock must follow only a true result.
    mixer_.lock().lock();
    // A range past the end continues at the start: in a 1000-byte buffer, offset 900 with 300
    // bytes gives 100 at 900 and 200 at 0.
    const uint32_t first = std::min(bytes, total - offset);
    *part1 = data_.data() + offset;
    *size1 = first;
    void* second = first < bytes ? data_.data() : nullptr;
    const uint32_t secondSize = bytes - first;
    if (part2 != nullptr) *part2 = second;
    if (size2 != nullptr) *size2 = secondSize;
    return true;
}

void Buffer::unlock() { mixer_.lock().unlock(); }

bool Buffer::play(bool looping) {
    std::lock_guard guard(mixer_.lock());
    // The cursor is left alone, so playing after stop resumes where it stood.
    playing_ = true;
    looping_ = looping;
    return true;
}

void Buffer::stop() {
    std::lock_guard guard(mixer_.lock());
    playing_ = false;
}

bool Buffer::isPlaying() const {
    std::lock_guard guard(mixer_.lock());
    return playing_;
}

bool Buffer::isLooping() const {
    std::lock_guard guard(mixer_.lock());
    return looping_;
}

void Buffer::getPosition(uint32_t* play, uint32_t* write) const {
    std::lock_guard guard(mixer_.lock());
    const uint32_t frames = static_cast<uint32_t>(position_ >> 32);
    if (play != nullptr) *play = frames * format_.blockAlign;
    if (write != nullptr) {
        // The write cursor stands one mixing block ahead of play: the bytes
        // between them may already be taken into the device's next block, so
        // a writer keeps out of them. Callers that keep data just ahead of
        // play rely on the two differing.
        const uint32_t rate = frequency_ != 0 ? frequency_ : format_.samplesPerSec;
        // Converts one output block to frames at the buffer's own rate, rounded up so the lead
        // never falls short of the block.
        const uint64_t ahead = (uint64_t{kMixBlockFrames} * rate + mixer_.sampleRate() - 1) / mixer_.sampleRate();
        const uint32_t ringFrames = static_cast<uint32_t>(data_.size() / format_.blockAlign);
        // Capped at half the ring, so that in a short buffer the write cursor does not run round
        // to play. In a 1000-frame ring with play at 900 and a lead of 200, write is at frame 100.
        const uint32_t lead = static_cast<uint32_t>(std::min<uint64_t>(ahead, ringFrames / 2));
        *write = ringFrames != 0 ? (frames + lead) % ringFrames * format_.blockAlign : 0;
    }
}

bool Buffer::setCurrentPosition(uint32_t byteOffset) {
    if (byteOffset >= size()) return false;
    std::lock_guard guard(mixer_.lock());
    // Rounds down to a whole frame and clears the fraction: with 4-byte frames, offset 10 becomes
    // frame 2.
    position_ = static_cast<uint64_t>(byteOffset / format_.blockAlign) << 32;
    return true;
}

bool Buffer::setVolume(int32_t level) {
    if (!(caps_ & kCtrlVolume) || level < kVolumeMin || level > kVolumeMax) return false;
    std::lock_guard guard(mixer_.lock());
    volume_ = level;
    return true;
}

bool Buffer::setPan(int32_t pan) {
    if (!(caps_ & kCtrlPan) || pan < kPanLeft || pan > kPanRight) return false;
    std::lock_guard guard(mixer_.lock());
    pan_ = pan;
    return true;
}

bool Buffer::setFrequency(uint32_t hz) {
    if (!(caps_ & kCtrlFrequency)) return false;
    // Zero means back to the rate of the buffer's format.
    if (hz == 0) hz = format_.samplesPerSec;
    if (hz < kFrequencyMin || hz > kFrequencyMax) return false;
    std::lock_guard guard(mixer_.lock());
    frequency_ = hz;
    return true;
}

int32_t Buffer::volume() const {
    std::lock_guard guard(mixer_.lock());
    return volume_;
}

int32_t Buffer::pan() const {
    std::lock_guard guard(mixer_.lock());
    return pan_;
}

uint32_t Buffer::frequency() const {
    std::lock_guard guard(mixer_.lock());
    return frequency_;
}

bool Buffer::set3DPosition(float x, float y, float z) {
    if (!(caps_ & kCtrl3D) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return false;
    std::lock_guard guard(mixer_.lock());
    position3D_[0] = x;
    position3D_[1] = y;
    position3D_[2] = z;
    return true;
}

bool Buffer::setMinDistance(float d) {
    // Written as a negated comparison so that NaN is refused as well. The order of the two
    // distances is not checked here; mixBuffer copes with a maximum below the minimum.
    if (!(caps_ & kCtrl3D) || !(d > 0.0f) || !std::isfinite(d)) return false;
    std::lock_guard guard(mixer_.lock());
    minDistance_ = d;
    return true;
}

bool Buffer::setMaxDistance(float d) {
    if (!(caps_ & kCtrl3D) || !(d > 0.0f) || !std::isfinite(d)) return false;
    std::lock_guard guard(mixer_.lock());
    maxDistance_ = d;
    return true;
}

void Buffer::get3DPosition(float out[3]) const {
    std::lock_guard guard(mixer_.lock());
    std::memcpy(out, position3D_, sizeof position3D_);
}

float Buffer::minDistance() const {
    std::lock_guard guard(mixer_.lock());
    return minDistance_;
}

float Buffer::maxDistance() const {
    std::lock_guard guard(mixer_.lock());
    return maxDistance_;
}

bool Buffer::setNotifications(std::vector<uint32_t> offsets, std::function<void()> signal) {
    if (!(caps_ & kCtrlPositionNotify)) return false;
    std::lock_guard guard(mixer_.lock());
    // Offsets can only be changed while the buffer is stopped.
    if (playing_) return false;
    notifyFrames_.clear();
    for (uint32_t offset : offsets) {
        if (offset >= data_.size()) return false;
        notifyFrames_.push_back(offset / format_.blockAlign);
    }
    signal_ = std::move(signal);
    return true;
}

// ---- mixing ----

void Mixer::attach(Buffer* b) {
    std::lock_guard guard(lock_);
    buffers_.push_back(b);
}

void Mixer::detach(Buffer* b) {
    std::lock_guard guard(lock_);
    std::erase(buffers_, b);
}

namespace {

// Gives both sides in the 16-bit range; a mono frame supplies the same sample twice, as Channels -
// 1 is then 0. 8-bit samples are unsigned around 128, so 0 becomes -32768 and 255 becomes 32512.
template <int Bits, int Channels>
inline void readFrame(const uint8_t* data, uint64_t frame, float& left, float& right) {
    if constexpr (Bits == 16) {
        int16_t s[Channels];
        // Copied rather than read through a cast pointer, so the byte data needs no 16-bit
        // alignment.
        std::memcpy(s, data + frame * 2 * Channels, sizeof s);
        left = s[0];
        right = s[Channels - 1];
    } else {
        const uint8_t* p = data + frame * Channels;
        left = static_cast<float>((p[0] - 128) * 256);
        right = static_cast<float>((p[Channels - 1] - 128) * 256);
    }
}

struct MixState {
    uint64_t position;  // 32.32 frames
    uint64_t step;
    uint64_t total;     // frames in the buffer
    uint64_t advanced;  // whole frames the cursor moved
    bool looping;
    bool ended;
};

// Linear interpolation between neighbouring frames; at the end of a one-shot
// buffer the last frame is held.
template <int Bits, int Channels>
void mixFrames(const uint8_t* data, MixState& s, float* acc, uint32_t frames, float gainL, float gainR) {
    // A silent buffer skips the samples but still moves its cursor, so its position, end and
    // notifications keep time.
    const bool audible = gainL != 0.0f || gainR != 0.0f;
    // Fits in 64 bits because createBuffer limits a buffer to 2^28 bytes, hence at most 2^28
    // frames.
    const uint64_t wrap = s.total << 32;
    for (uint32_t i = 0; i < frames; ++i) {
        if (audible) {
            const uint64_t index = s.position >> 32;
            const uint64_t next = index + 1 < s.total ? index + 1 : (s.looping ? 0 : index);
            // The low 32 bits are the way to the next frame: at position 10.25, samples 100 and
            // 200 mix to 125.
            const float frac = static_cast<float>(s.position & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
            float l0, r0, l1, r1;
            readFrame<Bits, Channels>(data, index, l0, r0);
            readFrame<Bits, Channels>(data, next, l1, r1);
            acc[2 * i] += (l0 + (l1 - l0) * frac) * gainL;
            acc[2 * i + 1] += (r0 + (r1 - r0) * frac) * gainR;
        }
        const uint64_t before = s.position >> 32;
        s.position += s.step;
        // Counted before the wrap below, so passing the loop point does not lose frames.
        s.advanced += (s.position >> 32) - before;
        if (s.position >= wrap) {
            if (!s.looping) {
                s.ended = true;
                return;
            }
            // A remainder, not one subtraction, since a large step can pass a very short loop more
            // than once. The fraction is kept.
            s.position %= wrap;
        }
    }
}

using MixFn = void (*)(const uint8_t*, MixState&, float*, uint32_t, float, float);

// Depends on createBuffer admitting only 8 or 16 bits and one or two channels.
MixFn pickMix(uint16_t bits, uint16_t channels) {
    if (bits == 16) return channels == 2 ? mixFrames<16, 2> : mixFrames<16, 1>;
    return channels == 2 ? mixFrames<8, 2> : mixFrames<8, 1>;
}

// Side gains of a pan: the far side loses pan hundredths of a decibel.
void panGains(int32_t pan, float& left, float& right) {
    left = pan > 0 ? levelToGain(-pan) : 1.0f;
    right = pan < 0 ? levelToGain(pan) : 1.0f;
}

// Far side attenuation of a source fully to one side, in hundredths of a dB.
constexpr float kFullSidePan = 2000.0f;

} // namespace

// Runs with the mixer lock held by render. Adds to acc without clearing it, and records the buffer
// in signalled if a notification came due.
void Mixer::mixBuffer(Buffer& b, float* acc, uint32_t frames, std::vector<Buffer*>& signalled) {
    const WaveFormat& f = b.format_;
    MixState s{};
    s.total = b.data_.size() / f.blockAlign;
    if (s.total == 0) {
        b.playing_ = false;
        return;
    }
    s.position = b.position_;
    // Source frames for each output frame: 22050 Hz into a 44100 Hz output steps by 0.5, stored as
    // 0x80000000.
    s.step = (static_cast<uint64_t>(b.frequency_) << 32) / rate_;
    s.looping = b.looping_;

    float gain = levelToGain(b.volume_);
    int32_t pan = b.pan_;
    if (b.caps_ & kCtrl3D) {
        const float* p = b.position3D_;
        // The listener sits at the origin, so the position is also the offset from the listener.
        const float distance = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        if ((b.caps_ & kMuteAt3DMaxDistance) && distance > b.maxDistance_) {
            gain = 0.0f;
        } else {
            // The upper bound is raised to at least the minimum, because std::clamp requires
            // ordered bounds.
            const float d = std::clamp(distance, b.minDistance_, std::max(b.minDistance_, b.maxDistance_));
            // Full gain up to the minimum distance, then falling in proportion: minimum 2 at
            // distance 8 gives 0.25. Past the maximum the gain stays level unless the mute flag is
            // set.
            gain *= b.minDistance_ / d;
        }
        // The sideways share of the direction sets the pan: x = 3 at distance 5 gives 1200. A
        // source at the listener has no direction and stays centred.
        pan = distance > 0.0f ? static_cast<int32_t>(p[0] / distance * kFullSidePan) : 0;
    }
    float left, right;
    panGains(pan, left, right);

    const uint64_t start = s.position >> 32;
    pickMix(f.bitsPerSample, f.channels)(b.data_.data(), s, acc, frames, gain * left, gain * right);
    if (s.ended) {
        b.playing_ = false;
        b.position_ = 0;
        // The last step may overshoot the end, so the count is set to the frames that really
        // remained; offsets up to the last frame still fire.
        s.advanced = s.total - start;
    } else {
        b.position_ = s.position;
    }
    // A notification fires once the frame at its offset has been played.
    if (b.signal_) {
        for (uint64_t n : b.notifyFrames_) {
            // Distance forward from the starting cursor, across the loop point if needed: with
            // 1000 frames, start 990 and 20 advanced, frame 5 is 15 away and fires.
            const uint64_t distance = n >= start ? n - start : n + s.total - start;
            if (distance < s.advanced) {
                signalled.push_back(&b);
                // One signal for each render call is enough, however many offsets were passed.
                break;
            }
        }
    }
}

void Mixer::render(int16_t* out, uint32_t frames) {
    std::lock_guard guard(lock_);
    accumulator_.assign(static_cast<size_t>(frames) * 2, 0.0f);
    signalled_.clear();
    for (Buffer* b : buffers_) {
        if (b->playing_) mixBuffer(*b, accumulator_.data(), frames, signalled_);
    }
    for (size_t i = 0; i < accumulator_.size(); ++i) {
        // Clipped only after all buffers are summed, so loud buffers can cancel out before the
        // limit applies. The next line rounds to the nearest value on both sides of zero.
        const float v = std::clamp(accumulator_[i], -32768.0f, 32767.0f);
        out[i] = static_cast<int16_t>(v >= 0.0f ? v + 0.5f : v - 0.5f);
    }
    // Callbacks run after the output is complete but with the lock still held, so they must not
    // wait for a thread that needs this mixer.
    for (Buffer* b : signalled_) b->signal_();
}

// ---- devices ----

Device::Device(uint32_t sampleRate) : mixer_(std::make_unique<Mixer>(sampleRate)) {}

Device::~Device() = default;

bool Device::render(int16_t*, uint32_t) { return false; }

std::shared_ptr<Buffer> Device::createBuffer(const WaveFormat& f, uint32_t bytes, uint32_t caps) {
    const bool pcm = f.formatTag == 1 && (f.channels == 1 || f.channels == 2) &&
                     (f.bitsPerSample == 8 || f.bitsPerSample == 16) &&
                     f.blockAlign == f.channels * f.bitsPerSample / 8 && f.samplesPerSec >= kFrequencyMin &&
                     f.samplesPerSec <= kFrequencyMax;
    constexpr uint32_t kLargestBuffer = 0x10000000;
    // At least one whole frame is required, since the mixer works in frames and stops a buffer
    // that has none.
    if (!pcm || bytes < f.blockAlign || bytes > kLargestBuffer) return nullptr;
    // 3D sources are mono and have no pan or volume of their own.
    if ((caps & kCtrl3D) && (f.channels != 1 || (caps & (kCtrlPan | kCtrlVolume)))) return nullptr;
    // The buffer keeps using this device's mixer, even in its destructor, so it must be released
    // before the device.
    return std::shared_ptr<Buffer>(new Buffer(*mixer_, f, bytes, caps));
}

} // namespace host::audio
