/*
 * Keeps a linked list of places the player can use and starts one when the action button is
 * pressed. Owners register points by id; the task's exec looks through the list on a press and
 * activates the closest point that passes its tests. Activation raises the owner's flag and
 * switches player input off, and the search rests until DeactivateInteractPoint ends it. The list
 * and the active point are globals, so at most one point is active at a time.
 */
#include "objects/interact_points.h"

#include <cmath>
#include <cstdlib>

#include "core/heap.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "player/player_move_steps.h"
#include "player/player_slots.h"

InteractPoint* InteractPointList;
InteractPoint* ActiveInteractPoint;

namespace {

// The square of 100 units, an upper bound on the choice whatever radius a point asks for.
constexpr float kChoiceRangeSq = 10000.0f;
constexpr int32_t kPlayerFacingLimit = 7281;  // 40 degrees
constexpr int32_t kOwnerFacingLimit = 14563;  // 80 degrees
constexpr float kLevelLimit = 10.0f;
constexpr int kBodyRadiusParam = 28;

InteractPoint* FindPoint(InteractPointId id) {
    for (InteractPoint* p = InteractPointList; p != nullptr; p = p->next) {
        if (p->id == id) return p;
    }
    return nullptr;
}

} // namespace

// Registering an id again updates its record in place and keeps its position in the list. The
// three pointers are stored, not their values, so what they point to must live until the point is
// removed. Returns 0 only when memory runs out.
uint32_t RegisterInteractPoint(InteractPointId id, const float* position, const uint16_t* facing, uint32_t* activityFlag,
                               uint32_t flags, float radius) {
    InteractPoint* p = FindPoint(id);
    if (p == nullptr) {
        p = static_cast<InteractPoint*>(AllocMemoryZero(1, sizeof(InteractPoint)));
        if (p == nullptr) return 0;
        p->id = id;
        if (InteractPointList == nullptr) {
            InteractPointList = p;
        } else {
            InteractPoint* last = InteractPointList;
            while (last->next != nullptr) last = last->next;
            last->next = p;
            p->previous = last;
        }
    }
    p->position = position;
    p->facing = facing;
    p->activityFlag = activityFlag;
    p->flags = flags;
    p->radius = radius;
    return 1;
}

void RemoveInteractPoint(InteractPointId id) {
    InteractPoint* p = FindPoint(id);
    if (p == nullptr) return;
    // Done before unlinking, so the input comes back and ActiveInteractPoint does not keep a freed
    // record.
    if (p == ActiveInteractPoint) DeactivateInteractPoint();
    if (p->previous != nullptr) {
        p->previous->next = p->next;
    } else {
        InteractPointList = p->next;
    }
    if (p->next != nullptr) p->next->previous = p->previous;
    FreeMemory(p);
}

void ActivateInteractPoint(InteractPoint* point) {
    if (point->activityFlag != nullptr) *point->activityFlag = 1;
    ActiveInteractPoint = point;
    ClearPlayerInputFlag(-1);
    UpdatePlayerInput();
    ClearObjectMotion(PlayerMotionWorks[0], PlayerWorks[0]);
}

void DeactivateInteractPoint() {
    if (ActiveInteractPoint != nullptr) {
        if (ActiveInteractPoint->activityFlag != nullptr) *ActiveInteractPoint->activityFlag = 0;
        ActiveInteractPoint = nullptr;
    }
    SetPlayerInputFlag(-1);
}

// Must run before owners register their points, because it starts with an empty list.
Task* CreateInteractPointTask() {
    InteractPointList = nullptr;
    ActiveInteractPoint = nullptr;
    Task* t = CreateTask(0, 0, InteractPointTaskExec);
    if (t != nullptr) t->destructor = FreeInteractPoints;
    return t;
}

void InteractPointTaskExec(Task*) {
    if (InteractPointList == nullptr || ActiveInteractPoint != nullptr) return;
    if ((PlayerPads[0].pressed & ButtonRoleMasks[ButtonRole::Action]) == 0) return;
    TaskWork* player = PlayerTaskWorks[0];
    if (player == nullptr) return;
    PlayerWork* pw = PlayerWorks[0];
    const float r0 = pw != nullptr ? pw->physics[kBodyRadiusParam] : 0.0f;
    Vec3 pos = player->position;
    int32_t rot[3] = {player->rotation.x, player->rotation.y, player->rotation.z};
    GetPlayerHistory(0, 0, &pos, &rot);
    const int32_t yaw = rot[1];
    InteractPoint* best = nullptr;
    float bestDistSq = kChoiceRangeSq;
    for (InteractPoint* p = InteractPointList; p != nullptr; p = p->next) {
        // A point without place is a fallback: it is taken only when nothing is chosen yet, and
        // since bestDistSq is left alone, a later point in reach still replaces it.
        if (p->position == nullptr) {
            if (best == nullptr) best = p;
            continue;
        }
        const float dx = pos.x - p->position[0], dy = pos.y - p->position[1], dz = pos.z - p->position[2];
        // The heading from the point to the player; the player faces the
        // point when his heading is its reverse, and the owner offers it
        // when the reverse of its +x heading points at him.
        const Heading toPlayer = Heading::FromDirection(dx, dz);
        const int32_t f = (p->flags & kInteractNeedsFacing) != 0
                              ? TurnBetween(Heading::FromPlayerYaw(PlayerYaw(yaw)), toPlayer.Reversed())
                              : 0;
        const int32_t g = p->facing != nullptr
                              ? TurnBetween(Heading::OfObjectX(ObjectYaw(*p->facing)).Reversed(), toPlayer)
                              : 0;
        if (std::abs(f) >= kPlayerFacingLimit || std::abs(g) >= kOwnerFacingLimit) continue;
        if ((p->flags & kInteractNeedsLevel) != 0 && !(std::fabs(dy) < kLevelLimit)) continue;
        // Measured in x and z only, with both radii added: a body radius of 5 and a point radius
        // of 10 accept distances below 15 (d2 below 225). Height matters only with
        // kInteractNeedsLevel.
        const float reach = r0 + p->radius;
        const float d2 = dx * dx + dz * dz;
        if (d2 < reach * reach && d2 < bestDistSq) {
            best = p;
            bestDistSq = d2;
        }
    }
    if (best != nullptr) ActivateInteractPoint(best);
}

void FreeInteractPoints(Task*) {
    InteractPoint* p = InteractPointList;
    while (p != nullptr) {
        // The link is read before the record holding it is freed.
        InteractPoint* next = p->next;
        FreeMemory(p);
        p = next;
    }
    InteractPointList = nullptr;
    ActiveInteractPoint = nullptr;
}
