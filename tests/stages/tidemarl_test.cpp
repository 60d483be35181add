// The beach stage: its act tables, the act set-up and end, the background's
// act phases, the water texture animations, the delayed music and the sea.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "core/draw/late_draw.h"
#include "core/draw/stage_fog.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/settings.h"
#include "core/task.h"
#include "objects/effects/strips_beams.h"
#include "platform/kv/model.h"
#include "player/camera/camera.h"
#include "player/player_slots.h"
#include "core/level_state.h"
#include "core/load/texture_packs.h"
#include "objects/object_system.h"
#include "player/land/land_table.h"
#include "stages/tidemarl/sea.h"
#include "stages/tidemarl/stage_data.h"
#include "stages/tidemarl/tidemarl.h"
#include "support/startup_drawing.h"
#include "tidemarl_binding.h"

namespace {

// Drives the beach stage's tasks by hand, with one exec call or one pass of a task list standing
// for a frame, and checks what they leave in shared globals: fog ranges, water and sea task
// pointers, ripples, sheet slots and material textures. The base fixture sets up the heap, the
// task system and the player tables before a test and destroys the tasks after it, so a test
// begins in play at act 0 with no water or sea task. The derived fixture binds the stage's own
// data on top, and its tests walk the land tables; the others build small models themselves.
class TidemarlTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitGameHeap();
        InitTaskSystem();
        InitStartupMatrixStack();
        ClearPlayerSlotTables();
        CurrentLevel = Level::Tidemarl;
        CurrentAct = 0;
        GameState = PlayState::Play;
        LogicPassesLeft = 0;
        Settings.clipLevel = 0;
        // Both pointers are globals that outlive a test, and tests read them to tell whether a
        // set-up made its task, so a pointer left by an earlier test would pass for a result.
        CurrentWaterTask = nullptr;
        TidemarlSeaTask = nullptr;
    }
    void TearDown() override {
        // AddPlayer leaves pointers to a task and its work in the slot tables. Destroying the
        // tasks makes those pointers stale, so the tables are cleared as well.
        DestroyAllTasks();
        ClearPlayerSlotTables();
        CurrentWaterTask = nullptr;
        TidemarlSeaTask = nullptr;
    }
    // Matches on the current exec only. A task that has swapped its exec, as TidemarlBgTask does
    // for TidemarlBgExec, counts under the new function and no longer under the one it was created
    // with.
    static int Count(int list, TaskFunc exec) {
        int n = 0;
        for (Task* t = TaskListHeads[list]; t != nullptr; t = t->next)
            if (t->exec == exec) ++n;
        return n;
    }
    // Enters one task in slot 0 of both player tables. The returned work is the record the table
    // points at, so a test can move the player or change its flags between calls.
    TaskWork* AddPlayer(float x, float y, float z) {
        Task* t = CreateTask(kTaskWork, 1, NullFunction);
        PlayerTasks[0] = t;
        PlayerTaskWorks[0] = t->work;
        t->work->position = {x, y, z};
        return t->work;
    }
};

TEST_F(TidemarlTest, ActTablesSetFogRangesAndSkyScale) {
    // Fog near, far and colour follow the act alone, while viewFar also follows the clip level.
    // farFar is written before the 1000 is taken off, so act 0 at clip 0 expects -4569 - 1000 =
    // -5569. In act 0 the sky scale shrinks with the clip level too: 1.45 becomes 0.725 at clip 1
    // (half) and 0.435 at clip 2 (0.3 times).
    struct Row {
        int act, clip;
        float fogNear, fogFar;
        uint32_t colour;
        float farFar, viewFar;
        float sky[3];
    };
    const Row rows[] = {
        {0, 0, -1, -5747, 0xFF6F96E1, -4569, -4400, {1.45f, 1.23f, 1.11f}},
        {0, 1, -1, -5747, 0xFF6F96E1, -2284.5f, -2200, {0.725f, 0.615f, 0.555f}},
        {0, 2, -1, -5747, 0xFF6F96E1, -2284.5f, -2200, {0.435f, 0.369f, 0.333f}},
        {1, 0, -1, -5747, 0xFF6F96E1, -2892, -2752, {1.29f, 1.16f, 1.29f}},
        {1, 1, -1, -5747, 0xFF6F96E1, -2892, -1700, {1.29f, 1.16f, 1.29f}},
        {1, 2, -1, -5747, 0xFF6F96E1, -2892, -1700, {1.29f, 1.16f, 1.29f}},
        {2, 0, -100, -4000, 0xFF307889, -3000, -1850, {1.3f, 1.3f, 1.3f}},
        {2, 1, -100, -4000, 0xFF307889, -3000, -925, {1.3f, 1.3f, 1.3f}},
        {2, 2, -100, -4000, 0xFF307889, -3000, -555, {1.3f, 1.3f, 1.3f}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "act " << r.act << " clip " << r.clip);
        // SetTidemarlFog takes no arguments and picks its row from these two globals, so both must
        // be set before the call.
        CurrentAct = static_cast<int16_t>(r.act);
        Settings.clipLevel = r.clip;
        SetTidemarlFog();
        EXPECT_EQ(CurrentStageFog.nearZ, r.fogNear);
        EXPECT_EQ(CurrentStageFog.farZ, r.fogFar);
        EXPECT_EQ(CurrentStageFog.color, r.colour);
        EXPECT_EQ(CurrentStageFog.mode, 1u);
        EXPECT_EQ(FogEmulationRangeB[0], -1.0f);
        EXPECT_EQ(FogEmulationRangeB[1], r.farFar - 1000.0f); // the far range is pulled in by 1000
        EXPECT_EQ(FogEmulationRangeA[0], -1.0f);
        EXPECT_EQ(FogEmulationRangeA[1], r.viewFar);
        // The scales may differ by a few units in the last place; the ranges above must match
        // exactly.
        for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(StageColourScale[i], r.sky[i]);
    }
}

TEST_F(TidemarlTest, EachActSetUpMakesItsTasksAndMusic) {
    // The animations go into list 3 in act 0 and list 1 in acts 1 and 2, so the list to search is
    // part of the case. Act 3 ends up in act 0's phase but gets no animations, music, water or
    // sea.
    struct Case {
        int act;
        int8_t mode;
        int animationsList, animations;
        bool water, sea;
    };
    const Case cases[] = {{0, kTidemarlAct0, 3, 2, true, false},
                          {1, kTidemarlAct1, 1, 3, false, true},
                          {2, kTidemarlAct2, 1, 3, false, true},
                          {3, kTidemarlAct0, 1, 0, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.act);
        // Without this reset the counts would add up across cases: act 1 would also find act 0's
        // music task, and act 0's water pointer would still be set.
        DestroyAllTasks();
        InitTaskSystem();
        CurrentWaterTask = TidemarlSeaTask = nullptr;
        CurrentAct = static_cast<int16_t>(c.act);
        Task* level = CreateTask(kTaskWork, 0, TidemarlLevelTask);
        // Called directly and not through a list pass, so the tasks it makes have not run yet when
        // they are counted below.
        TidemarlLevelTask(level);
        EXPECT_EQ(level->work->mode, c.mode);
        EXPECT_EQ(Count(c.animationsList, TextureAnimationTask), c.animations);
        EXPECT_EQ(Count(0, DelayedSetMusicTask), c.act <= 2 ? 1 : 0);
        EXPECT_EQ(CurrentWaterTask != nullptr, c.water);
        EXPECT_EQ(TidemarlSeaTask != nullptr, c.sea);
        if (c.sea) {
            // The sea task's mode is one more than the act: 2 for act 1 and 3 for act 2.
            EXPECT_EQ(TidemarlSeaTask->work->mode, c.act + 1);
        }
    }
}

TEST_F(TidemarlTest, Act1SetUpLetsZibexGoOnTalking) {
    CurrentAct = 1;
    CurrentCharacter = Character::Zibex;
    TaskWork* p = AddPlayer(0, 0, 0);
    // Two bits are set, 0x0800 and 0x0001. The set-up must clear the first and keep the second,
    // which shows that it masks the flags and does not overwrite them.
    p->flags = 0x0801;
    Task* level = CreateTask(kTaskWork, 0, TidemarlLevelTask);
    TidemarlLevelTask(level);
    EXPECT_EQ(p->flags, 0x0001);
}

TEST_F(TidemarlTest, Act0EndsStrictlyInsideTheEndPoint) {
    Task* level = CreateTask(kTaskWork, 0, TidemarlLevelTask);
    // Setting the phase by hand skips the set-up, so the calls below exercise nothing but act 0's
    // end check.
    level->work->mode = kTidemarlAct0;
    TidemarlLevelTask(level); // no player: nothing happens
    EXPECT_EQ(level->work->mode, kTidemarlAct0);
    // The player shares the end point's y and z, so the x offset is the whole distance: 22.0
    // leaves the act running and 21.9 ends it.
    TaskWork* p = AddPlayer(kTidemarlAct0EndX + 22.0f, kTidemarlAct0EndY, kTidemarlAct0EndZ);
    TidemarlLevelTask(level);
    EXPECT_EQ(level->work->mode, kTidemarlAct0) << "exactly 22 away is not close enough";
    p->position.x = kTidemarlAct0EndX + 21.9f;
    TidemarlLevelTask(level);
    EXPECT_EQ(level->work->mode, kTidemarlSetUp) << "the next act's set-up runs next frame";
}

TEST_F(TidemarlTest, BackgroundLeavesAct1BeforeAct2Starts) {
    CurrentAct = 1;
    Task* bg = CreateTask(kTaskWork, 1, TidemarlBgTask);
    // The first call only hands over: it replaces the task's exec with TidemarlBgExec, which the
    // test then calls directly, once for each frame.
    TidemarlBgTask(bg);
    ASSERT_EQ(bg->exec, TidemarlBgExec);
    TidemarlBgExec(bg); // 0 -> act 1 start, which runs on into the running phase
    // Mode 4 is act 1's running phase, and mode 7 below is act 2's. The start phase sets the fog
    // and moves on in the same call, so a single call goes from 0 to 4.
    EXPECT_EQ(bg->work->mode, 4);
    EXPECT_EQ(FogEmulationRangeA[1], -2752.0f);
    // The level task does not run in this test, so the sea task is made by hand to give the
    // leaving phase something to release.
    CreateTidemarlSeaTask(kSeaTaskAct1);
    ASSERT_NE(TidemarlSeaTask, nullptr);

    CurrentAct = 2;
    TidemarlBgExec(bg); // running -> leaving, which releases the act at once
    // Leaving ends at mode 0 within this one call, and the start phase of act 2 runs on the next.
    // Between the two calls the old view range of -2752 therefore still stands.
    EXPECT_EQ(bg->work->mode, 0);
    EXPECT_EQ(TidemarlSeaTask, nullptr);
    EXPECT_EQ(FogEmulationRangeA[1], -2752.0f) << "act 2's fog waits for its start phase";
    TidemarlBgExec(bg);
    EXPECT_EQ(bg->work->mode, 7);
    EXPECT_EQ(FogEmulationRangeA[1], -1850.0f);
    EXPECT_EQ(CurrentStageFog.color, 0xFF307889u);

    CurrentLevel = Level::Gusteryn;
    TidemarlBgExec(bg); // another level: the task frees itself
    // The count is taken without a list pass in between, so the call itself must have taken the
    // task out.
    EXPECT_EQ(Count(1, TidemarlBgExec), 0);
}

TEST_F(TidemarlTest, TextureAnimationCyclesTheMaterials) {
    ModelMaterial materials[3]{};
    Model model{};
    model.materials = materials;
    model.materialCount = 3;
    ObjectNode node{};
    node.model = &model;
    // Materials 0 and 2 are listed and 1 is left out, so the test can tell a listed material from
    // its neighbour. The second row has a null node and animates nothing.
    const TextureAnimationEntry table[2] = {{&node, 2, {0, 2}, 88, 2, }, {nullptr, 0, {}, 0, 0}};
    const TextureAnimationDef def{0, 3, table, 2, 15};
    Task* t = CreateTextureAnimationTask(&def, kTaskWork | kTaskSmallWork);
    ASSERT_NE(t, nullptr);
    t->exec(t); // set-up
    // An arbitrary mark on the unlisted material; it has to survive each step below.
    materials[1].texture = 0xABCD;
    // Two frames a step, 15 textures, then back to the first.
    const struct { int frames; uint32_t texture; } steps[] = {{1, 88}, {1, 89}, {2, 90}, {24, 102}, {2, 88}};
    // The frame counts add up to 1, 2, 4, 28 and 30 frames since the set-up. At two frames a step,
    // frame 28 is step 14, texture 88 + 14 = 102, and frame 30 is step 15, which wraps to 88.
    for (const auto& s : steps) {
        for (int i = 0; i < s.frames; ++i) t->exec(t);
        EXPECT_EQ(materials[0].texture, s.texture);
        EXPECT_EQ(materials[2].texture, s.texture);
        EXPECT_EQ(materials[1].texture, 0xABCDu) << "unlisted materials keep their texture";
    }
    // Two paused calls make up one full step, so the texture would have moved on to 89 if the
    // pause did not hold the count.
    GameState = PlayState::Pause;
    t->exec(t);
    t->exec(t);
    EXPECT_EQ(materials[0].texture, 88u) << "the pause menu stops the animation";
    GameState = PlayState::Play;
    // The definition names act 0 and list 3, so changing the act and running that list is enough
    // to end the task.
    CurrentAct = 1;
    RunTaskList(3);
    RunTaskList(3);
    EXPECT_EQ(Count(3, TextureAnimationTask), 0) << "the animation ends with its act";
}

TEST_F(TidemarlTest, DelayedMusicWaitsItsDelay) {
    Task* t = CreateDelayedMusic(29, 10);
    ASSERT_NE(t, nullptr);
    // Ten passes bring the delay from 10 down to 0, which still counts as waiting; the eleventh
    // takes it below zero.
    for (int i = 0; i < 10; ++i) RunTaskList(0);
    EXPECT_EQ(Count(0, DelayedSetMusicTask), 1) << "ten frames of delay";
    RunTaskList(0); // the delay goes negative: music, then the task ends
    RunTaskList(0);
    EXPECT_EQ(Count(0, DelayedSetMusicTask), 0);
}

TEST_F(TidemarlTest, FixModelsOnlyAtTheLowestDetail) {
    ModelMaterial five[5]{}, two[2]{};
    // Both bits are set so that the check shows the blend bit alone being cleared, with the
    // texture bit kept.
    for (ModelMaterial& m : five) m.attributes = kMatAlphaBlend | kMatTextured;
    for (ModelMaterial& m : two) m.attributes = kMatAlphaBlend | kMatTextured;
    uint32_t landFlags = 0x80000001u;
    // The fix reaches five materials through five separate pointers, the pair through one pointer
    // to its first element, and the land piece through the address of its flags.
    for (int i = 0; i < 5; ++i) TidemarlModels.fixMaterials[i] = &five[i];
    TidemarlModels.fixMaterials2 = two;
    TidemarlModels.act0FarLandFlags = &landFlags;
    for (int clip : {0, 1}) {
        TidemarlFixModels(clip);
        EXPECT_EQ(five[0].attributes, kMatAlphaBlend | kMatTextured);
        EXPECT_EQ(landFlags, 0x80000001u);
    }
    TidemarlFixModels(2);
    for (const ModelMaterial& m : five) EXPECT_EQ(m.attributes, kMatTextured);
    for (const ModelMaterial& m : two) EXPECT_EQ(m.attributes, kMatTextured);
    // Only the top bit goes: 0x80000001 becomes 1.
    EXPECT_EQ(landFlags, 1u);
    // TidemarlModels is global and now points at this test's locals, so it is emptied before they
    // go out of scope.
    TidemarlModels = {};
}

// The stage's own data bound, as the game binds it at start-up.
class TidemarlBoundTest : public TidemarlTest {
protected:
    void SetUp() override {
        TidemarlTest::SetUp();
        // The binding is built after the base set-up and dropped before the base tear-down, so it
        // exists only while the heap and the task system are up. The optional lets the fixture
        // choose both moments.
        binding_.emplace();
    }
    void TearDown() override {
        binding_.reset();
        TidemarlTest::TearDown();
    }
    // The act's land entry drawing this node; null when none does.
    static const LandEntry* LandEntryOf(int act, const ObjectNode* node) {
        // The slots are laid out level by level with kLandActCount acts each. A null table fails
        // the loop's first condition, so the search returns null without reading it.
        const LandTable* t = LandTableSlots[Level::Tidemarl * kLandActCount + act];
        for (int i = 0; t != nullptr && i < t->entryCount; ++i)
            if (t->entries[i].object == node) return &t->entries[i];
        return nullptr;
    }
    std::optional<TidemarlBinding> binding_;
};

// Each act's set-up starts its animations, and they step the water of the
// act's own land: each entry's node is a drawn piece of that land, each
// listed material takes the animation's texture, the animation without a
// listed material leaves its node as it is.
TEST_F(TidemarlBoundTest, EachActsAnimationsStepTheWaterOfItsLand) {
    // The position of a row is the animation's number k, passed to TidemarlTextureAnimationEntries
    // below, so the order of the rows matters.
    struct Row {
        int act;
        uint32_t first, framesPerStep, textures;
        int nodes;      // entries with a node
        bool listsMaterials;
    };
    const Row rows[8] = {{0, 88, 2, 15, 13, true}, {0, 73, 5, 15, 17, true}, {1, 62, 2, 15, 12, true},
                         {1, 47, 5, 15, 14, true}, {1, 77, 2, 12, 1, false}, {2, 74, 2, 15, 27, true},
                         {2, 59, 5, 15, 9, true},  {2, 0, 2, 12, 1, true}};
    for (int act = 0; act < 3; ++act) {
        SCOPED_TRACE(act);
        DestroyAllTasks();
        InitTaskSystem();
        CurrentWaterTask = TidemarlSeaTask = nullptr;
        CurrentAct = static_cast<int16_t>(act);
        Task* level = CreateTask(kTaskWork, 0, TidemarlLevelTask);
        TidemarlLevelTask(level);
        const int list = act == 0 ? 3 : 1;
        // This pass only shows the first texture. Frames are counted from the next one, which is
        // why the loop below starts at 1.
        RunTaskList(list); // the animations set themselves up
        // Holds pointers to live materials, paired with the row that gives their expected cycle.
        // Materials of the animation that lists none go into still.
        std::vector<std::pair<const ModelMaterial*, const Row*>> stepped;
        std::vector<const ModelMaterial*> still;
        for (int k = 0; k < 8; ++k) {
            const Row& r = rows[k];
            if (r.act != act) continue;
            int nodes = 0;
            for (const TextureAnimationEntry& e : TidemarlTextureAnimationEntries(k)) {
                if (e.node == nullptr) continue;
                ++nodes;
                // Looks the node up by address, so the animation must share the node the land
                // draws; an equal copy would not be found.
                const LandEntry* land = LandEntryOf(act, e.node);
                ASSERT_NE(land, nullptr) << "animation " << k;
                EXPECT_TRUE(land->flags & kLandDrawable);
                EXPECT_FALSE(land->flags & kLandSolid) << "water is not walked on";
                const Model* m = static_cast<const Model*>(e.node->model);
                ASSERT_NE(m, nullptr);
                EXPECT_EQ(m->materials[0].texture, r.first) << "animation " << k;
                EXPECT_EQ(e.materialCount, r.listsMaterials ? 1 : 0);
                if (r.listsMaterials) stepped.emplace_back(&m->materials[0], &r);
                else still.push_back(&m->materials[0]);
            }
            EXPECT_EQ(nodes, r.nodes) << "animation " << k;
        }
        // Thirty-one frames take the fast animations past their wrap: 15 textures at 2 frames each
        // repeat at frame 30. Those at 5 frames a step get as far as step 6, so their wrap is not
        // reached here.
        for (int frames = 1; frames <= 31; ++frames) {
            RunTaskList(list);
            for (const auto& [material, r] : stepped)
                ASSERT_EQ(material->texture, r->first + (frames / r->framesPerStep) % r->textures) << frames;
            // 77 is the first texture of row 4, the one animation that lists no material, and it
            // must still be there after each frame.
            for (const ModelMaterial* material : still) EXPECT_EQ(material->texture, 77u);
        }
    }
}

// The lowest detail makes the glassy rocks in act 0's shallows opaque (the
// four nodes of one five-material model and the node of a two-material
// one) and hides the far piece beyond act 0's end point; higher details
// leave them.
TEST_F(TidemarlBoundTest, TheLowestDetailFixesTheActZeroModelsItNames) {
    int fiveNodes = 0, twoNodes = 0;
    const Model* five = nullptr;
    const LandTable* t = LandTableSlots[Level::Tidemarl * kLandActCount];
    for (int i = 0; i < t->entryCount; ++i) {
        const Model* m = static_cast<const Model*>(t->entries[i].object->model);
        // Pieces are recognised by the address of their materials, not by content. Nodes that
        // share a model share its materials, so changing five materials alters four drawn pieces.
        if (m->materials == TidemarlModels.fixMaterials2) ++twoNodes;
        if (m->materials == TidemarlModels.fixMaterials[0]) {
            ++fiveNodes;
            five = m;
        }
    }
    EXPECT_EQ(fiveNodes, 4);
    EXPECT_EQ(twoNodes, 1);
    ASSERT_NE(five, nullptr);
    ASSERT_EQ(five->materialCount, 5);
    std::vector<ModelMaterial*> fixed;
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(TidemarlModels.fixMaterials[k], &five->materials[k]);
        fixed.push_back(TidemarlModels.fixMaterials[k]);
    }
    fixed.push_back(&TidemarlModels.fixMaterials2[0]);
    fixed.push_back(&TidemarlModels.fixMaterials2[1]);
    // The far piece: act 0's entry about (5909.7, 441.5, 775.2), radius 38.5, drawn.
    ASSERT_NE(TidemarlModels.act0FarLandFlags, nullptr);
    // Finds the land entry that owns the flags word by comparing addresses, since TidemarlModels
    // keeps only a pointer to the flags.
    const LandEntry* far = nullptr;
    for (int i = 0; i < t->entryCount; ++i)
        if (&t->entries[i].flags == TidemarlModels.act0FarLandFlags) far = &t->entries[i];
    ASSERT_NE(far, nullptr);
    EXPECT_NEAR(far->x, 5909.7f, 0.1f);
    EXPECT_NEAR(far->y, 441.5f, 0.1f);
    EXPECT_NEAR(far->z, 775.2f, 0.1f);
    EXPECT_NEAR(far->radius, 38.5f, 0.1f);
    const uint32_t farFlags = far->flags;
    ASSERT_TRUE(farFlags & kLandDrawable);
    // The blend bit has to be set at the start; otherwise finding it clear after clip level 2
    // would prove nothing.
    for (const ModelMaterial* m : fixed) ASSERT_TRUE(m->attributes & kMatAlphaBlend);
    for (int clip : {0, 1}) {
        TidemarlFixModels(clip);
        for (const ModelMaterial* m : fixed) EXPECT_TRUE(m->attributes & kMatAlphaBlend) << clip;
        EXPECT_EQ(far->flags, farFlags) << clip;
    }
    TidemarlFixModels(2);
    for (const ModelMaterial* m : fixed) EXPECT_FALSE(m->attributes & kMatAlphaBlend);
    EXPECT_EQ(far->flags, farFlags & ~kLandDrawable);
    // As they were, for the tests that follow in this program.
    for (ModelMaterial* m : fixed) m->attributes |= kMatAlphaBlend;
    *TidemarlModels.act0FarLandFlags = farFlags;
}

// ---- sea ----

TEST_F(TidemarlTest, WaterHeightOverARipple) {
    EXPECT_EQ(GetWaterHeight(0, 0), 0.0f) << "no water task";
    Task* w = CreateTidemarlWaterTask();
    // The first exec is the set-up; from then on the height is the calm level of -1.5 and no
    // longer 0.
    w->exec(w);
    EXPECT_EQ(GetWaterHeight(0, 0), -1.5f) << "calm water";
    // Radius 1.0 and width 0.5 become 65536/150 and half that; amplitude 2.
    AddWaterRipple(100.0f, 0.0f, 1.0f, 0.5f, 2.0f);
    // About 436.9 and 218.5. The ripple's band lies between these two distances from its centre,
    // and water outside it stays calm.
    const float radius = 65536.0f / 150.0f, inner = radius / 2.0f;
    // Heights are sampled at x 100, straight out along z from the centre, so d is the distance
    // itself. With 65536 units to a turn, -16425 is about -90.2 degrees and gives close to -1.5 -
    // 4 = -5.5; -75 gives about -1.529.
    struct Point {
        float d;
        float height;
    };
    // The angle is the whole part of (d - radius) x 150: 109.5 inside the
    // front is -16425, just past a quarter turn (a trough); half a unit
    // inside is -75, a shallow dip.
    const Point points[] = {
        {radius, -1.5f},                                     // on the front
        {inner, -1.5f},                                      // on the inner edge
        {radius + 10.0f, -1.5f},                             // ahead of the front
        {inner - 10.0f, -1.5f},                              // behind the band
        {radius - 109.5f, -1.5f + 4.0f * std::sin(-16425.0f * 6.2831853f / 65536.0f)},
        {radius - 0.5f, -1.5f + 4.0f * std::sin(-75.0f * 6.2831853f / 65536.0f)},
    };
    // One angle unit changes the height by at most 4 x 6.2832 / 65536, about 0.0004, so the
    // tolerance covers rounding in the angle's whole part.
    for (const Point& p : points) EXPECT_NEAR(GetWaterHeight(100.0f, p.d), p.height, 2e-3f) << p.d;
    EXPECT_NEAR(GetWaterHeight(100.0f - (radius - 109.5f), 0.0f), points[4].height, 2e-3f) << "a ring, in x too";
}

TEST_F(TidemarlTest, RipplesGrowFadeAndDie) {
    Task* w = CreateTidemarlWaterTask();
    w->exec(w);
    // The ripples are added after the set-up call, so that call does not age them and their first
    // frame is the next exec.
    for (int i = 0; i < 31; ++i) AddWaterRipple(0, 0, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(WaterRippleCount(), 30) << "a 31st ripple is dropped";
    // A ripple starting at radius 0 only reaches a point once its front has passed it.
    EXPECT_EQ(GetWaterHeight(4.0f, 0.0f), -1.5f);
    w->exec(w);
    EXPECT_EQ(WaterRipples[0].radius, 8.0f);
    EXPECT_FLOAT_EQ(WaterRipples[0].amplitude, 0.985f);
    EXPECT_EQ(WaterRipples[0].life, 199.0f);
    // With the frame above this makes 199, leaving a life of 1 and the ripples still counted. The
    // next call is the 200th and removes them.
    for (int i = 0; i < 198; ++i) w->exec(w);
    EXPECT_EQ(WaterRippleCount(), 30);
    w->exec(w);
    EXPECT_EQ(WaterRippleCount(), 0) << "a life of 200 frames";
}

// The stage's end takes every task at once; the water must be gone with it,
// and a task made afterwards in the water task's record is not the water.
TEST_F(TidemarlTest, WaterEndsWithTheStage) {
    Task* w = CreateTidemarlWaterTask();
    w->exec(w);
    AddWaterRipple(0.0f, 0.0f, 1.0f, 1.0f, 2.0f);
    ASSERT_EQ(WaterRippleCount(), 1);
    DestroyAllTasks();
    EXPECT_EQ(GetWaterHeight(0.0f, 0.0f), 0.0f) << "no water task";
    // This task may be given the record the water task has just left. Its word is set to 3 so that
    // water code still using the old record would show, either as a height other than 0 or as a
    // changed word.
    Task* other = CreateTask(kTaskWork | kTaskExtWork, 6, NullFunction);
    ASSERT_NE(other, nullptr);
    other->work->workWordA = 3;
    EXPECT_EQ(GetWaterHeight(0.0f, 0.0f), 0.0f) << "still no water task";
    AddWaterRipple(0.0f, 0.0f, 1.0f, 1.0f, 2.0f);
    EXPECT_EQ(other->work->workWordA, 3u) << "the other task's word is its own";
    EXPECT_EQ(WaterRippleCount(), 0);
}

TEST_F(TidemarlTest, CalmWaterSinksBackToItsLevel) {
    CurrentAct = 0;
    // Reads CurrentAct and puts slot 0's origin at -1.5, so it has to come before the height is
    // raised by hand below.
    SetupSeaSheets();
    Task* w = CreateTidemarlWaterTask();
    w->exec(w);
    SegmentChainSlots[0].origin.y = 2.0f;
    int calls = 0;
    // Sinking from 2.0 to -1.5 at 0.1 a call takes 3.5 / 0.1 = 35 calls, give or take one for
    // rounding. The limit of 100 ends the loop if the sheet never sinks.
    while (SegmentChainSlots[0].origin.y > -1.5f && calls < 100) {
        w->exec(w);
        ++calls;
    }
    EXPECT_NEAR(calls, 35, 1) << "0.1 a frame from 2.0";
    EXPECT_NEAR(SegmentChainSlots[0].origin.y, -1.5f, 0.05f);
    w->exec(w);
    // The tolerance is half a step, so sinking one more 0.1 below the level would fail.
    EXPECT_NEAR(SegmentChainSlots[0].origin.y, -1.5f, 0.05f) << "and stays there";
    CurrentAct = 1;
    RunTaskList(6);
    RunTaskList(6);
    EXPECT_EQ(Count(6, TidemarlWaterExec), 0) << "the water ends with act 0";
}

// The sheets go into the late-draw queue at their act's depth; the second
// sheet of acts 1 and 2 only while the camera is within 3000 of its base.
TEST_F(TidemarlTest, SeaTasksQueueTheirSheetsAtTheActsDepth) {
    InitLateDraw();
    struct Case {
        int act;
        float cameraFromSlot1; // along x
        float depth;
        int sheets;
    };
    // The range check is strict on both sides: 2999 away queues the second sheet and 3000 does
    // not. Act 0 expects one sheet even with the camera right at slot 1.
    const Case cases[] = {
        {0, 0.0f, -17952.0f, 1},    {1, 2999.0f, -17952.0f, 2}, {1, 3000.0f, -17952.0f, 1},
        {2, -2999.0f, -37952.0f, 2}, {2, -3000.0f, -37952.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "act " << c.act << " camera " << c.cameraFromSlot1);
        CurrentAct = static_cast<int16_t>(c.act);
        SetupSeaSheets();
        // Read after SetupSeaSheets, because the camera is placed relative to the base the current
        // act has just given slot 1.
        const Vec3 base = SegmentChainSlots[1].origin;
        CameraData.position = {base.x + c.cameraFromSlot1, base.y, base.z};
        // Empties the queue, so that sheets from the previous case are not counted again.
        ResetLateDraw();
        Task* t = nullptr;
        if (c.act == 0) {
            t = CreateTidemarlWaterTask();
            t->exec(t); // init
            // The water task queues its sheet from within exec, while the sea task's display is
            // called directly in the other branch.
            t->exec(t); // a frame: the sheet is queued by the display step
        } else {
            CreateTidemarlSeaTask(c.act == 1 ? kSeaTaskAct1 : kSeaTaskAct2);
            t = TidemarlSeaTask;
            ASSERT_NE(t, nullptr);
            t->display(t);
        }
        int sheets = 0;
        // Walks the buckets from first to last, so the count does not depend on which one a depth
        // falls into. Entries of other kinds are passed over.
        for (int32_t b = 0; b < kLateBucketCount; ++b) {
            for (const LateDrawEntry* e = LateBucketFirst(b); e != nullptr; e = e->next) {
                if ((e->kind & kLateKindMask) != kLateCallback) continue;
                ++sheets;
                EXPECT_EQ(e->depth, c.depth);
            }
        }
        EXPECT_EQ(sheets, c.sheets);
        DestroyAllTasks();
        TidemarlSeaTask = nullptr;
    }
    ReleaseLateDraw();
}

TEST_F(TidemarlTest, SheetsPerAct) {
    struct Row {
        int act, slot;
        Vec3 origin;
        int strips, quads;
        float size, amplitude;
    };
    const Row rows[] = {
        {0, 0, {-3000, -1.5f, -1000}, 90, 35, 128, 40}, {1, 0, {700, -1.5f, -4850}, 60, 35, 128, 40},
        {1, 1, {-630, 540, -2160}, 27, 23, 64, 10},     {2, 0, {3500, -1.5f, -500}, 30, 30, 128, 20},
        {2, 1, {5845, -105, 2050}, 10, 10, 64, 5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "act " << r.act << " slot " << r.slot);
        CurrentAct = static_cast<int16_t>(r.act);
        // Deliberately wrong values, so the checks for index 0 and timer 4 can pass only if the
        // set-up resets them.
        SeaSheetFrames[r.slot] = {7, 0};
        SetupSeaSheets();
        const SegmentChainSlot& s = SegmentChainSlots[r.slot];
        EXPECT_EQ(s.origin.x, r.origin.x);
        EXPECT_EQ(s.origin.y, r.origin.y);
        EXPECT_EQ(s.origin.z, r.origin.z);
        EXPECT_EQ(s.strips, r.strips);
        EXPECT_EQ(s.quadsPerStrip, r.quads);
        EXPECT_EQ(s.quadSize, r.size);
        EXPECT_EQ(s.waveAmplitude, r.amplitude);
        EXPECT_EQ(SeaSheetFrames[r.slot].index, 0);
        EXPECT_EQ(SeaSheetFrames[r.slot].timer, 4);
        // The last quad's fourth vertex must lie at the sheet's full length. For act 0 that is
        // vertex 4 x 34 + 3 = 139, at z 128 x 35 = 4480.
        EXPECT_EQ(SegmentChainVertices[r.slot][4 * (r.quads - 1) + 3].z, r.size * r.quads);
    }
}

} // namespace
