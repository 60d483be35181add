// The factory's lights and decoration as the set manager spawns them: the
// watchers turning toward the nearest player, the sign's flicker, the
// beacons' sweep, the effect sheet's pictures and the solid fittings.
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/flow/startup.h"
#include "core/ids.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "objects/object_lists.h"
#include "objects/set_manager.h"
#include "objects/set_status.h"
#include "platform/kv/model.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "stages/forgemaw/lights.h"
#include "stages/forgemaw/stage_data.h"
#include "tests/objects/object_fixture.h"
#include "tests/stages/forgemaw_fixture.h"
#include "tests/stages/forgemaw_kind_index.h"
#include "tests/stages/aerolune_player.h"

namespace {

using namespace objtest;

constexpr Vec3 kAt{200.0f, 0.0f, 200.0f};

uint16_t KindIndex(const char* name) { return ForgemawKindIndex(name); }

class ForgemawLightsTest : public ForgemawObjectTest {
  protected:
    ForgemawLightsTest() : ForgemawObjectTest(0) {}
    Task* Spawn(const Placement& record, Vec3 player) { return ForgemawObjectTest::Spawn({record}, player); }
};

// Each watcher turns its head's +z toward the player, wherever he stands
// round it, at most 200 a pass.
TEST_F(ForgemawLightsTest, WatchersTurnTheirHeadsTowardThePlayerAtFourHeadingsAtMost200APass) {
    for (const char* name : {"0 BLUE LIGHT", "0 LIGHT CAMERA", "O PURS_CAMERA"}) {
        for (const Vec3 off : {Vec3{0.0f, 0.0f, 100.0f}, Vec3{100.0f, 0.0f, 0.0f}, Vec3{0.0f, 0.0f, -100.0f},
                               Vec3{-100.0f, 0.0f, 0.0f}}) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(off.x) + "," + std::to_string(off.z));
            Restart();
            Task* watcher = Spawn({KindIndex(name), kAt.x, kAt.y, kAt.z},
                                  {kAt.x + off.x, kAt.y, kAt.z + off.z});
            ASSERT_NE(watcher, nullptr);
            int32_t last = WatcherAimOf(watcher->work).yaw;
            for (int i = 0; i < 200; ++i) {
                RunAllTasks();
                const int32_t now = WatcherAimOf(watcher->work).yaw;
                EXPECT_LE(std::abs(static_cast<int16_t>(static_cast<uint16_t>(now - last))), kWatcherTurn);
                last = now;
            }
            const Vec3 facing = ObjectYaw(last).ZDirection();
            EXPECT_GT((facing.x * off.x + facing.z * off.z) / 100.0f, 0.999f);
        }
    }
}

// However high or low the player, the head looks no further than 6144 up
// (a negative turn about x raises its +z) or down.
TEST_F(ForgemawLightsTest, WatcherPitchStopsAt6144UpAndDown) {
    for (const float dy : {400.0f, 30.0f, -400.0f}) {
        SCOPED_TRACE(dy);
        Restart();
        Task* watcher = Spawn({KindIndex("0 BLUE LIGHT"), kAt.x, kAt.y, kAt.z}, {kAt.x + 100.0f, kAt.y + dy, kAt.z});
        ASSERT_NE(watcher, nullptr);
        for (int i = 0; i < 100; ++i) RunAllTasks();
        const int32_t pitch = WatcherAimOf(watcher->work).pitch;
        if (std::fabs(dy) > 100.0f) {
            EXPECT_EQ(pitch, dy > 0.0f ? -kWatcherPitchLimit : kWatcherPitchLimit);
        } else {
            EXPECT_LT(pitch, 0) << "a player a little above is looked up at";
            EXPECT_GT(pitch, -kWatcherPitchLimit);
        }
    }
}

// The glow moves 1092 in the coin's direction, held at its end until the
// direction changes; a change moves it at once.
TEST_F(ForgemawLightsTest, SignGlowWandersWithinItsRangeAndHoldsAtItsEnds) {
    SignGlow glow{0, false};
    StepSignGlow(&glow, 0.5f); // not above 0.5: down, held at 0
    EXPECT_EQ(glow.angle, 0);
    StepSignGlow(&glow, 0.9f);
    EXPECT_EQ(glow.angle, 1092);
    for (int i = 0; i < 14; ++i) StepSignGlow(&glow, 0.9f);
    EXPECT_EQ(glow.angle, 15 * 1092);
    StepSignGlow(&glow, 0.9f);
    EXPECT_EQ(glow.angle, 16383);
    StepSignGlow(&glow, 0.9f);
    EXPECT_EQ(glow.angle, 16383);
    StepSignGlow(&glow, 0.1f);
    EXPECT_EQ(glow.angle, 16383 - 1092);
    EXPECT_EQ(SignGlowAlpha(0), 0);
    EXPECT_GE(SignGlowAlpha(16383), 254);
    EXPECT_EQ(SignGlowAlpha(8192), static_cast<uint8_t>(std::sin(3.14159265 / 4.0) * 255.0));
}

// The placed sign flickers a copy of its first panel: blend bits replaced,
// its alpha following the glow, the stage's own panel left as it was.
TEST_F(ForgemawLightsTest, SignFlickersAPrivateCopyOfItsFirstPanel) {
    const uint32_t before = LightModels.signPanel[0]->materials[0].attributes;
    Task* sign = Spawn({KindIndex("O Grax Kanban"), kAt.x, kAt.y, kAt.z}, {kAt.x + 100.0f, kAt.y, kAt.z});
    ASSERT_NE(sign, nullptr);
    ASSERT_EQ(sign->exec, SignMain);
    const Model* copy = SignFlickerModel(sign);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->materials, LightModels.signPanel[0]->materials);
    EXPECT_EQ(copy->materials[0].attributes, (before % 0x4000000u) | 0x84100000u);
    EXPECT_EQ(LightModels.signPanel[0]->materials[0].attributes, before);
    std::set<int32_t> seen;
    for (int i = 0; i < 400; ++i) {
        RunAllTasks();
        const int32_t angle = SignGlowOf(sign)->angle;
        ASSERT_GE(angle, 0);
        ASSERT_LE(angle, kGlowTop);
        EXPECT_EQ(copy->materials[0].diffuse >> 24, SignGlowAlpha(angle));
        seen.insert(angle);
    }
    EXPECT_GT(seen.size(), 3u) << "the glow moves";
}

// Both beacons sweep their beam 1024 a pass.
TEST_F(ForgemawLightsTest, BeaconsSweepTheirBeam1024APass) {
    for (const char* name : {"O Pin Lamp", "O Side Lamp"}) {
        SCOPED_TRACE(name);
        Restart();
        Task* lamp = Spawn({KindIndex(name), kAt.x, kAt.y, kAt.z}, {kAt.x + 100.0f, kAt.y, kAt.z});
        ASSERT_NE(lamp, nullptr);
        for (int i = 0; i < 70; ++i) {
            const int32_t before = BeaconBeamAngle(lamp->work);
            RunAllTasks();
            EXPECT_EQ(BeaconBeamAngle(lamp->work), (before + 1024) & 0xFFFF);
        }
    }
}

// The sheet shows its six pictures in turn, one a drawn frame.
TEST_F(ForgemawLightsTest, EffectSheetShowsItsSixPicturesInTurn) {
    Task* sheet = Spawn({KindIndex("O Texture"), kAt.x, kAt.y, kAt.z, 4.0f}, {kAt.x + 100.0f, kAt.y, kAt.z});
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->exec, EffectSheetMain);
    std::vector<uint32_t> pictures;
    for (int i = 0; i < 12; ++i) {
        RunAllTasks();
        pictures.push_back(LightModels.sheet->materials[0].texture & 0xFFFF);
    }
    for (int i = 1; i < 12; ++i) EXPECT_EQ(pictures[i], (pictures[i - 1] + 1) % 6);
}

// The floodlight stands as a box, the standing lamp as a pole; the beacons
// and watchers are not solid.
TEST_F(ForgemawLightsTest, FloodlightAndStandingLampAreSolidTheRestNot) {
    struct Case {
        const char* name;
        int shape;
        float y, a, b;
    } const cases[] = {
        {"O Big Light", kShapeBox, 6.0f, 6.0f, 6.0f},
        {"O Stand Light", kShapeUprightCylinder, 6.0f, 2.0f, 6.0f},
        {"O Pin Lamp", -1, 0, 0, 0},
        {"0 LIGHT CAMERA", -1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Task* t = Spawn({KindIndex(c.name), kAt.x, kAt.y, kAt.z}, {kAt.x + 100.0f, kAt.y, kAt.z});
        ASSERT_NE(t, nullptr);
        if (c.shape < 0) {
            EXPECT_EQ(t->work->collision, nullptr);
            continue;
        }
        const CollisionEntry* e = GetCollisionEntry(t->work, 0);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(t->work->collision->kind, 4);
        EXPECT_EQ(e->shape, c.shape);
        EXPECT_FLOAT_EQ(e->centre.y, c.y);
        EXPECT_FLOAT_EQ(e->a, c.a);
        EXPECT_FLOAT_EQ(e->b, c.b);
    }
}

} // namespace
