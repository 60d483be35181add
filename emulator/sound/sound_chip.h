#pragma once
// The console's sound chip: three square-wave tone channels and a noise
// channel, clocked lazily by processor cycles and resampled per frame into a
// ring of 16-bit stereo samples at 44100 Hz.

#include <cstdint>

class HxSoundChip {
public:
    static constexpr int kTickRing = 4096;

    HxSoundChip();
    ~HxSoundChip();
    HxSoundChip(const HxSoundChip&) = delete;
    HxSoundChip& operator=(const HxSoundChip&) = delete;

    // Returns 1, or 0 when the output block cannot be allocated or the
    // format is not one this chip produces.
    int Init(uint8_t* block, uint8_t** outEnd, int32_t fps, int32_t channelCount, int32_t rate, int32_t bits);
    void Reset();
    void FrameStart(uint32_t cycleCount);
    void CatchUp(uint32_t cycleCount, uint8_t routing);
    void WriteRegister(uint8_t v);
    void FrameEnd();
    void Consume(uint32_t n);
    void SetFilter(uint32_t on) { filterOn = on; }

    const uint8_t* RingBase() const { return outputBlock; }
    uint32_t ReadOffset() const { return readOffset; }
    uint32_t BytesAvailable() const { return bytesAvailable; }
    uint32_t RingSize() const { return ringSize; }
    uint32_t WriteOffset() const { return ringWriteOffset; }
    uint32_t TickIndex() const { return tickIndex; }

    // Exposed for tests and the debugger.
    uint32_t latchedRegister = 0;
    uint32_t tonePeriod[3] = {};
    uint32_t volume[3] = {15, 15, 15};
    uint32_t noiseFeedbackMask = 0x10000;
    uint32_t noiseRate = 0;
    uint32_t noiseOutput = 1;
    uint32_t noiseVolume = 15;
    uint32_t toneCounter[3] = {};
    uint32_t toneOutput[3] = {};
    uint32_t noiseCounter = 0;
    uint32_t noiseShift = 14321;
    uint32_t periodicCounter = 0;
    uint32_t whiteNoise = 0;
    uint32_t cycleRemainder = 0;
    int32_t volumeTable[16] = {};
    int32_t tickRingA[kTickRing] = {};
    int32_t tickRingB[kTickRing] = {};

private:
    void Tick();
    float Filter(int side, float x);
    void Resample(uint32_t ticks, uint32_t n, uint32_t first, uint32_t count, uint8_t* dst);

    int32_t framesPerSecond = 60;
    int32_t channels = 2;
    int32_t outputRate = 44100;
    int32_t sixteenBit = 1;
    uint8_t* outputBlock = nullptr;
    bool ownsBlock = false;
    uint32_t enabled = 0;
    uint32_t cycleMark = 0;
    uint32_t ringWriteOffset = 0;
    uint32_t ringSamplePosition = 0;
    uint32_t ringSampleCapacity = 8820;
    uint32_t frameIndex = 0;
    int32_t samplesPerFrame[60] = {};
    uint8_t stereoRouting = 0xFF;
    uint32_t tickIndex = 0;
    float a0 = 1, a1 = 0, a2 = 0, b0 = 1, b1 = 0, b2 = 0;
    float history[2][6] = {};
    uint32_t filterOn = 1;
    uint32_t readOffset = 0;
    uint32_t ringSize = 35280;
    uint32_t bytesAvailable = 0;
};
