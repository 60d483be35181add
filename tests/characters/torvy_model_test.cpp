// Torvy's model animation: the rotors' wave steps, their flight turn and
// stretch, the after-image turn, and the swaying part.
#include <gtest/gtest.h>

#include <cmath>

#include "characters/torvy/torvy_local.h"
#include "core/math/game_math.h"
#include "platform/kv/model.h"
#include "player/player_slots.h"

namespace {

using namespace torvy;

TEST(TorvyModel, RotorWaveStepsByItsOwnPhase) {
    struct Case {
        uint32_t from, to;
    };
    // The step is 0x700, 0x500, 0x800 or 0x600 for bits 16-17 of the phase.
    const Case cases[] = {{0x00000, 0x00700}, {0x0FF00, 0x10600}, {0x10000, 0x10500},
                          {0x20000, 0x20800}, {0x30000, 0x30600}, {0x3FF00, 0x40500}};
    for (const Case& c : cases) {
        TorvyRotorWavePhase = c.from;
        TorvyRotorWaveAmplitude = 0.0f;
        TorvyRotorMorph(); // no library: only the wave moves
        EXPECT_EQ(TorvyRotorWavePhase, c.to) << std::hex << c.from;
        EXPECT_FLOAT_EQ(TorvyRotorWaveAmplitude, 0.4f);
    }
}

TEST(TorvyModel, FastRunsReshapeTheRotorsOverAHundredPasses) {
    TaskWork tw{};
    PlayerWork pw{};
    float& morph = StateOf(&pw).rotorMorph;
    int passes = 0;
    while (morph < 1.0f && passes < 200) {
        TorvyRotorStep(&tw, &pw, 12); // a fast run
        ++passes;
    }
    EXPECT_GE(passes, 99);
    EXPECT_LE(passes, 101);
    TorvyRotorStep(&tw, &pw, 12);
    EXPECT_EQ(morph, 1.0f); // held
    // Flight and the spin attack leave the shape as it is.
    for (const uint16_t m : {37, 41, 43, 53}) {
        TorvyRotorStep(&tw, &pw, m);
        EXPECT_EQ(morph, 1.0f) << m;
    }
    TorvyControlBits(&tw) = kTorvyEventNoMorph;
    TorvyRotorStep(&tw, &pw, 1);
    EXPECT_EQ(morph, 1.0f);
    TorvyControlBits(&tw) = 0;
    // Any other motion restores it over as many passes, and it stays at rest.
    passes = 0;
    while (morph > 0.0f && passes < 200) {
        TorvyRotorStep(&tw, &pw, 1);
        ++passes;
    }
    EXPECT_GE(passes, 99);
    EXPECT_LE(passes, 101);
    TorvyRotorStep(&tw, &pw, 2);
    EXPECT_EQ(morph, 0.0f);
}

TEST(TorvyModel, FlightRotorsTurnOnWholeStepsAndStretchWithinLimits) {
    ObjectNode a{}, b{};
    a.scale = b.scale = {1.0f, 1.0f, 1.0f};
    a.rotation[2] = 0x0123;
    TorvySpinFlightRotors(&a, &b, 2048, -1);
    // 0x0123 + 0x800 = 0x0923: the low 10 bits cleared, and 11 for the second.
    EXPECT_EQ(a.rotation[2], 0x0800);
    EXPECT_EQ(b.rotation[2], 0x0800);
    a.rotation[2] = 0x0500;
    TorvySpinFlightRotors(&a, &b, 1024, -1);
    EXPECT_EQ(a.rotation[2], 0x0800);  // 0x0900 & ~0x3FF
    EXPECT_EQ(b.rotation[2], 0x0800);  // 0x0900 & ~0x7FF
    a.rotation[2] = 0x0A00;
    TorvySpinFlightRotors(&a, &b, 1024, -1);
    EXPECT_EQ(a.rotation[2], 0x0C00);
    EXPECT_EQ(b.rotation[2], 0x0800);

    // Diving stretches 0.02 a pass up to (1.3, 0.7); z and the second rotor follow.
    a.scale = {1.0f, 1.0f, 1.0f};
    TorvySpinFlightRotors(&a, &b, 0, -1);
    EXPECT_NEAR(a.scale.x, 1.02f, 1e-6f);
    EXPECT_NEAR(a.scale.y, 0.98f, 1e-6f);
    EXPECT_FLOAT_EQ(a.scale.z, a.scale.x);
    EXPECT_FLOAT_EQ(b.scale.x, a.scale.x);
    EXPECT_FLOAT_EQ(b.scale.y, a.scale.y);
    EXPECT_FLOAT_EQ(b.scale.z, a.scale.x);
    for (int i = 0; i < 30; ++i) TorvySpinFlightRotors(&a, &b, 0, -1);
    EXPECT_FLOAT_EQ(a.scale.x, 1.3f);
    EXPECT_FLOAT_EQ(a.scale.y, 0.7f);
    // Not diving eases back, and never below the rest scale.
    TorvySpinFlightRotors(&a, &b, 0, 1);
    EXPECT_NEAR(a.scale.x, 1.28f, 1e-6f);
    EXPECT_NEAR(a.scale.y, 0.72f, 1e-6f);
    for (int i = 0; i < 30; ++i) TorvySpinFlightRotors(&a, &b, 0, 0);
    EXPECT_FLOAT_EQ(a.scale.x, 1.0f);
    EXPECT_FLOAT_EQ(a.scale.y, 1.0f);

    TorvySpinFlightRotors(nullptr, &b, 2048, 0); // a library without the nodes
}

TEST(TorvyModel, AfterImagesTurnByFlightTimerOrMorph) {
    struct Case {
        uint16_t requested;
        uint8_t control;
        float flightTimer, morph;
        int32_t step;
        bool flightNodes;
    };
    const Case cases[] = {
        {37, 0, 0.0f, 0.0f, 8192, true},
        {41, 0, 0.39f, 0.0f, 8192, true},
        {38, 0, 0.4f, 0.0f, static_cast<int32_t>((1.0f - 0.4f) * 5.0f / 3.0f * 8192.0f), true},
        {40, 0, 0.7f, 0.0f, static_cast<int32_t>((1.0f - 0.7f) * 5.0f / 3.0f * 8192.0f), true},
        {1, kTorvyEventRotors, 0.0f, 0.5f, 8192, true},  // an event wants the flight rotors
        {1, 0, 0.0f, 0.0f, 640, false},
        {12, 0, 0.0f, 0.5f, 4096, false},
        {12, 0, 0.0f, 1.0f, 8192, false},
        {42, 0, 0.9f, 0.25f, 2048, false},
    };
    for (const Case& c : cases) {
        TaskWork tw{};
        PlayerWork pw{};
        TorvyControlBits(&tw) = c.control;
        StateOf(&pw).flightTimer = c.flightTimer;
        StateOf(&pw).rotorMorph = c.morph;
        int nodes[2] = {-1, -1};
        EXPECT_EQ(TorvyAfterImageStep(&tw, &pw, c.requested, nodes), c.step) << "motion " << c.requested;
        EXPECT_EQ(nodes[0], c.flightNodes ? kFlightRotorNode[0] : kGroundRotorNode[0]);
        EXPECT_EQ(nodes[1], c.flightNodes ? kFlightRotorNode[1] : kGroundRotorNode[1]);
    }
}

TEST(TorvyModel, SwayAmplitudeFollowsSpeedAndDies) {
    float a = 0.0f;
    int32_t phase = 0;
    // Speed 1: amplitude 2, kept at 0.99; the phase steps by |A x 512| + 2048.
    int32_t angle = TorvySwayStep(&a, &phase, 1.0f);
    EXPECT_FLOAT_EQ(a, 2.0f * 0.99f);
    EXPECT_EQ(phase, static_cast<int32_t>(std::fabs(a * 512.0f)) + 2048);
    EXPECT_EQ(angle, static_cast<int32_t>(kvCos(phase) * a * 0.2f * 4096.0f));
    // Fast: the amplitude is held at 4 and the phase step at 3072.
    a = 0.0f;
    phase = 0;
    TorvySwayStep(&a, &phase, 10.0f);
    EXPECT_FLOAT_EQ(a, 4.0f * 0.99f);
    EXPECT_EQ(phase, 3072);
    // A small amplitude stops at once.
    a = 0.19f;
    phase = 100;
    EXPECT_EQ(TorvySwayStep(&a, &phase, 0.0f), 0);
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(phase, 100 + 2048);
    // Standing still it fades by 1% a pass and is not raised again.
    a = 3.0f;
    TorvySwayStep(&a, &phase, 0.5f);
    EXPECT_FLOAT_EQ(a, 3.0f * 0.99f);
}

TEST(TorvyModel, SwayTurnsThreeBandsAboutTheirPivots) {
    constexpr int32_t kQuarter = 16384;
    const Vec3 source[] = {
        {0.5f, -3.0f, 0.7f},   // the lowest band: about (-0.5, -1.5)
        {0.0f, 0.0f, 1.2f},    // the top at the sides: about (-1.5, 0)
        {1.75f, -2.5f, 0.0f},  // low in front: half the angle about (-0.25, 0)
        {0.0f, -2.0f, 0.0f},   // none of them
        {0.0f, 0.0f, 1.0f},    // the top, but not far enough out
    };
    Vec3 out[5];
    for (Vec3& v : out) v = {99.0f, 99.0f, 99.0f};
    TorvySwayVertices(source, 5, out, kQuarter);
    const float h = kvCos(8192);
    const Vec3 expected[] = {
        {-0.5f + 1.5f, -1.5f + 1.0f, 0.7f},
        {-1.5f, 1.5f, 1.2f},
        {-0.25f + 2.0f * h + 2.5f * h, 2.0f * h - 2.5f * h, 0.0f},
        {99.0f, 99.0f, 99.0f},  // left as the output had it
        {99.0f, 99.0f, 99.0f},
    };
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(out[i].x, expected[i].x, 1e-4f) << i;
        EXPECT_NEAR(out[i].y, expected[i].y, 1e-4f) << i;
        EXPECT_NEAR(out[i].z, expected[i].z, 1e-4f) << i;
    }
}

} // namespace
