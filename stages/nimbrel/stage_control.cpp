// Nimbrel's level tasks: the rail the whole stage is timed on, the cues of
// both flights, the rail and orbit cameras, the fog, and the clear and
// change sequences that lead to the result screen.
#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_fog.h"
#include "core/flow/game_state.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/level_state.h"
#include "core/settings.h"
#include "core/draw/stage_lights.h"
#include "frontend/screens/result.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/music.h"
#include "player/camera/camera.h"
#include "player/player_slots.h"
#include "stages/nimbrel/nimbrel.h"
#include "stages/nimbrel/stage_models.h"

// Runs both Nimbrel flights from one counter, stageFrame, which is also the index of the rail
// point reached. Each level task is a state machine: its start step sets up fog, rail, camera and
// the other tasks, the flying mode counts frames and fires cues, and later modes wait out a
// sequence or a fight before the result screen. The mode is copied to NimbrelStage.stageMode after
// the switch, where IsNimbrelStageOver reads it. The rail camera follows the same counter, so
// writing stageFrame also moves the view; the orbit camera keeps its own state in Orbit.
NimbrelStageState NimbrelStage{};
NimbrelStageModels NimbrelModels{};

namespace {

// One row per clip level; all three are the same.
constexpr StageFog kStageFog[3] = {
    {145.0f, 4828.0f, 0xFF3C2452, 0},
    {145.0f, 4828.0f, 0xFF3C2452, 0},
    {145.0f, 4828.0f, 0xFF3C2452, 0},
};
constexpr float kSkyFogRange[2] = {-1.0f, -70000.0f};
constexpr float kStageFogRange[2] = {-1.0f, -40000.0f};
constexpr float kSkyScale = 2.72f;

constexpr int32_t kPerspectiveWide = 18204;   // about 100 degrees
constexpr int32_t kPerspectiveFight = 12743;  // 70 degrees
constexpr int32_t kMusicStage = 78;
constexpr int32_t kChangeFrame = 5500;
constexpr int32_t kClearCountdown = 900;
constexpr int32_t kChangeCountdown = 700;
constexpr int32_t kRailCameraMode = 47;
constexpr int32_t kOrbitCameraMode = 46;
constexpr int32_t kChaseCameraMode = 52;
constexpr int32_t kChaseCameraFrames = 240;  // as long as the first flight's orbit

// Phase 0 closes in, 1 turns, 2 holds still. Angles count 65536 to a full turn. The subject is
// borrowed, not owned, and is read on each camera update, so it must outlive the orbit.
struct OrbitCamera {
    TaskWork* subject;
    float height;
    float distance, target, step;
    int32_t yawStep, yaw, turned;
    int32_t phase;
    int32_t done;
};
OrbitCamera Orbit{};

// A 16-bit unsigned counter: taking one from zero would wrap to 65535, so it must be set before a
// mode counts it down.
uint16_t& Countdown(TaskWork* tw) { return tw->spareWord; }

void LevelTaskDestructor(Task*) { FogOff(); }

void CreateStageResultTask() { CreateTask(kTaskWork, 1, ResultTaskExec); }

// ---- clear and change sequences ----

// Work A: camera action frame; work B: the 0..30 counter. Mode 0 first
// action, 1 second action, 2 hold; spareWord counts the hold.
void DrawClearSequence(Task* t) {
    if (LogicPassesLeft != 0) return;
    const TaskWork* tw = t->work;
    const NimbrelStageModels& m = NimbrelModels;
    kvPushMatrix(nullptr);
    SetTexlist(m.texlists[0]);
    if (m.flagshipHull) DrawAction(m.flagshipHull, 0.0f);
    if (m.flagshipPropeller) DrawAction(m.flagshipPropeller, tw->workFloatB);
    // Modes 1 and 2 share the second aircraft action, so the hold keeps showing its last pose.
    const int which = tw->mode == 0 ? 0 : 1;
    SetTexlist(m.texlists[1]);
    if (m.clearAircraft[which]) {
        if (which == 0) DrawAction(m.clearAircraft[0], tw->workFloatA);
        else DrawActionSortedMesh(m.clearAircraft[1], tw->workFloatA, 0);
    }
    // Shifts only the third model; the hull, propeller and aircraft are already drawn, and the pop
    // undoes it.
    kvTranslate(nullptr, 0.0f, -648.1f, -3698.0f);
    SetTexlist(m.texlists[0]);
    if (m.clearThird) DrawAction(m.clearThird, tw->workFloatA);
    kvPopMatrix1();
}

// A missing action has length 0, so a sequence step without one ends after a single run instead of
// hanging.
float MotionLength(const Motion* motion) { return motion ? static_cast<float>(motion->frameCount) : 0.0f; }

// The camera plays the sequence's camera action at the frame in place of
// its mode (SetCameraExternalTarget); without the action it keeps its mode.
void PlayCameraAction(Motion* action, float frame) {
    if (action) SetCameraMotionFrame(action, frame);
}

// Draws and sets the camera from the same workFloatA before advancing it, so models and view stay
// in step. It reports nothing to the level task, which times the result screen with its own
// 900-frame countdown.
void NimbrelClearSequence(Task* t) {
    TaskWork* tw = t->work;
    if (t->display == nullptr) t->display = DrawClearSequence;
    DrawClearSequence(t);
    tw->workFloatB += 0.5f;
    if (tw->workFloatB > 30.0f) tw->workFloatB = 0.0f;
    switch (tw->mode) {
    case 0:
        PlayCameraAction(NimbrelModels.clearCamera[0], tw->workFloatA);
        tw->workFloatA += 1.0f;
        if (tw->workFloatA >= MotionLength(NimbrelModels.clearCamera[0])) {
            tw->workFloatA = 0.0f;
            tw->mode = 1;
        }
        break;
    case 1:
        PlayCameraAction(NimbrelModels.clearCamera[1], tw->workFloatA);
        // The second action plays in slow motion, taking ten runs for every three action frames.
        tw->workFloatA += 0.3f;
        if (tw->workFloatA >= MotionLength(NimbrelModels.clearCamera[1])) {
            // Steps back to the last valid frame, as the length itself is one past the end; fmax
            // covers a missing action.
            tw->workFloatA = std::fmax(0.0f, MotionLength(NimbrelModels.clearCamera[1]) - 1.0f);
            tw->mode = 2;
            Countdown(tw) = 500;
        }
        break;
    default:
        PlayCameraAction(NimbrelModels.clearCamera[1], tw->workFloatA);
        if (Countdown(tw) == 0 || --Countdown(tw) == 0) FreeTask(t);
        break;
    }
}

void DrawChangeSequence(Task* t) {
    if (LogicPassesLeft != 0) return;
    const NimbrelStageModels& m = NimbrelModels;
    kvPushMatrix(nullptr);
    // Sets the half-size hull 4001 away. The pop comes before the aircraft is drawn, so neither
    // the shift nor the scale reaches it.
    kvTranslate(nullptr, 0.0f, 0.0f, 4001.0f);
    kvScale(nullptr, 0.5f, 0.5f, 0.5f);
    SetTexlist(m.texlists[0]);
    if (m.flagshipHull) DrawAction(m.flagshipHull, 0.0f);
    kvPopMatrix1();
    SetTexlist(m.texlists[2]);
    // Light set 2 is for the aircraft alone; set 0 must be chosen again before anything else is
    // drawn.
    ApplyLightSet(2);
    if (m.changeAircraft) DrawAction(m.changeAircraft, t->work->workFloatA);
    ApplyLightSet(0);
}

// Ends with the camera action, while the level task separately waits kChangeCountdown frames
// before the second form.
void NimbrelChangeSequence(Task* t) {
    TaskWork* tw = t->work;
    if (t->display == nullptr) t->display = DrawChangeSequence;
    DrawChangeSequence(t);
    PlayCameraAction(NimbrelModels.changeCamera, tw->workFloatA);
    tw->workFloatA += 1.0f;
    if (tw->workFloatA >= MotionLength(NimbrelModels.changeCamera)) FreeTask(t);
}

// ---- the start step shared by both flights ----

void StartNimbrelLevel(Task* t, bool second) {
    NimbrelStageState& s = NimbrelStage;
    s.flagshipFlag = 0;
    t->destructor = LevelTaskDestructor;
    SetNimbrelFog();
    SetCameraPerspective(kPerspectiveWide);
    InitMusic();
    SetMusicIfChanged(kMusicStage);
    s.stageFrame = 0;
    if (second) SetClearColor(0, 0, 0);
    else SetClearColor(0x10, 0x42, 0x86);
    // Rail and variants are filled in before the tasks below are created, because those read them:
    // the sky picks its models by skyVariant.
    s.railPoints = second ? NimbrelRailB : NimbrelRailA;
    s.railPointCount = second ? kNimbrelRailB : kNimbrelRailA;
    s.aircraftVariant = second ? 1 : 0;
    s.skyVariant = second ? 1 : 0;
    NimbrelSetCameraLag(0);
    SetStageCameraMode(kRailCameraMode, 0);
    CreateNimbrelFighters();
    CreateTask(kTaskWork, 2, NimbrelSkyTask);
    CreateTask(kTaskWork, 5, NimbrelCloudSpawner);
    CreateTask(kTaskWork, 6, NimbrelHudTask);
    CreateTask(kTaskWork, 5, NimbrelFlagshipMain);
    // Counting starts on the next run, so stageFrame is still 0 when flying begins.
    t->work->mode = NimbrelMode::Flying;
}

void ShowResult(TaskWork* tw) {
    CreateStageResultTask();
    tw->mode = NimbrelMode::ResultShown;
}

} // namespace

// True during the change countdown too, so in the second flight it turns false again once the
// second form starts. Being shot down does not count as over.
int32_t IsNimbrelStageOver() {
    const int32_t m = NimbrelStage.stageMode;
    return m == NimbrelMode::ResultShown || m == NimbrelMode::ClearCountdown || m == NimbrelMode::ChangeCountdown;
}

// The lag is how many rail points the camera trails the stage, the lead how many points ahead it
// looks. Values other than 0 and 1 leave both as they are.
void NimbrelSetCameraLag(int32_t which) {
    if (which == 0) {
        NimbrelStage.cameraLag = 10;
        NimbrelStage.cameraLead = 10;
    } else if (which == 1) {
        NimbrelStage.cameraLag = 10;
        NimbrelStage.cameraLead = 5;
    }
}

void SetNimbrelFog() {
    int32_t level = GetClipLevelSetting();
    // The setting indexes a three-row table, so anything outside it falls back to row 0.
    if (level < 0 || level > 2) level = 0;
    CurrentStageFog = kStageFog[level];
    FogEmulationRangeB[0] = kSkyFogRange[0];
    // The sky's far end becomes -70000 - 1000 = -71000, well beyond the stage's -40000. Range B is
    // used for the backdrop and range A for the rest.
    FogEmulationRangeB[1] = kSkyFogRange[1] - 1000.0f;
    FogEmulationRangeA[0] = kStageFogRange[0];
    FogEmulationRangeA[1] = kStageFogRange[1];
    StageColourScale[0] = StageColourScale[1] = StageColourScale[2] = kSkyScale;
}

// Never reads outside the rail: a bad index gives the first point, and a missing rail gives the
// zero vector.
Vec3 NimbrelRailPoint(int32_t index) {
    const NimbrelStageState& s = NimbrelStage;
    if (s.railPoints == nullptr || s.railPointCount <= 0) return {};
    if (index < 0 || index >= s.railPointCount) index = 0;
    return s.railPoints[index];
}

// Angles come back as 0..65535 for a full turn, with yaw measured from +z towards +x. For d = (1,
// 0, 0) ry is 16384; for (0, 1, 1) rx is -8192, masked to 57344.
void NimbrelAnglesToward(Vec3 d, int32_t* rx, int32_t* ry) {
    const float horizontal = std::sqrt(d.x * d.x + d.z * d.z);
    *ry = static_cast<int32_t>(std::lround(std::atan2(d.x, d.z) * 65536.0f / 6.2831853f)) & 0xFFFF;
    *rx = static_cast<int32_t>(std::lround(std::atan2(-d.y, horizontal) * 65536.0f / 6.2831853f)) & 0xFFFF;
}

// Takes the heading from the chord between this point and the one two further on. Past the end the
// far point becomes the first of the rail.
void NimbrelRailRotation(int32_t index, int32_t* rx, int32_t* ry) {
    int32_t ahead = index + 2;
    if (ahead >= NimbrelStage.railPointCount) ahead = 0;
    const Vec3 a = NimbrelRailPoint(index), b = NimbrelRailPoint(ahead);
    NimbrelAnglesToward({b.x - a.x, b.y - a.y, b.z - a.z}, rx, ry);
}

// Works on a local matrix, so the current drawing matrix is left untouched.
Vec3 NimbrelTurn(Vec3 v, int32_t rx, int32_t ry, int32_t rz) {
    Matrix m;
    kvLoadIdentity(&m);
    kvRotateY(&m, ry);
    kvRotateX(&m, rx);
    kvRotateZ(&m, rz);
    Vec3 out;
    kvTransformVector(&m, &v, &out);
    return out;
}

// ---- level 36 ----

void NimbrelLevelTask(Task* t) {
    TaskWork* tw = t->work;
    NimbrelStageState& s = NimbrelStage;
    SetCameraFlag4(0);
    switch (tw->mode) {
    case NimbrelMode::Start:
        StartNimbrelLevel(t, false);
        break;
    case NimbrelMode::Flying:
        // The cues compare for equality before the increment, so each fires once; writing
        // stageFrame elsewhere could skip or repeat them.
        if (s.stageFrame == 8440) {
            StartNimbrelOrbitCamera(PlayerTaskWorks[0], 5.0f, 30.0f, 240);
            SetStageCameraMode(kOrbitCameraMode, 0);
            PlayVoice(491);
        }
        if (s.stageFrame == (SpeechLanguage == 0 ? 8500 : 8520)) PlayVoice(492);
        ++s.stageFrame;
        // Tested before energy, so reaching this frame with none left still clears the stage.
        if (s.stageFrame == s.railPointCount - 100) {
            CreateTask(kTaskWork, 1, NimbrelClearSequence);
            DisablePause();
            PlayVoice(187);
            Countdown(tw) = kClearCountdown;
            tw->mode = NimbrelMode::ClearCountdown;
        } else if (s.energy <= 0.0f) {
            tw->mode = NimbrelMode::ShotDown;
        }
        break;
    case NimbrelMode::ClearCountdown:
        DisablePause();
        // Set to 900 on entry, it shows the result on the 900th run.
        if (--Countdown(tw) == 0) ShowResult(tw);
        break;
    case NimbrelMode::ResultShown:
        DisablePause();
        break;
    case NimbrelMode::ShotDown:
        ++s.stageFrame;
        // The rail keeps moving after the defeat until frame 5500; if that is already past, the
        // next run goes idle.
        if (s.stageFrame > 5499) tw->mode = NimbrelMode::Idle;
        break;
    case NimbrelMode::End:
        // Returns at once, so tw is not read again for the shared copy below.
        DestroyTask(t);
        return;
    default:
        break;
    }
    // Copied after the switch, so a mode change is visible to the other tasks as soon as this run
    // ends.
    s.stageMode = tw->mode;
}

// ---- level 37 ----

void NimbrelLevel37Task(Task* t) {
    TaskWork* tw = t->work;
    NimbrelStageState& s = NimbrelStage;
    SetCameraFlag4(0);
    switch (tw->mode) {
    case NimbrelMode::Start:
        StartNimbrelLevel(t, true);
        break;
    case NimbrelMode::Flying:
        switch (s.stageFrame) {
        case 5000: PlayVoice(765); break;
        case 5190: PlayVoice(766); break;
        case 5300: PlayVoice(767); break;
        case 5480: PlayVoice(2025); break;
        default: break;
        }
        ++s.stageFrame;
        // True when the counter reaches 5500, and tested ahead of energy, so the change wins if
        // both happen on one frame.
        if (s.stageFrame > kChangeFrame - 1) {
            CreateTask(kTaskWork, 1, NimbrelChangeSequence);
            Countdown(tw) = kChangeCountdown;
            tw->mode = NimbrelMode::ChangeCountdown;
        } else if (s.energy <= 0.0f) {
            tw->mode = NimbrelMode::Idle;
        }
        break;
    case NimbrelMode::ChangeCountdown:
        DisablePause();
        // stageFrame stands still during these 700 runs, which holds the rail position under the
        // sequence.
        if (--Countdown(tw) == 0) tw->mode = NimbrelMode::Change;
        break;
    case NimbrelMode::Change:
        SetCameraPerspective(kPerspectiveWide);
        // Shortens the lead from 10 points to 5, which the rail's end test in the next mode relies
        // on.
        NimbrelSetCameraLag(1);
        s.stageFrame = kChangeFrame;
        s.aircraftVariant = 2;
        EnablePause();
        tw->mode = NimbrelMode::SecondForm;
        break;
    case NimbrelMode::SecondForm:
        SetCameraPerspective(kPerspectiveWide);
        ++s.stageFrame;
        // With a lead of 5, one frame less looks at the last point, count - 1. Here the lead would
        // pass the end and fall back to point 0, so the rail is swapped at this moment.
        if (s.stageFrame == s.railPointCount - 5) {
            s.railPoints = NimbrelBossRail;
            s.railPointCount = kNimbrelBossRail;
            s.stageFrame = 15;
            s.flagshipFlag = 1;
            NimbrelSetCameraLag(0);
            tw->mode = NimbrelMode::FlagshipFight;
        } else if (s.energy <= 0.0f) {
            tw->mode = NimbrelMode::Idle;
        }
        break;
    case NimbrelMode::FlagshipFight:
        SetCameraPerspective(kPerspectiveFight);
        // Pinned on each run: with lag and lead of 10, the rail camera stays at point 5 of the
        // boss rail and looks towards point 25.
        s.stageFrame = 15;
        // The flag was set to 1 when the fight began; -1 ends it and brings up the result.
        if (s.flagshipFlag == -1) {
            CreateStageResultTask();
            // The chase camera's target and distances (SetCameraChaseParams):
            // it closes in on the aircraft and turns a quarter round it.
            if (PlayerTaskWorks[0]) StartCameraSpinAroundTask(PlayerTaskWorks[0], 5.0f, 50.0f, kChaseCameraFrames);
            SetStageCameraMode(kChaseCameraMode, 0);
            tw->mode = NimbrelMode::ResultShown;
        }
        break;
    case NimbrelMode::ResultShown:
        DisablePause();
        break;
    case NimbrelMode::End:
        DestroyTask(t);
        return;
    default:
        break;
    }
    s.stageMode = tw->mode;
}

// ---- cameras ----

void NimbrelRailCamera(CameraModeParams*) {
    const NimbrelStageState& s = NimbrelStage;
    int32_t lead = s.stageFrame + s.cameraLead;
    if (lead >= s.railPointCount) lead = 0;
    int32_t lag = s.stageFrame - s.cameraLag;
    if (lag < 0 || lag >= s.railPointCount) lag = 0;
    // Half the aircraft's own offset, turned into its axes and then by the swings and bank, so the
    // view follows the player's movement only partly.
    Vec3 offset = {s.flyingOffset.x * 0.5f, s.flyingOffset.y * 0.5f, s.flyingOffset.z * 0.5f};
    if (const TaskWork* p = PlayerTaskWorks[0]) offset = NimbrelTurn(offset, p->rotation.x, p->rotation.y, p->rotation.z);
    offset = NimbrelTurn(offset, s.pitchSwing, s.yawSwing, s.bank);
    const Vec3 a = NimbrelRailPoint(lead);
    CameraData.target = {a.x + offset.x, a.y + offset.y, a.z + offset.z};
    // The offset goes to the target alone; the camera itself stays on the rail.
    CameraData.position = NimbrelRailPoint(lag);
    CameraData.distance = 80.0f;
    CameraData.angleX = 0;
    CameraData.angleY = 0;
    CameraData.angleZ = s.cameraRoll;
}

void StartNimbrelOrbitCamera(TaskWork* subject, float height, float distance, int32_t frames) {
    // Clearing the whole state also resets phase and turned, so an orbit can be started again at
    // any time.
    Orbit = {};
    Orbit.subject = subject;
    Orbit.height = height;
    Orbit.target = distance;
    Orbit.distance = 4.0f * distance;
    // Negative for a positive distance: 30 starts at 120 and closes by 0.75 a frame, arriving
    // after 120 frames.
    Orbit.step = (distance - 4.0f * distance) / 120.0f;
    // The frame count covers only the half turn, not the approach. For 240 the step is 136, and
    // rounding down makes the turn take 241 frames. A count of zero or less turns in one step.
    Orbit.yawStep = frames > 0 ? 32768 / frames : 32768;
    // Half a turn from the subject's heading, which puts the camera on its far side; without a
    // subject the heading counts as 0.
    Orbit.yaw = subject ? (subject->rotation.y + 0x8000) & 0xFFFF : 0x8000;
    if (subject) CameraData.target = {subject->position.x, subject->position.y + height, subject->position.z};
    CameraData.angleX = 0;
    CameraData.angleZ = 0;
    CameraData.angleY = Orbit.yaw;
}

void NimbrelOrbitCamera(CameraModeParams*) {
    // The target is read afresh each frame, so the orbit travels with a moving subject. Without
    // one, it circles the last target set.
    if (Orbit.subject) {
        const Vec3 p = Orbit.subject->position;
        CameraData.target = {p.x, p.y + Orbit.height, p.z};
    }
    if (Orbit.phase == 0) {
        Orbit.distance += Orbit.step;
        // Clamps to the exact target, so rounding in the steps cannot leave the camera too close.
        if (Orbit.distance <= Orbit.target) {
            Orbit.distance = Orbit.target;
            Orbit.phase = 1;
        }
    } else if (Orbit.phase == 1) {
        Orbit.yaw = (Orbit.yaw + Orbit.yawStep) & 0xFFFF;
        Orbit.turned += Orbit.yawStep;
        // turned adds up separately because yaw is masked and may wrap in the middle of the turn.
        if (Orbit.turned > 0x7FFF) {
            Orbit.phase = 2;
            Orbit.done = 1;
        }
    }
    CameraData.angleY = Orbit.yaw;
    // The position is derived last, from this frame's target, distance and yaw, so all three
    // agree.
    const Vec3 along = NimbrelTurn({0.0f, 0.0f, Orbit.distance}, CameraData.angleX, Orbit.yaw, 0);
    CameraData.position = {CameraData.target.x + along.x, CameraData.target.y + along.y,
                           CameraData.target.z + along.z};
    CameraData.distance = Orbit.distance;
}
