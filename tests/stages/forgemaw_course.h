#pragma once
// Zibex on a floor of the factory, moved by the game's own pass and steered
// by the stick alone; the factory's kinds placed by a set file through the
// set manager, as a stage's start places them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "characters/game_pass.h"
#include "characters/zibex/zibex.h"
#include "core/bind/land_records.h"
#include "core/draw/drawing.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/load/set_file.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "frontend/hud/hud.h"
#include "objects/set_manager.h"
#include "objects/set_status.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_fixture.h"
#include "player/player_requests.h"
#include "stages/forgemaw/stage_data.h"
#include "tests/objects/object_fixture.h"

namespace forgemaw_course {

// Zibex settled on a floor laid by `lay`, at `start`, in the factory's act
// 1 (or on act `act`'s own land, without `lay`); its objects placed by a
// set file.
class FactoryCourse {
  public:
    FactoryCourse(Vec3 start, const std::function<void(LandBuilder&)>& lay, int act = 1)
        : rings_(RingCount), character_(CurrentCharacter), level_(CurrentLevel), act_(CurrentAct) {
        ClearNearbyTargetLists();
        ResetCollisionLists();
        for (SoundEffectSlot& s : SoundEffectSlots) s.sound = -1;
        BindForgemawStageData();
        if (lay) {
            lay(land_);
            world_.Use(land_.Table());
        } else {
            world_.Use(LandTableSlots[Level::Forgemaw * kLandActCount + act]);
        }
        CurrentLevel = Level::Forgemaw;
        CurrentAct = static_cast<decltype(CurrentAct)>(act);
        task = CreateTask(kTaskMotionWork | kTaskWork | kTaskExtWork, 1, ZibexMain);
        task->work->objectWord = 0; // slot 0; his main writes the character
        task->work->position = {start.x, start.y + 2.0f, start.z};
        PlayerTasks[0] = task;
        PlayerTaskWorks[0] = task->work;
        PlayerMotionWorks[0] = task->motionWork;
        SetPlayerPosition(0, start.x, start.y + 2.0f, start.z);
        for (int i = 0; i < 30; ++i) Pass();
    }
    ~FactoryCourse() {
        // The objects end as a stage's end ends them (every ground they laid
        // unregistered), and what they bound is left as the other tests
        // find it.
        DestroyAllTasks();
        ResetCollisionLists();
        ClearNearbyTargetLists();
        DrawTexlist = nullptr;
        std::fill(std::begin(ActSetFiles), std::end(ActSetFiles), nullptr);
        RingCount = rings_;
        CurrentCharacter = character_;
        CurrentLevel = level_;
        CurrentAct = act_;
    }

    // The act's set file of these records; the first one's task once spawned.
    Task* Place(const std::vector<objtest::Placement>& records) {
        setFile_.image = objtest::SetImage(records);
        setFile_.records.resize(records.size());
        EXPECT_TRUE(ReadSetFile(reinterpret_cast<const uint8_t*>(setFile_.image.data()),
                                static_cast<uint32_t>(setFile_.image.size()), &setFile_.file,
                                setFile_.records.data(), static_cast<uint32_t>(records.size())));
        ActSetFiles[CurrentAct] = &setFile_.file;
        CreateTask(kTaskWork, kTaskLevelTop, SetManagerTask);
        // The manager reads its list on its first pass and spawns on the next.
        for (int i = 0; i < 3; ++i) Pass();
        return SetStatusCount > 0 ? SetStatusTable[0].task : nullptr;
    }

    void Pass(int32_t stickYaw = 0, float stick = 0.0f) {
        PlayerPads[0] = PadState{};
        GatedAnalogTable[0] = {static_cast<uint32_t>(stickYaw & 0xFFFF), stick};
        RunOneGamePass();
    }

    // Runs toward (x, z) by the stick until within `within` of it; false
    // when he never gets there.
    bool RunTo(float x, float z, int passes = 1500, float within = 12.0f) {
        for (int i = 0; i < passes; ++i) {
            const Vec3& at = tw()->position;
            const float dx = x - at.x, dz = z - at.z;
            if (std::hypot(dx, dz) < within) return true;
            Pass(PlayerYaw::FromHeading(Heading::FromDirection(dx, dz)).Units(), 0.6f);
        }
        return false;
    }

    TaskWork* tw() const { return PlayerTaskWorks[0]; }

    PlayerWorld world_;
    LandBuilder land_;
    Task* task = nullptr;
    // The act's set file: its image and the records read from it.
    struct {
        std::string image;
        std::vector<SetFileEntry> records;
        SetFile file{};
    } setFile_;

  private:
    decltype(RingCount) rings_;
    decltype(CurrentCharacter) character_;
    decltype(CurrentLevel) level_;
    decltype(CurrentAct) act_;
};

// The floor at height 0 with a pit of half sizes (hx, hz) round (cx, cz).
inline void LayFloorRound(LandBuilder& land, float cx, float cz, float hx, float hz) {
    constexpr float kEdge = 1000.0f;
    land.Piece(land.Node(land.FloorQuad(-kEdge, -kEdge, cx - hx, kEdge, 0.0f)), 0x1);
    land.Piece(land.Node(land.FloorQuad(cx + hx, -kEdge, kEdge, kEdge, 0.0f)), 0x1);
    land.Piece(land.Node(land.FloorQuad(cx - hx, -kEdge, cx + hx, cz - hz, 0.0f)), 0x1);
    land.Piece(land.Node(land.FloorQuad(cx - hx, cz + hz, cx + hx, kEdge, 0.0f)), 0x1);
}

} // namespace forgemaw_course
