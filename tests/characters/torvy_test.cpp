// Torvy on a flat floor: his flight and its climb limit, the tired drop, the
// partner's silence, the two request tables, the rotor bend, the stage
// finish and the delayed voice; and the partner controller's stray test and
// vector utilities.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

#include "characters/race/race.h"
#include "characters/torvy/partner.h"
#include "characters/torvy/torvy.h"
#include "characters/torvy/torvy_local.h"
#include "core/bind/character_tables.h"
#include "node_row_body.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/input/game_input.h"
#include "core/task.h"
#include "core/math/angles.h"
#include "core/math/game_math.h"
#include "events/event_calls.h"
#include "events/player_control.h"
#include "frontend/hud/counters.h"
#include "frontend/hud/hud.h"
#include "frontend/menus/menus.h"
#include "frontend/screens/story_hooks.h"
#include "objects/common/race_companion.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_fixture.h"
#include "player/player_requests.h"

namespace {

constexpr uint32_t kJump = 0x0004;

struct Pad {
    uint32_t held = 0;
    uint32_t pressed = 0;
};

// Torvy in one slot on a wide floor at height 0, created as the stage start
// (slot 0) or the partner (slot 1) creates him.
class TorvyCourse {
public:
    explicit TorvyCourse(uint8_t slot = 0) : slot_(slot) {
        ButtonRoleMasks[ButtonRole::Attack] = 0x0402;
        ButtonRoleMasks[ButtonRole::Jump] = 0x0004;
        ButtonRoleMasks[ButtonRole::Grab] = 0x0402;
        ButtonRoleMasks[ButtonRole::Action] = 0x0200;
        ClearNearbyTargetLists();
        ResetCollisionLists();
        land_.Piece(land_.Node(land_.FloorQuad(-4000, -4000, 4000, 4000, 0.0f)), 0x1);
        world_.Use(land_.Table());
        for (SoundEffectSlot& s : SoundEffectSlots) s = {0, 0, nullptr, 0, -1, 0, 0, 0, 0, 0, 0, 0, -1};
        task = CreateTask(kTaskMotionWork | kTaskWork | kTaskExtWork, 1, TorvyMain);
        task->work->objectWord = slot | (static_cast<uint32_t>(Character::Torvy) << 8);
        task->work->position = {0.0f, 2.0f, 0.0f};
        PlayerTasks[slot] = task;
        PlayerTaskWorks[slot] = task->work;
        PlayerMotionWorks[slot] = task->motionWork;
        Pass(); // set-up
        for (int i = 0; i < 30; ++i) Pass();
    }
    ~TorvyCourse() {
        if (task) FreeTask(task);
        RingCount = 0;
    }

    TaskWork* tw() const { return PlayerTaskWorks[slot_]; }
    PlayerWork* pw() const { return PlayerWorks[slot_]; }
    MotionWork* mw() const { return PlayerMotionWorks[slot_]; }
    torvy::Mode mode() const { return torvy::ModeOf(tw()); }
    uint16_t motion() const { return pw()->motion.requested; }

    void Pass(const Pad& pad = {}) {
        PlayerPads[slot_].held = pad.held;
        PlayerPads[slot_].pressed = pad.pressed;
        PlayerPads[slot_].x1 = 0;
        PlayerPads[slot_].y1 = 0;
        GatedAnalogTable[slot_] = {0, 0.0f};
        for (int list = 0; list < kTaskOrdinaryLists; ++list) RunTaskList(list);
        ClearNearbyTargetLists();
        RunCollisionChecks();
        UpdateGroundCollisionCache();
    }

    // Jump from the floor, then press jump again once in the air: the flight.
    void TakeOff() {
        Pass({kJump, kJump});
        for (int i = 0; i < 3; ++i) Pass({kJump, 0});
        Pass({kJump, kJump});
    }

    // Sound requests that this task owns.
    int OwnSounds() const {
        int n = 0;
        for (const SoundEffectSlot& s : SoundEffectSlots) n += s.owner == tw() && s.sound >= 0 ? 1 : 0;
        return n;
    }

    LandBuilder land_;
    PlayerWorld world_;
    Task* task = nullptr;
    uint8_t slot_;
};

class TorvyTest : public ::testing::Test {
protected:
    void SetUp() override {
        CurrentLevel = Level::Gusteryn;
        CurrentAct = 0;
        CurrentCharacter = Character::Torvy;
    }
};

TEST_F(TorvyTest, StartsStandingAsCharacterTwoWithFiveShapes) {
    TorvyCourse c;
    EXPECT_EQ(PlayerCharacterOf(c.tw()), Character::Torvy);
    EXPECT_EQ(c.mode(), torvy::kStand);
    ASSERT_NE(c.tw()->collision, nullptr);
    EXPECT_EQ(c.tw()->collision->entryCount, 5u);
    EXPECT_TRUE(c.tw()->flags & kPlayerGroundAny);
    // The body's radius is 4.0 every pass on the ground.
    EXPECT_FLOAT_EQ(c.tw()->collision->entries[0].a, 4.0f);
}

// A scene's walk to a point ends where he reaches it: the move goes off
// (so a scene waiting for it goes on) and he stands there.
TEST_F(TorvyTest, AnAutomaticWalkEndsAtItsPointAndHeStands) {
    TorvyCourse c;
    for (const auto& [x, z] : {std::pair{30.0f, 0.0f}, std::pair{0.0f, -25.0f}, std::pair{-20.0f, 20.0f}}) {
        SCOPED_TRACE(x + z);
        ASSERT_NE(SetPlayerAutoMoveTo(0, x, z), nullptr);
        int passes = 0;
        while (passes < 600 && c.tw()->control->autoMoveMode != 0) {
            c.Pass();
            ++passes;
        }
        ASSERT_EQ(c.tw()->control->autoMoveMode, 0) << "the walk never ended";
        EXPECT_FALSE(c.tw()->flags & kPlayerAutoMove);
        EXPECT_LE(std::hypot(c.tw()->position.x - x, c.tw()->position.z - z), 1.5f);
        for (int i = 0; i < 60; ++i) c.Pass();
        EXPECT_EQ(c.mode(), torvy::kStand);
    }
}

// A scene's turn (EV_TurnTo) turns the way he faces by its angle, from where
// he faces now, and acts once.
TEST_F(TorvyTest, ASceneTurnTurnsHisFacingByTheAngle) {
    TorvyCourse c;
    for (int32_t start : {0x0000, 0x4000, 0x8000, 0xC000}) {
        for (int32_t by : {0xEB00, 0x4000}) {
            SCOPED_TRACE(testing::Message() << std::hex << "from " << start << " by " << by);
            EV_SetAngle(c.task, 0, start, 0);
            c.Pass();
            EV_TurnTo(c.task, 0, by, 0);
            c.Pass();
            EXPECT_EQ(c.tw()->control->autoMoveMode, 0) << "a turn acts once";
            const Vec3 forward = PlayerYaw(c.tw()->rotation.y).Direction();
            const Vec3 want = Heading(start).Turned(by).Direction();
            EXPECT_NEAR(forward.x, want.x, 0.01f);
            EXPECT_NEAR(forward.z, want.z, 0.01f);
        }
    }
}

// Holding jump from the take-off, the climb lasts at most 120 passes; a
// second flight after landing starts with a fresh climb.
TEST_F(TorvyTest, HeldJumpClimbsAtMost120PassesPerFlight) {
    TorvyCourse c;
    for (int flight = 0; flight < 2; ++flight) {
        c.TakeOff();
        ASSERT_EQ(c.mode(), torvy::kFlight) << "flight " << flight;
        EXPECT_TRUE(TorvyFlightBits(c.tw()) & kTorvyFlying);
        int climbing = 0;
        for (int i = 0; i < 400 && c.mode() == torvy::kFlight; ++i) {
            c.Pass({kJump, 0});
            if (c.mode() == torvy::kFlight && TorvyFlapDirection(c.tw()) == 1) ++climbing;
        }
        EXPECT_LE(climbing, 120);
        EXPECT_GE(climbing, 119);
        // Down again: land and stand.
        for (int i = 0; i < 600 && !(c.tw()->flags & kPlayerGroundAny); ++i) c.Pass();
        for (int i = 0; i < 5; ++i) c.Pass();
        ASSERT_TRUE(c.tw()->flags & kPlayerGroundAny);
        EXPECT_FALSE(TorvyFlightBits(c.tw()) & kTorvyFlying);
    }
}

// With the climb used up, holding jump only slows the fall; at a fall of
// 2.65 per pass he tires and drops out (mode 19) and cannot fly again
// before landing.
TEST_F(TorvyTest, TiresAtAFallOf265AndCannotFlyAgainBeforeLanding) {
    TorvyCourse c;
    c.TakeOff();
    ASSERT_EQ(c.mode(), torvy::kFlight);
    // High above the floor, so that the fall can build up.
    c.tw()->position.y = 3000.0f;
    float before = c.pw()->localSpeed.y, earlier = before;
    int passes = 0;
    while (c.mode() == torvy::kFlight && passes++ < 2000) {
        earlier = before;
        before = c.pw()->localSpeed.y;
        c.Pass({kJump, 0});
    }
    ASSERT_EQ(c.mode(), torvy::kTiredFall);
    EXPECT_EQ(c.motion(), 42);
    // The speed he tired at had reached -2.65; the one before had not.
    EXPECT_LE(before, -2.65f);
    EXPECT_GT(earlier, -2.65f);
    EXPECT_FALSE(TorvyFlightBits(c.tw()) & kTorvyFlying);
    c.Pass({kJump, kJump});
    EXPECT_EQ(c.mode(), torvy::kTiredFall);
}

// The same jump and flight: the player's Torvy is heard, the partner in
// slot 1 is not.
TEST_F(TorvyTest, TheSlotOnePartnerMakesNoSoundRequests) {
    for (uint8_t slot : {0, 1}) {
        TorvyCourse c(slot);
        int heard = 0;
        c.TakeOff();
        heard += c.OwnSounds();
        for (int i = 0; i < 40; ++i) {
            c.Pass({kJump, 0});
            heard += c.OwnSounds();
        }
        if (slot == 0) {
            EXPECT_GT(heard, 0) << "the player's jump and take-off sounds";
        } else {
            EXPECT_EQ(heard, 0) << "the partner in slot 1";
        }
    }
}

// The second model's head tilts back while he climbs and forward as he
// falls, at most 1024 a pass.
TEST_F(TorvyTest, LookTaskNodsWithTheClimbAndTheFall) {
    TorvyCourse c;
    Task* look = nullptr;
    for (Task* t = TaskListHeads[2]; t; t = t->next) look = t->exec == TorvyLookTask ? t : look;
    ASSERT_NE(look, nullptr);
    auto nod = [&] { return static_cast<int16_t>(look->work->rotation.z & 0xFFFF); };
    c.TakeOff();
    int16_t last = nod();
    bool climbed = false;
    for (int i = 0; i < 110; ++i) {
        c.Pass({kJump, 0});
        EXPECT_LE(std::abs(nod() - last), 1024);
        last = nod();
        climbed = climbed || nod() == -4096;
    }
    EXPECT_TRUE(climbed);
    c.tw()->position.y = 3000.0f;
    for (int i = 0; i < 200; ++i) c.Pass();
    EXPECT_EQ(nod(), 1024);
}

// ---- the request tables ----

struct RequestCase {
    uint8_t code;
    bool holding;
    int handled;   // the handler's result
    int mode;      // -1: unchanged
    int motion;    // -1: unchanged
    bool keepsObject;
};

const RequestCase kRequestCases[] = {
    {1, false, 1, 3, 11, false},   {1, true, 1, 3, 11, false},   {3, false, 1, 7, 17, false},
    {3, true, 1, 30, 80, true},    {4, false, 1, 8, 17, false},  {4, true, 1, 31, 80, true},
    {5, false, 1, 9, 94, false},   {5, true, 0, -1, -1, true},   {6, false, 1, 7, 64, false},
    {7, false, 1, 7, 66, false},   {8, true, 1, 30, 80, true},   {9, false, 1, 18, 69, false},
    {9, true, 1, 18, 62, true},    {11, false, 1, 10, 33, false}, {11, true, 1, 28, 82, true},
    {12, false, 1, 18, 0, false},  {13, true, 1, 18, 14, false}, {14, true, 1, 18, 11, false},
    {15, true, 1, 18, 24, false},  {16, true, 1, 18, 72, true},  {17, false, 1, 18, 19, false},
    {18, false, 1, 43, 89, false}, {18, true, 1, 43, 89, true},  {20, true, 1, 18, 97, false},
    {21, false, 1, 18, 99, false}, {21, true, 0, -1, -1, true},  {22, true, 0, -1, -1, true},
    {24, true, 1, 23, 62, true},   {34, false, 1, 57, 3, false}, {34, true, 1, 57, 3, false},
    {35, false, 1, 16, 34, false}, {36, false, 1, 57, 30, false}, {36, true, 0, -1, -1, true},
    {37, true, 0, -1, -1, true},   {38, false, 1, 13, 26, false}, {38, true, 1, 13, 26, false},
    {39, true, 1, 59, 31, false},  {40, false, 1, 18, 129, false}, {40, true, 0, -1, -1, true},
    {41, false, 1, 57, 131, false}, {41, true, 0, -1, -1, true}, {42, true, 0, -1, -1, true},
    {44, true, 0, -1, -1, true},   {45, false, 1, 55, 128, false}, {45, true, 0, -1, -1, true},
    {48, false, 1, 15, 37, false}, {48, true, 1, 15, 37, true},  {49, true, 1, 61, 41, true},
    {50, false, 1, 60, 28, false}, {50, true, 1, 60, 28, false}, {23, false, 0, -1, -1, false},
    {27, true, 0, -1, -1, true},
};

TEST_F(TorvyTest, RequestTablesWhileFreeAndWhileHolding) {
    TorvyCourse c;
    TaskWork objectWork{};
    Task object{};
    object.work = &objectWork;
    for (const RequestCase& r : kRequestCases) {
        SCOPED_TRACE(::testing::Message() << "code " << int(r.code) << (r.holding ? " holding" : " free"));
        torvy::Enter(c.tw(), torvy::kStand);
        c.tw()->flags &= ~(kPlayerHolding | kPlayerAttack | kPlayerJumpBall | kPlayerRiding);
        c.pw()->motion.requested = 0;
        c.pw()->heldObject = nullptr;
        if (r.holding) {
            c.pw()->heldObject = &object;
            c.tw()->flags |= kPlayerHolding;
        }
        c.tw()->subMode = r.code;
        c.tw()->flags |= kPlayerRequestPending;
        PlayerBlinkTimer(c.tw()) = 0;
        const uint32_t got = r.holding ? TorvyCheckRequestHolding(c.tw(), c.pw(), c.mw())
                                       : TorvyCheckRequest(c.tw(), c.pw(), c.mw());
        EXPECT_EQ(static_cast<int>(got), r.handled);
        EXPECT_EQ(static_cast<int>(c.mode()), r.mode < 0 ? static_cast<int>(torvy::kStand) : r.mode);
        EXPECT_EQ(c.motion(), r.motion < 0 ? 0 : r.motion);
        if (r.holding) {
            EXPECT_EQ(c.pw()->heldObject == &object, r.keepsObject);
            EXPECT_EQ((c.tw()->flags & kPlayerHolding) != 0, r.keepsObject);
        }
    }
    c.tw()->flags &= ~kPlayerRequestPending;
    c.pw()->heldObject = nullptr;
    c.tw()->flags &= ~kPlayerHolding;
}

TEST_F(TorvyTest, RequestsThatDependOnHisState) {
    TorvyCourse c;
    auto ask = [&](uint8_t code) {
        c.tw()->subMode = code;
        c.tw()->flags |= kPlayerRequestPending;
        return TorvyCheckRequest(c.tw(), c.pw(), c.mw());
    };
    // 31 on the ground is ignored.
    EXPECT_EQ(ask(31), 0u);
    EXPECT_EQ(c.mode(), torvy::kStand);
    // 38 while hurt changes nothing.
    torvy::Enter(c.tw(), torvy::kHurt);
    c.pw()->motion.requested = 27;
    EXPECT_EQ(ask(38), 0u);
    EXPECT_EQ(c.motion(), 27);
    // 32 in a ride mode only clears the code.
    torvy::Enter(c.tw(), torvy::kRideSwingA);
    EXPECT_EQ(ask(32), 0u);
    EXPECT_EQ(c.tw()->subMode, 0);
    EXPECT_EQ(c.mode(), torvy::kRideSwingA);
    // 19: the clear pose shows the winner's motion only when he won.
    for (int won : {0, 1}) {
        torvy::Enter(c.tw(), torvy::kStand);
        if (won) {
            SetRaceState1();
        } else {
            SetRaceState2();
        }
        EXPECT_EQ(ask(19), 1u);
        EXPECT_EQ(c.mode(), torvy::kClearPose);
        EXPECT_EQ(c.motion(), won ? 54 : 56);
        EXPECT_TRUE(TorvyControlBits(c.tw()) & kTorvyNoCollision);
    }
    c.tw()->flags &= ~kPlayerRequestPending;
}

// A turning object hands itself to him (as the game's objects do): he
// hangs from it; a request taken while he rides ends the ride and lets the
// object go, so he does not run on with carry motions.
TEST_F(TorvyTest, ARequestWhileRidingLetsTheObjectGo) {
    TorvyCourse c;
    Task* pole = CreateTask(kTaskWork, 3, NullFunction);
    ASSERT_NE(pole, nullptr);
    pole->work->position = {30.0f, 20.0f, 0.0f};
    SetPlayerHeldObject(0, pole);
    c.Pass();
    ASSERT_EQ(c.mode(), torvy::kRideHang);
    ASSERT_EQ(c.pw()->heldObject, pole);
    c.Pass();
    RequestPlayerAction(0, 3);
    c.Pass();
    EXPECT_EQ(c.mode(), torvy::kLaunched);
    EXPECT_EQ(c.pw()->heldObject, nullptr) << "the ride ended with the request";
    FreeTask(pole);
}

// ---- the board ----

TEST_F(TorvyTest, BoardStartsWithRequest44AndIgnoresAllButTheClearAndTheStop) {
    TorvyCourse c;
    const float jumpSpeed = c.pw()->physics[PhysParam::JumpSpeed];
    RequestPlayerAction(0, 44);
    c.Pass();
    EXPECT_EQ(c.mode(), torvy::kBoardFall);
    EXPECT_FLOAT_EQ(c.pw()->physics[PhysParam::BodyHeight], 11.0f);
    EXPECT_FLOAT_EQ(c.pw()->physics[PhysParam::DisplayHeightOffset], 5.5f);
    EXPECT_FLOAT_EQ(c.pw()->physics[PhysParam::JumpSpeed], jumpSpeed * 1.2f);
    for (int i = 0; i < 60 && c.mode() != torvy::kBoardFirst; ++i) c.Pass();
    ASSERT_EQ(c.mode(), torvy::kBoardFirst);
    // Any other request is dropped on the board.
    for (uint8_t code : {3, 12, 38, 48}) {
        RequestPlayerAction(0, code);
        c.Pass();
        EXPECT_GE(c.mode(), torvy::kBoardFirst) << int(code);
        EXPECT_LE(c.mode(), torvy::kBoardLast) << int(code);
    }
    // A hit tumbles him and costs no rings.
    RingCount = 5;
    PlayerBlinkTimer(c.tw()) = 0;
    c.tw()->flags |= kPlayerDamaged;
    c.Pass();
    EXPECT_EQ(c.mode(), torvy::kBoardTumble);
    EXPECT_EQ(c.motion(), 115);
    EXPECT_EQ(RingCount, 5);
    EXPECT_EQ(PlayerBlinkTimer(c.tw()), 120);
    // Request 24 ends the ride with his normal height.
    RequestPlayerAction(0, 24);
    c.Pass();
    EXPECT_EQ(c.mode(), torvy::kFall);
    EXPECT_FLOAT_EQ(c.pw()->physics[PhysParam::BodyHeight], 9.0f);
    EXPECT_FLOAT_EQ(c.pw()->physics[PhysParam::DisplayHeightOffset], 4.5f);
}

// His body's spin trail takes its tips from nodes 62 and 66.
struct TorvySpinBody : NodeRowBody<std::size(TorvyMotionTable), 67> {
    TorvySpinBody() : NodeRowBody(TorvyMotionTable) {
        Node(62).position = {3.0f, 6.0f, 2.0f};
        Node(66).position = {-3.0f, 6.0f, -2.0f};
    }
};

// After a spin on the flat, the board he drops onto with no stick and no
// speed keeps his facing all the way down: the tilt his board kept is the
// flat ground's, whatever the spin's trail left behind. At four facings.
TEST_F(TorvyTest, ABoardFallAfterASpinKeepsHisFacingWithNoStick) {
    constexpr uint32_t kAttack = 0x0002;
    TorvySpinBody body;
    for (const int32_t facing : {0, 0x4000, 0x8000, 0xC000}) {
        SCOPED_TRACE(testing::Message() << "facing " << facing);
        TorvyCourse c;
        SetPlayerYaw(0, PlayerYaw(facing));
        c.Pass();
        c.Pass({kAttack, kAttack});
        int spinning = 0;
        for (int i = 0; i < 40; ++i) {
            spinning += c.mode() == torvy::kSpin;
            c.Pass();
        }
        ASSERT_GT(spinning, 0) << "he did not spin";
        ASSERT_NE(torvy::StateOf(c.pw()).spinTip[0].x, 0.0f) << "the spin left no trail";
        const int32_t yaw = c.tw()->rotation.y;
        RequestPlayerAction(0, 44);
        c.Pass();
        ASSERT_EQ(c.mode(), torvy::kBoardFall);
        for (int i = 0; i < 60 && c.mode() == torvy::kBoardFall; ++i) {
            c.Pass();
            EXPECT_EQ(AngleAbsDiff(c.tw()->rotation.y, yaw), 0u) << "pass " << i;
        }
        EXPECT_EQ(c.mode(), torvy::kBoardFirst) << "he lands on the board";
    }
}

TEST_F(TorvyTest, TrickPointsOnlyInTrialPlayWithSubModeOne) {
    const GameModeId saved = GameMode;
    struct Case {
        GameModeId mode;
        uint8_t sub;
        uint32_t awarded;
    } cases[] = {{GameModeId::Trial, 1, 1}, {GameModeId::Trial, 0, 0}, {GameModeId::StoryStage, 1, 0}};
    for (const Case& k : cases) {
        GameMode = k.mode;
        TrialSubMode = k.sub;
        ResultPoints = 0;
        EXPECT_EQ(torvy::TorvyAddTrialPoints(100), k.awarded);
        EXPECT_EQ(ResultPoints, k.awarded ? 100u : 0u);
    }
    GameMode = saved;
    TrialSubMode = 0;
}

// ---- the rotor bend ----

TEST(TorvyBend, VerticesAgainstHandComputedValues) {
    const float k = 0.6f + 1.570796f * 0.4f; // t = 0.4
    const float f = 4.0f * k;                // s = 4 at p = 0x4000
    const Vec3 source[] = {{-2.0f, 0.7f, 0.3f}, {4.0f, 0.5f, 0.3f}, {8.0f, 0.5f, 0.0f}, {f / 2.0f, 1.0f, 0.0f}};
    struct Case {
        int32_t p;
        float t;
        int index;
        Vec3 expected;
    } cases[] = {
        // x < 0 is left as it is (x scaled by 1.15).
        {0, 0.0f, 0, {-2.3f, 0.7f, 0.3f}},
        {0x4000, 0.4f, 0, {-2.3f, 0.7f, 0.3f}},
        // p = 0: s = 0, u = 8, F = 0, G = 8; theta = 32768 x / 8.
        {0, 0.0f, 1, {1.15f * 4.0f, 0.5f, 0.3f}},          // theta a quarter turn: X = 4, Y = y
        {0, 0.0f, 2, {1.15f * (8.0f - 0.5f), 0.0f, 0.0f}}, // half a turn: X = 8 - y, Y = 0
        // p = 0x4000: s = u = 4; a quarter turn in the first arc:
        // X = s/2, Y = y + s t / 2.
        {0x4000, 0.4f, 3, {1.15f * 2.0f, 1.0f + 0.8f, 0.0f}},
        // The second half of the phase turns the other way (sigma = -1).
        {0xC000, 0.4f, 3, {1.15f * 2.0f, 1.0f - 0.8f, 0.0f}},
    };
    for (const Case& c : cases) {
        Vec3 out[4];
        TorvyBendVertices(source, 4, out, c.p, c.t);
        const Vec3& o = out[c.index];
        SCOPED_TRACE(::testing::Message() << "p " << c.p << " vertex " << c.index);
        EXPECT_NEAR(o.x, c.expected.x, 2e-3f);
        EXPECT_NEAR(o.y, c.expected.y, 2e-3f);
        EXPECT_NEAR(o.z, c.expected.z, 1e-6f);
    }
}

TEST(TorvyBend, NormalizeOrUpGivesUpForATinyVector) {
    Vec3 v{0.0f, 0.0f, 1e-8f};
    EXPECT_NEAR(TorvyNormalizeOrUp(&v), 1e-8f, 1e-9f);
    EXPECT_EQ(v.y, 1.0f);
    Vec3 w{3.0f, 0.0f, 4.0f};
    EXPECT_FLOAT_EQ(TorvyNormalizeOrUp(&w), 5.0f);
    EXPECT_FLOAT_EQ(w.x, 0.6f);
    EXPECT_FLOAT_EQ(w.z, 0.8f);
}

// ---- stage finish and the delayed voice ----

int DelayedVoiceTasks() {
    int n = 0;
    for (Task* t = TaskListHeads[1]; t; t = t->next) n += t->exec == DelayedVoiceTask ? 1 : 0;
    return n;
}

void DropDelayedVoices() {
    for (Task* t = TaskListHeads[1]; t;) {
        Task* next = t->next;
        if (t->exec == DelayedVoiceTask) FreeTask(t);
        t = next;
    }
}

// The racing opponent registers with the goal's companion; the goal's
// touch by him first (the race's second state) marks it, and Torvy's finish
// takes the race state from it in the four race stages.
TEST(TorvyFinish, RaceStateComesFromTheCompanionByte) {
    PlayerWorld world;
    struct Case {
        int level;
        bool companion;
        int reachedFirst; // 1 Torvy, 2 the opponent: the goal's call
        int stateBeforeFinish;
        int stateAfter;
        int voice;  // delayed voice queued, or 0
    } cases[] = {
        {Level::Gusteryn, true, 2, 2, 2, 214}, // the opponent reached the goal first
        {Level::Glacimor, true, 1, 1, 1, 0},   // Torvy did
        {Level::Aerolune, true, 2, 1, 2, 214}, // the companion's word outweighs a later state
        {Level::Jackorra, false, 2, 2, 2, 214}, // no companion: the race code's state stays
        {Level::Aerolune, false, 1, 1, 1, 0},
        {Level::Rushvane, true, 2, 2, 2, 225}, // the vehicle race: the state as set
        {Level::Tidemarl, false, 2, 2, 1, 0},  // no race: he won
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level);
        CurrentLevel = static_cast<int16_t>(c.level);
        Task* opponent = CreateTask(kTaskWork, 1, NullFunction);
        ASSERT_NE(opponent, nullptr);
        if (c.companion) ASSERT_NE(RegisterRaceCompanion(opponent), nullptr);
        EXPECT_EQ(GetRaceCompanionTaskByte(), c.companion ? 0 : -2);
        if (c.reachedFirst == 1) {
            SetRaceState1();
        } else {
            SetRaceState2();
        }
        EXPECT_EQ(GetRaceCompanionTaskByte(), c.companion ? (c.reachedFirst == 2 ? 1 : 0) : -2);
        if (c.stateBeforeFinish == 1) SetRaceState1();
        RequestedVoice = -1;
        TorvyStageFinish();
        EXPECT_EQ(GetRaceState(), c.stateAfter);
        EXPECT_EQ(DelayedVoiceTasks(), c.voice ? 1 : 0);
        if (c.voice) {
            for (int pass = 0; pass < 6; ++pass) RunTaskList(1);
            EXPECT_EQ(RequestedVoice, c.voice);
        }
        DropDelayedVoices();
        // The opponent gone, the companion goes with him.
        FreeTask(opponent);
        for (int pass = 0; pass < 3; ++pass) RunTaskList(1);
        EXPECT_EQ(GetRaceCompanionTask(), nullptr);
    }
}

TEST(TorvyFinish, DelayedVoicePlaysOnTheSixthPass) {
    PlayerWorld world;
    RequestedVoice = -1;
    ASSERT_NE(StartDelayedVoice(214), nullptr);
    for (int pass = 1; pass <= 5; ++pass) {
        RunTaskList(1);
        EXPECT_EQ(RequestedVoice, -1) << "pass " << pass;
    }
    RunTaskList(1);
    EXPECT_EQ(RequestedVoice, 214);
    EXPECT_EQ(DelayedVoiceTasks(), 0);
}

// ---- the partner ----

TEST(Partner, StrayReturnsOnThe302ndOutOfViewPass) {
    PlayerWorld world;
    Task* controller = CreateTask(kTaskWork, 0, [](Task*) {});
    ASSERT_NE(controller, nullptr);
    TaskWork leader{}, partner{};
    kvLoadIdentity(&kvSavedViewMatrix);
    // Out of view: behind the view's z limit.
    partner.position = {0.0f, 0.0f, 500.0f};
    for (int pass = 1; pass <= 301; ++pass) {
        ASSERT_EQ(CheckPartnerStray(controller, &leader, &partner), 0u) << "pass " << pass;
    }
    EXPECT_EQ(CheckPartnerStray(controller, &leader, &partner), 1u);
    EXPECT_EQ(PartnerStrayCounter(controller->work), 0);
    // In view, or close by, the count restarts.
    for (int pass = 0; pass < 200; ++pass) CheckPartnerStray(controller, &leader, &partner);
    partner.position = {0.0f, 0.0f, -100.0f};
    EXPECT_EQ(CheckPartnerStray(controller, &leader, &partner), 0u);
    EXPECT_EQ(PartnerStrayCounter(controller->work), 0);
    partner.position = {0.0f, 0.0f, 49.0f};
    EXPECT_EQ(CheckPartnerStray(controller, &leader, &partner), 0u);
    // More than 1000 away: back at once.
    partner.position = {0.0f, 0.0f, 1001.0f};
    EXPECT_EQ(CheckPartnerStray(controller, &leader, &partner), 1u);
    FreeTask(controller);
}

TEST(Partner, VectorToAngleStrengthPointsOpposite) {
    const Vec3 vectors[] = {{1.0f, 0.0f, 0.0f}, {0.0f, 5.0f, 2.0f}, {-3.0f, 0.0f, 4.0f}, {2.0f, -1.0f, -2.0f}};
    for (const Vec3& v : vectors) {
        float strength = 0.0f;
        int32_t angle = 0;
        VectorToAngleStrength(&v, &strength, &angle);
        const float h = std::sqrt(v.x * v.x + v.z * v.z);
        EXPECT_EQ(strength, 1.0f);
        EXPECT_NEAR(kvCos(angle), -v.x / h, 2e-3f);
        EXPECT_NEAR(kvSin(angle), -v.z / h, 2e-3f);
    }
    const Vec3 up{0.0f, 3.0f, 0.0f};
    float strength = 0.5f;
    int32_t angle = 7;
    VectorToAngleStrength(&up, &strength, &angle);
    EXPECT_EQ(strength, 0.0f);
    EXPECT_EQ(angle, 0);
}

TEST(Partner, VectorUtilities) {
    const Vec3 v{3.0f, 4.0f, 12.0f};
    EXPECT_FLOAT_EQ(VectorLength(&v), 13.0f);
    Vec3 out;
    EXPECT_FLOAT_EQ(VectorNormalizeTo(&v, &out), 1.0f / 13.0f);
    EXPECT_FLOAT_EQ(out.z, 12.0f / 13.0f);
    const Vec3 from{1.0f, 1.0f, 1.0f}, to{1.0f, 5.0f, 4.0f};
    float d = 0.0f, h = 0.0f;
    EXPECT_EQ(VectorDistanceAngle(&from, &to, &d, &h), 16384);
    EXPECT_FLOAT_EQ(d, 5.0f);
    EXPECT_FLOAT_EQ(h, 3.0f);
}

TEST(Partner, AllowedByLevelActAndStory) {
    const int16_t savedCharacter = static_cast<int16_t>(CurrentCharacter);
    CurrentCharacter = Character::Zibex;
    PartnerSuppressFlag = 0;
    PlayKindByte = 0;
    struct Case {
        int level, act;
        uint8_t playKind;
        uint32_t allowed;
    } cases[] = {
        {Level::Gusteryn, 3, 0, 1}, {Level::Tidemarl, 0, 0, 0}, {Level::Tidemarl, 0, 1, 1},
        {Level::Rushvane, 1, 1, 0}, {Level::Rushvane, 2, 1, 1}, {Level::Glacimor, 2, 0, 0},
        {Level::Jackorra, 1, 0, 1}, {Level::Jackorra, 3, 0, 0}, {Level::Steamvault, 0, 1, 0},
    };
    for (const Case& c : cases) {
        CurrentLevel = static_cast<int16_t>(c.level);
        CurrentAct = static_cast<int16_t>(c.act);
        PlayKindByte = c.playKind;
        EXPECT_EQ(IsPartnerAllowed(), c.allowed) << "level " << c.level << " act " << c.act;
    }
    // Level 3 act 0: one test passes and suppresses the partner after it.
    CurrentLevel = Level::Lumifair;
    CurrentAct = 0;
    PlayKindByte = 1;
    EXPECT_EQ(IsPartnerAllowed(), 1u);
    EXPECT_EQ(IsPartnerAllowed(), 0u);
    PartnerSuppressFlag = 0;
    // Another character never has the partner.
    CurrentCharacter = Character::Torvy;
    CurrentLevel = Level::Gusteryn;
    EXPECT_EQ(IsPartnerAllowed(), 0u);
    CurrentCharacter = static_cast<uint16_t>(savedCharacter);
    PlayKindByte = 0;
}

} // namespace
