#pragma once
// The shooting stage's tests: a fresh task system with the shooting level
// current, a plain view (the camera at the origin looking along the rail, the
// reticle at the screen centre) and a frame step that runs the tasks and the
// collision pass as the game loop does. The view looks down +z.
#include <gtest/gtest.h>

#include <vector>

#include "core/draw/drawing.h"
#include "core/input/game_input.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/music.h"
#include "player/camera/camera.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "stage_object_fixture.h"
#include "stages/nimbrel/nimbrel.h"
#include "stages/nimbrel/stage_models.h"

class NimbrelTest : public StageObjectTest {
protected:
    static constexpr uint32_t kFire = 0x4;

    void SetUp() override {
        StageObjectTest::SetUp();
        NimbrelStage = {};
        NimbrelModels = {};
        CurrentLevel = Level::NimbrelA;
        RequestedVoice = -1;
        SpeechLanguage = 1;
        ResetCollisionLists();
        kvLoadIdentity(&kvSavedViewMatrix);
        kvProjection = {};
        ScreenScaleX = ScreenScaleY = 1.0f;
        savedMasks_[0] = ButtonRoleMasks[ButtonRole::Jump];
        savedMasks_[1] = ButtonRoleMasks[ButtonRole::Action];
        ButtonRoleMasks[ButtonRole::Jump] = kFire;
        ButtonRoleMasks[ButtonRole::Action] = 0;
        PlayerPads[0] = {};
    }
    void TearDown() override {
        ButtonRoleMasks[ButtonRole::Jump] = savedMasks_[0];
        ButtonRoleMasks[ButtonRole::Action] = savedMasks_[1];
        PlayerPads[0] = {};
        ResetCollisionLists();
        StageObjectTest::TearDown();
        NimbrelStage = {};
    }

    void Frame() {
        RunAllTasks();
        RunCollisionChecks();
    }

    // Replaces the bare player 0 with the aircraft.
    Task* StartAircraft() {
        DestroyTask(player_);
        PlayerTasks[0] = nullptr;
        PlayerTaskWorks[0] = nullptr;
        Task* a = CreateTask(kTaskWork | kTaskMotionWork, 1, NimbrelPlayerMain);
        a->work->objectWord = 0;  // slot 0, character 0
        player_ = a;
        NimbrelPlayerMain(a);
        return a;
    }

    void UseRail(const Vec3* rail, int32_t count) {
        NimbrelStage.railPoints = rail;
        NimbrelStage.railPointCount = count;
    }

    static int CountTasks(TaskFunc exec, Task* under = nullptr) {
        int n = 0;
        auto walk = [&](auto&& self, Task* t) -> void {
            for (; t; t = t->next) {
                if (t->exec == exec) ++n;
                self(self, t->firstChild);
            }
        };
        if (under) walk(walk, under->firstChild);
        else
            for (Task* head : TaskListHeads) walk(walk, head);
        return n;
    }
    static std::vector<Task*> FindTasks(TaskFunc exec) {
        std::vector<Task*> out;
        auto walk = [&](auto&& self, Task* t) -> void {
            for (; t; t = t->next) {
                if (t->exec == exec) out.push_back(t);
                self(self, t->firstChild);
            }
        };
        for (Task* head : TaskListHeads) walk(walk, head);
        return out;
    }

    uint32_t savedMasks_[2] = {};
};
