/*
 * Turns wave images in memory into sound on the output channels, in two layers: buffer sets, which
 * pair mixer buffers with a wave reader, and channels, which hold one such set at a time.
 * Preparing a channel drops what it held and fills a new buffer; starting it plays that buffer.
 * For a stream the mixer then reports section ends through Events, and the stream thread refills
 * the section just heard. A channel can be prepared or started only between InitSoundChannels and
 * ShutdownSound, while SoundReady is set. The thread shares stream objects with the callers under
 * StreamLock and leaves static ones alone.
 */
#include "platform/sound/sound_device.h"

#include "host/os/clock.h"
#include "platform/sound/music_player.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// Stream geometry, the same for every channel: two sections of 32/16 s.
constexpr uint32_t kStreamSections = 2;
// 32 sixteenths make 2 s: a 22050 Hz, 16-bit mono wave gets sections of 32 * 22050 * 2 / 16 =
// 88200 bytes and a buffer of 176400.
constexpr uint32_t kSectionSixteenths = 32;

// The stream flag chooses which of the two pointers a call uses. It stays 1 after the thread has
// deleted a finished stream, so streamObject has to be tested for null as well.
struct Channel {
    int32_t stream = 0; // 1 while the channel plays a stream
    StreamSoundBuffer* streamObject = nullptr;
    SoundBufferSet* staticObject = nullptr;
    // Section ends the current stream's buffer has reached and the stream
    // thread has not handled yet. A channel's event can outlive the stream
    // that raised it (the thread may already hold it when the channel is
    // prepared again); counting per stream keeps such a stale event from
    // refilling or deleting a stream that has not even started.
    std::atomic<uint32_t> sectionsReached{0};
};

// The 36 auto-reset channel events, as one set the stream thread waits on.
class ChannelEvents {
public:
    // Signals of one channel merge into one bit until the thread takes them; how often the channel
    // fired is kept in sectionsReached instead.
    void signal(int channel) {
        std::lock_guard guard(lock_);
        pending_ |= uint64_t{1} << channel;
        changed_.notify_all();
    }
    void signalAll() {
        std::lock_guard guard(lock_);
        pending_ |= (uint64_t{1} << kSoundChannelCount) - 1;
        changed_.notify_all();
    }
    // Waits for any signal, takes (resets) every pending one.
    uint64_t wait() {
        std::unique_lock guard(lock_);
        changed_.wait(guard, [&] { return pending_ != 0; });
        const uint64_t taken = pending_;
        pending_ = 0;
        // Set under the same lock that empties pending_, so waitIdle cannot mistake the time
        // between taking the signals and handling them for idleness. Each wait needs its done, or
        // waitIdle blocks for good.
        busy_ = true;
        return taken;
    }
    void done() {
        std::lock_guard guard(lock_);
        busy_ = false;
        changed_.notify_all();
    }
    void waitIdle() {
        std::unique_lock guard(lock_);
        changed_.wait(guard, [&] { return pending_ == 0 && !busy_; });
    }
    void clear() {
        std::lock_guard guard(lock_);
        pending_ = 0;
        busy_ = false;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    uint64_t pending_ = 0;
    bool busy_ = false;
};

SoundDevice* Device = nullptr;
Channel Channels[kSoundChannelCount];
ChannelEvents Events;
// Serves both as the gate of the channel calls and as the run flag of the stream thread.
std::atomic<int32_t> SoundReady{0};
int32_t Sound3DMode = 0;
std::recursive_mutex StreamLock;
std::thread StreamThread;
// On the virtual clock: each clock move waits for the refills its mix asked
// for, so that they land at the same point of every run.
int StreamFollower = -1;

bool validChannel(int32_t c) { return c >= 0 && c < kSoundChannelCount; }

// Call this with StreamLock held, or once the thread has been joined. The null pointer is how the
// thread learns that a signalled channel has no stream any more.
void deleteStream(Channel& ch) {
    delete ch.streamObject;
    ch.streamObject = nullptr;
}

void deleteStatic(Channel& ch) {
    delete ch.staticObject;
    ch.staticObject = nullptr;
}

// 8-bit wave samples are unsigned with their middle at 0x80; 16-bit ones are signed, so zero bytes
// are silent.
uint8_t silenceByte(const WaveReader* r) { return r->format->format.bitsPerSample == 8 ? 0x80 : 0x00; }

// Reads into [p, p + size); a short wave repeats from its loop start (or its
// start) when repeat is set, else the rest is silence. The count filled with
// wave data is returned.
uint32_t readRepeating(WaveReader* r, uint8_t* p, uint32_t size, bool repeat) {
    // Example: a 10-byte wave that loops from byte 4 fills 25 bytes as 10 + 6 + 6 + 3, and the
    // reader stays at byte 7 for the next call. A failed read ends the filling and leaves silence.
    uint32_t filled = 0;
    bool rewound = false;
    while (filled < size) {
        uint32_t n = 0;
        if (WaveReaderRead(r, p + filled, size - filled, &n) != kWaveOk) break;
        if (n != 0) {
            filled += n;
            rewound = false;
            continue;
        }
        // An empty read straight after a rewind: nothing left to repeat.
        if (!repeat || rewound) break;
        WaveReaderRewind(r);
        if (r->loop) WaveReaderSkip(r);
        // Without this mark a loop start with no data behind it would rewind for ever; a read that
        // brings data clears it again.
        rewound = true;
    }
    std::memset(p + filled, silenceByte(r), size - filled);
    return filled;
}

void SoundStreamThread() {
    while (SoundReady) {
        const uint64_t signalled = Events.wait();
        // At shutdown the thread is woken only to see the cleared flag. It still calls done, so
        // that a waitIdle in progress is released.
        if (!SoundReady) {
            Events.done();
            break;
        }
        {
            std::lock_guard guard(StreamLock);
            for (int i = 0; i < kSoundChannelCount; ++i) {
                Channel& ch = Channels[i];
                if (!(signalled & (uint64_t{1} << i)) || ch.streamObject == nullptr) continue;
                if (ch.sectionsReached.exchange(0) == 0) continue; // raised by an earlier stream
                StreamSoundBuffer* s = ch.streamObject;
                uint32_t play = 0;
                SoundBufferSetGetPosition(s, &play, nullptr);
                // nextWriteOffset names the section to overwrite, and it must not be refilled
                // while it is being heard. With 88200-byte sections and offset 0, a play position
                // of 88300 allows the refill, while 500 means the cursor is inside and the refill
                // is skipped.
                const bool inNextSection = play > s->nextWriteOffset && play < s->nextWriteOffset + s->sectionSize;
                if (!inNextSection && StreamSoundBufferRefill(s) != kSoundOk) {
                    // s dangles from here on, so the playing test below must not be reached.
                    deleteStream(ch);
                    continue;
                }
                if (!SoundBufferSetIsPlaying(s)) deleteStream(ch);
            }
        }
        Events.done();
    }
}

int32_t prepare(int32_t channel, const void* image, uint32_t size, int32_t loopMode, uint32_t caps) {
    Channel& ch = Channels[channel];
    // The wave's own loop setting is looked up before anything is stopped: an image that cannot be
    // opened here leaves the present sound alone, whereas a failure further down leaves the
    // channel empty.
    if (loopMode == kPlayLoopFromWave) {
        WaveReader probe;
        if (WaveReaderOpenMemory(&probe, image, size) != kWaveOk) return 0;
        loopMode = probe.loop;
    }
    // Drops a stream as well as a static sound, because the channel may be about to change from
    // one kind to the other.
    StopSoundChannel(channel);
    ch.stream = loopMode != 0 ? 1 : 0;
    if (ch.stream) {
        std::lock_guard guard(StreamLock);
        // Peek at the format for the section size.
        WaveReader probe;
        if (WaveReaderOpenMemory(&probe, image, size) != kWaveOk || probe.dataSize == 0) {
            ch.stream = 0;
            return 0;
        }
        const host::audio::WaveFormat& f = probe.format->format;
        uint32_t section = static_cast<uint32_t>(uint64_t{kSectionSixteenths} * f.samplesPerSec * f.blockAlign / 16);
        // Keeps section bounds on whole sample frames. Two full seconds divide evenly, so this
        // cuts something only if the section length is changed.
        section -= section % f.blockAlign;
        StreamSoundBuffer* s = nullptr;
        // The order matters: the reset puts the write offset at 0, then the fill loads both
        // sections and leaves the reader 4 s into the looping wave. The first refill goes on from
        // there; a reset after the fill would make it repeat the beginning.
        if (SoundDeviceCreateStreamBuffer(Device, &s, image, size, caps, kStreamSections, section, channel) !=
                kSoundOk ||
            StreamSoundBufferReset(s) != kSoundOk || SoundBufferSetFill(s, 0, 1) != kSoundOk) {
            delete s;
            ch.stream = 0;
            return 0;
        }
        // The old stream's buffer is gone, so nothing counts for it any more.
        ch.sectionsReached = 0;
        ch.streamObject = s;
        return 1;
    }
    SoundBufferSet* set = nullptr;
    if (SoundDeviceCreateBufferSet(Device, &set, image, size, caps, 1) != kSoundOk) {
        delete set;
        return 0;
    }
    SoundBufferSetRewindAll(set);
    ch.staticObject = set;
    return 1;
}

// Runs op on the channel's buffer set, under the stream lock for a stream.
template <typename Op>
void onChannel(int32_t channel, Op op) {
    // A channel that is empty, or whose stream has ended, is passed over without an error, so
    // callers that report a result must start from failure.
    if (!SoundReady || !validChannel(channel)) return;
    Channel& ch = Channels[channel];
    if (ch.stream) {
        std::lock_guard guard(StreamLock);
        if (ch.streamObject != nullptr) op(static_cast<SoundBufferSet*>(ch.streamObject));
    } else if (ch.staticObject != nullptr) {
        op(ch.staticObject);
    }
}

} // namespace

// Releases the reader along with the buffers, so deleting a set is the whole clean-up after a
// failed create.
SoundBufferSet::~SoundBufferSet() {
    buffers.clear();
    if (reader != nullptr) {
        WaveReaderDestroy(reader);
        delete reader;
    }
}

// ---- device ----

void SoundDeviceInit(SoundDevice* d) { d->device.reset(); }

void SoundDeviceRelease(SoundDevice* d) { d->device.reset(); }

// Opens the output in the asked format; the mixer's output is always 16-bit
// stereo, so any other format fails.
static int32_t SoundDeviceSetPrimaryFormat(SoundDevice* d, uint32_t channels, uint32_t samplesPerSec,
                                           uint32_t bitsPerSample) {
    if (channels != 2 || bitsPerSample != 16) return kSoundFail;
    d->device = host::audio::openDefaultDevice(samplesPerSec);
    return d->device ? kSoundOk : kSoundFail;
}

int32_t SoundDeviceCreate(SoundDevice* d, uint32_t channels, uint32_t samplesPerSec, uint32_t bitsPerSample) {
    SoundDeviceRelease(d);
    return SoundDeviceSetPrimaryFormat(d, channels, samplesPerSec, bitsPerSample);
}

namespace {

int32_t openReader(const void* image, uint32_t size, WaveReader** out) {
    auto* r = new WaveReader;
    // A wave without data counts as a failure, so a buffer set is not created with size 0. On
    // failure the reader is freed here and the caller owns nothing.
    if (WaveReaderOpenMemory(r, image, size) != kWaveOk || r->dataSize == 0) {
        delete r;
        return kSoundFail;
    }
    *out = r;
    return kSoundOk;
}

} // namespace

int32_t SoundDeviceCreateBufferSet(SoundDevice* d, SoundBufferSet** out, const void* image, uint32_t size,
                                   uint32_t caps, int32_t count) {
    *out = nullptr;
    if (d == nullptr || !d->device || count < 1) return kSoundNotInitialised;
    WaveReader* r = nullptr;
    if (openReader(image, size, &r) != kSoundOk) return kSoundFail;
    auto* set = new SoundBufferSet;
    // The set owns the reader from here on; the failure path below must not free it separately.
    set->reader = r;
    set->bufferSize = r->dataSize;
    for (int32_t i = 0; i < count; ++i) {
        auto b = d->device->createBuffer(r->format->format, r->dataSize, caps);
        if (!b) {
            delete set;
            return kSoundFail;
        }
        set->buffers.push_back(std::move(b));
    }
    set->count = count;
    // The copies share one reader, but each fill rewinds it first, so every buffer holds the wave
    // from its start.
    for (int32_t i = 0; i < count; ++i) SoundBufferSetFill(set, i, 0);
    SoundBufferSetRewindAll(set);
    *out = set;
    return kSoundOk;
}

int32_t SoundDeviceCreateStreamBuffer(SoundDevice* d, StreamSoundBuffer** out, const void* image, uint32_t size,
                                      uint32_t caps, uint32_t sections, uint32_t sectionSize, int32_t channel) {
    *out = nullptr;
    if (d == nullptr || !d->device || sections == 0 || sectionSize == 0 || !validChannel(channel))
        return kSoundNotInitialised;
    WaveReader* r = nullptr;
    if (openReader(image, size, &r) != kSoundOk) return kSoundFail;
    auto* s = new StreamSoundBuffer;
    s->reader = r;
    s->bufferSize = sections * sectionSize;
    s->sectionSize = sectionSize;
    auto b = d->device->createBuffer(r->format->format, s->bufferSize,
                                     caps | host::audio::kCtrlPositionNotify | host::audio::kGetCurrentPosition2);
    std::vector<uint32_t> offsets;
    // The notification sits on the last byte of each section: 88199 and 176399 for sections of
    // 88200 bytes.
    for (uint32_t i = 0; i < sections; ++i) offsets.push_back(sectionSize * (i + 1) - 1);
    // The count goes up before the signal, because the thread ignores a signal whose count is
    // still zero. Only the channel number is captured, so a late call does not touch a deleted
    // stream object.
    auto reached = [channel] {
        ++Channels[channel].sectionsReached;
        Events.signal(channel);
    };
    if (!b || !b->setNotifications(std::move(offsets), reached)) {
        delete s;
        return kSoundFail;
    }
    s->buffers.push_back(std::move(b));
    s->count = 1;
    *out = s;
    return kSoundOk;
}

host::audio::Buffer* SoundBufferSetPickIdle(SoundBufferSet* s) {
    if (s == nullptr || s->buffers.empty()) return nullptr;
    for (auto& b : s->buffers) {
        if (!b->isPlaying()) return b.get();
    }
    // All busy: any one will do; the first keeps this repeatable.
    return s->buffers.front().get();
}

int32_t SoundBufferSetPlay(SoundBufferSet* s, bool looping) {
    host::audio::Buffer* b = SoundBufferSetPickIdle(s);
    if (b == nullptr) return kSoundNotInitialised;
    return b->play(looping) ? kSoundOk : kSoundFail;
}

int32_t SoundBufferSetFill(SoundBufferSet* s, int32_t buffer, int32_t repeat) {
    host::audio::Buffer* b = SoundBufferSetGetBuffer(s, buffer);
    if (b == nullptr || s->reader == nullptr) return kSoundNotInitialised;
    void* p = nullptr;
    uint32_t n = 0;
    if (!b->lock(0, b->size(), &p, &n, nullptr, nullptr)) return kSoundFail;
    // Filling starts at the beginning of the wave and leaves the reader behind the last byte used,
    // which is where a stream's refills continue.
    WaveReaderRewind(s->reader);
    readRepeating(s->reader, static_cast<uint8_t*>(p), n, repeat != 0);
    b->unlock();
    return kSoundOk;
}

int32_t SoundBufferSetRewindAll(SoundBufferSet* s) {
    if (s == nullptr) return kSoundNotInitialised;
    for (auto& b : s->buffers) b->setCurrentPosition(0);
    return kSoundOk;
}

int32_t SoundBufferSetIsPlaying(SoundBufferSet* s) {
    if (s == nullptr) return 0;
    return std::any_of(s->buffers.begin(), s->buffers.end(), [](auto& b) { return b->isPlaying(); }) ? 1 : 0;
}

namespace {

template <typename Set>
int32_t onEveryBuffer(SoundBufferSet* s, Set set) {
    // Stops at the first buffer that refuses, so earlier ones keep the new value. A set without
    // buffers counts as success.
    if (s == nullptr) return kSoundNotInitialised;
    for (auto& b : s->buffers) {
        if (!set(*b)) return kSoundFail;
    }
    return kSoundOk;
}

} // namespace

int32_t SoundBufferSetSetVolume(SoundBufferSet* s, int32_t level) {
    return onEveryBuffer(s, [&](host::audio::Buffer& b) { return b.setVolume(level); });
}

int32_t SoundBufferSetSetPan(SoundBufferSet* s, int32_t pan) {
    return onEveryBuffer(s, [&](host::audio::Buffer& b) { return b.setPan(pan); });
}

int32_t SoundBufferSetSetFrequency(SoundBufferSet* s, uint32_t hz) {
    return onEveryBuffer(s, [&](host::audio::Buffer& b) { return b.setFrequency(hz); });
}

host::audio::Buffer* SoundBufferSetGetBuffer(SoundBufferSet* s, int32_t n) {
    if (s == nullptr || n < 0 || n >= static_cast<int32_t>(s->buffers.size())) return nullptr;
    return s->buffers[static_cast<size_t>(n)].get();
}

host::audio::Buffer* SoundBufferSetGet3DBuffer(SoundBufferSet* s, int32_t n) {
    host::audio::Buffer* b = SoundBufferSetGetBuffer(s, n);
    // Null for a buffer made without the 3D capability; this is how the 3D setters notice a
    // channel that fell back to 2D.
    return b != nullptr && (b->caps() & host::audio::kCtrl3D) ? b : nullptr;
}

int32_t SoundBufferSetGetPosition(SoundBufferSet* s, uint32_t* play, uint32_t* write) {
    host::audio::Buffer* b = SoundBufferSetGetBuffer(s, 0);
    if (b == nullptr) return kSoundNotInitialised;
    b->getPosition(play, write);
    return kSoundOk;
}

int32_t StreamSoundBufferReset(StreamSoundBuffer* s) {
    if (s == nullptr || s->buffers.empty() || s->reader == nullptr) return kSoundNotInitialised;
    // Write offset, reader and play position go back together, or refills would land in the wrong
    // section. The buffer contents are not touched.
    s->nextWriteOffset = 0;
    WaveReaderRewind(s->reader);
    s->buffers[0]->setCurrentPosition(0);
    return kSoundOk;
}

int32_t StreamSoundBufferRefill(StreamSoundBuffer* s) {
    if (s == nullptr || s->buffers.empty() || s->reader == nullptr) return kSoundNotInitialised;
    host::audio::Buffer& b = *s->buffers[0];
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    if (!b.lock(s->nextWriteOffset, s->sectionSize, &p1, &n1, &p2, &n2)) return kSoundFail;
    // A second span would mean that the section runs over the buffer's end. The offset moves by
    // whole sections through a buffer made of whole sections, so this is unexpected; nothing is
    // written and the offset stays.
    if (p2 != nullptr) {
        b.unlock();
        return kSoundUnexpected;
    }
    // Streams always loop: a short read goes on from the loop start.
    readRepeating(s->reader, static_cast<uint8_t*>(p1), n1, true);
    b.unlock();
    // The two sections take turns: (0 + 88200) % 176400 = 88200, then (88200 + 88200) % 176400 =
    // 0.
    s->nextWriteOffset = (s->nextWriteOffset + n1) % s->bufferSize;
    return kSoundOk;
}

// ---- channel layer ----

int32_t InitSoundChannels() {
    // A second call changes nothing and keeps the playing channels.
    if (SoundReady) return 1;
    auto* device = new SoundDevice;
    SoundDeviceInit(device);
    if (SoundDeviceCreate(device, 2, kSoundOutputRate, 16) != kSoundOk) {
        delete device;
        return 0;
    }
    Device = device;
    Events.clear();
    for (Channel& ch : Channels) {
        ch.stream = 0;
        ch.streamObject = nullptr;
        ch.staticObject = nullptr;
        ch.sectionsReached = 0;
    }
    // Set after the device and channels are in order, since other calls use them once they see the
    // flag, and before the thread starts, since its loop would end at once on zero.
    SoundReady = 1;
    StreamThread = std::thread(SoundStreamThread);
    if (host::os::clockIsVirtual())
        StreamFollower = host::os::addClockFollower(host::os::ClockStage::Settle, [](uint64_t) { Events.waitIdle(); });
    return 1;
}

int32_t ShutdownSound() {
    if (!SoundReady) return 0;
    ReleaseWmaPlayers();
    // The follower goes before the thread does; otherwise a clock move could wait for signals that
    // nobody handles.
    if (StreamFollower >= 0) host::os::removeClockFollower(StreamFollower);
    StreamFollower = -1;
    // The flag is cleared before the signal: a thread woken while it is still set would go back to
    // waiting, and the join would not return.
    SoundReady = 0;
    Events.signalAll();
    if (StreamThread.joinable()) StreamThread.join();
    // A thread that was busy leaves through its loop test without taking the bits of signalAll;
    // they must not reach the next run.
    Events.clear();
    // The thread has been joined, so no lock is needed. The channel buffers are released before
    // the device that made them.
    for (Channel& ch : Channels) {
        deleteStream(ch);
        deleteStatic(ch);
        ch.stream = 0;
    }
    SoundDeviceRelease(Device);
    delete Device;
    Device = nullptr;
    return 1;
}

int32_t IsSoundReady() { return SoundReady; }

void SetSound3DMode(int32_t mode) { Sound3DMode = std::clamp(mode, 0, 3); }

int32_t IsSound3DEnabled() { return Sound3DMode; }

int32_t PrepareChannelSound(int32_t channel, const void* image, uint32_t size, int32_t loopMode) {
    if (!SoundReady || !validChannel(channel)) return 0;
    if (Sound3DMode == 0) return PrepareChannelSound2D(channel, image, size, loopMode);
    WaveReader probe;
    if (WaveReaderOpenMemory(&probe, image, size) != kWaveOk || probe.dataSize == 0) return 0;
    // Only mono waves get a 3D buffer. Others play in 2D, and the 3D setters then answer 0 for
    // that channel.
    const bool mono = probe.format->format.channels == 1;
    WaveReaderClose(&probe);
    if (!mono) return PrepareChannelSound2D(channel, image, size, loopMode);
    return prepare(channel, image, size, loopMode, kChannelCaps3D);
}

int32_t PrepareChannelSound2D(int32_t channel, const void* image, uint32_t size, int32_t loopMode) {
    if (!SoundReady || !validChannel(channel)) return 0;
    return prepare(channel, image, size, loopMode, kChannelCaps2D);
}

int32_t StartSoundChannel(int32_t channel) {
    if (!SoundReady || !validChannel(channel)) return 0;
    Channel& ch = Channels[channel];
    if (ch.stream) {
        std::lock_guard guard(StreamLock);
        // The buffer itself has to loop, while the wave's own loop is made by the refills; a
        // static sound plays once. An empty channel fails here too and answers 0.
        if (SoundBufferSetPlay(ch.streamObject, true) != kSoundOk) {
            deleteStream(ch);
            return 0;
        }
        return 1;
    }
    if (SoundBufferSetPlay(ch.staticObject, false) != kSoundOk) {
        deleteStatic(ch);
        return 0;
    }
    return 1;
}

void StopSoundChannel(int32_t channel) {
    if (!SoundReady) return;
    // Stopping deletes the buffer, so a stopped channel cannot be resumed, only prepared again.
    // The stream lock below keeps a stream from being deleted in the middle of a refill.
    if (channel == -1) {
        for (int i = 0; i < kSoundChannelCount; ++i) StopSoundChannel(i);
        return;
    }
    if (!validChannel(channel)) return;
    {
        std::lock_guard guard(StreamLock);
        deleteStream(Channels[channel]);
    }
    deleteStatic(Channels[channel]);
}

void SetChannelVolume(int32_t channel, int32_t level) {
    onChannel(channel, [&](SoundBufferSet* s) { SoundBufferSetSetVolume(s, level); });
}

void SetChannelFrequency(int32_t channel, uint32_t hz) {
    onChannel(channel, [&](SoundBufferSet* s) { SoundBufferSetSetFrequency(s, hz); });
}

void SetChannelPan(int32_t channel, int32_t pan) {
    onChannel(channel, [&](SoundBufferSet* s) { SoundBufferSetSetPan(s, pan); });
}

int32_t SetChannel3DPosition(int32_t channel, float x, float y, float z) {
    if (Sound3DMode == 0) return 0;
    int32_t ok = 0;
    onChannel(channel, [&](SoundBufferSet* s) {
        host::audio::Buffer* b = SoundBufferSetGet3DBuffer(s, 0);
        ok = b != nullptr && b->set3DPosition(x, y, z) ? 1 : 0;
    });
    return ok;
}

int32_t SetChannel3DDistances(int32_t channel, float minimum, float maximum) {
    if (Sound3DMode == 0) return 0;
    int32_t ok = 0;
    onChannel(channel, [&](SoundBufferSet* s) {
        host::audio::Buffer* b = SoundBufferSetGet3DBuffer(s, 0);
        if (b == nullptr) return;
        ok = 1;
        // A distance of 1.0 or less means "leave as it is" and is no failure: (0.5, 500) sets only
        // the maximum. Both are tried even if the first is refused.
        if (minimum > 1.0f && !b->setMinDistance(minimum)) ok = 0;
        if (maximum > 1.0f && !b->setMaxDistance(maximum)) ok = 0;
    });
    return ok;
}

host::audio::Device* SoundOutputDevice() { return SoundReady && Device != nullptr ? Device->device.get() : nullptr; }

void SoundStreamWaitIdle() {
    // Don't call this from the stream thread or with StreamLock held: the thread could then not
    // reach done, and the wait would not end.
    if (SoundReady) Events.waitIdle();
}

int32_t GetChannelKind(int32_t channel) {
    if (!validChannel(channel)) return 0;
    std::lock_guard guard(StreamLock);
    const Channel& ch = Channels[channel];
    if (ch.streamObject != nullptr) return 2;
    return ch.staticObject != nullptr ? 1 : 0;
}

host::audio::Buffer* GetChannelBuffer(int32_t channel) {
    // The pointer is lent, not given: it counts only until the channel is stopped or prepared
    // again, or the thread deletes its stream.
    if (!validChannel(channel)) return nullptr;
    std::lock_guard guard(StreamLock);
    const Channel& ch = Channels[channel];
    if (ch.streamObject != nullptr) return SoundBufferSetGetBuffer(ch.streamObject, 0);
    return SoundBufferSetGetBuffer(ch.staticObject, 0);
}
