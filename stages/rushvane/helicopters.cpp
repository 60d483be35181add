/*
 * Runs the helicopters frame by frame: each step registers the body for collision, turns the
 * light, adds the bob, spins the rotor and draws. Placed helicopters run through HeliExec and hold
 * their spot, while the path helicopter runs through PathHeliExec, a state machine whose distance
 * along the path decides where it is. Their state lives in general TaskWork fields renamed by the
 * small accessors at the top, so a new value must not land on a field already taken. The path
 * helicopter also shares one file-wide PathHeli, which FollowHeliPath fills before PathHeliExec
 * copies it into the task.
 */
#include "stages/rushvane/helicopters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "core/work.h"
#include "host/trace.h"
#include "objects/path.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/common/collision_rows.h"

HelicopterModels RushvaneHelicopters{};

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr uint8_t kKind4 = 4;
constexpr CollisionEntry kHeliShape = WithPerFrameFlags({0, kShapeUprightCylinder, 0x01, 0, 0x400, {0, 20.0f, 0}, 75.0f, 1.0f, 0, 0, {0, 0, 0}}, 0x2F);
constexpr CollisionEntry kGrabShape = WithPerFrameFlags({0, kShapeSphere, 0x70, 0, 0, {0, 0, 0}, 20.0f, 0, 0, 0, {0, 0, 0}}, 0xEC);
constexpr float kLightReachSq = 1000.0f * 1000.0f;
constexpr float kLightOffsetX = 28.884884f, kLightOffsetY = -11.80179f;
constexpr uint16_t kPlayerStopped = 0x8000;
constexpr uint8_t kActionHang = 16, kActionDrop = 24;
// One of these bits is set at the catch and the whole mask is cleared at the drop. A bit left
// behind would mix with the next catch, and PlaceHangingPlayer would take the first one it tests.
constexpr uint16_t kPoseFlags = kHeliHangFront | kHeliHangFrontTurned | kHeliHangBack | kHeliHangBackTurned;

uint8_t& Light(TaskWork* tw) { return tw->subMode; }
uint16_t& RotorSpeed(TaskWork* tw) { return tw->spareWord; }
int32_t& RotorAngle(TaskWork* tw) { return tw->objectInt; }
int32_t& Tilt(TaskWork* tw) { return tw->workIntA; }
int32_t& Pan(TaskWork* tw) { return tw->workIntB; }
// The scale vector is no size here: x is the distance along the path, y the speed per frame and z
// the bob.
float& Distance(TaskWork* tw) { return tw->scale.x; }
float& Speed(TaskWork* tw) { return tw->scale.y; }
float& Bob(TaskWork* tw) { return tw->scale.z; }
// A full turn is 65536, so pi / 2 gives 16384. Negative radians give negative angles, which is why
// the callers mask their sums with 0xFFFF before comparing.
int32_t ToAngle(float radians) { return static_cast<int32_t>(radians * 65536.0f / kTwoPi); }

// A helicopter further than 1000 from the camera is left alone: no light,
// no bobbing, no rotor and no drawing.
bool CameraInReach(const TaskWork* tw) {
    const float cx = CameraData.position.x - tw->position.x, cy = CameraData.position.y - tw->position.y,
                cz = CameraData.position.z - tw->position.z;
    return cx * cx + cy * cy + cz * cz < kLightReachSq;
}

// A paused frame shows a helicopter as play last did: out of the camera's
// reach it is not drawn.
void DrawHeliInReach(Task* task) {
    if (CameraInReach(task->work)) DrawHeli(task);
}

// Where the path helicopter is and where it heads: one helicopter at a time.
// The path comes in the work's word B, which the light's pan takes over.
struct PathHeliState {
    const PathData* path;
    Vec3 position;
    int32_t yaw, targetYaw;
};
PathHeliState PathHeli{};

const PathData* HeliPath(Task*) { return PathHeli.path; }

void RegisterUnlessStopped(TaskWork* tw) {
    const TaskWork* p = PlayerTaskWorks[0];
    // While player 0 is stopped nothing is registered and the flags keep their values.
    if (p != nullptr && (p->flags & kPlayerStopped)) return;
    if (tw->collision != nullptr) {
        RegisterCollision(tw);
        tw->collision->flags &= static_cast<uint16_t>(~kCollisionHit);
    }
    tw->flags &= static_cast<uint16_t>(~kWorkCollisionFlags);
}

// Where the path helicopter picks up and lets go of the player.
void TraceHeli(const char* what, const TaskWork* tw) {
    if (!host::trace::enabled()) return;
    char at[96];
    std::snprintf(at, sizeof at, " at %.0f %.0f %.0f", tw->position.x, tw->position.y, tw->position.z);
    host::trace::event("path", std::string(what) + at);
}

void RenewRotorSound(Task* heli) { PlaySoundAtTask(kRotorSound, heli, 1, 0, 2, heli->work); }

// Common set-up for both placed kinds. Rotor speed 4096 is above the 3072 at which DrawHeli
// switches models, so the blurred rotor shows from the start, and tilt 2048 lies between the two
// ends of the sweep.
void SetUpPlaced(Task* task, uint8_t light) {
    TaskWork* tw = task->work;
    tw->flags |= kHeliBobbing;
    Bob(tw) = 0.0f;
    Tilt(tw) = 2048;
    Pan(tw) = 0;
    RotorSpeed(tw) = 4096;
    InitCollision(task, &kHeliShape, 1, kKind4);
    Light(tw) = light;
    task->exec = HeliExec;
    task->display = DrawHeliInReach;
    task->destructor = HeliDestroy;
}

// Steps the spheres straight from the parent, so they register in just those frames in which
// PathHeliExec calls this.
void RunGrabSpheres(Task* heli) {
    for (Task* c = heli->firstChild; c != nullptr; c = c->next) HeliGrabSphere(c);
}

} // namespace

void InitHeliA(Task* task) { SetUpPlaced(task, kLightSweepUp); }
void InitHeliB(Task* task) { SetUpPlaced(task, kLightFollow); }

void HeliDestroy(Task* task) {
    // The rotor sound is played with this task as its owner, so the task is also what stops it.
    StopSoundByOwner(task);
    DestroyChildTasks(task);
}

// Moves light, bob and rotor by one frame and then draws. Out of the camera's reach it returns
// first, so all three freeze and carry on from the same values later. The player may be null; a
// following light then holds still.
void MoveHeliLight(const TaskWork* player, Task* heli) {
    TaskWork* tw = heli->work;
    if (!CameraInReach(tw)) return;
    switch (Light(tw)) {
    case kLightSweepUp:
        Tilt(tw) += 384;
        Pan(tw) += 256;
        // The turn comes after the limit is passed. From 2048, eleven steps of 384 reach 6272;
        // from there 33 steps down reach -6400 and 33 steps up reach 6272 again, so tilt and pan
        // repeat the same swing.
        if (Tilt(tw) >= 6144) Light(tw) = kLightSweepDown;
        break;
    case kLightSweepDown:
        Tilt(tw) -= 384;
        Pan(tw) -= 256;
        if (Tilt(tw) <= -6144) Light(tw) = kLightSweepUp;
        break;
    case kLightFollow:
        if (player != nullptr) {
            const float dx = tw->position.x - player->position.x + kLightOffsetX, dz = tw->position.z - player->position.z;
            const float d = std::min(std::sqrt(dx * dx + dz * dz), 50.0f);
            // The distance across is read as degrees, one per unit, and capped at 50: 50 * 65536 /
            // 360 gives a tilt of 9102 at most.
            const int32_t wanted = static_cast<int32_t>(d * 65536.0f / 360.0f);
            // The band of 64 either way stops the tilt from trembling around the wanted value.
            if (Tilt(tw) > wanted + 64) Tilt(tw) -= 64;
            else if (Tilt(tw) < wanted - 64) Tilt(tw) += 64;
            const int32_t p = ToAngle(std::atan2(dx, dz));
            // The error is wrapped to 0..65535, so values below 32768 mean turn back and the rest
            // turn forward, the shorter way round. An error of 65000 steps to 65384 and then wraps
            // to 232, inside the band of 384, where the pan rests.
            const int32_t e = (tw->rotation.y - p + Pan(tw)) & 0xFFFF;
            if (e > 384) Pan(tw) += e < 32768 ? -384 : 384;
        }
        break;
    default: break;
    }
    if (tw->flags & kHeliBobbing) {
        // The bob's direction bit carries into 0x8000 and borrows back.
        if (tw->flags & kHeliBobUp) {
            Bob(tw) += 0.2f;
            if (Bob(tw) >= 2.0f) {
                Bob(tw) = 2.0f;
                tw->flags = static_cast<uint16_t>(tw->flags + kHeliBobUp);
            }
        } else {
            Bob(tw) -= 0.2f;
            if (Bob(tw) <= -2.0f) {
                Bob(tw) = -2.0f;
                // With flags 0x2000, taking away 0x4000 wraps to 0xE000, which sets the up bit;
                // adding 0x4000 at the top end wraps back to 0x2000. Bit 0x8000 flips along with
                // it, so it cannot hold anything else on a helicopter.
                tw->flags = static_cast<uint16_t>(tw->flags - kHeliBobUp);
            }
        }
    }
    // On a placed helicopter this adds up, so the bob acts as a speed: starting downward from 0,
    // the body sinks about 20 and climbs back. On the path helicopter the position is replaced
    // each frame, so the bob is just an offset of up to 2.
    tw->position.y += Bob(tw);
    RotorAngle(tw) += RotorSpeed(tw);
    DrawHeliInReach(heli);
}

void HeliExec(Task* task) {
    RegisterUnlessStopped(task->work);
    MoveHeliLight(PlayerTaskWorks[0], task);
    RenewRotorSound(task);
}

void StartPathHeli(Task* task) {
    // For this character the task is left as it came in, with no path state, collision or handlers
    // set.
    if (GetCurrentCharacter() == Character::Torvy) return;
    TaskWork* tw = task->work;
    // Has to be read before Pan is set to 0 below, which overwrites the word holding the path.
    PathHeli = {static_cast<const PathData*>(tw->workPtrB), {0.0f, 0.0f, 0.0f}, 0, 0};
    tw->mode = kHeliWaiting;
    // Clears bits 0x0100 to 0x4000: the hanging poses, the grab flag and both bob flags.
    tw->flags &= 0x80FF;
    Distance(tw) = Speed(tw) = Bob(tw) = 0.0f;
    RotorSpeed(tw) = 0;
    Tilt(tw) = 2048;
    Pan(tw) = 0;
    Light(tw) = kLightFollow;
    InitCollision(task, &kHeliShape, 1, kKind4);
    for (uint8_t side = 0; side < 2; ++side) {
        Task* s = CreateChildTask(kTaskWork, HeliGrabSphere, task);
        // A sphere that could not be made is skipped; the helicopter still works, since
        // RunGrabSpheres walks whatever children exist.
        if (s == nullptr || s->work == nullptr) continue;
        s->work->workBytesA[0] = side;
        InitCollision(s, &kGrabShape, 1, kKind4);
    }
    task->exec = PathHeliExec;
    task->display = DrawHeliInReach;
    task->destructor = HeliDestroy;
    // Run once at distance 0, so the helicopter stands at the start of its path before its first
    // frame.
    FollowHeliPath(task);
    tw->position = PathHeli.position;
}

void PathHeliExec(Task* task) {
    TaskWork* tw = task->work;
    TaskWork* p = PlayerTaskWorks[0];
    switch (tw->mode) {
    case kHeliWaiting:
        if (p != nullptr && p->position.x > kHeliCallMinX && p->position.x < kHeliCallMaxX &&
            p->position.z > kHeliCallMinZ && p->position.z < kHeliCallMaxZ)
            tw->mode = kHeliComing;
        break;
    case kHeliComing:
        // Spinning up takes 60 frames of 64, then 60 frames of 0.5 bring it to the hover distance.
        // After a round trip both values are already there, so it goes straight on to hovering.
        if (RotorSpeed(tw) < 3840) {
            RotorSpeed(tw) = static_cast<uint16_t>(RotorSpeed(tw) + 64);
        } else if (Distance(tw) < kHeliHoverDistance) {
            Distance(tw) += 0.5f;
        } else {
            // The grab flag is up just for this one run of the spheres, which see it and mark
            // their shapes attackable. It has to be set before the run and dropped after it.
            tw->flags |= kHeliGrabReady | kHeliBobbing;
            RunGrabSpheres(task);
            tw->flags &= static_cast<uint16_t>(~kHeliGrabReady);
            tw->mode = kHeliHovering;
        }
        break;
    case kHeliHovering: {
        bool caught = false;
        if (p != nullptr && p->position.y > tw->position.y - kHeliCatchBelowMax &&
            p->position.y < tw->position.y - kHeliCatchBelowMin) {
            const float dx = tw->position.x - p->position.x, dz = tw->position.z - p->position.z;
            if (dx * dx + dz * dz < 400.0f) {
                // Tells which side the player is on. With the helicopter at yaw 0, a player at
                // lower z gives a value below 32768 and hangs in front, the same side
                // PlaceHangingPlayer then puts him on.
                const int32_t s = (tw->rotation.y - ToAngle(-std::atan2(dz, dx))) & 0xFFFF;
                const int32_t f = (p->rotation.y + tw->rotation.y) & 0xFFFF;
                const bool facing = f > 16384 && f < 49152;
                tw->flags |= s < 32768 ? (facing ? kHeliHangFront : kHeliHangFrontTurned)
                                       : (facing ? kHeliHangBack : kHeliHangBackTurned);
                RequestPlayerAction(0, kActionHang);
                // The bob stops at its current value and stays as a fixed offset while carrying,
                // so player and body keep the same height difference.
                tw->flags &= static_cast<uint16_t>(~kHeliBobbing);
                tw->mode = kHeliCarrying;
                TraceHeli("helicopter carries player 0", tw);
                caught = true;
            }
        }
        if (!caught) RunGrabSpheres(task);
        break;
    }
    case kHeliCarrying:
        if (Distance(tw) > kHeliDropDistance) {
            tw->flags &= static_cast<uint16_t>(~kPoseFlags);
            if (p != nullptr) p->position = {tw->position.x, tw->position.y - 30.0f, tw->position.z};
            RequestPlayerAction(0, kActionDrop);
            TraceHeli("helicopter drops player 0", tw);
            Speed(tw) = 1.0f;
            tw->mode = kHeliFlyingOn;
        } else if (Distance(tw) > 940.0f) {
            // Braking from 6 by 0.1 a frame would bring it to a halt around 1120, and it passes
            // the drop distance of 1100 at a speed of about 2. Much stronger braking would stop it
            // short, and the player would not be dropped.
            Speed(tw) -= 0.1f;
            tw->rotation.z = tw->rotation.z > 0 ? tw->rotation.z - 96 : 0;
            PlaceHangingPlayer(task);
        } else {
            // About 100 frames to full speed, rolling to about 3200. The braking part takes 96 off
            // per frame, so the body is level again after some 34 frames, before the drop.
            if (Speed(tw) < 6.0f) {
                Speed(tw) += 0.06f;
                tw->rotation.z += 32;
            }
            PlaceHangingPlayer(task);
        }
        break;
    default:
        // Far enough out, it jumps back to the hover distance and passes through the coming state
        // once, which raises the grab flag again.
        if (Distance(tw) >= 2200.0f) {
            Speed(tw) = 0.0f;
            Distance(tw) = kHeliHoverDistance;
            tw->rotation.z = 0;
            tw->mode = kHeliComing;
        } else if (Speed(tw) < 4.0f) {
            tw->rotation.z += 64;
            Speed(tw) += 0.12f;
        }
        break;
    }
    Distance(tw) += Speed(tw);
    RegisterUnlessStopped(tw);
    FollowHeliPath(task);
    // Draws from last frame's path position plus the bob, the same position PlaceHangingPlayer
    // used above. Copying the new position first would part the player from the body, and the copy
    // below also throws the added bob away.
    MoveHeliLight(p, task);
    tw->position = PathHeli.position;
    tw->rotation.y = PathHeli.yaw;
    if (tw->mode != kHeliWaiting) RenewRotorSound(task);
}

void FollowHeliPath(Task* heli) {
    const PathData* path = HeliPath(heli);
    if (path == nullptr) return;
    PathSample s{};
    s.distance = Distance(heli->work);
    GetPathPosition(path, &s);
    PathHeli.position = s.position;
    // A path running along +z gives 16384 and one along +x gives 32768. The yaw then turns toward
    // this value in steps of 240, so a bend in the path does not snap the body round.
    PathHeli.targetYaw = (16384 - ToAngle(-std::atan2(s.direction.x, s.direction.z))) & 0xFFFF;
    PathHeli.yaw = static_cast<int32_t>(AngleApproach(PathHeli.yaw, PathHeli.targetYaw, 240));
}

void PlaceHangingPlayer(Task* heli) {
    TaskWork* tw = heli->work;
    TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return;
    p->position.y = tw->position.y - 27.0f + Bob(tw);
    const uint16_t pose = tw->flags & kPoseFlags;
    const bool front = pose & (kHeliHangFront | kHeliHangFrontTurned);
    // The two angles differ by a whole turn and so point the same way; the sign of the reach below
    // is what puts him on one side or the other.
    const int32_t a = front ? tw->rotation.y - 32768 : tw->rotation.y + 32768;
    // He faces along the helicopter's +x, or turned round against it.
    const PlayerYaw along = PlayerYaw::AlongObjectX(ObjectYaw(tw->rotation.y));
    float reach;
    PlayerYaw yaw = along;
    if (pose & kHeliHangFront) {
        reach = 11.2f;
        yaw = along.Reversed();
    } else if (pose & kHeliHangFrontTurned) {
        reach = 13.8f;
    } else if (pose & kHeliHangBack) {
        reach = -14.2f;
        yaw = along.Reversed();
    } else {
        reach = -12.0f;
    }
    p->position.x = tw->position.x + kvSin(a) * reach;
    p->position.z = tw->position.z + kvCos(a) * reach;
    PutPlayerYaw(p, yaw);
}

void HeliGrabSphere(Task* task) {
    TaskWork* tw = task->work;
    const TaskWork* heli = task->parent != nullptr ? task->parent->work : nullptr;
    if (heli == nullptr) return;
    const uint8_t side = tw->workBytesA[0];
    // The offset of 12 is along the world's z and does not turn with the helicopter.
    tw->position = {heli->position.x, heli->position.y - 25.0f, heli->position.z + (side == 0 ? -12.0f : 12.0f)};
    tw->rotation.y = heli->rotation.y;
    if ((heli->flags & kHeliGrabReady) && tw->collision != nullptr) tw->collision->flags |= kCollisionAttackable;
    if (tw->collision != nullptr) {
        RegisterCollision(tw);
        tw->collision->flags &= static_cast<uint16_t>(~kCollisionHit);
    }
}

void DrawHeli(Task* task) {
    const TaskWork* tw = task->work;
    if (LogicPassesLeft != 0 || RushvaneHelicopters.body == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    DrawObject(RushvaneHelicopters.body);
    kvPushMatrix(nullptr);
    if (const int32_t r = static_cast<int32_t>(tw->objectWord)) kvRotateY(nullptr, r);
    // The rotor has its own matrix level, popped before the light is placed, so its spin does not
    // reach the beam.
    if (tw->spareWord >= 3072) {
        if (RushvaneHelicopters.blurredRotor != nullptr) DrawObjectCulledSorted(RushvaneHelicopters.blurredRotor, 1, 1.0f);
    } else if (RushvaneHelicopters.rotor != nullptr) {
        DrawModelCulledSorted(RushvaneHelicopters.rotor, 1, 1.0f);
    }
    kvPopMatrix1();
    kvTranslate(nullptr, -kLightOffsetX, kLightOffsetY, 0.0f);
    if (const int32_t pan = static_cast<int32_t>(tw->workWordB)) kvRotateY(nullptr, pan);
    if (const int32_t tilt = static_cast<int32_t>(tw->workWordA)) kvRotateX(nullptr, tilt);
    if (RushvaneHelicopters.beam != nullptr) LateDrawObjectCulled(RushvaneHelicopters.beam, 4, 1.0f);
    kvPopMatrix1();
}
