#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "emulator/core/machine.h"
#include "emulator/sound/sound_chip.h"

namespace {

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        chip = std::make_unique<HxSoundChip>();
        ASSERT_EQ(chip->Init(nullptr, nullptr, 60, 2, 44100, 16), 1);
    }

    // Runs one frame of c processor cycles.
    void Frame(uint32_t c = 59659) {
        chip->FrameStart(clock);
        clock += c;
        chip->CatchUp(clock, 0xFF);
        chip->FrameEnd();
    }

    int16_t SampleA(uint32_t byteOffset) const {
        const uint8_t* p = chip->RingBase() + byteOffset;
        return static_cast<int16_t>(p[0] | (p[1] << 8));
    }

    std::unique_ptr<HxSoundChip> chip;
    uint32_t clock = 0;
};

TEST_F(SoundTest, ResetIsSilent) {
    for (int k = 0; k < 3; ++k) EXPECT_EQ(chip->volume[k], 15u);
    EXPECT_EQ(chip->noiseVolume, 15u);
    EXPECT_EQ(chip->noiseOutput, 1u);
    EXPECT_EQ(chip->noiseShift, 14321u);
    EXPECT_EQ(chip->volumeTable[0], 16777215);
    EXPECT_EQ(chip->volumeTable[15], 0);
    Frame();
    for (uint32_t i = 0; i < 2940; i += 4) ASSERT_EQ(SampleA(i), 0);
}

TEST_F(SoundTest, RegisterProtocol) {
    chip->WriteRegister(0x8E);  // tone 0 low bits
    chip->WriteRegister(0x0F);  // high bits
    EXPECT_EQ(chip->tonePeriod[0], 0xFEu);
    chip->WriteRegister(0xD3);  // volume 2 = 3
    chip->WriteRegister(0x07);  // data byte: volume 2 again
    EXPECT_EQ(chip->volume[2], 7u);
    chip->WriteRegister(0xE5);  // noise: white, rate 1
    EXPECT_EQ(chip->whiteNoise, 4u);
    EXPECT_EQ(chip->noiseFeedbackMask, 0x12000u);
    EXPECT_EQ(chip->noiseRate, 1u);
    EXPECT_EQ(chip->noiseShift, 14321u);
}

TEST_F(SoundTest, PeriodZeroFlipsEveryTick) {
    chip->FrameStart(0);
    for (uint32_t t = 1; t <= 4; ++t) {
        chip->CatchUp(16 * t, 0xFF);
        EXPECT_EQ(chip->toneOutput[0], t & 1) << t;
    }
}

TEST_F(SoundTest, NoiseRateThreeFollowsTonePeriodTwo) {
    chip->WriteRegister(0xE3);  // periodic, rate 3
    chip->WriteRegister(0xC5);  // tone 2 period 5
    chip->FrameStart(0);
    chip->CatchUp(16 * 5 * 16, 0xFF);  // 16 noise steps
    EXPECT_EQ(chip->periodicCounter, 0u);
    chip->WriteRegister(0xCA);  // period 10
    chip->CatchUp(16 * 5 * 16 + 16 * 10 * 3, 0xFF);
    EXPECT_EQ(chip->periodicCounter, 3u);
}

TEST_F(SoundTest, PeriodicNoiseIsA32StepSquareWave) {
    chip->WriteRegister(0xE0);  // periodic, 16 ticks a step
    chip->FrameStart(0);
    int flips = 0;
    uint32_t last = chip->noiseOutput;
    for (int step = 1; step <= 64; ++step) {
        chip->CatchUp(static_cast<uint32_t>(step) * 16 * 16, 0xFF);
        if (chip->noiseOutput != last) ++flips;
        last = chip->noiseOutput;
    }
    EXPECT_EQ(flips, 4);
}

TEST_F(SoundTest, WhiteNoiseOutputIsTheShiftRegistersBitOne) {
    chip->WriteRegister(0xE4);
    chip->FrameStart(0);
    uint32_t reg = chip->noiseShift;
    for (int step = 1; step <= 50; ++step) {
        uint32_t expectedOut = (reg >> 1) & 1;
        reg = ((((reg << 2) ^ reg) << 14) & 0x12000u) | (reg >> 1);
        chip->CatchUp(static_cast<uint32_t>(step) * 16 * 16, 0xFF);
        ASSERT_EQ(chip->noiseOutput, expectedOut) << step;
        ASSERT_EQ(chip->noiseShift, reg) << step;
    }
}

TEST_F(SoundTest, ToneOf440HzFromItsPeriod) {
    // 3579545 / (32 * 254) = 440.4 Hz.
    chip->WriteRegister(0x8E);
    chip->WriteRegister(0x0F);
    chip->WriteRegister(0x90);
    std::vector<int16_t> samples;
    for (int f = 0; f < 60; ++f) {
        uint32_t offset = chip->WriteOffset();
        Frame();
        for (uint32_t i = 0; i < 2940; i += 4) samples.push_back(SampleA((offset + i) % chip->RingSize()));
    }
    // The channel swings between 0 and its amplitude: count rising edges
    // through the middle, one per period.
    int16_t top = *std::max_element(samples.begin(), samples.end());
    ASSERT_GT(top, 1000);
    int rising = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        rising += samples[i - 1] < top / 2 && samples[i] >= top / 2;
    EXPECT_NEAR(rising, 440.4, 3.0);
}

TEST_F(SoundTest, RingAccounting) {
    Frame();
    EXPECT_EQ(chip->BytesAvailable(), 2940u);
    for (int f = 1; f < 13; ++f) Frame();
    EXPECT_EQ(chip->BytesAvailable(), 13u * 2940 - 35280);
    chip->Consume(1000);
    EXPECT_EQ(chip->ReadOffset(), 1000u);
    chip->Consume(100000);  // more than is there
    EXPECT_EQ(chip->BytesAvailable(), 0u);
}

TEST_F(SoundTest, ShortAndLongFrames) {
    chip->WriteRegister(0x90);
    chip->WriteRegister(0x8E);
    Frame(16 * 100);  // 100 ticks for 735 samples
    EXPECT_EQ(chip->BytesAvailable(), 2940u);
    Frame(0);  // no ticks at all
    EXPECT_EQ(chip->BytesAvailable(), 5880u);
    Frame(16 * 5000);  // more ticks than the ring holds
    EXPECT_EQ(chip->TickIndex(), static_cast<uint32_t>(HxSoundChip::kTickRing));
}

TEST_F(SoundTest, FilterOffStoresTheChannelSumsAsTheyAre) {
    struct Case {
        uint32_t filter;
        bool exact;
    };
    for (const Case c : {Case{0, true}, Case{1, false}}) {
        chip->Reset();
        // Tone 0 at full volume with period 1023: silent for 1023 ticks, then on.
        chip->WriteRegister(0x8F);
        chip->WriteRegister(0x3F);
        chip->WriteRegister(0x90);
        chip->SetFilter(c.filter);
        uint32_t offset = chip->WriteOffset();
        Frame();
        const int32_t full = chip->volumeTable[0];
        EXPECT_EQ(chip->tickRingA[1022], 0) << c.filter;
        // Unfiltered, the edge is a step to the full amplitude; the low-pass
        // filter rises towards it over a few ticks.
        EXPECT_EQ(chip->tickRingA[1023] == full, c.exact) << c.filter;
        EXPECT_EQ(chip->tickRingB[1023] == full, c.exact) << c.filter;
        if (c.exact) {
            for (int t = 0; t < 3000; ++t) ASSERT_TRUE(chip->tickRingA[t] == 0 || chip->tickRingA[t] == full) << t;
            // A sample inside the first lit stretch (ticks 1023-2045) is the amplitude >> 12.
            EXPECT_EQ(SampleA((offset + 4 * 300) % chip->RingSize()), full >> 12);
        } else {
            EXPECT_GT(chip->tickRingA[1023], 0);
            EXPECT_LT(chip->tickRingA[1023], full);
        }
    }
}

// The console's port 6 routes each channel to the first side (bits 0-3) and
// the second side (bits 4-7) of the output.
TEST(SoundRouting, Port6SendsEachChannelToItsSides) {
    struct Case {
        const char* what;
        uint8_t routing;
        std::vector<uint8_t> chipBytes;
        bool first, second;
    };
    const std::vector<uint8_t> tone0 = {0x8E, 0x0F, 0x90};  // period 0xFE, volume 0
    const std::vector<uint8_t> tone2 = {0xCE, 0x0F, 0xD0};
    const std::vector<uint8_t> noise = {0xE4, 0xF0};        // white noise, volume 0
    const Case cases[] = {
        {"tone 0 first side only", 0x01, tone0, true, false},
        {"tone 0 second side only", 0x10, tone0, false, true},
        {"tone 0 both sides", 0x11, tone0, true, true},
        {"tone 0 with only tone 1's bits", 0x22, tone0, false, false},
        {"tone 2 both sides", 0x44, tone2, true, true},
        {"tone 2 second side only", 0x40, tone2, false, true},
        {"noise first side only", 0x08, noise, true, false},
        {"noise second side only", 0x80, noise, false, true},
        {"nothing routed", 0x00, tone0, false, false},
    };
    for (const auto& c : cases) {
        // LD A,routing; OUT (6),A; then LD A,byte; OUT (7Fh),A for each chip byte; HALT.
        std::vector<uint8_t> rom = {0x3E, c.routing, 0xD3, 0x06};
        for (uint8_t b : c.chipBytes) rom.insert(rom.end(), {0x3E, b, 0xD3, 0x7F});
        rom.push_back(0x76);
        rom.resize(0x4000, 0);
        auto m = std::make_unique<HxMachine>();
        auto chip = std::make_unique<HxSoundChip>();
        ASSERT_EQ(chip->Init(nullptr, nullptr, 60, 2, 44100, 16), 1);
        ASSERT_EQ(m->Init(0, chip.get(), nullptr), 1);
        ASSERT_EQ(m->LoadRom(rom.data(), 0x4000), 1);
        Z80State cpu{};
        Z80Init(m.get(), &cpu);
        HxLineState st;
        HxRunFrame(*m, cpu, chip.get(), nullptr, st, false);
        uint32_t offset = chip->WriteOffset();
        HxRunFrame(*m, cpu, chip.get(), nullptr, st, false);
        int peak[2] = {0, 0};
        for (uint32_t i = 0; i < 2940; i += 4) {
            const uint8_t* p = chip->RingBase() + (offset + i) % chip->RingSize();
            for (int side = 0; side < 2; ++side) {
                int v = static_cast<int16_t>(p[2 * side] | (p[2 * side + 1] << 8));
                peak[side] = std::max(peak[side], std::abs(v));
            }
        }
        EXPECT_EQ(peak[0] > 1000, c.first) << c.what << ": first side peak " << peak[0];
        EXPECT_EQ(peak[1] > 1000, c.second) << c.what << ": second side peak " << peak[1];
        // A side with nothing routed to it is exactly silent.
        if (!c.first) {
            EXPECT_EQ(peak[0], 0) << c.what;
        }
        if (!c.second) {
            EXPECT_EQ(peak[1], 0) << c.what;
        }
    }
}

}  // namespace
