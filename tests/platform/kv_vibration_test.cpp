/*
 * Follows rumble requests from the call that files them to the magnitude that reaches a scripted
 * pad. Starting or stopping a port changes its record, and the next frame callback turns that into
 * a rumble call, so the tests make a request, run frames and then read both the calls and
 * VibrationRecords. Time comes from a fake calendar clock that moves by whole seconds. Two pads
 * are plugged in before the ports are set up; device ids 0 and 6 reach pads 0 and 1.
 */
#include <gtest/gtest.h>

#include <vector>

#include "host/input/input.h"
#include "platform/kv/controller_ports.h"
#include "platform/kv/vibration.h"

using host::input::ScopedScriptedInput;
using RumbleCall = host::input::ScriptedBackend::RumbleCall;

namespace {

// No test resets this, so it carries on from where the previous one left it; expectations use
// elapsed seconds or its current value.
int64_t gNow = 1'700'000'000;
int64_t testClock() { return gNow; }

class Vibration : public ::testing::Test {
protected:
    void SetUp() override {
        input.script.addPad();
        input.script.addPad();
        kvSetCalendarClock(testClock);
        kvInitJoystickPorts();
        input.script.clearRumbleCalls();
    }
    void TearDown() override {
        kvReleaseJoysticks();
        kvSetCalendarClock(nullptr);
    }
    // Runs frames until the clock has moved on by seconds, one frame per
    // quarter second; returns the rumble calls they made.
    std::vector<RumbleCall> runSeconds(int seconds) {
        input.script.clearRumbleCalls();
        // The clock moves before frames 4, 8 and so on, then once more after the loop. For one
        // second that is four frames at the start time and a fifth one second later.
        for (int i = 0; i < 4 * seconds; ++i) {
            if (i % 4 == 0 && i > 0) ++gNow;
            kvVibrationFrameCallback();
        }
        ++gNow;
        kvVibrationFrameCallback();
        return input.script.rumbleCalls();
    }
    ScopedScriptedInput input;
};

VibrationRequest request(bool longer, int8_t strength) {
    VibrationRequest r{};
    r.flags = longer ? kVibrationLong : 0;
    r.strength = strength;
    return r;
}

TEST(VibrationStrength, SignIgnoredAndCapped) {
    // Each step is worth 1428: 7 gives 9996, while 8 would give 11424 and is held at 10000. -128
    // has no positive counterpart in int8_t, so its sign has to be dropped in a wider type.
    const struct {
        int8_t strength;
        int32_t magnitude;
    } cases[] = {{7, 9996}, {-7, 9996}, {8, 10000}, {1, 1428}, {0, 0}, {-128, 10000}};
    for (const auto& c : cases) EXPECT_EQ(kvVibrationStrength(c.strength), c.magnitude) << int(c.strength);
}

TEST_F(Vibration, RequestsRunForTheirTimeThenStop) {
    const struct {
        bool longer;
        int seconds;
    } cases[] = {{false, 1}, {true, 100}};
    for (const auto& c : cases) {
        const VibrationRequest r = request(c.longer, -7);
        ASSERT_EQ(pdStartVibration(6, &r), 0); // port 1
        const std::vector<RumbleCall> calls = runSeconds(c.seconds);
        // Every frame before the end drives pad 1 at 9996; the frame that
        // reaches the end stops it.
        ASSERT_EQ(calls.size(), size_t(4 * c.seconds + 1)) << c.seconds;
        for (size_t i = 0; i + 1 < calls.size(); ++i) {
            EXPECT_EQ(calls[i].index, 1);
            EXPECT_EQ(calls[i].magnitude, 9996);
        }
        EXPECT_EQ(calls.back().index, 1);
        EXPECT_EQ(calls.back().magnitude, 0);
        EXPECT_EQ(VibrationRecords[1].state, kVibrationIdle);
        // The ending frame is not counted, and the count starts afresh with each request: the
        // second case ends at 400, not 404.
        EXPECT_EQ(VibrationRecords[1].frames, uint32_t(4 * c.seconds));
        EXPECT_EQ(input.script.pad(1).force, 0);
        EXPECT_EQ(input.script.pad(0).force, 0);
    }
}

TEST_F(Vibration, SecondStartIsRefusedAndTheFirstRuns) {
    const VibrationRequest first = request(true, 3), second = request(false, 7);
    EXPECT_EQ(pdStartVibration(0, &first), 0);
    EXPECT_EQ(pdStartVibration(0, &second), -1);
    kvVibrationFrameCallback();
    EXPECT_EQ(input.script.pad(0).force, 3 * 1428);
    // A null request gets its 0 even on a busy port, where a real one gets -1.
    EXPECT_EQ(pdStartVibration(0, nullptr), 0); // no request: nothing happens
    EXPECT_EQ(VibrationRecords[0].request.strength, 3);
}

TEST_F(Vibration, StopIdlesThePortAtTheNextFrame) {
    const VibrationRequest r = request(true, 7);
    ASSERT_EQ(pdStartVibration(6, &r), 0);
    kvVibrationFrameCallback();
    EXPECT_EQ(input.script.pad(1).force, 9996);
    EXPECT_EQ(pdVibMxStop(6), 0);
    EXPECT_EQ(pdVibMxStop(6), -1); // already stopping
    kvVibrationFrameCallback();
    EXPECT_EQ(input.script.pad(1).force, 0);
    EXPECT_EQ(VibrationRecords[1].state, kVibrationIdle);
    // A stop on an idle port still stops the device once.
    input.script.clearRumbleCalls();
    EXPECT_EQ(pdVibMxStop(0), 0);
    kvVibrationFrameCallback();
    ASSERT_EQ(input.script.rumbleCalls().size(), 1u);
    EXPECT_EQ(input.script.rumbleCalls()[0].index, 0);
    EXPECT_EQ(input.script.rumbleCalls()[0].magnitude, 0);
}

TEST_F(Vibration, UnknownPortIsRefused) {
    const VibrationRequest r = request(true, 7);
    // 24 is refused although it is a multiple of 6, like the id of pad 1.
    for (uint32_t id : {1u, 5u, 24u, 0xFFFFFFFFu}) {
        EXPECT_EQ(pdStartVibration(id, &r), -1) << id;
        EXPECT_EQ(pdVibMxStop(id), -1) << id;
    }
    kvVibrationFrameCallback();
    EXPECT_TRUE(input.script.rumbleCalls().empty());
    for (const VibrationRecord& rec : VibrationRecords) EXPECT_EQ(rec.state, kVibrationIdle);
}

TEST(VibrationClock, LocalDateRoundTrip) {
    kvSetCalendarClock(testClock);
    LocalDateRecord date{};
    EXPECT_EQ(kvGetLocalDate(&date), 1);
    EXPECT_EQ(kvGetLocalDate(nullptr), 1);
    uint32_t seconds = 0;
    // Converting back checks the date without fixing a time zone.
    kvDateToSeconds(&date, &seconds);
    EXPECT_EQ(seconds, uint32_t(gNow));
    EXPECT_GE(date.month, 1);
    EXPECT_LE(date.month, 12);
    kvSetCalendarClock(nullptr);
}

} // namespace
