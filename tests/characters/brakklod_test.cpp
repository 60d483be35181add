// Brakklod on a flat floor: the zone push-back along his position history,
// the stun and its mashing, the full charge that refuses a jump, the punch
// windows and the shrinking punch wave, the glide probe's bumps, the dig
// odds and finds, and the hunt: set-up, reports, collection, the radar's
// beep and icon tables and the stage clear after the third find.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "carry_fixture_models.h"
#include "core/math/angles.h"
#include "characters/brakklod/brakklod.h"
#include "characters/brakklod/brakklod_local.h"
#include "core/flow/game_mode.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/input/game_input.h"
#include "core/task.h"
#include "core/draw/drawing.h"
#include "core/draw/stand_in_models.h"
#include "core/load/texture_packs.h"
#include "events/event_calls.h"
#include "events/player_control.h"
#include "events/scripts/brakklod/ev0089.h"
#include "events/scripts/brakklod/ev0094.h"
#include "host/gfx/recording_device.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/polygon_buffers.h"
#include "platform/kv/texture_manager.h"
#include "support/matrix_stack_guard.h"
#include "frontend/hud/hud.h"
#include "frontend/screens/demo.h"
#include "objects/common/rings.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_fixture.h"
#include "player/player_helpers.h"
#include "player/player_requests.h"

namespace {

constexpr uint32_t kJump = 0x0004;
constexpr uint32_t kAttack = 0x0002;

struct Pad {
    uint32_t held = 0;
    uint32_t pressed = 0;
    int32_t stickAngle = 0;
    float stickStrength = 0.0f;
};

// Brakklod in slot 0 on a wide floor at height 0, created as the stage
// start creates him.
class BrakklodCourse {
public:
    explicit BrakklodCourse(uint16_t upgradeBits = 0, int16_t level = Level::Gusteryn, int16_t act = 0) {
        // The world's set-up names level 1: his stage is set after it.
        CurrentLevel = level;
        CurrentAct = act;
        ButtonRoleMasks[ButtonRole::Attack] = 0x0402;
        ButtonRoleMasks[ButtonRole::Jump] = 0x0004;
        ButtonRoleMasks[ButtonRole::Grab] = 0x0402;
        ButtonRoleMasks[ButtonRole::Action] = 0x0200;
        ClearNearbyTargetLists();
        ResetCollisionLists();
        land_.Piece(land_.Node(land_.FloorQuad(-4000, -4000, 4000, 4000, 0.0f)), 0x1);
        world_.Use(land_.Table());
        for (SoundEffectSlot& s : SoundEffectSlots) s = {0, 0, nullptr, 0, -1, 0, 0, 0, 0, 0, 0, 0, -1};
        task = CreateTask(kTaskMotionWork | kTaskWork | kTaskExtWork, 1, BrakklodMain);
        task->work->objectWord = 0;
        task->work->position = {0.0f, 2.0f, 0.0f};
        PlayerTasks[0] = task;
        PlayerTaskWorks[0] = task->work;
        PlayerMotionWorks[0] = task->motionWork;
        Pass(); // set-up
        pw()->upgradeBits = upgradeBits;
        for (int i = 0; i < 30; ++i) Pass();
    }
    ~BrakklodCourse() {
        if (PlayerTasks[0] == task) FreeTask(task);
        RingCount = 0;
    }

    TaskWork* tw() const { return PlayerTaskWorks[0]; }
    PlayerWork* pw() const { return PlayerWorks[0]; }
    MotionWork* mw() const { return PlayerMotionWorks[0]; }
    brakklod::State& state() const { return brakklod::StateOf(pw()); }
    brakklod::Mode mode() const { return brakklod::ModeOf(tw()); }
    uint16_t motion() const { return pw()->motion.requested; }

    void Pass(const Pad& pad = {}) {
        PlayerPads[0].held = pad.held;
        PlayerPads[0].pressed = pad.pressed;
        PlayerPads[0].x1 = 0;
        PlayerPads[0].y1 = 0;
        GatedAnalogTable[0] = {static_cast<uint32_t>(pad.stickAngle), pad.stickStrength};
        for (int list = 0; list < kTaskOrdinaryLists; ++list) RunTaskList(list);
        ClearNearbyTargetLists();
        RunCollisionChecks();
        UpdateGroundCollisionCache();
    }

    LandBuilder land_;
    PlayerWorld world_;
    Task* task = nullptr;
};

class BrakklodTest : public ::testing::Test {
protected:
    void SetUp() override {
        CurrentLevel = Level::Gusteryn;
        CurrentAct = 0;
        CurrentCharacter = Character::Brakklod;
        GameMode = GameModeId::StoryStage;
        HuntActive = 0;
        HuntFoundCount = 0;
        AttractDemoFlag = 0;
    }
    void TearDown() override {
        GameMode = GameModeId::Start;
        HuntActive = 0;
        ZoneCheckTable[Level::Gusteryn] = nullptr;
    }
};

TEST_F(BrakklodTest, StartsStandingAsCharacterThreeWithFiveShapes) {
    BrakklodCourse c;
    EXPECT_EQ(PlayerCharacterOf(c.tw()), Character::Brakklod);
    EXPECT_EQ(c.mode(), brakklod::kStand);
    ASSERT_NE(c.tw()->collision, nullptr);
    EXPECT_EQ(c.tw()->collision->entryCount, 5u);
    EXPECT_EQ(c.state().chargeCount, -1);
    EXPECT_EQ(GetBrakklodActionClass(0), 0);
    EXPECT_TRUE(c.tw()->flags & kPlayerGroundAny);
}

// Running and then coasting to a stop, his run motion follows his forward
// speed and this pass's push alone: the motion speed is the forward speed
// plus 20 times the push, and the motion is the one the thresholds name for
// the forward speed plus 5 times the push. The stick's acceleration adds
// nothing to either, so coasting slowly he walks, and stopped he stands.
TEST_F(BrakklodTest, TheRunMotionFollowsHisSpeedAndThisPasssPush) {
    BrakklodCourse c;
    const float* p = c.pw()->physics;
    const auto motionFor = [&](float s) -> uint16_t {
        if (s > p[PhysParam::PathRideSpeed]) return 13;
        if (s > p[PhysParam::SpeedThreshold11]) return 12;
        if (s > p[PhysParam::SpeedThreshold10]) return 11;
        if (s > p[PhysParam::SpeedThreshold9]) return 10;
        return 9;
    };
    int checked = 0, slow = 0, held = 0;
    const auto checkMotion = [&](float fwd, float push) {
        if (c.motion() < 9 || c.motion() > 13) return;
        EXPECT_EQ(c.motion(), motionFor(fwd + 5.0f * push));
        ++checked;
        if (fwd + 5.0f * push <= p[PhysParam::SpeedThreshold10]) ++slow;
    };
    // Pushing off from a stand the ground's grip passes on only part of the
    // stick's acceleration each pass; this pass's push is the rest, and the
    // motion speed shows it: forward speed plus 20 times what the speed did
    // not gain. The stick's whole acceleration would add 20 times itself.
    for (int i = 0; i < 60; ++i) {
        const float before = c.pw()->localSpeed.x;
        c.Pass({0, 0, 0, 1.0f});
        if (c.mode() != brakklod::kRun || c.motion() < 9 || c.motion() > 13) continue;
        const float fwd = c.pw()->localSpeed.x;
        const float stick = PlayerMotion(c.mw())->inputAcceleration;
        const float push = (c.pw()->motionFrameStep - fwd) / 20.0f;
        SCOPED_TRACE(::testing::Message() << "stick held, pass " << i << " speed " << fwd << " stick " << stick);
        EXPECT_NEAR(push, stick - (fwd - before), 1.0e-4f);
        if (push > 1.0e-4f) ++held;
        checkMotion(fwd, push);
    }
    ASSERT_EQ(c.mode(), brakklod::kRun);
    ASSERT_GT(held, 5) << "the ground's grip took the whole push on every pass";
    ASSERT_GT(c.pw()->localSpeed.x, p[PhysParam::SpeedThreshold10]) << "he ran before letting go";
    // Coasting, nothing pushes.
    for (int i = 0; i < 200; ++i) {
        c.Pass();
        if (c.mode() != brakklod::kRun) break;
        const float fwd = c.pw()->localSpeed.x;
        SCOPED_TRACE(::testing::Message() << "coasting, pass " << i << " speed " << fwd);
        EXPECT_FLOAT_EQ(c.pw()->motionFrameStep, fwd);
        checkMotion(fwd, 0.0f);
    }
    EXPECT_GT(checked, 5);
    EXPECT_GT(slow, 0) << "coasted below the jog";
    for (int i = 0; i < 120 && c.mode() == brakklod::kRun; ++i) c.Pass();
    EXPECT_EQ(c.mode(), brakklod::kStand) << "stopped, he stands";
}

// The zone push-back: outside every zone meant for him he is walked back
// along his history until a zone holds him again; without a list nothing
// moves.
TEST_F(BrakklodTest, ZonePushBackWalksTheHistoryBackIntoTheZone) {
    BrakklodCourse c;
    // A zone: a floor piece of its own under x in [-50, 50].
    LandBuilder zoneLand;
    ObjectNode* zone = zoneLand.Node(zoneLand.FloorQuad(-50, -50, 50, 50, 0.0f));
    ZoneCheckPair list[3] = {{1u << 0, zone}, {1u << Character::Brakklod, zone}, {0, nullptr}};
    const ZoneCheckPair* acts[8] = {list};
    ZoneCheckTable[Level::Gusteryn] = acts;

    // Walk him out along x by 1 unit a pass (the history records each).
    const Vec3 start = c.tw()->position;
    for (int i = 1; i <= 80; ++i) {
        c.tw()->position = {start.x + static_cast<float>(i), start.y, start.z};
        RecordPlayerHistory(0);
    }
    EXPECT_EQ(brakklod::BrakklodOutsideZones({30.0f, 0.0f, 0.0f}), 0u);
    EXPECT_EQ(brakklod::BrakklodOutsideZones({80.0f, 0.0f, 0.0f}), 1u);
    c.tw()->position = {80.0f, start.y, start.z};
    brakklod::BrakklodZonePushBack(c.tw());
    // One pass back is -1 in x; he steps until inside the zone again.
    EXPECT_LE(c.tw()->position.x, 50.5f);
    EXPECT_GE(c.tw()->position.x, 48.5f);
    EXPECT_FLOAT_EQ(c.tw()->position.z, start.z);

    // A zone whose mask lacks his bit counts as outside for him.
    ZoneCheckPair other[2] = {{1u << 0, zone}, {0, nullptr}};
    acts[0] = other;
    EXPECT_EQ(brakklod::BrakklodOutsideZones({0.0f, 0.0f, 0.0f}), 1u);
    // No list: never outside.
    ZoneCheckTable[Level::Gusteryn] = nullptr;
    EXPECT_EQ(brakklod::BrakklodOutsideZones({900.0f, 0.0f, 0.0f}), 0u);
}

// Stunned for 300 passes; each pass with a mash button takes 20 off.
TEST_F(BrakklodTest, MashingShortensTheStunByTwentyAPass) {
    for (const bool mash : {false, true}) {
        BrakklodCourse c;
        RequestPlayerAction(0, 38);
        c.Pass();
        ASSERT_EQ(c.mode(), brakklod::kStunned);
        EXPECT_EQ(c.motion(), 37);
        int passes = 0;
        while (c.mode() == brakklod::kStunned && passes < 400) {
            c.Pass(mash ? Pad{0x0002, 0x0002} : Pad{});
            ++passes;
        }
        // 300 left: 15 mashed passes (the 15th reaches 0) or 300 plain ones.
        EXPECT_EQ(passes, mash ? 15 : 300) << "mash " << mash;
        EXPECT_EQ(c.mode(), brakklod::kJump);
        EXPECT_EQ(c.motion(), 14);
    }
}

// His charge effect ends with him: when his task ends and another player
// takes his slot within the same pass, the effect reads nothing of the
// record that went with him, and frees itself.
TEST_F(BrakklodTest, ChargeEffectEndsWhenAnotherPlayerTakesHisSlot) {
    BrakklodCourse c(brakklod::kUpgradeCharge);
    auto effects = [] {
        int n = 0;
        for (int list = 0; list < kTaskOrdinaryLists; ++list)
            for (Task* t = TaskListHeads[list]; t; t = t->next) n += t->exec == BrakklodChargeEffectTask ? 1 : 0;
        return n;
    };
    ASSERT_EQ(effects(), 1);
    FreeTask(c.task);
    Task* next = CreateTask(kTaskMotionWork | kTaskWork | kTaskExtWork, 1, BrakklodMain);
    ASSERT_NE(next, nullptr);
    next->work->objectWord = 0;
    PlayerTasks[0] = next;
    PlayerTaskWorks[0] = next->work;
    PlayerMotionWorks[0] = next->motionWork;
    c.Pass();
    c.Pass();
    EXPECT_EQ(effects(), 1) << "only the new Brakklod's own effect is left";
    FreeTask(next);
    c.Pass();
    EXPECT_EQ(effects(), 0);
}

// With a full charge the jump press leaves him in mode 6 without a jump.
TEST_F(BrakklodTest, AFullChargeRefusesTheJump) {
    BrakklodCourse c(brakklod::kUpgradeCharge);
    c.Pass({kAttack, kAttack}); // punch start: the charge counts from 0
    ASSERT_EQ(c.mode(), brakklod::kPunch);
    // Back standing with the attack still held, it climbs to 120.
    brakklod::BrakklodReturnToIdle(c.tw(), c.mw(), c.pw());
    for (int i = 0; i < 130; ++i) c.Pass({kAttack, 0});
    EXPECT_EQ(c.state().chargeCount, brakklod::kFullCharge);
    EXPECT_EQ(brakklod::BrakklodTryJump(c.tw(), c.mw(), c.pw()), false) << "no jump was pressed";
    PlayerPads[0].pressed = kJump;
    PlayerPads[0].held = kJump | kAttack;
    const float y = c.pw()->localSpeed.y;
    EXPECT_FALSE(brakklod::BrakklodTryJump(c.tw(), c.mw(), c.pw()));
    EXPECT_EQ(c.mode(), brakklod::kJump);
    EXPECT_EQ(c.pw()->localSpeed.y, y);
    EXPECT_FALSE(c.tw()->flags & kPlayerAttack);

    // Without the charge the same press jumps.
    BrakklodCourse d;
    PlayerPads[0].pressed = kJump;
    PlayerPads[0].held = kJump;
    EXPECT_TRUE(brakklod::BrakklodTryJump(d.tw(), d.mw(), d.pw()));
    EXPECT_EQ(d.motion(), 14);
    EXPECT_FLOAT_EQ(d.pw()->localSpeed.y, d.pw()->physics[PhysParam::JumpSpeed]);
}

// The punch table: shape 1 hits within [hit from, hit to) of each punch.
TEST_F(BrakklodTest, PunchHitSphereFollowsTheTableWindows) {
    BrakklodCourse c;
    struct Case {
        uint16_t motion;
        float frame;
        bool hits;
    };
    const Case cases[] = {
        {54, 1.9f, false}, {54, 2.0f, true}, {54, 19.9f, true}, {54, 20.0f, false},
        {55, 17.9f, true}, {55, 18.0f, false}, {56, 48.9f, true}, {56, 49.0f, false},
    };
    for (const Case& k : cases) {
        brakklod::Enter(c.tw(), brakklod::kPunch);
        c.pw()->motion.requested = k.motion;
        c.pw()->motion.frame = k.frame;
        brakklod::PunchMove(c.tw(), c.mw(), c.pw());
        const bool enabled = !(c.tw()->collision->entries[1].flags & kEntryDisabled);
        EXPECT_EQ(enabled, k.hits) << k.motion << " at " << k.frame;
        EXPECT_EQ((c.tw()->flags & kPlayerJumpBall) != 0, k.hits) << k.motion << " at " << k.frame;
    }
    const brakklod::PunchRow* r = brakklod::PunchRowOf(55);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->point, 1);
    EXPECT_FLOAT_EQ(r->waveAt, 8.0f);
    EXPECT_EQ(brakklod::PunchRowOf(53), nullptr);
}

// Punching in play with his tables bound, the punch sphere is out only for
// part of the punch, and while it is out it rides the punching hand: ahead
// of him within arm's reach of his body centre, moving with the swing. At
// four facings.
TEST_F(BrakklodTest, InPlayThePunchSphereRidesTheSwingingHand) {
    BindCarryFixtureModels();
    for (const int32_t facing : {0, 0x4000, 0x8000, 0xC000}) {
        SCOPED_TRACE(testing::Message() << "facing " << facing);
        BrakklodCourse c;
        SetPlayerYaw(0, PlayerYaw(facing));
        c.Pass();
        c.Pass({kAttack, kAttack});
        ASSERT_EQ(c.mode(), brakklod::kPunch);
        int out = 0, passes = 0;
        float reach = 0.0f, swing = 0.0f;
        Vec3 first{};
        for (; passes < 60 && c.mode() == brakklod::kPunch; ++passes) {
            c.Pass();
            const CollisionInfo* shapes = c.tw()->collision;
            if (shapes->entries[1].flags & kEntryDisabled) continue;
            const Vec3 ahead = YawOfPlayer(c.tw()).Direction();
            const Vec3& body = shapes->entries[0].centre;
            const Vec3& fist = shapes->entries[1].centre;
            const Vec3 d{fist.x - body.x, fist.y - body.y, fist.z - body.z};
            EXPECT_GT(d.x * ahead.x + d.z * ahead.z, 0.5f) << "pass " << passes;
            reach = std::max(reach, std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
            if (out++ == 0) first = d;
            swing = std::max(swing, std::fabs(d.y - first.y));
        }
        EXPECT_GT(out, 0) << "the sphere never came out";
        EXPECT_LT(out, passes) << "the sphere was out for the whole punch";
        EXPECT_LT(reach, 4.0f) << "within arm's reach";
        EXPECT_GT(swing, 0.2f) << "it moves with the swing";
    }
    UnbindCarryFixtureModels();
}

// A punch press starts the combo; a press before frame 20 queues the next
// punch, which then follows at frame 20.
TEST_F(BrakklodTest, APressBeforeFrameTwentyQueuesTheNextPunch) {
    BrakklodCourse c;
    c.Pass({kAttack, kAttack});
    ASSERT_EQ(c.mode(), brakklod::kPunch);
    EXPECT_EQ(c.motion(), 54);
    c.pw()->motion.frame = 10.0f;
    brakklod::PunchAction(c.tw(), c.mw(), c.pw());
    PlayerPads[0].pressed = kAttack;
    brakklod::PunchAction(c.tw(), c.mw(), c.pw());
    EXPECT_EQ(brakklod::MotionTable()[54].followUp, 55);
    PlayerPads[0].pressed = 0;
    c.pw()->motion.frame = 20.0f;
    brakklod::PunchAction(c.tw(), c.mw(), c.pw());
    EXPECT_EQ(c.motion(), 55);
    EXPECT_FLOAT_EQ(c.pw()->motion.frame, 0.0f);
}

// The first punch's wave flies the way he was walking: after a few steps
// in each of four directions (the stick turns him), a punch leaves its
// wave moving along his steps, away from him, not back through him.
TEST_F(BrakklodTest, PunchWaveFliesTheWayHeWalked) {
    for (const uint32_t stick : {0x0000u, 0x4000u, 0x8000u, 0xC000u}) {
        BrakklodCourse c;
        const Vec3 from = c.tw()->position;
        for (int i = 0; i < 40; ++i) {
            PlayerPads[0].held = PlayerPads[0].pressed = 0;
            for (int list = 0; list < kTaskOrdinaryLists; ++list) RunTaskList(list);
            GatedAnalogTable[0] = {stick, 1.0f};
            ClearNearbyTargetLists();
            RunCollisionChecks();
            UpdateGroundCollisionCache();
        }
        GatedAnalogTable[0] = {0, 0.0f};
        const float sx = c.tw()->position.x - from.x, sz = c.tw()->position.z - from.z;
        const float walked = std::sqrt(sx * sx + sz * sz);
        ASSERT_GT(walked, 5.0f) << "stick " << stick;
        for (int i = 0; i < 30 && c.mode() != brakklod::kStand; ++i) c.Pass(); // he stops
        c.Pass({kAttack, kAttack});
        ASSERT_EQ(c.mode(), brakklod::kPunch) << "stick " << stick;
        // The first punch's wave leaves at frame 8.
        c.pw()->motion.requested = 54;
        c.pw()->motion.frame = 8.0f;
        brakklod::PunchMove(c.tw(), c.mw(), c.pw());
        Task* wave = nullptr;
        for (Task* t = TaskListHeads[6]; t != nullptr && wave == nullptr; t = t->next)
            if (t->exec == PunchWaveTask) wave = t;
        ASSERT_NE(wave, nullptr) << "stick " << stick;
        const Vec3 v = wave->work->scale;
        const float speed = std::sqrt(v.x * v.x + v.z * v.z);
        EXPECT_NEAR(speed, 2.0f, 1e-3f) << "stick " << stick;
        EXPECT_NEAR(v.y, 0.0f, 1e-4f) << "stick " << stick;
        EXPECT_GT((v.x * sx + v.z * sz) / (speed * walked), 0.99f)
            << "stick " << stick << ": walked (" << sx << ", " << sz << "), wave (" << v.x << ", " << v.z << ")";
    }
}

// A punch's wave leaves his fist inside its own sphere: for the passes it
// overlaps him it neither knocks him back nor takes a ring.
TEST_F(BrakklodTest, HisOwnPunchWaveNeverHurtsHim) {
    BrakklodCourse c;
    RingCount = 5;
    const Vec3 fist{c.tw()->position.x - 3.0f, c.tw()->position.y + 5.0f, c.tw()->position.z}, v{-0.5f, 0.0f, 0.0f};
    Task* wave = SpawnPunchWave(&fist, &v);
    ASSERT_NE(wave, nullptr);
    bool knocked = false;
    for (int i = 0; i < 20; ++i) {
        c.Pass();
        knocked = knocked || c.mode() == brakklod::kKnockedBack || (c.tw()->flags & kPlayerDamaged);
    }
    EXPECT_FALSE(knocked);
    EXPECT_EQ(RingCount, 5);
}

// The punch wave hits on its own for 12 passes while its sphere shrinks
// from 8 to 0.
TEST_F(BrakklodTest, PunchWaveSphereShrinksFromEightOverTwelvePasses) {
    BrakklodCourse c;
    const Vec3 at{10.0f, 5.0f, 0.0f}, v{2.0f, 0.0f, 0.0f};
    Task* wave = SpawnPunchWave(&at, &v);
    ASSERT_NE(wave, nullptr);
    std::vector<float> radii;
    for (int i = 0; i < 20; ++i) {
        PunchWaveTask(wave);
        if (wave->exec != PunchWaveTask) break; // freed
        ASSERT_NE(wave->work->collision, nullptr);
        EXPECT_EQ(wave->work->collision->entries[0].shape, kShapeSphere);
        radii.push_back(wave->work->collision->entries[0].a);
    }
    ASSERT_EQ(radii.size(), 12u);
    for (size_t i = 0; i < radii.size(); ++i)
        EXPECT_NEAR(radii[i], 8.0f * (1.0f - static_cast<float>(i) / 12.0f), 1e-4f) << i;
}

// The grow effects draw his glow model each pass until t reaches 1 (18 and
// 24 passes), leave the matrix stack and the material as they found them,
// and end at once without a player 0.
TEST_F(BrakklodTest, GrowEffectsDrawTheGlowModelAndEndWithoutPlayerZero) {
    BrakklodCourse c;
    host::gfx::RecordingDevice dev;
    kvSetDevice(&dev);
    kvDevCreatePolyBuffers(nullptr, 64);
    ManagedTexture table[4]{};
    kvInitTextureManager(table, 4);
    TexListEntry entries[4]{};
    for (int i = 0; i < 4; ++i) {
        table[i].globalIndex = 600 + i;
        table[i].deviceTexture = dev.createTexture(1, 1, 1, 0, host::gfx::Format::A8R8G8B8, 0);
        entries[i] = TexListEntry{"effect", 0, &table[i]};
    }
    TexList list{entries, 4};
    TexPackTableEntry set[] = {{"BRAKEFF", &list}, {nullptr, nullptr}};
    TexPackTableEntry* const savedSet = CharacterTexSetTable[3];
    CharacterTexSetTable[3] = set;
    Matrix stack[16];
    test_support::MatrixStackGuard guard;
    kvInitMatrixStack(stack, 16, 0);
    kvLoadIdentity(nullptr);
    kvTranslate(nullptr, 1.0f, 2.0f, 3.0f);
    const int32_t savedPasses = LogicPassesLeft;
    LogicPassesLeft = 0;
    // Triangles sent to the device so far: a sprite is two, the glow model
    // two for each of its quads.
    auto draws = [&dev] {
        using host::gfx::CallKind;
        size_t n = 0;
        for (const auto& call : dev.callsOf(CallKind::DrawPrimitive)) n += call.a[2];
        for (const auto& call : dev.callsOf(CallKind::DrawIndexedPrimitive)) n += call.a[4];
        for (const auto& call : dev.callsOf(CallKind::DrawPrimitiveUP)) n += call.a[1];
        for (const auto& call : dev.callsOf(CallKind::DrawIndexedPrimitiveUP)) n += call.a[3];
        return n;
    };
    const size_t glowTriangles = 2u * brakklod::ChargeGlowModel()->meshes[0].polygonCount;

    struct Case {
        const char* name;
        void (*spawn)();
        int passes;
    } const cases[] = {{"A", SpawnBrakklodGrowEffectA, 18}, {"B", SpawnBrakklodGrowEffectB, 24}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        k.spawn();
        Task* glow = TaskListHeads[6];
        ASSERT_NE(glow, nullptr);
        const TaskFunc exec = glow->exec;
        Matrix before;
        kvGetMatrix(&before);
        int passes = 0;
        while (glow->exec == exec && passes < 100) {
            const size_t drawn = draws();
            exec(glow);
            ++passes;
            if (glow->exec == exec) EXPECT_GE(draws() - drawn, glowTriangles) << "pass " << passes;
            Matrix after;
            kvGetMatrix(&after);
            EXPECT_EQ(std::memcmp(&before, &after, sizeof(Matrix)), 0) << "pass " << passes;
            EXPECT_EQ(CurrentMaterialColor.a, 0.0f);
        }
        EXPECT_EQ(passes, k.passes);
    }

    SpawnBrakklodGrowEffectA();
    Task* glow = TaskListHeads[6];
    const TaskFunc exec = glow->exec;
    TaskWork* const player = PlayerTaskWorks[0];
    PlayerTaskWorks[0] = nullptr;
    const size_t drawn = draws();
    exec(glow);
    PlayerTaskWorks[0] = player;
    EXPECT_NE(glow->exec, exec);
    EXPECT_EQ(draws(), drawn);

    LogicPassesLeft = savedPasses;
    CharacterTexSetTable[3] = savedSet;
    kvInitTextureManager(nullptr, 0);
    kvDevReleasePolyBuffers();
    kvSetDevice(nullptr);
}

// Stood on a plain floor gliding low: the probe's sphere meets the floor
// every pass, a flat bump; the twelfth in a row lifts him by 5.
// Off a wall he meets nearly head-on he leaves mirrored about its normal,
// the way a ball bounces; meeting it at a slant he turns along it, on
// the side he was going. Walls facing four ways.
TEST_F(BrakklodTest, TheWallTurnsHimMirroredOrAlongIt) {
    BrakklodCourse c;
    struct Case {
        int32_t off;  // his yaw less the one straight into the wall
        int32_t left; // his new yaw less the wall's normal
    } cases[] = {{0x1000, -0x1000}, {-0x1000, 0x1000}, {0x3000, -0x4000}, {-0x3000, 0x4000}};
    for (const int32_t normal : {0, 0x4000, 0x8000, 0xC000}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(::testing::Message() << "normal " << normal << " off " << k.off);
            c.tw()->rotation.y = (normal + 0x8000 + k.off) & 0xFFFF;
            const Vec3 n = PlayerYaw(normal).Direction(); // the wall faces him along it
            brakklod::BrakklodTurnFromWall(c.tw(), c.pw(), n);
            EXPECT_LE(std::abs(static_cast<int16_t>(c.tw()->rotation.y - (normal + k.left))), 2);
        }
    }
}

TEST_F(BrakklodTest, TwelveFlatBumpsInARowLiftByFive) {
    BrakklodCourse c;
    c.tw()->position = {0.0f, 0.5f, 0.0f};
    c.tw()->flags &= ~kPlayerGroundAny;
    c.tw()->collision->flags = 0;
    PlayerMotion(c.mw())->velocity = {0.0f, -1.0f, 0.0f};
    TorvyHelperA(c.tw(), c.pw());
    std::vector<float> heights;
    for (int i = 0; i < 12; ++i) {
        ASSERT_EQ(brakklod::BrakklodGlideProbe(c.tw(), c.mw(), c.pw()), 1) << i;
        heights.push_back(c.tw()->position.y);
    }
    for (int i = 0; i < 11; ++i) EXPECT_FLOAT_EQ(heights[i], 0.5f) << i;
    EXPECT_FLOAT_EQ(heights[11], 5.5f);
    EXPECT_EQ(brakklod::BrakklodProbeRetries, 0);
}

// In a hub field the bumps (20 each) outrun the drain (1 a pass): four
// bumps in four passes end the glide.
TEST_F(BrakklodTest, AHubFieldGlideEndsAfterFourBumpsInFourPasses) {
    BrakklodCourse c(0, Level::VellgroveFirst);
    SetMode(c.tw(), c.pw(), brakklod::kGlide, 51);
    c.tw()->position = {0.0f, 0.5f, 0.0f};
    c.tw()->flags &= ~kPlayerGroundAny;
    PlayerMotion(c.mw())->velocity = {0.0f, -1.0f, 0.0f};
    int passes = 0;
    while (c.mode() == brakklod::kGlide && passes < 10) {
        // Skimming the floor: the probe's sphere dips into it each pass.
        c.tw()->position.y = -0.2f;
        c.tw()->flags &= ~kPlayerGroundAny;
        PlayerMotion(c.mw())->velocity = {0.0f, -1.0f, 0.0f};
        c.Pass({kJump, 0});
        ++passes;
    }
    // Four passes bump (20, 39, 58, 77); the fifth's check ends the glide.
    EXPECT_EQ(passes, 5);
    EXPECT_EQ(c.mode(), brakklod::kFall);
    EXPECT_EQ(c.motion(), 19);
}

// The dig odds: none within 8 of the last dig point, growing back to the
// defaults at 15; near a 100-grid point the near-grid odds, on the ring
// around it the ring odds.
TEST_F(BrakklodTest, DigOddsFollowTheDigPointAndTheGrid) {
    BrakklodCourse c;
    const float defaults[7] = {0.0f, 0.2f, 0.12f, 0.08f, 0.03f, 0.05f, 0.02f};
    struct Case {
        Vec3 at;
        float scale;      // of the default odds; negative: a grid table
        int grid;         // 1 near-grid, 2 ring
    };
    BrakklodDigPoint = {30.0f, 0.0f, 30.0f};
    const Case cases[] = {
        {{30.0f, 0.0f, 37.9f}, 0.0f, 0},
        {{30.0f, 0.0f, 42.0f}, 0.5f, 0},
        {{30.0f, 0.0f, 60.0f}, 1.0f, 0},
        {{102.0f, 0.0f, 201.0f}, -1.0f, 1},
        {{110.0f, 0.0f, 200.0f}, -1.0f, 2},
    };
    for (const Case& k : cases) {
        c.tw()->position = k.at;
        BrakklodUpdateDigOdds(c.tw());
        if (k.grid == 0) {
            for (int i = 0; i < 7; ++i) EXPECT_NEAR(BrakklodDigOdds[i], defaults[i] * k.scale, 1e-6f) << i;
        } else if (k.grid == 1) {
            EXPECT_FLOAT_EQ(BrakklodDigOdds[6], 0.3f);
            EXPECT_FLOAT_EQ(BrakklodDigOdds[1], 0.15f);
        } else {
            EXPECT_FLOAT_EQ(BrakklodDigOdds[1], 0.7f);
            EXPECT_FLOAT_EQ(BrakklodDigOdds[6], 0.0f);
        }
    }
    // Within 8 nothing can be found.
    c.tw()->position = {30.0f, 0.0f, 33.0f};
    BrakklodUpdateDigOdds(c.tw());
    for (float r : {0.0f, 0.3f, 0.99f}) EXPECT_EQ(BrakklodPickFind(r), 0);
}

// The find walks the odds from 6 down to 1 and takes the first whose
// running sum reaches the draw: with a fixed seed the draws give the ids
// the default table gives them.
TEST_F(BrakklodTest, DigFindsWithAFixedSeedFollowTheOdds) {
    const float defaults[7] = {0.0f, 0.2f, 0.12f, 0.08f, 0.03f, 0.05f, 0.02f};
    for (int i = 0; i < 7; ++i) BrakklodDigOdds[i] = defaults[i];
    // Boundaries of the running sum: 0.02, 0.07, 0.10, 0.18, 0.30, 0.50.
    struct Case {
        float r;
        int find;
    };
    for (const Case& k : {Case{0.0f, 6}, Case{0.02f, 6}, Case{0.05f, 5}, Case{0.09f, 4}, Case{0.15f, 3},
                          Case{0.25f, 2}, Case{0.45f, 1}, Case{0.51f, 0}, Case{0.99f, 0}}) {
        EXPECT_EQ(BrakklodPickFind(k.r), k.find) << k.r;
    }
    crt_srand(12345);
    std::vector<int> expected;
    for (int i = 0; i < 8; ++i) {
        const float r = static_cast<float>(crt_rand()) / 32768.0f;
        float sum = 0.0f;
        int find = 0;
        for (int k = 6; k >= 1 && find == 0; --k) {
            sum += defaults[k];
            if (r <= sum) find = k;
        }
        expected.push_back(find);
    }
    crt_srand(12345);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(BrakklodPickFind(brakklod::Rand01()), expected[i]) << i;
}

// With a fixed seed the set-up draws the ids the hunt's rule gives.
TEST_F(BrakklodTest, HuntSetUpDrawsIdsFromTheStageRow) {
    CurrentLevel = Level::Cindrel;
    CurrentAct = 2;
    for (const bool dig : {false, true}) {
        if (dig) SetEventFlag(281);
        else ClearEventFlag(281);
        FrameCount = 5;
        crt_srand(777);
        for (int i = 0; i < 5; ++i) crt_rand();
        const auto below = [](int n) {
            return static_cast<uint32_t>(static_cast<float>(crt_rand()) / 32768.0f * static_cast<float>(n) * 0.99f);
        };
        const uint32_t id0 = 0x10 | below(6);
        uint32_t id1;
        if (dig) {
            const uint32_t c = below(12);
            id1 = c < 6 ? 0x20 | c : 0x30 | (c - 6);
        } else {
            id1 = 0x30 | below(6);
        }
        const uint32_t id2 = 0x40 | below(3);
        crt_srand(777);
        ASSERT_EQ(SetupHuntTargets(), 1u);
        EXPECT_EQ(HuntTargets[0].id, id0);
        EXPECT_EQ(HuntTargets[1].id, id1);
        EXPECT_EQ(HuntTargets[2].id, id2);
        if (!dig) EXPECT_EQ(HuntTargets[1].id & 0xF0, 0x30u);
        EXPECT_EQ(HuntActive, 1u);
    }
    ClearEventFlag(281);
    // No row: no hunt.
    CurrentAct = 0;
    EXPECT_EQ(SetupHuntTargets(), 0u);
    EXPECT_EQ(HuntActive, 0u);
    // Another character: no hunt.
    CurrentAct = 2;
    CurrentCharacter = Character::Zibex;
    EXPECT_EQ(SetupHuntTargets(), 0u);
}

TEST_F(BrakklodTest, RadarBeepIntervalAndIconTables) {
    struct Case {
        float d;
        int32_t interval;
    };
    // v = d / 400: below 0.5 max(floor(36 v), 9); else floor(((v - 0.5) x 1.4 + 0.3) x 60).
    for (const Case& k : {Case{0.0f, 9}, Case{100.0f, 9}, Case{120.0f, 10}, Case{150.0f, 13}, Case{199.0f, 17},
                          Case{200.0f, 18}, Case{300.0f, 39}, Case{399.0f, 59}}) {
        EXPECT_EQ(HuntBeepInterval(k.d), k.interval) << k.d;
    }
    struct Icon {
        float d;
        int32_t frame;
    };
    for (const Icon& k : {Icon{0.0f, 0}, Icon{29.9f, 0}, Icon{30.0f, 7}, Icon{49.0f, 7}, Icon{50.0f, 1},
                          Icon{99.0f, 1}, Icon{100.0f, 4}, Icon{299.0f, 4}, Icon{300.0f, 5}, Icon{400.0f, 5}}) {
        EXPECT_EQ(HuntIconFrame(k.d), k.frame) << k.d;
    }
}

TEST_F(BrakklodTest, ReportsAndCollectionsKeepToTheirTargets) {
    BrakklodCourse c(0, Level::Cindrel, 2);
    ASSERT_EQ(SetupHuntTargets(), 1u);
    const uint32_t id = HuntTargets[0].id;
    const Vec3 at{100.0f, 0.0f, 50.0f};
    EXPECT_EQ(ReportHuntTargetPosition(0x50, &at), 0u); // no such id
    EXPECT_EQ(ReportHuntTargetPosition(id, &at), 1u);
    Vec3 nearest{};
    float d = 0.0f;
    EXPECT_EQ(NearestHuntTarget(&c.tw()->position, &nearest, &d), 1u);
    EXPECT_FLOAT_EQ(nearest.x, 100.0f);
    EXPECT_EQ(CollectHuntTarget(id, &at), 1u);
    EXPECT_EQ(HuntFoundCount, 1u);
    EXPECT_EQ(CollectHuntTarget(id, &at), 0u) << "a target is collected once";
    // A carrier reporting after the find changes nothing.
    const Vec3 later{1.0f, 2.0f, 3.0f};
    EXPECT_EQ(ReportHuntTargetPosition(id, &later), 0u);
    EXPECT_FLOAT_EQ(HuntTargets[0].position.x, 100.0f);
    EXPECT_EQ(NearestHuntTarget(&c.tw()->position, &nearest, &d), 0u);
}

// A placed piece stays only as the carrier of a drawn target: it turns 256
// a pass and draws its model and glow on the drawing passes, never on the
// others; a piece whose id the hunt did not draw leaves at once.
TEST_F(BrakklodTest, AHuntPieceOfADrawnTargetTurnsAndDrawsOnDrawingPasses) {
    BrakklodCourse c(0, Level::Cindrel, 2);
    ASSERT_EQ(SetupHuntTargets(), 1u);
    host::gfx::RecordingDevice dev;
    kvSetDevice(&dev);
    kvDevCreatePolyBuffers(nullptr, 64);
    ManagedTexture table[4]{};
    kvInitTextureManager(table, 4);
    TexListEntry entries[4]{};
    for (int i = 0; i < 4; ++i) {
        table[i].globalIndex = 600 + i;
        table[i].deviceTexture = dev.createTexture(1, 1, 1, 0, host::gfx::Format::A8R8G8B8, 0);
        entries[i] = TexListEntry{"effect", 0, &table[i]};
    }
    TexList list{entries, 4};
    TexPackTableEntry set[] = {{"BRAKEFF", &list}, {nullptr, nullptr}};
    TexPackTableEntry* const savedSet = CharacterTexSetTable[3];
    CharacterTexSetTable[3] = set;
    ObjectNode* const savedModel = EmeraldPieceModel;
    EmeraldPieceModel = stand_in::BoxNode({{0, 3.0f, 0}, {2.0f, 3.0f, 2.0f}}, 0xFF10E070u);
    Matrix stack[16];
    test_support::MatrixStackGuard guard;
    kvInitMatrixStack(stack, 16, 0);
    kvLoadIdentity(nullptr);
    const int32_t savedPasses = LogicPassesLeft;
    auto draws = [&dev] {
        using host::gfx::CallKind;
        size_t n = dev.callsOf(CallKind::DrawPrimitive).size() + dev.callsOf(CallKind::DrawIndexedPrimitive).size() +
                   dev.callsOf(CallKind::DrawPrimitiveUP).size() + dev.callsOf(CallKind::DrawIndexedPrimitiveUP).size();
        dev.clearCalls();
        return n;
    };
    auto place = [](uint32_t id) {
        Task* t = CreateTask(kTaskMotionWork | kTaskWork, 3, EmeraldPieceMain);
        t->work->position = {20.0f, 0.0f, 0.0f};
        t->work->rotation.z = static_cast<int32_t>(id);
        t->exec(t);
        return t;
    };
    const uint32_t drawn = HuntTargets[0].id;
    Task* stranger = place(drawn == 0x10 ? 0x11 : 0x10);
    EXPECT_EQ(stranger->exec, DestroyTask) << "an id the hunt did not draw";
    Task* piece = place(drawn);
    ASSERT_NE(piece->exec, DestroyTask);
    EXPECT_TRUE(HuntTargets[0].positionSet);
    // The model's box and the glow's sprite on a drawing pass.
    draws();
    for (const int32_t left : {0, 1, 0}) {
        LogicPassesLeft = left;
        const int32_t yaw = piece->work->rotation.y;
        piece->exec(piece);
        EXPECT_EQ(piece->work->rotation.y, yaw + kEmeraldPieceTurn);
        EXPECT_EQ(draws() >= 2, left == 0) << "logic passes left " << left;
    }
    LogicPassesLeft = savedPasses;
    EmeraldPieceModel = savedModel;
    FreeTask(piece);
    c.Pass(); // both pieces gone
    CharacterTexSetTable[3] = savedSet;
    kvInitTextureManager(nullptr, 0);
    kvDevReleasePolyBuffers();
    kvSetDevice(nullptr);
}

// The third find: after the allowed check the radar waits 60 passes, then
// the stage clears (the clear pose request for player 0); in mission mode
// the wait does nothing.
TEST_F(BrakklodTest, TheThirdFindClearsTheStageAfterSixtyPasses) {
    for (const bool mission : {false, true}) {
        GameMode = mission ? GameModeId::Mission : GameModeId::StoryStage;
        // The stage start sets the hunt up before he is created.
        CurrentLevel = Level::Cindrel;
        CurrentAct = 2;
        ASSERT_EQ(SetupHuntTargets(), 1u);
        BrakklodCourse c(0, Level::Cindrel, 2);
        ASSERT_EQ(HuntActive, 1u);
        for (const HuntTargetRecord& r : HuntTargets) {
            const Vec3 at{20.0f, 0.0f, 0.0f};
            ReportHuntTargetPosition(r.id, &at);
        }
        for (int i = 0; i < 3; ++i) ASSERT_EQ(CollectHuntTarget(HuntTargets[i].id, &HuntTargets[i].position), 1u);
        c.Pass(); // the radar starts the ending
        EXPECT_EQ(PlayerBlinkTimer(c.tw()), 0x7FF0);
        int passes = 0;
        while (HuntActive && passes < 100) {
            c.Pass();
            ++passes;
        }
        if (mission) {
            EXPECT_EQ(passes, 100);
            EXPECT_EQ(HuntActive, 1u);
        } else {
            EXPECT_EQ(passes, 60);
            EXPECT_EQ(HuntActive, 0u);
            c.Pass();
            EXPECT_EQ(c.motion(), 39) << "the clear pose";
        }
        HuntActive = 0;
    }
}

TEST_F(BrakklodTest, ActionClassByMode) {
    BrakklodCourse c;
    struct Case {
        int8_t mode;
        int32_t cls;
    };
    for (const Case& k : {Case{19, 1}, Case{20, 2}, Case{21, 3}, Case{26, 4}, Case{24, 5}, Case{25, 6}, Case{11, 7},
                          Case{12, 7}, Case{1, 0}, Case{2, 0}}) {
        c.tw()->mode = k.mode;
        EXPECT_EQ(GetBrakklodActionClass(0), k.cls) << int(k.mode);
    }
    brakklod::Enter(c.tw(), brakklod::kStand);
    EXPECT_EQ(GetBrakklodActionClass(1), 0);
}

// A scene's walk (EV_MoveToPointEx at its stride): from wherever he faces
// at the start, once he has turned to within a quarter turn of its point it
// closes on it every pass, and it ends with him turned along its way, the
// heading the scene's clean-up gives him.
struct SceneWalk {
    Vec3 from, to;
    float speed, acceleration;
    int32_t endHeading;
};
void ExpectTheWalkClosesAndEndsTurnedAlongIt(const SceneWalk& walk) {
    for (int32_t start : {0x0000, 0x4000, 0x8000, 0xC000}) {
        SCOPED_TRACE(start);
        BrakklodCourse c;
        c.tw()->position = {walk.from.x, 2.0f, walk.from.z};
        EV_SetAngle(c.task, 0, start, 0);
        c.Pass();
        EV_MoveToPointEx(c.task, walk.to.x, 0.0f, walk.to.z, walk.speed, walk.acceleration);
        const PlayerControlWork* control = c.tw()->control;
        ASSERT_NE(control, nullptr);
        float left = std::hypot(walk.to.x - c.tw()->position.x, walk.to.z - c.tw()->position.z);
        int passes = 0;
        while (passes < 900 && control->autoMoveMode != 0) {
            c.Pass();
            ++passes;
            const float dx = walk.to.x - c.tw()->position.x, dz = walk.to.z - c.tw()->position.z;
            const float now = std::hypot(dx, dz);
            const Vec3 forward = PlayerYaw(c.tw()->rotation.y).Direction();
            if (forward.x * dx + forward.z * dz > 0.0f) EXPECT_LE(now, left + 1e-3f) << passes;
            left = now;
        }
        ASSERT_EQ(control->autoMoveMode, 0) << "the walk never ended";
        EXPECT_LE(left, 1.5f);
        const int32_t facing = Heading::FromPlayerYaw(PlayerYaw(c.tw()->rotation.y)).Units();
        EXPECT_LE(std::abs(TurnBetween(Heading(facing), Heading(walk.endHeading))), 0x200);
    }
}

// His walk back in Orlumbra.
TEST_F(BrakklodTest, HisWalkInOrlumbraClosesEveryPassAndEndsTurnedAlongIt) {
    ExpectTheWalkClosesAndEndsTurnedAlongIt(
        {kEv0089WalkFrom, kEv0089WalkTo, kEv0089WalkSpeed, kEv0089WalkAcceleration, kEv0089EndHeading});
}

// His run in along the fortress's deck: it goes +x and -z, and the heading
// he is left with is 0x65D0.
TEST_F(BrakklodTest, HisRunOnTheFortressDeckClosesEveryPassAndEndsTurnedAlongIt) {
    ExpectTheWalkClosesAndEndsTurnedAlongIt(
        {kEv0094RunFrom, kEv0094RunTo, kEv0094RunSpeed, kEv0094RunAcceleration, kEv0094LeftHeading});
}

} // namespace
