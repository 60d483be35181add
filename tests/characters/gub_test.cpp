// Gub on a flat floor: his start, the slide's hysteresis, deep water only
// with the water upgrade, the blend of the water upgrade, the rod button's
// tap and hold, and the aimed and plain throws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "characters/gub/fishing/fish.h"
#include "characters/gub/fishing/fishing_state.h"
#include "characters/gub/fishing/lure.h"
#include "characters/gub/gub.h"
#include "characters/gub/gub_local.h"
#include "core/game_random.h"
#include "core/input/game_input.h"
#include "core/load/texture_packs.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_fixture.h"
#include "player/player_requests.h"
#include "barrier_cases.h"
#include "moving_deck.h"

namespace {

constexpr uint32_t kRod = 0x0402;

struct Pad {
    uint32_t held = 0;
    uint32_t pressed = 0;
};

// Gub in slot 0 on a wide floor at height 0, made as the stage start makes him.
class GubCourse {
public:
    // level: the level he starts on (the world's own level 1 when 0).
    explicit GubCourse(uint16_t upgrades = 0, bool pool = false, int level = 0) {
        // The game's numbers as a stage start draws them, whatever ran before.
        crt_srand(kGameRandomSeed);
        ButtonRoleMasks[ButtonRole::Attack] = kRod;
        ButtonRoleMasks[ButtonRole::Jump] = 0x0004;
        ButtonRoleMasks[ButtonRole::Grab] = 0x0402;
        ButtonRoleMasks[ButtonRole::Action] = 0x0200;
        ClearNearbyTargetLists();
        ResetCollisionLists();
        FishingState = FishingStateRecord{};
        if (pool) {
            // Dry ground to x = 0, then a pool 35 deep under water at -5.
            land_.Piece(land_.Node(land_.FloorQuad(-4000, -4000, 0, 4000, 0.0f)), 0x1);
            land_.Piece(land_.Node(land_.FloorQuad(0, -4000, 4000, 4000, -40.0f)), 0x1);
            land_.Piece(land_.Node(land_.FloorQuad(0, -4000, 4000, 4000, -5.0f)), 0x2);
        } else {
            land_.Piece(land_.Node(land_.FloorQuad(-4000, -4000, 4000, 4000, 0.0f)), 0x1);
        }
        world_.Use(land_.Table());
        if (level != 0) CurrentLevel = static_cast<int16_t>(level);
        for (SoundEffectSlot& s : SoundEffectSlots) s = {0, 0, nullptr, 0, -1, 0, 0, 0, 0, 0, 0, 0, -1};
        task = CreateTask(kTaskMotionWork | kTaskWork | kTaskExtWork, 1, GubMain);
        task->work->objectWord = static_cast<uint32_t>(Character::Gub) << 8;
        task->work->position = {pool ? -10.0f : 0.0f, 2.0f, 0.0f};
        PlayerTasks[0] = task;
        PlayerTaskWorks[0] = task->work;
        PlayerMotionWorks[0] = task->motionWork;
        Pass(); // set-up
        pw()->upgradeBits |= upgrades;
        for (int i = 0; i < 30; ++i) Pass();
    }
    ~GubCourse() {
        if (task) FreeTask(task);
        FishingState = FishingStateRecord{};
    }

    TaskWork* tw() const { return PlayerTaskWorks[0]; }
    PlayerWork* pw() const { return PlayerWorks[0]; }
    MotionWork* mw() const { return PlayerMotionWorks[0]; }
    gub::Mode mode() const { return gub::ModeOf(tw()); }

    void Pass(const Pad& pad = {}) {
        SetPad(pad);
        for (int list = 0; list < kTaskOrdinaryLists; ++list) RunTaskList(list);
        ClearNearbyTargetLists();
        RunCollisionChecks();
        UpdateGroundCollisionCache();
    }
    void SetPad(const Pad& pad) {
        PlayerPads[0].held = pad.held;
        PlayerPads[0].pressed = pad.pressed;
        PlayerPads[0].x1 = 0;
        PlayerPads[0].y1 = 0;
        GatedAnalogTable[0] = {0, 0.0f};
    }
    // One decision step alone, on the state the test has set.
    void Decide(const Pad& pad = {}) {
        SetPad(pad);
        GubRunActions(pw(), tw(), mw());
    }

    LandBuilder land_;
    PlayerWorld world_;
    Task* task = nullptr;
};

void SetPadHeld(GubCourse& c, uint32_t held) {
    PlayerPads[0].held = held;
    PlayerPads[0].pressed = 0;
    for (int list = 0; list < kTaskOrdinaryLists; ++list) RunTaskList(list);
    ClearNearbyTargetLists();
    RunCollisionChecks();
    UpdateGroundCollisionCache();
    (void)c;
}

class GubTest : public ::testing::Test {
protected:
    void SetUp() override {
        CurrentLevel = Level::Tidemarl;
        CurrentAct = 0;
        CurrentCharacter = Character::Gub;
    }
};

TEST_F(GubTest, StartsStandingAsCharacterSevenWithThreeShapesAndTheLure) {
    GubCourse c;
    EXPECT_EQ(PlayerCharacterOf(c.tw()), Character::Gub);
    EXPECT_EQ(c.mode(), gub::kStand);
    ASSERT_NE(c.tw()->collision, nullptr);
    ASSERT_EQ(c.tw()->collision->entryCount, 3u);
    EXPECT_TRUE(c.tw()->flags & kPlayerGroundAny);
    // The rod's sphere is off without a swing, the reach cylinder off outside mode 52.
    EXPECT_TRUE(c.tw()->collision->entries[1].flags & kEntryDisabled);
    EXPECT_TRUE(c.tw()->collision->entries[2].flags & kEntryDisabled);
    ASSERT_NE(FishingState.lureTask, nullptr) << "slot 0 owns the lure";
    EXPECT_EQ(FishingState.lureTask->work->mode, 1) << "hanging at the rod tip";
    int counters = 0;
    for (Task* t = TaskListHeads[6]; t != nullptr; t = t->next) counters += t->exec == GubStageCountersExec;
    EXPECT_EQ(counters, 1) << "slot 0 shows the stage counters";
    EXPECT_FLOAT_EQ(FishSweepRadius, 5.5f);
}

// Level 19 act 0 gives him his own pack in place of texture set 7: the set
// is neither taken nor given back there, and elsewhere it is taken once
// and given back by his destructor.
TEST_F(GubTest, OnLevel19ActZeroHeLeavesHisTextureSetAlone) {
    for (const bool own : {false, true}) {
        const uint8_t before = CharacterTexSetUseCount[7];
        GubCourse c(0, false, own ? Level::PerfectMurko : Level::Tidemarl);
        EXPECT_EQ(CharacterTexSetUseCount[7], before + (own ? 0 : 1)) << "level " << CurrentLevel;
        DestroyTask(c.task);
        c.task = nullptr;
        EXPECT_EQ(CharacterTexSetUseCount[7], before) << "level " << CurrentLevel;
    }
}

// His model is drawn with the list his own pack "GUB" is loaded into, not
// with the fishing pack's list that comes first in his set.
TEST_F(GubTest, HisModelTakesTheListOfHisOwnPack) {
    TexList* own = nullptr;
    TexList* fishing = nullptr;
    for (const TexPackTableEntry* e = CharacterTexSetTable[7]; e->list != nullptr; ++e) {
        if (e->packName != nullptr && std::string(e->packName) == "GUB") own = e->list;
        if (e->packName != nullptr && std::string(e->packName) == "FISHING") fishing = e->list;
    }
    ASSERT_NE(own, nullptr);
    ASSERT_NE(fishing, nullptr);
    EXPECT_EQ(gub::GubModelTexlist(), own);
    EXPECT_NE(gub::GubModelTexlist(), fishing);
}

// A slide starts below a ground normal height of 0.77 and ends above 0.98.
TEST_F(GubTest, TheSlideStartsBelow077AndEndsAbove098) {
    GubCourse c;
    struct Case {
        gub::Mode from;
        float up;
        gub::Mode expected;
    } cases[] = {
        {gub::kStand, 0.76f, gub::kSlide}, {gub::kStand, 0.78f, gub::kStand}, {gub::kStand, 0.97f, gub::kStand},
        {gub::kSlide, 0.78f, gub::kSlide}, {gub::kSlide, 0.97f, gub::kSlide}, {gub::kSlide, 0.99f, gub::kStand},
    };
    for (const Case& k : cases) {
        gub::Enter(c.tw(), k.from);
        c.pw()->upHeight = k.up;
        c.pw()->localSpeed = {0.5f, 0.0f, 0.0f}; // above the slide speed 0.23
        c.tw()->flags |= kPlayerGroundAny;
        c.Decide();
        EXPECT_EQ(c.mode(), k.expected) << "from " << int(k.from) << " at " << k.up;
    }
    // Too slow to slide on the steepest slope.
    gub::Enter(c.tw(), gub::kStand);
    c.pw()->upHeight = 0.5f;
    c.pw()->localSpeed = {0.2f, 0.0f, 0.0f};
    c.Decide();
    EXPECT_EQ(c.mode(), gub::kStand);
}

// Deep in the water, only the water upgrade takes him under (mode 47).
TEST_F(GubTest, DeepWaterModesNeedTheWaterUpgrade) {
    for (uint16_t upgrades : {uint16_t{0}, gub::kUpgradeWater}) {
        GubCourse c(upgrades);
        gub::Enter(c.tw(), gub::kStand);
        c.tw()->flags |= kPlayerGroundAny;
        c.pw()->groundQuery.aboveFlags = 0x2;
        c.pw()->groundQuery.aboveHeight = 40.0f; // far above his body centre
        c.pw()->upHeight = 1.0f;
        c.pw()->localSpeed = {0.0f, 0.0f, 0.0f};
        EXPECT_EQ(gub::GubIsDeepInWater(c.tw(), c.pw()), upgrades != 0);
        c.Decide();
        if (upgrades) {
            EXPECT_EQ(c.mode(), gub::kUnderWater);
            EXPECT_EQ(c.pw()->motion.requested, 92);
        } else {
            EXPECT_EQ(c.mode(), gub::kStand) << "he stays in his land modes";
        }
    }
}

// The water upgrade's blend goes 0 -> 1 in 20 passes deep in the water, and
// back.
TEST_F(GubTest, TheWaterBlendTakesTwentyPasses) {
    float b = 0.0f;
    for (int i = 0; i < 19; ++i) b = gub::GubBlendStep(b, true);
    EXPECT_LT(b, 1.0f);
    b = gub::GubBlendStep(b, true);
    EXPECT_FLOAT_EQ(b, 1.0f);
    EXPECT_FLOAT_EQ(gub::GubBlendStep(b, true), 1.0f) << "held at 1";
    for (int i = 0; i < 20; ++i) b = gub::GubBlendStep(b, false);
    EXPECT_FLOAT_EQ(b, 0.0f);
    EXPECT_FLOAT_EQ(gub::GubBlendStep(0.0f, false), 0.0f) << "held at 0";
    // Without the upgrade his blend never moves.
    GubCourse c;
    c.pw()->groundQuery.aboveFlags = 0x2;
    c.pw()->groundQuery.aboveHeight = 40.0f;
    gub::GubUpgradeVisuals(c.tw(), c.pw());
    EXPECT_EQ(GubBlendFactor(c.pw()), 0.0f);
}

// The rod button readies the rod (mode 32); with a target within 50 it
// swings instead and arms the rod's sphere.
TEST_F(GubTest, TheRodButtonReadiesOrSwingsWithATargetNear) {
    {
        GubCourse c;
        c.Decide({kRod, kRod});
        EXPECT_EQ(c.mode(), gub::kReady);
        EXPECT_EQ(c.pw()->motion.requested, 52);
    }
    {
        GubCourse c;
        NearbyTargetList& l = NearbyTargetLists[0];
        l.mainCount = 1;
        l.main[0].distanceSq = 2500.0f;
        c.Decide({kRod, kRod});
        EXPECT_EQ(c.mode(), gub::kRodSwing);
        EXPECT_TRUE(c.tw()->flags & gub::kRodSwingFlag);
        ClearNearbyTargetLists();
    }
}

// Released before the ready motion ends: the quick swing with the attack
// sphere; held to its end: the aim marker and the aim mode.
TEST_F(GubTest, ATapSwingsAndAHoldAims) {
    for (bool hold : {false, true}) {
        GubCourse c;
        c.Decide({kRod, kRod});
        ASSERT_EQ(c.mode(), gub::kReady);
        if (!hold) c.Decide({0, 0});
        c.pw()->motion.endFlag = 1;
        c.Decide({hold ? kRod : 0u, 0});
        if (hold) {
            EXPECT_EQ(c.mode(), gub::kAim);
            EXPECT_TRUE(GubRequestWord(c.pw()) & GubRequest::CreateMarker);
        } else {
            EXPECT_EQ(c.mode(), gub::kQuickSwing);
            EXPECT_EQ(c.pw()->motion.requested, 54);
            EXPECT_TRUE(c.tw()->flags & gub::kRodSwingFlag);
        }
    }
}

// In aim, releasing the rod button casts: mode 35 and the lure's cast request
// after the main's next pass.
TEST_F(GubTest, ReleasingTheRodInAimCasts) {
    GubCourse c;
    gub::Enter(c.tw(), gub::kAim);
    c.Decide({0, 0});
    EXPECT_EQ(c.mode(), gub::kWait);
    EXPECT_EQ(c.pw()->motion.requested, 53);
    EXPECT_TRUE(GubRequestWord(c.pw()) & GubRequest::Cast);
    c.Pass({0, 0});
    EXPECT_FALSE(GubRequestWord(c.pw()) & GubRequest::Cast);
    EXPECT_NE(FishingState.lureTask->work->mode, 1) << "the lure left the rod tip";
}

// A snapped line in the wait mode drops him into the water (mode 39).
TEST_F(GubTest, ASnappedLineDropsHimIntoTheWater) {
    GubCourse c;
    gub::Enter(c.tw(), gub::kWait);
    FishingState.flags |= FishingFlag::Snapped;
    c.Decide();
    EXPECT_EQ(c.mode(), gub::kFallIn);
    EXPECT_EQ(c.pw()->motion.requested, 63);
}

// Landing a frog that clears the stage: the catch display runs 120 passes
// (the rod button cuts it short) and clears the stage.
TEST_F(GubTest, TheCatchDisplayEndsAfter120PassesOrTheRodButton) {
    for (bool press : {false, true}) {
        GubCourse c;
        gub::Enter(c.tw(), gub::kShowCatch);
        c.tw()->spareByteB = 120;
        int passes = 0;
        while (c.mode() == gub::kShowCatch && passes < 200) {
            c.Decide(press && passes == 5 ? Pad{kRod, kRod} : Pad{});
            ++passes;
        }
        EXPECT_EQ(c.mode(), gub::kStand);
        EXPECT_EQ(passes, press ? 6 : 120);
    }
}

// The flap spring rests once its amplitude falls below 0.2.
TEST_F(GubTest, TheFlapSpringComesToRest) {
    float amplitude = 0.0f;
    int32_t phase = 0;
    const int32_t first = gub::GubFlapSpring(3.0f, &amplitude, &phase);
    EXPECT_NE(first, 0);
    EXPECT_FLOAT_EQ(amplitude, 3.0f * 0.98f);
    int passes = 0;
    while (amplitude != 0.0f && passes < 1000) {
        gub::GubFlapSpring(0.0f, &amplitude, &phase);
        ++passes;
    }
    // 3 x 0.98^n falls below 0.2 after 135 steps.
    EXPECT_EQ(passes, 135);
    EXPECT_EQ(gub::GubFlapSpring(0.0f, &amplitude, &phase), 0);
    EXPECT_EQ(phase & 0x1FF, 0) << "the phase keeps its low bits clear";
}

// The flap deforms a working copy of the rest model: points from z -4 to
// below 4 are never written, the others turn about x round the pivot 4 below
// the origin, by the whole angle beyond 8 from the middle and by half of it
// nearer, the two sides the opposite ways; the rest model stays as it was.
TEST(GubFlap, TheCopyTurnsInBandsAboutThePivot) {
    Vec3 rest[] = {{1, 2, -10}, {1, 2, -6}, {1, 2, -4}, {1, 2, 3.9f}, {1, 2, 6}, {1, 2, 10}};
    constexpr int kCount = 6;
    Vec3 points[kCount];
    const Vec3 untouched{99.0f, 99.0f, 99.0f};
    std::fill(std::begin(points), std::end(points), untouched);
    Model restModel{};
    restModel.points = rest;
    restModel.vertexCount = kCount;
    Model copy = restModel;
    copy.points = points;
    const int32_t angle = 0x1000; // a sixteenth of a turn
    gub::GubFlapDeform(&restModel, &copy, angle);
    // The turn of a point about the pivot, in 16-bit units, and its distance.
    auto turnOf = [](const Vec3& from, const Vec3& to) {
        const double a = std::atan2(to.y + 4.0, to.z) - std::atan2(from.y + 4.0, from.z);
        return std::lround(std::remainder(a, 2 * M_PI) * 65536.0 / (2 * M_PI));
    };
    auto reach = [](const Vec3& p) { return std::hypot(p.y + 4.0, p.z); };
    const struct {
        int k;
        long turn; // 0: not written
    } cases[] = {{0, 0x1000}, {1, 0x800}, {2, 0}, {3, 0}, {4, -0x800}, {5, -0x1000}};
    for (const auto& c : cases) {
        const Vec3& p = points[c.k];
        EXPECT_FLOAT_EQ(rest[c.k].x, 1.0f) << c.k;
        if (c.turn == 0) {
            EXPECT_EQ(p.x, untouched.x) << c.k;
            continue;
        }
        EXPECT_FLOAT_EQ(p.x, 1.0f) << c.k;
        EXPECT_NEAR(reach(p), reach(rest[c.k]), 1e-4) << c.k;
        // The game's sine table is not exact: a few units of 65536 a turn.
        EXPECT_NEAR(std::labs(turnOf(rest[c.k], p)), std::labs(c.turn), 8) << c.k;
    }
    // The two sides turn opposite ways, each band as far as its mirror.
    EXPECT_NEAR(turnOf(rest[0], points[0]), -turnOf(rest[5], points[5]), 8);
    EXPECT_NEAR(turnOf(rest[1], points[1]), -turnOf(rest[4], points[4]), 8);
    EXPECT_NE(turnOf(rest[0], points[0]) > 0, turnOf(rest[5], points[5]) > 0);
    EXPECT_FLOAT_EQ(rest[0].z, -10.0f);
}

// Readies the rod, holds it into aim and lets the marker be made.
void ReadyTheAimMarker(GubCourse& c) {
    c.Pass({kRod, kRod});
    ASSERT_EQ(c.mode(), gub::kReady);
    for (int i = 0; i < 300 && c.mode() == gub::kReady; ++i) {
        c.pw()->motion.endFlag = i > 5 ? 1 : 0;
        c.Pass({kRod, 0});
    }
    ASSERT_EQ(c.mode(), gub::kAim);
    c.Pass({kRod, 0});
    ASSERT_NE(GubRodTask(c.pw()), nullptr);
}

// The marker starts 20 out the way he faces; the stick moves it the way it
// would run him, over the floor he stands on too; and he turns to face where
// it went. Facing each of four ways, the stick pushed a little to one side.
TEST_F(GubTest, TheAimMarkerMovesOnHisOwnFloorAndHeFacesIt) {
    struct Case {
        bool pool;
        int32_t facing; // his yaw before he readies the rod
    };
    const Case cases[] = {{true, 0}, {false, 0}, {false, 0x4000}, {false, 0x8000}, {false, 0xC000}};
    for (const Case k : cases) {
        SCOPED_TRACE(testing::Message() << "pool " << k.pool << ", facing " << k.facing);
        GubCourse c(0, k.pool);
        SetPlayerYaw(0, PlayerYaw(k.facing));
        ReadyTheAimMarker(c);
        if (HasFatalFailure()) return;
        const Vec3 from = c.tw()->position;
        const Vec3 start = GubRodTask(c.pw())->work->position;
        const Vec3 ahead = PlayerYaw(k.facing).Direction();
        EXPECT_NEAR(start.x - from.x, 20.0f * ahead.x, 0.5f) << "it starts ahead of him";
        EXPECT_NEAR(start.z - from.z, 20.0f * ahead.z, 0.5f) << "it starts ahead of him";
        const PlayerYaw stick = PlayerYaw(k.facing).Turned(0x1000);
        for (int i = 0; i < 14; ++i) {
            GatedAnalogTable[0] = {static_cast<uint32_t>(stick.Units() & 0xFFFF), 1.0f};
            SetPadHeld(c, kRod);
        }
        const Vec3 at = GubRodTask(c.pw())->work->position;
        const float mx = at.x - start.x, mz = at.z - start.z, moved = std::hypot(mx, mz);
        EXPECT_GT(moved, 30.0f) << "the marker moved";
        const Vec3 way = stick.Direction();
        EXPECT_GT((mx * way.x + mz * way.z) / moved, 0.99f) << "it moved the way the stick points";
        const float dx = at.x - c.tw()->position.x, dz = at.z - c.tw()->position.z, d = std::hypot(dx, dz);
        const Vec3 faces = YawOfPlayer(c.tw()).Direction();
        EXPECT_GT((faces.x * dx + faces.z * dz) / d, 0.99f)
            << "he faces the marker, yaw " << (c.tw()->rotation.y & 0xFFFF);
    }
}

// Pushed square to his left or right, the marker swings out to that side
// and stops at the widest bearing allowed, 0x2B00 from the way he faced when
// he readied the rod; pushed straight out it stops at 250 from him. Facing
// each of four ways.
TEST_F(GubTest, TheAimMarkerStopsAtItsWidestBearingAndItsReach) {
    for (int32_t facing : {0, 0x4000, 0x8000, 0xC000}) {
        for (int32_t side : {0x4000, -0x4000, 0}) {
            SCOPED_TRACE(testing::Message() << "facing " << facing << ", stick turned " << side);
            GubCourse c;
            SetPlayerYaw(0, PlayerYaw(facing));
            ReadyTheAimMarker(c);
            if (HasFatalFailure()) return;
            const PlayerYaw stick = PlayerYaw(facing).Turned(side);
            for (int i = 0; i < 100; ++i) {
                GatedAnalogTable[0] = {static_cast<uint32_t>(stick.Units() & 0xFFFF), 1.0f};
                SetPadHeld(c, kRod);
            }
            const Vec3 at = GubRodTask(c.pw())->work->position, from = c.tw()->position;
            const float dx = at.x - from.x, dz = at.z - from.z;
            const int32_t off = TurnBetween(PlayerYaw(facing), PlayerYaw::FromDirection(dx, dz));
            if (side == 0) {
                EXPECT_LE(std::hypot(dx, dz), 250.0f);
                EXPECT_GT(std::hypot(dx, dz), 247.0f) << "one step short of the reach at most";
                EXPECT_LT(std::abs(off), 0x100) << "straight out";
                continue;
            }
            // One step of 3 at some 40 out turns the bearing by under 0x500.
            EXPECT_LE(std::abs(off), 0x2B00);
            EXPECT_GT(std::abs(off), 0x2B00 - 0x500) << "it swung out to the limit";
            EXPECT_EQ(off > 0, side > 0) << "to the side the stick was pushed";
        }
    }
}

// At the pool: aim 60 out, cast, work the lure until a fish bites, reel it
// home and show the catch; its weight is counted for the stage.
TEST_F(GubTest, CastsHooksAFishAndReelsItIn) {
    GubCourse c(0, true);
    ASSERT_EQ(c.mode(), gub::kStand);
    c.tw()->rotation.y = 0; // facing +x, the pool
    ReadyTheAimMarker(c);
    if (HasFatalFailure()) return;
    for (int i = 0; i < 14; ++i) {
        GatedAnalogTable[0] = {0, 1.0f};
        SetPadHeld(c, kRod);
    }
    const Vec3 aim = GubRodTask(c.pw())->work->position;
    EXPECT_GT(aim.x, 40.0f) << "the marker moved out over the water";
    c.Pass({0, 0}); // released: the cast
    ASSERT_EQ(c.mode(), gub::kWait);
    Task* lure = FishingState.lureTask;
    ASSERT_NE(lure, nullptr);
    for (int i = 0; i < 200 && !(FishingState.flags & FishingFlag::InWater); ++i) c.Pass();
    ASSERT_TRUE(FishingState.flags & FishingFlag::InWater) << "lure mode " << int(lure->work->mode);
    EXPECT_NEAR(lure->work->position.x, aim.x, 3.5f);
    // A fish beside the lure, small enough to fight at once.
    Task* generator = CreateTask(kTaskWork | kTaskMotionWork, 3, FishGeneratorMain);
    generator->work->position = {lure->work->position.x + 8.0f, -15.0f, 0.0f};
    generator->work->scale.x = 1; // the level's first kind
    FishGeneratorMain(generator);
    Task* fish = SpawnFish(generator);
    ASSERT_NE(fish, nullptr);
    ++FishingState.fishCount;
    generator->work->mode = 2;
    c.Pass();
    FishWork::SizeClass(fish->work) = 0.0f;
    // Work the reel in short presses until it bites.
    int passes = 0;
    for (; passes < 3000 && !(FishingState.flags & FishingFlag::FishOn); ++passes)
        c.Pass(passes % 8 == 0 ? Pad{kRod, kRod} : Pad{});
    ASSERT_TRUE(FishingState.flags & FishingFlag::FishOn) << "fish mode " << int(fish->work->mode);
    const float weight = FishWork::Weight(fish->motionWork);
    // Reel it home fast, easing off while the line is near breaking.
    for (passes = 0; passes < 6000 && c.mode() == gub::kWait; ++passes) {
        const uint32_t reel = FishingState.tension < 0.8f ? 0x4u : 0u;
        c.Pass({reel, passes % 8 == 0 ? reel : 0u});
    }
    ASSERT_EQ(c.mode(), gub::kShowCatch) << "flags " << FishingState.flags;
    EXPECT_EQ(fish->work->mode, FishMode::Caught) << "held up in his hands";
    for (int i = 0; i < 130; ++i) c.Pass();
    EXPECT_EQ(c.mode(), gub::kStand) << "the catch display ended";
    EXPECT_EQ(FishingState.totalWeight, static_cast<int32_t>(weight));
    EXPECT_EQ(FishingState.bestWeight, static_cast<int16_t>(weight));
    EXPECT_EQ(FishingState.bestKind, 1);
}

} // namespace

// A hit costs him his rings, or, under either barrier, the barrier instead;
// the next hit meets his blinking.
TEST_F(GubTest, AHitTakesEitherBarrierInsteadOfTheRings) {
    for (const BarrierCase& k : kBarrierCases) {
        SCOPED_TRACE(k.name);
        GubCourse c;
        GiveRingsAndBarrier(c, k);
        c.tw()->flags |= kPlayerDamaged;
        c.Pass();
        EXPECT_TRUE(c.tw()->flags & kPlayerDamageTaken);
        EXPECT_EQ(PlayerBlinkTimer(c.tw()), 120);
        EXPECT_EQ(c.pw()->effectBits & (kEffectBarrier | kEffectThunderBarrier), 0);
        EXPECT_EQ(RingCount, k.ringsAfter);
        c.tw()->flags |= kPlayerDamaged;
        c.Pass();
        EXPECT_EQ(RingCount, k.ringsAfter) << "a second hit while he blinks";
    }
    RingCount = 0;
}

namespace {

// A jump from a deck that moves along x keeps the deck's move of this pass:
// he leaves it still going its way, and no other.
TEST_F(GubTest, AJumpOffAMovingDeckTakesItsMoveAlong) {
    GubCourse c;
    MovingDeck deck(0.5f, 0.5f);
    ASSERT_TRUE(deck.Made());
    for (int i = 0; i < 10; ++i) {
        c.Pass();
        deck.Move();
    }
    ASSERT_EQ(c.pw()->standingOn, deck.platform) << "he does not stand on the deck";
    c.Pass({0x0004, 0x0004});
    deck.Move();
    ASSERT_EQ(c.mode(), gub::kJump);
    const Vec3 from = c.tw()->position;
    for (int i = 0; i < 10; ++i) c.Pass({0x0004, 0});
    const Vec3 to = c.tw()->position;
    EXPECT_GT(to.x - from.x, 3.0f) << "he left the deck's move behind";
    EXPECT_NEAR(to.z, from.z, 0.05f);
}

} // namespace
