// The errands of a racing lane. A course object that a creature touches
// asks for something (a mode) through the hold protocol; every racing frame
// the lane starts the errand of a pending request and runs the errand it
// has. At the start of the first courses every lane first walks toward its
// return point, until it is well on its way.
#include <cstdlib>

#include "core/game_random.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "core/work.h"
#include "garden/core/save_file.h"
#include "garden/objects/race_objects.h"
#include "garden/race/race.h"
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

constexpr int8_t kModeCarry = 4;
constexpr int32_t kCarryKind = 2;
constexpr int32_t kPickUp = 5, kPutDown = 6;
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

int32_t CallRequestObject(RaceLane* lane, int32_t argument, int32_t kind) {
    return AL_CallObjectFunc(lane->requestObject, AL_RaceLaneCreature(lane), argument, kind);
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
    case kModeCarry: errand = CarryErrand; break;
    default:
        // pending: the errands of modes 1, 2, 3 and 5 (the shaking object, the food and the toys)
        break;
    }
    if (errand == nullptr) return;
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
