// The fishing game: the line tension, the catch records in the save record
// (and a damaged fishing block), the fish's weight and run chance, the
// generators' limit of five fish, the lure cast too near to Gub, and the
// frog that gets no twitch.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "characters/gub/fishing/fish.h"
#include "characters/gub/fishing/fishing_hud.h"
#include "characters/gub/fishing/fishing_state.h"
#include "characters/gub/fishing/frog.h"
#include "characters/gub/fishing/lure.h"
#include "core/flow/game_state.h"
#include "core/flow/save/save_file.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/task.h"
#include "frontend/hud/counters.h"
#include "player/player_fixture.h"
#include "player/player_slots.h"

namespace {

// A world without land, Gub stood in for by a TaskWork in a rod mode.
class Fishing : public ::testing::Test {
protected:
    void SetUp() override {
        CurrentLevel = Level::Tidemarl;
        CurrentAct = 0;
        CurrentCharacter = Character::Gub;
        FishingState = FishingStateRecord{};
        gub_ = TaskWork{};
        gub_.mode = 35;
        PlayerTaskWorks[0] = &gub_;
        PlayerPads[0].held = 0;
        PlayerPads[0].pressed = 0;
        LogicPassesLeft = 0;
    }
    void TearDown() override {
        PlayerTaskWorks[0] = nullptr;
        FishingState = FishingStateRecord{};
    }
    Task* Lure(const Vec3& at) {
        Task* lure = CreateGubLureTask(nullptr);
        lure->work->position = at;
        return lure;
    }
    // A creature of the fish layout, hooked on the lure.
    Task* Creature(TaskFunc exec, float weight) {
        Task* t = CreateTask(kTaskWork | kTaskMotionWork, 3, exec);
        FishWork::Weight(t->motionWork) = weight;
        return t;
    }

    PlayerWorld world_;
    TaskWork gub_{};
};

// The fast rate moves the tension by 1/85 a drawn pass: 0 to 1 in 85 passes,
// and the line snaps at 1.0.
TEST_F(Fishing, TensionReachesOneIn85DrawnPasses) {
    float t = 0.0f;
    int passes = 0;
    while (t < 1.0f && passes < 200) {
        t = GubTensionApproach(t, 1.5f);
        ++passes;
    }
    // 85 steps of 1/85 as single floats (0.011764705) end one step of
    // rounding short of 1.0; the clamp reaches it with the 86th.
    EXPECT_EQ(passes, 86);
    // The slow rate within 0.02 of the target, then the target itself.
    EXPECT_FLOAT_EQ(GubTensionApproach(0.5f, 0.51f), 0.5f + 0.0011764707f);
    EXPECT_FLOAT_EQ(GubTensionApproach(0.5f, 0.501f), 0.501f);
    EXPECT_FLOAT_EQ(GubTensionApproach(0.5f, 0.4f), 0.5f - 0.011764705f);

    Task* lure = Lure({0.0f, 0.0f, 0.0f});
    Task* fish = Creature(NullFunction, 20000.0f); // a pull far above the snap
    FishingState.hookedFish = fish;
    FishingState.flags = FishingFlag::FishOn;
    LogicPassesLeft = 1;
    GubLureTensionStep(lure);
    EXPECT_EQ(FishingState.tension, 0.0f) << "only drawn passes move the tension";
    LogicPassesLeft = 0;
    int drawn = 0;
    while (!(FishingState.flags & FishingFlag::Snapped) && drawn < 200) {
        GubLureTensionStep(lure);
        ++drawn;
    }
    EXPECT_EQ(drawn, 86);
    EXPECT_FLOAT_EQ(FishingState.tension, 1.0f);
    FreeTask(fish);
    FreeTask(lure);
}

// Without a fish on, the tension settles near 0.2 (0.1 while twitching).
TEST_F(Fishing, TensionWithoutAFishStaysLow) {
    Task* lure = Lure({0.0f, 0.0f, 0.0f});
    for (int i = 0; i < 300; ++i) GubLureTensionStep(lure);
    EXPECT_GE(FishingState.tension, 0.1f);
    EXPECT_LE(FishingState.tension, 0.3f);
    EXPECT_FALSE(FishingState.flags & FishingFlag::Snapped);
    FreeTask(lure);
}

// Scores of a group stay in descending order; the lowest drops out; the
// other groups are untouched.
TEST_F(Fishing, CatchScoresInsertDescendingPerGroup) {
    SaveRecord r = NewSaveRecord();
    struct Step {
        int group;
        int16_t score;
        int16_t a, b, c;
    } steps[] = {
        {1, 50, 50, 0, 0}, {1, 80, 80, 50, 0}, {1, 60, 80, 60, 50}, {1, 10, 80, 60, 50}, {1, 90, 90, 80, 60},
        {3, 5, 5, 0, 0},
    };
    for (const Step& s : steps) {
        InsertFishingScore(&r, s.group, s.score);
        EXPECT_EQ(GetFishingScore(&r, s.group, 0), s.a);
        EXPECT_EQ(GetFishingScore(&r, s.group, 1), s.b);
        EXPECT_EQ(GetFishingScore(&r, s.group, 2), s.c);
    }
    for (int g : {0, 2})
        for (int i = 0; i < 3; ++i) EXPECT_EQ(GetFishingScore(&r, g, i), 0) << "group " << g;
    UpdateFishingBest(&r, 2, 1200, 7);
    UpdateFishingBest(&r, 2, 900, 3);
    EXPECT_EQ(GetFishingRecord(&r, 2), 1200);
    EXPECT_EQ(GetFishingBestKind(&r, 2), 7);
    EXPECT_EQ(FishingGroupOf(Level::Tidemarl), 0);
    EXPECT_EQ(FishingGroupOf(Level::Lumifair), 1);
    EXPECT_EQ(FishingGroupOf(Level::Glacimor), 2);
    EXPECT_EQ(FishingGroupOf(Level::Steamvault), 3);
}

// Landing the frog writes the stage's total / 10 and its best into the save
// buffer's fishing block, with the CRC renewed; fish are only counted.
TEST_F(Fishing, LandingTheFrogWritesTheCatchRecords) {
    SaveBuffer = NewSaveRecord();
    CurrentLevel = Level::Glacimor;
    ResetGubFishing();
    GubRecordCatch(1230, 5);
    EXPECT_EQ(FishingState.totalWeight, 1230);
    EXPECT_EQ(GetFishingScore(&SaveBuffer, 2, 0), 0) << "a fish alone writes nothing";
    GubRecordCatch(500, 0);
    EXPECT_EQ(FishingState.totalWeight, 1730);
    EXPECT_EQ(FishingState.bestWeight, 1230);
    EXPECT_EQ(FishingState.bestKind, 5);
    EXPECT_EQ(GetFishingScore(&SaveBuffer, 2, 0), 173);
    EXPECT_EQ(GetFishingRecord(&SaveBuffer, 2), 1230);
    EXPECT_EQ(GetFishingBestKind(&SaveBuffer, 2), 5);
    EXPECT_TRUE(CheckSaveCrc(&SaveBuffer));
    // A broken line counts nothing; the total stops at 99990.
    GubRecordCatch(5000, 999);
    EXPECT_EQ(FishingState.totalWeight, 1730);
    for (int i = 0; i < 40; ++i) GubRecordCatch(3000, 3);
    EXPECT_EQ(FishingState.totalWeight, 99990);
    CurrentLevel = Level::Tidemarl;
    ResetGubFishing();
    EXPECT_EQ(FishingState.totalWeight, 0);
    EXPECT_EQ(FishingState.recordWeight, 0) << "level 1's own group";
}

// The catch records are the block the trial select shows Gub's weights
// from (three i16 per level record from 220, before the ring records at
// 260); the robot double's score records from 1248 are not touched.
TEST_F(Fishing, TheCatchRecordsLiveWhereTheTrialSelectReadsThem) {
    SaveBuffer = NewSaveRecord();
    for (uint32_t i = 1248; i < 1340; ++i) SaveBuffer.bytes[i] = static_cast<uint8_t>(i * 3);
    for (uint32_t i = 260; i < 324; ++i) SaveBuffer.bytes[i] = static_cast<uint8_t>(i * 5);
    const SaveRecord before = SaveBuffer;
    auto i16 = [](uint32_t at) { return static_cast<int16_t>(SaveBuffer.bytes[at] | SaveBuffer.bytes[at + 1] << 8); };
    struct Case {
        int16_t level;
        uint32_t group;
    };
    for (const Case c : {Case{Level::Tidemarl, 0}, Case{Level::Lumifair, 1}, Case{Level::Glacimor, 2},
                         Case{Level::Steamvault, 3}}) {
        CurrentLevel = c.level;
        ResetGubFishing();
        GubRecordCatch(1230 + 100 * static_cast<int>(c.group), 4);
        GubRecordCatch(500, 0); // the frog ends the stage and writes the records
        EXPECT_EQ(i16(220 + 6 * c.group), (1730 + 100 * c.group) / 10) << "group " << c.group;
        EXPECT_EQ(i16(244 + 4 * c.group), 1230 + 100 * c.group) << "group " << c.group;
        EXPECT_EQ(i16(246 + 4 * c.group), 4) << "group " << c.group;
    }
    for (uint32_t i = 260; i < kSaveRecordSize; ++i) ASSERT_EQ(SaveBuffer.bytes[i], before.bytes[i]) << "byte " << i;
    EXPECT_TRUE(CheckSaveCrc(&SaveBuffer));
}

// A damaged fishing block (scores out of order, a negative best) is read and
// updated without touching the rest of the record, and the record stays
// consistent.
TEST_F(Fishing, ADamagedFishingBlockIsReadWithoutHarm) {
    SaveRecord r = NewSaveRecord();
    for (uint32_t i = 0; i < kSaveRecordSize; ++i) r.bytes[i] = static_cast<uint8_t>(i * 7);
    for (uint32_t i = SaveOffset::FishingScores; i < SaveOffset::FishingBest + 16; ++i) r.bytes[i] = 0xFF;
    r.bytes[SaveOffset::FishingScores + 2] = 0x2C; // group 0, score 1: 300, above score 0 (-1)
    r.bytes[SaveOffset::FishingScores + 3] = 0x01;
    StoreSaveCrc(&r);
    const SaveRecord before = r;
    SaveBuffer = r;
    ResetGubFishing();
    EXPECT_EQ(FishingState.recordWeight, -1);
    GubRecordCatch(2000, 0);
    for (uint32_t i = 4; i < kSaveRecordSize; ++i) {
        if (i >= SaveOffset::FishingScores && i < SaveOffset::FishingBest + 16) continue;
        ASSERT_EQ(SaveBuffer.bytes[i], before.bytes[i]) << "byte " << i;
    }
    EXPECT_TRUE(CheckSaveCrc(&SaveBuffer));
    EXPECT_EQ(GetFishingScore(&SaveBuffer, 0, 0), 200);
    EXPECT_EQ(GetFishingRecord(&SaveBuffer, 0), 2000);
    EXPECT_EQ(GetFishingBestKind(&SaveBuffer, 0), 0);
}

// w = ceil(base x size x 0.1) x 10; near the record the weight creeps just
// past it.
TEST_F(Fishing, FishWeightAndTheRecordCreep) {
    struct Case {
        int kind;
        float size;
        int weight;
    } cases[] = {{14, 1.0f, 1600}, {14, 0.8333f, 1340}, {1, 0.8f, 600}, {7, 2.5714285f, 1800}, {12, 1.05f, 1050}};
    for (const Case& c : cases) EXPECT_EQ(FishWeightFor(c.kind, c.size), c.weight) << "kind " << c.kind;
    EXPECT_EQ(FishHeaviestWeight(3), 2400);
    EXPECT_EQ(FishHeaviestWeight(6), 2400);

    Task* fish = Creature(NullFunction, 0.0f);
    FishWork::Kind(fish->work) = 3;
    FishWork::SizeFactor(fish->work) = 2.2857144f; // the largest kind-3 fish with four lures
    FishingState.recordWeight = 0;
    FishSetWeight(fish);
    EXPECT_EQ(FishWork::Weight(fish->motionWork), 2400.0f);
    FishingState.recordWeight = 2400;
    for (int i = 0; i < 50; ++i) {
        FishSetWeight(fish);
        const float w = FishWork::Weight(fish->motionWork);
        EXPECT_GE(w, 2400.0f);
        EXPECT_LE(w, 2420.0f);
        EXPECT_EQ(std::fmod(w, 10.0f), 0.0f);
    }
    FreeTask(fish);
}

// Heavier fish run more: 0.325 at 1600 g before 900 passes of fight, 0.125 after.
TEST_F(Fishing, RunChanceGrowsWithWeight) {
    EXPECT_FLOAT_EQ(FishRunChance(1600.0f, 0), 0.325f);
    EXPECT_FLOAT_EQ(FishRunChance(1600.0f, 899), 0.325f);
    EXPECT_FLOAT_EQ(FishRunChance(1600.0f, 900), 0.125f);
    EXPECT_FLOAT_EQ(FishRunChance(600.0f, 0), 0.2f);
    EXPECT_FLOAT_EQ(FishRunChance(600.0f, 900), 0.0f);
}

// Generators spawn while fewer than five fish live; the fifth fills the lake.
TEST_F(Fishing, AtMostFiveGeneratorFish) {
    gub_.position = {0.0f, 0.0f, 0.0f};
    FishingState.fishCount = 4;
    Task* a = CreateTask(kTaskWork | kTaskMotionWork, 3, FishGeneratorMain);
    Task* b = CreateTask(kTaskWork | kTaskMotionWork, 3, FishGeneratorMain);
    for (int i = 0; i < 200 && FishingState.fishCount < 5; ++i) FishGeneratorMain(a);
    ASSERT_EQ(FishingState.fishCount, 5);
    EXPECT_EQ(a->work->mode, 2);
    Task* fish = GeneratorFish(a->work);
    ASSERT_NE(fish, nullptr);
    for (int i = 0; i < 300; ++i) FishGeneratorMain(b);
    EXPECT_EQ(b->work->mode, 1) << "the sixth is never made";
    EXPECT_EQ(FishingState.fishCount, 5);
    // The fish's end frees a place and its generator makes a new one.
    DestroyTask(b);
    DestroyTask(fish);
    EXPECT_EQ(FishingState.fishCount, 4);
    EXPECT_NE(GeneratorFish(a->work), fish);
    for (int i = 0; i < 200 && FishingState.fishCount < 5; ++i) FishGeneratorMain(a);
    EXPECT_EQ(FishingState.fishCount, 5);
    EXPECT_EQ(a->work->mode, 2);
    EXPECT_NE(GeneratorFish(a->work), nullptr) << "a new fish";
    FreeTask(a);
}

// A cast landing within 20 of Gub is reeled straight home; farther it floats.
TEST_F(Fishing, ACastWithin20Returns) {
    for (float distance : {15.0f, 30.0f}) {
        FishingState.flags = 0;
        FishingState.waterHeight = 10.0f;
        gub_.position = {0.0f, 0.0f, 0.0f};
        Task* lure = Lure({distance, 0.0f, 0.0f});
        lure->work->mode = LureMode::Splash;
        GubLureExec(lure);
        if (distance < 20.0f) {
            EXPECT_EQ(lure->work->mode, LureMode::ReelHome);
            EXPECT_FALSE(FishingState.flags & FishingFlag::InWater);
        } else {
            EXPECT_EQ(lure->work->mode, LureMode::InWater);
            EXPECT_TRUE(FishingState.flags & FishingFlag::InWater);
            EXPECT_FLOAT_EQ(FishingState.lastSpot.x, distance);
        }
        FreeTask(lure);
    }
}

// Interest grows only on reel presses: twice with the lure ahead of the
// fish; and only within the notice range of its size class.
TEST_F(Fishing, InterestGrowsOnlyOnReelPressesNearTheLure) {
    Task* lure = Lure({-10.0f, 0.0f, 0.0f});
    FishingState.flags = FishingFlag::InWater;
    Task* fish = Creature(NullFunction, 800.0f);
    fish->work->position = {0.0f, 0.0f, 0.0f};
    fish->work->rotation.y = 0; // facing -x locally: the lure lies ahead
    FishWork::SizeClass(fish->work) = 2.0f;
    EXPECT_EQ(FishCheckLureNear(fish), 0u) << "no reel press";
    EXPECT_EQ(FishWork::Interest(fish->motionWork), 0.0f);
    FishingState.flags |= FishingFlag::ReelPressed;
    EXPECT_EQ(FishCheckLureNear(fish), 0u);
    EXPECT_EQ(FishCheckLureNear(fish), 1u) << "two presses ahead";
    lure->work->position = {-40.0f, 0.0f, 0.0f};
    FishWork::Interest(fish->motionWork) = 0.0f;
    EXPECT_EQ(FishCheckLureNear(fish), 0u) << "beyond 30 for size class 2";
    FishWork::SizeClass(fish->work) = 0.0f;
    EXPECT_EQ(FishCheckLureNear(fish), 0u);
    EXPECT_EQ(FishWork::Interest(fish->motionWork), 2.0f) << "within 100 for size class 0";
    FreeTask(fish);
    FreeTask(lure);
}

// A hooked frog that gets no twitch within 45 passes is let go.
TEST_F(Fishing, AFrogIsLetGoAfter45PassesWithoutATwitch) {
    Task* lure = Lure({0.0f, 0.0f, 0.0f});
    Task* frog = Creature(FrogMain, 500.0f);
    frog->work->mode = FrogMode::Hooked;
    FishWork::BiteTimer(frog->work) = 45;
    FishWork::RunTimer(frog->work) = 200; // no turn within the window
    FishingState.flags = FishingFlag::FishOn | FishingFlag::InWater;
    FishingState.hookedFish = frog;
    int passes = 0;
    while (frog->work->mode == FrogMode::Hooked && passes < 100) {
        FrogMain(frog);
        ++passes;
    }
    EXPECT_EQ(passes, 46);
    EXPECT_EQ(frog->work->mode, FrogMode::Wander);
    EXPECT_FALSE(FishingState.flags & (FishingFlag::FishOn | FishingFlag::Running));
    EXPECT_EQ(FishingState.hookedFish, nullptr);
    // With a twitch in the window the fight starts instead.
    frog->work->mode = FrogMode::Hooked;
    FishWork::BiteTimer(frog->work) = 45;
    FishingState.flags = FishingFlag::FishOn | FishingFlag::InWater | FishingFlag::Twitch;
    FishingState.hookedFish = frog;
    FrogMain(frog);
    EXPECT_EQ(frog->work->mode, FrogMode::Fight);
    FreeTask(frog);
    FreeTask(lure);
}

// Without a lure a frog neither moves nor animates.
TEST_F(Fishing, WithoutALureAFrogStaysStill) {
    Task* frog = Creature(FrogMain, 500.0f);
    frog->work->mode = FrogMode::Wander;
    frog->work->position = {5.0f, 1.0f, 2.0f};
    for (int i = 0; i < 10; ++i) FrogMain(frog);
    EXPECT_EQ(frog->work->position.x, 5.0f);
    EXPECT_EQ(FishWork::Frame(frog->work), 0.0f);
    FreeTask(frog);
}

// The splash shows eight pictures of 5 passes (40), then fades by 0.1
// every 10 passes (100 more) and ends; the lure may splash again from the
// pass the last picture shows.
TEST_F(Fishing, TheSplashShowsEightPicturesThenFadesAway) {
    FishingState.flags = FishingFlag::Splashed;
    Task* splash = CreateGubLureSplash({0.0f, -10.0f, 0.0f});
    ASSERT_NE(splash, nullptr);
    int passes = 0;
    int clearedAt = 0;
    while (splash->exec == GubLureSplashExec && passes < 1000) {
        GubLureSplashExec(splash);
        ++passes;
        if (clearedAt == 0 && !(FishingState.flags & FishingFlag::Splashed)) clearedAt = passes;
    }
    EXPECT_EQ(clearedAt, 7 * 5 + 1) << "the eighth picture's first pass";
    EXPECT_EQ(passes, 8 * 5 + 10 * 10);
}

TEST_F(Fishing, TheRingCounterPulsesRedWithoutRings) {
    struct Case {
        uint32_t rings;
        int32_t blink;
        uint32_t colour;
    } const cases[] = {
        {5, 0, 0xFFFFFFFFu},      {5, 0x2000, 0xFFFFFFFFu}, {0, 0, 0xFFFF0000u},
        {0, 0x4000, 0xFFFFFFFFu}, {0, 0x8000, 0xFFFF0000u}, {0, 0xC000, 0xFFFFFFFFu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fishing_hud::RingCounterColour(c.rings, c.blink), c.colour) << c.rings << " rings, blink " << c.blink;
    // Halfway up the pulse the green and blue stand near 0.707 of full.
    const uint32_t half = fishing_hud::RingCounterColour(0, 0x2000);
    EXPECT_NEAR(static_cast<double>((half >> 8) & 0xFF), 255.0 * std::sqrt(0.5), 1.5);
    EXPECT_EQ((half >> 16) & 0xFF, 0xFFu);

    // The counters' task moves the pulse by 1024 a pass while there are no
    // rings, rests it with rings, and ends without a player 0.
    Task* gubTask = CreateTask(kTaskWork, 1, NullFunction);
    PlayerTasks[0] = gubTask;
    Task* counters = CreateGubStageCounters();
    ASSERT_NE(counters, nullptr);
    ResetRings();
    for (int i = 0; i < 3; ++i) GubStageCountersExec(counters);
    EXPECT_EQ(FishingState.hudBlink, 3 * 1024);
    AddRings(1);
    GubStageCountersExec(counters);
    EXPECT_EQ(FishingState.hudBlink, 0);
    ResetRings();
    PlayerTasks[0] = nullptr;
    GubStageCountersExec(counters);
    EXPECT_NE(counters->exec, GubStageCountersExec);
    FreeTask(gubTask);
}

} // namespace
