/*
 * Runs a mirror puzzle in a dark room as separate tasks that work together through the beam ids
 * and flags, LightPoint and the darkness values. Player 0 touches a hand mirror, which then
 * follows the camera and publishes its id as the beam's source. A big mirror aimed at that id
 * checks its own place on the screen and, on a hit, publishes the target id and the lock. The hand
 * mirror then ends the turn, and torches, pillars and mirrors with that id react. Meanwhile the
 * dark-room task turns the same state into fog.
 */
#include "stages/vinecrypt/light_puzzle.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/scene_state.h"
#include "core/draw/stage_fog.h"
#include "core/flow/main_loop.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/level_state.h"
#include "core/load/texture_packs.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "host/trace.h"
#include "objects/common_routines.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/player_move_steps.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/vinecrypt/snake_statues.h"
#include "stages/vinecrypt/vinecrypt.h"

// 1 while a hand mirror is being turned: the mirror sets it again on each pass of its mode 2 and
// clears it once the lock arrives.
uint8_t BeamActive = 0;
// Set by the big mirror and consumed by the turning hand mirror, which clears it when it ends the
// turn.
uint8_t BeamLocked = 0;
// Both ids rest at 0, so an object whose id parameter is 0 matches even before a beam exists. They
// keep their values after a turn ends, which is what keeps lit objects lit.
uint8_t BeamSourceId = 0;
uint8_t BeamTargetId = 0;
// Passes left until SetCameraFlag4(1). The hand mirror starts it, but the dark-room task counts it
// down.
int32_t BeamCameraCountdown = 0;
static Vec3 LightPoint = kLightPointStart;
// 1 holds the room at the lit target; 0 lets the player's distance from LightPoint drive the
// darkness.
uint8_t FogSwitchFlag = 1;
float DarknessValue = kDarknessStart;
float DarknessCap = kDarknessCapStart;
uint8_t DarkRoomClampDraw = 0;
LightPuzzleModels LightPuzzle{};

namespace {

// Squared distances, so these are ranges of 5000 and 1000 units.
constexpr float kHandMirrorRangeSq = 25000000.0f, kBigMirrorRangeSq = 1000000.0f;
constexpr float kMirrorStandOff = 10.0f, kMirrorCameraHeight = 10.0f, kBigMirrorAimHeight = 12.0f;
constexpr float kSparkleSize = 2.0f;
constexpr float kFogSwitchRadiusPerStep = 14.0f;
constexpr float kTorchFlameHeight = 10.0f, kTorchFlameOut = 2.0f;

constexpr CollisionEntry kMirrorSphere = {0, kShapeSphere, 0xF0, 0, 0, {0, 0, 0}, 6, 0, 0, 0, {0, 0, 0}};
// The 10 is just the template's radius: FogSwitchMain replaces it in the task's own entry with one
// taken from scale.y.
constexpr CollisionEntry kFogSwitchSphere = {0, kShapeSphere, 0xF0, 0, 0, {0, 0, 0}, 10, 0, 0, 0, {0, 0, 0}};
constexpr CollisionEntry kPillarBox = {0, kShapeBox, 0x77, 0, 0, {0, -49, 0}, 17, 60, 17, 0, {0, 0, 0}};

// The mirrors' and the lit objects' ids, compared as the game does: the
// byte as a float against the parameter.
bool IdIs(float parameter, uint8_t id) { return static_cast<float>(id) == parameter; }
// The puzzle's objects carry ids in their scale: x is an object's own id, y the id it answers to.
// For example, turning a hand mirror with x = 3 makes the source 3, a big mirror with y = 3 can
// lock it and makes the target 3, and a torch with y = 3 then lights.
float MyId(const TaskWork* tw) { return tw->scale.x; }
float AimId(const TaskWork* tw) { return tw->scale.y; }

// The dark-room task's record: the level and act it was made for in the
// upper half of the object word, the outside flag in work word A's second byte.
uint16_t& MadeFor(TaskWork* tw) { return tw->objectHalves[1]; }
uint8_t& Outside(TaskWork* tw) { return tw->workBytesA[1]; }
// A hand mirror's lit flag: the upper half of work word A.
uint16_t& Lit(TaskWork* tw) { return tw->workHalvesA[1]; }

constexpr float kGlowHeight = 20.0f, kGlowSize = 11.0f;

float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Unit(const Vec3& v) {
    const float n = std::sqrt(Dot(v, v));
    // A zero vector comes back unchanged, which avoids dividing by zero.
    return n > 0.0f ? Vec3{v.x / n, v.y / n, v.z / n} : v;
}

float Distance(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// This pass's hit came from player 0; the hit bit is taken.
bool TakeHit(TaskWork* tw, bool* byPlayer0) {
    // Returns false without touching byPlayer0, so callers set it to false first. Clearing the bit
    // means one hit is reported once.
    CollisionInfo* info = tw->collision;
    if (info == nullptr || (info->flags & kCollisionHit) == 0) return false;
    info->flags &= static_cast<uint16_t>(~kCollisionHit);
    *byPlayer0 = info->lastOther != nullptr && PlayerTasks[0] != nullptr && info->lastOther->owner == PlayerTasks[0];
    return true;
}

void RowFog(const VinecryptFogRow& r) { CurrentStageFog = {r.fogNear, r.fogFar, r.fogColor, r.fogMode}; }

// The trace notes the player going into and out of the dark room, and its
// fog's reach each time that changes there.
float tracedDarkFogFar = 0.0f;
void TraceDarkRoom(const char* what, const Vec3& at) {
    // Forgetting the last traced reach makes the next fog pass in the room count as a change, so
    // each entry gets its own fog line.
    tracedDarkFogFar = 0.0f;
    if (!host::trace::enabled()) return;
    host::trace::event("stage", std::string("vinecrypt dark room ") + what + " " + std::to_string(at.x) + " " +
                                    std::to_string(at.y) + " " + std::to_string(at.z));
}
void TraceDarkRoomFog() {
    if (CurrentStageFog.farZ == tracedDarkFogFar) return;
    tracedDarkFogFar = CurrentStageFog.farZ;
    if (!host::trace::enabled()) return;
    char colour[16];
    std::snprintf(colour, sizeof colour, "%08X", static_cast<unsigned>(CurrentStageFog.color));
    host::trace::event("stage", "vinecrypt dark room fog far " + std::to_string(CurrentStageFog.farZ) + " colour " + colour);
}

void PushAt(const TaskWork* tw) {
    // Leaves the matrix pushed: each caller has to end with kvPopMatrix1.
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
}

void RotateZXY(const TaskWork* tw) {
    // The order Z, X, Y matters, since rotations do not commute. Zero angles are skipped because
    // they would change nothing.
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
}

void StartTurning(Task* task) {
    TaskWork* tw = task->work;
    // Puts the camera's look point just above the mirror and its yaw on the mirror's own, so the
    // turn starts from where the mirror already faces. Mode 2 then makes the mirror follow the
    // camera.
    CameraAdjust.lookPoint = {tw->position.x, tw->position.y + kMirrorCameraHeight, tw->position.z};
    CameraAdjust.lookAngles[0] = 0;
    CameraAdjust.lookAngles[1] = tw->rotation.y;
    CameraAdjust.lookAngles[2] = 0;
    RequestPlayerAction(0, kMirrorActionTurn);
    SetCameraFlag4(0);
    SetCameraMode(kMirrorCameraMode, 0);
    if (PlayerMotionWorks[0] != nullptr && PlayerWorks[0] != nullptr) ClearObjectMotion(PlayerMotionWorks[0], PlayerWorks[0]);
    tw->mode = 2;
}

} // namespace

// ---- the dark room ----

void MoveDarkness(float target, float step) {
    // Moves one whole step toward the target and never snaps to it, so at rest the value swings
    // around the target. With target 5, step 1 and a cap above 5, a value of 5 goes to 4, then
    // back to 5.
    DarknessValue = target <= DarknessValue ? DarknessValue - step : DarknessValue + step;
    // The cap comes after the step, so a step cannot carry the value past it. There is no lower
    // limit here.
    DarknessValue = std::fmin(DarknessValue, DarknessCap);
    CurrentStageFog.nearZ = kDarkFogNear;
    // The fog's far distance is linear in the darkness, so each step of the value shifts it by the
    // same amount.
    CurrentStageFog.farZ = kDarkFogBase - kDarkFogPerStep * DarknessValue;
    CurrentStageFog.color = kDarkFogColour;
    FogOn();
}

void ResetLightPuzzle(Task* task) {
    // The task is optional: with null, just the shared puzzle state is reset.
    if (task != nullptr && task->work != nullptr) Outside(task->work) = 0;
    BeamLocked = 0;
    BeamCameraCountdown = 0;
    BeamActive = 0;
    BeamSourceId = 0;
    BeamTargetId = 0;
    LightPoint = kLightPointStart;
    FogSwitchFlag = 1;
    DarknessValue = kDarknessStart;
    DarknessCap = kDarknessCapStart;
    FogEmulationFlags &= ~kFogEmulationArmed;
}

void VinecryptDarkRoomTask(Task* task) {
    TaskWork* tw = task->work;
    // Packs level and act into one 16-bit number to compare later; level 7, act 1 gives 7 * 256 +
    // 1 = 1793.
    const auto stamp = static_cast<uint16_t>(CurrentLevel * 256 + CurrentAct);
    if (tw->mode == 0) {
        task->destructor = ResetLightPuzzle;
        DarknessValue = kDarknessStart;
        DarknessCap = kDarknessCapStart;
        MoveDarkness(kDarknessCapStart, kDarknessStep);
        Outside(tw) = 1;
        tw->spareWord = 1;
        MadeFor(tw) = stamp;
        tw->mode = 1;
        return;
    }
    // The test for a positive count keeps an idle 0 from running below zero, so the flag is set
    // once, on the pass that goes from 1 to 0.
    if (BeamCameraCountdown > 0 && --BeamCameraCountdown == 0) SetCameraFlag4(1);
    // The task belongs to the level and act it was made in. It has to return right after freeing
    // itself, because tw must not be used any more.
    if (MadeFor(tw) != stamp) {
        FreeTask(task);
        return;
    }
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return;
    const float d = Distance(p->position, kDarkRoomCentre) - kDarkRoomMargin;
    // The limit depends on which side the player was on last pass. With an enter limit below the
    // leave limit, a player standing between them keeps his last state and the fog does not
    // flicker.
    const bool inside = Outside(tw) == 1 ? d <= kDarkRoomEnter : d <= kDarkRoomLeave;
    if (inside) {
        // Has to read the flag before the next line clears it, or the entry would never be traced.
        if (Outside(tw) == 1) TraceDarkRoom("entered at", p->position);
        Outside(tw) = 0;
        DarkRoomClampDraw = 1;
        FogEmulationFlags |= kFogEmulationArmed;
        // The target is the negated distance, so it falls as the player walks away from
        // LightPoint. This rule rests while a mirror is being turned, when the room goes to the
        // lit target instead.
        if (FogSwitchFlag == 0 && BeamActive == 0) MoveDarkness(-Distance(p->position, LightPoint), kDarknessStep);
        else MoveDarkness(kDarknessLitTarget, kDarknessStep);
        TraceDarkRoomFog();
        return;
    }
    if (Outside(tw) == 0) TraceDarkRoom("left at", p->position);
    // Outside the room the act's own fog holds, the clip level's first row.
    RowFog(VinecryptDrawTable[1].rows[0]);
    FogOn();
    tw->spareByteB = 0;
    Outside(tw) = 1;
    tw->spareWord = 1;
    DarkRoomClampDraw = 0;
    FogEmulationFlags &= ~kFogEmulationArmed;
}

// ---- the hand mirror ----

void HandMirrorMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kHandMirrorRangeSq)) return;
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case 0:
        InitCollision(task, &kMirrorSphere, 1, 4);
        task->destructor = NullFunction;
        task->display = DrawHandMirror;
        // Clears the lit flag too, since that is the upper half of this word.
        tw->workWordA = 0;
        tw->mode = 1;
        break;
    case 1: {
        // This test comes before the one that stores 2, so a mirror the beam has just reached
        // becomes lit on its next pass.
        if (tw->spareByteB == 2) Lit(tw) = 1;
        if (BeamActive == 1) {
            if (IdIs(AimId(tw), BeamTargetId)) {
                // The reached mirror becomes the point from which the darkness rule measures the
                // player's distance.
                LightPoint = tw->position;
                tw->spareByteB = 2;
            }
            if (IdIs(AimId(tw), BeamSourceId) && Lit(tw) == 1) {
                const Vec3 still{0.0f, 0.0f, 0.0f};
                SpawnSpriteFxSpin(&tw->position, &still, kSparkleSize);
            }
        }
        DrawHandMirror(task);
        bool byPlayer0 = false;
        // The collision is registered again only on passes without a hit. A hit from player 0
        // starts the turn unless subMode is 1, which marks a mirror that has already locked its
        // beam.
        if (!TakeHit(tw, &byPlayer0)) {
            if (tw->collision != nullptr) RegisterCollision(tw);
        } else if (tw->subMode != 1 && byPlayer0) {
            StartTurning(task);
        }
        break;
    }
    case 2:
        // Set before drawing, because DrawHandMirror reads it to tilt the glass.
        BeamActive = 1;
        DrawHandMirror(task);
        // Narrowing to a byte drops fractions and anything above 255, so ids have to be whole
        // numbers from 0 to 255: 3.0 becomes 3 and matches 3.0 again, while 3.5 would become 3 and
        // match no 3.5.
        BeamSourceId = static_cast<uint8_t>(static_cast<int32_t>(MyId(tw)));
        // Pins the player 10 units from the mirror along its facing; at rotation 0 that is x + 10
        // with z unchanged. It uses the last pass's angle, as the new one is set below.
        SetPlayerPosition(0, tw->position.x + kMirrorStandOff * kvCos(tw->rotation.y), tw->position.y,
                          tw->position.z - kMirrorStandOff * kvSin(tw->rotation.y));
        // The mirror faces back along the camera's view.
        tw->rotation.y = static_cast<int32_t>(static_cast<uint16_t>(CameraData.angleY + 0x8000));
        // Ends the turn: the mirror goes back to mode 1, where subMode 1 stops it from being
        // turned again, and both BeamActive and BeamLocked are cleared for the next mirror.
        if (BeamLocked == 1) {
            tw->subMode = 1;
            BeamCameraCountdown = kBeamCameraPasses;
            BeamActive = 0;
            tw->mode = 1;
            BeamLocked = 0;
            if (MyId(tw) == kLitMirrorId) DarknessCap = kDarknessCapLit;
            RestoreCameraMode();
            StopSoundById(kMirrorTurnSound);
            RequestPlayerAction(0, kMirrorActionDone);
        }
        break;
    default: break;
    }
}

void DrawHandMirror(Task* task) {
    // Draws only when no logic passes are left, so several passes in a row do not draw the mirror
    // several times.
    if (LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    PushAt(tw);
    RotateZXY(tw);
    SetStageObjectTexlist();
    if (LightPuzzle.handMirror != nullptr) DrawObject(LightPuzzle.handMirror);
    // The mirror's body is already drawn, so undoing the camera's tilt here moves only the glass.
    // BeamActive is shared, so this applies to each hand mirror drawn during a turn.
    if (BeamActive == 1) {
        if (CameraData.angleZ) kvRotateZ(nullptr, -CameraData.angleZ);
        if (CameraData.angleX) kvRotateX(nullptr, -CameraData.angleX);
    }
    if (LightPuzzle.mirrorGlass != nullptr) LateDrawModelCulled(LightPuzzle.mirrorGlass, 0, 1.0f);
    kvPopMatrix1();
}

// ---- the big mirror ----

bool BeamPointLocks(float x, float y) {
    // The lock point scales with the screen, but the radius compared below does not: it stays in
    // screen pixels.
    const float dx = x - kBeamLockX * ScreenScaleX, dy = y - kBeamLockY * ScreenScaleY;
    return std::sqrt(dx * dx + dy * dy) < kBeamLockPixels;
}

void BigMirrorMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kBigMirrorRangeSq)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        task->destructor = NullFunction;
        task->display = DrawBigMirror;
        tw->mode = 1;
    }
    // Only a big mirror aimed at the turning mirror's id is tested, so the target id published
    // below equals the source id.
    if (BeamActive == 1 && IdIs(AimId(tw), BeamSourceId)) {
        const Vec3 aim{tw->position.x, tw->position.y + kBigMirrorAimHeight, tw->position.z};
        float screen[2] = {0.0f, 0.0f};
        kvProjectToScreen(nullptr, &aim, screen);
        if (BeamPointLocks(screen[0], screen[1])) {
            BeamTargetId = static_cast<uint8_t>(static_cast<int32_t>(AimId(tw)));
            // From here the player's distance from LightPoint can drive the room's darkness.
            FogSwitchFlag = 0;
            tw->subMode = 1;
            BeamLocked = 1;
        }
    }
    DrawBigMirror(task);
}

void DrawBigMirror(Task* task) {
    if (LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    SetStageObjectTexlist();
    FogOff();
    PushAt(tw);
    RotateZXY(tw);
    if (LightPuzzle.bigMirror != nullptr) DrawObjectCulled(LightPuzzle.bigMirror, 1.0f);
    kvPopMatrix1();
    // Fog has to be back on before the early return below, or an unlocked mirror would leave it
    // off for later drawing.
    FogOn();
    if (tw->subMode != 1) return;
    // The locked beam leaves the mirror along its face, a little downward.
    Matrix turn;
    kvLoadIdentity(&turn);
    kvRotateY(&turn, tw->rotation.y + 0x4000);
    const Vec3 along{0.0f, -0.1f, 1.0f};
    Vec3 direction{};
    kvTransformPoint(&turn, &along, &direction);
    const Vec3 at{tw->position.x, tw->position.y + kGlowHeight, tw->position.z};
    // The direction is about 1.005 long before Unit. BeamGlowAlpha needs length 1, so that its
    // divisor 1.4 - d * d stays at 0.4 or more.
    DrawBeamGlow(at, ColorF{1.0f, 1.0f, 1.0f, 1.0f}, Unit(direction), kGlowSize);
}

float BeamGlowAlpha(const Vec3& point, float colourAlpha, const Vec3& direction) {
    const Vec3 eye = CameraData.position;
    const Vec3 v = Unit({point.x - eye.x, point.y - eye.y, point.z - eye.z});
    const Vec3 f{kvSin(CameraData.angleY), 0.0f, kvCos(CameraData.angleY)};
    // f points backward, so a product of 0 or more means the point is beside or behind the camera
    // and gets no glow.
    if (Dot(v, f) >= 0.0f) return 0.0f;
    // f points from the view back to the camera: a beam along it points at
    // the camera.
    const float d = Dot(direction, f);
    if (d < 0.0f) return 0.0f;
    // With colourAlpha 1, a beam straight at the camera (d = 1) gives |1 / 0.4 - 0.4| = 2.1 and
    // one across the view (d = 0) gives 0.4. In between it falls to 0 at d * d = 0.4, so the
    // result is neither steadily rising nor limited to 1.
    return std::fabs(d * d / (1.4f - d * d) - 0.4f) * colourAlpha;
}

void DrawBeamGlow(const Vec3& point, const ColorF& colour, const Vec3& direction, float size) {
    if (LogicPassesLeft != 0 || LightPuzzle.glow == nullptr) return;
    const float alpha = BeamGlowAlpha(point, colour.a, direction);
    if (alpha <= 0.0f) return;
    const Vec3 eye = CameraData.position;
    const Vec3 v = Unit({point.x - eye.x, point.y - eye.y, point.z - eye.z});
    const float s = alpha * size * 1.5f;
    // Pulls the glow toward the camera along the line of sight, which keeps it over the same spot
    // on the screen. With alpha 1 and size 11, s is 16.5 and the pull is 26.5 * 11 = 291.5 units.
    const float back = (s + 10.0f) * size;
    SetMaterial(alpha, colour.r, colour.g, colour.b);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, point.x - v.x * back, point.y - v.y * back, point.z - v.z * back);
    // Turning by the camera's own angles makes the flat glow face the viewer.
    kvRotateY(nullptr, CameraData.angleY);
    kvRotateX(nullptr, CameraData.angleX);
    kvScale(nullptr, s, s, s);
    FogOff();
    LateDrawModelCulled(LightPuzzle.glow, 0, s);
    FogOn();
    kvPopMatrix1();
    ResetMaterial();
}

// ---- what the beam lights ----

void BeamTorchMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        InitCollision(task, &kMirrorSphere, 1, 4);
        task->destructor = NullFunction;
        task->display = DrawBeamTorch;
        tw->spareByteB = 1;
        tw->mode = 1;
    }
    DrawBeamTorch(task);
    // Mode 3 is never left, so the flame is created once, even though the target id goes on
    // matching.
    if (tw->mode == 1 && IdIs(AimId(tw), BeamTargetId)) {
        tw->mode = 3;
        tw->spareByteB = 1;
        // The torch's flame at its head.
        if (Task* fire = CreateTask(kTaskWork, 2, VinecryptFireMain)) {
            // The flame sits 2 units out along the torch's yaw; at rotation 0 that is z + 2. If
            // the task could not be created, the torch still counts as lit.
            fire->work->position = {tw->position.x + kTorchFlameOut * kvSin(tw->rotation.y),
                                    tw->position.y + kTorchFlameHeight,
                                    tw->position.z + kTorchFlameOut * kvCos(tw->rotation.y)};
        }
    }
}

void DrawBeamTorch(Task* task) {
    if (LogicPassesLeft != 0 || LightPuzzle.torch == nullptr) return;
    const TaskWork* tw = task->work;
    SetStageObjectTexlist();
    PushAt(tw);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    DrawModelCulled(LightPuzzle.torch, 1.0f);
    // A lit torch shows its flame as a bright block above the head.
    if (tw->mode == 3 && LightPuzzle.lightCone != nullptr) {
        // Moved before scaling, so the offset is not shrunk to a tenth as the block is.
        kvTranslate(nullptr, kTorchFlameOut, kTorchFlameHeight, 0.0f);
        kvScale(nullptr, 0.1f, 0.1f, 0.1f);
        DrawModelCulled(LightPuzzle.lightCone, 0.1f);
    }
    kvPopMatrix1();
}

void BeamPillarMain(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        InitCollision(task, &kPillarBox, 1, 4);
        task->display = DrawBeamPillar;
        tw->mode = 1;
    }
    // Drawn and registered each pass with no range check, so the pillar stays solid at any
    // distance.
    DrawBeamPillar(task);
    if (tw->collision != nullptr) RegisterCollision(tw);
}

void DrawBeamPillar(Task* task) {
    if (LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    SetStageObjectTexlist();
    // A pillar the beam reached stands out of the room's fog.
    if (IdIs(AimId(tw), BeamTargetId)) FogOff();
    else FogOn();
    PushAt(tw);
    RotateZXY(tw);
    if (LightPuzzle.pillar != nullptr) DrawModelCulled(LightPuzzle.pillar, 1.0f);
    kvPopMatrix1();
    // Undoes the FogOff of a reached pillar, so later objects are drawn with fog again.
    FogOn();
}

void BeamLightConeMain(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) tw->mode = 1;
    // The cone shows as long as the source id matches, even after the lock, until another mirror
    // is turned or the puzzle is reset.
    if (LogicPassesLeft != 0 || !IdIs(AimId(tw), BeamSourceId) || LightPuzzle.lightCone == nullptr) return;
    SetStageObjectTexlist();
    FogOff();
    PushAt(tw);
    RotateZXY(tw);
    LateDrawModelCulled(LightPuzzle.lightCone, 0, 1.0f);
    kvPopMatrix1();
    FogOn();
}

// ---- the fog switch and the light decoration ----

void FogSwitchMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        tw->spareByteB = 0;
        tw->spareWord = 0;
        InitCollision(task, &kFogSwitchSphere, 1, 4);
        if (tw->collision != nullptr && tw->collision->entries != nullptr) {
            // The radius grows with scale.y: 0 gives 14 and 2 gives (2 + 1) * 14 = 42.
            // UpdateCollisionRadius has to follow, since the entry has changed.
            tw->collision->entries[0].a = (tw->scale.y + 1.0f) * kFogSwitchRadiusPerStep;
            UpdateCollisionRadius(tw);
        }
        tw->mode = 1;
    }
    bool byPlayer0 = false;
    // While player 0 touches the sphere, this just notes it. The first pass without a hit flips
    // the flag, and clearing the note makes one walk through count once.
    if (TakeHit(tw, &byPlayer0)) {
        if (byPlayer0) tw->spareWord = 1;
    } else if (tw->spareWord == 1) {
        // Walking through and out of it flips the room's darkness rule.
        FogSwitchFlag = FogSwitchFlag == 0 ? 1 : 0;
        tw->spareWord = 0;
    }
    if (tw->collision != nullptr) RegisterCollision(tw);
}

void RuinLightMain(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        // Set once; ExecCommonObjectScaled then runs the object on each pass, the first one
        // included.
        tw->objectPtr = LightPuzzle.ruinLight;
        SetTaskWorkFlag8000(task);
    }
    ExecCommonObjectScaled(task);
}
