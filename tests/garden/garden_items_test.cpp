// Fruit and hats in the first garden: their info records, how the garden
// makes them from its file, how they come to rest, how a creature carries
// one before its hands and eats a fruit bite by bite.
#include <cmath>
#include <vector>

#include "creature_fixture.h"
#include "garden/core/save_file.h"
#include "garden/creature/emotions.h"
#include "garden/creature/mopi_record.h"
#include "garden/items/fruit_hats.h"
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
