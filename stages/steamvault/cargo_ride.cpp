// The hall of the train ride: rails that scroll under the train and keep
// up with the player, the two floors that follow him along z (one carries
// him back and spins him off when he stays on it), and the fade that covers
// his move to the ledge at the ride's end.
#include <algorithm>
#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/task.h"
#include "core/work.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/primitives.h"
#include "player/land/ground_cache.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/common/dynamic_objects.h"
#include "stages/steamvault/cargo.h"
#include "stages/steamvault/cargo_cars.h"
#include "stages/steamvault/stage_data.h"
#include "stages/steamvault/steamvault.h"

SteamvaultRideModels SteamvaultRide{};

namespace {

constexpr float kHallFloor = 10000.0f, kRailShift = 2340.0f, kRailSlowing = 0.1f;
constexpr int kRailPairs = 10;
constexpr int32_t kRailFastPasses = 600, kFloorHoldPasses = 60, kFloorReadyPasses = 20;
constexpr uint32_t kFloorALandFlags = 0x28000001, kFloorBLandFlags = 0x28000002;
constexpr float kFadeIn = 0.0066f, kFadeOut = 0.01f;
constexpr int32_t kFadeHold = 30;

// True means the task is already freed, so the caller must return at once without touching its
// work.
bool HallClosed(Task* task) {
    if (Steamvault.CargoAreaActive != 0) return false;
    FreeTask(task);
    return true;
}

// ---- rails ----

float& RailSpeed(TaskWork* tw) { return tw->workFloatA; }
int32_t& RailPasses(TaskWork* tw) { return tw->workIntB; }
float& RailScroll(TaskWork* tw) { return tw->objectFloat; }

void DrawRails(Task* task) {
    if (SteamvaultRide.railA == nullptr || LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    SetTexlist(SteamvaultActTexlists.steamvault4);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z + RailScroll(tw) + kRailShift);
    kvRotateY(nullptr, tw->rotation.y);
    // The steps add up in the one pushed matrix, 260 back after each piece. With no scroll the
    // first piece lies 2340 ahead of the rails' z and the twentieth 2600 behind it.
    for (int i = 0; i < kRailPairs; ++i) {
        DrawObject(SteamvaultRide.railA);
        kvTranslate(nullptr, 0.0f, 0.0f, -kRailStep / 2);
        DrawObject(SteamvaultRide.railB);
        kvTranslate(nullptr, 0.0f, 0.0f, -kRailStep / 2);
    }
    kvPopMatrix1();
}

// ---- floors ----

ObjectNode* FloorNode(TaskWork* tw) { return static_cast<ObjectNode*>(tw->objectPtr); }
int32_t& FloorCounter(TaskWork* tw) { return tw->workIntB; }

void SetFloorCarry(Task* task, float vz, int32_t spin) {
    for (PlayerCarryRecord& r : task->extWork->Carries()) {
        r.displacement = {0.0f, 0.0f, vz};
        r.rotationStep[1] = spin;
    }
}

void DrawFloor(Task* task) {
    TaskWork* tw = task->work;
    ObjectNode* model = tw->subMode == 0 ? SteamvaultRide.floorA : SteamvaultRide.floorB;
    if (model == nullptr || LogicPassesLeft != 0) return;
    SetTexlist(SteamvaultActTexlists.steamvault4);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    DrawObject(model);
    kvPopMatrix1();
}

void StartFloor(uint8_t which) {
    Task* t = CreateTask(kTaskWork | kTaskExtWork, 3, RideFloor);
    if (t == nullptr) return;
    TaskWork* tw = t->work;
    tw->subMode = which;
    const TaskWork* p = PlayerTaskWorks[0];
    // The floor starts at player 0's z, or at 0 without him. The ground node is made from this
    // work, so the position has to be set first.
    tw->position = {0.0f, kHallFloor, p != nullptr ? p->position.z : 0.0f};
    ObjectNode* model = which == 0 ? SteamvaultRide.floorA : SteamvaultRide.floorB;
    if (model != nullptr) {
        if (ObjectNode* node = NewDynamicNodeFrom(model, tw, {~0u, true, false})) {
            tw->objectPtr = node;
            RegisterDynamicCollision(which == 0 ? kFloorALandFlags : kFloorBLandFlags, t, node);
        }
    }
    if (which == 1) {
        SetFloorCarry(t, kFloorDrift, 0);
        tw->mode = kFloorWaiting;
    }
    t->display = DrawFloor;
    t->destructor = ReleaseDynamicObjectClear;
}

// The carrying floor: a rider on it is pushed on, held a second, then, if
// he stays, rushed back and spun off.
void CarryingFloor(Task* task) {
    TaskWork* tw = task->work;
    const bool on = IsPlayerOnObject(0, task) != 0;
    switch (tw->mode) {
    case kFloorWaiting:
        if (!on) break;
        tw->spareByteB = 0;
        // A rider who steps off in the ready mode leaves a part count behind, so it is cleared at
        // each boarding.
        FloorCounter(tw) = 0;
        tw->mode = kFloorHeld;
        SetPlayerVelocity(0, 0.0f, 0.0f, kFloorLaunch);
        break;
    case kFloorHeld:
        // Stepping off is not looked at during these 60 passes; the ready mode catches it
        // afterwards.
        if (++FloorCounter(tw) >= kFloorHoldPasses) {
            FloorCounter(tw) = 0;
            tw->mode = kFloorReady;
        }
        break;
    case kFloorReady:
        if (!on) {
            tw->mode = kFloorWaiting;
            break;
        }
        // A rider who stays on is rushed on the 20th pass here, 80 passes after boarding. Until
        // then the floor carries him by -2 a pass; from then on by -5, with the turn added.
        if (++FloorCounter(tw) < kFloorReadyPasses) break;
        SetFloorCarry(task, kFloorRush, kFloorSpin);
        tw->mode = kFloorRushing;
        break;
    case kFloorRushing:
        if (on) break;
        // The rush lasts as long as he is on the floor; the slow drift has to be put back here, or
        // the next rider would be rushed at once.
        SetFloorCarry(task, kFloorDrift, 0);
        tw->mode = kFloorWaiting;
        break;
    default:
        break;
    }
}

// ---- fade ----

float& FadeAlpha(TaskWork* tw) { return tw->workFloatA; }
int32_t& FadeCounter(TaskWork* tw) { return tw->workIntB; }

void DrawFade(Task* task) {
    if (LogicPassesLeft != 0) return;
    const float a = std::clamp(FadeAlpha(task->work), 0.0f, 1.0f);
    // Only the alpha byte is filled, so the colour is black: an alpha of 0.5 gives 127, or
    // 0x7F000000. The clamp above keeps the value within that byte.
    const uint32_t c = static_cast<uint32_t>(a * 255.0f) << 24;
    const float w = 640.0f * ScreenScaleX, h = 480.0f * ScreenScaleY;
    // Top left, bottom left, top right, bottom right: the zigzag order in which a strip's two
    // triangles fill the whole screen.
    const ScreenVertex v[4] = {{0, 0, 1.0f, c}, {0, h, 1.0f, c}, {w, 0, 1.0f, c}, {w, h, 1.0f, c}};
    kvDrawColoredStrip2D(v, 4, 1);
}

} // namespace

Task* InitCargoRails() {
    Task* t = CreateTask(kTaskWork, 3, CargoRails);
    if (t == nullptr) return nullptr;
    TaskWork* tw = t->work;
    tw->position = {0.0f, kHallFloor, 0.0f};
    RailSpeed(tw) = kRailSpeed;
    tw->mode = 2;
    t->display = DrawRails;
    return t;
}

void CargoRails(Task* task) {
    if (HallClosed(task)) return;
    TaskWork* tw = task->work;
    Vec3 p{};
    // The rails jump only by whole pairs of 520, so the pattern looks unmoved: with the rails at 0
    // and the player at 1300, 2.5 is cut to 2 and they go to 1040. The cut is toward zero, so they
    // follow him back in the same way.
    if (GetPlayerHistory(0, 0, &p, nullptr) != 0) tw->position.z += std::trunc((p.z - tw->position.z) / kRailStep) * kRailStep;
    if (Steamvault.CargoRideRequest != 0) {
        // Slowing from 20 to 2 takes about 180 passes, within the 292 that the ride lasts after
        // the lever.
        RailSpeed(tw) = std::max(kRailSlowest, RailSpeed(tw) - kRailSlowing);
    } else if (tw->mode == 2 && ++RailPasses(tw) >= kRailFastPasses) {
        tw->mode = 3;
    }
    // The offset runs down by the speed and wraps every rail pair: as
    // written the wrap test compared against +520, which the falling offset
    // always passes, so it climbed by 520 a pass.
    RailScroll(tw) -= RailSpeed(tw);
    // This keeps the scroll above -520 and no higher than 0: at speed 20 it reaches -520 on the
    // 26th pass and returns to 0, where the picture is the same. One addition is enough, as the
    // speed starts at 20 and only falls.
    if (RailScroll(tw) <= -kRailStep) RailScroll(tw) += kRailStep;
    DrawRails(task);
}

void CreateRideFloors() {
    StartFloor(0);
    StartFloor(1);
}

void RideFloor(Task* task) {
    if (HallClosed(task)) return;
    TaskWork* tw = task->work;
    if (const TaskWork* p = PlayerTaskWorks[0]) {
        // Only z follows the player, so moving along the hall does not take him off the floor. The
        // ground node has to follow too, and before CarryingFloor asks whether he is on it.
        tw->position.z = p->position.z;
        if (ObjectNode* n = FloorNode(tw)) n->position.z = p->position.z;
    }
    if (tw->subMode == 1) CarryingFloor(task);
    DrawFloor(task);
}

Task* InitCargoFade() {
    Task* t = CreateTask(kTaskWork, 3, CargoFadeTask);
    if (t == nullptr) return nullptr;
    FadeAlpha(t->work) = 0.0f;
    t->display = DrawFade;
    return t;
}

// Covers the screen, holds, and clears again; while it is still dark after
// the hall has closed, player 0 is kept on the ledge.
void CargoFadeTask(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case 0:
        FadeAlpha(tw) += kFadeIn;
        // Covering takes about 152 passes, the hold 30 and clearing about 100. This task does not
        // end with the hall, unlike the rails and floors: the hall closes on pass 171 of the
        // ending, while the screen is still dark, and the fade has to outlast it.
        if (FadeAlpha(tw) < 1.0f) break;
        FadeAlpha(tw) = 1.0f;
        tw->mode = 1;
        break;
    case 1:
        if (++FadeCounter(tw) >= kFadeHold) tw->mode = 2;
        break;
    default:
        FadeAlpha(tw) -= kFadeOut;
        // The hold on the ledge ends when half the darkness is gone, about 50 passes into the
        // clearing.
        if (Steamvault.CargoAreaActive == 0 && FadeAlpha(tw) > 0.5f && PlayerTaskWorks[0] != nullptr)
            SetPlayerPosition(0, kRideLedge.x, kRideLedge.y, kRideLedge.z);
        if (FadeAlpha(tw) <= 0.0f) {
            FreeTask(task);
            return;
        }
        break;
    }
    DrawFade(task);
}
