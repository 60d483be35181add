#pragma once
// Zibex on a small course: a wide floor at height 0 (with a ramp, a wall and
// a raised step away from the start), his task created like the stage start
// creates it, and logic passes that run every task list, the collision
// check and the ground cache as a game pass does. A pad script is written
// into his pad record and stick entry before each pass.
#include <cstdint>

#include "characters/zibex/zibex.h"
#include "characters/zibex/zibex_local.h"
#include "core/input/game_input.h"
#include "core/task.h"
#include "frontend/hud/hud.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_fixture.h"
#include "player/player_requests.h"

struct Pad {
    uint32_t held = 0;
    uint32_t pressed = 0;
    uint32_t released = 0;
    int32_t stickAngle = 0;
    float stickStrength = 0.0f;
};

constexpr uint32_t kJumpButton = 0x0004;
constexpr uint32_t kAttackButton = 0x0002;

class ZibexCourse {
public:
    explicit ZibexCourse(uint16_t upgradeBits = 0) {
        ButtonRoleMasks[ButtonRole::Attack] = 0x0402;
        ButtonRoleMasks[ButtonRole::Jump] = 0x0004;
        ButtonRoleMasks[ButtonRole::Grab] = 0x0402;
        ButtonRoleMasks[ButtonRole::Action] = 0x0200;
        ClearNearbyTargetLists();
        ResetCollisionLists();
        land_.Piece(land_.Node(land_.FloorQuad(-400, -400, 400, 400, 0.0f)), 0x1);
        land_.Piece(land_.Node(land_.Ramp(150, -40, 250, 40, 0.0f, 30.0f)), 0x1);
        land_.Piece(land_.Node(land_.FloorQuad(-300, -300, -200, -200, 8.0f)), 0x1);
        land_.Piece(land_.Node(land_.Wall(-350, -400, 400, 0.0f, 60.0f)), 0x1);
        world_.Use(land_.Table());
        Spawn(upgradeBits);
    }

    // Creates him as the stage start does and lets him settle.
    void Spawn(uint16_t upgradeBits = 0) {
        task = CreateTask(kTaskMotionWork | kTaskWork | kTaskExtWork, 1, ZibexMain);
        task->work->objectWord = 0; // slot 0; his main writes the character
        task->work->position = {0.0f, 2.0f, 0.0f};
        PlayerTasks[0] = task;
        PlayerTaskWorks[0] = task->work;
        PlayerMotionWorks[0] = task->motionWork;
        Pass(); // set-up
        pw()->upgradeBits = upgradeBits;
        for (int i = 0; i < 30; ++i) Pass(); // settle on the floor
    }

    // Ends his task and lets his child tasks see him gone.
    void Remove() {
        FreeTask(task);
        for (int i = 0; i < 12; ++i) Pass();
        task = nullptr;
    }

    static int LiveTasks() {
        int n = 0;
        for (int list = 0; list < kTaskOrdinaryLists; ++list) {
            for (Task* t = TaskListHeads[list]; t; t = t->next) ++n;
        }
        return n;
    }

    ~ZibexCourse() { RingCount = 0; }

    TaskWork* tw() const { return PlayerTaskWorks[0]; }
    PlayerWork* pw() const { return PlayerWorks[0]; }
    MotionWork* mw() const { return PlayerMotionWorks[0]; }
    zibex::State& state() const { return zibex::StateOf(pw()); }
    zibex::Mode mode() const { return tw() ? zibex::ModeOf(tw()) : zibex::Mode{-1}; }
    uint16_t motion() const { return pw()->motion.requested; }

    // One logic pass with the pad as given.
    void Pass(const Pad& pad = {}) {
        PlayerPads[0].held = pad.held;
        PlayerPads[0].pressed = pad.pressed;
        PlayerPads[0].released = pad.released;
        PlayerPads[0].x1 = 0;
        PlayerPads[0].y1 = 0;
        GatedAnalogTable[0] = {static_cast<uint32_t>(pad.stickAngle), pad.stickStrength};
        for (int list = 0; list < kTaskOrdinaryLists; ++list) RunTaskList(list);
        ClearNearbyTargetLists();
        RunCollisionChecks();
        UpdateGroundCollisionCache();
    }

    // Presses a button for one pass, then holds it.
    void Press(uint32_t button, uint32_t alsoHeld = 0) { Pass({button | alsoHeld, button}); }

    void Request(uint8_t code) { RequestPlayerAction(0, code); }

    LandBuilder land_;
    PlayerWorld world_;
    Task* task = nullptr;
};
