#pragma once
// Streams the consoles' sound into looping buffers of the sound mixer: two
// channels, one per console slot, each with two buffers as large as the
// console's output ring, so a ring offset is the same offset in the buffers.
#include <cstdint>

// What a looping buffer of the mixer offers the stream.
class HxSoundSink {
public:
    virtual ~HxSoundSink() = default;
    // Play and write positions in bytes; false when they cannot be read.
    virtual bool GetPositions(uint32_t* play, uint32_t* write) = 0;
    // Locks bytes at offset; a span past the end wraps into the second part.
    virtual bool Lock(uint32_t offset, uint32_t bytes, uint8_t** part1, uint32_t* size1, uint8_t** part2,
                      uint32_t* size2) = 0;
    virtual void Unlock(uint8_t* part1, uint32_t size1, uint8_t* part2, uint32_t size2) = 0;
    virtual void Play(bool loop) = 0;
    virtual void SetPosition(uint32_t offset) = 0;
    virtual void Stop() = 0;
    virtual void SetPan(int32_t pan) = 0;
};

// Makes a looping 44100 Hz 16-bit stereo buffer of size bytes, or null when
// sound is not available. Tests install their own.
extern HxSoundSink* (*HxCreateSoundSink)(uint32_t size);

namespace HxStreamState {
enum : uint32_t { Running = 0, StartRequested = 1, ResumeRequested = 2, StopRequested = 3, Throttled = 4 };
enum : uint32_t { BufferNone = 0, BufferPlaying = 2, BufferStopped = 5 };
} // namespace HxStreamState

struct HxStreamChannel {
    uint32_t bufferState = 0;
    uint32_t controlState = 0;
    uint32_t writtenCount = 0;
    uint32_t queuedCount = 0;
    uint32_t mark = 0;
    HxSoundSink* bufferA = nullptr;
    HxSoundSink* bufferB = nullptr;
    uint32_t writeCursorA = 0;
    uint32_t writeCursorB = 0;
    uint32_t playing = 0;
};

class HxStreamOutput {
public:
    HxStreamOutput(uint32_t ringSize, int32_t region);
    ~HxStreamOutput();
    HxStreamOutput(const HxStreamOutput&) = delete;
    HxStreamOutput& operator=(const HxStreamOutput&) = delete;

    void Start(int ch);
    void Resume(int ch);
    void Stop(int ch);
    // 1 not yet, 0 write now, -1 skip this pass.
    int32_t Update(int ch, uint32_t bytes);
    // Hands over ring bytes from offset s; returns the bytes taken.
    uint32_t Write(int ch, const uint8_t* base, uint32_t s, uint32_t available);
    // Both channels centred.
    void CentrePan();
    // The two-console placement of one channel.
    void SetPan(int ch);

    uint32_t channels = 2, rate = 44100, bits = 16;
    uint32_t framesPerSecond = 60;
    uint32_t sixteenBit = 1;
    uint32_t outputRate = 44100, outputChannels = 2;
    uint32_t ringSize = 0;
    HxStreamChannel channel[2];
};

extern HxStreamOutput* HxStream;
