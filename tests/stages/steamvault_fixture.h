#pragma once
// The storage plant's objects in a test: its stage data bound, level 12
// current, the switches and sounds cleared; objects placed as a set
// record places them.
#include <gtest/gtest.h>

#include "core/ids.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common/switches.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "stages/steamvault/stage_data.h"
#include "tests/stages/stage_object_fixture.h"

class SteamvaultObjectTest : public StageObjectTest {
  protected:
    void SetUp() override {
        StageObjectTest::SetUp();
        BindSteamvaultStageData();
        CurrentLevel = Level::Steamvault;
        ResetSwitchFlags();
        ResetCollisionLists();
        StopAllSounds();
    }
    void TearDown() override {
        ResetSwitchFlags();
        StageObjectTest::TearDown();
    }
    // A task of the list row's `flags` with a set record's place, yaw and
    // parameters; its routine not yet run.
    static Task* Place(TaskFunc routine, uint8_t flags, Vec3 at, int32_t yaw, Vec3 parameters) {
        Task* t = CreateTask(flags, 3, routine);
        t->work->position = at;
        t->work->rotation.y = yaw;
        t->work->scale = parameters;
        return t;
    }
    static bool SoundPosted(int32_t sound) {
        for (const SoundEffectSlot& s : SoundEffectSlots)
            if (s.sound == sound && s.framesLeft != 0) return true;
        return false;
    }
};
