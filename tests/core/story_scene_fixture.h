#pragma once
// The hub fields' story on the game's story state, played pass by pass:
// a fresh story, a scene entered where its field starts, the player moved
// and the place changed as the player would walk and travel.
#include <gtest/gtest.h>

#include "core/flow/game_mode.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/flow/save/save_file.h"
#include "core/flow/story/story.h"
#include "core/flow/story/story_state.h"
#include "core/heap.h"
#include "core/task.h"
#include "core/thread.h"
#include "events/event_runtime.h"
#include "host/gfx/recording_device.h"
#include "platform/kv/device.h"
#include "player/collision/collision_info.h"
#include "player/player_helpers.h"
#include "player/player_slots.h"
#include "support/test_temp_folder.h"

struct StorySceneFixture : ::testing::Test {
    host::gfx::RecordingDevice device;
    TempFolder folder;
    CollisionEntry shape {};
    CollisionInfo collision {};
    TaskWork player {};

    void SetUp() override {
        kvSetDevice(&device);
        DestroyAllTasks(); // as a stage change does: the last row's tasks end
        InitGameHeap();
        InitTaskSystem();
        folder.enter();
        SaveFiles = SaveFileState {};
        SaveFiles.newFileRequest = 1;
        FinalStorySwitch = 0;
        ResetGameProgress();
        SetStoryModeOn();
        GameMode = GameModeId::StoryField;
        LevelChangeKind = 0;
        PendingMovie = 0;
        collision.entryCount = 1;
        collision.entries = &shape;
        player.collision = &collision;
        PlayerTaskWorks[0] = &player;
        PlayerTaskWorks[1] = nullptr;
        placePlayer({0.0f, -5000.0f, 0.0f});
    }
    void TearDown() override {
        DestroyAllTasks();
        PlayerTaskWorks[0] = nullptr;
        ClearSaveRequest();
        SaveFiles = SaveFileState {};
        FinalStorySwitch = 0;
        kvSetDevice(nullptr);
    }

    void placePlayer(Vec3 p) {
        player.position = p;
        shape.centre = p;
    }
    void at(int level, int act) {
        CurrentLevel = static_cast<int16_t>(level);
        CurrentAct = static_cast<int16_t>(act);
    }
    // Enters scene `scene` of the character's story where it starts, as a
    // field's start does, its step at 0; or through another act of its field.
    StoryState& enter(uint16_t character, int16_t scene, int act = -1) {
        CurrentCharacter = character;
        SelectCharacterStory(character);
        StoryState& s = *CurrentStoryState;
        s.sceneIndex = scene;
        s.sceneStep = -1;
        const SequenceRecord& record = CurrentStoryTable[scene];
        at(record.level, act < 0 ? record.act : act);
        EnterStoryScene();
        return s;
    }
    // Logic passes of the field: the threads and tasks (the unlock
    // announcement and its box), then the story.
    void play(int passes) {
        for (int i = 0; i < passes; ++i) {
            ThreadYield();
            RunAllTasks();
            StoryFrame();
        }
    }
};
