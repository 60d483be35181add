// Ryn on a flat floor: the swing against the running smash, the spin and its
// wind-down, the stick-circling detector, balancing, the weapon scale, her
// requests and damage, the attack shapes, the target point, the pickup
// object and the wave field.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "characters/ryn/ryn.h"
#include "characters/ryn/ryn_local.h"
#include "core/bind/character_tables.h"
#include "core/flow/main_loop.h"
#include "core/input/game_input.h"
#include "core/level_state.h"
#include "core/task.h"
#include "enemies/kinds/saru.h"
#include "events/event_runtime.h"
#include "frontend/hud/counters.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_effects.h"
#include "player/player_fixture.h"
#include "player/player_requests.h"
#include "barrier_cases.h"
#include "moving_deck.h"
#include "placed_objects.h"

namespace {

using namespace ryn;

constexpr uint32_t kJumpButton = 0x0004;
constexpr uint32_t kAttackButton = 0x0002;

struct Pad {
    uint32_t held = 0;
    uint32_t pressed = 0;
};

// Her motions as her data gives them: every row 24 frames; the swing, spin,
// smash and airborne swing play as chains of once-through motions.
class RynMotions {
public:
    RynMotions() {
        for (int i = 0; i < kMotionRows; ++i) actions_[i] = Action{&tree_, &motion_};
    }
    void Install() {
        PlayerMotionEntry* t = MotionTable();
        for (int i = 0; i < kMotionRows; ++i)
            t[i] = {&actions_[i], 1, kMotionLoop, static_cast<uint8_t>(i), 1.0f, 1.0f};
        const int chains[][2] = {{30, 31}, {31, 0}, {38, 0}, {85, 86}, {86, 87}, {87, 0}, {88, 89},
                                 {93, 94}, {94, 95}, {95, 96}, {96, 97}, {97, 98}, {98, 0}, {99, 100}, {101, 0}};
        for (const auto& c : chains) {
            t[c[0]].modeAfterStart = kMotionOnceThenNext;
            t[c[0]].followUp = static_cast<uint8_t>(c[1]);
        }
    }
    static constexpr uint32_t kFrames = 24;

private:
    ObjectNode tree_{};
    Motion motion_{nullptr, kFrames, 0, 0};
    Action actions_[kMotionRows];
};

// Ryn in slot 0 on a wide floor at height 0, created as the stage start
// creates her.
class RynCourse {
public:
    // With `spotFloor` a raised floor at height 16 holds the balance spot.
    explicit RynCourse(uint16_t upgradeBits = 0, bool spotFloor = false, int16_t level = Level::Gusteryn,
                       int16_t act = 0) {
        CurrentLevel = level;
        CurrentAct = act;
        ButtonRoleMasks[ButtonRole::Attack] = 0x0402;
        ButtonRoleMasks[ButtonRole::Jump] = 0x0004;
        ButtonRoleMasks[ButtonRole::Grab] = 0x0402;
        ButtonRoleMasks[ButtonRole::Action] = 0x0200;
        ClearNearbyTargetLists();
        ResetCollisionLists();
        land_.Piece(land_.Node(land_.FloorQuad(-4000, -4000, 4000, 4000, 0.0f)), 0x1);
        if (spotFloor) land_.Piece(land_.Node(land_.FloorQuad(-60, -230, -10, -180, 16.0f)), 0x1);
        world_.Use(land_.Table());
        for (SoundEffectSlot& s : SoundEffectSlots) s = {0, 0, nullptr, 0, -1, 0, 0, 0, 0, 0, 0, 0, -1};
        task = CreateTask(kTaskMotionWork | kTaskWork | kTaskExtWork, 1, RynMain);
        task->work->objectWord = 0;
        task->work->position = {0.0f, 2.0f, 0.0f};
        PlayerTasks[0] = task;
        PlayerTaskWorks[0] = task->work;
        PlayerMotionWorks[0] = task->motionWork;
        Pass(); // set-up
        motions_.Install();
        pw()->upgradeBits = upgradeBits;
        for (int i = 0; i < 30; ++i) Pass();
    }
    ~RynCourse() {
        if (task) FreeTask(task);
        RingCount = 0;
        EventRuntime.running = nullptr;
    }

    TaskWork* tw() const { return PlayerTaskWorks[0]; }
    PlayerWork* pw() const { return PlayerWorks[0]; }
    MotionWork* mw() const { return PlayerMotionWorks[0]; }
    State& state() const { return StateOf(pw()); }
    Mode mode() const { return ModeOf(tw()); }
    uint16_t motion() const { return pw()->motion.requested; }

    void Pass(const Pad& pad = {}) {
        PlayerPads[0].held = pad.held;
        PlayerPads[0].pressed = pad.pressed;
        PlayerPads[0].x1 = stickX;
        PlayerPads[0].y1 = stickY;
        GatedAnalogTable[0] = {0, 0.0f};
        for (int list = 0; list < kTaskOrdinaryLists; ++list) RunTaskList(list);
        ClearNearbyTargetLists();
        RunCollisionChecks();
        UpdateGroundCollisionCache();
    }

    // Puts her into a mode and motion as her own actions would have.
    void Enter(Mode m, uint16_t motion) {
        ryn::Enter(tw(), m);
        pw()->motion.requested = motion;
    }

    int OwnSounds(int32_t sound) const {
        int n = 0;
        for (const SoundEffectSlot& s : SoundEffectSlots) n += s.owner == tw() && s.sound == sound ? 1 : 0;
        return n;
    }

    LandBuilder land_;
    PlayerWorld world_;
    RynMotions motions_;
    Task* task = nullptr;
    int16_t stickX = 0, stickY = 0;
};

class RynTest : public ::testing::Test {
protected:
    void SetUp() override {
        CurrentLevel = Level::Gusteryn;
        CurrentAct = 0;
        CurrentCharacter = Character::Ryn;
    }
};

TEST_F(RynTest, StartsStandingAsCharacterFiveWithThreeShapes) {
    RynCourse c;
    EXPECT_EQ(PlayerCharacterOf(c.tw()), Character::Ryn);
    EXPECT_EQ(c.mode(), kStand);
    ASSERT_NE(c.tw()->collision, nullptr);
    ASSERT_EQ(c.tw()->collision->entryCount, 3u);
    EXPECT_FLOAT_EQ(c.tw()->collision->entries[0].a, 3.5f); // her body radius
    EXPECT_TRUE(c.tw()->flags & kPlayerGroundAny);
    EXPECT_EQ(c.task->display, RynDisplay);
}

// Attack while running: up to 1.2 the standing swing, above it the smash.
TEST_F(RynTest, SwingUpToSpeedOnePointTwoRunningSmashAbove) {
    struct Case { float speed; Mode mode; uint16_t motion; };
    const Case cases[] = {{0.5f, kSwing, 85}, {1.2f, kSwing, 85}, {1.21f, kRunSmash, 93}, {2.0f, kRunSmash, 93}};
    for (const Case& k : cases) {
        RynCourse c;
        c.Enter(kRun, 9);
        c.pw()->localSpeed.x = k.speed;
        c.Pass({kAttackButton, kAttackButton});
        EXPECT_EQ(c.mode(), k.mode) << k.speed;
        EXPECT_EQ(c.motion(), k.motion) << k.speed;
    }
}

// The swing chain: without the attachment upgrade motion 87 follows 86 and
// she stands again; with it and attack held, the spin starts.
TEST_F(RynTest, SwingFollowsIntoTheSpinOnlyWithTheUpgradeAndAttackHeld) {
    struct Case { uint16_t upgrades; bool holdAttack; bool spins; };
    const Case cases[] = {{0, true, false}, {kAttachmentUpgrade, false, false}, {kAttachmentUpgrade, true, true}};
    for (const Case& k : cases) {
        RynCourse c(k.upgrades);
        c.Pass({kAttackButton, kAttackButton});
        ASSERT_EQ(c.mode(), kSwing);
        bool spun = false, shock = false;
        for (int i = 0; i < 200 && c.mode() == kSwing; ++i) {
            c.Pass({k.holdAttack ? kAttackButton : 0u, 0});
            spun = spun || c.mode() == kSpin;
            shock = shock || c.OwnSounds(796) > 0;
        }
        EXPECT_EQ(spun, k.spins) << k.upgrades << " " << k.holdAttack;
        EXPECT_EQ(c.mode(), k.spins ? kSpin : kStand);
        EXPECT_TRUE(shock) << "the swing's shock sounds at frame 3 of motion 86";
    }
}

// The spin lasts 300 counted passes, then ends in motion 91 with all speed
// cut; its wind-down counts to 300 again, and each jump or attack press in
// its first 150 counts shortens it by 18.
TEST_F(RynTest, SpinEndsAtCounterThreeHundredAndPressesShortenTheWindDown) {
    {
        RynCourse c;
        c.Enter(kSpin, 90);
        c.state().spinCounter = 0;
        c.pw()->localSpeed.x = 0.5f;
        int passes = 0;
        while (c.motion() == 90 && passes < 400) {
            c.Pass({kAttackButton, 0});
            ++passes;
            if (c.motion() == 90) ASSERT_EQ(c.state().spinCounter, passes);
        }
        EXPECT_EQ(passes, 301);
        EXPECT_EQ(c.motion(), 91);
        EXPECT_EQ(c.state().spinCounter, 0);
        EXPECT_EQ(c.pw()->localSpeed.x, 0.0f);
        EXPECT_EQ(GetRynActionClass(0), 9);
    }

    struct Case { int presses; int passes; };
    const Case cases[] = {{0, 301}, {1, 283}, {3, 247}};
    for (const Case& k : cases) {
        RynCourse d;
        d.Enter(kSpin, 91);
        d.state().spinCounter = 0;
        int n = 0;
        while (d.mode() == kSpin && n < 400) {
            d.Pass(n < k.presses ? Pad{kJumpButton, kJumpButton} : Pad{});
            ++n;
        }
        EXPECT_EQ(n, k.passes) << k.presses;
        EXPECT_EQ(d.mode(), kStand);
    }
}

// The stick-circling detector over stick angles in steps of 256 units.
TEST_F(RynTest, StickSpinDetectorCountsOneWayCirclingAndResets) {
    PlayerWorld world;
    TaskWork tw{};
    PlayerWork pw{};
    constexpr int kDead = -1;
    auto sample = [&](int bucket) {
        if (bucket == kDead) {
            PlayerPads[0].x1 = PlayerPads[0].y1 = 0;
        } else {
            const double a = (bucket * 256 + 128) * 6.283185307179586 / 65536.0;
            PlayerPads[0].x1 = static_cast<int16_t>(std::lround(120.0 * std::cos(a)));
            PlayerPads[0].y1 = static_cast<int16_t>(std::lround(120.0 * std::sin(a)));
        }
        return RynDetectStickSpin(&tw, &pw);
    };
    struct Step { int bucket; uint32_t result; int turns; uint8_t active; };
    struct Case { const char* name; std::vector<Step> steps; };
    const Case cases[] = {
        {"steady steps of 16 pass 23 on the seventh sample",
         {{0, 0, 0, 1}, {16, 0, 4, 1}, {32, 0, 8, 1}, {48, 0, 12, 1}, {64, 0, 16, 1}, {80, 0, 20, 1}, {96, 1, 24, 1}}},
        {"the other way round counts too, across the wrap",
         {{8, 0, 0, 1}, {248, 0, 4, 1}, {232, 0, 8, 1}, {216, 0, 12, 1}, {200, 0, 16, 1}, {184, 0, 20, 1},
          {168, 1, 24, 1}}},
        {"a jump of more than a quarter turn resets", {{0, 0, 0, 1}, {16, 0, 4, 1}, {96, 0, 0, 0}}},
        {"a still stick takes 2 off", {{0, 0, 0, 1}, {16, 0, 4, 1}, {16, 0, 2, 1}, {16, 0, 0, 1}, {16, 0, 0, 1}}},
        {"small steps under 4 add nothing", {{0, 0, 0, 1}, {16, 0, 4, 1}, {19, 0, 4, 1}, {35, 0, 8, 1}}},
    };
    for (const Case& k : cases) {
        StateOf(&pw) = State{};
        RynSpinMissCounter = 0;
        int i = 0;
        for (const Step& s : k.steps) {
            EXPECT_EQ(sample(s.bucket), s.result) << k.name << " sample " << i;
            EXPECT_EQ(StateOf(&pw).spinTurns, s.turns) << k.name << " sample " << i;
            EXPECT_EQ(StateOf(&pw).spinActive, s.active) << k.name << " sample " << i;
            ++i;
        }
    }
    // Steps back and dead-zone samples are misses; the twelfth miss in a
    // row resets the detector.
    StateOf(&pw) = State{};
    RynSpinMissCounter = 0;
    sample(0);
    sample(16);
    for (int m = 0; m < 11; ++m) {
        sample(m % 2 ? kDead : 14 - m % 3);
        ASSERT_EQ(StateOf(&pw).spinActive, 1) << "miss " << m;
    }
    EXPECT_EQ(StateOf(&pw).spinSign, 0) << "the dead zone clears the sign";
    sample(kDead);
    EXPECT_EQ(StateOf(&pw).spinActive, 0);
    EXPECT_EQ(StateOf(&pw).spinTurns, 0);
}

// She drops off the balance spot once a tilt reaches 14337 either way.
TEST_F(RynTest, BalanceDropsAtTiltFourteenThreeThreeSeven) {
    struct Case { int32_t x, z; bool drops; };
    const Case cases[] = {{14336, 0, false}, {14337, 0, true}, {-14336, 0, false}, {-14337, 0, true},
                          {0, 14337, true}, {0, -14337, true}, {0, -14336, false}, {14336, -14336, false}};
    for (const Case& k : cases) {
        RynCourse c;
        c.Enter(kBalance, 35);
        c.tw()->rotation.x = k.x;
        c.tw()->rotation.z = k.z;
        const Vec3 before = c.tw()->position;
        RynActionHandler(c.tw(), c.mw(), c.pw());
        EXPECT_EQ(c.mode(), k.drops ? kFall : kBalance) << k.x << " " << k.z;
        if (k.drops) {
            EXPECT_EQ(c.motion(), 17);
            EXPECT_FLOAT_EQ(c.tw()->position.y, before.y - 2.0f);
            const float dx = c.tw()->position.x - before.x, dz = c.tw()->position.z - before.z;
            EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 10.0f, 1e-4f);
        }
    }
}

// The tilt speeds follow the lean and stay within -1024..1024.
TEST_F(RynTest, BalanceTiltSpeedsAreLimited) {
    RynCourse c;
    c.Enter(kBalance, 35);
    c.state().tiltSpeedX = 1020;
    c.state().tiltSpeedZ = -1020;
    c.tw()->rotation.x = 8192;  // adds 4
    c.tw()->rotation.z = -8192; // adds -4
    RynActionStepD(c.tw(), c.mw(), c.pw());
    EXPECT_EQ(c.state().tiltSpeedX, 1024);
    EXPECT_EQ(c.state().tiltSpeedZ, -1024);
    EXPECT_EQ(c.tw()->rotation.x, 8192 + 1024);
    EXPECT_EQ(c.tw()->rotation.z, -8192 - 1024);
}

// The balance spot of Steamvault act 0 starts her balancing, holds her on
// the spot while she balances and lets 30 passes go by after she leaves.
TEST_F(RynTest, BalanceSpotCatchesHerAndWaitsThirtyPassesAfterward) {
    RynCourse c(0, true, Level::Steamvault, 0);
    c.tw()->position = {-36.0f, 16.5f, -203.0f};
    for (int i = 0; i < 30 && c.mode() != kBalance; ++i) c.Pass();
    ASSERT_EQ(c.mode(), kBalance);
    c.Pass();
    EXPECT_FLOAT_EQ(c.tw()->position.x, -36.0f);
    EXPECT_FLOAT_EQ(c.tw()->position.z, -205.0f);
    // Jumping off: the spot waits 30 passes before it takes her again.
    c.Pass({kJumpButton, kJumpButton});
    ASSERT_EQ(c.mode(), ryn::kJump);
    c.Enter(kStand, 0);
    c.tw()->position = {-36.0f, 16.0f, -205.0f};
    PlayerMotion(c.mw())->velocity = {0.0f, 0.0f, 0.0f};
    c.pw()->localSpeed = {0.0f, 0.0f, 0.0f};
    c.tw()->flags |= kPlayerOnGround;
    int free = 0;
    while (c.mode() != kBalance && free < 60) {
        c.Pass();
        ++free;
    }
    EXPECT_GE(free, 29);
    EXPECT_LE(free, 32);
}

// During an event the weapon part shrinks by 0.1 a display call: gone in
// ten calls. An event script's lock holds it; 0 releases the lock.
TEST_F(RynTest, WeaponScaleReachesZeroInTenCallsDuringEventsUnlessLocked) {
    RynCourse c;
    EventThreadSlot slot{};
    EventRuntime.running = &slot;
    c.state().propScale = 1.0f;
    c.state().propScaleTarget = 1.0f;
    for (int i = 1; i <= 10; ++i) {
        RynDisplay(c.task);
        if (i < 10) EXPECT_GT(c.state().propScale, 0.0f) << i;
    }
    EXPECT_EQ(c.state().propScale, 0.0f);

    EXPECT_EQ(SetRynFloatParam(0, 1.0f), 1u);
    for (int i = 0; i < 20; ++i) RynDisplay(c.task);
    EXPECT_EQ(c.state().propScale, 1.0f);
    EXPECT_EQ(SetRynFloatParam(0, 0.0f), 1u);
    for (int i = 0; i < 10; ++i) RynDisplay(c.task);
    EXPECT_EQ(c.state().propScale, 0.0f);
    EXPECT_EQ(SetRynFloatParam(3, 1.0f), 0u) << "no PlayerWork in slot 3";
    EventRuntime.running = nullptr;
}

// Outside events, a swing's target stays; other motions below 85 hide it.
TEST_F(RynTest, WeaponScaleFollowsTheSwingTarget) {
    RynCourse c;
    c.Enter(kSwing, 86);
    c.state().propScaleTarget = 1.0f;
    for (int i = 0; i < 4; ++i) RynUpdatePropScale(c.tw(), c.pw());
    EXPECT_NEAR(c.state().propScale, 0.4f, 1e-5f);
    c.Enter(kStand, 0);
    for (int i = 0; i < 4; ++i) RynUpdatePropScale(c.tw(), c.pw());
    EXPECT_EQ(c.state().propScale, 0.0f);
}

// The attack sphere is on in motions 86, 90, 93 and 99 only, with radius
// 9.0 with the weapon upgrade; her body then defends at level 3.
TEST_F(RynTest, AttackSphereOnlyInTheFourSwingMotions) {
    for (uint16_t upgrades : {uint16_t{0}, kWeaponUpgrade}) {
        RynCourse c(upgrades);
        for (uint16_t m = 80; m < 102; ++m) {
            c.pw()->motion.requested = m;
            RynActionStepA(c.tw(), c.mw(), c.pw());
            const CollisionEntry& sphere = c.tw()->collision->entries[1];
            const bool on = m == 86 || m == 90 || m == 93 || m == 99;
            EXPECT_EQ((sphere.flags & kEntryDisabled) == 0, on) << m;
            EXPECT_EQ((c.tw()->flags & kPlayerJumpBall) != 0, on) << m;
            EXPECT_EQ(c.tw()->collision->entries[0].damage & 0x0F, on ? 0x0C : 0x00) << m;
            if (on) EXPECT_FLOAT_EQ(sphere.a, upgrades ? 9.0f : 7.5f);
        }
    }
}

// Her body tree in walk order as her object table lays it out: the hips,
// the torso, the head with its two eyes (the triple her head control is
// bound with: head 26, eyes 28 and 27), and the right arm whose hand (node
// 36) her swing follows. The other nodes are small parts on the torso.
class RynBody {
public:
    RynBody() {
        for (ObjectNode& n : nodes_) n = ObjectNode{0, nullptr, {}, {0, 0, 0}, {1.0f, 1.0f, 1.0f}, nullptr, nullptr};
        nodes_[1].position = {0.0f, 2.0f, 0.0f};
        nodes_[26].position = {0.0f, 2.3f, 0.0f};
        nodes_[27].position = {-0.5f, 0.3f, 0.9f};
        nodes_[28].position = {0.5f, 0.3f, 0.9f};
        nodes_[34].position = {-2.0f, 0.8f, 0.0f};
        nodes_[35].position = {0.0f, -1.5f, 0.0f};
        nodes_[36].position = {0.0f, -1.2f, 0.0f};
        nodes_[0].child = &nodes_[1];
        nodes_[1].child = &nodes_[2];
        for (int k = 2; k < 34; ++k) {
            if (k == 27 || k == 28) continue;
            nodes_[k].sibling = &nodes_[k == 26 ? 29 : k + 1];
        }
        nodes_[26].child = &nodes_[27];
        nodes_[27].sibling = &nodes_[28];
        nodes_[34].child = &nodes_[35];
        nodes_[35].child = &nodes_[36];
        saved_ = RynNodeTriple;
        RynNodeTriple = {{&nodes_[26], &nodes_[28], &nodes_[27]}};
    }
    ~RynBody() { RynNodeTriple = saved_; }
    void Install() {
        for (Action& a : actions_) a = Action{&nodes_[0], &motion_};
        PlayerMotionEntry* t = MotionTable();
        for (int i = 0; i < kMotionRows; ++i) t[i].action = &actions_[i];
    }

private:
    ObjectNode nodes_[37];
    // Two key kinds and no key lists: every node keeps its own place.
    Motion motion_{nullptr, 24, 3, 0};
    Action actions_[kMotionRows];
    NodeTriple saved_{};
};

// Her swing's sphere sits on her hand: the hips' place, the torso, the
// upper arm, the forearm and the hand add up to (-2, 0.1, 0) in her body,
// which faces the other way at yaw 0. Her model tasks run every pass first;
// they must leave her tree whole.
TEST_F(RynTest, SwingSphereFollowsHerHandWithHerModelTasksRunning) {
    RynBody body;
    RynCourse c;
    body.Install();
    for (int i = 0; i < 5; ++i) c.Pass();
    c.tw()->rotation = {0, 0, 0};
    c.pw()->motion.requested = 86;
    c.pw()->motion.frame = 0.0f;
    RynActionStepA(c.tw(), c.mw(), c.pw());
    const Vec3 centre = c.tw()->collision->entries[0].centre;
    const Vec3 hand = c.tw()->collision->entries[1].centre;
    EXPECT_NEAR(hand.x - centre.x, 2.0f, 1e-3f);
    EXPECT_NEAR(hand.y - centre.y, 0.1f, 1e-3f);
    EXPECT_NEAR(hand.z - centre.z, 0.0f, 1e-3f);
}

// Her swing breaks an enemy of defence 0 (a monkey) that the set manager
// placed beside her: the weapon's sphere strikes above its defence. Her
// body is out of the enemy's reach, so only the weapon can touch it.
TEST_F(RynTest, SwingBreaksAPlacedEnemy) {
    RynCourse c;
    static constexpr ObjectListEntry kMonkey{2, 3, kSpawnOwnRange, 360000.0f, 0, EnemySaruInit, "E SARU"};
    PlacedObjects placed({kMonkey}, {{0, 10.0f, 5.0f, 0.0f, 0.0f}});
    ASSERT_TRUE(placed.Read());
    for (int i = 0; i < 3; ++i) c.Pass();
    Task* monkey = placed.Spawned(0);
    ASSERT_NE(monkey, nullptr) << "the set manager placed nothing";
    const TaskFunc exec = monkey->exec;
    ASSERT_EQ(monkey->work->collision->entries[0].damage & 0x0C, 0) << "an enemy of defence 0";
    EXPECT_NE(c.mode(), kHurt);

    c.Pass({kAttackButton, kAttackButton});
    bool swung = false;
    int passes = 0;
    while (passes < 90 && IsTaskLive(monkey) && monkey->exec == exec) {
        c.Pass({kAttackButton});
        const CollisionEntry& sphere = c.tw()->collision->entries[1];
        swung |= !(sphere.flags & kEntryDisabled);
        ++passes;
    }
    EXPECT_TRUE(swung);
    EXPECT_LT(passes, 90) << "the swing did not break it";
}

// Requests while she holds nothing: a table of codes and what each starts.
TEST_F(RynTest, RequestsSelectModeAndMotion) {
    struct Case { uint8_t code; int16_t level; bool inAir; Mode mode; int motion; uint32_t result; };
    const Case cases[] = {
        {3, 1, false, kLaunched, 16, 1},  {4, 1, false, kDashLaunched, 16, 1}, {9, 1, false, kPose, 54, 1},
        {11, 1, false, kFall, 29, 1},     {18, 1, false, kRest, 76, 1},        {19, 14, false, kPose, 32, 1},
        {19, 15, false, kPose, 42, 1},    {31, 1, false, kStand, -1, 0},       {31, 1, true, kPathHang, 72, 1},
        {33, 1, false, kCaught, 75, 1},   {39, 1, false, kFloat, 37, 1},       {50, 1, false, kMiss, 26, 1},
        {26, 1, false, kStand, -1, 0},    {2, 1, false, kStand, -1, 0},
    };
    for (const Case& k : cases) {
        RynCourse c(0, false, k.level);
        if (k.inAir) c.tw()->flags &= ~kPlayerGroundAny;
        const uint16_t before = c.motion();
        c.tw()->subMode = k.code;
        c.tw()->flags |= kPlayerRequestPending;
        EXPECT_EQ(RynTakeRequest(c.tw(), c.mw(), c.pw()), k.result) << int(k.code);
        EXPECT_EQ(c.mode(), k.mode) << int(k.code);
        EXPECT_EQ(c.motion(), k.motion < 0 ? before : k.motion) << int(k.code);
        if (k.code == 33) EXPECT_EQ(c.state().struggleCounter, 180);
    }
}

// Caught: every button press takes 20 off 180; below 1 she is free.
TEST_F(RynTest, CaughtNeedsNinePresses) {
    RynCourse c;
    RequestPlayerAction(0, 33);
    c.Pass();
    ASSERT_EQ(c.mode(), kCaught);
    int presses = 0;
    while (c.mode() == kCaught && presses < 20) {
        c.Pass({kJumpButton, kJumpButton});
        ++presses;
    }
    EXPECT_EQ(presses, 9);
    EXPECT_EQ(c.mode(), kStand);
}

// A hit: hurt with the timer at 120; further hits while it runs are
// ignored; a barrier (either kind, as an item box gives it) is spent
// instead of her rings.
TEST_F(RynTest, HitHurtsOnceLosesRingsOrTheBarrier) {
    for (const BarrierCase& k : kBarrierCases) {
        SCOPED_TRACE(k.name);
        RynCourse c;
        GiveRingsAndBarrier(c, k);
        c.tw()->flags |= kPlayerDamaged;
        EXPECT_EQ(RynCheckDamage(c.tw(), c.mw(), c.pw()), 1u);
        EXPECT_EQ(c.mode(), kHurt);
        EXPECT_EQ(c.motion(), 24);
        EXPECT_EQ(PlayerBlinkTimer(c.tw()), 120);
        EXPECT_TRUE(c.tw()->flags & kPlayerDamageTaken);
        EXPECT_EQ(c.pw()->effectBits & (kEffectBarrier | kEffectThunderBarrier), 0);
        EXPECT_EQ(RingCount, k.ringsAfter);
        // The next hit meets the running timer.
        c.tw()->flags |= kPlayerDamaged;
        EXPECT_EQ(RynCheckDamage(c.tw(), c.mw(), c.pw()), 0u);
        EXPECT_FALSE(c.tw()->flags & kPlayerDamaged);
        EXPECT_EQ(PlayerBlinkTimer(c.tw()), 119);
    }
}

TEST_F(RynTest, TargetPointOnlyForRyn) {
    RynCourse c;
    const Vec3 point{10.0f, 0.0f, 20.0f};
    CurrentCharacter = Character::Zibex;
    EXPECT_EQ(SetRynTargetPoint(&point, 0x1000), nullptr);
    EXPECT_EQ(c.state().frameRequests & kTargetArmed, 0);
    CurrentCharacter = Character::Ryn;
    RynTargetRecord* r = SetRynTargetPoint(&point, 0x1000);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->point.z, 20.0f);
    EXPECT_EQ(r->targetAngle, 0x1000);
    EXPECT_EQ(r->aiming, 0);
    EXPECT_TRUE(c.state().frameRequests & kTargetArmed);
    // Aiming, with the stick beyond the dead zone.
    c.Enter(kAim, 33);
    PlayerPads[0].x1 = 0;
    PlayerPads[0].y1 = 100;
    r = SetRynTargetPoint(nullptr, 0x2000);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->point.x, 10.0f) << "no point given keeps the last";
    EXPECT_EQ(r->aiming, 1);
    EXPECT_EQ(r->stickGiven, 1);
    EXPECT_EQ(r->stickAngle, 16384);
}

// An armed target point and attack put her 6 from the point, facing it.
TEST_F(RynTest, TargetDashPlacesHerAtThePoint) {
    RynCourse c;
    const Vec3 point{40.0f, 0.0f, -30.0f};
    ASSERT_NE(SetRynTargetPoint(&point, 0), nullptr);
    c.Pass({kAttackButton, kAttackButton});
    EXPECT_EQ(c.mode(), kAim);
    EXPECT_NEAR(c.tw()->position.x, 40.0f, 1e-4f);
    EXPECT_NEAR(c.tw()->position.z, -24.0f, 1e-4f);
    // Without the point armed again the aim ends.
    c.Pass();
    EXPECT_EQ(c.mode(), kStand);
}

TEST_F(RynTest, StateByteAndFlagsOnlyForHerSlot) {
    RynCourse c;
    c.state().formState = 1;
    EXPECT_EQ(GetRynStateByte(0), 1);
    EXPECT_EQ(GetRynStateByte(1), 0);
    EXPECT_EQ(SetRynFlag4(), 1u);
    EXPECT_TRUE(c.state().frameRequests & kEscapeFlag);
    c.Pass();
    EXPECT_EQ(c.state().frameRequests, 0) << "cleared at the end of every pass";
}

// The pickup object: she faces it and attack takes her into her second
// form; a hit in the form change drops it again at her feet.
TEST_F(RynTest, PickupObjectTakesHerIntoHerSecondForm) {
    RynCourse c;
    const Vec3 at{6.0f, 0.0f, 0.0f};
    ASSERT_EQ(SpawnRynEffectAt(&at), 1u);
    c.tw()->rotation.y = 0; // facing +x
    for (int i = 0; i < 3 && GetRynStateWord() == nullptr; ++i) {
        c.Pass();
        if (GetRynStateWord() == nullptr) c.tw()->position.x += 1.0f;
    }
    // The candidate is cleared at the end of her pass; it is set again by
    // the object's own pass.
    for (int i = 0; i < 6 && c.mode() != kTakeForm; ++i) c.Pass({kAttackButton, kAttackButton});
    ASSERT_EQ(c.mode(), kTakeForm);
    EXPECT_EQ(c.motion(), 38);
    EXPECT_EQ(GetRynActionClass(0), 1);
    for (int i = 0; i < 100 && c.mode() == kTakeForm; ++i) c.Pass();
    EXPECT_EQ(c.mode(), kStand);
    EXPECT_EQ(c.state().formState, 1);
    EXPECT_EQ(GetRynStateByte(0), 1);
    // Jump leaves the form.
    c.Pass({kJumpButton, kJumpButton});
    EXPECT_EQ(c.mode(), kLeaveForm);
    EXPECT_EQ(c.state().formState, 0);
}

// ---- the wave field ----

class WaveFieldTest : public ::testing::Test {
protected:
    void TearDown() override { DeleteWaveField(); }
    PlayerWorld world_;
    void Run(int passes) {
        for (int i = 0; i < passes; ++i) RunTaskList(0);
    }
};

TEST_F(WaveFieldTest, NoFieldLeavesTheOutputAlone) {
    Vec3 out{7.0f, 7.0f, 7.0f};
    const Vec3 p{1.0f, 2.0f, 3.0f};
    EXPECT_EQ(GetWaveOffsetAt(&p, &out), 0u);
    EXPECT_EQ(out.x, 7.0f);
    EXPECT_EQ(out.y, 7.0f);
}

TEST_F(WaveFieldTest, OffsetIsHorizontalAndAtMostSevenTenthsOfTheAmplitude) {
    for (int32_t strength : {1, 2, 3, 4, 9}) {
        const int32_t direction = 0x2345;
        ASSERT_NE(CreateWaveField(strength, &direction), nullptr);
        bool moved = false;
        for (int pass = 0; pass < 600; ++pass) {
            Run(1);
            const WaveFieldState* w = GetWaveFieldState();
            ASSERT_NE(w, nullptr);
            for (int i = 0; i < 8; ++i) {
                const Vec3 p{static_cast<float>(i * 37 - 100), 5.0f, static_cast<float>(pass % 50)};
                Vec3 out{};
                ASSERT_EQ(GetWaveOffsetAt(&p, &out), 1u);
                const float len = std::sqrt(out.x * out.x + out.z * out.z);
                EXPECT_EQ(out.y, 0.0f);
                ASSERT_LE(len, 0.7f * w->amplitude + 1e-5f) << strength << " pass " << pass;
                // Along the field's direction.
                EXPECT_NEAR(out.x * kvCos(direction) - out.z * kvSin(direction), 0.0f, 1e-5f);
                moved = moved || len > 0.0f;
            }
        }
        EXPECT_TRUE(moved) << strength;
        DeleteWaveField();
    }
}

// Amplitudes by strength and a step of 73-364 per pass.
TEST_F(WaveFieldTest, StrengthChoosesTheAmplitudeRange) {
    struct Case { int32_t strength; float lo, hi; };
    const Case cases[] = {{0, 0.0f, 0.0f}, {1, 0.5f, 1.0f}, {2, 1.0f, 2.0f}, {3, 2.0f, 3.0f}, {4, 3.0f, 5.0f}};
    for (const Case& k : cases) {
        CreateWaveField(k.strength, nullptr);
        for (int pass = 0; pass < 2000; ++pass) {
            Run(1);
            const WaveFieldState* w = GetWaveFieldState();
            ASSERT_GE(w->amplitude, k.lo) << k.strength;
            ASSERT_LE(w->amplitude, k.hi) << k.strength;
            ASSERT_GE(w->phaseStep, 73);
            ASSERT_LE(w->phaseStep, 364);
            ASSERT_LT(w->phase, 65536 + 364) << "the phase starts each cycle again";
        }
        if (k.strength == 0) {
            const Vec3 p{3.0f, 0.0f, 4.0f};
            Vec3 out{1.0f, 1.0f, 1.0f};
            EXPECT_EQ(GetWaveOffsetAt(&p, &out), 1u);
            EXPECT_EQ(out.x, 0.0f);
            EXPECT_EQ(out.z, 0.0f);
        }
        DeleteWaveField();
    }
}

TEST_F(WaveFieldTest, CreatingAgainOnlyChangesStrengthAndDirection) {
    const int32_t first = 100, second = 200;
    Task* t = CreateWaveField(1, &first);
    Run(5);
    const int32_t phase = GetWaveFieldState()->phase;
    EXPECT_EQ(CreateWaveField(3, nullptr), t);
    EXPECT_EQ(GetWaveFieldState()->direction, first);
    EXPECT_EQ(GetWaveFieldState()->strength, 3);
    EXPECT_EQ(GetWaveFieldState()->phase, phase);
    EXPECT_EQ(CreateWaveField(3, &second), t);
    EXPECT_EQ(GetWaveFieldState()->direction, second);
    DeleteWaveField();
    EXPECT_EQ(GetWaveFieldState(), nullptr);
    const Vec3 p{};
    Vec3 out{};
    EXPECT_EQ(GetWaveOffsetAt(&p, &out), 0u);
}

} // namespace

namespace {

// A jump from a deck that moves along x keeps the deck's move of this pass:
// she leaves it still going its way, and no other.
TEST_F(RynTest, AJumpOffAMovingDeckTakesItsMoveAlong) {
    RynCourse c;
    MovingDeck deck(0.5f, 0.5f);
    ASSERT_TRUE(deck.Made());
    for (int i = 0; i < 10; ++i) {
        c.Pass();
        deck.Move();
    }
    ASSERT_EQ(c.pw()->standingOn, deck.platform) << "she does not stand on the deck";
    c.Pass({kJumpButton, kJumpButton});
    deck.Move();
    ASSERT_EQ(c.mode(), ryn::kJump);
    const Vec3 from = c.tw()->position;
    for (int i = 0; i < 10; ++i) c.Pass({kJumpButton, 0});
    const Vec3 to = c.tw()->position;
    EXPECT_GT(to.x - from.x, 3.0f) << "she left the deck's move behind";
    EXPECT_NEAR(to.z, from.z, 0.05f);
}

} // namespace
