// Gub's rod: the rod modes 31 to 45, the aim marker and the fishing camera.
#include <cmath>

#include "characters/gub/fishing/fish.h"
#include "characters/gub/fishing/fishing_hud.h"
#include "characters/gub/fishing/fishing_state.h"
#include "characters/gub/fishing/lure.h"
#include "characters/gub/gub_bound.h"
#include "characters/gub/gub_local.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/scene_state.h"
#include "core/flow/game_state.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/math/angles.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "platform/kv/matrix_stack.h"
#include "objects/common/save_point.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/check_pass.h"
#include "player/land/ground_cache.h"
#include "player/land/land_line.h"
#include "player/land/probes.h"
#include "player/player_effects.h"
#include "player/player_input.h"
#include "player/player_move_steps.h"
#include "player/player_requests.h"

namespace gub {

namespace {

// The catch timer: the TaskWork byte after the pending request.
uint8_t& CatchTimer(TaskWork* tw) { return tw->spareByteB; }

// Works by the order of the enum: float modes start at 40, after kFallIn at 39. Modes from
// kUnderWater upward also pass, so the answer separates foot from float only among the rod modes,
// and a new mode must not be slipped in carelessly.
bool Floating(Mode mode) { return mode >= kFloatReady; }

// Compares squared distances, so 2500 stands for 50 units and no root is taken. An empty list
// gives false.
bool TargetWithin50(const TaskWork* tw) {
    const NearbyTargetList& l = NearbyTargetLists[SlotOf(tw) & 1];
    for (int i = 0; i < l.mainCount; ++i)
        if (l.main[i].distanceSq <= 2500.0f) return true;
    return false;
}

// The CastOver bit is cleared here so that the same ending is not handled again. Afloat he goes
// back to kUnderWater with motion 92, since Stand is the ending for a cast made on foot.
void EndCast(TaskWork* tw, PlayerWork* pw) {
    GubRestoreFishingCamera();
    StateOf(pw).request &= ~GubRequest::CastOver;
    if (Floating(ModeOf(tw))) SetMode(tw, pw, kUnderWater, 92);
    else Stand(tw, pw);
}

// Both bits must be set together: a line that comes in without a fish has to end through EndCast,
// not through the catch pose.
bool LandedCatch() {
    const uint32_t both = FishingFlag::Landed | FishingFlag::FishOn;
    return (FishingState.flags & both) == both;
}

void StartShowCatch(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    ClearObjectMotion(mw, pw);
    // Catching a fish also moves the restart point to where he stands, except in this level.
    if (CurrentLevel != Level::Glacimor) {
        const int32_t angles[3] = {tw->rotation.x, tw->rotation.y, tw->rotation.z};
        SetRestartPoint(&tw->position, angles);
    }
    // Enter changes the mode alone, because GubShowCatch picks the motion from the fish's size.
    // The timer of 120 passes is loaded before ShowCatch first counts it down.
    Enter(tw, Floating(ModeOf(tw)) ? kFloatShowCatch : kShowCatch);
    CatchTimer(tw) = 120;
    GubShowCatch(tw, pw);
}

// The line is in, lost or snapped: the catch, the stand or the fall.
bool CastEnded(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    // A finished cast is looked at before a snapped line, so when both are set the catch or the
    // stand wins over the fall. True tells the caller that the mode has changed and that it must
    // do nothing more in this pass.
    if (StateOf(pw).request & GubRequest::CastOver) {
        if (LandedCatch()) StartShowCatch(tw, pw, mw);
        else EndCast(tw, pw);
        return true;
    }
    if (FishingState.flags & FishingFlag::Snapped) {
        GubFallIntoWater(tw, pw);
        return true;
    }
    return false;
}

void Wait(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    const bool floating = Floating(ModeOf(tw));
    if (GubCheckRequest(tw, pw, mw)) return;
    State& s = StateOf(pw);
    // On foot, water over his head ends the cast, and a fish on the hook is marked lost. This
    // stands before CastEnded so that the ending is carried out in the same pass.
    if (!floating && !GubIsHeadAboveWater(tw, pw)) {
        s.request |= GubRequest::CastOver;
        if (FishingState.hookedFish != nullptr && (FishingState.flags & FishingFlag::FishOn))
            FishingState.flags |= FishingFlag::Lost;
    }
    if (CastEnded(tw, pw, mw)) return;
    const PlayerMotionEntry* rows = pw->motion.table;
    const Action* a0 = rows != nullptr ? rows[0].action : nullptr;
    const float frames = a0 != nullptr && a0->motion != nullptr ? static_cast<float>(a0->motion->frameCount) : 0.0f;
    int32_t stick = 0;
    // Stick input counts only from three frames before the length of row 0's motion. With a length
    // of 60 that is frame 57 onward; with no action bound the length is 0 and the wait is skipped.
    if (pw->motion.frame < frames - 3.0f || !GetPlayerAnalogInput(tw, &stick, nullptr) || CameraView == nullptr) return;
    // The stick is turned into the camera's frame and cut into five sectors between 0x4001 and
    // 0xC000. A sum of 0x8000 falls in the middle one and gives motion 55, while 0x5000 gives 58.
    // Angles outside that half circle leave land at -1 and start no twitch.
    const int32_t a = (CameraView->rotation.y + 0x4000 + stick) & 0xFFFF;
    int32_t land = -1;
    if (a >= 0x4001 && a <= 0x5800) land = 58;
    else if (a > 0x5800 && a <= 0x7000) land = 56;
    else if (a > 0x7000 && a <= 0x9000) land = 55;
    else if (a > 0x9000 && a <= 0xA800) land = 57;
    else if (a > 0xA800 && a <= 0xC000) land = 59;
    if (land < 0) return;
    // The float motions lie 14 rows above the land ones, so 55 to 59 become 69 to 73. Twitch
    // relies on these same two ranges to tell when the motion is over.
    SetMode(tw, pw, floating ? kFloatTwitch : kTwitch, floating ? land + 14 : land);
}

void Twitch(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    const bool floating = Floating(ModeOf(tw));
    if (GubCheckRequest(tw, pw, mw)) return;
    if (CastEnded(tw, pw, mw)) return;
    const PlayerMotionEntry* rows = pw->motion.table;
    const Action* ref = rows != nullptr ? rows[floating ? 68 : 51].action : nullptr;
    // The saved frame is set to the last frame of row 51, or of row 68 afloat: a motion of 40
    // frames gives 39. With no action bound the old value stays.
    if (ref != nullptr && ref->motion != nullptr) pw->motion.savedFrame = static_cast<float>(ref->motion->frameCount) - 1.0f;
    const float f = pw->motion.frame;
    const float hi = floating ? 20.0f : 30.0f;
    // The lure is told of a twitch only in the middle of the motion, from frame 10 to frame 30, or
    // to frame 20 afloat. Outside that window the flag is taken back.
    if (f >= 10.0f && f <= hi) FishingState.flags |= FishingFlag::Twitch;
    else FishingState.flags &= ~FishingFlag::Twitch;
    const int first = floating ? 69 : 55;
    // The twitch lasts as long as the requested motion is one of its five. Once another motion is
    // requested he waits again, and the flag is cleared a second time because the window test
    // above may just have set it.
    const uint16_t m = pw->motion.requested;
    if (m >= first && m <= first + 4) return;
    Enter(tw, floating ? kFloatWait : kWait);
    FishingState.flags &= ~FishingFlag::Twitch;
}

void ShowCatch(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    const bool floating = Floating(ModeOf(tw));
    if (FishingState.lureTask != nullptr) SetGubLookPoint(tw->position, 10.0f);
    const bool pressed = Pressed(tw, RodButtons) != 0;
    // The count goes down before it is tested, so a timer of 120 ends the pose on the 120th pass
    // without a press. A rod button ends it at once, whatever is left.
    if (!pressed && CatchTimer(tw) > 0) --CatchTimer(tw);
    if (CatchTimer(tw) == 0 || pressed) {
        Enter(tw, floating ? kUnderWater : kStand);
        FishingState.hookedFish = nullptr;
        RestoreCameraMode();
        // A catch that clears the stage leaves the motion and the CastOver bit alone; otherwise he
        // returns to motion 0, or 92 afloat. The test has to come before the flags are wiped
        // below.
        if (FishingState.flags & FishingFlag::StageCatch) {
            StageClear();
        } else {
            pw->motion.requested = floating ? 92 : 0;
            StateOf(pw).request &= ~GubRequest::CastOver;
        }
        // Clears the low sixteen flag bits for the next cast and keeps the high sixteen.
        FishingState.flags &= 0xFFFF0000u;
    }
    GubCheckRequest(tw, pw, mw);
    pw->idleFrames = 0;
}

} // namespace

bool GubCheckRodButton(TaskWork* tw, PlayerWork* pw) {
    if (!IsFishingAllowedHere(tw) || !Pressed(tw, RodButtons)) return false;
    // With a target close by, or with his head under water, the button swings the rod as a weapon.
    // Only with neither does he get ready to cast. Either way the press is used up and the result
    // is true.
    if (!TargetWithin50(tw) && GubIsHeadAboveWater(tw, pw)) {
        SetMode(tw, pw, kReady, 52);
    } else {
        SetMode(tw, pw, kRodSwing, 49);
        tw->flags |= kRodSwingFlag;
    }
    return true;
}

bool GubFishingModeAction(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    State& s = StateOf(pw);
    switch (ModeOf(tw)) {
    case kRodSwing:
        if (GubCheckRequest(tw, pw, mw)) {
            // Both ways out of the swing take the flag off, since strength() keeps the rod's
            // sphere switched on for as long as it is set.
            tw->flags &= ~kRodSwingFlag;
            return true;
        }
        if (!MotionIs(pw, 49)) {
            tw->flags &= ~kRodSwingFlag;
            Stand(tw, pw);
        }
        return true;
    case kReady:
    case kFloatReady: {
        const bool floating = ModeOf(tw) == kFloatReady;
        if (GubCheckRequest(tw, pw, mw)) return true;
        // A release is latched while the ready motion plays and judged only at its end. Letting go
        // even for one pass therefore gives the quick swing, and pressing again does not bring the
        // aim back.
        if (!Held(tw, RodButtons)) s.request |= GubRequest::RodReleased;
        if (!pw->motion.endFlag) return true;
        if (!(s.request & GubRequest::RodReleased)) {
            // The marker is not made here: GubMain sees this bit, creates the task and stores it
            // in his state.
            s.request |= GubRequest::CreateMarker;
            Enter(tw, floating ? kFloatAim : kAim);
            GubFishingCamera();
        } else {
            SetMode(tw, pw, floating ? kFloatQuickSwing : kQuickSwing, floating ? 68 : 54);
            tw->flags |= kRodSwingFlag;
        }
        // The latch is dropped after either choice, or the next ready motion would count as
        // released from its start.
        s.request &= ~GubRequest::RodReleased;
        return true;
    }
    case kAim:
    case kFloatAim:
        if (GubCheckRequest(tw, pw, mw)) return true;
        // Only the aim on foot is broken off by deep water, as the float aim takes place in it.
        // The camera set when aiming began has to be given back on this way out.
        if (ModeOf(tw) == kAim && !GubIsHeadAboveWater(tw, pw)) {
            GubRestoreFishingCamera();
            Stand(tw, pw);
            return true;
        }
        // Letting go of the button is the cast. A CastOver left from before is cleared first, or
        // the first pass of Wait would end the new cast; GubMain then passes the Cast bit on to
        // the fishing state.
        if (!Held(tw, RodButtons)) {
            SetMode(tw, pw, ModeOf(tw) == kAim ? kWait : kFloatWait, ModeOf(tw) == kAim ? 53 : 67);
            s.request &= ~GubRequest::CastOver;
            s.request |= GubRequest::Cast;
        }
        return true;
    case kQuickSwing:
    case kFloatQuickSwing:
        if (GubCheckRequest(tw, pw, mw)) return true;
        if (!MotionIs(pw, ModeOf(tw) == kQuickSwing ? 54 : 68)) {
            tw->flags &= ~kRodSwingFlag;
            Enter(tw, kStand);
            pw->idleFrames = 0;
        }
        return true;
    case kWait:
    case kFloatWait: Wait(tw, pw, mw); return true;
    case kTwitch:
    case kFloatTwitch: Twitch(tw, pw, mw); return true;
    case kShowCatch:
    case kFloatShowCatch: ShowCatch(tw, pw, mw); return true;
    case kFallIn:
        // The miss starts only once motion 63 has given way to another, so the fall is seen to its
        // end.
        if (!MotionIs(pw, 63)) StartPlayerMiss(SlotOf(tw));
        return true;
    default:
        return false;
    }
}

void GubShowCatch(TaskWork*, PlayerWork* pw) {
    Task* fish = FishingState.hookedFish;
    int32_t motion = 62;
    // Without a complete fish there is no sound, no jingle and no fish task, and he holds the pose
    // of motion 62. Kind 0 is shown without the jingle, and the weight is cut to a whole number.
    if (fish != nullptr && fish->work != nullptr && fish->motionWork != nullptr) {
        GubCatchSound();
        const int kind = FishWork::Kind(fish->work);
        if (kind != 0) PlayJingle(44);
        CreateGubFishTask(static_cast<int32_t>(FishWork::Weight(fish->motionWork)), kind);
        const float sc = FishWork::SizeClass(fish->work);
        // Size class 0 gives motion 60, class 1 gives 61 and any other value gives 62.
        motion = sc == 0.0f ? 60 : sc == 1.0f ? 61 : 62;
    }
    pw->motion.requested = static_cast<uint16_t>(motion);
    // Only these two flags survive. Dropping Landed keeps LandedCatch from reporting the same fish
    // twice, while ShowCatch still needs StageCatch when the pose ends.
    FishingState.flags &= FishingFlag::StageCatch | FishingFlag::FishOn;
}

void GubCatchSound() {
    if (!(FishingState.flags & FishingFlag::StageCatch)) {
        PlaySound(1413, nullptr, 0, 0);
    } else if (CurrentLevel == Level::Lumifair || CurrentLevel == Level::Glacimor) {
        // no voice
    } else if (CurrentLevel == Level::Murko6) {
        PlaySoundDelayed(1405);
    } else {
        PlaySoundDelayed(1402);
    }
}

void GubFallIntoWater(TaskWork* tw, PlayerWork* pw) {
    RestoreCameraOverride();
    // The camera's target goes to 10 units above him in height and 99 percent of the way to him in
    // x and z: from 100 units off, 1 unit remains.
    CameraData.target.y = tw->position.y + 10.0f;
    CameraData.target.x += (tw->position.x - CameraData.target.x) * 0.99f;
    CameraData.target.z += (tw->position.z - CameraData.target.z) * 0.99f;
    SetMode(tw, pw, kFallIn, 63);
    Sound(tw, 848);
    Sound(tw, 1322);
}

void GubFishingCamera() {
    if (IsGardenLevel() || (CurrentLevel >= Level::VellgroveFirst && CurrentLevel <= Level::Orlumbra)) {
        SetCameraMode(8, 5);
    } else {
        SetCameraModeFunc(CameraModeBehindPlayerToPoint, 3, 2);
    }
}

// This undoes GubFishingCamera, and the InWater flag of the fishing state, not his mode, decides
// which of the two restores is used.
void GubRestoreFishingCamera() {
    if (!(FishingState.flags & FishingFlag::InWater)) RestoreCameraMode();
    else RestoreCameraOverride();
}

} // namespace gub

// ---- the aim marker ----

namespace {

using namespace gub;

constexpr uint32_t kAimMarkerNode = GubNode("fishing marker");

// Lies in the task's small work block, whose size the assertion below guards. The surface is the
// height of the ground or water pointed at, while the task's own position floats above it.
struct MarkerWork {
    float distance;
    float surface;
    int16_t tiltX, tiltZ;
    // His facing when the marker was made. The turning limit is measured from it, because his own
    // yaw is turned after the marker on each pass and would let the limit creep round.
    int16_t yaw;
};
static_assert(sizeof(MarkerWork) <= sizeof(TaskSmallWork));
MarkerWork& MarkerOf(Task* t) { return *t->smallWork->As<MarkerWork>(); }

// The nearest surface below a point among the pieces gathered around it.
bool SurfaceBelow(const Vec3& p, float* height, Vec3* normal) {
    GatherGroundNearPoint(p.x, p.y, p.z, 25.0f);
    bool found = false;
    for (int i = 0; i < GroundList.count; ++i) {
        FloorCeilingProbe probe{p.x, p.y, p.z, {}, {}};
        if (!SphereHitsLandObject(&probe, GroundList.entries[i].object) || !probe.floor.found) continue;
        // Of several floors the highest wins: 5 and 12 give 12. The outputs are written only when
        // something is found, so a caller's starting values survive a false result.
        if (!found || probe.floor.coordinate > *height) {
            *height = probe.floor.coordinate;
            *normal = probe.floor.normal;
            found = true;
        }
    }
    return found;
}

// The surface's tilt about x and z, in 16-bit angles, from its normal.
void SurfaceTilt(const Vec3& n, int16_t* x, int16_t* z) {
    // Turns radians into units of 65536 to the circle, so a slope of 45 degrees comes to about
    // 0x2000. The step through int32_t lets a half turn wrap into the 16 bits.
    constexpr float kUnits = 65536.0f / 6.2831855f;
    *x = static_cast<int16_t>(static_cast<int32_t>(std::atan2(n.z, n.y) * kUnits));
    *z = static_cast<int16_t>(static_cast<int32_t>(std::atan2(-n.x, n.y) * kUnits));
}

// The marker: the fishing marker node of his tree with the fishing textures,
// just over the surface it points at, leaning with it and spinning.
void MarkerDisplay(Task* task) {
    ObjectNode* node = BoundObjectNode(kAimMarkerNode);
    TexList* list = fishing_hud::FishingTexlist();
    if (node == nullptr || list == nullptr) return;
    const TaskWork* tw = task->work;
    const MarkerWork& m = MarkerOf(task);
    SetTexlist(list);
    kvPushMatrix(nullptr);
    // Drawn 3 units over the stored surface, not at the task's floating height. The spin is
    // applied after the tilts, so the marker turns about its leaning axis.
    kvTranslate(nullptr, tw->position.x, m.surface + 3.0f, tw->position.z);
    if (m.tiltZ) kvRotateZ(nullptr, m.tiltZ);
    if (m.tiltX) kvRotateX(nullptr, m.tiltX);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    DrawObject(node);
    kvPopMatrix(1);
}

// The point `distance` out from Gub the way his yaw faces.
Vec3 AheadOfGub(const TaskWork* gub, float distance) {
    const Vec3 d = YawOfPlayer(gub).Direction();
    return {gub->position.x + distance * d.x, gub->position.y, gub->position.z + distance * d.z};
}

void AimMarkerExec(Task* task) {
    TaskWork* tw = task->work;
    const TaskWork* gub = PlayerTaskWorks[0];
    const PlayerWork* pw = PlayerWorks[0];
    // The marker ends itself once Gub is gone or has left the rod modes, so leaving the aim needs
    // no call to remove it.
    if (gub == nullptr || pw == nullptr || CheckPlayerModeNot32to45()) {
        FreeTask(task);
        return;
    }
    MarkerWork& m = MarkerOf(task);
    if (tw->mode == 0) {
        task->display = MarkerDisplay;
        task->destructor = nullptr;
        m.tiltX = m.tiltZ = 0;
        tw->mode = 1;
    }
    // Takes the surface as the last pass left it, before the stick moves the marker below.
    FishingState.waterHeight = m.surface;
    // A step of 0x200 makes a full turn in 128 passes.
    tw->rotation.y = (tw->rotation.y + 0x200) & 0xFFFF;
    SetGubLookPoint(tw->position, 30.0f);
    int32_t angle = 0;
    if (GetPlayerAnalogInput(gub, &angle, nullptr)) {
        Vec3 start = tw->position;
        // The stick's angle is measured as his yaw is: it moves the marker
        // the way it would run him.
        const Vec3 way = PlayerYaw(angle).Direction();
        Vec3 move{3.0f * way.x, 0.0f, 3.0f * way.z};
        // The candidate point is built from the step after this check, so a change the check makes
        // to it counts.
        CheckLineHitsLand(&start, &move, nullptr, 1.0f);
        const Vec3 c{tw->position.x + move.x, tw->position.y + move.y, tw->position.z + move.z};
        float h = 0.0f;
        Vec3 n{0.0f, 1.0f, 0.0f};
        const float dx = c.x - gub->position.x, dz = c.z - gub->position.z;
        const float d = std::sqrt(dx * dx + dz * dz);
        const float far = (pw->upgradeBits & kUpgradeRod) ? 350.0f : 250.0f;
        const PlayerYaw bearing = PlayerYaw::FromDirection(dx, dz);
        // SurfaceBelow has to stand first, as the tests after it read the height and normal it
        // fills in. The point must lie 18 to 250 units away, or 350 with the rod upgrade, within
        // 0x2B00 (about 60 degrees) of the starting yaw and less than 50 units above or below him.
        bool ok = SurfaceBelow(c, &h, &n) && d >= 18.0f && d <= far &&
                  std::abs(TurnBetween(PlayerYaw(m.yaw), bearing)) <= 0x2B00 &&
                  std::fabs(h - gub->position.y) < 50.0f && n.y > 0.01f;
        if (ok) {
            // The cosine is held to 1, since rounding can push a unit normal just over it and acos
            // would then give no number.
            const int32_t tilt = static_cast<int32_t>(std::acos(n.y > 1.0f ? 1.0f : n.y) * 65536.0f / 6.2831855f);
            ok = tilt <= 0x4000;
        }
        // A refused point changes nothing, so the marker stops at the border and does not slide
        // along it.
        if (ok) {
            tw->position.x = c.x;
            tw->position.z = c.z;
            m.surface = h;
            SurfaceTilt(n, &m.tiltX, &m.tiltZ);
            // Floats 20 over the surface but stays just under 50 over his feet: with his feet at
            // 0, a surface at 10 gives 30 and one at 40 gives 49.9.
            tw->position.y = std::fmin(h + 20.0f, gub->position.y + 50.0f - 0.1f);
        }
    }
    const float dx = tw->position.x - gub->position.x, dz = tw->position.z - gub->position.z;
    m.distance = std::sqrt(dx * dx + dz * dz);
    // Turns him toward the marker, also on passes in which the stick is at rest.
    PutPlayerYaw(PlayerTaskWorks[0], PlayerYaw::FromDirection(dx, dz));
    if (LogicPassesLeft == 0) MarkerDisplay(task);
}

} // namespace

Task* CreateGubAimMarker(Task* gub) {
    Task* task = CreateTask(kTaskWork | kTaskMotionWork | kTaskSmallWork, 2, AimMarkerExec);
    if (task == nullptr || gub == nullptr || gub->work == nullptr) return task;
    const TaskWork* gw = gub->work;
    MarkerWork& m = MarkerOf(task);
    m.distance = 20.0f;
    m.yaw = static_cast<int16_t>(gw->rotation.y);
    // Starts 20 units out, just beyond the nearest distance of 18 that the stick may reach.
    task->work->position = AheadOfGub(gw, 20.0f);
    float h = gw->position.y;
    Vec3 n{0.0f, 1.0f, 0.0f};
    // The probe starts 20 above his feet so that ground a little higher than he stands is found
    // too. With none found, his own height serves.
    if (SurfaceBelow({task->work->position.x, gw->position.y + 20.0f, task->work->position.z}, &h, &n)) m.surface = h;
    else m.surface = gw->position.y;
    // It floats over its surface as it does once moved: at the floor itself
    // no surface would be found below it, and the stick could never move it.
    task->work->position.y = std::fmin(m.surface + 20.0f, gw->position.y + 50.0f - 0.1f);
    return task;
}

// Taking the point uses the marker up: the task is freed and his pointer to it cleared, so a
// second call gets the fallback 20 units ahead of him. The point is copied out before the task is
// freed, and its height is the surface, not the float height.
Vec3 GubTakeAimPoint() {
    PlayerWork* pw = PlayerWorks[0];
    Task* marker = pw != nullptr ? GubRodTask(pw) : nullptr;
    if (marker == nullptr || marker->work == nullptr || marker->smallWork == nullptr) {
        const TaskWork* gub = PlayerTaskWorks[0];
        if (gub == nullptr) return {0.0f, 0.0f, 0.0f};
        return AheadOfGub(gub, 20.0f);
    }
    const Vec3 p{marker->work->position.x, MarkerOf(marker).surface, marker->work->position.z};
    FreeTask(marker);
    GubRodTask(pw) = nullptr;
    return p;
}
