// The director of the final fight: it owns the body, moves it between the
// city's three arena positions, runs the scripted shots and the screen fades,
// takes 2 hit points for each ride that strikes home and, after the third,
// raises the boss again for a second phase.
#include <cmath>

#include "bosses/common/boss_actions.h"
#include "bosses/common/boss_helpers.h"
#include "bosses/common/life_gauge.h"
#include "bosses/murko/final/perfect_murko.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/stage_lights.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "platform/kv/matrix_stack.h"
#include "enemies/misc/boss_title.h"
#include "frontend/hud/counters.h"
#include "objects/common/object_helpers.h"
#include "platform/sound/music.h"
#include "player/camera/camera.h"
#include "player/land/land_table.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

// A mode machine carries the whole fight: each pass PerfectMurkoExec runs the step of one mode,
// then the child tasks with the body among them, then the running fade. PerfectMurkoFight is the
// state the parts share. The shot camera raises shot.done and the fade counts framesLeft down, and
// the director's modes poll these to know when to move on. The ride code changes the mode too,
// through SetDirectorMode, so a mode can alter between two passes of the director. Control is
// taken at the start of a scripted stretch and given back in kDirHandOver, after
// PerfectMurkoShotEnd.
PerfectMurkoFightState PerfectMurkoFight;

// Facing counts 65536 units to a turn, measured as PerfectMurkoAngle does: 16384 looks along +z,
// -16384 along -z and 0 along +x. The knock-back velocity of each row points the same way as its
// facing (7 along +z, -z and +x), so change the two together. The last two numbers are the first
// and last street point of the arena, both included.
const PerfectMurkoArenaRow PerfectMurkoArena[3] = {
    {{94.51f, 0.0f, -9194.29f}, 16384, {-16.0f, 444.0f, -667.0f}, {405.0f, 30.0f, -8828.0f}, {0.0f, 0.0f, 7.0f}, 0, 3},
    {{4714.13f, 0.0f, -3487.91f}, -16384, {837.0f, 444.0f, -8733.0f}, {5005.0f, 30.0f, -3650.0f}, {0.0f, 0.0f, -7.0f}, 4, 7},
    {{49.12f, 0.0f, 0.85f}, 0, {4786.0f, 437.0f, -3427.0f}, {330.0f, 480.0f, 250.0f}, {7.0f, 0.0f, 0.0f}, 8, 11},
};

// The two heights are added to the boss's position to give the point looked at, so here the gaze
// climbs from 205 to 350 above him while the camera travels for 480 passes.
const PerfectMurkoShot PerfectMurkoOpeningShot = {{-244, 435, -8213}, {289, 585, -8363}, 205, 350, 480};
// Indexed by arenaIndex. Besides the move to a new arena, the knock-back and the start of the
// second phase use these rows too.
const PerfectMurkoShot PerfectMurkoRepositionShots[3] = {
    {{811, 45, -9220}, {213, 240, -8219}, 0, 440, 360},
    {{4504, 60, -4316}, {5026, 610, -4479}, 300, 190, 360},
    {{591, 70, -307}, {994, 540, -86}, 195, 375, 360},
};
// Each arena has a pair: a short first shot of 60 passes from a fixed point, then one of 300
// passes. In the third arena the first shot's camera stands still but its gaze still rises from 0
// to 500, about 8.3 units a pass.
const PerfectMurkoShot PerfectMurkoHitShots[3][2] = {
    {{{82, 455, -8329}, {82, 455, -8329}, 530, 530, 60}, {{317, 125, -8319}, {317, 125, -8319}, 570, 570, 300}},
    {{{4668, 545, -4171}, {4668, 545, -4171}, 405, 405, 60}, {{5496, 430, -4109}, {4609, 90, -4589}, 330, 365, 300}},
    {{{882, 490, -33}, {882, 490, -33}, 0, 500, 60}, {{1060, 645, 240}, {1194, 115, -334}, 430, 200, 300}},
};

namespace {

constexpr int32_t kProjection = 18204;
// A way out for PerfectMurkoShotEnd: if the camera never reports its shot done, the fight goes on
// when the counter reaches 901.
constexpr int kShotWaitLimit = 900;
constexpr float kFadeDepth = 22047.9f;
constexpr float kHitPull = 15.0f, kHitReach = 50.0f;
constexpr uint8_t kHitPose = 24;
constexpr const char* kTraceName = "perfect murko";

// Goes round the three arenas, 0 to 1 to 2 and back to 0.
int8_t NextIndex(int8_t i) { return static_cast<int8_t>(i >= 2 ? 0 : i + 1); }

PerfectMurkoBodyRecord* Body() { return CurrentPerfectMurkoBody(); }
// With no body this reads 0, which the mode steps treat the same as a beaten boss.
float HitPoints() { return Body() != nullptr ? Body()->hitPoints : 0.0f; }

// The two halves of this are undone in different places: PerfectMurkoShotEnd restarts the timer,
// and kDirHandOver gives the input back some passes later.
void TakeControl() {
    StopStageTimer();
    ClearPlayerInputFlag(0);
}

// Clears what an earlier fight may have left in the shared state. The order counts: the body must
// exist and arenaIndex must be 0 before PlaceBossAtPosition, which reads both.
void SetUpDirector(Task* task) {
    PerfectMurkoFightState& f = PerfectMurkoFight;
    task->display = DrawScreenFade;
    task->destructor = PerfectMurkoDirectorEnd;
    f.director = task;
    f.attackChoice = 1;
    f.bodyIdleAllowed = 1;
    f.gaugeMade = 0;
    // This also clears the hold, which would otherwise make StartScreenFade refuse new fades.
    f.fade = {};
    f.shot = {};
    PerfectMurkoFightOver = 0;
    // As a child of the director the body gets its pass from RunChildTasks in PerfectMurkoExec,
    // after the director's own step.
    f.body = CreateChildTask(kBodyTaskFlags, PerfectMurkoBodyExec, task);
    f.arenaIndex = 0;
    if (PlayerTaskWorks[0] != nullptr) SetStartPosition(PlayerTaskWorks[0]);
    LandGroupMask = 0xFFFFFFFFu;
    PlaceBossAtPosition();
    static const Vec3 kEventView{0.0f, 400.0f, 0.0f}, kEventTarget{0.0f, 15.0f, 30.0f};
    static const float kFixedStep[3] = {30.0f, 20.0f, 0.0f};
    SetCameraEventView(&kEventView, &kEventTarget);
    SetCameraFixedView(nullptr, nullptr, kFixedStep);
    SetCameraPerspective(kProjection);
    PerfectMurkoSecondPhase = 0;
    ResetRings();
    // PerfectMurkoRingDrain takes one ring for each 60 passes of fighting, so 50 rings last 3000
    // passes unless he finds more.
    AddRings(50);
    ResetStageTimer();
    // The timer stays stopped through the title and the opening shot, until PerfectMurkoShotEnd
    // starts it.
    StopStageTimer();
    SetDirectorMode(task->work, kDirTitle);
}

// The second phase's set-up in the black: the phase's lights, the breath of
// the second phase and its music.
void StartSecondPhase() {
    DestroyMusicTask();
    LoadStageLightsKeep(Level::PerfectMurko, 1);
    // The list still holds the first phase's breath, loaded by CreatePerfectMurko, so it is
    // released before the new pack goes into the same list.
    ReleaseTexlistSafe(&PerfectMurkoBreathTexlist);
    LoadPvm("MURKO7_0BREATH2ND", &PerfectMurkoBreathTexlist);
    CreateDelayedMusicTask(23, 60);
}

// Runs each pass of kDirHit and moves the player 15 units in a straight line toward the body's hit
// node, until he is near enough to count as striking it.
void PullPlayerToHitPoint(TaskWork* tw) {
    StartRumbleTimed(0, 0);
    TaskWork* player = PlayerTaskWorks[0];
    if (player == nullptr) return;
    Vec3 p{};
    kvGetTranslation(&PerfectMurkoBody.nodeMatrices[kHitNode], &p);
    const Vec3 d{p.x - player->position.x, p.y - player->position.y, p.z - player->position.z};
    const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Guards the division when he already stands exactly on the point.
    if (distance > 0.0f) {
        const float k = kHitPull / distance;
        player->position = {player->position.x + d.x * k, player->position.y + d.y * k, player->position.z + d.z * k};
    }
    // The distance is the one from before this pass's step. From 60 units he moves to 45 but stays
    // in the mode; the next pass measures 45, moves him to 30 and goes on to the damage.
    if (distance < kHitReach) {
        RequestPlayerAction(0, kHitPose);
        SetDirectorMode(tw, kDirDamage);
    }
}

// kDirDamage lasts a single pass, because the mode is changed at the end; staying in it would take
// 2 points again on each pass.
void TakeHit(TaskWork* tw) {
    PerfectMurkoFightState& f = PerfectMurkoFight;
    if (PerfectMurkoBodyRecord* b = Body()) b->hitPoints -= 2.0f;
    RequestBossAction(kActBurst);
    StartPerfectMurkoShot(&PerfectMurkoHitShots[f.arenaIndex][0]);
    // SecondHitShotDone frees the pointers it finds set here, so old ones from an earlier hit must
    // not remain.
    f.defeat[0] = f.defeat[1] = f.defeat[2] = nullptr;
    TakeControl();
    SetDirectorMode(tw, kDirHitShot);
}

// Waits for the first hit shot, then starts the second. The hit points were already lowered by
// TakeHit, so the test below sees the result of this hit.
void HitShotDone(Task* task) {
    PerfectMurkoFightState& f = PerfectMurkoFight;
    TaskWork* tw = task->work;
    if (!f.shot.done) return;
    StartPerfectMurkoShot(&PerfectMurkoHitShots[f.arenaIndex][1]);
    RequestBossAction(kActBurst);
    SetDirectorMode(tw, kDirHitShotEnd);
    // The defeat effects belong to the last hit of the second phase alone; the end of the first
    // phase goes on without them.
    if (HitPoints() <= 0.0f && PerfectMurkoSecondPhase && f.body != nullptr) {
        static const TaskFunc kDefeat[3] = {DefeatEffectAInit, DefeatEffectBInit, DefeatEffectCInit};
        for (int i = 0; i < 3; ++i) {
            f.defeat[i] = CreateChildTask(kTaskWork, kDefeat[i], task);
            if (f.defeat[i] != nullptr) f.defeat[i]->work->position = f.body->work->position;
        }
    }
}

// Decides what follows a hit once the second shot is over: the black change of phase, the white
// ending, or the next arena if he still has hit points.
void SecondHitShotDone(TaskWork* tw) {
    PerfectMurkoFightState& f = PerfectMurkoFight;
    if (!f.shot.done) return;
    for (int i = 0; i < 2; ++i) {
        if (f.defeat[i] != nullptr) FreeTask(f.defeat[i]);
        f.defeat[i] = nullptr;
    }
    if (HitPoints() <= 0.0f) {
        if (!PerfectMurkoSecondPhase) {
            // PhaseWait counts its passes in this word and expects to start from zero.
            tw->workWordA = 0;
            StartScreenFade(0, 255, 0, 120, 0);
            SetDirectorMode(tw, kDirPhaseBlack);
        } else {
            SetDirectorMode(tw, kDirWhiteFade);
        }
        return;
    }
    RequestBossAction(kActRise);
    f.arenaIndex = NextIndex(f.arenaIndex);
    SetDirectorMode(tw, kDirReposition);
}

void PhaseChange(TaskWork* tw) {
    PerfectMurkoFightState& f = PerfectMurkoFight;
    // The test is for 2 and not for 0 because DrawScreenFade draws nothing once framesLeft is 0.
    // Seeing 1 here, the step starts the next fade in the same pass, so the black cover has no gap
    // through which the move of boss and player would show.
    if (f.fade.framesLeft >= 2) return;
    PerfectMurkoSecondPhase = 1;
    f.arenaIndex = NextIndex(f.arenaIndex);
    LandGroupMask = 0xFFFFFFFFu;
    PlaceBossAtPosition();
    PlacePlayerAtArenaStart();
    StartSecondPhase();
    StartPerfectMurkoShot(&PerfectMurkoRepositionShots[f.arenaIndex]);
    // Must come after StartPerfectMurkoShot, which clears the flag. While frozen the progress
    // stays 0, so the camera holds the shot's first view and takes the boss's position afresh each
    // pass.
    f.shot.frozen = 1;
    // From 255 to 255 the step is 0: this fade is a timer that keeps the screen covered for 120
    // frames.
    StartScreenFade(255, 255, 0, 120, 0);
    SetDirectorMode(tw, kDirPhaseHold);
}

// Holds the player at his start while the black clears, and on the 181st pass refills the boss and
// lets the shot run.
void PhaseWait(Task* task) {
    PerfectMurkoFightState& f = PerfectMurkoFight;
    TaskWork* tw = task->work;
    PlacePlayerAtArenaStart();
    if (++tw->workWordA <= 180) return;
    // At 2 points a hit, 6 gives the second phase three hits: 6, 4, 2, 0.
    if (PerfectMurkoBodyRecord* b = Body()) b->hitPoints = 6.0f;
    // One gauge for the second phase: its opening shot does not make another.
    CreateBossLifeGaugeChild(0, 0, 6, task);
    f.gaugeMade = 1;
    RequestBossAction(kActRise);
    f.shot.frozen = 0;
    TakeControl();
    SetDirectorMode(tw, kDirSecondOpening);
    // The fence stays off until he has come within its radius of the new position; left armed, it
    // would pull him there at once.
    f.fenceArmed = 0;
}

// One pass of free play. The drain stops when the boss has no hit points left, so the player does
// not lose rings to a beaten boss.
void FightStep() {
    PerfectMurkoFightState& f = PerfectMurkoFight;
    if (f.attackChoice) PerfectMurkoChooseAttack();
    KeepPlayerNearBoss();
    if (HitPoints() > 0.0f) PerfectMurkoRingDrain();
}

// Modes 16 to 22: the ends of the two phases.
void EndStep(Task* task) {
    TaskWork* tw = task->work;
    PerfectMurkoFadeState& fade = PerfectMurkoFight.fade;
    switch (tw->mode) {
    case kDirWhiteFade:
        StartScreenFade(0, 255, 255, 120, 0);
        SetDirectorMode(tw, kDirWhiteBack);
        break;
    case kDirWhiteBack:
        if (fade.framesLeft >= 2) break;
        DestroyMusicTask();
        LoadStageLightsKeep(Level::PerfectMurko, 0);
        // The camera is handed back while the screen is still white, so the jump from the scripted
        // view is covered.
        RestoreCameraOverride();
        StartScreenFade(255, 0, 255, 120, 0);
        SetDirectorMode(tw, kDirClear);
        break;
    case kDirClear:
        if (fade.framesLeft > 1) break;
        StageClear();
        // The floor task reads this flag and stops sinking, so the player cannot be lost after he
        // has won.
        PerfectMurkoFightOver = 1;
        FreeTask(task);
        break;
    case kDirPhaseBlack: PhaseChange(tw); break;
    case kDirPhaseHold:
        PlacePlayerAtArenaStart();
        if (fade.framesLeft < 2) {
            StartScreenFade(255, 0, 0, 120, 0);
            SetDirectorMode(tw, kDirPhaseWait);
        }
        break;
    case kDirPhaseWait: PhaseWait(task); break;
    default: break;
    }
}

// Returns false only when the director has freed itself; the caller must then leave the task
// alone.
bool DirectorStep(Task* task) {
    PerfectMurkoFightState& f = PerfectMurkoFight;
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kDirSetUp: SetUpDirector(task); break;
    case kDirTitle:
        CreateBossTitle("Perfect Murko", -1, 240, 120);
        TakeControl();
        StartPerfectMurkoShot(&PerfectMurkoOpeningShot);
        DirectorCounter(tw) = 0;
        CreateChildTask(kTaskWork, PerfectMurkoHintTask, task);
        f.fenceArmed = 0;
        SetDirectorMode(tw, kDirOpening);
        break;
    case kDirReposition:
        TakeControl();
        LandGroupMask = 0xFFFFFFFFu;
        PlaceBossAtPosition();
        StartPerfectMurkoShot(&PerfectMurkoRepositionShots[f.arenaIndex]);
        DirectorCounter(tw) = 0;
        f.fenceArmed = 0;
        SetDirectorMode(tw, kDirRise);
        break;
    case kDirRise:
        RequestBossAction(kActRise);
        SetDirectorMode(tw, kDirShotEnd);
        break;
    case kDirOpening:
        // The counter is read before PerfectMurkoShotEnd adds to it, so the value 120 is met on
        // the 121st pass of the mode.
        if (DirectorCounter(tw) == 120 || DirectorCounter(tw) == 480) RequestBossAction(kActRoar);
        PerfectMurkoShotEnd(task);
        break;
    case kDirSecondOpening:
        if (DirectorCounter(tw) == 480) RequestBossAction(kActRoar);
        PerfectMurkoShotEnd(task);
        break;
    case kDirShotEnd: PerfectMurkoShotEnd(task); break;
    case kDirHandOver:
        // PerfectMurkoShotEnd left the counter at 0 and the present hold on. The hold is lifted
        // from the second pass, and input and pause come back on the eleventh.
        if (++DirectorCounter(tw) >= 2) SetPresentHold(0);
        if (DirectorCounter(tw) > 10) {
            SetPlayerInputFlag(0);
            EnablePause();
            SetDirectorMode(tw, kDirFight);
        }
        break;
    case kDirFight: FightStep(); break;
    case kDirRiding:
        // FightStep does not run in this mode, so attacks, fence and drain all rest during a ride.
        // Disarming the fence here keeps it off afterwards until he is near the boss again.
        f.fenceArmed = 0;
        StartRumbleTimed(0, 0);
        break;
    case kDirHit: PullPlayerToHitPoint(tw); break;
    case kDirKnockedBack:
        // Waits until he has come down below 20 units before control is taken and the boss sinks.
        if (PlayerTaskWorks[0] != nullptr && PlayerTaskWorks[0]->position.y < 20.0f) {
            StartPerfectMurkoShot(&PerfectMurkoRepositionShots[f.arenaIndex]);
            RequestBossAction(kActSink);
            TakeControl();
            SetDirectorMode(tw, kDirSinking);
        }
        break;
    case kDirSinking:
        // The arena changes only once the body is submerged; its own mode is watched for that.
        if (f.body != nullptr && f.body->work->mode == kActSubmerged) {
            f.arenaIndex = NextIndex(f.arenaIndex);
            SetDirectorMode(tw, kDirReposition);
        }
        break;
    case kDirDamage: TakeHit(tw); break;
    case kDirHitShot: HitShotDone(task); break;
    case kDirHitShotEnd: SecondHitShotDone(tw); break;
    case kDirClear:
        // The same test as in EndStep, made here first so that false is returned exactly when
        // EndStep frees the task.
        if (PerfectMurkoFight.fade.framesLeft > 1) break;
        EndStep(task);
        return false; // the director is gone
    default: EndStep(task); break;
    }
    return true;
}

} // namespace

// The two counters are separate 16-bit halves, so resetting the mode's count does not disturb the
// ring drain.
uint16_t& DirectorCounter(TaskWork* tw) { return tw->workHalvesA[0]; }
uint16_t& DirectorDrainCounter(TaskWork* tw) { return tw->workHalvesA[1]; }

// Setting the mode it already has does nothing, so the trace gets one entry for each real change.
void SetDirectorMode(TaskWork* tw, int8_t mode) {
    if (tw->mode == mode) return;
    tw->mode = mode;
    TraceBossState(kTraceName, mode, HitPoints());
}

void PerfectMurkoExec(Task* task) {
    SetCameraPerspective(kProjection);
    if (!DirectorStep(task)) return;
    RunChildTasks(task);
    PerfectMurkoFadeState& fade = PerfectMurkoFight.fade;
    // The hold runs down on its own, even after the fade it came with has ended.
    if (fade.hold > 0) --fade.hold;
    if (fade.framesLeft > 0) {
        --fade.framesLeft;
        // The alpha is stepped before drawing. A fade of 120 frames is drawn here 119 times, since
        // the last pass brings framesLeft to 0 and DrawScreenFade then returns.
        fade.alpha += fade.step;
        DrawScreenFade(task);
    }
}

// Shared by all the modes that wait for a shot before play. The player is put at his start before
// the camera is released, so the stage camera begins from the right place.
void PerfectMurkoShotEnd(Task* task) {
    PerfectMurkoFightState& f = PerfectMurkoFight;
    TaskWork* tw = task->work;
    ++DirectorCounter(tw);
    if (!f.shot.done && DirectorCounter(tw) <= kShotWaitLimit) return;
    PlacePlayerAtArenaStart();
    RestoreCameraOverride();
    SetStageCameraMode(54, 20);
    StartStageTimer();
    // The mode is still the waiting one here, so this must stay above SetDirectorMode. A gauge is
    // made after the opening, and after the second opening only if PhaseWait has not made one;
    // moving to another arena makes none.
    if (tw->mode == kDirOpening || (tw->mode == kDirSecondOpening && !f.gaugeMade)) {
        CreateBossLifeGaugeChild(0, 0, 6, task);
    }
    f.gaugeMade = 0;
    DirectorCounter(tw) = 0;
    SetDirectorMode(tw, kDirHandOver);
    SetPresentHold(1);
}

void PerfectMurkoDirectorEnd(Task* task) {
    PerfectMurkoFightState& f = PerfectMurkoFight;
    if (f.body != nullptr) FreeTask(f.body);
    f.body = nullptr;
    // Clears the pointer only if it is still this task, so that a director made since is not lost.
    // The ride code takes a null director as no fight.
    if (f.director == task) f.director = nullptr;
}

// Also writes the shared facing, which PerfectMurkoFrontDistance compares with the player's
// bearing. A null task or an index outside 0 to 2 changes nothing.
void PlaceTaskAtBossPosition(Task* task, int index) {
    if (task == nullptr || task->work == nullptr || index < 0 || index > 2) return;
    task->work->position = PerfectMurkoArena[index].boss;
    task->work->rotation.y = PerfectMurkoArena[index].facing;
    PerfectMurkoFight.facing = PerfectMurkoArena[index].facing;
}

void PlaceBossAtPosition() { PlaceTaskAtBossPosition(PerfectMurkoFight.body, PerfectMurkoFight.arenaIndex); }

void PlacePlayerAtArenaStart() {
    if (TaskWork* p = PlayerTaskWorks[0]) p->position = PerfectMurkoArena[PerfectMurkoFight.arenaIndex].playerStart;
}

// A call is refused while an earlier fade's hold lasts or if frames is not positive, which also
// avoids a division by zero. The caller is not told, and the running fade goes on. From 0 to 255
// in 120 frames the step is 2.125.
void StartScreenFade(int32_t startAlpha, int32_t endAlpha, uint8_t grey, int32_t frames, uint16_t hold) {
    PerfectMurkoFadeState& fade = PerfectMurkoFight.fade;
    if (fade.hold >= 1 || frames <= 0) return;
    fade.grey = grey;
    fade.alpha = static_cast<float>(startAlpha);
    fade.step = static_cast<float>(endAlpha - startAlpha) / static_cast<float>(frames);
    fade.framesLeft = static_cast<int16_t>(frames);
    fade.hold = static_cast<int16_t>(hold);
}

void DrawScreenFade(Task*) {
    const PerfectMurkoFadeState& fade = PerfectMurkoFight.fade;
    if (LogicPassesLeft != 0 || fade.framesLeft <= 0) return;
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    // The mask keeps the low byte only, so the fade's ends must lie within 0 to 255; 256 would
    // come out as 0, fully clear.
    const uint32_t alpha = static_cast<uint32_t>(static_cast<int32_t>(fade.alpha)) & 0xFFu;
    // The multiplication copies the grey into the three colour bytes: 255 gives 0xFFFFFF, 0 gives
    // black.
    const uint32_t colour = alpha << 24 | static_cast<uint32_t>(fade.grey) * 0x010101u;
    LateDrawRect2D(0.0f, 0.0f, 640.0f * ScreenScaleX, 480.0f * ScreenScaleY, kFadeDepth, colour, 4);
}

// A progress of 0 tells the camera to set the shot up on its next pass. The done flag is cleared
// there and not here, so it keeps the last shot's value until the camera has run once.
void StartPerfectMurkoShot(const PerfectMurkoShot* shot) {
    PerfectMurkoShotState& s = PerfectMurkoFight.shot;
    s.shot = shot;
    s.progress = 0.0f;
    SetCameraModeFuncOverride(PerfectMurkoShotCamera, 0, 2);
    s.frozen = 0;
}

void PerfectMurkoShotCamera(CameraModeParams*) {
    PerfectMurkoShotState& s = PerfectMurkoFight.shot;
    if (s.shot == nullptr) return;
    const PerfectMurkoShot& r = *s.shot;
    if (s.progress == 0.0f) {
        s.done = 0;
        s.step = 1.0f / r.passes;
        // The boss's position is taken when the shot begins to move; if he moves later, the gaze
        // does not follow him.
        const Vec3 boss = CurrentBossWork != nullptr ? CurrentBossWork->position : Vec3{0.0f, 0.0f, 0.0f};
        s.target = {boss.x, boss.y + r.startHeight, boss.z};
        s.targetDelta = (r.endHeight - r.startHeight) * s.step;
        s.position = r.start;
        s.positionDelta = {(r.end.x - r.start.x) * s.step, (r.end.y - r.start.y) * s.step, (r.end.z - r.start.z) * s.step};
    }
    if (!s.frozen) {
        s.progress += s.step;
        // The pass that reaches 1 does not move the camera, so it rests about one step short of
        // the end point. Later passes come back to this branch and hold the same view until the
        // override is lifted.
        if (s.progress < 1.0f) {
            s.target.y += s.targetDelta;
            s.position = {s.position.x + s.positionDelta.x, s.position.y + s.positionDelta.y,
                          s.position.z + s.positionDelta.z};
        } else {
            s.done = 1;
            s.progress = 1.0f;
        }
    }
    CameraData.target = s.target;
    CameraData.position = s.position;
}
