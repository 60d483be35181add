/*
 * Emulates a four-voice sound chip from register writes and processor cycles and delivers
 * little-endian 16-bit stereo. Init must succeed before FrameEnd can yield samples. In each frame
 * FrameStart sets the cycle origin, CatchUp runs Tick up to a given cycle, WriteRegister changes
 * the state that later ticks use, and FrameEnd squeezes the collected ticks into that frame's
 * share of samples. WriteRegister does not advance time itself, so CatchUp has to come before it,
 * and once more before FrameEnd. The reader takes bytes from the ring and reports them through
 * Consume.
 */
#include "emulator/sound/sound_chip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

constexpr uint32_t kOwnedBlockSize = 300416;
constexpr uint32_t kCyclesPerTick = 16;

}  // namespace

HxSoundChip::HxSoundChip() {
    // Low-pass biquad (RBJ cookbook, Q = 1/sqrt 2) at 15 kHz for 44.1 kHz.
    const double pi = 3.14159265358979323846;
    double w = 2.0 * pi * 15000.0 / 44100.0;
    double alpha = std::sin(w) / (2.0 * (1.0 / std::sqrt(2.0)));
    double norm = 1.0 + alpha;
    // Dividing the other coefficients by norm leaves a0 at exactly 1, which is why Filter does not
    // multiply by it.
    a0 = 1.0f;
    a1 = static_cast<float>(-2.0 * std::cos(w) / norm);
    a2 = static_cast<float>((1.0 - alpha) / norm);
    b0 = static_cast<float>((1.0 - std::cos(w)) / 2.0 / norm);
    b1 = static_cast<float>((1.0 - std::cos(w)) / norm);
    b2 = b0;
    filterOn = 1;
}

HxSoundChip::~HxSoundChip() {
    if (ownsBlock) delete[] outputBlock;
}

int HxSoundChip::Init(uint8_t* block, uint8_t** outEnd, int32_t fps, int32_t channelCount, int32_t rate, int32_t bits) {
    if (fps <= 0 || fps > 60 || channelCount != 2 || rate <= 0 || bits != 16) return 0;
    framesPerSecond = fps;
    channels = channelCount;
    outputRate = rate;
    sixteenBit = 1;
    // Twelve frames of 4-byte samples: 2 * 2 * 44100 * 12 / 60 = 35280 bytes, or 8820 samples. The
    // block is four times as long and cleared below, though FrameEnd writes only its first
    // quarter; a caller's own block must hold all four.
    ringSize = static_cast<uint32_t>(2 * channels * outputRate * 12 / framesPerSecond);
    if (4ull * ringSize > kOwnedBlockSize && !block) return 0;
    if (ownsBlock) delete[] outputBlock;
    ownsBlock = false;
    if (block) {
        outputBlock = block;
    } else {
        outputBlock = new (std::nothrow) uint8_t[kOwnedBlockSize];
        if (!outputBlock) return 0;
        ownsBlock = true;
    }
    std::memset(outputBlock, 0, 4 * ringSize);
    ringSampleCapacity = ringSize / static_cast<uint32_t>(channels) / 2;
    // Differences of running totals spread out a rate that does not divide evenly, so one second
    // adds up to outputRate: 22050 at 60 frames gives 367, 368, 367 and so on.
    for (int k = 0; k < framesPerSecond; ++k)
        samplesPerFrame[k] = (k + 1) * outputRate / framesPerSecond - k * outputRate / framesPerSecond;
    double amplitude = 16777215.0;
    for (int k = 0; k < 15; ++k) {
        // Each step is the one before divided by 1.3, from 16777215 to about 12.9 million and on
        // down. Entry 15 is set apart, so volume 15 is true silence.
        volumeTable[k] = static_cast<int32_t>(amplitude);
        amplitude *= 0.7692307692307692;
    }
    volumeTable[15] = 0;
    Reset();
    readOffset = 0;
    ringWriteOffset = 0;
    ringSamplePosition = 0;
    bytesAvailable = 0;
    frameIndex = 0;
    enabled = 1;
    if (outEnd) *outEnd = outputBlock + 4 * ringSize;
    return 1;
}

void HxSoundChip::Reset() {
    latchedRegister = 0;
    for (int k = 0; k < 3; ++k) {
        tonePeriod[k] = 0;
        volume[k] = 15;
        toneCounter[k] = 0;
        toneOutput[k] = 0;
    }
    noiseFeedbackMask = 0x10000;
    noiseRate = 0;
    noiseOutput = 1;
    noiseVolume = 15;
    noiseCounter = 0;
    // Must not be zero: Tick feeds the register from an xor of its own bits, so zero would stay
    // zero.
    noiseShift = 14321;
    periodicCounter = 0;
    whiteNoise = 0;
    cycleRemainder = 0;
    std::memset(tickRingA, 0, sizeof tickRingA);
    std::memset(tickRingB, 0, sizeof tickRingB);
    tickIndex = 0;
}

void HxSoundChip::FrameStart(uint32_t cycleCount) {
    // cycleRemainder is left alone, so cycles short of a whole tick carry into the new frame.
    cycleMark = cycleCount;
    tickIndex = 0;
}

void HxSoundChip::CatchUp(uint32_t cycleCount, uint8_t routing) {
    if (!enabled) return;
    stereoRouting = routing;
    // Unsigned subtraction stays right when the cycle counter wraps. With nothing left over, 100
    // new cycles make 6 ticks and leave 4 for the next call.
    cycleRemainder += cycleCount - cycleMark;
    cycleMark = cycleCount;
    while (cycleRemainder >= kCyclesPerTick) {
        cycleRemainder -= kCyclesPerTick;
        Tick();
    }
}

void HxSoundChip::WriteRegister(uint8_t v) {
    if (v & 0x80) latchedRegister = (v >> 4) & 7;
    switch (latchedRegister) {
    case 0:
    case 2:
    case 4: {
        uint32_t& period = tonePeriod[latchedRegister >> 1];
        // The byte with bit 7 set gives the low 4 bits of the 10-bit period, the next one the high
        // 6: 0x8E then 0x0F sets tone 0 to 0xFE, or 254.
        if (v & 0x80) period = (period & 0x3F0) | (v & 0x0F);
        else period = ((v & 0x3Fu) << 4) | (period & 0x0F);
        break;
    }
    case 1:
    case 3:
    case 5:
        volume[latchedRegister >> 1] = v & 0x0F;
        break;
    case 7:
        noiseVolume = v & 0x0F;
        break;
    default:
        whiteNoise = v & 4;
        noiseFeedbackMask = ((v & 4u) | 32u) << 11;
        noiseRate = v & 3;
        break;
    }
}

float HxSoundChip::Filter(int side, float x) {
    float* h = history[side];  // x1, x2, y1, y2
    float y = b0 * x + b1 * h[0] + b2 * h[1] - a1 * h[2] - a2 * h[3];
    h[1] = h[0];
    h[0] = x;
    h[3] = h[2];
    h[2] = y;
    return y;
}

void HxSoundChip::Tick() {
    int32_t sumA = 0;
    int32_t sumB = 0;
    uint32_t r = stereoRouting;
    for (int k = 0; k < 3; ++k) {
        int32_t out = toneOutput[k] ? volumeTable[volume[k]] : 0;
        if (r & (1u << k)) sumA += out;
        if (r & (0x10u << k)) sumB += out;
        // A period of 0 counts as 1; with 0 the loop below would never end.
        uint32_t period = tonePeriod[k] ? tonePeriod[k] : 1;
        ++toneCounter[k];
        while (toneCounter[k] >= period) {
            toneCounter[k] -= period;
            toneOutput[k] ^= 1;
        }
    }
    int32_t noise = noiseOutput ? volumeTable[noiseVolume] : 0;
    if (r & 0x08) sumA += noise;
    if (r & 0x80) sumB += noise;
    uint32_t step = noiseRate == 3 ? (tonePeriod[2] ? tonePeriod[2] : 1) : (16u << noiseRate);
    ++noiseCounter;
    while (noiseCounter >= step) {
        noiseCounter -= step;
        uint32_t old = noiseShift;
        // Bit 16 receives bit 0 xor bit 2 while the rest moves down one place: 0x37F1 becomes
        // 0x11BF8.
        noiseShift = ((((old << 2) ^ old) << 14) & noiseFeedbackMask) | (old >> 1);
        if (whiteNoise) {
            noiseOutput = (old >> 1) & 1;
        } else {
            // The output flips once in 16 steps, so a full periodic wave takes 32.
            periodicCounter = (periodicCounter + 1) & 15;
            if (periodicCounter == 2) noiseOutput ^= 1;
        }
    }
    if (filterOn) {
        sumA = static_cast<int32_t>(Filter(0, static_cast<float>(sumA)));
        sumB = static_cast<int32_t>(Filter(1, static_cast<float>(sumB)));
    }
    // A frame far longer than expected keeps its last ticks out rather than
    // wrapping over its first ones.
    if (tickIndex < kTickRing) {
        tickRingA[tickIndex] = sumA;
        tickRingB[tickIndex] = sumB;
        ++tickIndex;
    }
}

void HxSoundChip::Resample(uint32_t ticks, uint32_t n, uint32_t first, uint32_t count, uint8_t* dst) {
    auto toSample = [](int64_t v) {
        v = std::clamp<int64_t>(v, -0x7FFF000, 0x7FFF000);
        // One voice at full volume, 16777215, becomes 4095 and four together 16383, which leaves
        // headroom for the filter's overshoot.
        return static_cast<int16_t>(v >> 12);
    };
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t k = first + i;
        // Sample k averages ticks lo up to but not including hi. Neighbouring ranges meet exactly,
        // so each tick counts once: 3729 ticks over 735 samples give 5 or 6 each.
        uint32_t lo = static_cast<uint32_t>(static_cast<uint64_t>(ticks) * k / n);
        uint32_t hi = static_cast<uint32_t>(static_cast<uint64_t>(ticks) * (k + 1) / n);
        int64_t a = 0;
        int64_t b = 0;
        if (hi > lo) {
            for (uint32_t t = lo; t < hi; ++t) {
                a += tickRingA[t];
                b += tickRingB[t];
            }
            a /= static_cast<int64_t>(hi - lo);
            b /= static_cast<int64_t>(hi - lo);
        } else if (ticks > 0) {
            // Fewer ticks than samples: hold the nearest tick.
            uint32_t t = std::min(lo, ticks - 1);
            a = tickRingA[t];
            b = tickRingB[t];
        }
        int16_t sa = toSample(a);
        int16_t sb = toSample(b);
        uint8_t* p = dst + 4 * i;
        p[0] = static_cast<uint8_t>(sa);
        p[1] = static_cast<uint8_t>(static_cast<uint16_t>(sa) >> 8);
        p[2] = static_cast<uint8_t>(sb);
        p[3] = static_cast<uint8_t>(static_cast<uint16_t>(sb) >> 8);
    }
}

void HxSoundChip::FrameEnd() {
    if (!outputBlock) return;
    uint32_t n = static_cast<uint32_t>(samplesPerFrame[frameIndex]);
    frameIndex = (frameIndex + 1) % static_cast<uint32_t>(framesPerSecond);
    uint32_t ticks = tickIndex;
    uint32_t firstPart = std::min(n, ringSampleCapacity - ringSamplePosition);
    Resample(ticks, n, 0, firstPart, outputBlock + ringWriteOffset);
    if (firstPart < n) Resample(ticks, n, firstPart, n - firstPart, outputBlock);
    ringSamplePosition = (ringSamplePosition + n) % ringSampleCapacity;
    uint32_t bytes = 4 * n;
    bytesAvailable += bytes;
    // The writer has lapped the reader, so a whole ring of unread bytes is given up. Taking off
    // exactly ringSize keeps readOffset plus bytesAvailable in step with the write offset.
    if (bytesAvailable > ringSize) bytesAvailable -= ringSize;
    ringWriteOffset = (ringWriteOffset + bytes) % ringSize;
}

void HxSoundChip::Consume(uint32_t n) {
    n = std::min(n, bytesAvailable);
    readOffset = (readOffset + n) % ringSize;
    bytesAvailable -= n;
}
