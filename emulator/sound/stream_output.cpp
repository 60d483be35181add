/*
 * Plays up to two sound chip rings through looping device buffers, a pair of sinks A and B for
 * each channel. Start and Resume only record a request; Update, told how many bytes are on offer,
 * decides when there is enough to go ahead, while Stop runs Update itself and takes effect at
 * once. Write copies from the caller's ring into both buffers, clear of the play position, and
 * starts them once enough is in place. The two byte counts and the mark in each channel link
 * Update's decisions to Write's progress.
 */
#include "emulator/sound/stream_output.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "core/frame.h"
#include "host/audio/audio.h"
#include "platform/sound/sound_device.h"

HxStreamOutput* HxStream;

namespace {

constexpr uint32_t kCountWrap = 0x100000;
// In bytes: 2048 is 512 stereo samples, or about 12 ms at 44100 Hz.
constexpr uint32_t kStartLead = 2048;
constexpr uint32_t kPlayAfter = 6000;
constexpr uint32_t kFramesPerSecond[4] = {60, 60, 60, 50};

// A looping buffer of the game's sound device.
class MixerSoundSink final : public HxSoundSink {
public:
    explicit MixerSoundSink(std::shared_ptr<host::audio::Buffer> buffer) : buffer_(std::move(buffer)) {}
    bool GetPositions(uint32_t* play, uint32_t* write) override {
        buffer_->getPosition(play, write);
        return true;
    }
    bool Lock(uint32_t offset, uint32_t bytes, uint8_t** part1, uint32_t* size1, uint8_t** part2,
              uint32_t* size2) override {
        void* p1 = nullptr;
        void* p2 = nullptr;
        if (!buffer_->lock(offset, bytes, &p1, size1, &p2, size2)) return false;
        *part1 = static_cast<uint8_t*>(p1);
        *part2 = static_cast<uint8_t*>(p2);
        return true;
    }
    void Unlock(uint8_t*, uint32_t, uint8_t*, uint32_t) override { buffer_->unlock(); }
    void Play(bool loop) override { buffer_->play(loop); }
    void SetPosition(uint32_t offset) override { buffer_->setCurrentPosition(offset); }
    void Stop() override { buffer_->stop(); }
    void SetPan(int32_t pan) override { buffer_->setPan(pan); }

private:
    std::shared_ptr<host::audio::Buffer> buffer_;
};

// 44100 Hz, 16-bit stereo, as the consoles' sound chip delivers it; null
// while the game has no sound device.
HxSoundSink* DeviceSoundSink(uint32_t size) {
    // Without a device the result is null, and the stream then runs with no buffer: Write returns
    // 0 and the other methods pass over the missing sinks.
    host::audio::Device* device = IsSoundReady() ? SoundOutputDevice() : nullptr;
    if (device == nullptr || size == 0) return nullptr;
    host::audio::WaveFormat format;
    format.channels = 2;
    format.samplesPerSec = 44100;
    format.bitsPerSample = 16;
    format.blockAlign = 4;
    format.avgBytesPerSec = 44100 * 4;
    auto buffer = device->createBuffer(format, size, host::audio::kCtrlPan | host::audio::kCtrlVolume |
                                                         host::audio::kGetCurrentPosition2);
    return buffer ? new MixerSoundSink(std::move(buffer)) : nullptr;
}

// Copies a run of bytes into a locked span that may come in two parts.
struct LockedSpan {
    uint8_t* part[2];
    uint32_t size[2];
    uint32_t at = 0;

    void Put(const uint8_t* src, uint32_t n) {
        while (n > 0) {
            // The position runs on over both parts and from one Put to the next. With parts of 100
            // and 50 bytes, a Put of 80 and then one of 60 fills the first part and 40 bytes of
            // the second.
            const int k = at < size[0] ? 0 : 1;
            const uint32_t offset = k == 0 ? at : at - size[0];
            // Bytes beyond the second part are dropped; without this return, room would be 0 and
            // the loop would not end.
            if (k == 1 && offset >= size[1]) return;
            const uint32_t room = size[k] - offset;
            const uint32_t take = std::min(room, n);
            std::memcpy(part[k] + offset, src, take);
            src += take;
            n -= take;
            at += take;
        }
    }
};

} // namespace

// The constructor calls through this pointer, so a replacement must be set before a stream is
// made. The stream owns the sinks it gets back and deletes them.
HxSoundSink* (*HxCreateSoundSink)(uint32_t size) = DeviceSoundSink;

HxStreamOutput::HxStreamOutput(uint32_t ringSizeIn, int32_t region) {
    HxStream = this;
    framesPerSecond = kFramesPerSecond[region & 3];
    ringSize = ringSizeIn;
    for (HxStreamChannel& c : channel) {
        c = HxStreamChannel{};
        if (HxCreateSoundSink == nullptr) continue;
        c.bufferB = HxCreateSoundSink(ringSize);
        c.bufferA = HxCreateSoundSink(ringSize);
        for (HxSoundSink* b : {c.bufferB, c.bufferA}) {
            uint8_t* p1 = nullptr;
            uint8_t* p2 = nullptr;
            uint32_t n1 = 0, n2 = 0;
            // Both buffers start out silent, since they loop over their whole length and may play
            // parts that Write has not reached yet.
            if (b && b->Lock(0, ringSize, &p1, &n1, &p2, &n2)) {
                if (p1) std::memset(p1, 0, n1);
                if (p2) std::memset(p2, 0, n2);
                b->Unlock(p1, n1, p2, n2);
            }
        }
    }
}

HxStreamOutput::~HxStreamOutput() {
    for (int ch = 0; ch < 2; ++ch) {
        // Stopping comes before the deletes because it still calls the sinks.
        Stop(ch);
        delete channel[ch].bufferA;
        delete channel[ch].bufferB;
        channel[ch].bufferA = channel[ch].bufferB = nullptr;
    }
    if (HxStream == this) HxStream = nullptr;
}

void HxStreamOutput::Start(int ch) { channel[ch & 1].controlState = HxStreamState::StartRequested; }
void HxStreamOutput::Resume(int ch) { channel[ch & 1].controlState = HxStreamState::ResumeRequested; }

void HxStreamOutput::Stop(int ch) {
    channel[ch & 1].controlState = HxStreamState::StopRequested;
    Update(ch, 0);
}

// Advances the channel's state and returns 1 while a start or resume waits for data, -1 while too
// much is queued, and 0 otherwise.
int32_t HxStreamOutput::Update(int ch, uint32_t bytes) {
    HxStreamChannel& c = channel[ch & 1];
    // Both counts are cut back together, which keeps their difference. Cutting only one that had
    // passed 0x100000 would make the lead jump by that amount.
    if ((c.writtenCount & kCountWrap) && (c.queuedCount & kCountWrap)) {
        c.writtenCount %= kCountWrap;
        c.queuedCount %= kCountWrap;
    }
    const uint32_t v = bytes + c.queuedCount;
    const auto d = static_cast<int32_t>(v - c.writtenCount);
    switch (c.controlState) {
    case HxStreamState::StartRequested:
    case HxStreamState::ResumeRequested: {
        const bool resume = c.controlState == HxStreamState::ResumeRequested;
        const int32_t need = resume ? 4096 : 5120;
        const int32_t throttle = resume ? 6144 : 7168;
        // With equal counts, a start offered 8000 bytes passes the 5120 needed but exceeds 7168,
        // so it is throttled. The 2048 added below brings the lead to 5952 at the next call with
        // 8000, under the 6144 limit, and the channel runs.
        if (!(v > c.writtenCount && d >= need)) return 1;
        c.controlState = d > throttle ? HxStreamState::Throttled : HxStreamState::Running;
        c.mark = kStartLead;
        c.writtenCount += kStartLead;
        // A resume continues without resetting the position. A fresh start does not play here;
        // Write does that when it has filled enough.
        if (resume && c.bufferState == HxStreamState::BufferStopped) {
            if (c.bufferA) c.bufferA->Play(true);
            if (c.bufferB) c.bufferB->Play(true);
            c.playing = 1;
        }
        c.bufferState = HxStreamState::BufferPlaying;
        return c.controlState == HxStreamState::Throttled ? -1 : 0;
    }
    case HxStreamState::StopRequested:
        if (c.bufferState == HxStreamState::BufferPlaying) {
            if (c.bufferA) c.bufferA->Stop();
            if (c.bufferB) c.bufferB->Stop();
            c.playing = 0;
            c.bufferState = HxStreamState::BufferStopped;
        }
        c.controlState = HxStreamState::Running;
        return 0;
    case HxStreamState::Throttled:
        if (d > 6144) return -1;
        c.controlState = HxStreamState::Running;
        return 0;
    default:
        return 0;
    }
}

// Copies up to available bytes from ring offset s and returns the number taken, which may be 0.
// The base pointer must cover at least two ring lengths, as buffer B is fed from the second.
uint32_t HxStreamOutput::Write(int ch, const uint8_t* base, uint32_t s, uint32_t available) {
    HxStreamChannel& c = channel[ch & 1];
    if (c.bufferA == nullptr || available == 0 || base == nullptr || ringSize == 0 || s >= ringSize) return 0;
    uint32_t p = 0, w = 0;
    if (!c.bufferA->GetPositions(&p, &w)) return 0;
    // The copy may run only as far as the mark: right after a start, s = 0 gives 2048 bytes. When
    // s has reached the mark, the whole ring is open.
    uint32_t n = c.mark == s ? ringSize : (c.mark + ringSize - s) % ringSize;
    n = std::min(n, available);
    uint32_t part1 = std::min(n, ringSize - s);
    uint32_t part2 = n - part1;
    if (c.playing) {
        // Keep clear of what the device is about to play.
        if (p < w) {
            // The span from play to write position is off limits. The other branch handles it
            // wrapped round the end: in a ring of 35280 with p = 30000 and w = 1000, offsets 500
            // and 31000 are refused and 20000 is accepted.
            if (s >= p && s <= w) return 0;
        } else if (s < w || s > p) {
            return 0;
        }
        const uint64_t end = static_cast<uint64_t>(s) + part1 + part2;
        // The copy must end at the play position, counted one ring further on when that lies
        // behind s. With a ring of 35280, s = 34000, n = 3000 and p = 1000, the end 37000 passes
        // the limit 36280 by 720, so the wrapped part shrinks from 1720 to 1000.
        const uint64_t limit = p >= s ? p : static_cast<uint64_t>(p) + ringSize;
        if (end > limit) {
            uint32_t excess = static_cast<uint32_t>(end - limit);
            const uint32_t fromPart2 = std::min(excess, part2);
            part2 -= fromPart2;
            excess -= fromPart2;
            part1 -= std::min(excess, part1);
        }
        n = part1 + part2;
    }
    if (n == 0) return 0;

    uint8_t* a1 = nullptr;
    uint8_t* a2 = nullptr;
    uint32_t an1 = 0, an2 = 0;
    if (!c.bufferA->Lock(c.writeCursorA, part1 + part2, &a1, &an1, &a2, &an2)) {
        DebugPrint("lock failed dpos=%d  ppos=%d  wpos=%d size1=%d size2=%d\n", static_cast<int>(s),
                   static_cast<int>(p), static_cast<int>(w), static_cast<int>(part1), static_cast<int>(part2));
        return 0;
    }
    LockedSpan spanA{{a1, a2}, {an1, an2}};
    spanA.Put(base + s, part1);
    spanA.Put(base, part2);
    c.bufferA->Unlock(a1, an1, a2, an2);
    c.writeCursorA = (s + n) % ringSize;

    // Buffer B takes the bytes that follow the ring in the chip's block.
    uint8_t* b1 = nullptr;
    uint8_t* b2 = nullptr;
    uint32_t bn1 = 0, bn2 = 0;
    if (c.bufferB) {
        if (!c.bufferB->Lock(s, n, &b1, &bn1, &b2, &bn2)) {
            DebugPrint("lock failed dpos=%d  ppos=%d  wpos=%d\n", static_cast<int>(s), static_cast<int>(p),
                       static_cast<int>(w));
            return 0;
        }
        LockedSpan spanB{{b1, b2}, {bn1, bn2}};
        spanB.Put(base + ringSize + s, part1);
        spanB.Put(base + ringSize, part2);
        c.bufferB->Unlock(b1, bn1, b2, bn2);
    }
    c.writeCursorB = (s + n) % ringSize;

    // Playing starts at offset 0 once the cursor is past 6000 bytes, about 34 ms of sound, so the
    // play position has data ahead of it.
    if (!c.playing && c.writeCursorB > kPlayAfter) {
        for (HxSoundSink* b : {c.bufferB, c.bufferA}) {
            if (b == nullptr) continue;
            b->SetPosition(0);
            b->Play(true);
        }
        c.playing = 1;
        // The buffers play now, whoever started them: a resume still waiting
        // for its data is done (else the next stop, seeing stopped buffers,
        // would leave them looping through the pause).
        c.bufferState = HxStreamState::BufferPlaying;
        if (c.controlState == HxStreamState::ResumeRequested) c.controlState = HxStreamState::Running;
    }
    // Both counts grow by the same n, so a write leaves their difference, and with it the lead
    // Update works out, unchanged.
    c.writtenCount += n;
    c.queuedCount += n;
    // A next call whose s equals this end finds the mark reached and may fill up to a whole ring.
    c.mark = c.writeCursorA;
    return n;
}

// Undoes SetPan on both channels at once.
void HxStreamOutput::CentrePan() {
    for (HxStreamChannel& c : channel) {
        if (c.bufferA) c.bufferA->SetPan(0);
        if (c.bufferB) c.bufferB->SetPan(0);
    }
}

void HxStreamOutput::SetPan(int ch) {
    HxStreamChannel& c = channel[ch & 1];
    // Buffer A carries the console's sound, so it takes the console's side
    // (the first console left, the second right); buffer B, silent, goes
    // along with it.
    const int32_t side = (ch & 1) ? 10000 : -10000;
    const int32_t panA = side;
    const int32_t panB = side;
    if (c.bufferA) c.bufferA->SetPan(panA);
    if (c.bufferB) c.bufferB->SetPan(panB);
}
