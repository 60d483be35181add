#pragma once
// A garden visit with creatures: a garden file whose first records are the
// given creatures of the first garden, written as the kit writes one, then
// the level started as the game starts it.
#include <vector>

#include "core/game_random.h"
#include "core/input/game_input.h"
#include "core/task.h"
#include "garden/core/stages.h"
#include "garden/core/world_registry.h"
#include "garden/creature/behaviour.h"
#include "garden/creature/mopi_record.h"
#include "garden/creature/mopi_task.h"
#include "garden_fixture.h"
#include "host/os/clock.h"
#include "player/camera/camera.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/land/land_table.h"

struct Placed {
    uint8_t type;
    int8_t away;
    float body[3];   // run-power, swim-fly, alignment
    float growth;
    uint8_t ballKind = 0;
    uint8_t hat = 0;
    uint8_t medal = 0;
};

class CreatureTest : public GardenVisitTest {
protected:
    // The garden seeds its random draws from the clock when a visit starts;
    // a clock that stands still at its start gives every visit the same
    // draws, as a scripted run on the fixed clock has them.
    static uint64_t StillCounter() { return 0; }
    void SetUp() override {
        host::os::setClockHooks({nullptr, StillCounter, nullptr});
        GardenVisitTest::SetUp();
    }
    void TearDown() override {
        GardenVisitTest::TearDown();
        host::os::resetClockHooks();
    }
    // A garden file whose first records are the given creatures of the first
    // garden, written as the kit writes one, then the visit.
    // `more` adds what else the file holds (items, trees) before it is written.
    void EnterWith(std::initializer_list<Placed> placed, void (*more)(MopiSaveFile&) = nullptr) {
        MopiSaveFile& f = *AL_GetSaveBuffer();
        f = MopiSaveFile{};
        int i = 0;
        for (const Placed& p : placed) {
            MopiSaveRecord& r = f.records[i++];
            r.type = p.type;
            r.garden = kStageGarden1;
            r.away = p.away;
            r.gene.expressed = 1;
            r.life = r.lifeMax = 3000;
            for (int k = 0; k < 3; ++k) r.bodyValues[k] = p.body[k];
            r.bodyValues[6] = p.growth;
            r.ballKind = p.ballKind;
            r.wornHat = p.hat;
            r.medal = p.medal;
        }
        if (more != nullptr) more(f);
        Write(GardenFile(), CheckedImageBytes());
        f = MopiSaveFile{};
        // The level's start as the game makes it: the mode change seeds the
        // draws, then the camera, the level task, the land manager (which
        // makes the garden's land current) and the players; then frames
        // until the first stage is built.
        crt_srand(kGameRandomSeed);
        SetLevelAndAct(39, 0);
        LoadStageFiles();
        StartGardenLevel();
        Frame();
    }
    // The level's tasks as the game starts them, then frames until the
    // current stage is built.
    void StartGardenLevel() {
        LevelChangeKind = 0;
        CreateCameraTask();
        CreateLevelTask();
        CreateTask(kTaskWork, 1, LandManagerTask);
        CreateStagePlayers();
        RunWhile([] { return LevelTask->work->mode != kMopiMainRun; });
        ASSERT_EQ(LevelTask->work->mode, kMopiMainRun);
    }
    // A game frame: the tasks, then the ground cache around the player.
    static void Frame() {
        RunAllTasks();
        UpdateGroundCollisionCache();
    }
    // A frame as the main loop runs it, with the collision pass, so that
    // what touches what is known to the next frame. The visit's own frames
    // run no pass: what they listed is dropped before the first.
    void Touching() {
        if (!touchingRun_) ResetCollisionLists();
        touchingRun_ = true;
        RunAllTasks();
        ClearNearbyTargetLists();
        RunCollisionChecks();
        UpdateGroundCollisionCache();
    }
    bool touchingRun_ = false;
    // Player 1's pad for the next frame: the buttons held (with those newly
    // pressed) and the stick's way and strength.
    static void SetPad(uint32_t held, uint32_t pressed, int32_t stickYaw, float stick) {
        PlayerPads[0].held = held | pressed;
        PlayerPads[0].pressed = pressed;
        PlayerPads[0].released = 0;
        PlayerPads[0].x1 = PlayerPads[0].y1 = 0;
        GatedAnalogTable[0] = {static_cast<uint32_t>(stickYaw & 0xFFFF), stick};
    }
    static std::vector<Task*> Creatures() {
        std::vector<Task*> out;
        for (int n = 0; n < AL_GetWorldEntryCount(kWorldKindCreature); ++n) out.push_back(AL_GetWorldEntry(0, n));
        return out;
    }
    // A creature of its own record, standing on the first garden's floor.
    Task* Standing(Vec3 at = {0, 0, 0}) {
        Task* c = CreateMopi(nullptr, 0, nullptr, &at, 0);
        EXPECT_NE(c, nullptr);
        return c;
    }
    static int Counted;
    static int32_t CountingRoutine(Task*) {
        ++Counted;
        return kBehaviorContinue;
    }
    static int32_t FinishingRoutine(Task*) { return kBehaviorFinished; }
};
inline int CreatureTest::Counted = 0;
