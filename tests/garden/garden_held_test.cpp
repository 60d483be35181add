// A creature in the player's hands: lifted by the pad, it is carried in the
// mood its affection for him gives (50 and -50 are still neutral), and
// thrown it leaves along his facing at (1.2 sin h, 0.87, 1.2 cos h),
// h = 16384 - his yaw, then lands and recovers. What hatches first plays
// its way out of the egg. A hat he brings it is worn once it has learnt how;
// thrown against a wall it loses the hat it wears.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "core/input/game_input.h"
#include "core/math/angles.h"
#include "core/math/game_math.h"
#include "creature_fixture.h"
#include "garden/creature/emotions.h"
#include "garden/creature/held.h"
#include "garden/creature/movement.h"
#include "garden/creature/skill_gauge.h"
#include "garden/creature/touch.h"
#include "garden/core/world_registry.h"
#include "garden/items/eggs.h"
#include "garden/items/fruit_hats.h"
#include "garden/items/item_table.h"
#include "garden/objects/garden_places.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/land/land_table.h"
#include "player/player_requests.h"
#include "stages/common/quad_models.h"

namespace {

constexpr uint32_t kGrabButton = 0x0002;
constexpr uint32_t kActionButton = 0x0200;
constexpr uint32_t kJumpButton = 0x0004;

class HeldTest : public CreatureTest {
protected:
    // A frame as the main loop runs it, with the pad as given. The visit's
    // own frames run no collision pass: what they listed is dropped first.
    static void Pass(uint32_t held = 0, uint32_t pressed = 0, int32_t stickYaw = 0, float stick = 0.0f) {
        if (!collisionsRun_) ResetCollisionLists();
        collisionsRun_ = true;
        SetPad(held, pressed, stickYaw, stick);
        RunAllTasks();
        ClearNearbyTargetLists();
        RunCollisionChecks();
        UpdateGroundCollisionCache();
    }
    static TaskWork* Player() { return PlayerTasks[0]->work; }
    void EnterWith(std::initializer_list<Placed> placed) {
        collisionsRun_ = false;
        CreatureTest::EnterWith(placed);
    }
    static bool collisionsRun_;
    // A creature made just before him; he presses grab until it is in his
    // hands.
    Task* InFront() {
        TaskWork* p = Player();
        const Vec3 at{p->position.x + 4.0f * kvCos(p->rotation.y), p->position.y, p->position.z + 4.0f * kvSin(p->rotation.y)};
        return Standing(at);
    }
    static bool Lift(Task* c) {
        for (int n = 0; n < 10; ++n) Pass();
        for (int n = 0; n < 120 && !AL_IsHeldBehavior(AL_GetCurrentBehavior(c)); ++n) Pass(0, n % 2 ? kGrabButton : 0);
        return AL_IsHeldBehavior(AL_GetCurrentBehavior(c));
    }
};

bool HeldTest::collisionsRun_ = false;

TEST_F(HeldTest, LiftedByThePadItIsCarriedInTheMoodItsAffectionGives) {
    struct Case {
        int8_t affection;
        MopiBehavior held;
    };
    for (const Case& k : {Case{50, AL_BehaviorHeldNeutral}, Case{51, AL_BehaviorHeldHappy},
                          Case{-50, AL_BehaviorHeldNeutral}, Case{-51, AL_BehaviorHeldUnhappy}}) {
        SCOPED_TRACE(static_cast<int>(k.affection));
        EnterWith({});
        for (int n = 0; n < 60; ++n) Pass();
        Task* child = InFront();
        AL_GetMopiRecord(child)->characters[AL_GardenCharacterIndex()].affection = k.affection;
        AL_SetEmotion(child, kEmotionRelax, 50);
        ASSERT_TRUE(Lift(child));
        Pass();
        EXPECT_EQ(AL_GetCurrentBehavior(child), k.held);
        // His gauge shows while he carries it.
        ASSERT_NE(AL_GetSkillGauge(), nullptr);
        EXPECT_EQ(AL_GetSkillGaugeWork(AL_GetSkillGauge())->creature, child);
        DestroyAllTasks();
        MopiMainEpilog();
        ResetCollisionLists();
    }
}

TEST_F(HeldTest, ThrownItLeavesAlongHisFacingThenLandsAndRecovers) {
    EnterWith({});
    for (int n = 0; n < 60; ++n) Pass();
    Task* child = InFront();
    ASSERT_TRUE(Lift(child));
    for (int n = 0; n < 20; ++n) Pass();
    ASSERT_TRUE(AL_IsHeldBehavior(AL_GetCurrentBehavior(child)));
    // Let go on the run (his throw lets go as the throw's motion passes
    // its frame; the hands open the same way here).
    for (int n = 0; n < 30; ++n) Pass(0, 0, 0, 0.8f);
    ReleasePlayerHeldObject(0);
    Pass(0, 0, 0, 0.8f);
    ASSERT_EQ(AL_GetCurrentBehavior(child), AL_BehaviorThrown);
    const int32_t yaw = Player()->rotation.y;
    const GardenMoveWork* m = AL_GetMoveWork(child);
    // Its own movement has run once since: gravity and drag only.
    const float along = std::hypot(m->velocity.x, m->velocity.z);
    EXPECT_NEAR(along, 1.2f, 0.15f);
    EXPECT_NEAR(m->velocity.x / along, kvCos(yaw), 0.02f);
    EXPECT_NEAR(m->velocity.z / along, kvSin(yaw), 0.02f);
    EXPECT_NEAR(m->velocity.y, 0.87f, 0.1f);
    // Not carried any more: the gauge closed; the flight makes it sore.
    EXPECT_EQ(AL_GetSkillGauge(), nullptr);
    Pass();
    EXPECT_GT(AL_GetEmotion(child, kEmotionAnger), 49);
    // It lands, rests 180-300 frames and idles again.
    int frames = 0;
    while (AL_GetCurrentBehavior(child) == AL_BehaviorThrown && frames < 1000) {
        Pass();
        ++frames;
    }
    EXPECT_GE(frames, 180);
    EXPECT_LT(frames, 1000);
}

TEST_F(HeldTest, AHatchedChildPlaysItsWayOutOfTheEggThenIdles) {
    EnterWith({{2, -1, {0, 0, 0}, 0}});
    Task* child = Creatures().at(0);
    for (MopiBehavior hatch : {AL_BehaviorHatchA, AL_BehaviorHatchB}) {
        AL_SetBehavior(child, hatch);
        bool played = false;
        int frames = 0;
        while (AL_GetCurrentBehavior(child) == hatch && frames < 2000) {
            Frame();
            played |= AL_GetMotionNum(child) == (hatch == AL_BehaviorHatchA ? 209u : 208u);
            ++frames;
        }
        EXPECT_TRUE(played);
        EXPECT_EQ(AL_GetCurrentBehavior(child), AL_BehaviorThink);
    }
}

} // namespace

namespace {

// Called, a fond creature turns to the player and follows him until it is
// within 8 of him.
TEST_F(HeldTest, ACalledCreatureTurnsToThePlayerAndFollowsHimUp) {
    EnterWith({});
    for (int n = 0; n < 60; ++n) Pass();
    TaskWork* p = Player();
    const Vec3 at{p->position.x + 20.0f * kvCos(p->rotation.y), p->position.y, p->position.z + 20.0f * kvSin(p->rotation.y)};
    Task* c = Standing(at);
    for (int n = 0; n < 10; ++n) Pass();
    AL_SetBehavior(c, AL_BehaviorComeToPlayer);
    bool followed = false;
    uint32_t facing = 65536;
    int frames = 0;
    for (; frames < 2000; ++frames) {
        Pass();
        const MopiBehavior now = AL_GetCurrentBehavior(c);
        if (now == AL_BehaviorFollowPlayer) {
            followed = true;
            facing = std::min(facing, AngleAbsDiff(c->work->rotation.y, AL_YawToward(c->work->position, p->position)));
        }
        if (followed && now != AL_BehaviorFollowPlayer && now != AL_BehaviorFollowRest) break;
    }
    ASSERT_TRUE(followed);
    EXPECT_LT(frames, 2000);
    EXPECT_LT(facing, 1024u);
    EXPECT_LT(AL_GetPlayerDistanceSq(c, 0), 100.0f);
}

} // namespace

namespace {

// How far below the middle of the picture the garden camera shows the point
// at his feet, in pixels of a 640 by 480 picture under the game's default
// view angle; past 240 his feet and the ground about him are out of it.
float FeetBelowMiddle(const TaskWork* player) {
    const GardenCameraWork* c = AL_GetGardenCameraWork();
    const Vec3 eye = c->position;
    Vec3 f{c->target.x - eye.x, c->target.y - eye.y, c->target.z - eye.z};
    const float fl = std::sqrt(f.x * f.x + f.y * f.y + f.z * f.z);
    f = {f.x / fl, f.y / fl, f.z / fl};
    // The picture's up: the world's up with the view direction taken out.
    Vec3 up{-f.y * f.x, 1.0f - f.y * f.y, -f.y * f.z};
    const float ul = std::sqrt(up.x * up.x + up.y * up.y + up.z * up.z);
    up = {up.x / ul, up.y / ul, up.z / ul};
    const Vec3 v{player->position.x - eye.x, player->position.y - eye.y, player->position.z - eye.z};
    const float ahead = v.x * f.x + v.y * f.y + v.z * f.z;
    const float above = v.x * up.x + v.y * up.y + v.z * up.z;
    const float scale = 320.0f / std::tan(static_cast<float>(kDefaultPerspective) * 3.14159265f / 65536.0f);
    return -above / ahead * scale;
}

// What he holds through a pad goes with him: the next garden is built with
// it in his hands, its garden record moved there, and the garden he left
// no longer places it. Carrying it, the camera aims up toward it, yet his
// feet and the ground he stands on stay in the picture, in either garden.
TEST_F(HeldTest, ACreatureOrEggHeldThroughAStageChangeArrivesInHisHands) {
    for (const uint8_t type : {uint8_t{2}, uint8_t{1}}) {
        SCOPED_TRACE(type == 2 ? "a child" : "an egg");
        EnterWith({});
        for (int n = 0; n < 60; ++n) Pass();
        MopiSaveRecord* record = AL_AllocMopiSaveRecord();
        ASSERT_NE(record, nullptr);
        record->type = type;
        record->away = -1;
        record->garden = kStageGarden1;
        TaskWork* p = Player();
        const Vec3 at{p->position.x + 4.0f * kvCos(p->rotation.y), p->position.y,
                      p->position.z + 4.0f * kvSin(p->rotation.y)};
        Task* held = CreateMopi(record, 0, nullptr, &at, 0);
        ASSERT_NE(held, nullptr);
        if (type == 2) {
            ASSERT_TRUE(Lift(held));
        } else {
            for (int n = 0; n < 10; ++n) Pass();
            for (int n = 0; n < 120 && GetPlayerWork(0)->heldObject != held; ++n) Pass(0, n % 2 ? kGrabButton : 0);
        }
        ASSERT_EQ(GetPlayerWork(0)->heldObject, held);
        for (int n = 0; n < 120; ++n) Pass();
        EXPECT_LT(FeetBelowMiddle(Player()), 240.0f) << "in the first garden the camera looks over the ground";
        EXPECT_GT(AL_GetGardenCameraWork()->target.y, Player()->position.y + AL_GetGardenCameraWork()->eyeHeight)
            << "the camera does not aim up toward what he holds";

        AL_ChangeStage(kStageGarden2);
        for (int n = 0; n < 5 && LevelChangeKind != LevelChange::PauseRestart; ++n) Pass();
        ASSERT_EQ(LevelChangeKind, LevelChange::PauseRestart);
        DestroyTasksExceptTop();
        StartGardenLevel();
        for (int n = 0; n < 10; ++n) Pass();
        ASSERT_EQ(AL_GetCurrentStage(), kStageGarden2);
        EXPECT_EQ(record->garden, kStageGarden2);
        EXPECT_EQ(AL_GetCarriedRecord(), nullptr);
        Task* now = GetPlayerWork(0)->heldObject;
        ASSERT_NE(now, nullptr) << "his hands are empty in the second garden";
        EXPECT_EQ(AL_GetWorldKind(now), type == 2 ? kWorldKindCreature : kWorldKindEgg);
        EXPECT_EQ(AL_GetWorldEntryCount(type == 2 ? kWorldKindCreature : kWorldKindEgg), 1);
        if (type == 2) {
            EXPECT_EQ(AL_GetMopiRecord(now), record);
            EXPECT_TRUE(AL_IsHeldBehavior(AL_GetCurrentBehavior(now)));
        } else {
            EXPECT_EQ(AL_GetEggWork(now)->record, record);
        }
        EXPECT_EQ(AL_CountMopiInStage(kStageGarden1), 0);
        for (int n = 0; n < 120; ++n) Pass();
        EXPECT_LT(FeetBelowMiddle(Player()), 240.0f) << "in the second garden the camera looks over the ground";
        DestroyAllTasks();
        MopiMainEpilog();
        ResetCollisionLists();
    }
}

} // namespace

namespace {

// A hat he brings to a creature is taken out of his hands; the creature puts
// it on only once it has learnt to wear hats (action flag 16, or animal flag
// 13 from an animal it met) and wears none yet; else it drops it again.
class HatTest : public HeldTest {
protected:
    static uint32_t ActionFlags, AnimalFlags;
    // The file's first creature is away from the garden, as one lent to the
    // machine is, with what it has learnt; no fruit or hat lies about.
    static void AwayWithItsLearning(MopiSaveFile& f) {
        for (SavedItemEntry& e : f.fruit) e = SavedItemEntry{-1, -1, 0, 0, 0, 0, 0};
        for (SavedItemEntry& e : f.hats) e = SavedItemEntry{-1, -1, 0, 0, 0, 0, 0};
        f.records[0].oldAnimalFlags = ActionFlags;
        f.records[0].animalFlags = AnimalFlags;
    }
};
uint32_t HatTest::ActionFlags = 0;
uint32_t HatTest::AnimalFlags = 0;

TEST_F(HatTest, ACreatureWearsAHatHeBringsItOnlyOnceItHasLearntHow) {
    struct Case {
        const char* what;
        uint32_t actions, animals;
        uint8_t wearing;
        bool wears;
    };
    const Case cases[] = {
        {"nothing learnt", 0, 0, 0, false},
        {"action flag 16", 1u << 16, 0, 0, true},
        {"animal flag 13", 0, 1u << 13, 0, true},
        {"action flag 16, hat 3 on already", 1u << 16, 0, 3, false},
        {"the flags beside them", (1u << 15) | (1u << 17), (1u << 12) | (1u << 14), 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ActionFlags = k.actions;
        AnimalFlags = k.animals;
        collisionsRun_ = false;
        CreatureTest::EnterWith({{2, 1, {0, 0, 0}, 0.0f, 0, k.wearing}}, AwayWithItsLearning);
        MopiSaveFile& f = *AL_GetSaveBuffer();
        ASSERT_TRUE(Creatures().empty());
        for (int n = 0; n < 60; ++n) Pass();
        // An egg's shell hat lies before him, and he lifts it.
        TaskWork* p = Player();
        const Vec3 ahead = PlayerYaw(p->rotation.y).Direction();
        const auto shell = static_cast<int16_t>(16 + f.records[0].creationCode);
        SavedItemEntry* slot = AL_FindFreeSavedItemSlot(kWorldHat);
        ASSERT_NE(slot, nullptr);
        const Vec3 lying{p->position.x + 4.0f * ahead.x, p->position.y + 1.0f, p->position.z + 4.0f * ahead.z};
        Task* hat = AL_CreateItemKind9(shell, &lying, 0, nullptr, slot);
        ASSERT_NE(hat, nullptr);
        for (int n = 0; n < 30; ++n) Pass();
        for (int n = 0; n < 120 && GetPlayerWork(0)->heldObject != hat; ++n) Pass(0, n % 2 ? kGrabButton : 0);
        ASSERT_EQ(GetPlayerWork(0)->heldObject, hat);
        for (int n = 0; n < 30; ++n) Pass();
        // The creature comes back out before him, into the hat he holds.
        const Vec3 at{p->position.x + 6.0f * ahead.x, p->position.y, p->position.z + 6.0f * ahead.z};
        Task* child = CreateMopi(&f.records[0], 0, nullptr, &at, 0);
        ASSERT_NE(child, nullptr);
        bool held = false, dropped = false;
        int frames = 0;
        for (; frames < 1500; ++frames) {
            Pass();
            const MopiBehavior now = AL_GetCurrentBehavior(child);
            held |= now == AL_BehaviorHoldHat;
            dropped |= now == AL_BehaviorDropHat;
            if (f.records[0].wornHat != k.wearing || (dropped && now != AL_BehaviorDropHat)) break;
        }
        Pass();
        EXPECT_TRUE(held) << "it never took the hat out of his hands";
        EXPECT_LT(frames, 1500);
        EXPECT_EQ(dropped, !k.wears);
        EXPECT_EQ(GetPlayerWork(0)->heldObject, nullptr);
        const int hats = AL_GetWorldEntryCount(kWorldKindHat);
        if (k.wears) {
            // On its head now: the hat and its entry in the file are gone.
            EXPECT_EQ(f.records[0].wornHat, shell);
            EXPECT_EQ(hats, 0);
            EXPECT_EQ(slot->kind, -1);
        } else {
            EXPECT_EQ(f.records[0].wornHat, k.wearing);
            ASSERT_EQ(hats, 1);
            EXPECT_EQ(AL_GetItemKind(AL_GetWorldEntry(kWorldKindHat, 0)), shell);
            EXPECT_EQ(slot->kind, shell);
        }
        DestroyAllTasks();
        MopiMainEpilog();
        ResetCollisionLists();
    }
    ActionFlags = AnimalFlags = 0;
}

} // namespace

namespace {

// Thrown against a wall, a creature loses the hat it wears, a bought one
// (1-15) or an egg's shell (16 up): the hat falls where a hat slot of the
// garden's list is free, and its head is bare.
class WornHatTest : public HeldTest {
protected:
    // No hat lies about in the file.
    static void NoHatsAbout(MopiSaveFile& f) {
        for (SavedItemEntry& e : f.hats) e = SavedItemEntry{-1, -1, 0, 0, 0, 0, 0};
    }
    // The first garden's land here has no wall in his reach: a floor about
    // him and a wall across +x, 20 ahead of where he stands, made current as
    // a stage makes its land current.
    static void WallAhead(Vec3 at) {
        static QuadModelStore store;
        static std::vector<LandEntry> entries;
        static LandTable table{};
        entries.clear();
        store.AddLand(entries, store.Grid({at.x - 100, at.y, at.z - 100}, {200, 0, 0}, {0, 0, 200}, 4, 4, 0, 0),
                      kLandSolid);
        store.AddLand(entries, store.Grid({at.x + 20, at.y - 10, at.z - 100}, {0, 60, 0}, {0, 0, 200}, 2, 4, 0, 0),
                      kLandSolid);
        table.entryCount = static_cast<int16_t>(entries.size());
        table.distance = 3000.0f;
        table.entries = entries.data();
        SetCurrentLandTable(&table);
        SetGroundCacheDirty();
    }
};

TEST_F(WornHatTest, ThrownAgainstAWallItLosesTheHatItWears) {
    struct Case {
        const char* what;
        uint8_t hat;
    };
    for (const Case& k : {Case{"a bought hat", 3}, Case{"a bought hat, the last", 15}, Case{"an egg's shell", 16 + 20},
                          Case{"the last egg's shell", kHatInfoCount - 1}}) {
        SCOPED_TRACE(k.what);
        collisionsRun_ = false;
        CreatureTest::EnterWith({{2, 1, {0, 0, 0}, 0.0f, 0, k.hat}}, NoHatsAbout);
        MopiSaveFile& f = *AL_GetSaveBuffer();
        for (int n = 0; n < 60; ++n) Pass();
        // The creature comes back out before him, wearing its hat, and he
        // lifts it.
        TaskWork* p = Player();
        const Vec3 ahead = PlayerYaw(p->rotation.y).Direction();
        const Vec3 at{p->position.x + 4.0f * ahead.x, p->position.y, p->position.z + 4.0f * ahead.z};
        Task* child = CreateMopi(&f.records[0], 0, nullptr, &at, 0);
        ASSERT_NE(child, nullptr);
        ASSERT_EQ(static_cast<int>(f.records[0].wornHat), k.hat);
        ASSERT_TRUE(Lift(child));
        // He turns toward the wall with it and lets go.
        WallAhead(p->position);
        for (int n = 0; n < 30; ++n) Pass(0, 0, 0, 0.8f);
        ASSERT_TRUE(AL_IsHeldBehavior(AL_GetCurrentBehavior(child)));
        EXPECT_EQ(static_cast<int>(f.records[0].wornHat), k.hat);
        EXPECT_EQ(AL_GetWorldEntryCount(kWorldKindHat), 0);
        ReleasePlayerHeldObject(0);
        Pass(0, 0, 0, 0.8f);
        ASSERT_EQ(AL_GetCurrentBehavior(child), AL_BehaviorThrown);
        bool touched = false;
        for (int n = 0; n < 120 && AL_GetCurrentBehavior(child) == AL_BehaviorThrown; ++n) {
            Pass();
            touched |= (AL_GetMoveWork(child)->state & kMoveTouchingWall) != 0;
        }
        EXPECT_TRUE(touched) << "it never met the wall";
        EXPECT_EQ(static_cast<int>(f.records[0].wornHat), 0) << "the hat stayed on its head";
        EXPECT_EQ(AL_GetWorldEntryCount(kWorldKindHat), 1);
        if (AL_GetWorldEntryCount(kWorldKindHat) == 1)
            EXPECT_EQ(AL_GetItemKind(AL_GetWorldEntry(kWorldKindHat, 0)), k.hat);
        const int listed = static_cast<int>(std::count_if(std::begin(f.hats), std::end(f.hats),
                                                          [&](const SavedItemEntry& e) { return e.kind == k.hat; }));
        EXPECT_EQ(listed, 1);
        SetCurrentLandTable(AL_GetStageLand(kStageGarden1));
        DestroyAllTasks();
        MopiMainEpilog();
        ResetCollisionLists();
    }
}

} // namespace
