// The garden's creatures as a visit meets them: made from the save image's
// records of the first garden, their behaviour slot, motion controller,
// movement on the garden's floor, colours, numbers and choices.
#include <cmath>
#include <cstring>
#include <vector>

#include "core/task.h"
#include "garden/core/stages.h"
#include "garden/core/world_registry.h"
#include "garden/creature/behaviour.h"
#include "garden/creature/body.h"
#include "garden/creature/emotions.h"
#include "garden/creature/face.h"
#include "garden/creature/knowledge.h"
#include "garden/creature/mopi_record.h"
#include "garden/creature/mopi_task.h"
#include "garden/creature/motion.h"
#include "garden/creature/movement.h"
#include "garden/creature/stand_ins.h"
#include "creature_fixture.h"
#include "garden_fixture.h"
#include "player/land/ground_cache.h"
#include "player/camera/camera.h"
#include "player/land/land_table.h"

namespace {

TEST_F(CreatureTest, TheFirstGardensPlacedRecordsBecomeCreaturesWorkingOnTheirSlots) {
    EnterWith({{2, -1, {0, 0, 0.5f}, 0}, {6, -1, {1, 0, 1}, 1}, {7, -1, {0, 0, -1}, 0.5f}, {5, 0, {}, 0}, {1, -1, {}, 0}});
    const std::vector<Task*> made = Creatures();
    // The record away from the garden (byte 0) and the egg make no creature.
    ASSERT_EQ(made.size(), 3u);
    MopiSaveFile& f = *AL_GetSaveBuffer();
    for (size_t i = 0; i < made.size(); ++i) {
        MopiWork* w = AL_GetMopiWork(made[i]);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->recordOwned, 0u);
        EXPECT_EQ(w->record, static_cast<MopiRecord*>(&f.records[i])) << i;
        EXPECT_EQ(AL_GetPaletteBank(w), made[i]->worldEntry->slot);
        EXPECT_NE(w->body, nullptr);
        EXPECT_EQ(w->flags & (kMopiBodyDrawn | kMopiBehaviorRuns | kMopiShadow), kMopiBodyDrawn | kMopiBehaviorRuns | kMopiShadow);
        EXPECT_EQ(AL_GetCurrentBehavior(made[i]), &AL_BehaviorThink);
    }
    // Frames on, each has lived: its age counter in the save image advanced.
    const uint32_t before = f.records[0].ageFrames + f.records[1].ageFrames + f.records[2].ageFrames;
    for (int n = 0; n < 120; ++n) Frame();
    EXPECT_GT(f.records[0].ageFrames + f.records[1].ageFrames + f.records[2].ageFrames, before);
}

TEST_F(CreatureTest, ARecordFreeOrAbsentMakesAChildOrNothing) {
    EnterWith({});
    MopiSaveFile& f = *AL_GetSaveBuffer();
    f.records[10].validity = 254;
    Task* child = CreateMopi(&f.records[10], 0, nullptr, nullptr, 0);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(f.records[10].type, 2);
    EXPECT_EQ(f.records[10].gene.expressed, 1);
    f.records[11].validity = 255;
    EXPECT_EQ(CreateMopi(&f.records[11], 0, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(f.records[11].type, 0);
    // Without a record the creature owns one of its own, freed with it.
    Task* own = CreateMopi(nullptr, 0, nullptr, nullptr, 0);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(AL_GetMopiWork(own)->recordOwned, 1u);
    EXPECT_EQ(AL_GetMopiRecord(own)->gene.expressed, 1);
    DestroyTask(own);
}

TEST_F(CreatureTest, TheBehaviourSlotRunsLimitsQueuesAndFallsBackToIdle) {
    EnterWith({});
    Task* c = Standing();
    Counted = 0;
    AL_SetBehaviorEx(c, CountingRoutine, 120);
    for (int n = 0; n < 120; ++n) AL_ExecBehavior(c);
    EXPECT_EQ(Counted, 120);
    EXPECT_EQ(AL_GetCurrentBehavior(c), &AL_BehaviorThink);

    AL_SetBehavior(c, FinishingRoutine);
    for (int n = 0; n < 20; ++n) AL_PushBehavior(c, CountingRoutine);
    EXPECT_EQ(AL_GetMopiWork(c)->queueCount, 15);
    // The queue runs in order: the finishing routine, then the 14 queued.
    AL_ExecBehavior(c);
    EXPECT_EQ(AL_GetCurrentBehavior(c), &CountingRoutine);
    // A push after a routine has finished goes behind those still queued.
    AL_PushBehavior(c, FinishingRoutine);
    MopiWork* w = AL_GetMopiWork(c);
    EXPECT_EQ(w->routines[w->queueIndex + w->queueCount - 1], &FinishingRoutine);
    EXPECT_EQ(w->routines[w->queueIndex + w->queueCount - 2], &CountingRoutine);

    AL_SetBehavior(c, FinishingRoutine);
    AL_ExecBehavior(c);
    EXPECT_EQ(AL_GetCurrentBehavior(c), &AL_BehaviorThink);
}

TEST_F(CreatureTest, TheIdleWaitsOneToThreeSecondsThenChooses) {
    EnterWith({});
    Task* c = Standing();
    AL_SetBehavior(c, AL_BehaviorThink);
    int frames = 0;
    while (AL_GetCurrentBehavior(c) == &AL_BehaviorThink && frames < 400) {
        AL_ExecBehavior(c);
        ++frames;
    }
    // Nothing to weigh: the creature wanders.
    EXPECT_GE(frames, 61);
    EXPECT_LE(frames, 182);
    EXPECT_EQ(AL_GetCurrentBehavior(c), &AL_BehaviorWander);
    EXPECT_STREQ(AL_GetChosenBehavior(c), "AL_BehaviorWander");
}

// Switched to at once and stepped until the row reports its end.
int StepToEnd(GardenMotionCtrl& m, uint32_t row) {
    AL_MotionCtrlSetNow(&m, row);
    int n = 0;
    do {
        AL_MotionCtrlStep(&m);
        ++n;
    } while (!AL_MotionCtrlIsEnd(&m) && n < 1000);
    return n;
}

TEST_F(CreatureTest, TheMotionTableRowsEndAsTheirModesSay) {
    GardenMotionCtrl m;
    AL_MotionCtrlInit(&m, MopiMotionTable, kMopiMotionRows);
    EXPECT_EQ(AL_MotionCtrlGetNum(&m), 0u);
    struct Case {
        uint32_t row;        // its end mode
        uint32_t rowAfter;
        float low, high;     // where the frame lies after the end
        bool hold, blending;
    };
    const Case cases[] = {
        {9, 9, 17.0f, 17.12f, false, false},      // 0: back by the range
        {0, 0, 0.0f, 0.12f, false, false},        // 1: through the key after 13, back to 0
        {32, 32, 13.0f, 13.12f, false, true},     // 2: the wrap blended
        {295, 295, 6.0f, 6.0f, true, false},      // 3: held at the end
        {619, 619, 0.1f, 0.1f, true, false},      // 3: a range of one step
        {23, 23, 12.0f, 12.0f, false, true},      // 4: blends into 22
        {31, 32, 9.0f, 9.0f, false, false},       // 5: switches to 32 at its start
        {6, 7, 9.0f, 9.12f, false, false},        // 6: chains into 7 keeping the overshoot
        {8, 9, 17.0f, 17.12f, false, false},      // 6: into the plain loop
        {4, 4, 5.0f, 5.0f, false, false},         // 7: bounces back from 5
    };
    for (const Case& c : cases) {
        StepToEnd(m, c.row);
        EXPECT_EQ(AL_MotionCtrlGetNum(&m), c.rowAfter) << c.row;
        EXPECT_GE(AL_MotionCtrlGetFrame(&m), c.low - 1e-4f) << c.row;
        EXPECT_LE(AL_MotionCtrlGetFrame(&m), c.high + 1e-4f) << c.row;
        EXPECT_EQ(AL_MotionCtrlIsHold(&m), c.hold ? 1 : 0) << c.row;
        EXPECT_EQ((m.flags & kMotionCtrlBlending) != 0, c.blending) << c.row;
    }
    // The bounce plays back the other way, the blend of 23 takes its 20 frames.
    StepToEnd(m, 4);
    EXPECT_LT(m.speed, 0.0f);
    EXPECT_EQ(m.end, 3.0f);
    StepToEnd(m, 23);
    EXPECT_NEAR(m.blendStep, 1.0f / 20.0f, 1e-6);
    EXPECT_EQ(m.nextRow, 22u);
    // Row 128 repeats itself with a one-frame blend.
    StepToEnd(m, 128);
    EXPECT_EQ(m.nextRow, 128u);
    AL_MotionCtrlStep(&m);
    EXPECT_EQ(AL_MotionCtrlGetNum(&m), 128u);
    EXPECT_EQ(AL_MotionCtrlGetFrame(&m), 0.0f);
}

TEST_F(CreatureTest, BlendsTakeTheirRowsFramesAndZeroCompletesOnTheNextStep) {
    GardenMotionCtrl m;
    AL_MotionCtrlInit(&m, MopiMotionTable, kMopiMotionRows);
    AL_MotionCtrlSet(&m, 8);   // blend -40: the default 15 frames
    int steps = 0;
    while (AL_MotionCtrlGetNum(&m) != 8 && steps < 100) {
        AL_MotionCtrlStep(&m);
        ++steps;
        if (steps < 15) EXPECT_EQ(AL_MotionCtrlGetNum(&m), 0u);   // the old row until done
    }
    EXPECT_EQ(steps, 15);
    for (uint32_t row : {619u, 620u}) {
        AL_MotionCtrlSet(&m, row);
        AL_MotionCtrlStep(&m);
        EXPECT_EQ(AL_MotionCtrlGetNum(&m), row);
        EXPECT_FALSE(std::isinf(m.blendStep));
    }
    // A row past the table is refused.
    EXPECT_EQ(AL_MotionCtrlSet(&m, kMopiMotionRows), nullptr);
    EXPECT_EQ(AL_MotionCtrlGetNum(&m), 620u);
    // A rate of 2 doubles one step only.
    AL_MotionCtrlSetNow(&m, 9);
    AL_MotionCtrlSetRate(&m, 2.0f);
    AL_MotionCtrlStep(&m);
    AL_MotionCtrlStep(&m);
    EXPECT_NEAR(AL_MotionCtrlGetFrame(&m), 17.0f + 3 * 0.12f, 1e-4);
    // Frames are held to the range, a reversed row's the other way round.
    AL_MotionCtrlSetFrame(&m, 40.0f);
    EXPECT_EQ(AL_MotionCtrlGetFrame(&m), 25.0f);
    AL_MotionCtrlSetNow(&m, 293);
    AL_MotionCtrlSetFrame(&m, 1.0f);
    EXPECT_EQ(AL_MotionCtrlGetFrame(&m), 6.0f);
}

TEST_F(CreatureTest, LandingBouncesByTheRestitutionAndASlowCreatureComesToRest) {
    EnterWith({});
    Task* c = Standing({10, -0.2f, 10});
    GardenMoveWork* m = AL_GetMoveWork(c);
    ASSERT_NE(m, nullptr);
    for (float e : {0.9f, 0.7f}) {
        c->work->position.y = -0.2f;
        m->state = kMoveStopWhenSlow;
        m->groundRestitution = e;
        m->velocity = {0, -1, 0};
        AL_UpdateLandContact(c);
        EXPECT_NEAR(m->velocity.y, e == 0.9f ? 0.8f : 0.4f, 1e-5) << e;
        EXPECT_NEAR(c->work->position.y, 0.0f, 1e-4);
        EXPECT_TRUE(m->state & kMoveOnGround);
    }
    m->velocity = {0.005f, 0, 0};
    m->gravity = 0;
    AL_MoveStep(c);
    EXPECT_TRUE(m->state & kMoveAtRest);
    EXPECT_EQ(m->velocity.x, 0.0f);
    const Vec3 still = c->work->position;
    for (int n = 0; n < 10; ++n) AL_MoveStep(c);
    EXPECT_EQ(c->work->position.x, still.x);
    // A push above 0.01 wakes it.
    m->velocity = {0.5f, 0, 0};
    AL_MoveStep(c);
    EXPECT_FALSE(m->state & kMoveAtRest);
    EXPECT_NEAR(c->work->position.x, still.x + 0.5f, 1e-5);
}

TEST_F(CreatureTest, TurningAndMovingByAnAngleGoTowardTheTarget) {
    EnterWith({});
    Task* c = Standing({0, 0, 0});
    struct Case {
        Vec3 target;
        int32_t yaw;
    };
    for (const Case& k : {Case{{10, 0, 0}, 16384}, Case{{0, 0, 10}, 0}, Case{{-10, 0, 0}, 49152}}) {
        c->work->position = {0, 0, 0};
        AL_SetMoveTarget(c, k.target);
        EXPECT_EQ(AL_TurnToTarget(c, 65536), 0u);
        EXPECT_EQ(c->work->rotation.y & 0xFFFF, k.yaw);
        // A velocity set by that heading moves it there.
        const float before = AL_GetTargetDistance(c);
        AL_SetVelocityByAngle(c, c->work->rotation.y, 1.0f);
        GardenMoveWork* m = AL_GetMoveWork(c);
        m->gravity = 0;
        m->state = 0;
        AL_MoveStep(c);
        EXPECT_NEAR(AL_GetTargetDistance(c), before - 1.0f, 1e-3);
        AL_ClearMoveVelocity(c);
    }
}

TEST_F(CreatureTest, EmotionsNeedsAndTraitsKeepTheirRanges) {
    EnterWith({});
    Task* c = Standing();
    struct Case {
        int32_t index, start, delta, result;
    };
    for (const Case& k : {Case{kEmotionPleasure, 150, 300, 200}, Case{kNeedHunger, 20, -50, 0},
                          Case{kTraitCalm, 10, -150, -100}, Case{kNeedTire, 9990, 100, 10000}}) {
        AL_SetEmotion(c, k.index, k.start);
        EXPECT_EQ(AL_AddEmotion(c, k.index, k.delta), k.result) << k.index;
        EXPECT_EQ(AL_GetEmotion(c, k.index), k.result) << k.index;
    }
    EXPECT_EQ(AL_GetEmotion(c, 32), -1);
    MopiRecord* r = AL_GetMopiRecord(c);
    r->lifeMax = 3050;
    r->life = 3000;
    AL_AddLifeMax(c, -100);
    EXPECT_EQ(r->lifeMax, 2950);
    EXPECT_EQ(r->life, 2950);
}

// What a creature knows is kept a bit a thing: a bit within its byte (or
// the toys' word) is set, found and cleared alone; one past the field's
// width is none of its bits and leaves the others as they were.
TEST_F(CreatureTest, KnowledgeBitsStayWithinTheirFields) {
    EnterWith({});
    Task* c = Standing();
    MopiRecord* r = AL_GetMopiRecord(c);
    struct Case {
        const char* what;
        void (*set)(Task*, int32_t);
        int32_t (*test)(Task*, int32_t);
        void (*clear)(Task*, int32_t);
        uint32_t (*field)(const MopiRecord*);
        int32_t width;
    };
    const Case cases[] = {
        {"art", AL_SetArtFlag, AL_TestArtFlag, AL_ClearArtFlag, [](const MopiRecord* m) -> uint32_t { return m->knowledge.art; }, 8},
        {"songs", AL_SetSongFlag, AL_TestSongFlag, AL_ClearSongFlag, [](const MopiRecord* m) -> uint32_t { return m->knowledge.songs; }, 8},
        {"toys", AL_SetToyFlag, AL_TestToyFlag, AL_ClearToyFlag, [](const MopiRecord* m) -> uint32_t { return m->knowledge.toys; }, 16},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        k.set(c, 1);
        EXPECT_EQ(k.field(r), 2u);
        for (int32_t n : {k.width, k.width + 1, -1}) {
            k.set(c, n);
            EXPECT_EQ(k.field(r), 2u) << n;
            EXPECT_EQ(k.test(c, n), 0) << n;
            k.clear(c, n);
            EXPECT_EQ(k.field(r), 2u) << n;
        }
        EXPECT_EQ(k.test(c, 1), 1);
        k.clear(c, 1);
        EXPECT_EQ(k.field(r), 0u);
    }
}

TEST_F(CreatureTest, AnAgeUnitEvery121UpdatesAgesChildrenAndAdultsTheirOwnWay) {
    EnterWith({{2, -1, {}, 0}, {22, -1, {}, 1}, {6, -1, {}, 1}});
    const std::vector<Task*> made = Creatures();
    ASSERT_EQ(made.size(), 3u);
    for (Task* c : made) {
        AL_GetMopiRecord(c)->adultAge = 200;
        for (int n = 0; n < 121; ++n) AL_UpdateMopiParams(c);
    }
    const MopiRecord* child = AL_GetMopiRecord(made[0]);
    EXPECT_EQ(child->age, 1);
    EXPECT_EQ(child->adultAge, 200);
    EXPECT_NEAR(child->bodyValues[6], 1.0f / 60.0f, 1e-6);
    const MopiRecord* murko = AL_GetMopiRecord(made[1]);
    EXPECT_EQ(murko->adultAge, 201);
    EXPECT_EQ(murko->lifeMax, 3000);   // type 22 loses no life maximum
    const MopiRecord* hero = AL_GetMopiRecord(made[2]);
    EXPECT_EQ(hero->adultAge, 201);
    EXPECT_EQ(hero->lifeMax, 3000 - (201 + 100) / 15);
    // A further call starts the next unit: no second age.
    AL_UpdateMopiParams(made[0]);
    EXPECT_EQ(child->age, 1);
}

TEST_F(CreatureTest, GainsRaiseOneLevelAtMostAndPortionsAddUp) {
    EnterWith({});
    Task* c = Standing();
    MopiRecord* r = AL_GetMopiRecord(c);
    // Item row 3 gives STAMINA (stat 4) 50.
    r->statProgress[0] = 5;
    AL_ApplyParamGains(c, 0, 13, 0);   // row 13: SWIM +30, FLY -20, STAMINA +10
    EXPECT_EQ(r->statProgress[0], 35);
    EXPECT_EQ(r->statProgress[1], 0);  // never below 0
    EXPECT_EQ(r->statProgress[4], 10);
    r->statProgress[4] = 95;
    r->statLevel[4] = 98;
    AL_ApplyParamGains(c, 0, 13, 0);   // STAMINA +10: 105 -> level 99, progress 5
    EXPECT_EQ(r->statLevel[4], 99);
    EXPECT_EQ(r->statProgress[4], 5);
    r->statProgress[4] = 95;
    AL_ApplyParamGains(c, 0, 13, 0);   // at level 99 the progress stops at 99
    EXPECT_EQ(r->statProgress[4], 99);
    EXPECT_EQ(r->statLevel[4], 99);
    // Four portions of row 3 (STAMINA 50): 12, 12, 12 and 14.
    r->statProgress[4] = 0;
    r->statLevel[4] = 0;
    std::vector<int> seen;
    for (int p = 0; p < 4; ++p) {
        const int before = r->statProgress[4];
        AL_ApplyParamGains(c, kGainPortion, 3, p == 3 ? 1 : 0);
        seen.push_back(r->statProgress[4] - before);
    }
    EXPECT_EQ(seen, (std::vector<int>{12, 12, 12, 14}));
}

// The palettes as the game loads them: each from its file's colours through
// the game's conversion; colour i of palette p is (6p, 2i, 250 - 6p).
void LoadTestPalettes() {
    for (int p = 0; p < kMopiPaletteCount; ++p) {
        std::vector<uint8_t> bgra;
        for (int i = 0; i < kMopiPaletteColours; ++i) {
            bgra.insert(bgra.end(), {static_cast<uint8_t>(250 - 6 * p), static_cast<uint8_t>(2 * i),
                                     static_cast<uint8_t>(6 * p), 255});
        }
        ASSERT_TRUE(AL_ConvertMopiPalette(6, bgra, MopiPalettes[p]));
    }
}

TEST_F(CreatureTest, TheBodyValuesBlendThePalettes) {
    LoadTestPalettes();
    MopiRecord r{};
    float out[3];
    auto red = [&](uint8_t type, float s, float t, float a, float g) {
        r.type = type;
        r.bodyValues[0] = s;
        r.bodyValues[1] = t;
        r.bodyValues[2] = a;
        r.bodyValues[6] = g;
        AL_BlendMopiColour(&r, 7, out);
        return out[2];
    };
    // The normal hero family's palettes are 9 (Z) to 14 (P): Z at growth 0
    // whatever the axes; P grown with s = 1 (t = 0 counts as 0.000001, so
    // the blend falls a hair short of P's value and truncates below it).
    EXPECT_EQ(red(6, 0.7f, -0.4f, 1, 0), 6 * 9.0f);
    EXPECT_NEAR(red(6, 1, 0, 1, 1), 6 * 14.0f, 1.0f);
    // A child: DC (8) when fully dark; halfway to the hero side at growth 0
    // the mean of HCZ (2) and NC00 (0).
    EXPECT_EQ(red(2, 0.3f, 0.3f, -1, 0.5f), 6 * 8.0f);
    EXPECT_EQ(red(2, 0, 0, 0.5f, 0), 6.0f);
    EXPECT_EQ(out[1], 14.0f);   // green 2 x 7 in every palette
    // Angles blend the short way round, through 0.
    const int32_t from[3] = {65000, 0, 0}, to[3] = {500, 0, 0};
    int32_t mid[3];
    AL_LerpAngles32(from, to, 0.5f, mid);
    const int32_t wrapped = ((mid[0] % 65536) + 65536) % 65536;
    EXPECT_TRUE(wrapped < 400 || wrapped > 65536 - 400) << mid[0];
}

TEST_F(CreatureTest, TypeColoursComeFromTheirTablesAndTypeChangeRefusesNonBodies) {
    MopiRecord r{};
    r.type = 20;
    r.bodyValues[0] = 0.8f;
    EXPECT_EQ(AL_MopiTypeColour(&r), 0xFFFFFFFFu);
    r.type = 2;
    r.bodyValues[0] = 0;
    r.bodyValues[6] = 0;
    r.bodyValues[2] = 0;
    EXPECT_EQ(AL_MopiTypeColour(&r), 0xFFFFFF4Cu);   // neutral row 0's young
    r.bodyValues[2] = 1;
    EXPECT_EQ(AL_MopiTypeColour(&r), 0xFF007FFFu);   // hero row 0's young
    r.bodyValues[2] = -1;
    EXPECT_EQ(AL_MopiTypeColour(&r), 0xFFFF7F7Fu);   // dark row 0's young

    EnterWith({{6, -1, {1, 0, 1}, 1}});
    Task* c = Creatures().at(0);
    const MopiBody* body = AL_GetMopiWork(c)->body;
    for (int type : {0, 1, 3, 4, 26}) {
        EXPECT_EQ(AL_ChangeMopiType(c, type), 0) << type;
        EXPECT_EQ(AL_GetMopiWork(c)->body, body);
        EXPECT_EQ(AL_GetMopiRecord(c)->type, 6);
    }
    EXPECT_EQ(AL_ChangeMopiType(c, 7), 1);
    EXPECT_EQ(AL_GetMopiRecord(c)->type, 7);
    EXPECT_NE(AL_GetMopiWork(c)->body, nullptr);
    // The dark variant's eyes: kind 10, its group's texture 8.
    EXPECT_EQ(AL_GetMopiWork(c)->face.defaultEye, 10);
    EXPECT_EQ(AL_GetMopiWork(c)->face.eyeModels[0]->materials[0].texture, 8u);
}

TEST_F(CreatureTest, TheSelectionKeepsTheEarlierOfATieAndAChildSkipsTheLastCandidates) {
    EnterWith({{5, -1, {}, 0.5f}, {2, -1, {}, 0}});
    const std::vector<Task*> made = Creatures();
    ASSERT_EQ(made.size(), 2u);
    for (int n = 0; n < 60; ++n) Frame();   // both settle on the floor
    Task* adult = made[0];
    Task* child = made[1];
    // Fear and sorrow without the player in sight score alike: fear is earlier.
    for (Task* c : {adult, child}) {
        c->work->rotation.y = 32768;   // away from the player
        AL_SetEmotion(c, kEmotionFear, 150);
        AL_SetEmotion(c, kEmotionSorrow, 150);
        AL_SelectBehavior(c);
        EXPECT_STREQ(AL_GetChosenBehavior(c), "AL_BehaviorCower");
        AL_SetEmotion(c, kEmotionFear, 0);
        AL_SetEmotion(c, kEmotionSorrow, 0);
    }
    // Out of life: the adult's last candidate wins; a child never weighs it.
    for (Task* c : {adult, child}) {
        AL_GetMopiRecord(c)->life = 0;
        ASSERT_EQ(AL_IsStopped(c), 1);
        AL_SelectBehavior(c);
    }
    EXPECT_STREQ(AL_GetChosenBehavior(adult), "AL_BehaviorDeath");
    EXPECT_STREQ(AL_GetChosenBehavior(child), "AL_BehaviorWander");
}

TEST_F(CreatureTest, WaterIsMetOncePerStay) {
    EnterWith({});
    Task* c = Standing({0, -3.0f, 0});
    MopiBehaviorState& b = AL_GetMopiWork(c)->behaviour;
    EXPECT_EQ(AL_CheckWater(c), 1);   // y + 2 below the first garden's -0.6
    EXPECT_EQ(b.flags & 0x5, 0x5);
    b.flags &= static_cast<uint16_t>(~0x4);
    EXPECT_EQ(AL_CheckWater(c), 1);
    EXPECT_EQ(b.flags & 0x5, 0x5);
    c->work->position.y = 0;
    EXPECT_EQ(AL_CheckWater(c), 0);
    EXPECT_EQ(b.flags & 0x5, 0);
}

TEST_F(CreatureTest, PerceptionSeesOnlyWithinTheDistanceAndHalfTheField) {
    EnterWith({});
    Task* c = Standing({0, 0, 0});
    Task* other = Standing({0, 0, 30});
    c->work->rotation.y = 0;
    AL_UpdatePerception(c);
    const PerceptionList& mopi = AL_GetMopiWork(c)->perception.lists[kSeenMopi];
    ASSERT_EQ(mopi.count, 1);
    EXPECT_EQ(mopi.entries[0].entry->owner, other);
    EXPECT_NEAR(mopi.nearestDistance, 30.0f, 1e-4);
    // Exactly at the sight distance, or exactly half the field off: unseen.
    other->work->position = {0, 0, 50};
    AL_UpdatePerception(c);
    EXPECT_EQ(mopi.count, 0);
    EXPECT_EQ(mopi.nearestIndex, -1);
    other->work->position = {0, 0, 20};
    c->work->rotation.y = 10012;
    AL_UpdatePerception(c);
    EXPECT_EQ(mopi.count, 0);
    c->work->rotation.y = 10011;
    AL_UpdatePerception(c);
    EXPECT_EQ(mopi.count, 1);
    // Never itself, and nothing else seen: no fruit, no toy.
    EXPECT_EQ(AL_GetNearestSeenFruit(c), nullptr);
    EXPECT_EQ(AL_GetNearestSeenKind6(c), nullptr);
}

} // namespace

namespace {

TEST(CreatureShading, AVertexShadesByItsDistanceFromTheNodesReference) {
    // k0 0.2, k1 0.4, k2 0.1, k3 0.5; s is 0.5 within 1.0 of the reference
    // and grows by 0.25 a unit beyond.
    const MopiShadingRecord r{0.2f, 0.4f, 0.1f, 0.5f, {0, 0}, 1.0f, 0.5f, 0.25f, {0, 0, 0}};
    struct Case {
        float distance, s, diffuse, specular;
    };
    const Case cases[] = {
        {0.0f, 0.5f, 0.3f, 0.61f},     // (0.4 x 0.5 + 0.2) x 0.75; 1 - (1 - 0.35) x 0.6
        {0.99f, 0.5f, 0.3f, 0.61f},
        {3.0f, 1.0f, 0.45f, 0.76f},    // s = 0.5 + 2 x 0.25
        {9.0f, 2.5f, 0.9f, 0.9994f},   // k3 s + k2 = 1.35: held at 0.999
    };
    for (const Case& c : cases) {
        const MopiVertexShade v = AL_ShadeAtDistance(r, c.distance);
        EXPECT_FLOAT_EQ(v.s, c.s) << c.distance;
        EXPECT_NEAR(v.diffuse, c.diffuse, 1e-5f) << c.distance;
        EXPECT_NEAR(v.specular, c.specular, 1e-5f) << c.distance;
    }
}

} // namespace
