// The upgrade items' scenes: the light's four ways, and each scene played
// to its end or skipped leaving the character where it stood its poses.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "event_fixture.h"
#include "events/event_api.h"
#include "events/event_camera.h"
#include "events/objects/effects/slots.h"
#include "events/scripts/event_index.h"
#include "events/scripts/short/ev0165.h"
#include "events/scripts/short/ev0166.h"
#include "events/scripts/short/ev0167.h"
#include "events/scripts/short/ev0168.h"
#include "events/scripts/short/ev0169.h"
#include "events/scripts/short/ev016A.h"
#include "events/scripts/short/ev016B.h"
#include "events/scripts/short/ev016C.h"
#include "events/scripts/short/ev016D.h"
#include "events/scripts/short/ev016E.h"
#include "events/scripts/short/ev016F.h"
#include "events/scripts/short/ev0170.h"
#include "events/scripts/short/ev0171.h"
#include "events/scripts/short/upgrade_steps.h"

namespace {

using evtest::PlayerSceneTest;

struct WayCase {
    const ActorPath* path;
    int32_t points;
    float top, bottom; // the spiral's drop
    float turns;       // round the character
    Vec3 end;          // the second-to-last point
    Vec3 lightOffset;  // a scene's light, from the character
};

// The character stands at minus a scene's light offset from the way's start.
const WayCase kWays[] = {
    {&UpgradeLightPathA, 662, -19.0f, -29.0f, 3.4f, {4.6f, 15.0f, -52.5f}, {6.803f, 35.9997f, 30.68f}},
    {&UpgradeLightPathB, 483, -19.0f, -24.0f, 1.4f, {9.0f, -5.0f, -36.1f}, {8.535f, 27.0f, 13.89f}},
    {&UpgradeLightPathC, 472, -15.0f, -20.0f, 3.3f, {19.5f, 1.0f, -0.8f}, {-11.764f, 23.0f, 6.254f}},
    {&UpgradeLightPathD, 771, -14.0f, -22.0f, 2.7f, {17.4f, -1.0f, 22.9f}, {12.864f, 25.0f, -5.767f}},
};

TEST(UpgradeLightWays, EachDropsOntoItsSpiralWindsRoundTheCharacterAndLeavesUpward) {
    for (const WayCase& w : kWays) {
        SCOPED_TRACE(w.points);
        ASSERT_EQ(w.path->count, w.points);
        const ActorPathPoint* p = w.path->points;
        EXPECT_EQ(p[0].x, 0.0f);
        EXPECT_EQ(p[0].y, 0.0f);
        EXPECT_EQ(p[0].z, 0.0f);
        const ActorPathPoint& end = p[w.points - 2];
        EXPECT_NEAR(end.x, w.end.x, 0.01f);
        EXPECT_NEAR(end.y, w.end.y, 0.01f);
        EXPECT_NEAR(end.z, w.end.z, 0.01f);
        // Winding: the angle swept about the character, point to point.
        const float cx = -w.lightOffset.x, cz = -w.lightOffset.z;
        float lowest = 0.0f, swept = 0.0f;
        for (int32_t k = 1; k < w.points; ++k) {
            EXPECT_EQ(p[k].angleX | p[k].angleY | p[k].angleZ, 0) << k;
            lowest = std::fmin(lowest, p[k].y);
            const float a0 = std::atan2(p[k - 1].z - cz, p[k - 1].x - cx);
            const float a1 = std::atan2(p[k].z - cz, p[k].x - cx);
            float d = a1 - a0;
            if (d > 3.14159265f) d -= 6.2831853f;
            if (d < -3.14159265f) d += 6.2831853f;
            swept += d;
            // Round the body, never through it.
            EXPECT_GT(std::hypot(p[k].x - cx, p[k].z - cz), 5.0f) << k;
        }
        EXPECT_NEAR(lowest, w.bottom, 0.05f);
        EXPECT_NEAR(std::fabs(swept) / 6.2831853f, w.turns, 0.5f);
        // The light leaves upward: the end of the curve is above the spiral.
        EXPECT_GT(end.y, w.bottom + 5.0f);
    }
}

// A member as the tests play it: its row and its lights' holders. Its
// poses stay unbound (they are the character library's): the character
// plays none.
struct Member {
    const EventHeader* header;
    const UpgradeSceneRow* row;
    std::vector<EventTaskRef*> lights;
};

std::vector<Member> Members() {
    return {
        {&Ev0165Header, &Ev0165Row, {&Ev0165.light}},
        {&Ev0166Header, &Ev0166Row, {&Ev0166.firstLight, &Ev0166.secondLight}},
        {&Ev0167Header, &Ev0167Row, {&Ev0167.light}},
        {&Ev0168Header, &Ev0168Row, {&Ev0168.light}},
        {&Ev0169Header, &Ev0169Row, {&Ev0169.light}},
        {&Ev016AHeader, &Ev016ARow, {&Ev016A.light}},
        {&Ev016BHeader, &Ev016BRow, {&Ev016B.light}},
        {&Ev016DHeader, &Ev016DRow, {&Ev016D.light}},
        {&Ev0170Header, &Ev0170Row, {&Ev0170.light}},
        {&Ev0171Header, &Ev0171Row, {&Ev0171.light}},
        {&Ev016CHeader, &Ev016CRow, {&Ev016C.light}},
        {&Ev016FHeader, &Ev016FRow, {&Ev016F.light}},
    };
}

class UpgradeSceneTest : public PlayerSceneTest {
  protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        baseline = LiveTaskCount();
    }
    // Plays a member (skipped from `skipAt` when above 0); notes where its
    // first light was made and calls `each` after every pass.
    int Play(const Member& m, int skipAt, const std::function<void()>& each = {}) {
        EV_SetPosition(player, 10.0f, 0.0f, 10.0f);
        StartScript(EventNumber(m.row->event), m.header);
        int waited = 0;
        lightStart.reset();
        while (EV_IsThreadActive() && waited < 3000) {
            ++waited;
            if (skipAt > 0 && waited >= skipAt) Press(kSkipButton);
            Pass();
            if (each) each();
            if (Task* light = m.lights[0]->get(); light != nullptr && !lightStart)
                lightStart = light->work->position;
        }
        Passes(12);
        return waited;
    }
    int baseline = 0;
    std::optional<Vec3> lightStart;
};

// Each member stands its character on its spot and makes its light at the
// spot plus the row's offset in world axes, whichever way the character
// faces; played or skipped at its first skippable wait or late, it leaves
// no task, the lights freed, the controls on and the character on its spot.
TEST_F(UpgradeSceneTest, EachSceneStandsItsCharacterOnItsSpotAndLeavesNothingPlayedOrSkipped) {
    for (const Member& m : Members()) {
        SCOPED_TRACE(EventNumber(m.row->event));
        const int length = Play(m, 0);
        ASSERT_LT(length, 3000);
        const Vec3 spot = m.row->spot;
        ASSERT_TRUE(lightStart);
        EXPECT_NEAR(lightStart->x, spot.x + m.row->lightOffset.x, 0.01f);
        EXPECT_NEAR(lightStart->y, spot.y + m.row->lightOffset.y, 0.01f);
        EXPECT_NEAR(lightStart->z, spot.z + m.row->lightOffset.z, 0.01f);
        for (int skipAt : {0, 61, length - 30}) {
            SCOPED_TRACE(skipAt);
            // Skips are taken only once the scene has waited 60 frames,
            // which the windows' openings do not count.
            if (skipAt) EXPECT_LT(Play(m, skipAt), skipAt + 90);
            EXPECT_FALSE(EV_IsThreadActive());
            for (EventTaskRef* light : m.lights)
                EXPECT_EQ(light->get(), nullptr);
            EXPECT_EQ(LiveTaskCount(), baseline);
            EXPECT_NE(IsControlEnabled(), 0);
            EXPECT_EQ(player->work->position.x, spot.x);
            EXPECT_EQ(player->work->position.y, spot.y);
            EXPECT_EQ(player->work->position.z, spot.z);
            EXPECT_EQ(EventCamera.owner, nullptr);
        }
    }
}

// Brakklod's two items make their light at the same offset in world axes
// though he faces 144 degrees apart in them: the light does not turn with
// him. The Ancient Light's scene leaves none of its sparkles behind.
TEST_F(UpgradeSceneTest, BrakklodsLightsKeepTheirOffsetWhicheverWayHeFaces) {
    const auto members = Members();
    const Member& gloves = members[5];
    const Member& claw = members[6];
    ASSERT_EQ(gloves.row->event, EventId::ItemFightingGloves);
    ASSERT_EQ(claw.row->event, EventId::ItemShovelClaw);
    EXPECT_NEAR((gloves.row->heading - claw.row->heading) * 360.0f / 65536.0f, 144.0f, 0.5f);
    for (const Member* m : {&gloves, &claw}) {
        Play(*m, 0);
        ASSERT_TRUE(lightStart);
        EXPECT_NEAR(lightStart->x - m->row->spot.x, 7.535f, 0.01f);
        EXPECT_NEAR(lightStart->y - m->row->spot.y, 27.0f, 0.01f);
        EXPECT_NEAR(lightStart->z - m->row->spot.z, 13.89f, 0.01f);
    }
}

// The Laser Blaster is taken where Q-702 stands: the scene turns it to its
// heading but leaves it there, makes the light at that place plus the
// offset, and keeps the camera where its circle ends (no last shot); played
// or skipped it leaves no task and the controls on.
TEST_F(UpgradeSceneTest, TheBlasterSceneLeavesQ702WhereItTookTheItem) {
    const Member blaster{&Ev016EHeader, &Ev016ERow, {&Ev016E.light}};
    EXPECT_EQ(blaster.row->lastShot.frames, 0);
    for (int skipAt : {0, 61}) {
        SCOPED_TRACE(skipAt);
        bool turned = false;
        // The scene's heading is stored as the task's yaw: a quarter turn less it.
        const int32_t yaw = 16384 - blaster.row->heading;
        Play(blaster, skipAt, [&] { turned = turned || (player->work->rotation.y - yaw) % 65536 == 0; });
        EXPECT_TRUE(turned);
        if (skipAt == 0) {
            ASSERT_TRUE(lightStart);
            EXPECT_NEAR(lightStart->x, 10.0f + 6.803f, 0.01f);
            EXPECT_NEAR(lightStart->y, 0.0f + 35.9997f, 0.01f);
            EXPECT_NEAR(lightStart->z, 10.0f + 30.68f, 0.01f);
        }
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_EQ(Ev016E.light.get(), nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_NE(IsControlEnabled(), 0);
        EXPECT_EQ(player->work->position.x, 10.0f);
        EXPECT_EQ(player->work->position.y, 0.0f);
        EXPECT_EQ(player->work->position.z, 10.0f);
    }
}

// The shoes' circle sweeps 850 degrees in 500 frames at one rate: its yaw
// is 54613 at the start and -22755 half-way.
TEST_F(UpgradeSceneTest, TheShoesCircleSweepsItsYawEvenly) {
    const Member shoes = Members()[1];
    std::map<int, Vec3> offsets;
    Play(shoes, 0, [&] {
        EV_CameraUpdate(); // the camera's own pass, which the game runs each frame
        const EventCameraRecord& c = EventCamera;
        if (c.followMode != EventFollow::Orbit || c.orbitFrames != 500 || offsets.count(c.orbitStep)) return;
        const Vec3 p = player->work->position;
        offsets[c.orbitStep] = {c.endPosition.x - p.x, c.endPosition.y - p.y, c.endPosition.z - p.z};
    });
    const float d = Ev0166Row.orbit.distance;
    for (auto [step, yaw] : {std::pair{25, 46876}, std::pair{125, 15929}, std::pair{250, -22755}}) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(offsets.count(step));
        const Vec3 o = offsets[step];
        EXPECT_NEAR(o.x, d * kvSin(yaw), 0.05f);
        EXPECT_NEAR(o.z, d * kvSin(yaw + 0x4000), 0.05f);
        EXPECT_NEAR(o.y, Ev0166Row.orbit.height, 0.01f);
    }
}

TEST_F(UpgradeSceneTest, TheLightWalksWayCAtTwoAndAHalfAndStopsShortOfItsLastPoint) {
    // Point 471 is the way's last: the walk ends once the next step of 2.5
    // points would reach it, somewhere past point 468.5.
    const Vec3 from = {-305.0f - 11.764f, 45.0f + 23.0f, 1541.0f + 6.254f};
    Task* light = EV_CreatePointTask(from.x, from.y, from.z);
    ASSERT_NE(light, nullptr);
    Pass();
    EV_SetGroundFlags(light, 0);
    EV_MoveAlongPath(light, &UpgradeLightPathC, 2.5f, 2);
    ASSERT_TRUE(PassUntil([&] { return light->work->control->pathQueue == nullptr; }, 400));
    const ActorPathPoint* p = UpgradeLightPathC.points;
    const Vec3 at = light->work->position;
    const Vec3 rel = {at.x - from.x, at.y - from.y, at.z - from.z};
    const ActorPathPoint& last = p[471];
    EXPECT_GT(std::hypot(rel.x - last.x, rel.y - last.y, rel.z - last.z), 0.01f);
    // On the way between point 468 and point 471.
    auto on = [&](const ActorPathPoint& a, const ActorPathPoint& b) {
        const float ab = std::hypot(b.x - a.x, b.y - a.y, b.z - a.z);
        const float ar = std::hypot(rel.x - a.x, rel.y - a.y, rel.z - a.z);
        const float rb = std::hypot(b.x - rel.x, b.y - rel.y, b.z - rel.z);
        return ar + rb <= ab + 0.01f;
    };
    EXPECT_TRUE(on(p[468], p[469]) || on(p[469], p[470]) || on(p[470], p[471]));
    EXPECT_FALSE(on(p[467], p[468]) && !on(p[468], p[469]));
    FreeTask(light);
}

TEST(UpgradeScenes, LoadAndUnknownModesDoNothing) {
    for (int32_t mode : {0, 3})
        Ev0165Main(mode);
    EXPECT_EQ(Ev0165.light.get(), nullptr);
    const auto row = FindEventRow(EventId::ItemCrystalRing);
    ASSERT_TRUE(row);
    // The ring lies in Vellgrove, where the scene plays.
    EXPECT_EQ(row->level, Level::VellgroveFirst);
}

} // namespace
