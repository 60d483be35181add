// The camera task, its control levels with their backups, the public mode
// setters, the flag word and the view handed to the library.
#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/math/game_math.h"
#include "core/flow/stage.h"
#include "core/task.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/motion.h"
#include "player/camera/camera_local.h"

using namespace cam;

// Working values that mode functions fill and DeriveViewFromCamera turns into the view. The
// position is reloaded from the view before a mode runs, while target, angles and distance carry
// over from the pass before, which is what lets a mode ease its target from one pass to the next.
CameraWork CameraData;
CameraControl CameraCtrl;
// One slot per control level. A rise to level 2 or 4 saves the camera it displaces in the slot of
// the new level, and levelBefore records where to return, so an override on top of a code camera
// unwinds in two steps.
CameraLevelBackup CameraBackups[kCameraLevelCount];
static CameraModeParams CameraParams;  // given to the mode function
CameraModeParams CameraCodeParams;
CameraAdjustWork CameraAdjust;
uint32_t CameraFlags;
int32_t CameraPerspective = kDefaultPerspective;
static int32_t CameraPerspectiveCopy = kDefaultPerspective;  // read by other subsystems
uint8_t CameraPlayerStill;
Vec3 CameraMovement;
int32_t ActCameraIndex;

namespace cam {
// The view as it stood before the current pass's mode ran. Adjust functions blend from it,
// settleCheck measures against it, and the close-follow camera starts its land test there.
TaskWork PreviousView;
static Vec3 LastPlayerPosition;
} // namespace cam

namespace {

// Backups also keep the attribute: a bare mode function has no table row
// to take it from when it is restored.
uint8_t BackupAttributes[kCameraLevelCount];

// Sum of the offsets requested since the last ordinary view was handed over. It shifts the library
// camera but not CameraView, so a shake does not feed back into the modes.
Vec3 ShakeOffset;
Vec3 LastViewPosition;
uint32_t MotionState; // 0 idle, 1 requested this pass, 2 requested last pass
Motion* CameraMotion;
float CameraMotionFrame;
ViewRecord LibraryCamera;
bool LibraryCameraReady;

// A squared distance: the view counts as at rest below about 0.1 units of movement in a pass.
constexpr float kSettleDistanceSq = 0.010000001f;
// With 65536 units to a full turn, 91 is just under half a degree.
constexpr uint32_t kSettleAngle = 91;
constexpr uint32_t kAdjustWarmUp = 60;
constexpr uint16_t kNoControlAfterCut = 30;
// A row of the timed blend, so a camera that had no zone entry is blended back in when it is
// restored.
constexpr int kBackupAdjustWithoutEntry = 21;
constexpr int kCodeLevel = 2;
constexpr int kOverrideLevel = 4;
constexpr int kTopLevel = 5;

// The number -1, stored with a bare mode function, fails this test; restoreBackup relies on that
// to tell such a function from a table mode.
bool validMode(int32_t mode) { return mode >= 0 && mode < kCameraModeCount; }
bool validAdjust(int32_t adjust) { return adjust >= 0 && adjust < kCameraAdjustCount; }
uint8_t skipFirstBit(int32_t adjust) { return CameraAdjustTable[adjust].flagWord != 0 ? kAdjustSkipFirst : 0; }

// Restarts the adjust frame count so that a blend begins at its start. The number indexes the
// table unchecked, so callers validate it first, and adjustFlags stay as they are for the caller
// to set.
void selectAdjust(int32_t adjust) {
    CameraCtrl.adjust = static_cast<int8_t>(adjust);
    CameraCtrl.adjustFunc = CameraAdjustTable[adjust].func;
    CameraAdjust.frames = 0;
}

// Function and attribute change together, because a function run under another mode's attribute
// would have the view built from fields it did not fill. Callers check the number beforehand and
// mark the change themselves.
void selectMode(int32_t mode) {
    CameraCtrl.mode = static_cast<int8_t>(mode);
    CameraCtrl.modeFunc = CameraModeTable[mode].func;
    CameraCtrl.attribute = CameraModeTable[mode].attribute;
}

// Has to run before the level is raised, since levelBefore is read from the running state.
void backupInto(int slot) {
    CameraLevelBackup& b = CameraBackups[slot];
    b.levelBefore = CameraCtrl.level;
    b.entryIndex = CameraCtrl.entryIndex;
    b.adjustFlags = CameraCtrl.adjustFlags;
    b.modeFunc = CameraCtrl.modeFunc;
    b.mode = CameraCtrl.mode;
    const CameraZoneEntry* e = CurrentCameraEntry();
    // Takes the adjust from the zone entry and not from CameraCtrl, where settleCheck may already
    // have replaced it with 0 or 3.
    b.adjust = e != nullptr ? e->adjust : kBackupAdjustWithoutEntry;
    b.adjustFunc = CameraAdjustTable[b.adjust].func;
    BackupAttributes[slot] = CameraCtrl.attribute;
}

// Callers first check that the running level is the slot's own, so an unmatched restore changes
// nothing. The change is marked, and the restored mode therefore starts again with a frame count
// of 0.
void restoreBackup(int slot) {
    const CameraLevelBackup& b = CameraBackups[slot];
    CameraCtrl.level = static_cast<uint8_t>(b.levelBefore);
    CameraCtrl.entryIndex = b.entryIndex;
    CameraCtrl.adjustFlags = b.adjustFlags;
    CameraCtrl.modeFunc = b.modeFunc;
    CameraCtrl.mode = b.mode;
    CameraCtrl.adjust = b.adjust;
    CameraCtrl.adjustFunc = b.adjustFunc;
    // For a table mode the row decides, so an attribute set through SetCameraAttribute does not
    // survive a backup and restore.
    CameraCtrl.attribute = validMode(b.mode) ? CameraModeTable[b.mode].attribute : BackupAttributes[slot];
    CameraCtrl.framesSinceChange = 0;
    CameraAdjust.frames = 0;
    MarkModeChanged();
}

void applyDefaultStageMode() {
    // A default of -1 means the stage has none. The level test keeps the default from replacing a
    // zone or code camera that the restore has just brought back.
    if (CameraCtrl.level == 0 && CameraCtrl.defaultStageMode != -1)
        SetStageCameraMode(CameraCtrl.defaultStageMode, CameraCtrl.defaultStageAdjust);
}

void fillModeParams() {
    // Without the code flag the values come from the running zone entry. If there is no entry,
    // those of the previous pass stay in place and just the frame count is renewed.
    if (!(CameraCtrl.adjustFlags & kAdjustCodeParams)) {
        if (const CameraZoneEntry* e = CurrentCameraEntry()) {
            CameraParams.angleA = e->angleA;
            CameraParams.angleB = e->angleB;
            CameraParams.position = e->position;
            CameraParams.target = e->target;
            CameraParams.value = e->value;
        }
    } else {
        CameraParams = CameraCodeParams;
    }
    CameraParams.frames = CameraCtrl.framesSinceChange;
}

// Compares this pass's view with the last one and drops the turning adjusts once both position and
// angles have come to rest.
void settleCheck() {
    const TaskWork& v = *CameraView;
    const Vec3 d = Sub(v.position, PreviousView.position);
    // The negated form also returns when the distance is NaN, which would fail a plain less-than
    // test.
    if (!(LengthSq(d) < kSettleDistanceSq)) return;
    if (AngleAbsDiff(v.rotation.x, PreviousView.rotation.x) >= kSettleAngle ||
        AngleAbsDiff(v.rotation.y, PreviousView.rotation.y) >= kSettleAngle ||
        AngleAbsDiff(v.rotation.z, PreviousView.rotation.z) >= kSettleAngle)
        return;
    // Adjust 1 steps down in two stages: one settled pass selects 3, the next selects 0. Glides
    // and timed blends are left running.
    switch (CameraCtrl.adjust) {
    case 1: SetCameraSubMode(3); break;
    case 0: case 2: case 3: case 4: SetCameraSubMode(0); break;
    default: break;
    }
}

// Runs before the mode, so CameraMovement is how far the view moved in the previous pass. The
// player counts as still when on the ground and less than 0.1 units from the last position.
void updatePlayerStill() {
    const Vec3 p = PlayerPos();
    CameraPlayerStill = (Player0() && LengthSq(Sub(p, LastPlayerPosition)) < 0.01f && PlayerOnGround()) ? 1 : 0;
    LastPlayerPosition = p;
    CameraMovement = Sub(CameraView->position, LastViewPosition);
    LastViewPosition = CameraView->position;
}

void drawNothing(Task*) {}

} // namespace

namespace cam {
void BackupRunningCamera(int slot) { backupInto(slot); }
bool IsCameraMode(int32_t mode) { return CameraCtrl.mode == mode; }
// The mark is taken up in CameraTaskExec after the zone checks, so a change made by a zone takes
// effect in the same pass.
void MarkModeChanged() { CameraCtrl.modeChanged = 1; }
} // namespace cam

// Both rows have control level 4, which is why callers end these modes through
// RestoreCameraOverride.
bool IsFirstPersonCameraRunning() { return IsCameraMode(64) || IsCameraMode(76); }

// ---- task ----

void CreateCameraTask() {
    // The stage's initial and default modes are cleared here, so a stage must set them after this
    // call, and the initial one before the task's state 1 reads it.
    Task* t = CreateTask(kTaskWork, 0, CameraTaskExec);
    if (t == nullptr) return;
    t->display = SetUpCameraView;
    t->destructor = CameraTaskDestructor;
    CameraView = t->work;
    ActCameraIndex = CurrentAct;
    ResetCameraToFirstEntry();
    MotionState = 0;
    CameraCtrl.initialStageMode = -1;
    CameraCtrl.defaultStageMode = -1;
    CameraPerspective = CameraPerspectiveCopy = kDefaultPerspective;
    kvSetPerspective(kDefaultPerspective);
    CameraFlags = kCamFreeReseed | kCamFreeAllowed;
    CameraCtrl.started = 0;
}

// A mission zone dies with the camera: the next stage's camera starts from
// its own act file, not from what this one saved.
void CameraTaskDestructor(Task*) {
    CameraView = nullptr;
    DropCameraZone();
}

// State 0 clears the previous view, state 1 places the camera and runs the first mode, and from
// then on each pass checks the zones, runs the mode and hands the view over. Zones come first so
// that the mode they choose is the one that runs.
void CameraTaskExec(Task* task) {
    TaskWork* view = task->work;
    CameraView = view;
    ResetMaterial();
    switch (view->mode) {
    case 0:
        PreviousView = TaskWork{};
        view->mode = 1;
        SuspendLateDraw();
        CameraCtrl.started = 0;
        break;
    case 1:
        if (CameraCtrl.initialStageMode != -1) SetStageCameraMode(CameraCtrl.initialStageMode, 0);
        // Must precede RunCameraMode, which starts from the view's position, and it also restarts
        // the counters.
        PlaceCameraAtPlayer();
        LastPlayerPosition = PlayerPos();
        LastViewPosition = view->position;
        RunCameraMode();
        SetUpCameraView(task);
        view->mode = 2;
        // From here on the task hands the view over itself right after the mode, so the display
        // callback has nothing left to do.
        task->display = drawNothing;
        ResetCameraPlayerTrail();
        SuspendLateDraw();
        CameraCtrl.started = 0;
        break;
    default:
        // A motion has to be requested again for every pass. The pass that shows it moves the
        // state from 1 to 2, and a new request sets it back to 1; if it is still 2 here, no
        // request came and the camera from before the motion returns.
        if (MotionState == 2) {
            MotionState = 0;
            RestoreCameraMode();
        }
        updatePlayerStill();
        if (!CheckCameraZones()) CheckPriorityCameraZones();
        // Mode functions set themselves up when they see a frame count of 0, so the first pass
        // after a change must not count up.
        if (CameraCtrl.modeChanged) {
            CameraCtrl.framesSinceChange = 0;
            CameraCtrl.modeChanged = 0;
            // A cut to a zone of higher priority: the stick would point
            // the wrong way for a moment.
            if (CameraCtrl.adjust == 0 && CameraCtrl.priorityRose && PlayerWorks[0] != nullptr)
                PlayerWorks[0]->noControlFrames = kNoControlAfterCut;
        } else {
            ++CameraCtrl.framesSinceChange;
        }
        CameraCtrl.priorityRose = 0;
        RunCameraMode();
        SetUpCameraView(task);
        settleCheck();
        UpdateCameraPlayerTrail();
        if (MotionState == 1) MotionState = 2;
        CameraCtrl.started = 1;
        break;
    }
    ++CameraCtrl.frameCounter;
    ++CameraCtrl.restoreCounter;
}

// Builds the view from the CameraData fields the attribute names. Any other value, such as the 0
// used during camera motions, leaves the view untouched.
void DeriveViewFromCamera(TaskWork* view, uint8_t attribute) {
    const CameraWork& c = CameraData;
    switch (attribute) {
    case 1: {
        view->rotation.x = c.angleX;
        view->rotation.y = c.angleY;
        view->rotation.z = c.angleZ;
        // The distance is split into a horizontal and a vertical part. With both angles 0 and a
        // distance of 50 the camera stands 50 along +z from the target; a positive pitch lowers
        // it, a negative one raises it.
        const float h = kvCos(c.angleX) * c.distance;
        view->position = {c.target.x + kvSin(c.angleY) * h, c.target.y - kvSin(c.angleX) * c.distance,
                          c.target.z + kvCos(c.angleY) * h};
        break;
    }
    case 2:
        view->position = c.position;
        view->rotation.y = LookYaw(c.position, c.target);
        view->rotation.x = LookPitch(c.position, c.target);
        view->rotation.z = c.angleZ;
        break;
    case 3:
        view->position = c.position;
        view->rotation.x = c.angleX;
        view->rotation.y = c.angleY;
        view->rotation.z = c.angleZ;
        break;
    default:
        break;
    }
}

void RunCameraMode() {
    if (CameraCtrl.modeFunc == nullptr || CameraView == nullptr) return;
    TaskWork* view = CameraView;
    // Copied before anything moves the view, as the adjust functions and settleCheck need the old
    // one.
    PreviousView = *view;
    CameraData.position = view->position;
    CameraFlags &= ~kCamFreeActive;
    if ((CameraFlags & kCamFreeOption) && FreeCameraStep(view)) CameraFlags |= kCamFreeActive;
    if (!(CameraFlags & kCamFreeActive)) {
        CameraFlags |= kCamFreeReseed;
        fillModeParams();
        CameraCtrl.modeFunc(&CameraParams);
    }
    // A mode function may have ended itself and restored another camera, as CameraModePathStart
    // does at the end of its path. The attribute and adjust read from here on are then those of
    // the restored camera.
    DeriveViewFromCamera(view, CameraCtrl.attribute);
    if (CameraFlags & kCamFreeActive) {
        CameraAdjustTable[27].func(view, &PreviousView, &CameraAdjust);
        return;
    }
    // Until the frame counter passes 60 the mode's view is taken directly, so after a start or an
    // act change the camera does not drift in from its old place.
    if ((CameraCtrl.framesSinceChange != 0 || !(CameraCtrl.adjustFlags & kAdjustSkipFirst)) &&
        CameraCtrl.frameCounter > kAdjustWarmUp && CameraCtrl.adjustFunc != nullptr) {
        CameraCtrl.adjustFunc(view, &PreviousView, &CameraAdjust);
        ++CameraAdjust.frames;
    }
}

void SetUpCameraView(Task*) {
    if (!LibraryCameraReady) {
        kvInitCameraRecord(&LibraryCamera);
        LibraryCameraReady = true;
    }
    // While a motion is shown it replaces the view completely. Its field of view goes to the
    // library but not into CameraPerspective, which keeps the game's own value.
    if (MotionState != 0 && CameraMotion != nullptr) {
        Vec3 position{}, direction{0.0f, 0.0f, -1.0f};
        Angle roll = 0, fov = CameraPerspective;
        const CameraMotionOutputs out{&position, &direction, &roll, &fov};
        kvEvalCameraMotion(&LibraryCamera, CameraMotion, &out, CameraMotionFrame);
        kvSetPerspective(fov);
        LibraryCamera.position = position;
        LibraryCamera.direction = direction;
        LibraryCamera.roll = roll;
        kvApplyCameraRecord(&LibraryCamera);
        if (CurrentLevel == Level::SkarnholdIn && CameraView) CameraView->rotation.y = 0;
        return;
    }
    if (CameraView == nullptr) return;
    const TaskWork& v = *CameraView;
    // The library looks along -z at zero angles, which matches attribute 1: a camera at +z from
    // its target faces it. Roll is undone first, then pitch and yaw are applied.
    LibraryCamera.direction = RotY(RotX(RotZ({0.0f, 0.0f, -1.0f}, -v.rotation.z), v.rotation.x), v.rotation.y);
    LibraryCamera.position = Add(v.position, ShakeOffset);
    LibraryCamera.roll = -v.rotation.z;
    kvApplyCameraRecord(&LibraryCamera);
    ShakeOffset = {0.0f, 0.0f, 0.0f};
}

// ---- per-stage set-up ----

void SetInitialStageCameraMode(int32_t mode) { CameraCtrl.initialStageMode = mode; }

// An invalid mode switches the default off, and an invalid adjust falls back to a cut.
void SetDefaultStageCameraMode(int32_t mode, int32_t adjust) {
    CameraCtrl.defaultStageMode = validMode(mode) ? mode : -1;
    CameraCtrl.defaultStageAdjust = static_cast<uint8_t>(validAdjust(adjust) ? adjust : 0);
}

void ResetCameraToFirstEntry() {
    // A mission zone is left first: leaving it afterwards would bring back
    // the camera from before the zone and undo the reset.
    LeaveCameraZone();
    CameraCtrl.level = 0;
    CameraCtrl.entryIndex = 0;
    const CameraFile* file = (ActCameraIndex >= 0 && ActCameraIndex < kActCameraFileCount)
                                 ? ActCameraFiles[ActCameraIndex]
                                 : nullptr;
    // An act without a usable camera file keeps the ordinary follow camera.
    const int32_t mode = (file != nullptr && file->count > 0) ? file->entries[0].mode : 4;
    selectMode(mode);
    selectAdjust(0);
    // Although the entry index is 0, this flag makes fillModeParams hand over CameraCodeParams
    // instead of that entry's values.
    CameraCtrl.adjustFlags = kAdjustCodeParams;
    MarkModeChanged();
}

// An index outside the file table is accepted and leads to follow mode 4.
void ChangeCameraAct(int32_t delta) {
    if (!IsGameStateActive()) return;
    ActCameraIndex += delta;
    ResetCameraToFirstEntry();
    CameraCtrl.frameCounter = 0;
    CameraCtrl.restoreCounter = 0;
}

void PlaceCameraAtPlayer() {
    CameraCtrl.frameCounter = 0;
    CameraCtrl.restoreCounter = 0;
    const TaskWork* p = Player0();
    if (p == nullptr) return;
    CameraData.target = Add(p->position, {0.0f, 7.5f, 0.0f});
    CameraData.angleX = CameraData.angleY = CameraData.angleZ = 0;
    CameraData.distance = 50.0f;
    CameraData.position = Add(CameraData.target, TurnByTask({0.0f, 20.0f, 0.0f}, p, 16384));
    CameraData.position.x += 3.0f;
    CameraData.position.z += 3.0f;
    if (CameraView) DeriveViewFromCamera(CameraView, 2);
}

// ---- mode setters ----

int32_t SetStageCameraMode(int32_t mode, int32_t adjust) {
    // Works at level 0 alone. A refusal returns the blocking level, so the result is not an
    // attribute in that case.
    if (CameraCtrl.level != 0) return CameraCtrl.level;
    if (!validMode(mode) || !validAdjust(adjust)) return CameraCtrl.attribute;
    BackupRunningCamera(0);
    CameraBackups[0].levelBefore = 0;
    CameraCtrl.entryIndex = -1;
    selectMode(mode);
    selectAdjust(adjust);
    // Adds to the flags, leaving the source of the parameters as it was, whereas raiseTo sets both
    // anew.
    CameraCtrl.adjustFlags |= skipFirstBit(adjust);
    MarkModeChanged();
    return CameraCtrl.attribute;
}

namespace {
// Code requests at level 2 and overrides at level 4 share their shape.
bool raiseTo(int level, int32_t adjust) {
    if (!validAdjust(adjust)) return false;
    // The backup is made on the rise alone. Two SetCameraMode calls in a row from level 0 leave
    // the level 0 camera in the slot, so a single restore returns to it and not to the first
    // request.
    if (CameraCtrl.level < level) {
        BackupRunningCamera(level);
        CameraCtrl.level = static_cast<uint8_t>(level);
    }
    CameraCtrl.entryIndex = -1;
    selectAdjust(adjust);
    CameraCtrl.adjustFlags = static_cast<uint8_t>(kAdjustCodeParams | skipFirstBit(adjust));
    MarkModeChanged();
    return true;
}
} // namespace

void SetCameraMode(int32_t mode, int32_t adjust) {
    // A first-person camera runs at level 4 and would block the request below, so it is ended
    // first, and the glide replaces the adjust asked for.
    if (IsFirstPersonCameraRunning()) {
        RestoreCameraOverride();
        adjust = 5;
    }
    if (CameraCtrl.level > kCodeLevel || !validMode(mode)) return;
    if (raiseTo(kCodeLevel, adjust)) selectMode(mode);
}

void SetCameraModeFunc(CameraModeFunc func, int32_t adjust, int32_t attribute) {
    if (IsFirstPersonCameraRunning()) {
        RestoreCameraOverride();
        adjust = 5;
    }
    if (CameraCtrl.level > kCodeLevel) return;
    if (!raiseTo(kCodeLevel, adjust)) return;
    // No table row belongs to a bare function; -1 also makes the backup's own attribute count on
    // restore.
    CameraCtrl.mode = -1;
    CameraCtrl.modeFunc = func;
    CameraCtrl.attribute = static_cast<uint8_t>(attribute);
}

void RestoreCameraMode() {
    // Restarted even when no code camera is running and nothing is restored.
    CameraCtrl.restoreCounter = 0;
    if (CameraCtrl.level != kCodeLevel) return;
    restoreBackup(kCodeLevel);
    applyDefaultStageMode();
}

void SetCameraModeFuncOverride(CameraModeFunc func, int32_t adjust, int32_t attribute) {
    if (CameraCtrl.level == kTopLevel) return;
    if (!raiseTo(kOverrideLevel, adjust)) return;
    CameraCtrl.mode = -1;
    CameraCtrl.modeFunc = func;
    CameraCtrl.attribute = static_cast<uint8_t>(attribute);
}

void SetCameraModeOverride(int32_t mode, int32_t adjust) {
    // The mode is checked before raiseTo, so a bad number leaves the level and backup alone.
    if (CameraCtrl.level == kTopLevel || !validMode(mode)) return;
    if (raiseTo(kOverrideLevel, adjust)) selectMode(mode);
}

void RestoreCameraOverride() {
    if (CameraCtrl.level != kOverrideLevel) return;
    restoreBackup(kOverrideLevel);
    applyDefaultStageMode();
}

void LeaveSpecialCameraMode() {
    if (!IsFirstPersonCameraRunning()) return;
    RestoreCameraOverride();
    // Set after the restore, which would otherwise put the saved adjust in its place.
    SetCameraSubMode(5);
}

// Swaps the adjust without marking a mode change, so the mode's frame count runs on while the
// blend starts over.
void SetCameraSubMode(int32_t adjust) {
    if (validAdjust(adjust)) selectAdjust(adjust);
}

// Keeps the level, attribute and adjust and does not restart the frame count. If the new mode
// fills other fields, the caller has to set the attribute too.
void SetCameraModeNumber(int32_t mode) {
    if (!validMode(mode)) return;
    CameraCtrl.mode = static_cast<int8_t>(mode);
    CameraCtrl.modeFunc = CameraModeTable[mode].func;
    CameraCtrl.entryIndex = -1;
}

void SetCameraAttribute(int32_t attribute) { CameraCtrl.attribute = static_cast<uint8_t>(attribute); }
int32_t IsCameraSetByCode() { return CameraCtrl.level == kCodeLevel ? 1 : 0; }
int32_t IsCameraLevel3() { return CameraCtrl.level == 3 ? 1 : 0; }
int32_t GetCameraSubMode() { return CameraCtrl.adjust; }
int32_t GetCameraModeNumber() { return CameraCtrl.mode; }
uint32_t GetCameraFrameCounter() { return CameraCtrl.frameCounter; }
void ResetCameraFrameCounter() { CameraCtrl.frameCounter = 0; }

// ---- free-camera switches ----

void ResetCameraFlags() { CameraFlags = kCamFreeReseed | kCamFreeAllowed; }

void SuspendFreeCamera() {
    CameraFlags |= kCamFreeSuspended | kCamFreeReseed;
    FreeCamera.suspendTimer = 60;
}

namespace {
void setFlagBit(uint32_t bit, int32_t on) {
    // Switching on a bit that is already set does not ask for a reseed, but switching off does so
    // each time. Values other than 0 and 1 are ignored.
    if (on == 1) {
        if (!(CameraFlags & bit)) CameraFlags |= bit | kCamFreeReseed;
    } else if (on == 0) {
        CameraFlags = (CameraFlags & ~bit) | kCamFreeReseed;
    }
}
} // namespace

void SetCameraFlag4(int32_t on) { setFlagBit(kCamFreeAllowed, on); }
int32_t IsFreeCameraAllowed() { return (CameraFlags & kCamFreeAllowed) ? 1 : 0; }
void SetFreeCameraOption(int32_t on) { setFlagBit(kCamFreeOption, on); }
int32_t GetFreeCameraOption() { return (CameraFlags & kCamFreeOption) ? 1 : 0; }

// ---- projection, shake and camera motions ----

void SetCameraPerspective(int32_t angle) {
    // These three fixed views ignore the angle asked for and use the default, at once after a cut
    // and otherwise by approaching it from the current one.
    if (IsCameraMode(28) || IsCameraMode(29) || IsCameraMode(30)) {
        angle = CameraCtrl.adjust == 0 ? kDefaultPerspective
                                       : static_cast<int32_t>(AngleApproach(CameraPerspective, kDefaultPerspective, 18));
    }
    CameraPerspective = angle;
    kvSetPerspective(angle);
    CameraPerspectiveCopy = angle;
}

int32_t GetCameraPerspective() { return CameraPerspective; }

void AddCameraPositionOffset(const Vec3* v) { ShakeOffset = Add(ShakeOffset, *v); }

int32_t SetCameraMotionFrame(Motion* motion, float frame) {
    // Attribute 0 and the empty mode keep the view where it is while the motion drives the library
    // camera.
    if (MotionState == 0) SetCameraModeFunc(CameraModeEmpty, 0, 0);
    // The first request of a pass wins; later ones get 1 back and change nothing.
    if (MotionState == 1) return 1;
    CameraMotion = motion;
    CameraMotionFrame = frame;
    MotionState = 1;
    return 0;
}

int32_t SetCameraExternalTarget(Motion* action, float frame) { return SetCameraMotionFrame(action, frame); }
