// The factory's robot arms as the set manager spawns them: the side arm's
// aim within its sector, both arms' punch, their break and their fixed
// twins.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/flow/startup.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "platform/sound/sound_effects.h"
#include "platform/sound/sound_game_link.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "stages/forgemaw/arms.h"
#include "stages/forgemaw/discharge_lamp.h"
#include "tests/stages/forgemaw_fixture.h"
#include "tests/stages/forgemaw_kind_index.h"

namespace {

using namespace objtest;

constexpr Vec3 kAt{200.0f, 0.0f, 200.0f};
constexpr CollisionEntry kBody = {0, kShapeSphere, 0x77, 0, 0, {0, 0, 0}, 5.0f, 0, 0, 0, {0, 0, 0}};

class ForgemawArmsTest : public ForgemawObjectTest {
  protected:
    ForgemawArmsTest() : ForgemawObjectTest(0) {}
    void SetUp() override {
        ForgemawObjectTest::SetUp();
        for (SoundEffectSlot& s : SoundEffectSlots) s.sound = -1;
        SetSoundGameLink(GameSoundLink());
    }
    void TearDown() override {
        SetSoundGameLink({});
        ForgemawObjectTest::TearDown();
    }
    static int Heard(int32_t sound) {
        int n = 0;
        for (SoundEffectSlot& s : SoundEffectSlots) {
            n += s.sound == sound;
            if (s.sound == sound) s.sound = -1;
        }
        return n;
    }
    // A player's attack at the point, through the collision pass.
    void Strike(Vec3 at, int passes) {
        Task* other = CreateTask(kTaskWork, 2, NullFunction);
        other->work->position = at;
        InitCollision(other, &kBody, 1, 1);
        for (int i = 0; i < passes; ++i) {
            ResetCollisionLists();
            RegisterCollision(other->work);
            RunAllTasks();
            RunCollisionChecks();
        }
        DestroyTask(other);
    }
};

int32_t Off(int32_t a, int32_t b) { return static_cast<int16_t>(static_cast<uint16_t>(a - b)); }

// Placed at four yaws, the side arm turns its reach (its +z) toward a
// player inside its sector and never past 8192 from its yaw, however the
// player circles it.
TEST_F(ForgemawArmsTest, SideArmAimsWithinItsSectorAtFourHeadings) {
    for (const int16_t yaw : {int16_t{0}, int16_t{16384}, int16_t{-32768}, int16_t{-16384}}) {
        SCOPED_TRACE(yaw);
        Restart();
        const Vec3 ahead = ObjectYaw(yaw).Turned(4096).ZDirection();
        Placement p{ForgemawKindIndex("O SIDE_ARM"), kAt.x, kAt.y, kAt.z, 10.0f};
        p.yaw = yaw;
        Task* arm = Spawn({p}, {kAt.x + ahead.x * 150.0f, kAt.y, kAt.z + ahead.z * 150.0f});
        ASSERT_NE(arm, nullptr);
        ASSERT_EQ(arm->exec, ArmMain<kSideArm>);
        // Held in and extending: no wobble; the player 4096 off its yaw.
        for (int i = 0; i < 60; ++i) RunAllTasks();
        const Vec3 reach = ObjectYaw(ArmBlockOf(arm->work)->yaw).ZDirection();
        EXPECT_GT(reach.x * ahead.x + reach.z * ahead.z, 0.999f);
        // Round it a full turn: the arm stays within its sector.
        int32_t widest = 0;
        for (int i = 0; i < 512; ++i) {
            const Vec3 d = ObjectYaw(yaw + i * 128).ZDirection();
            MovePlayer({kAt.x + d.x * 150.0f, kAt.y, kAt.z + d.z * 150.0f});
            RunAllTasks();
            widest = std::max(widest, std::abs(Off(ArmBlockOf(arm->work)->yaw, yaw)));
        }
        EXPECT_EQ(widest, kArmSector);
    }
}

// Out 0.4 a pass to 38 (sound 297), held 60, in 0.8 a pass, held 40; the up
// arm 0.2 to 13 and 0.4 back.
TEST_F(ForgemawArmsTest, ArmsPunchOutHoldAndDrawBackByTheirTable) {
    struct Case {
        const char* name;
        int out, back;
    } const cases[] = {{"O SIDE_ARM", 95, 48}, {"O UP_ARM", 65, 33}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Task* arm = Spawn({{ForgemawKindIndex(c.name), kAt.x, kAt.y, kAt.z, 10.0f}}, {kAt.x + 300.0f, kAt.y, kAt.z});
        ASSERT_NE(arm, nullptr);
        Heard(kArmReadySound);
        std::vector<std::pair<int, int>> changes;
        uint8_t phase = ArmPhaseOf(arm->work);
        for (int i = 0; i < 400; ++i) {
            RunAllTasks();
            if (ArmPhaseOf(arm->work) != phase) {
                phase = ArmPhaseOf(arm->work);
                changes.emplace_back(i, phase);
            }
        }
        ASSERT_GE(changes.size(), 4u);
        const int first = changes[0].first;
        EXPECT_EQ(changes[0].second, kArmHeldOut);
        EXPECT_NEAR(first, c.out - 2, 2) << "out at its step";
        EXPECT_EQ(changes[1].second, kArmRetracting);
        EXPECT_EQ(changes[1].first - first, 60);
        EXPECT_EQ(changes[2].second, kArmHeldIn);
        EXPECT_NEAR(changes[2].first - changes[1].first, c.back, 1);
        EXPECT_EQ(changes[3].second, kArmExtending);
        EXPECT_EQ(changes[3].first - changes[2].first, 40);
        EXPECT_GE(Heard(kArmReadySound), 1);
    }
}

// Struck, the arm breaks (sound 25) and its pieces fly; a second blast
// (26) 30 passes on; a further hit changes nothing; the pieces are gone 220
// passes after the break.
TEST_F(ForgemawArmsTest, StruckArmBreaksOnceAndItsPiecesGoAfter220) {
    for (const char* name : {"O SIDE_ARM", "O UP_ARM"}) {
        SCOPED_TRACE(name);
        Restart();
        Task* arm = Spawn({{ForgemawKindIndex(name), kAt.x, kAt.y, kAt.z, 10.0f}}, {kAt.x + 300.0f, kAt.y, kAt.z});
        ASSERT_NE(arm, nullptr);
        Heard(kArmBreakSound);
        for (int i = 0; i < 5 && ArmPhaseOf(arm->work) != kArmBroken; ++i) Strike({kAt.x, kAt.y + 10.0f, kAt.z}, 1);
        ASSERT_EQ(ArmPhaseOf(arm->work), kArmBroken);
        EXPECT_EQ(Heard(kArmBreakSound), 1);
        const Vec3 before = ArmBlockOf(arm->work)->pieces[0].position;
        Strike({kAt.x, kAt.y + 10.0f, kAt.z}, 20);
        int since = 20;
        EXPECT_EQ(Heard(kArmBreakSound), 0) << "broken, it ignores hits";
        EXPECT_GT(ArmBlockOf(arm->work)->pieces[0].position.y, before.y) << "the first piece is thrown up";
        int blasts = 0;
        while (since < 250 && ArmPhaseOf(arm->work) != kArmGone) {
            RunAllTasks();
            ++since;
            blasts += Heard(kArmBlastSound);
        }
        EXPECT_EQ(blasts, 1);
        EXPECT_EQ(since, kArmPiecesLast) << "passes since the break";
    }
}

// The fixed twins hold the pose of their scale y and are not solid.
TEST_F(ForgemawArmsTest, FixedArmsHoldTheirPoseAndAreNotSolid) {
    struct Case {
        const char* name;
        float y, frame;
    } const cases[] = {{"O SIDE_ARM_FIX", 20.0f, 20.0f}, {"O SIDE_ARM_FIX", 90.0f, 38.0f}, {"O UP_ARM_FIX", -3.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.y));
        Restart();
        Placement p{ForgemawKindIndex(c.name), kAt.x, kAt.y, kAt.z, 30.0f};
        p.p2 = c.y;
        Task* arm = Spawn({p}, {kAt.x + 100.0f, kAt.y, kAt.z});
        ASSERT_NE(arm, nullptr);
        for (int i = 0; i < 30; ++i) RunAllTasks();
        EXPECT_EQ(ArmFrame(arm->work), c.frame);
        EXPECT_EQ(ArmScale(arm->work), 1.0f) << "scale x 30 is more than the most, 1";
        EXPECT_EQ(arm->work->collision, nullptr);
    }
}

} // namespace

namespace {

// Scale x is the beam's time off, scale y its time on; below 1 it never
// goes off.
TEST_F(ForgemawArmsTest, LampBeamIsOnForScaleYAndOffForScaleXOrAlwaysOn) {
    struct Case {
        float off, on;
    } const cases[] = {{30.0f, 60.0f}, {0.0f, 60.0f}, {0.5f, 10.0f}, {5.0f, 12.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.off) + " " + std::to_string(c.on));
        Restart();
        Placement p{ForgemawKindIndex("O DSCHG_LAMP"), kAt.x, kAt.y + 20.0f, kAt.z, c.off};
        p.p2 = c.on;
        Task* lamp = Spawn({p}, {kAt.x + 300.0f, kAt.y, kAt.z});
        ASSERT_NE(lamp, nullptr);
        ASSERT_EQ(lamp->exec, DischargeLampMain);
        std::vector<int> runs; // lengths of the on and off runs, in turn
        bool on = LampBeamOn(lamp->work);
        int length = 0;
        for (int i = 0; i < 400; ++i) {
            RunAllTasks();
            EXPECT_EQ((GetCollisionEntry(lamp->work, kLampBeamEntry)->flags & kEntryDisabled) == 0,
                      LampBeamOn(lamp->work));
            ++length;
            if (LampBeamOn(lamp->work) != on) {
                runs.push_back(length);
                on = !on;
                length = 0;
            }
        }
        if (c.off < 1.0f) {
            EXPECT_TRUE(runs.empty()) << "its beam never goes off";
            EXPECT_TRUE(LampBeamOn(lamp->work));
            continue;
        }
        ASSERT_GE(runs.size(), 4u);
        for (size_t i = 1; i < runs.size(); ++i)
            EXPECT_EQ(runs[i], i % 2 == 1 ? static_cast<int>(c.off) : static_cast<int>(c.on)) << i;
    }
}

// Struck, the lamp turns its beam off, shakes 20 passes, bursts into its
// pieces, which fall and bounce on the floor under it, never through it,
// and is gone 160 passes later.
TEST_F(ForgemawArmsTest, StruckLampBurstsIntoPiecesThatBounceOnTheFloor) {
    Placement p{ForgemawKindIndex("O DSCHG_LAMP"), kAt.x, kAt.y + 20.0f, kAt.z, 30.0f};
    p.p2 = 60.0f;
    Task* lamp = Spawn({p}, {kAt.x + 300.0f, kAt.y, kAt.z});
    ASSERT_NE(lamp, nullptr);
    Heard(kLampBreakSound);
    for (int i = 0; i < 5 && LampStateOf(lamp->work) == kLampWorking; ++i)
        Strike({kAt.x, kAt.y + 20.0f + 13.0f, kAt.z}, 1);
    ASSERT_EQ(LampStateOf(lamp->work), kLampBreaking);
    EXPECT_FALSE(LampBeamOn(lamp->work));
    EXPECT_EQ(Heard(kLampBreakSound), 1);
    int passes = 0;
    while (passes < 40 && LampStateOf(lamp->work) == kLampBreaking) {
        RunAllTasks();
        ++passes;
    }
    EXPECT_EQ(LampStateOf(lamp->work), kLampFlying);
    EXPECT_NEAR(passes, 20, 1);
    EXPECT_EQ(Heard(kLampBreakSound), 1) << "the burst";
    const float floor = LampBlockOf(lamp->work)->groundHeight + 1.0f;
    while (passes < 400 && LampStateOf(lamp->work) == kLampFlying) {
        RunAllTasks();
        ++passes;
        for (const LampPiece& piece : LampBlockOf(lamp->work)->pieces) ASSERT_GE(piece.position.y, floor - 0.05f);
    }
    EXPECT_EQ(LampStateOf(lamp->work), kLampGone);
    EXPECT_NEAR(passes, 20 + 160, 2);
    for (const LampPiece& piece : LampBlockOf(lamp->work)->pieces)
        EXPECT_LT(piece.position.y, kAt.y + 20.0f) << "down from the lamp toward the floor";
}

} // namespace
