// The garden camera: a task that trails the player at a fixed distance,
// eases toward what he holds or the sign he reads, frames the transfer
// machine while it works and never comes closer than 15 in the ground
// plane; an override copies it into the game camera. Also the shop's fixed
// camera.
#include <algorithm>
#include <cmath>

#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/heap.h"
#include "core/input/game_input.h"
#include "core/task.h"
#include "core/work.h"
#include "garden/creature/movement.h"
#include "garden/objects/garden_places.h"
#include "platform/kv/controller_ports.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

namespace {

// Distances are measured in the ground plane and rates are fractions of the remaining gap closed
// per frame. The camera aims for 25 and is pushed out at 15, so the player can close 10 units
// before he shoves it.
constexpr float kDistance = 25.0f;
constexpr float kNearest = 15.0f;
constexpr float kLongestStep = 3.0f;
constexpr float kRateFree = 0.13f, kRateMachine = 0.05f, kRateSlow = 0.02f;
constexpr uint32_t kTurnLeft = 0x20000, kTurnRight = 0x10000;
constexpr int32_t kTurnStep = 512;
const Vec3 kSignPoint{70.0f, 95.0f, -150.0f};

// Both are set together once creation has succeeded and cleared by the destructor. The record
// belongs to the task; the override and the getters only borrow it.
Task* CameraTask = nullptr;
GardenCameraWork* CameraRecord = nullptr;
int32_t SignNear = 0;
uint32_t CameraFrames = 0;

const CollisionEntry kCameraShape = {0, kShapeSphere, 0, 0, kEntryGivesNoHits | kEntryTakesNoHits, {0, 0, 0}, 2.0f,
                                     0, 0, 0, {0, 0, 0}};

// The target height lifts the aim toward what he holds: at 8.2 (8.4 for
// the tall ones) the camera looks a little over his head and keeps the
// ground about him in view. Ten times that tipped the view up by some 23
// degrees, and with him, the ground and the pads went out of the picture
// the whole time he carried anything.
struct Offsets {
    float eye, target, start;
};
Offsets OffsetsFor(uint32_t character) {
    if (character == 6 || character == 7) return {10.0f, 8.4f, 11.5f};
    return {4.5f, 8.2f, 5.0f};
}

void Toward(Vec3& v, const Vec3& goal, float rate) {
    v.x += (goal.x - v.x) * rate;
    v.y += (goal.y - v.y) * rate;
    v.z += (goal.z - v.z) * rate;
}

// With no move work or no ground found, the result is so low that the floor in Desire has no
// effect.
float GroundHeight(const GardenMoveWork* m) {
    if (m == nullptr || !m->probes.hits[kAxisYBelow].found) return -1.0e6f;
    return m->probes.hits[kAxisYBelow].coordinate;
}

// Places the camera 10 units from the player, which is under the minimum, so Step pushes it out to
// 15 in the same frame. Desired must be set too, because Offset takes its bearing from it.
void FirstFrame(GardenCameraWork* c, const TaskWork* player) {
    const int32_t h = 16384 - player->rotation.y;
    const Vec3& p = player->position;
    c->position = {p.x - 10.0f * kvSin(h), p.y + c->startHeight, p.z - 10.0f * kvCos(h)};
    c->desired = c->position;
    c->started = 1;
}

// The offset from the player, 25 long, turned by the camera buttons.
Vec3 Offset(const GardenCameraWork* c, const Vec3& p) {
    // The bearing comes from last frame's desired point, not from the eased position. As the
    // player walks, that point is dragged after him, and button turns add up from frame to frame.
    float dx = c->desired.x - p.x, dz = c->desired.z - p.z;
    const float len = std::sqrt(dx * dx + dz * dz);
    if (len > 0.0f) {
        dx *= kDistance / len;
        dz *= kDistance / len;
    } else {
        // Directly above or below the player there is no bearing to scale, so +z is chosen instead
        // of dividing by zero.
        dz = kDistance;
    }
    const PadState* pad = GamePortPointers[0];
    const uint32_t held = pad != nullptr ? pad->held : 0;
    int32_t turn = 0;
    // Holding both buttons cancels out. The turn is a pure rotation, so the length stays 25.
    if (held & kTurnLeft) turn -= kTurnStep;
    if (held & kTurnRight) turn += kTurnStep;
    if (turn != 0) {
        const float s = kvSin(turn), co = kvCos(turn);
        const float x = dx * co + dz * s, z = dz * co - dx * s;
        dx = x;
        dz = z;
    }
    return {dx, 0.0f, dz};
}

// Two pulls act each frame: a weak one toward the held object or the sign, then a stronger one
// back to the player. The aim therefore rests between them, near him: with the player at x 0 and
// the sign at 70, x settles near 4. A held object takes precedence over the sign.
void MoveTarget(GardenCameraWork* c, const Vec3& p) {
    if (Task* held = AL_IsPlayerHolding()) {
        const Vec3 at = held->work != nullptr ? held->work->position : p;
        Toward(c->target, {at.x, at.y + c->targetHeight, at.z}, 0.04f);
    } else if (SignNear) {
        Toward(c->target, kSignPoint, 0.04f);
    }
    c->target.x += (p.x - c->target.x) * 0.4f;
    c->target.z += (p.z - c->target.z) * 0.4f;
    c->target.y += (p.y + c->eyeHeight - c->target.y) * 0.2f;
}

void Desire(GardenCameraWork* c, const Vec3& p, const Vec3& d, const GardenMoveWork* m) {
    Task* machine = AL_GetTransferMachine();
    // While the machine is framed, the player offset is ignored, so turn buttons do not
    // accumulate. Afterwards Offset starts from the bearing this view left behind.
    if (AL_IsMachineActive() && machine != nullptr) {
        const int32_t a = machine->work->rotation.y + 22528;
        const float reach = AL_IsSecondCameraFlag() ? 37.0f : 45.0f;
        const float up = AL_IsSecondCameraFlag() ? 12.0f : 16.0f;
        const Vec3& at = machine->work->position;
        c->desired = {at.x + kvSin(a) * reach, at.y + up, at.z + kvCos(a) * reach};
    } else {
        c->desired = {p.x + d.x, p.y + c->startHeight, p.z + d.z};
    }
    // Only the goal is lifted to 2.5 above the ground; the camera itself still eases up to it in
    // Step.
    const float floor = GroundHeight(m) + 2.5f;
    if (c->desired.y < floor) c->desired.y = floor;
}

void Follow(GardenCameraWork* c, const GardenMoveWork* m) {
    const uint16_t status = m != nullptr ? m->state : 0;
    // The slow rate takes hold at once, but recovery climbs by 0.01 a frame, about 11 frames from
    // 0.02 to 0.13, so the camera does not lurch. When the machine starts, the lower cap applies
    // immediately.
    if (status & kMoveStopWhenSlow) {
        c->rate = kRateSlow;
    } else {
        const float top = AL_IsMachineActive() ? kRateMachine : kRateFree;
        c->rate = std::min(c->rate + 0.01f, top);
    }
}

// One step toward the desired point; returns the step's length.
float Step(GardenCameraWork* c, const Vec3& p, const GardenMoveWork* m) {
    Vec3 s{(c->desired.x - c->position.x) * c->rate, (c->desired.y - c->position.y) * 0.1f,
           (c->desired.z - c->position.z) * c->rate};
    // On a slope bounce a large height gap is closed ten times slower: a gap of 30 gives a step of
    // 0.3 instead of 3.
    if (m != nullptr && (m->state & kMoveSlopeBounce) && std::fabs(c->desired.y - c->position.y) >= 30.0f) s.y *= 0.1f;
    float len = std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
    // Scaling all three parts keeps the direction. A gap of 25 at rate 0.13 would move 3.25 and is
    // cut to 3.
    if (len > kLongestStep) {
        const float k = kLongestStep / len;
        s = {s.x * k, s.y * k, s.z * k};
        len = kLongestStep;
    }
    c->position = {c->position.x + s.x, c->position.y + s.y, c->position.z + s.z};
    const float dx = c->position.x - p.x, dz = c->position.z - p.z;
    const float near = std::sqrt(dx * dx + dz * dz);
    // Pushes out along the current bearing and leaves height alone: an offset of (3, 4) becomes
    // (9, 12). The returned length excludes this push, so Settle judges only the easing.
    if (near < kNearest) {
        if (near > 0.0f) {
            c->position.x = p.x + dx * kNearest / near;
            c->position.z = p.z + dz * kNearest / near;
        } else {
            c->position.z = p.z + kNearest;
        }
    }
    return len;
}

void Settle(Task* task, GardenCameraWork* c, float step, const GardenMoveWork* m) {
    const bool slow = m != nullptr && (m->state & kMoveStopWhenSlow);
    // The two thresholds stop flicker: rest begins below 0.005 but ends only above 0.01, or when
    // the slow state appears. A frame that starts settled skips the reset.
    if (c->settled) {
        if (!(step <= 0.01f && !slow)) c->settled = 0;
        return;
    }
    if (step < 0.005f && !slow) c->settled = 1;
    AL_ResetMoveState(task);
}

// Offset must run before Desire overwrites the old desired point, and Settle comes last because
// its reset follows the reads of the move state in Follow and Step. The move work may be null; the
// helpers accept that.
void CameraExec(Task* task) {
    GardenCameraWork* c = CameraRecord;
    TaskWork* player = PlayerTaskWorks[0];
    if (c == nullptr || player == nullptr) return;
    const Vec3& p = player->position;
    if (!c->started) FirstFrame(c, player);
    const Vec3 d = Offset(c, p);
    MoveTarget(c, p);
    task->work->position = c->position;
    AL_UpdateLandContact(task);
    const GardenMoveWork* m = AL_GetMoveWork(task);
    Desire(c, p, d, m);
    Follow(c, m);
    const float step = Step(c, p, m);
    // Published again so that the collision is registered at the new position, not the one used
    // for the land update.
    task->work->position = c->position;
    Settle(task, c, step, m);
    RegisterCollision(task->work);
}

void CameraDestructor(Task* task) {
    AL_FreeMoveWork(task);
    if (CameraTask == task) CameraTask = nullptr;
    if (CameraRecord != nullptr) FreeMemory(CameraRecord);
    CameraRecord = nullptr;
}

void FrameCountExec(Task*) { ++CameraFrames; }

void AL_ApplyGardenCamera(CameraModeParams*) {
    // Without a live camera, a fixed view of the area around the origin is shown instead.
    if (CameraRecord != nullptr && CameraTask != nullptr) {
        CameraData.position = CameraRecord->position;
        CameraData.target = CameraRecord->target;
    } else {
        CameraData.position = {0.0f, 20.0f, 40.0f};
        CameraData.target = {0.0f, 10.0f, 0.0f};
    }
    CameraData.angleZ = 0;
}

// Looks level along -z from one unit behind the target, and leaves the camera data untouched while
// modeState is nonzero.
void ShopCameraFunc(CameraModeParams*) {
    if (CameraData.modeState != 0) return;
    CameraData.position = {0.0f, 7.0f, 8.0f};
    CameraData.target = {0.0f, 7.0f, 7.0f};
    CameraData.angleZ = 0;
    SetCameraPerspective(kDefaultPerspective);
}

// The going-out room looks from the origin along -x while the camera rests.
void OdekakeCameraFunc(CameraModeParams*) {
    if (CameraData.modeState != 0) return;
    CameraData.position = {0.0f, 0.0f, 0.0f};
    CameraData.angleX = CameraData.angleY = CameraData.angleZ = 0;
    CameraData.target = {-1.0f, 0.0f, 0.0f};
    SetCameraPerspective(12743);
}

} // namespace

void AL_CreateGardenCamera() {
    if (CameraTask != nullptr) return;
    Task* task = CreateTask(kTaskWork, 0, CameraExec);
    if (task == nullptr) return;
    // Zeroed memory leaves started and settled at 0, so the first run places the camera by
    // FirstFrame.
    auto* c = static_cast<GardenCameraWork*>(AllocMemoryZero(1, sizeof(GardenCameraWork)));
    if (c == nullptr) {
        FreeTask(task);
        return;
    }
    // The offsets are picked once here; a later change of character does not alter them.
    const Offsets o = OffsetsFor(GetCurrentCharacter());
    c->eyeHeight = o.eye;
    c->targetHeight = o.target;
    c->startHeight = o.start;
    c->rate = kRateFree;
    CameraTask = task;
    CameraRecord = c;
    task->destructor = CameraDestructor;
    InitCollision(task, &kCameraShape, 1, 4);
    if (GardenMoveWork* m = AL_AllocMoveWork(task)) {
        m->probeHeight = 1.0f;
        m->wallRadius = 5.0f;
        m->footOffset = -3.0f;
    }
    AL_SetMoveGravity(task, 0.0f);
    // Starting the aim on the player spares a sweep from the origin.
    if (TaskWork* player = PlayerTaskWorks[0]) c->target = player->position;
}

// Does not create the camera itself; until AL_CreateGardenCamera succeeds, the override shows its
// fixed view.
void AL_InstallGardenCamera() {
    CameraFrames = 0;
    CreateTask(kTaskWork, 2, FrameCountExec);
    SetCameraModeFuncOverride(AL_ApplyGardenCamera, 1, 2);
}

// Makes the camera jump instead of glide, as after the player is moved: clearing started reruns
// FirstFrame on the next run, and the aim snaps to him now.
void AL_ResetCameraTarget() {
    if (CameraRecord == nullptr) return;
    CameraRecord->started = 0;
    CameraRecord->settled = 0;
    if (TaskWork* player = PlayerTaskWorks[0]) CameraRecord->target = player->position;
}

Task* AL_GetGardenCamera() { return CameraTask; }
GardenCameraWork* AL_GetGardenCameraWork() { return CameraRecord; }
// The flag stays until it is set again; creating or destroying the camera does not clear it.
void AL_SetSignNear(int32_t near) { SignNear = near; }
int32_t AL_IsSignNear() { return SignNear; }
void AL_SetShopCamera() { SetCameraModeFuncOverride(ShopCameraFunc, 1, 2); }

// Returns the held task itself, or null, so MoveTarget can follow its position. Characters not
// listed get null before their work is looked at.
Task* AL_IsPlayerHolding() {
    switch (GetCurrentCharacter()) {
    case Character::Zibex: case Character::Torvy: case Character::Brakklod: case Character::Ryn:
    case Character::Q702: case Character::Gub: break;
    default: return nullptr;
    }
    PlayerWork* pw = GetPlayerWork(0);
    return pw != nullptr ? pw->heldObject : nullptr;
}
void AL_SetOdekakeCamera() { SetCameraModeFuncOverride(OdekakeCameraFunc, 1, 2); }
