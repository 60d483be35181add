// The rubber band launcher: its mode word from the placement, the pull, the
// launch speed and angles, the push rule and the damped swing back.
#include <gtest/gtest.h>

#include <cmath>

#include "core/work.h"
#include "platform/kv/model.h"
#include "stages/tidemarl/band_launcher.h"
#include "tests/stages/stage_object_fixture.h"

namespace {

class BandTest : public StageObjectTest {
protected:
    Task* Place(float reflect, float stretch, float chain = 0.0f) {
        Task* t = CreateTask(kTaskWork, 3, BandMain);
        t->work->scale = {reflect, stretch, chain};
        RunAllTasks();
        return t;
    }
};

TEST_F(BandTest, ModeWordComesFromTheFirstTwoParameters) {
    const struct {
        float x, y;
        uint16_t mode;
        int32_t result;
    } cases[] = {
        {0.0f, 0.0f, kBandSpring | kBandRubberY, 0},
        {1.0f, 1.0f, kBandSpring | kBandSnapped | kBandString, 0},
        {2.0f, 2.0f, 0, 0},
        {5.9f, 4.0f, kBandString, 1},           // reflect 2: rubber, never a spring
        {3.0f, 7.0f, kBandSpring | kBandString, 2},
    };
    Task* t = CreateTask(kTaskWork, 3, NullFunction);
    for (const auto& c : cases) {
        EXPECT_EQ(SetCollisionAttrFromScale(t, c.x, c.y), c.result) << c.x << " " << c.y;
        EXPECT_EQ(BandModeWord(t), c.mode) << c.x << " " << c.y;
    }
}

TEST(BandRules, SnappedBandsLaunchOnlyAtMultiplesOf0x2000) {
    const struct {
        int32_t incoming, snapped;
    } cases[] = {{0x0000, 0x0000}, {0x1FFF, 0x0000}, {0x2001, 0x2000}, {0x5000, 0x4000}, {0x7FFF, 0x6000}, {0x9234, 0x0000}};
    for (const auto& c : cases) {
        EXPECT_EQ(BandLaunchAngle(kBandSpring | kBandSnapped, c.incoming), c.snapped) << std::hex << c.incoming;
        EXPECT_EQ(BandLaunchAngle(kBandSpring, c.incoming), c.incoming);
    }
}

TEST(BandRules, LaunchSpeedGrowsWithThePlayersSpeedUpTo7) {
    EXPECT_FLOAT_EQ(BandLaunchSpeed(0.0f), -3.5f);
    EXPECT_FLOAT_EQ(BandLaunchSpeed(2.0f), -5.9f);
    EXPECT_FLOAT_EQ(BandLaunchSpeed(2.9f), -6.98f);
    EXPECT_FLOAT_EQ(BandLaunchSpeed(10.0f), -7.0f);
}

TEST(BandRules, PullIsTheBandsStretchRubberLinearStringSquared) {
    EXPECT_FLOAT_EQ(BandPullForce(0, 0.0f, 0.0f), 0.0f);
    // Pushed in 6 at its middle: each half is sqrt(34^2 + 6^2) long.
    const float t = 2.0f * std::sqrt(34.0f * 34.0f + 36.0f) - 68.0f;
    EXPECT_NEAR(BandPullForce(0, 6.0f, 0.0f), 0.02f * t, 1e-6f);
    EXPECT_NEAR(BandPullForce(kBandString, -6.0f, 0.0f), 0.02f * t * t, 1e-7f);
    // Pushed in off its middle, the longer half stretches more.
    const float off = std::sqrt(44.0f * 44.0f + 36.0f) + std::sqrt(24.0f * 24.0f + 36.0f) - 68.0f;
    EXPECT_NEAR(BandPullForce(0, 6.0f, 10.0f), 0.02f * off, 1e-6f);
}

TEST_F(BandTest, PushFollowsThePlayerIntoTheBandFromEitherSide) {
    Task* t = Place(0.0f, 0.0f);
    ASSERT_EQ(t->exec, BandExec);
    // The band at the origin, unturned: its line is x = 4.12, y = 8.4.
    const float r = 5.0f;
    struct Case {
        const char* what;
        float x, ux;
        int32_t pushed;
        float d;
    } cases[] = {
        {"from -x, moving in", kBandX - 5.0f, 2.0f, 1, 0.0f},       // p.x = -5 >= -r and below u.x: d = p.x + r
        {"from +x, moving in", kBandX + 3.0f, -2.0f, 1, -2.0f},     // p.x = 3 <= r and above u.x: d = p.x - r
        {"too far on -x", kBandX - 6.0f, 2.0f, 0, 0.0f},
        {"too far on +x", kBandX + 6.0f, 3.0f, 0, 0.0f},
    };
    for (const Case& c : cases) {
        GetBandState(t) = {0.0f, 0.0f, 0.0f};
        t->work->spareWord = 2; // no contact last frame
        EXPECT_EQ(BandPush(t, {c.x, kBandY, 7.0f}, r, {c.ux, 0.0f, 0.0f}), c.pushed) << c.what;
        if (c.pushed) {
            EXPECT_FLOAT_EQ(GetBandState(t).d, c.d) << c.what;
            EXPECT_FLOAT_EQ(GetBandState(t).s, 7.0f) << c.what;
        }
    }
}

TEST_F(BandTest, ReleasedBandSwingsBackToRestAndIsThenDrawnUnchanged) {
    Model band{};
    Vec3 rest[kBandVertices], stretched[kBandVertices];
    for (uint32_t i = 0; i < kBandVertices; ++i) {
        rest[i] = {0.0f, 0.0f, -34.0f + 68.0f * static_cast<float>(i) / (kBandVertices - 1)};
        stretched[i] = {-4.95f, 0.0f, rest[i].z};
    }
    band.points = rest;
    band.vertexCount = kBandVertices;
    Model twin = band;
    twin.points = stretched;
    const BandModels saved = BandData;
    BandData = {nullptr, &band, &twin};

    Task* t = Place(2.0f, 0.0f); // rubber: pulls, never launches
    GetBandState(t) = {-3.0f, 2.0f, 0.0f};
    bool crossed = false;
    int frames = 0;
    while ((GetBandState(t).d != 0.0f || GetBandState(t).s != 0.0f || GetBandState(t).v != 0.0f) && frames < 1000) {
        RunAllTasks();
        if (GetBandState(t).d > 0.0f) crossed = true;
        // Drawing bends the band for the frame only.
        for (uint32_t i = 0; i < kBandVertices; ++i) EXPECT_EQ(band.points[i].x, 0.0f);
        ++frames;
    }
    EXPECT_TRUE(crossed) << "a damped spring swings past its rest";
    EXPECT_LT(frames, 1000) << "and comes to rest";
    EXPECT_EQ(BandModeWord(t) & kBandLaunched, 0);
    BandData = saved;
}

} // namespace
