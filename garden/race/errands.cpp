// The errands of a racing lane. A course object that a creature touches
// asks for something (a mode) through the hold protocol; every racing frame
// the lane starts the errand of a pending request and runs the errand it
// has. At the start of the first courses every lane first walks toward its
// return point, until it is well on its way.
#include <cstdlib>
#include <string>

#include "core/game_random.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "core/work.h"
#include "garden/core/save_file.h"
#include "garden/objects/race_objects.h"
#include "garden/race/race.h"
#include "host/trace.h"
#include "player/land/land_math.h"

namespace {

constexpr float kReturnX = -131.5f, kReturnY = 63.0f;
constexpr float kReturnZ[kRaceLanes] = {-3.7f, -13.7f, -24.1f, -33.4f, -44.0f, -54.0f, -64.0f, -74.1f};
// The walk back ends within this distance, after this many frames, or once
// the lane is this far along the course.
constexpr float kReturnWithin = 10.0f;
constexpr uint16_t kReturnFrames = 1800;
constexpr float kReturnProgress = 216.0f;
// Facing an object within 10 degrees ends the approach; a lane without a
// creature takes this long instead.
constexpr int32_t kFacingWithin = 1820;
constexpr uint16_t kApproachFrames = 120;

constexpr int8_t kModeUse = 1, kModeFoodWalk = 2, kModeEat = 3, kModeCarry = 4, kModeHold = 5;
constexpr int32_t kShakingKind = 0, kFoodKind = 1, kCarryKind = 2;
constexpr int32_t kUseStart = 1, kUseEnd = 2, kEatStart = 3, kEatEnd = 4, kPickUp = 5, kPutDown = 6;
// Using an object lasts at most 420 frames; the object answers on the 60th.
constexpr uint16_t kUseFrames = 420, kUseAnswerFrame = 60;
constexpr float kFoodWithin = 3.0f;
constexpr uint16_t kFoodWalkFrames = 120;
constexpr uint16_t kEatFrames = 60;
// The walk to the race object the table gives the lane.
constexpr float kRaceObjectWithin = 1.0f;
constexpr uint16_t kRaceObjectFrames = 480;
constexpr uint8_t kRequestStarted = 1, kRequestDone = 2;

void EndErrand(RaceLane* lane) {
    lane->requestState = kRequestDone;
    lane->errandHandler = AL_RaceNoErrand;
    lane->errandStep = lane->errandSubStep = 0;
    lane->errandFrames = 0;
}

enum class Approach { Going, Faced, Gone };

// Stands and turns toward the requesting object until it faces it.
Approach ApproachObject(RaceLane* lane) {
    const Task* object = lane->requestObject;
    if (object == nullptr || object->work == nullptr || lane->taskWork == nullptr) return Approach::Gone;
    if (lane->errandFrames == 0) lane->actionRequest = kRequestApproach;
    const Vec3& at = object->work->position;
    AL_RaceSetTargetNoTurn(lane, at);
    lane->flags |= kLaneTurning;
    ++lane->errandFrames;
    bool faced;
    if (AL_RaceLaneCreature(lane) == nullptr) {
        faced = lane->errandFrames >= kApproachFrames;
    } else {
        const TaskWork* tw = lane->taskWork;
        faced = std::abs(AngleDiff(tw->rotation.y, AL_RaceTurnYaw(tw->position, at))) <= kFacingWithin;
    }
    if (!faced) return Approach::Going;
    lane->flags &= ~kLaneTurning;
    lane->actionRequest = kRequestApproach;
    lane->swayAngle = static_cast<int32_t>(Random01() * 65536.0f);
    lane->errandFrames = 0;
    return Approach::Faced;
}

// One frame of the walk toward the lane's return point: true once it ends.
bool WalkBack(RaceLane* lane, bool progressEnds) {
    const Vec3 point = AL_RaceReturnPoint(lane->laneNumber);
    AL_RaceSetTargetNoTurn(lane, point);
    ++lane->errandFrames;
    const Vec3 d = land::Sub(point, AL_RaceParticipantPosition(lane));
    const bool there = d.x * d.x + d.z * d.z <= kReturnWithin * kReturnWithin;
    return there || lane->errandFrames >= kReturnFrames || (progressEnds && lane->progress > kReturnProgress);
}

// The objects hear from the racing body they felt touch them (the task of
// the lane's kind-9 collision), so a toy that took its holder from the
// touch knows the same task when the errand calls it.
int32_t CallRequestObject(RaceLane* lane, int32_t argument, int32_t kind) {
    return AL_CallObjectFunc(lane->requestObject, AL_RaceLaneTask(lane), argument, kind);
}

// One frame of a walk to a point: true once within `within` or after `limit` frames.
bool WalkTo(RaceLane* lane, const Vec3& point, float within, uint16_t limit) {
    AL_RaceSetTargetNoTurn(lane, point);
    ++lane->errandFrames;
    const Vec3 d = land::Sub(point, AL_RaceParticipantPosition(lane));
    return d.x * d.x + d.z * d.z <= within * within || lane->errandFrames >= limit;
}

// Stays with the object as its target.
void KeepObjectAsTarget(RaceLane* lane) {
    if (lane->requestObject != nullptr && lane->requestObject->work != nullptr)
        AL_RaceSetTargetNoTurn(lane, lane->requestObject->work->position);
}

bool Approached(RaceLane* lane) {
    switch (ApproachObject(lane)) {
    case Approach::Gone: EndErrand(lane); return false;
    case Approach::Faced: lane->errandSubStep = 1; return false;
    default: return false;
    }
}

// Mode 1: turn to the object and use it; the object answers the 60th frame.
void UseErrand(RaceLane* lane) {
    if (lane->errandSubStep == 0) {
        Approached(lane);
        return;
    }
    lane->actionRequest = kRequestUse;
    KeepObjectAsTarget(lane);
    ++lane->errandFrames;
    if (lane->errandFrames == kUseAnswerFrame && CallRequestObject(lane, kUseStart, kShakingKind) != 1) {
        EndErrand(lane);
        return;
    }
    if (lane->errandFrames >= kUseFrames) EndErrand(lane);
}

// Mode 2: the shaken object lets its food go; walk to where the food lies.
void FoodWalkErrand(RaceLane* lane) {
    if (lane->errandSubStep == 0) {
        CallRequestObject(lane, kUseEnd, kShakingKind);
        lane->errandSubStep = 1;
        lane->errandFrames = 0;
    }
    if (WalkTo(lane, AL_RaceFoodPoint(lane->laneNumber), kFoodWithin, kFoodWalkFrames)) EndErrand(lane);
}

// Mode 3: turn to the food and eat it; a full creature is in some mood after.
void EatErrand(RaceLane* lane) {
    switch (lane->errandSubStep) {
    case 0: Approached(lane); break;
    case 1:
        if (CallRequestObject(lane, kEatStart, kFoodKind) != 1) {
            EndErrand(lane);
            break;
        }
        lane->errandSubStep = 2;
        lane->errandFrames = 0;
        break;
    default:
        lane->actionRequest = kRequestStop;
        KeepObjectAsTarget(lane);
        if (++lane->errandFrames < kEatFrames) break;
        // Eaten, the food is gone: nothing of it is kept to be asked again.
        if (CallRequestObject(lane, kEatEnd, kFoodKind) == 1) {
            lane->requestObject = nullptr;
            lane->requestKind = lane->requestMode = -1;
        }
        lane->mood = static_cast<uint8_t>(Random01() * 3.0f);
        lane->moodFrames = 0;
        EndErrand(lane);
        break;
    }
}

struct ToyHold {
    uint16_t frames;
    uint8_t request;
    int32_t endEvent;
};
ToyHold ToyHoldOf(int32_t kind) {
    switch (kind) {
    case 3: return {480, kRequestHoldA, 8};
    case 4: return {540, kRequestHoldB, 10};
    case 5: return {420, kRequestHoldC, 12};
    default: return {420, kRequestHoldC, 0};
    }
}

// The held object sits at the creature's carry point, turned by its kind.
void PlaceHeldObject(RaceLane* lane) {
    Task* object = lane->requestObject;
    if (object == nullptr || object->work == nullptr || lane->taskWork == nullptr) return;
    TaskWork* ow = object->work;
    const int32_t yaw = lane->taskWork->rotation.y;
    ow->position = AL_RaceCarryPoint(lane);
    switch (lane->requestKind) {
    case 3: ow->rotation = {0, (yaw + 0x8000) & 0xFFFF, 0}; break;
    case 4: ow->rotation = {0, yaw, 0}; break;
    case 5:
        ow->position.x -= 0.2f;
        ow->rotation = {0x4000, yaw, 0x4000};
        break;
    default: ow->rotation = {-18204, yaw, 0}; break;
    }
}

// Mode 5: turn to the toy, take it and play with it for a while; then run on.
void HoldErrand(RaceLane* lane) {
    if (lane->flags & kLaneCheered) {
        EndErrand(lane);
        return;
    }
    const ToyHold hold = ToyHoldOf(lane->requestKind);
    switch (lane->errandSubStep) {
    case 0: Approached(lane); break;
    case 1:
        // The toy starts its play as it is taken (its start event is the
        // one before its end event).
        if (hold.endEvent != 0) CallRequestObject(lane, hold.endEvent - 1, lane->requestKind);
        lane->errandSubStep = 2;
        lane->errandFrames = 0;
        [[fallthrough]];
    default:
        lane->actionRequest = hold.request;
        PlaceHeldObject(lane);
        if (++lane->errandFrames < hold.frames) break;
        if (hold.endEvent != 0) {
            CallRequestObject(lane, hold.endEvent, lane->requestKind);
            lane->requestObject = nullptr;
            lane->requestKind = lane->requestMode = -1;
        }
        lane->actionRequest = kRequestStart;
        EndErrand(lane);
        break;
    }
}

// Mode 4: turn to the object, pick it up, carry it toward the return point
// and put it down there; then run on.
void CarryErrand(RaceLane* lane) {
    switch (lane->errandSubStep) {
    case 0:
        switch (ApproachObject(lane)) {
        case Approach::Gone: EndErrand(lane); break;
        case Approach::Faced: lane->errandSubStep = 1; break;
        case Approach::Going: break;
        }
        break;
    case 1:
        if (CallRequestObject(lane, kPickUp, kCarryKind) != 1) {
            EndErrand(lane);
            break;
        }
        lane->actionRequest = kRequestStrain;
        lane->errandSubStep = 2;
        break;
    default:
        if (!WalkBack(lane, true)) break;
        CallRequestObject(lane, kPutDown, kCarryKind);
        lane->actionRequest = kRequestStart;
        EndErrand(lane);
        break;
    }
}

} // namespace

void AL_RaceNoErrand(RaceLane*) {}

Vec3 AL_RaceReturnPoint(int32_t laneNumber) { return {kReturnX, kReturnY, kReturnZ[laneNumber & 7]}; }

void AL_RaceObjectRequestStep(RaceLane* lane) {
    if (lane->requestMode < 1 || lane->requestState != 0) return;
    void (*errand)(RaceLane*) = nullptr;
    switch (lane->requestMode) {
    case kModeUse: errand = UseErrand; break;
    case kModeFoodWalk: errand = FoodWalkErrand; break;
    case kModeEat: errand = EatErrand; break;
    case kModeCarry: errand = CarryErrand; break;
    case kModeHold: errand = HoldErrand; break;
    default: break;
    }
    if (errand == nullptr) return;
    host::trace::event("garden", "race errand " + std::to_string(lane->laneNumber) + " " +
                                     std::to_string(lane->requestMode));
    ++lane->errandStep;
    lane->errandSubStep = 0;
    lane->errandFrames = 0;
    lane->requestState = kRequestStarted;
    lane->errandHandler = errand;
}

void AL_RaceReturnPointErrand(RaceLane* lane) {
    const bool progressEnds = AL_GetRaceCourse() != 4;
    if (WalkBack(lane, progressEnds)) {
        lane->errandHandler = AL_RaceNoErrand;
        lane->errandStep = lane->errandSubStep = 0;
        lane->errandFrames = 0;
    }
}

void AL_RaceObjectErrand(RaceLane* lane) {
    Vec3 at{};
    const bool there = AL_GetRaceObjectPosition(&at, lane->laneNumber) == 0 ||
                       WalkTo(lane, at, kRaceObjectWithin, kRaceObjectFrames);
    if (!there) return;
    lane->flags &= ~kLaneWantsObject;
    lane->waypointStep = 1;
    lane->errandHandler = AL_RaceNoErrand;
    lane->errandStep = lane->errandSubStep = 0;
    lane->errandFrames = 0;
}
