// Orlumbra's moving scenery, run by the field's own tasks as the stage
// starts them: the act-0 models' textures slide every frame but not while
// paused, the falls throw their spray only in play, and the act's texture
// animator steps its materials through their run of pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "core/draw/stage_lights.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/flow/save/save_file.h"
#include "core/flow/stage.h"
#include "core/flow/story/story_state.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/load/files.h"
#include "core/settings.h"
#include "core/task.h"
#include "fields/field_control.h"
#include "fields/field_sky.h"
#include "fields/field_tables.h"
#include "objects/effects/sprite_spawners.h"
#include "host/gfx/recording_device.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/player_slots.h"
#include "support/startup_drawing.h"
#include "support/test_temp_folder.h"

namespace {

// One quad of four texture-coordinate pairs.
struct QuadModel {
    int16_t polygons[4] = {0, 1, 2, 3};
    int16_t uvs[8] = {0, 0, 255, 0, 0, 255, 255, 255};
    ModelMaterial material{0xFFFFFFFF, 0, 0.0f, 99, 0};
    ModelMesh mesh{static_cast<uint16_t>(kMeshQuads << 14), 1, polygons, nullptr, nullptr, nullptr, uvs, nullptr};
    Vec3 points[4] = {};
    Model model{points, nullptr, 4, &mesh, &material, 1, 1, {}, 1.0f, 0};
    ObjectNode node{0, &model, {}, {0, 0, 0}, {1.0f, 1.0f, 1.0f}, nullptr, nullptr};
};

class OrlumbraSceneryTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.enter();
        savedMode_ = GameMode;
        savedSettings_ = Settings;
        savedPasses_ = LogicPassesLeft;
        InitStartupMatrixStack();
        ResetSaveFileSelection();
        SaveFiles.noFile = 1;
        CreateNewSaveData();
        ResetGameProgress();
        GameMode = GameModeId::StoryStage;
        SetCurrentCharacter(Character::Zibex);
        ResetPlayState();
        StoryStates[0] = {};
        CurrentStoryState = &StoryStates[0];
        Settings.clipLevel = 0;
        saved_ = FieldSkies;
        std::copy(std::begin(OrlumbraFieldModels), std::end(OrlumbraFieldModels), savedScrolled_);
        // Act 2's scrolled models: each lists all but its last pair, the
        // even ones upward and the odd ones downward.
        for (int i = 0; i < 5; ++i) OrlumbraFieldModels[i] = {&scrolled_[i].model, 3, static_cast<uint32_t>(i & 1)};
        // What the start-up binding puts in the slots from the field's library.
        for (int i = 0; i < 6; ++i) FieldSkies.orlumbraScenery[i] = &scenery_[i].node;
        for (int act = 0; act < 2; ++act) {
            FieldSkies.orlumbraAnimated[act][0] = &animated_[act].material;
            FieldSkies.orlumbraAnimated[act][1] = nullptr;
        }
    }
    void TearDown() override {
        DestroyAllTasks();
        FreeFieldMessageBuffer();
        FieldSkies = saved_;
        std::copy(std::begin(savedScrolled_), std::end(savedScrolled_), OrlumbraFieldModels);
        CurrentStoryState = nullptr;
        GameState = PlayState::Play;
        GameMode = savedMode_;
        Settings = savedSettings_;
        LogicPassesLeft = savedPasses_;
        SetLevelAndAct(0, 0);
        SetEntrance(0);
    }
    GameModeId savedMode_{};
    GameSettings savedSettings_{};
    int32_t savedPasses_ = 0;
    static void Start(int act) {
        SetLevelAndAct(static_cast<uint8_t>(Level::Orlumbra), static_cast<uint8_t>(act));
        SetEntrance(0);
        LoadStageResources();
        StartLevel();
        GameState = PlayState::Play;
    }
    // One drawn frame of logic: the background draws the sky on it.
    static void Frame() {
        LogicPassesLeft = 0;
        RunAllTasks();
        ++FrameCount;
    }
    static int TumblingSprites() {
        const SpriteGroup* g = SpriteFxGroupEntries[kFxTumble].group;
        int n = 0;
        for (const SpriteNode* s = g != nullptr ? g->nodes : nullptr; s != nullptr; s = s->next) {
            if (s->update != nullptr && s->position.y == -20.0f && s->position.z <= -267.0f) ++n;
        }
        return n;
    }
    TempFolder folder_;
    FieldSkyModels saved_{};
    QuadModel scenery_[6];
    QuadModel animated_[2];
    QuadModel scrolled_[5];
    FieldModelRecord savedScrolled_[5]{};
};

TEST_F(OrlumbraSceneryTest, ActZeroSlidesItsSceneryEveryFrameButNotWhilePaused) {
    Start(0);
    for (int pass = 0; pass < 3; ++pass) Frame(); // the background sets the act up, then draws
    int16_t before[6];
    for (int i = 0; i < 6; ++i) before[i] = scenery_[i].uvs[1];
    Frame();
    Frame();
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(scenery_[i].uvs[1], static_cast<int16_t>(before[i] + 2 * kOrlumbraSceneryScroll[i])) << i;
        EXPECT_EQ(scenery_[i].uvs[0], 0) << i; // U stays
    }
    // Two models slide up by 10 and three down by 8, one more up by 10.
    EXPECT_EQ(std::vector<int16_t>(kOrlumbraSceneryScroll, kOrlumbraSceneryScroll + 6),
              (std::vector<int16_t>{10, 10, -8, -8, -8, 10}));

    // The pause menu's frames draw the sky through the display alone: it stays still.
    GameState = PlayState::Pause;
    const int16_t paused = scenery_[2].uvs[3];
    DisplayAllTasks();
    DisplayAllTasks();
    EXPECT_EQ(scenery_[2].uvs[3], paused);
}

TEST_F(OrlumbraSceneryTest, TheFallsThrowSprayInPlayOnThreeFramesOfFour) {
    Start(0);
    for (int pass = 0; pass < 3; ++pass) Frame();
    if (SpriteFxGroupEntries[kFxTumble].group == nullptr) GTEST_SKIP() << "the stage made no sprite groups";
    FrameCount = 4; // low bits 0, 1, 2 throw three each; 3 throws none
    const int start = TumblingSprites();
    Frame();
    Frame();
    Frame();
    EXPECT_EQ(TumblingSprites() - start, 9);
    Frame(); // low bits 3
    EXPECT_EQ(TumblingSprites() - start, 9);
    // Outside play (an event's game state) nothing is thrown, though the scenery still slides.
    GameState = PlayState::FadeInPlay;
    const int16_t v = scenery_[0].uvs[1];
    Frame();
    EXPECT_EQ(TumblingSprites() - start, 9);
    EXPECT_EQ(scenery_[0].uvs[1], static_cast<int16_t>(v + 10));
}

TEST_F(OrlumbraSceneryTest, ActTwoScrollsItsFiveModelsOneUnitAFrameAndTakesItBackAtTheEnd) {
    Start(2);
    RunAllTasks(); // the level task's start
    RunAllTasks(); // its act set-up makes the scroller, which runs from the next pass
    int16_t before[5][4];
    for (int m = 0; m < 5; ++m)
        for (int p = 0; p < 4; ++p) before[m][p] = scrolled_[m].uvs[2 * p + 1];
    for (int f = 0; f < 10; ++f) RunAllTasks();
    for (int m = 0; m < 5; ++m) {
        const int sign = (m & 1) == 0 ? 1 : -1;
        for (int p = 0; p < 3; ++p) EXPECT_EQ(scrolled_[m].uvs[2 * p + 1], before[m][p] + 10 * sign) << m << " " << p;
        EXPECT_EQ(scrolled_[m].uvs[7], before[m][3]) << m; // the unlisted pair stays
        EXPECT_EQ(scrolled_[m].uvs[2], 255) << m;          // and U stays
    }
    // On the 256th frame the counter wraps and V is where it started.
    for (int f = 10; f < 256; ++f) RunAllTasks();
    for (int m = 0; m < 5; ++m) EXPECT_EQ(scrolled_[m].uvs[1], before[m][0]) << m;
    // Ten frames on, the act ends: the models are as they were bound.
    for (int f = 0; f < 10; ++f) RunAllTasks();
    EXPECT_EQ(scrolled_[0].uvs[1], before[0][0] + 10);
    DestroyAllTasks();
    const QuadModel bound;
    for (int m = 0; m < 5; ++m)
        for (int p = 0; p < 4; ++p) EXPECT_EQ(scrolled_[m].uvs[2 * p + 1], bound.uvs[2 * p + 1]) << m << " " << p;
}

// The light's direction as the device has it after a character's draw applies the lights.
Vec3 AppliedLightDirection(host::gfx::RecordingDevice& device) {
    ApplyLightSet(0);
    const host::gfx::Light light = device.getLight(0);
    return {light.direction.x, light.direction.y, light.direction.z};
}

Vec3 TurnedByYThenZ(Vec3 v, Angle y, Angle z) {
    Matrix m{};
    Vec3 out{};
    kvLoadIdentity(&m);
    kvRotateY(&m, y);
    kvTransformVector(&m, &v, &out);
    kvLoadIdentity(&m);
    kvRotateZ(&m, z);
    kvTransformVector(&m, &out, &v);
    return v;
}

TEST_F(OrlumbraSceneryTest, TheLightTurnsByTheActsAnglesForTheTimeOfDay) {
    host::gfx::RecordingDevice device;
    kvSetDevice(&device);
    struct Case {
        int act;
        int8_t time;
        Angle y, z;
    };
    // Act 0 by day and in the evening, act 2 at night.
    const Case cases[] = {{0, 0, 0xD200, 0xF800}, {0, 1, 0x5600, 0x2000}, {2, 2, 0x8200, 0xFF00}};
    Vec3 seen[3];
    for (int i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        StoryStates[0].timeOfDay = c.time;
        Start(c.act);
        for (int pass = 0; pass < 3; ++pass) Frame();
        seen[i] = AppliedLightDirection(device);
        const Vec3 want = TurnedByYThenZ(CurrentLightSlots[0].direction, c.y, c.z);
        EXPECT_NEAR(seen[i].x, want.x, 1e-4f) << i;
        EXPECT_NEAR(seen[i].y, want.y, 1e-4f) << i;
        EXPECT_NEAR(seen[i].z, want.z, 1e-4f) << i;
        DestroyAllTasks();
        FreeFieldMessageBuffer();
    }
    const auto apart = [](Vec3 a, Vec3 b) { return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z); };
    EXPECT_GT(apart(seen[0], seen[1]), 0.1f);
    // Act 3 has no angles of its own: the light points as its record says.
    Start(3);
    for (int pass = 0; pass < 3; ++pass) Frame();
    const Vec3 plain = AppliedLightDirection(device);
    const Vec3 record = CurrentLightSlots[0].direction;
    const float length = std::sqrt(record.x * record.x + record.y * record.y + record.z * record.z);
    EXPECT_NEAR(plain.x, record.x / length, 1e-4f);
    EXPECT_NEAR(plain.y, record.y / length, 1e-4f);
    EXPECT_NEAR(plain.z, record.z / length, 1e-4f);
    kvSetDevice(nullptr);
}

// The pictures a material shows frame after frame, as runs of (picture, frames).
std::vector<std::pair<uint32_t, int>> Runs(const std::vector<uint32_t>& seen) {
    std::vector<std::pair<uint32_t, int>> runs;
    for (uint32_t t : seen) {
        if (runs.empty() || runs.back().first != t) runs.emplace_back(t, 0);
        ++runs.back().second;
    }
    return runs;
}

TEST_F(OrlumbraSceneryTest, TextureAnimatorsStepTheirMaterialsThroughTheRun) {
    // Act 0: a step every 5 frames through 15 pictures from 0; act 1: every
    // 2 frames through its one picture, 27.
    for (int act = 0; act < 2; ++act) {
        Start(act);
        RunAllTasks(); // the level task's start
        RunAllTasks(); // its act set-up makes the animator
        ASSERT_NE(FieldSetPieceSlots[0], nullptr) << act;
        std::vector<uint32_t> seen;
        for (int f = 0; f < 100; ++f) {
            RunAllTasks();
            seen.push_back(animated_[act].material.texture);
        }
        const auto runs = Runs(seen);
        if (act == 1) {
            EXPECT_EQ(runs, (std::vector<std::pair<uint32_t, int>>{{27u, 100}}));
        } else {
            // Whole runs (all but the first and last) last 5 frames each and
            // go up by one picture, back to 0 after 14.
            ASSERT_GE(runs.size(), 19u);
            EXPECT_LE(runs.front().second, 5);
            for (size_t i = 1; i + 1 < runs.size(); ++i) {
                EXPECT_EQ(runs[i].second, 5) << i;
                EXPECT_EQ(runs[i].first, (runs[i - 1].first + 1) % 15) << i;
            }
            EXPECT_EQ(runs.front().first, 0u);
        }
        DestroyAllTasks();
        FreeFieldMessageBuffer();
    }
    // Act 2 has no animator.
    Start(2);
    RunAllTasks();
    RunAllTasks();
    EXPECT_EQ(FieldSetPieceSlots[0], nullptr);
}

} // namespace
