#pragma once
// The factory's objects as the set manager spawns them round player 0, who
// is kept as the game keeps him (work, motion record, player record).
#include <memory>
#include <vector>

#include "core/ids.h"
#include "core/task.h"
#include "objects/set_manager.h"
#include "objects/set_status.h"
#include "player/player_slots.h"
#include "stages/forgemaw/stage_data.h"
#include "tests/objects/object_fixture.h"
#include "tests/stages/aerolune_player.h"

class ForgemawObjectTest : public objtest::ObjectTest {
  protected:
    explicit ForgemawObjectTest(int act) : act_(act) {}
    void SetUp() override {
        ObjectTest::SetUp();
        BindForgemawStageData();
        CurrentLevel = Level::Forgemaw;
        CurrentAct = static_cast<int16_t>(act_);
    }
    // The act's set file of these records; the first one's task.
    Task* Spawn(const std::vector<objtest::Placement>& records, Vec3 player) {
        UseFile(act_, records);
        PlacePlayer0(player.x, player.y, player.z);
        player0 = MakeDeckPlayer0(player0, record_);
        record_->params = PlayerPhysicsTable[0]; // Zibex's body
        MovePlayer(player);
        CreateTask(kTaskWork, kTaskLevelTop, SetManagerTask);
        RunAllTasks();
        RunAllTasks();
        return SetStatusTable[0].task;
    }
    void MovePlayer(Vec3 at) {
        player0->work->position = at;
        SetPlayerPosition(0, at.x, at.y, at.z);
    }
    void Restart() {
        TearDown();
        SetUp();
    }
    std::unique_ptr<PlayerWork> record_;

  private:
    int act_;
};
