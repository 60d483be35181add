// A grown child's cocoon and the adult it comes out as, and the end of a
// life: the type follows the run-power and swim-fly axes (neither shaped:
// the normal type, or the special one with every animal, affection 81 and
// two rebirths), the alignment adds the hero (+1) or dark (+2) variant;
// the cocoon grows, fills, waits to be opened, fades and shrinks away.
#include <vector>

#include "creature_fixture.h"
#include "garden/creature/emotions.h"
#include "garden/creature/evolution.h"
#include "garden/items/eggs.h"

namespace {

using EvolutionTest = CreatureTest;

TEST_F(EvolutionTest, TheAdultTypeFollowsTheBodyAxesAndTheAlignment) {
    struct Case {
        float a, b, c;
        uint32_t animals;
        int16_t affection;
        uint16_t succeed;
        int32_t type;
    };
    constexpr uint32_t kAll = (1u << 15) - 1;
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, 5},        {0, 0, 0.5f, 0, 0, 0, 6},     {0, 0, -0.5f, 0, 0, 0, 7},
        {0, 0, 0.49f, 0, 0, 0, 5},    {0.49f, -0.49f, 0, 0, 0, 0, 5},
        {1, 0, 0, 0, 0, 0, 17},       // run-power side, toward power
        {-1, 0, 0, 0, 0, 0, 14},      // toward run
        {0, -1, 0, 0, 0, 0, 8},       // toward swim
        {0, 1, 0, 0, 0, 0, 11},       // toward fly
        {0.6f, 0.6f, 0, 0, 0, 0, 17}, // a = b above 0
        {-0.6f, -0.6f, 0, 0, 0, 0, 8},
        {0, 1, 1, 0, 0, 0, 12},       {0, 1, -1, 0, 0, 0, 13},
        {0, 0, 0, kAll, 81, 1, 5},    // one rebirth short
        {0, 0, 0, kAll, 80, 2, 5},    // one affection short
        {0, 0, 0, kAll & ~1u, 81, 2, 5},
        {0, 0, 0, kAll, 81, 2, 20},   {0, 0, 1, kAll, 81, 2, 21},
    };
    EnterWith({{2, -1, {0, 0, 0}, 1.0f}});
    Task* child = Creatures().at(0);
    MopiRecord* r = AL_GetMopiRecord(child);
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.a << " " << k.b << " " << k.c << " " << k.succeed);
        r->type = 2;
        r->bodyValues[0] = k.a;
        r->bodyValues[1] = k.b;
        r->bodyValues[2] = k.c;
        r->bodyValues[6] = 1.0f;
        r->animalFlags = k.animals;
        r->affection = k.affection;
        r->succeed = k.succeed;
        EXPECT_EQ(AL_ChooseEvolutionType(child), k.type);
        EXPECT_EQ(r->type, k.type);
        // Growth and the two axes start again; the alignment stays.
        EXPECT_EQ(r->bodyValues[0], 0.0f);
        EXPECT_EQ(r->bodyValues[1], 0.0f);
        EXPECT_EQ(r->bodyValues[6], 0.0f);
        EXPECT_EQ(r->bodyValues[2], k.c);
    }
}

TEST_F(EvolutionTest, AGrownChildWrapsItselfInACocoonAndComesOutAnAdult) {
    EnterWith({{2, -1, {0, -1.0f, 0.9f}, 1.0f}});
    Task* child = Creatures().at(0);
    AL_SetBehavior(child, AL_BehaviorEvolve);
    std::vector<int> cocoonStates;
    int made = -1, changed = -1, opened = -1, gone = -1, finished = -1;
    Task* cocoon = nullptr;
    for (int frame = 0; frame < 4200 && finished < 0; ++frame) {
        Frame();
        MopiWork* w = AL_GetMopiWork(child);
        if (made < 0 && w->cocoon != nullptr) {
            made = frame;
            cocoon = w->cocoon;
        }
        if (changed < 0 && AL_GetMopiRecord(child)->type != 2) changed = frame;
        if (const CocoonWork* k = cocoon != nullptr && w->cocoon == cocoon ? AL_GetCocoonWork(cocoon) : nullptr) {
            if (cocoonStates.empty() || cocoonStates.back() != k->state) cocoonStates.push_back(k->state);
            if (opened < 0 && k->state == kCocoonFading) opened = frame;
        }
        if (made >= 0 && gone < 0 && w->cocoon == nullptr) gone = frame;
        if (AL_GetCurrentBehavior(child) != AL_BehaviorEvolve) finished = frame;
    }
    // 200 frames settling, 1800 closing, 900 open, 900 fading, 100 done.
    EXPECT_NEAR(made, 201, 2);
    EXPECT_NEAR(changed - made, 1801, 2);
    EXPECT_NEAR(opened - changed, 901, 2);
    EXPECT_NEAR(finished - opened, 901 + 101, 3);
    EXPECT_GT(gone, opened);
    EXPECT_LT(gone, finished);
    EXPECT_EQ(cocoonStates, (std::vector<int>{kCocoonGrowing, kCocoonFilling, kCocoonClosed, kCocoonFading,
                                              kCocoonShrinking}));
    // Swim side and hero alignment: the hero swim type.
    EXPECT_EQ(AL_GetMopiRecord(child)->type, 9);
}

TEST_F(EvolutionTest, ACocoonIsMadeOnceAndItsCreatureForgetsItWhenItGoes) {
    EnterWith({{5, -1, {0, 0, 0}, 0.5f}});
    Task* adult = Creatures().at(0);
    AL_CreateCocoon(adult, kCocoonDeath);
    Task* first = AL_GetMopiWork(adult)->cocoon;
    ASSERT_NE(first, nullptr);
    AL_CreateCocoon(adult, kCocoonRebirth);
    EXPECT_EQ(AL_GetMopiWork(adult)->cocoon, first);
    EXPECT_EQ(AL_GetCocoonWork(first)->kind, kCocoonDeath);
    FreeTask(first);
    Frame();
    EXPECT_EQ(AL_GetMopiWork(adult)->cocoon, nullptr);
}

TEST_F(EvolutionTest, AFondUnstressedCreatureIsRebornAsAnEggThatKeepsItsRecord) {
    struct Case {
        int16_t affection;
        int32_t stress;
        int32_t reborn;
    };
    EnterWith({{5, -1, {0, 0, 0}, 0.5f}});
    Task* adult = Creatures().at(0);
    for (const Case& k : {Case{31, 699, 1}, Case{30, 0, 0}, Case{100, 700, 0}}) {
        AL_GetMopiRecord(adult)->affection = k.affection;
        AL_SetEmotion(adult, kNeedStress, k.stress);
        EXPECT_EQ(AL_CanBeReborn(adult), k.reborn) << k.affection << " " << k.stress;
    }
    // A creature on a record of its own: the egg takes the record over.
    Task* own = Standing({10, 0, 10});
    MopiRecord* record = AL_GetMopiRecord(own);
    const uint16_t succeed = record->succeed;
    AL_RebornAsEgg(own);
    std::vector<Task*> eggs;
    for (int n = 0; n < AL_GetWorldEntryCount(kWorldKindEgg); ++n) eggs.push_back(AL_GetWorldEntry(kWorldKindEgg, n));
    ASSERT_EQ(eggs.size(), 1u);
    GardenEggWork* egg = AL_GetEggWork(eggs[0]);
    EXPECT_EQ(egg->record, record);
    EXPECT_EQ(egg->recordOwned, 1u);
    EXPECT_EQ(AL_GetMopiWork(own)->recordOwned, 0u);
    EXPECT_EQ(record->succeed, succeed + 1);
    // The creature goes; the egg lives on, on the record.
    FreeTask(own);
    for (int n = 0; n < 5; ++n) Frame();
    EXPECT_EQ(egg->record, record);
    EXPECT_EQ(record->succeed, succeed + 1);
}

} // namespace
