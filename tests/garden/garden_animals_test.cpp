// The small animals: how they pop out of the player from the pickup queue,
// how the garden lays them from its file, and how one that stands and is
// pushed settles and stands again.
#include <algorithm>
#include <cmath>
#include <vector>

#include "creature_fixture.h"
#include "garden/core/save_file.h"
#include "garden/core/world_registry.h"
#include "garden/creature/behaviour.h"
#include "garden/creature/eating.h"
#include "garden/creature/knowledge.h"
#include "garden/creature/touch.h"
#include "garden/creature/emotions.h"
#include "garden/creature/mopi_record.h"
#include "garden/creature/mopi_task.h"
#include "garden/creature/movement.h"
#include "garden/items/animals.h"
#include "garden/items/fruit_hats.h"
#include "objects/common/pickup_queue.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"

namespace {

class AnimalTest : public CreatureTest {
protected:
    static std::vector<Task*> Animals() {
        std::vector<Task*> out;
        for (int n = 0; n < AL_GetWorldEntryCount(kWorldKindAnimal); ++n)
            out.push_back(AL_GetWorldEntry(kWorldKindAnimal, n));
        return out;
    }
    static void NoItems(MopiSaveFile& f) {
        for (SavedItemEntry& e : f.fruit) e = SavedItemEntry{-1, -1, 0, 0, 0, 0, 0};
        for (SavedItemEntry& e : f.hats) e = SavedItemEntry{-1, -1, 0, 0, 0, 0, 0};
        for (SavedItemEntry& e : f.animals) e = SavedItemEntry{-1, -1, 0, 0, 0, 0, 0};
    }
    // Two animals of the first garden and one of the second.
    static void ThreeAnimals(MopiSaveFile& f) {
        NoItems(f);
        f.animals[0] = SavedItemEntry{9, kStageGarden1, 0, 0, 20, 2, 20};
        f.animals[1] = SavedItemEntry{13, kStageGarden1 + 1, 0, 0, 0, 2, 0};
        f.animals[2] = SavedItemEntry{4, kStageGarden1, 0, 0, -20, 2, 20};
    }
};

TEST_F(AnimalTest, QueuedIconsPopOutOfThePlayerNewestFirstEverySeventeenFramesAndTheReceiverEnds) {
    ClearPickupQueue();
    // Collected in this order; 20 is no animal and is dropped.
    for (uint8_t icon : {3, 20, 7, 11}) PushPickupIcon(icon);
    EnterWith({}, NoItems);
    std::vector<int> madeAt;
    std::vector<int32_t> kinds;
    for (int frame = 0; frame < 120; ++frame) {
        const auto before = Animals().size();
        Frame();
        const std::vector<Task*> now = Animals();
        if (now.size() > before) {
            madeAt.push_back(frame);
            kinds.push_back(AL_GetAnimalWork(now.back())->kind);
        }
    }
    EXPECT_EQ(kinds, (std::vector<int32_t>{11, 7, 3}));
    ASSERT_EQ(madeAt.size(), 3u);
    // The dropped icon takes its own turn of 17 frames.
    EXPECT_EQ(madeAt[1] - madeAt[0], 17);
    EXPECT_EQ(madeAt[2] - madeAt[1], 34);
    EXPECT_EQ(GetPickupCount(), 0);
    // Each lives on a free entry of the animal list that holds its kind,
    // and it is thrown out ahead of the player from above him.
    const MopiSaveFile& f = *AL_GetSaveBuffer();
    std::vector<int32_t> saved;
    for (const SavedItemEntry& e : f.animals)
        if (e.kind >= 0) saved.push_back(e.kind);
    std::sort(saved.begin(), saved.end());
    EXPECT_EQ(saved, (std::vector<int32_t>{3, 7, 11}));
    // Another icon after the receiver has ended stays in the queue.
    PushPickupIcon(5);
    for (int frame = 0; frame < 40; ++frame) Frame();
    EXPECT_EQ(GetPickupCount(), 1);
    EXPECT_EQ(Animals().size(), 3u);
}

TEST_F(AnimalTest, TheGardenLaysItsOwnAnimalsWhichSettleAndStandAgainWhenPushed) {
    ClearPickupQueue();
    EnterWith({}, ThreeAnimals);
    const std::vector<Task*> animals = Animals();
    ASSERT_EQ(animals.size(), 2u);
    EXPECT_EQ(AL_GetAnimalWork(animals[0])->kind, 9);
    EXPECT_EQ(AL_GetAnimalWork(animals[1])->kind, 4);
    Task* a = animals[0];
    GardenAnimalWork* w = AL_GetAnimalWork(a);
    // Dropped from 2 above the floor it settles and stands for 60-360 frames.
    int frames = 0;
    while (w->step != kAnimalStand && frames < 200) {
        Frame();
        ++frames;
    }
    ASSERT_EQ(w->step, kAnimalStand);
    EXPECT_GE(w->counter, 59);
    EXPECT_LE(w->counter, 360);
    // It rests with its body a unit above the floor (drawn a unit lower).
    EXPECT_NEAR(a->work->position.y, 1.0f, 0.5f);
    // Shoved aside by something, it settles again and stands anew.
    a->work->position.x += 0.5f;
    Frame();
    EXPECT_EQ(w->step, kAnimalSettle);
    frames = 0;
    while (w->step != kAnimalStand && frames < 200) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(w->step, kAnimalStand);
    // When its time is up it turns, then walks off along its new heading.
    const int32_t yaw = a->work->rotation.y;
    const Vec3 from = a->work->position;
    frames = 0;
    while (w->step != kAnimalWalk && frames < 500) {
        Frame();
        ++frames;
    }
    ASSERT_EQ(w->step, kAnimalWalk);
    EXPECT_NE(a->work->rotation.y, yaw);
    for (int n = 0; n < 30 && w->step == kAnimalWalk; ++n) Frame();
    const int32_t heading = a->work->rotation.y;
    const float dx = a->work->position.x - from.x, dz = a->work->position.z - from.z;
    ASSERT_GT(std::hypot(dx, dz), 0.5f);
    // It went the way it faces: x along the sine of its yaw, z along the cosine.
    EXPECT_GT(dx * kvSin(heading) + dz * kvCos(heading), 0.9f * std::hypot(dx, dz));
}

TEST_F(AnimalTest, KindsOutsideTheFifteenMakeNoAnimal) {
    ClearPickupQueue();
    EnterWith({}, NoItems);
    const Vec3 at{0, 2, 0}, still{0, 0, 0};
    EXPECT_EQ(AL_CreateAnimal(15, &at, 0, &still, nullptr), nullptr);
    EXPECT_EQ(AL_CreateAnimal(-1, &at, 0, &still, nullptr), nullptr);
    EXPECT_NE(AL_CreateAnimal(14, &at, 0, &still, nullptr), nullptr);
    EXPECT_STREQ(AL_AnimalPackName(14), "SUKA");
    EXPECT_EQ(AL_AnimalPackName(15), nullptr);
}

} // namespace

// ---- a hungry creature and a fruit ----

namespace {

class EatingTest : public AnimalTest {
protected:
    // A creature's side of carrying, as its behaviour runs it: each frame
    // it places what it holds before its hands, while `Holding`.
    static bool Holding;
    static int32_t CarryWhileHolding(Task* c) {
        if (Holding) AL_SetHoldPoint(c);
        return kBehaviorContinue;
    }
    static Task* Fruit() {
        return AL_GetWorldEntryCount(kWorldKindFruit) > 0 ? AL_GetWorldEntry(kWorldKindFruit, 0) : nullptr;
    }
    // A fruit falls 12 beside the creature, as a tree drops one; the
    // creature chooses to go for the fruit it sees (as its selection does
    // when hunger wins) once the fruit has come to rest.
    Task* HungryBeside(uint8_t type, int16_t fruit) {
        EnterWith({{type, -1, {0, 0, 0}, 0.5f}}, NoItems);
        Task* c = Creatures().at(0);
        const Vec3 at{c->work->position.x + 12.0f, c->work->position.y + 3.0f, c->work->position.z};
        const Vec3 still{0, 0, 0};
        EXPECT_NE(AL_CreateItemKind3(fruit, &at, 0, &still, AL_FindFreeSavedItemSlot(kWorldFruit)), nullptr);
        for (int n = 0; n < 120; ++n) Frame();
        AL_AddEmotion(c, kNeedHunger, 9000 - AL_GetEmotion(c, kNeedHunger));
        // It turns to face the fruit first, so that the fruit is in its sight.
        AL_SetMoveTarget(c, Fruit()->work->position);
        AL_SetBehavior(c, AL_BehaviorTurnToTarget);
        for (int n = 0; n < 200 && AL_GetCurrentBehavior(c) == AL_BehaviorTurnToTarget; ++n) Frame();
        AL_UpdatePerception(c);
        EXPECT_EQ(AL_GetNearestSeenFruit(c), Fruit());
        AL_SetBehavior(c, AL_BehaviorGoEatFruit);
        return c;
    }
};

bool EatingTest::Holding = false;

TEST_F(EatingTest, AHungryCreatureWalksToTheFruitFacingItAndEatsItToTheEnd) {
    Task* c = HungryBeside(2, 10);
    Task* fruit = Fruit();
    ASSERT_NE(fruit, nullptr);
    const float growth = AL_GetMopiRecord(c)->bodyValues[6];
    const float start = AL_TaskDistance(c, fruit);
    int frames = 0;
    bool faced = false;
    while (AL_GetMutualLinkOfKind(c, kWorldKindFruit) == nullptr && frames < 1500) {
        Frame();
        ++frames;
        if (AL_GetCurrentBehavior(c) == AL_BehaviorGoToWatched && AL_GetMopiWork(c)->behaviour.framesRun == 60) {
            const Vec3 d{fruit->work->position.x - c->work->position.x, 0,
                         fruit->work->position.z - c->work->position.z};
            const float along = (d.x * kvSin(c->work->rotation.y) + d.z * kvCos(c->work->rotation.y)) /
                                std::hypot(d.x, d.z);
            EXPECT_GT(along, 0.95f) << "on its way it does not face the fruit";
            faced = true;
        }
    }
    EXPECT_TRUE(faced);
    ASSERT_NE(AL_GetMutualLinkOfKind(c, kWorldKindFruit), nullptr) << "it never took the fruit";
    EXPECT_LT(AL_TaskDistance(c, fruit), start);
    // Bite by bite, until the fruit is gone and its entry free.
    int bites = AL_GetItemWork(fruit)->bites;
    EXPECT_EQ(bites, 4);
    frames = 0;
    while (Fruit() != nullptr && frames < 8000) {
        Frame();
        ++frames;
        if (Fruit() != nullptr) {
            EXPECT_LE(AL_GetItemWork(Fruit())->bites, bites);
            bites = AL_GetItemWork(Fruit())->bites;
        }
    }
    EXPECT_EQ(Fruit(), nullptr) << "bites left " << bites;
    EXPECT_EQ(AL_GetSaveBuffer()->fruit[0].kind, -1);
    EXPECT_GT(AL_GetMopiRecord(c)->bodyValues[6], growth);
    EXPECT_LT(AL_GetEmotion(c, kNeedHunger), 9000);
}

TEST_F(EatingTest, VariantsRefuseTheirOpposedFruitAndTossItAway) {
    struct Case {
        uint8_t type;
        int16_t fruit;
        bool refused;
    };
    // 7 a dark adult, 6 a hero adult.
    for (const Case& k : {Case{7, 5, true}, Case{6, 6, true}, Case{6, 5, false}}) {
        SCOPED_TRACE(testing::Message() << "type " << int(k.type) << " fruit " << k.fruit);
        Task* c = HungryBeside(k.type, k.fruit);
        Task* fruit = Fruit();
        ASSERT_NE(fruit, nullptr);
        const int16_t affection = AL_GetMopiRecord(c)->affection;
        int frames = 0;
        bool held = false;
        while (frames < 3000 && Fruit() != nullptr && AL_GetItemWork(fruit)->bites == 4) {
            Frame();
            ++frames;
            held = held || AL_GetMutualLinkOfKind(c, kWorldKindFruit) != nullptr;
            if (held && AL_GetMutualLinkOfKind(c, kWorldKindFruit) == nullptr) break;
        }
        EXPECT_TRUE(held);
        ASSERT_NE(Fruit(), nullptr);
        if (k.refused) {
            EXPECT_EQ(AL_GetItemWork(fruit)->bites, 4);
            EXPECT_EQ(AL_GetMutualLinkOfKind(c, kWorldKindFruit), nullptr);
            EXPECT_EQ(AL_GetMopiRecord(c)->affection, affection - 1);
            for (int n = 0; n < 5; ++n) Frame();
            EXPECT_NE(AL_GetItemWork(fruit)->state, kItemWithCreature);
        } else {
            EXPECT_LT(AL_GetItemWork(fruit)->bites, 4);
        }
        DestroyAllTasks();
        MopiMainEpilog();
    }
}

} // namespace

// ---- in the player's hand, and with a creature ----

namespace {

bool entryOn(Task* t, int n) { return !(GetCollisionEntry(t->work, n)->flags & kEntryDisabled); }

TEST_F(EatingTest, AnAnimalTakenFromThePlayerByACreatureAndLetGoIsUsedUp) {
    EnterWith({{2, -1, {0, 0, 0}, 0.5f}}, NoItems);
    Task* c = Creatures().at(0);
    const Vec3 at{c->work->position.x + 3.0f, c->work->position.y + 2.0f, c->work->position.z};
    const Vec3 still{0, 0, 0};
    SavedItemEntry* entry = AL_FindFreeSavedItemSlot(kWorldAnimal);
    Task* animal = AL_CreateAnimal(6, &at, 0, &still, entry);
    ASSERT_NE(animal, nullptr);
    EXPECT_EQ(entry->kind, 6);
    GardenAnimalWork* w = AL_GetAnimalWork(animal);
    for (int n = 0; n < 60; ++n) Frame();
    // The player takes it up: the hand's entry stands out, the others go.
    RequestPlayerAction37(0, animal);
    for (int n = 0; n < 5 && w->state != kAnimalHeldByPlayer; ++n) Frame();
    ASSERT_EQ(w->state, kAnimalHeldByPlayer);
    Frame();
    EXPECT_FALSE(entryOn(animal, 0));
    EXPECT_TRUE(entryOn(animal, 2));
    // A creature takes it out of his hand and holds it while it renews its
    // hold point; then it lets go.
    Holding = true;
    AL_SetBehavior(c, CarryWhileHolding);
    ReleasePlayerHeldObject(0);
    AL_GrabItem(c, animal);
    Frame();
    Frame();
    EXPECT_EQ(w->state, kAnimalWithCreature);
    EXPECT_FALSE(entryOn(animal, 2));
    Holding = false;
    Frame();
    Frame();
    EXPECT_EQ(w->state, kAnimalFree);
    EXPECT_NE(w->usedUp, 0u);
    EXPECT_EQ(entry->kind, -1);   // no longer saved
    // It wanders on, but cannot be taken again: its body entry stays off.
    for (int n = 0; n < 120; ++n) Frame();
    EXPECT_FALSE(entryOn(animal, 0));
    EXPECT_TRUE(entryOn(animal, 1));
}

// The player holds an animal out; a creature before him that touches it
// takes it from his hand and absorbs it: the animal is flung off, used up,
// and the creature has its flag, a shift toward it and some affection.
TEST_F(EatingTest, ACreatureTakesTheAnimalFromThePlayersHandAndAbsorbsIt) {
    EnterWith({}, NoItems);
    for (int n = 0; n < 30; ++n) Touching();
    const TaskWork* p = PlayerTasks[0]->work;
    const Vec3 ahead{p->position.x + 5.0f * kvCos(p->rotation.y), p->position.y + 1.0f,
                     p->position.z + 5.0f * kvSin(p->rotation.y)};
    Task* c = Standing(ahead);
    const Vec3 still{0, 0, 0};
    const Vec3 by{p->position.x, p->position.y + 2.0f, p->position.z};
    Task* animal = AL_CreateAnimal(6, &by, 0, &still, AL_FindFreeSavedItemSlot(kWorldAnimal));
    ASSERT_NE(animal, nullptr);
    GardenAnimalWork* a = AL_GetAnimalWork(animal);
    RequestPlayerAction37(0, animal);
    for (int n = 0; n < 5 && a->state != kAnimalHeldByPlayer; ++n) Touching();
    ASSERT_EQ(a->state, kAnimalHeldByPlayer);
    MopiRecord* r = AL_GetMopiRecord(c);
    const float runPower = r->bodyValues[0];
    const int32_t affection = r->characters[AL_GardenCharacterIndex()].affection;
    int frames = 0;
    while (AL_GetCurrentBehavior(c) != AL_BehaviorAbsorbAnimal && frames < 300) {
        Touching();
        ++frames;
    }
    ASSERT_LT(frames, 300);
    while (AL_GetCurrentBehavior(c) == AL_BehaviorAbsorbAnimal && frames < 1200) {
        Touching();
        ++frames;
    }
    ASSERT_LT(frames, 1200);
    EXPECT_NE(a->usedUp, 0u);
    EXPECT_TRUE(AL_TestAnimalFlag(c, 6));
    // A runner's kind (6-8) pulls a child toward run by 0.1.
    EXPECT_NEAR(r->bodyValues[0], runPower - 0.1f, 1e-4f);
    EXPECT_EQ(r->characters[AL_GardenCharacterIndex()].affection, affection + 1);
    // Flung off, it lands clear of the creature.
    for (int n = 0; n < 60; ++n) Touching();
    EXPECT_GT(AL_TaskDistance(c, animal), 3.0f);
}

TEST_F(EatingTest, AnAbsorbedKindShiftsTheBodyItsOwnWayAndLendsOnlyItsOwnParts) {
    EnterWith({{2, -1, {0, 0, 0}, 0}, {5, -1, {0, 0, 0}, 0}});
    struct Case {
        int32_t kind;
        int axis;        // body value 0 run-power, 1 swim-fly
        float sign;
    };
    for (Task* c : Creatures()) {
        const float s = AL_GetMopiRecord(c)->type == 2 ? 0.1f : 0.05f;
        for (const Case& k : {Case{0, 1, -1}, Case{2, 1, -1}, Case{3, 1, 1}, Case{5, 1, 1}, Case{6, 0, -1},
                              Case{8, 0, -1}, Case{9, 0, 1}, Case{11, 0, 1}}) {
            SCOPED_TRACE(k.kind);
            MopiRecord* r = AL_GetMopiRecord(c);
            r->bodyValues[0] = r->bodyValues[1] = 0.0f;
            AL_AbsorbAnimalKind(c, k.kind);
            EXPECT_NEAR(r->bodyValues[k.axis], k.sign * s, 1e-5f);
            EXPECT_EQ(r->bodyValues[1 - k.axis], 0.0f);
            EXPECT_TRUE(AL_TestAnimalFlag(c, k.kind));
            for (uint8_t part : r->animalParts) EXPECT_TRUE(part == kNoPart || part <= k.kind);
        }
        // The last three shift one of the four ways by the same step.
        for (int n = 0; n < 8; ++n) {
            MopiRecord* r = AL_GetMopiRecord(c);
            r->bodyValues[0] = r->bodyValues[1] = 0.0f;
            AL_AbsorbAnimalKind(c, 12 + n % 3);
            EXPECT_NEAR(std::fabs(r->bodyValues[0]) + std::fabs(r->bodyValues[1]), s, 1e-5f);
        }
    }
}

} // namespace
