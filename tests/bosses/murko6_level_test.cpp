// The sixth water fight's level, started as a stage start starts level 18:
// its view settings per act and clip level, the sky's scroll, the two cloud
// fields kept round the camera, the hints and the platform's land.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "bosses/common/life_gauge.h"
#include "bosses/murko/form6/murko6_level.h"
#include "core/bind/land_records.h"
#include "core/draw/sprites.h"
#include "core/draw/stage_fog.h"
#include "core/flow/game_state.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/level_state.h"
#include "core/settings.h"
#include "core/task.h"
#include "fields/clip_level.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/object_system.h"
#include "player/camera/camera.h"
#include "support/startup_drawing.h"

namespace {

// The fixture sets up the heap, the task system and the matrix stack, binds the stage's data and
// puts the globals the level reads at known values. The level code works on globals rather than on
// an object of its own, so a test changes CurrentAct, Settings.clipLevel or the camera first and
// then runs passes to see the effect.
class Murko6LevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitGameHeap();
        InitTaskSystem();
        InitStartupMatrixStack();
        BindMurko6StageData();
        CurrentLevel = Level::Murko6;
        CurrentAct = 0;
        CurrentCharacter = Character::Zibex;
        StageRetryCount = 0;
        // Clip level 0 is the full one, at which both cloud fields live; higher levels draw less
        // far.
        Settings.clipLevel = 0;
        LogicPassesLeft = 1;
        CameraData.position = {0.0f, 800.0f, -235.0f};
    }
    // Tasks go first, while the globals they work on still hold the test's values. The level, the
    // character and the camera are left as they are, since SetUp writes them again.
    void TearDown() override {
        DestroyAllTasks();
        LogicPassesLeft = 0;
        Settings.clipLevel = 0;
        CurrentAct = 0;
        StageRetryCount = 0;
    }
    // Creates the level task and runs one pass, so its first-pass work is done on return. Act,
    // clip level, character and retry count must be set before the call. A failed ASSERT leaves
    // only this helper, not the calling test.
    void StartLevel() {
        CreateLevelTask();
        ASSERT_NE(LevelTask, nullptr);
        RunAllTasks();
    }
    void Passes(int n) {
        for (int i = 0; i < n; ++i) RunAllTasks();
    }
};

// Where the camera stands relative to the puff: every puff of a field lies
// within the tile round the camera, 400 across and 100 up and down.
void ExpectPuffsRoundCamera(const CloudPuffField& field) {
    for (int i = 0; i < field.puffCount; ++i) {
        const CloudPuff& p = field.puffs[i];
        // The limits below are half the 800 by 200 by 800 tile. The extra 0.01 absorbs float
        // rounding: near x = 12345 neighbouring floats are already about 0.001 apart.
        const float dx = p.world.x - CameraData.position.x, dy = p.world.y - CameraData.position.y,
                    dz = p.world.z - CameraData.position.z;
        EXPECT_LE(std::fabs(dx), 400.0f + 1e-2f) << "puff " << i;
        EXPECT_LE(std::fabs(dy), 100.0f + 1e-2f) << "puff " << i;
        EXPECT_LE(std::fabs(dz), 400.0f + 1e-2f) << "puff " << i;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        // A puff may be inside the tile and still out of sight: at a corner, 400, 100 and 400
        // away, it stands about 574 off. Outside 40 to 400 the alpha must be exactly zero, not
        // just small.
        if (d < 40.0f || d > 400.0f) EXPECT_EQ(p.alpha, 0.0f) << "puff " << i << " at " << d;
        EXPECT_GE(p.alpha, 0.0f);
        EXPECT_LE(p.alpha, 1.0f);
    }
}

} // namespace

// The act chooses the fog and the background's far plane, while the clip level moves only the
// stage's far plane: act 0 goes from -2000 to -700 to -500 with the rest unchanged.
TEST_F(Murko6LevelTest, EachActAndClipLevelGetsItsViewSettings) {
    struct Case {
        int act, clip;
        float fogNear, fogFar, backgroundFar, stageFar;
    } const cases[] = {
        {0, 0, 1.0f, 2084.0f, -8600.0f, -2000.0f},
        {0, 1, 1.0f, 2084.0f, -8600.0f, -700.0f},
        {0, 2, 1.0f, 2084.0f, -8600.0f, -500.0f},
        {1, 0, 507.0f, 2470.0f, -11000.0f, -2000.0f},
        {1, 2, 507.0f, 2470.0f, -11000.0f, -500.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "act " << c.act << " clip " << c.clip);
        CurrentAct = static_cast<int16_t>(c.act);
        Settings.clipLevel = c.clip;
        StartLevel();
        EXPECT_EQ(CurrentStageFog.nearZ, c.fogNear);
        EXPECT_EQ(CurrentStageFog.farZ, c.fogFar);
        EXPECT_EQ(CurrentStageFog.color, c.act == 0 ? 0xFF060605u : 0xFF050605u);
        EXPECT_EQ(FogEmulationRangeB[0], -1.0f);
        EXPECT_EQ(FogEmulationRangeB[1], c.backgroundFar);
        EXPECT_EQ(FogEmulationRangeA[1], c.stageFar);
        EXPECT_FLOAT_EQ(StageColourScale[1], 0.96f);
        // Clears the level task so that the next case starts a fresh one, which takes up the new
        // act and clip level.
        DestroyAllTasks();
    }
}

// The background task runs alone here, without the level task. A step of 2 round 255 values is odd
// against even, so it visits each value once in 255 passes; 600 passes cover more than two rounds.
TEST_F(Murko6LevelTest, TheSkyScrollRunsDownByTwoAndStaysWithin0To254) {
    Task* bg = CreateTask(kTaskWork, 1, LevelBgTaskTable[Level::Murko6]);
    ASSERT_NE(bg, nullptr);
    // From 0: 253, 251, ... 1, then 254, 252, ... 0 and round again.
    int32_t expected = 0;
    for (int pass = 0; pass < 600; ++pass) {
        RunAllTasks();
        expected -= 2;
        // Adding 255 instead of resetting to a fixed value keeps the remainder: 0 becomes -2 and
        // then 253, while 1 becomes -1 and then 254.
        if (expected < 0) expected += 255;
        const int32_t s = bg->work->workSignedHalvesB[0];
        ASSERT_EQ(s, expected) << "pass " << pass;
        ASSERT_GE(s, 0);
        ASSERT_LE(s, 254);
    }
    EXPECT_EQ(bg->display, DrawMurko6Background);
}

TEST_F(Murko6LevelTest, PuffsStayRoundTheCameraWhereverItStands) {
    StartLevel();
    // The later cameras are far jumps, with negative and fractional coordinates, so the fields
    // must wrap over many tiles at once.
    const Vec3 cameras[] = {{0.0f, 800.0f, -235.0f}, {-5000.5f, -321.0f, -7777.0f}, {12345.0f, 3000.0f, 999.0f}};
    for (const Vec3& c : cameras) {
        SCOPED_TRACE(testing::Message() << "camera " << c.x << ", " << c.y << ", " << c.z);
        CameraData.position = c;
        Passes(40);
        ExpectPuffsRoundCamera(Murko6CloudFieldA);
        ExpectPuffsRoundCamera(Murko6CloudFieldB);
        int seen = 0;
        // ExpectPuffsRoundCamera would also accept a field whose alphas are all zero, so this
        // count proves that something is visible.
        for (int i = 0; i < Murko6CloudFieldA.puffCount; ++i) seen += Murko6CloudFieldA.puffs[i].alpha > 0.0f;
        EXPECT_GT(seen, 0) << "some puffs of a field of 50 show";
    }
}

// The offset is base minus camera, brought into 0 up to but not including the tile size. For the
// first case 99 - 100 = -1, which becomes 799; for the second -1500 - 100 = -1600, exactly two
// tiles, which must give 0 and not 800.
TEST(Murko6Clouds, ANegativeDifferenceWrapsIntoTheTile) {
    CameraData.position = {100.0f, 50.0f, -30.0f};
    struct Case {
        Vec3 base, offset;
    } const cases[] = {
        {{99.0f, 49.0f, -31.0f}, {799.0f, 199.0f, 799.0f}},     // just behind the camera
        {{-1500.0f, -350.0f, -1630.0f}, {0.0f, 0.0f, 0.0f}},    // two tiles behind, exactly
        {{-1499.0f, -349.5f, 770.0f}, {1.0f, 0.5f, 0.0f}},
        {{500.0f, 250.0f, 370.0f}, {400.0f, 0.0f, 400.0f}},     // ahead of it
    };
    for (const Case& c : cases) {
        // The field has no puffs, so the result comes from the base, the tile and the camera
        // alone.
        CloudPuffField field{c.base, {-1, -1, -1}, {800.0f, 200.0f, 800.0f}, nullptr, 0, 1.0f};
        WrapPositionAroundCamera(&field);
        EXPECT_NEAR(field.offset.x, c.offset.x, 1e-3f) << c.base.x;
        EXPECT_NEAR(field.offset.y, c.offset.y, 1e-3f) << c.base.y;
        EXPECT_NEAR(field.offset.z, c.offset.z, 1e-3f) << c.base.z;
        EXPECT_GE(field.offset.x, 0.0f);
        EXPECT_LT(field.offset.x, 800.0f);
        EXPECT_GE(field.offset.y, 0.0f);
        EXPECT_LT(field.offset.y, 200.0f);
    }
}

// The alpha rises over 40 to 80, holds at 1 up to 200 and falls to 0 at 400. At 60 it is 20 / 40 =
// 0.5, at 300 it is 100 / 200 = 0.5 and at 399 it is 1 / 200 = 0.005.
TEST(Murko6Clouds, APuffFadesInFrom40AndOutTo400) {
    struct Case {
        float d, alpha;
    } const cases[] = {{0.0f, 0.0f},   {39.9f, 0.0f}, {40.0f, 0.0f},  {60.0f, 0.5f},  {80.0f, 1.0f},
                       {200.0f, 1.0f}, {300.0f, 0.5f}, {399.0f, 0.005f}, {400.0f, 0.0f}, {450.0f, 0.0f}};
    for (const Case& c : cases) EXPECT_NEAR(CloudPuffDistanceAlpha(c.d), c.alpha, 1e-4f) << "at " << c.d;
}

TEST_F(Murko6LevelTest, BelowTheFullClipLevelOnlyTheFirstFieldLives) {
    Settings.clipLevel = 1;
    // The fields are globals that outlive a test, so an earlier one may have laid out field B. It
    // is blanked here so that any size, alpha or base found later was written by this level.
    std::fill(Murko6CloudFieldB.puffs, Murko6CloudFieldB.puffs + Murko6CloudFieldB.puffCount, CloudPuff{});
    Murko6CloudFieldB.base = {0.0f, 0.0f, 0.0f};
    StartLevel();
    Passes(20);
    for (int i = 0; i < Murko6CloudFieldB.puffCount; ++i) {
        EXPECT_EQ(Murko6CloudFieldB.puffs[i].size, 0.0f) << "field B is never laid out";
        EXPECT_EQ(Murko6CloudFieldB.puffs[i].alpha, 0.0f);
    }
    EXPECT_EQ(Murko6CloudFieldB.base.y, 0.0f) << "field B does not bob";
    ExpectPuffsRoundCamera(Murko6CloudFieldA);
}

TEST_F(Murko6LevelTest, TheCloudsDriftAndEndWhenTheActChanges) {
    StartLevel();
    Passes(2);
    const float z = Murko6CloudFieldA.base.z;
    Passes(10);
    // The sum wraps at the tile's depth: from z = 770, ten passes lead to 820 and so to 20.
    EXPECT_NEAR(Murko6CloudFieldA.base.z, std::fmod(z + 50.0f, 800.0f), 1e-3f) << "5 a pass along z";
    EXPECT_EQ(Murko6CloudFieldA.base.z, Murko6CloudFieldB.base.z);
    EXPECT_LE(std::fabs(Murko6CloudFieldA.base.x), 100.0f);
    EXPECT_LE(std::fabs(Murko6CloudFieldA.base.y), 20.0f);
    CurrentAct = 1;
    // A few passes let the cloud task notice the new act and end. A task still alive would move z
    // by 25 in the five passes after that.
    Passes(3);
    const float stopped = Murko6CloudFieldA.base.z;
    Passes(5);
    EXPECT_EQ(Murko6CloudFieldA.base.z, stopped) << "the cloud task freed itself";
}

// Each of the fight's three fighters starts on the platform inside the leash
// (220 round the arena centre, on the floor at 744) and faces the creature
// waiting at the centre: Gub has a row of his own, not the stage's origin.
TEST(Murko6Start, EachFighterStartsOnThePlatformFacingTheCentre) {
    struct Fighter {
        int character, act;
    } const fighters[] = {{Character::Zibex, 0}, {Character::Brakklod, 1}, {Character::Gub, 0}};
    for (const Fighter& f : fighters) {
        SCOPED_TRACE(f.character);
        const StartPositionRecord* row = nullptr;
        // The list ends at a row whose level is kLevelListEnd, and the first row matching both
        // level and act wins.
        for (const StartPositionRecord* r = StartPositionTables[f.character]; r && r->level != kLevelListEnd; ++r)
            if (r->level == Level::Murko6 && r->act == f.act) {
                row = r;
                break;
            }
        ASSERT_NE(row, nullptr);
        const float dx = 0.0f - row->x, dz = -385.0f - row->z;
        const float away = std::sqrt(dx * dx + dz * dz);
        EXPECT_LE(away, 220.0f);
        EXPECT_GT(away, 40.0f) << "inside the creature's reach";
        EXPECT_GE(row->y, 744.0f);
        // A full turn is 65536 yaw units, and the mask drops whole turns. Yaw 0 faces along +x and
        // 16384, a quarter turn, along +z.
        const float yaw = static_cast<float>(row->yaw & 0xFFFF) * 6.2831855f / 65536.0f;
        // The dot product of the facing and the unit vector to the centre is the cosine of the
        // angle between them; above 0.99 means within about 8 degrees.
        EXPECT_GT((std::cos(yaw) * dx + std::sin(yaw) * dz) / away, 0.99f) << "not facing the centre";
    }
}

// A result of -1 means no hint. A retry can outrank the time: Zibex at 7201 passes gets hint 1 on
// the first try but hint 0 after a retry. Hit points gate it too, as 6 gives hint 0 at 5401 passes
// and 5 gives none.
TEST(Murko6Hints, TheCharacterTheTimeAndTheRetriesChooseTheHint) {
    using namespace Character;
    struct Case {
        int character, passes, retries;
        float hp;
        int hint;
    } const cases[] = {
        {Zibex, 100, 0, 8.0f, -1},    {Zibex, 5401, 0, 6.0f, 0},   {Zibex, 5401, 0, 5.0f, -1},
        {Zibex, 10, 1, 1.0f, 0},      {Zibex, 7201, 0, 3.0f, 1},   {Zibex, 7201, 1, 2.0f, 0},
        {Brakklod, 5401, 0, 6.0f, 0}, {Brakklod, 7201, 0, 6.0f, -1}, {Gub, 10, 0, 0.0f, 2},
        {Gub, 7201, 0, 0.0f, 3},      {Gub, 10, 1, 0.0f, 3},       {Ryn, 9000, 3, 8.0f, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseMurko6Hint(c.character, c.passes, c.retries, c.hp), c.hint)
            << "character " << c.character << " passes " << c.passes << " retries " << c.retries << " hp " << c.hp;
}

TEST_F(Murko6LevelTest, AHintShowsOnceAndHoldsFor600Passes) {
    CurrentCharacter = Character::Gub;
    StartLevel();
    // A start with no retries clears the shown flags, which are globals and could still be set
    // from before.
    EXPECT_TRUE(std::none_of(std::begin(Murko6HintShown), std::end(Murko6HintShown), [](uint8_t f) { return f; }));
    Task* hints = CreateTask(kTaskWork, 1, Murko6HintTask);
    ASSERT_NE(hints, nullptr);
    // The task is stepped by calling exec directly, so nothing else advances. This first call
    // picks hint 2, sets its flag and loads the 600-pass counter; the next 600 calls keep it
    // active and the one after ends it.
    hints->exec(hints);
    EXPECT_EQ(Murko6HintShown[2], 1);
    EXPECT_EQ(hints->work->objectInt, 600);
    for (int i = 0; i < 600; ++i) {
        hints->exec(hints);
        ASSERT_EQ(Murko6HintActive, 1) << i;
    }
    hints->exec(hints);
    EXPECT_EQ(Murko6HintActive, 0);
    EXPECT_EQ(hints->work->objectInt, 0) << "hint 2 is not started twice";
    // On a retry the flags stay: hint 3 comes, hint 2 does not come back.
    DestroyAllTasks();
    // Set before the start, because the level keeps the shown flags when the retry count is not
    // zero.
    StageRetryCount = 1;
    StartLevel();
    EXPECT_EQ(Murko6HintShown[2], 1);
}

TEST_F(Murko6LevelTest, ThePlatformIsLandOfBothActsWithItsPiecesTwice) {
    for (int act = 0; act < 2; ++act) {
        const LandTable* t = LandTableSlots[Level::Murko6 * kLandActCount + act];
        ASSERT_NE(t, nullptr) << act;
        EXPECT_STREQ(t->texPackName, act == 0 ? "LM_MURKO6" : "LM_MURKO6_2");
        // With at least eight entries the first four and the last four cannot overlap. Each pair
        // shares one object, and the flags differ only in the 0x00040000 bit.
        ASSERT_GE(t->entryCount, 8);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(t->entries[i].object, t->entries[t->entryCount - 4 + i].object);
            EXPECT_EQ(t->entries[i].flags, 0xA0000001u);
            EXPECT_EQ(t->entries[t->entryCount - 4 + i].flags, 0xA0040001u);
        }
        // The floor under the fighters' start stands at 744.
        bool floor = false;
        for (int i = 0; i < t->entryCount; ++i) {
            const LandEntry& e = t->entries[i];
            // The arena's centre is at x 0, z -385, hence the added 385. The piece must be solid,
            // so one that is only drawn at that height does not count.
            if ((e.flags & kLandSolid) && std::fabs(e.y - 744.0f) < 1.0f && std::hypot(e.x, e.z + 385.0f) < 1.0f)
                floor = true;
        }
        EXPECT_TRUE(floor) << act;
    }
}

// A placed smoke puffs every seventh pass: one spinning sprite at its place,
// of the size and grey its placement gives.
TEST_F(Murko6LevelTest, TheSmokePuffsEverySeventhPassInItsSizeAndGrey) {
    // The pool and the sprite groups must exist before the emitter runs, and the group pointer is
    // read only after they are made.
    InitSpritePool(SpritePool, kSpritePoolSize);
    CreateStageSpriteGroups();
    const SpriteGroup* spin = SpriteFxGroupEntries[kFxSpin].group;
    ASSERT_NE(spin, nullptr);
    Task* smoke = CreateTask(kTaskWork, 3, SmokeEmitter);
    ASSERT_NE(smoke, nullptr);
    smoke->work->position = {-200.0f, 746.0f, -235.0f};
    // The y of the scale is the grey: its 0.3 comes back below as red, green and blue alike.
    smoke->work->scale = {4.0f, 0.3f, 0.0f};
    auto count = [spin] {
        int n = 0;
        for (const SpriteNode* s = spin->nodes; s != nullptr; s = s->next) ++n;
        return n;
    };
    std::vector<int> counts;
    for (int pass = 1; pass <= 21; ++pass) {
        RunAllTasks();
        counts.push_back(count());
    }
    // counts[i] is taken after pass i + 1, so indices 6, 13 and 20 are passes 7, 14 and 21. The
    // count climbs to 3 because no sprite ends within these passes.
    EXPECT_EQ(counts[5], 0) << "nothing in the first six passes";
    EXPECT_EQ(counts[6], 1);
    EXPECT_EQ(counts[12], 1);
    EXPECT_EQ(counts[13], 2);
    EXPECT_EQ(counts[20], 3);
    for (const SpriteNode* s = spin->nodes; s != nullptr; s = s->next) {
        EXPECT_FLOAT_EQ(s->color.r, 0.3f);
        EXPECT_FLOAT_EQ(s->color.g, 0.3f);
        EXPECT_FLOAT_EQ(s->color.b, 0.3f);
        EXPECT_NEAR(s->position.x, -200.0f, 1e-3f);
        EXPECT_NEAR(s->position.z, -235.0f, 1e-3f);
    }
    ResetSpritePool();
    // The table is a global, so a pointer left in it would outlast the heap that the next SetUp
    // starts afresh.
    for (SpriteGroupListEntry& e : SpriteFxGroupEntries) e.group = nullptr; // they lived in the test's heap
}
