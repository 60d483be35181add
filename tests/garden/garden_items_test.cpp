// Fruit and hats in the first garden: their info records, how the garden
// makes them from its file, how they come to rest, how a creature carries
// one before its hands and eats a fruit bite by bite.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/bind/character_tables.h"
#include "core/input/game_input.h"
#include "core/math/angles.h"
#include "creature_fixture.h"
#include "garden/core/save_file.h"
#include "garden/creature/emotions.h"
#include "garden/creature/mopi_record.h"
#include "garden/items/fruit_hats.h"
#include "garden/creature/genes.h"
#include "garden/items/eggs.h"
#include "garden/items/fruit_trees.h"
#include "garden/creature/movement.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/player_input.h"
#include "player/player_slots.h"
#include "objects/object_movement.h"
#include "garden/items/item_table.h"

namespace {

TEST(GardenItemTable, EachKindHasItsRecordAndNothingOutsideTheTables) {
    struct Case {
        int8_t category, index;
        bool exists;
        uint32_t price, sell;
        uint16_t emblems;
        int16_t name, description;
    };
    const Case cases[] = {
        {1, 0, true, 0, 0, 999, 2, 30},          {1, 20, true, 0, 0, 999, 2, 33},
        {1, 40, true, 20000, 0, 999, 25, 32},    {1, 68, true, 0, 0, 999, 2, 35},
        {1, 69, false, 0, 0, 0, 0, 0},                          {3, 10, true, 300, 80, 0, 36, 44},
        {3, 21, true, 300, 50, 0, 0, 1},         {3, 24, true, 0, 10, 999, -1, -1},
        {3, 25, false, 0, 0, 0, 0, 0},                          {9, 0, true, 0, 0, 999, -1, -1},
        {9, 14, true, 20000, 5000, 72, 56, 67},  {9, 61, true, 0, 5000, 999, 78, 78},
        {9, 84, true, 0, 50, 999, 78, 78},       {9, 85, false, 0, 0, 0, 0, 0},
        {2, 0, false, 0, 0, 0, 0, 0},            {0, 0, false, 0, 0, 0, 0, 0},
        {10, 0, false, 0, 0, 0, 0, 0},           {11, 0, false, 0, 0, 0, 0, 0},
        {-1, 0, false, 0, 0, 0, 0, 0},           {3, -1, false, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const ItemInfo* info = AL_GetItemInfo({c.category, c.index});
        ASSERT_EQ(info != nullptr, c.exists) << int(c.category) << "/" << int(c.index);
        if (info == nullptr) continue;
        EXPECT_EQ(info->price, c.price) << int(c.category) << "/" << int(c.index);
        EXPECT_EQ(info->sellPrice, c.sell) << int(c.category) << "/" << int(c.index);
        EXPECT_EQ(info->emblemsRequired, c.emblems) << int(c.category) << "/" << int(c.index);
        EXPECT_EQ(info->nameMessage, c.name) << int(c.category) << "/" << int(c.index);
        EXPECT_EQ(info->descriptionMessage, c.description) << int(c.category) << "/" << int(c.index);
    }
}

class ItemTest : public CreatureTest {
protected:
    static void Lay(SavedItemEntry& e, int16_t kind, uint16_t bites, Vec3 at) {
        e = SavedItemEntry{kind, kStageGarden1, bites, 0, at.x, at.y, at.z};
    }
    static std::vector<Task*> Of(int32_t kind) {
        std::vector<Task*> out;
        for (int n = 0; n < AL_GetWorldEntryCount(kind); ++n) out.push_back(AL_GetWorldEntry(kind, n));
        return out;
    }
    // The file holds three fruit of the first garden (one eaten to the
    // core), one of the second, and a hat.
    static void ThreeFruitAndAHat(MopiSaveFile& f) {
        for (SavedItemEntry& e : f.fruit) e = SavedItemEntry{-1, -1, 0, 0, 0, 0, 0};
        for (SavedItemEntry& e : f.hats) e = SavedItemEntry{-1, -1, 0, 0, 0, 0, 0};
        Lay(f.fruit[0], 10, 4, {10, 5, 10});
        Lay(f.fruit[1], 7, 2, {-10, 5, 10});
        Lay(f.fruit[2], 5, 0, {0, 5, -10});
        Lay(f.fruit[3], 6, 3, {0, 5, 20});
        f.fruit[3].garden = kStageGarden1 + 1;
        Lay(f.hats[0], 3, 0, {20, 5, 0});
    }

    // A creature's side of carrying and eating, as its behaviour runs it:
    // each frame it places what it holds before its hands and, while
    // `eating`, asks it for a bite; what it hears back is kept.
    static bool Holding;
    static bool Eating;
    static std::vector<uint16_t> Heard;
    static int32_t CarryAndEat(Task* c) {
        if (Holding) AL_SetHoldPoint(c);
        if (Eating) AL_SendWorldCommand(c, kCommandEating);
        if (const uint16_t word = AL_TakeWorldCommand(c)) Heard.push_back(word);
        return kBehaviorContinue;
    }
};
bool ItemTest::Holding = false;
bool ItemTest::Eating = false;
std::vector<uint16_t> ItemTest::Heard;

TEST_F(ItemTest, TheGardenLaysItsFruitAndHatsFromItsFileAndTheyComeToRest) {
    EnterWith({}, ThreeFruitAndAHat);
    MopiSaveFile& f = *AL_GetSaveBuffer();
    const std::vector<Task*> fruit = Of(kWorldKindFruit);
    ASSERT_EQ(fruit.size(), 2u);   // the core is gone, the second garden's waits there
    EXPECT_EQ(AL_GetItemKind(fruit[0]), 10);
    EXPECT_EQ(AL_GetItemWork(fruit[0])->bites, 4);
    EXPECT_EQ(AL_GetItemKind(fruit[1]), 7);
    EXPECT_EQ(AL_GetItemWork(fruit[1])->bites, 2);
    EXPECT_EQ(f.fruit[2].kind, -1);                 // freed
    EXPECT_EQ(f.fruit[3].garden, kStageGarden1 + 1); // untouched
    const std::vector<Task*> hats = Of(kWorldKindHat);
    ASSERT_EQ(hats.size(), 1u);
    EXPECT_EQ(AL_GetItemKind(hats[0]), 3);
    // Dropped 5 above the floor, each falls in and settles.
    for (int n = 0; n < 240; ++n) Frame();
    for (Task* t : {fruit[0], fruit[1], hats[0]}) {
        EXPECT_EQ(AL_GetItemWork(t)->state, kItemAtRest) << AL_GetItemKind(t);
        EXPECT_LT(t->work->position.y, 1.0f) << AL_GetItemKind(t);
    }
    // A fruit made on a free entry is whole, and the entry holds it.
    SavedItemEntry* free = AL_FindFreeSavedItemSlot(kWorldFruit);
    ASSERT_NE(free, nullptr);
    const Vec3 at{30, 2, 30};
    Task* dropped = AL_CreateItemKind3(24, &at, 0, nullptr, free);
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(free->kind, 24);
    EXPECT_EQ(free->bites, 4);
    EXPECT_EQ(AL_GetItemWork(dropped)->bites, 4);
}

TEST_F(ItemTest, ACreatureCarriesAFruitOnlyWhileItRenewsItsHoldPoint) {
    EnterWith({{2, -1, {0, 0, 0}, 0}}, ThreeFruitAndAHat);
    Task* child = Creatures().at(0);
    Task* fruit = Of(kWorldKindFruit).at(0);
    for (int n = 0; n < 120; ++n) Frame();
    Holding = true;
    Eating = false;
    AL_SetBehavior(child, CarryAndEat);
    AL_GrabItem(child, fruit);
    Frame();
    Frame();
    EXPECT_EQ(AL_GetItemWork(fruit)->state, kItemWithCreature);
    // It is drawn toward the point before the hands.
    for (int n = 0; n < 30; ++n) Frame();
    const MopiWork* w = AL_GetMopiWork(child);
    const Vec3 hands{(w->points.hands[0].x + w->points.hands[1].x) * 0.5f, 0, (w->points.hands[0].z + w->points.hands[1].z) * 0.5f};
    const float ahead = std::hypot(fruit->work->position.x - hands.x, fruit->work->position.z - hands.z);
    EXPECT_NEAR(ahead, std::sqrt(0.25f * std::pow(std::hypot(w->points.hands[0].x - w->points.hands[1].x,
                                                             w->points.hands[0].z - w->points.hands[1].z), 2.0f) +
                                 4.0f),
                0.3f);
    // A frame without renewing it: the fruit is let go the next.
    Holding = false;
    Frame();
    Frame();
    EXPECT_EQ(AL_GetItemWork(fruit)->state, kItemMoving);
}

TEST_F(ItemTest, TheFourthBiteEndsTheFruitAndItsLastBiteFillsBreed) {
    EnterWith({{2, -1, {0, 0, 0}, 0}}, ThreeFruitAndAHat);
    MopiSaveFile& f = *AL_GetSaveBuffer();
    Task* child = Creatures().at(0);
    Task* fruit = Of(kWorldKindFruit).at(0);
    ASSERT_EQ(AL_GetItemKind(fruit), 10);
    SavedItemEntry* entry = AL_GetEntryPointer8(fruit);
    ASSERT_EQ(entry, &f.fruit[0]);
    MopiRecord* r = AL_GetMopiRecord(child);
    for (int n = 0; n < 120; ++n) Frame();   // it has fallen in and lies still
    const float growth = r->bodyValues[6];
    Holding = Eating = true;
    Heard.clear();
    AL_SetBehavior(child, CarryAndEat);
    AL_GrabItem(child, fruit);
    // A bite every 181 frames of asking: three, then the fourth ends it.
    int frames = 0;
    std::vector<int32_t> bites;
    while (frames < 1000 && AL_GetWorldEntryCount(kWorldKindFruit) == 2) {
        const int32_t before = AL_GetItemWork(fruit)->bites;
        Frame();
        ++frames;
        if (AL_GetWorldEntryCount(kWorldKindFruit) == 2 && AL_GetItemWork(fruit)->bites != before)
            bites.push_back(AL_GetItemWork(fruit)->bites);
    }
    // The last bite frees it: its entry is gone from the garden a frame on.
    EXPECT_EQ(bites, (std::vector<int32_t>{3, 2, 1, 0}));
    EXPECT_GE(frames, 4 * 181);
    EXPECT_LE(frames, 4 * 181 + 4);
    EXPECT_EQ(entry->kind, -1);   // its saved entry freed
    EXPECT_EQ(Heard, (std::vector<uint16_t>{kCommandEaten}));
    EXPECT_EQ(AL_GetEmotion(child, kNeedBreed), 10000);
    // A child grows 0.005 a bite.
    EXPECT_NEAR(r->bodyValues[6] - growth, 4 * 0.005f, 1e-5f);
}

} // namespace

namespace {

class TreeTest : public ItemTest {
protected:
    // Tree 0 of the first garden: grown (state 3) with a life of 6000, its
    // water byte and three fruit sizes; the other four places empty.
    static uint8_t WaterByte;
    static int8_t Sizes[3];
    static void GrownTree(MopiSaveFile& f) {
        for (SavedItemEntry& e : f.fruit) e = SavedItemEntry{-1, -1, 0, 0, 0, 0, 0};
        for (SavedItemEntry& e : f.hats) e = SavedItemEntry{-1, -1, 0, 0, 0, 0, 0};
        f.trees[0] = GardenTreeRecord{1, kTreeGrown, 60, WaterByte, {Sizes[0], Sizes[1], Sizes[2]}, 0x7F};
    }
    // A frame as the main loop runs it, with the pad as given; the visit's
    // own frames run no collision pass, so what they listed is dropped first.
    static constexpr uint32_t kGrabButton = 0x0002;
    void Pass(uint32_t held = 0, uint32_t pressed = 0, int32_t stickYaw = 0, float stick = 0.0f) {
        SetPad(held, pressed, stickYaw, stick);
        Touching();
    }
    static Task* FirstTree() {
        for (Task* t : Of(kWorldKindTree))
            if (AL_GetTreeWork(t)->saved == &AL_GetSaveBuffer()->trees[0]) return t;
        return nullptr;
    }
};
uint8_t TreeTest::WaterByte = 100;
int8_t TreeTest::Sizes[3] = {10, -15, 45};

TEST_F(TreeTest, AGrownTreeDrinksAgesAndKeepsItsEntry) {
    WaterByte = 100;
    EnterWith({}, GrownTree);
    EXPECT_EQ(AL_GetWorldEntryCount(kWorldKindTree), 5);
    Task* tree = FirstTree();
    ASSERT_NE(tree, nullptr);
    GardenTreeWork* w = AL_GetTreeWork(tree);
    EXPECT_EQ(w->water, 10000);
    EXPECT_EQ(w->life, 6000);
    EXPECT_EQ(tree->work->rotation.y, 0x7000);   // the low nibble of the yaw byte is not read
    // Dropped just before the save (-15 fiftieths): it grows from -0.3, the
    // first frames 0.08 a frame toward its target of 0.
    EXPECT_GT(w->fruit[1].size, -0.3f);
    EXPECT_LT(w->fruit[1].size, -0.2f);
    EXPECT_NEAR(std::fmod(w->fruit[1].size + 0.3f, 0.08f), 0.0f, 1e-3f);
    // Every 102 frames: 14 water and 1 life (well watered).
    int frames = 0;
    while (w->water == 10000 && frames < 200) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(w->water, 9986);
    EXPECT_EQ(w->life, 5999);
    int next = 0;
    while (w->water == 9986 && next < 200) {
        Frame();
        ++next;
    }
    EXPECT_EQ(next, 102);
    EXPECT_EQ(w->water, 9972);
    // The entry is written every frame: water by hundreds, the yaw's high
    // nibble, the life by hundreds, the sizes by fiftieths.
    const GardenTreeRecord& r = AL_GetSaveBuffer()->trees[0];
    EXPECT_EQ(r.water, 99);
    EXPECT_EQ(r.yawNibble, 0x70);
    EXPECT_EQ(r.growth, 59);
    EXPECT_EQ(r.state, kTreeGrown);
    EXPECT_EQ(r.fruitSize[2], static_cast<int8_t>(std::lround(w->fruit[2].size * 50.0f)));
    // Read back, 99 is 9900.
    GardenTreeRecord copy = r;
    Task* again = AL_CreateItemKind5(&tree->work->position, &copy);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(AL_GetTreeWork(again)->water, 9900);
}

// Ripe fruit on a tree keeps its size from visit to visit: two stays in
// the garden, each reading the entry and writing it back, leave 60, 70
// and 80 fiftieths as they were.
TEST_F(TreeTest, RipeFruitSizesSurviveTwoStays) {
    WaterByte = 100;
    const int8_t before[3] = {Sizes[0], Sizes[1], Sizes[2]};
    Sizes[0] = 60, Sizes[1] = 70, Sizes[2] = 80;
    // The second garden holds fruit enough that no tree fruit grows: the
    // sizes change only through their entry.
    EnterWith({}, [](MopiSaveFile& f) {
        GrownTree(f);
        for (int i = 0; i < 32; ++i) f.fruit[i] = SavedItemEntry{5, kStageGarden2, 2, 0, 0, 0, 0};
    });
    for (int stay = 0; stay < 2; ++stay) {
        for (int n = 0; n < 5; ++n) Frame();
        AL_ChangeStage(kStageGarden1);
        RunAllTasks();
        ASSERT_EQ(LevelChangeKind, LevelChange::PauseRestart);
        DestroyTasksExceptTop();
        StartGardenLevel();
        ASSERT_NE(FirstTree(), nullptr);
    }
    for (int n = 0; n < 5; ++n) Frame();
    const GardenTreeRecord& r = AL_GetSaveBuffer()->trees[0];
    EXPECT_EQ(r.fruitSize[0], 60);
    EXPECT_EQ(r.fruitSize[1], 70);
    EXPECT_EQ(r.fruitSize[2], 80);
    for (int k = 0; k < 3; ++k) Sizes[k] = before[k];
}

TEST_F(TreeTest, TooMuchWaterReadsAsFullAndLowWaterMakesItThirsty) {
    struct Case {
        uint8_t byte;
        int32_t loaded;
        bool thirstyAfterAPeriod;
    };
    // A byte of 112 would be 11200: more than a full tree holds.
    for (const Case& c : {Case{112, 10000, false}, Case{60, 6000, true}, Case{61, 6100, false}}) {
        WaterByte = c.byte;
        EnterWith({}, GrownTree);
        GardenTreeWork* w = AL_GetTreeWork(FirstTree());
        EXPECT_EQ(w->water, c.loaded) << int(c.byte);
        for (int n = 0; n < 110; ++n) Frame();
        EXPECT_EQ(w->thirsty != 0, c.thirstyAfterAPeriod) << int(c.byte);
        const CollisionEntry* target = GetCollisionEntry(&w->head, 4);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ((target->flags & kEntryDisabled) == 0, c.thirstyAfterAPeriod) << int(c.byte);
        DestroyAllTasks();
        MopiMainEpilog();
    }
    WaterByte = 100;
}

TEST_F(TreeTest, FruitGrowsOnlyWhileTheGardenHasRoomForIt) {
    WaterByte = 100;
    struct Case {
        const char* what;
        int lying;        // fruit lying in the garden
        int savedElsewhere;  // fruit saved for the other gardens
        bool grows;
    };
    const Case cases[] = {
        {"an empty garden", 0, 0, true},
        {"nine lying", 9, 0, true},
        {"ten lying", 10, 0, false},
        {"ten saved elsewhere", 0, 10, true},
        {"34 saved with the tree's one ripe", 0, 33, true},
        {"35 saved with the tree's one ripe", 0, 34, false},
    };
    for (const Case& c : cases) {
        EnterWith({}, GrownTree);
        MopiSaveFile& f = *AL_GetSaveBuffer();
        for (int i = 0; i < c.savedElsewhere; ++i) Lay(f.fruit[i], 7, 4, {0, 0, 0}), f.fruit[i].garden = 6;
        for (int i = 0; i < c.lying; ++i) {
            const Vec3 at{static_cast<float>(10 * i), 5, -40};
            AL_CreateItemKind3(7, &at, 0, nullptr, nullptr);
        }
        GardenTreeWork* w = AL_GetTreeWork(FirstTree());
        const float before = w->fruit[0].size;   // 0.2: young
        for (int n = 0; n < 50; ++n) Frame();
        if (c.grows) {
            EXPECT_NEAR(w->fruit[0].size - before, 50 * 0.000012f, 1e-6f) << c.what;
        } else {
            EXPECT_EQ(w->fruit[0].size, before) << c.what;
        }
        DestroyAllTasks();
        MopiMainEpilog();
    }
}

// He pushes a grown tree from each of four sides: gripping it, the tree is
// a block to push to him, and holding the stick toward it he pushes it. His
// push step hands the tree each pass's push, rising and falling over each
// shove of his push motion (every row of his motion table plays one motion
// of 40 frames, bound and linked as the start-up binder binds and links his
// library's); the tree sways and leans with it, and the shakes bring its
// ripe fruit down, tossed along the line of his push (or back against it,
// as a shaken branch throws).
class TreePushTest : public TreeTest {
protected:
    ObjectNode body{};
    MotionKeyEntry keys[2] = {{.list = nullptr}, {.count = 0}};
    Motion shove{keys, 40, kKeyPosition, 1};
    Action pushing{&body, &shove};
    MotionTableEntry unbound[std::size(ZibexMotionTable)];   // the rows as they were
    void SetUp() override {
        TreeTest::SetUp();
        body.scale = {1, 1, 1};
        std::copy(std::begin(ZibexMotionTable), std::end(ZibexMotionTable), std::begin(unbound));
        for (MotionTableEntry& row : ZibexMotionTable) row.action = &pushing, row.nodeNumber = 1;
        LinkCharacterMotionTables();
    }
    void TearDown() override {
        std::copy(std::begin(unbound), std::end(unbound), std::begin(ZibexMotionTable));
        TreeTest::TearDown();
    }
};

TEST_F(TreePushTest, PushedFromAnySideATreeSwaysAndDropsARipeFruitAlongThePush) {
    WaterByte = 100;
    const int8_t before[3] = {Sizes[0], Sizes[1], Sizes[2]};
    Sizes[0] = 60, Sizes[1] = 70, Sizes[2] = 80;
    constexpr uint32_t kPushable = 0x800;
    for (int32_t side : {0, 0x4000, 0x8000, 0xC000}) {
        SCOPED_TRACE(side);
        EnterWith({}, GrownTree);
        Task* tree = FirstTree();
        ASSERT_NE(tree, nullptr);
        for (int n = 0; n < 30; ++n) Pass();
        // He stands on the floor beside the trunk, on the given side of it,
        // facing it, and grips it.
        const Vec3 trunk = tree->work->position;
        const Vec3 out = PlayerYaw(side).Direction();
        TaskWork* p = PlayerTasks[0]->work;
        p->position = {trunk.x + 11.0f * out.x, 0.0f, trunk.z + 11.0f * out.z};
        const PlayerYaw toward = PlayerYaw(side).Reversed();
        p->rotation.y = toward.Units();
        for (int n = 0; n < 10; ++n) Pass(0, 0, toward.Units(), 0.5f);
        Pass(kGrabButton, kGrabButton, toward.Units(), 1.0f);
        EXPECT_NE(GetObjectSurfaceClass(p) & kPushable, 0u) << "the tree is no block to push to him";
        const size_t lying = Of(kWorldKindFruit).size();
        GardenTreeWork* w = AL_GetTreeWork(tree);
        float mostSway = 0.0f;
        int32_t mostTilt = 0;
        Task* dropped = nullptr;
        const Vec3 push = toward.Direction();
        for (int n = 0; n < 1600 && dropped == nullptr; ++n) {
            Pass(kGrabButton, 0, toward.Units(), 1.0f);
            mostSway = std::max(mostSway, w->swayAmplitudeA);
            mostTilt = std::max(mostTilt, w->tilt);
            const std::vector<Task*> now = Of(kWorldKindFruit);
            if (now.size() > lying) dropped = now.back();
        }
        Pass();   // his hands off the tree again
        ASSERT_NE(dropped, nullptr) << "no fruit fell; the most sway " << mostSway;
        EXPECT_GT(mostSway, 0.5f);
        EXPECT_GT(mostTilt, 0);
        EXPECT_EQ(AL_GetItemWork(dropped)->kind, kFruitOfTheTree);
        // The fruit leaves along the push's line, one way or the other, at
        // 0.03 give or take 0.005 each way.
        const GardenMoveWork* m = AL_GetMoveWork(dropped);
        const float along = m->velocity.x * push.x + m->velocity.z * push.z;
        const float across = m->velocity.x * push.z - m->velocity.z * push.x;
        EXPECT_GT(std::fabs(along), 0.02f);
        EXPECT_LT(std::fabs(across), 0.0075f);
        DestroyAllTasks();
        MopiMainEpilog();
        ResetCollisionLists();
    }
    for (int k = 0; k < 3; ++k) Sizes[k] = before[k];
}

} // namespace

namespace {

class EggTest : public ItemTest {
protected:
    static int RunUntil(Task* egg, int8_t state, int limit) {
        int n = 0;
        while (AL_GetEggWork(egg)->state != state && n < limit) {
            Frame();
            ++n;
        }
        return n;
    }
};

TEST_F(EggTest, AnEggLeftAloneHatchesAfterItsTimeIntoAChildOnItsRecord) {
    // The first garden's egg record of the file lies at a start point.
    EnterWith({{1, 0, {0, 0, 0}, 0}});
    MopiSaveFile& f = *AL_GetSaveBuffer();
    ASSERT_EQ(AL_GetWorldEntryCount(kWorldKindEgg), 1);
    Task* egg = AL_GetWorldEntry(kWorldKindEgg, 0);
    GardenEggWork* w = AL_GetEggWork(egg);
    EXPECT_EQ(w->record, static_cast<MopiRecord*>(&f.records[0]));
    EXPECT_EQ(w->recordOwned, 0u);
    EXPECT_EQ(f.records[0].type, 1);
    EXPECT_EQ(f.records[0].gene.expressed, 1);   // set up as its creature will be
    // It settles, then waits out its time: 100 to 189 seconds.
    RunUntil(egg, kEggWaiting, 600);
    ASSERT_EQ(w->state, kEggWaiting);
    const int32_t timer = w->egg.hatchTimer;
    EXPECT_GE(timer, 6000);
    EXPECT_LE(timer, 11340);
    const int waited = RunUntil(egg, kEggWobbling, 12000);
    EXPECT_NEAR(waited, timer + 2, 2);
    EXPECT_EQ(Creatures().size(), 0u);
    // Two or three wobbles of 100 frames, then it cracks open: the child
    // comes out on the egg's record, the shell is left as a hat.
    const int wobbled = RunUntil(egg, kEggEmpty, 500);
    EXPECT_GE(wobbled, 200);
    EXPECT_LE(wobbled, 400);
    ASSERT_EQ(Creatures().size(), 1u);
    Task* child = Creatures()[0];
    EXPECT_EQ(AL_GetMopiRecord(child), static_cast<MopiRecord*>(&f.records[0]));
    EXPECT_EQ(f.records[0].type, 2);
    EXPECT_EQ(f.records[0].away, -1);
    const std::vector<Task*> hats = Of(kWorldKindHat);
    ASSERT_EQ(hats.size(), 1u);
    EXPECT_EQ(AL_GetItemKind(hats[0]), 16 + f.records[0].creationCode);
}

TEST_F(EggTest, ShakenEnoughItHatchesKinderAndTheChildKeepsTheRecordTheEggOwned) {
    EnterWith({});
    MopiRecord given{};
    AL_CreateGene(&given.gene);
    given.gene.traits[kTraitKindness - kTraitCuriosity][0] = 4;
    given.gene.traits[kTraitKindness - kTraitCuriosity][1] = 1;
    given.gene.traits[kTraitAggressive - kTraitCuriosity][0] = 0;
    given.gene.traits[kTraitAggressive - kTraitCuriosity][1] = 3;
    const Vec3 at{0, 3, 0};
    Task* egg = AL_CreateEgg(nullptr, &given, 1, &at, kEggFromMachine);
    ASSERT_NE(egg, nullptr);
    GardenEggWork* w = AL_GetEggWork(egg);
    EXPECT_EQ(w->recordOwned, 1u);
    EXPECT_EQ(w->egg.collisionDelay, 60);
    // Shaken to the end (as the player's shaking leaves it), once it has
    // settled it waits 60-179 frames.
    w->egg.shakesLeft = 0;
    RunUntil(egg, kEggWaiting, 600);
    const int waited = RunUntil(egg, kEggWobbling, 400);
    EXPECT_GE(waited, 60);
    EXPECT_LE(waited, 181);
    const MopiGene& g = w->record->gene;
    EXPECT_EQ(g.traits[kTraitKindness - kTraitCuriosity][0], 4);
    EXPECT_EQ(g.traits[kTraitKindness - kTraitCuriosity][1], 2);
    EXPECT_EQ(g.traits[kTraitAggressive - kTraitCuriosity][0], 0);
    EXPECT_EQ(g.traits[kTraitAggressive - kTraitCuriosity][1], 2);
    RunUntil(egg, kEggEmpty, 500);
    ASSERT_EQ(Creatures().size(), 1u);
    Task* child = Creatures()[0];
    EXPECT_EQ(AL_GetMopiWork(child)->recordOwned, 1u);
    EXPECT_EQ(w->recordOwned, 0u);
    // The empty shell goes with the stage; the child lives on, on its record.
    DestroyTask(egg);
    for (int n = 0; n < 30; ++n) Frame();
    EXPECT_EQ(AL_GetMopiRecord(child)->type, 2);
}

} // namespace
