// Torvy's plane over the beach: its flight curve, the plane's flight by
// pass as the scene flies it, where Zibex looks, and his end spot, played
// or skipped.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "core/math/angles.h"
#include "event_fixture.h"
#include "events/scripts/event_index.h"
#include "events/scripts/zibex/ev0003.h"
#include "objects/effects/sprite_spawners.h"

namespace {

using evtest::PlayerSceneTest;

TEST(PlaneCurve, RunsFromTheSecondPointToTheThirdAndTakesNoTangentOverEqualPoints) {
    struct Case {
        Ev003Point p[4];
        float t;
        Ev003Point want;
    };
    const Case cases[] = {
        {{{0, 0}, {1, 0}, {2, 1}, {3, 1}}, 0.0f, {1, 0}},
        {{{0, 0}, {1, 0}, {2, 1}, {3, 1}}, 1.0f, {2, 1}},
        // Straight and evenly spaced: half-way is the middle.
        {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 0.5f, {1.5f, 0}},
        // p0 on p2 and p3 on p1: both terms 0, a plain blend of p1 and p2.
        {{{2, 2}, {1, 1}, {2, 2}, {1, 1}}, 0.5f, {1.5f, 1.5f}},
    };
    for (const Case& c : cases) {
        const Ev003Point got = Ev003CurvePoint(c.p, c.t);
        EXPECT_NEAR(got.cx, c.want.cx, 1e-5f) << c.t;
        EXPECT_NEAR(got.cy, c.want.cy, 1e-5f) << c.t;
    }
    // The flight's last segment reads four points from the table's 52nd.
    static_assert(kEv003LastSegment + 3 == kEv003ControlPoints - 1);
    for (int k = 0; k <= kEv003LastSegment; ++k) {
        for (float t : {0.0f, 0.5f, 0.999f}) {
            const Ev003Point c = Ev003CurvePoint(&Ev003ControlPoints[k], t);
            EXPECT_TRUE(std::isfinite(c.cx) && std::isfinite(c.cy)) << k << " " << t;
        }
    }
}

class PlaneSceneTest : public PlayerSceneTest {
  protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv0003();
        player->work->position = {kEv0003EndX + 30.0f, 0.0f, kEv0003EndZ + 20.0f};
    }

    // What the plane is on one pass, counted from the pass that made it.
    struct Seen {
        bool alive;
        Ev003PlaneWork work;
        Vec3 position;
        int32_t pitch, roll;
        float smokeStep;
    };

    // Plays the scene (pressing skip on every frame from `skipAt` on, when
    // not 0) and notes the plane on every pass from its making.
    void Play(int skipAt) {
        StartScript(EventNumber(EventId::TorvysPlaneOverTheBeach), &Ev0003Header);
        seen.clear();
        watchPass = -1;
        for (int waited = 1; waited < 4000 && EV_IsThreadActive(); ++waited) {
            if (skipAt > 0 && waited >= skipAt) Press(kSkipButton);
            Pass();
            Task* plane = Ev0003.plane;
            if (plane != nullptr || !seen.empty()) {
                const Ev003PlaneWork* w = Ev003PlaneOf(plane);
                seen.push_back({w != nullptr, w ? *w : Ev003PlaneWork{},
                                plane ? plane->work->position : Vec3{}, plane ? plane->work->rotation.x : 0,
                                plane ? plane->work->rotation.z : 0, Ev003Smoke.frameStep});
            }
            // Zibex is put on his watching spot when he looks up at it.
            const Vec3 at = player->work->position;
            if (watchPass < 0 && plane != nullptr && at.x == kEv0003EndX && at.z == kEv0003EndZ) {
                watchPass = static_cast<int>(seen.size()) - 1;
                watchedPlane = plane->work->position;
                watchYaw = player->work->rotation.y;
            }
        }
        Passes(12);
    }

    std::vector<Seen> seen;
    int watchPass = -1;
    Vec3 watchedPlane{};
    int32_t watchYaw = 0;
};

TEST_F(PlaneSceneTest, ThePlaneFliesItsCurveRollsTwiceTrailsSmokeAndIsGoneAtItsEnd) {
    Play(0);
    ASSERT_GT(seen.size(), 580u) << "the plane's flight outlasts its curve";
    // Made this pass, it has not moved: its first pass only sets it up.
    EXPECT_EQ(seen[0].work.u, 0.0f);
    EXPECT_EQ(seen[0].work.state, Ev003PlaneState::Flying);
    EXPECT_EQ(seen[0].position.x, 0.0f);
    // One full roll each way; the curve parameter runs 0.09 a pass.
    EXPECT_EQ(seen[89].roll, 81);
    EXPECT_EQ(seen[467].roll, -246);
    EXPECT_EQ(seen[60].roll, 0);
    EXPECT_EQ(seen[300].roll, 0);
    // The smoke fades faster while 22 < u < 35.
    EXPECT_FLOAT_EQ(seen[244].smokeStep, 0.14f);
    for (int pass = 245; pass <= 388; ++pass)
        EXPECT_FLOAT_EQ(seen[pass].smokeStep, 0.52f) << pass;
    EXPECT_FLOAT_EQ(seen[389].smokeStep, 0.14f);
    // Flying, x and z both follow cx along the beach's line.
    for (int pass = 1; pass < 578; ++pass) {
        const Seen& s = seen[static_cast<size_t>(pass)];
        ASSERT_EQ(s.work.state, Ev003PlaneState::Flying) << pass;
        const float cx = (s.position.x - kEv003OriginX) / kEv003ScaleX;
        EXPECT_NEAR(s.position.z, kEv003OriginZ + kEv003ScaleZ * cx, 0.01f) << pass;
        // Its pitch is the climb from the last point, in angle units.
        const float cy = (s.position.y - kEv003OriginY) / kEv003ScaleY;
        const Ev003Point last = s.work.previous;
        EXPECT_NEAR(last.cx, cx, 1e-3f) << pass;
        EXPECT_NEAR(last.cy, cy, 1e-3f) << pass;
    }
    // Past segment 51 it stops where it was and stays gone.
    EXPECT_EQ(seen[578].work.state, Ev003PlaneState::Done);
    EXPECT_EQ(seen[578].position.x, seen[577].position.x);
    EXPECT_EQ(seen.back().alive, false) << "the clean-up frees it";
}

TEST_F(PlaneSceneTest, ZibexLooksUpWithThePlaneAheadOfHim) {
    Play(0);
    ASSERT_GE(watchPass, 0);
    // He faces 0x1400: stored as a player yaw, his forward is along it.
    EXPECT_EQ(watchYaw & 0xFFFF, PlayerYaw::FromHeading(Heading(kEv0003WatchFacing)).Units() & 0xFFFF);
    const Vec3 forward = PlayerYaw(watchYaw).Direction();
    const float dx = watchedPlane.x - kEv0003EndX, dz = watchedPlane.z - kEv0003EndZ;
    const float cosine = (forward.x * dx + forward.z * dz) / std::sqrt(dx * dx + dz * dz);
    EXPECT_GT(cosine, std::cos(60.0f * std::numbers::pi_v<float> / 180.0f))
        << "plane at " << watchedPlane.x << ", " << watchedPlane.z;
}

TEST_F(PlaneSceneTest, PlayedOrSkippedZibexEndsOnTheSameSpotAndTheSceneLeavesNothing) {
    const int32_t endYaw = PlayerYaw::FromHeading(Heading(kEv0003EndFacing)).Units() & 0xFFFF;
    for (int skipAt : {0, 70, 250, 450, 650}) {
        SCOPED_TRACE(skipAt);
        Play(skipAt);
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_EQ(player->work->position.x, kEv0003EndX);
        EXPECT_EQ(player->work->position.y, kEv0003EndY);
        EXPECT_EQ(player->work->position.z, kEv0003EndZ);
        EXPECT_EQ(player->work->rotation.y & 0xFFFF, endYaw);
        EXPECT_EQ(Ev0003.plane.get(), nullptr);
        EXPECT_EQ(Ev0003.fade.get(), nullptr);
        EXPECT_NE(IsControlEnabled(), 0);
    }
    const auto row = FindEventRow(EventId::TorvysPlaneOverTheBeach);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), 4); // five lines, the last two under one voice
    EXPECT_EQ(Ev0003Lines.kLines, 5u);
}

} // namespace
