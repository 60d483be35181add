// Stingrax itself: its task and record, the fight's states, hits, the hint
// on a retry, the camera feed, the pose and the drawing.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "bosses/common/boss_actions.h"
#include "bosses/common/life_gauge.h"
#include "bosses/machines/stingrax/stingrax.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_lights.h"
#include "core/flow/game_state.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/math/game_math.h"
#include "core/input/game_input.h"
#include "core/message/fonts.h"
#include "core/task.h"
#include "events/message_boxes.h"
#include "objects/common/hints.h"
#include "objects/ground_query.h"
#include "objects/small_work_block.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/player_effects.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

// Owns the machine's task: it builds the record, runs the fight's states and draws the result.
// StingraxExec advances the motion first, then RunStingraxState hands the pass to the attack cycle
// or the defeat, and the flame, shadow, collision, shake and sound follow from the new position.
// The states run from the intro through the fight and last hit to the defeat, stage clear and
// done. The record hangs on the task's small work and shares w.action between attack cycle and
// defeat, so the mode tells which numbering applies. The hint flags and camera preset are globals
// that outlive one machine.
uint8_t StingraxHintDone;
uint8_t StingraxHintActive;
// UpdateStingraxCamera multiplies the scale by 2.5 and 1.5 to get the camera's steps: preset A
// gives 10 and 6, B and C give 2.5 and 1.5, and D gives 250 and 150.
const StingraxCameraPreset kStingraxPresetA{4.0f, {0.0f, 10.0f, 40.0f}};
const StingraxCameraPreset kStingraxPresetB{1.0f, {0.0f, 40.0f, 100.0f}};
const StingraxCameraPreset kStingraxPresetC{1.0f, {0.0f, 10.0f, 40.0f}};
const StingraxCameraPreset kStingraxPresetD{100.0f, {0.0f, 10.0f, 40.0f}};
StingraxCameraPreset StingraxCameraRecord = kStingraxPresetD;

namespace {

constexpr Vec3 kStartPosition{832.0f, 185.0f, 1000.0f};
constexpr int8_t kStartHitPoints = 3;
constexpr uint32_t kGuardPasses = 60;
constexpr uint16_t kHintPasses = 5400;
constexpr int32_t kHintVoice = 1577;
constexpr float kFallHeight = 90.0f;
constexpr uint32_t kDiveFlag = 0x200;

// The seven spheres: 0-2 the hull and its wings, 3 the cockpit, 4 the tail,
// 5 and 6 the tail's fins.
const CollisionEntry kSpheres[kStingraxSpheres] = {
    {0, kShapeSphere, 0x77, 0x20, 0x400, {0.0f, 0.0f, 0.0f}, 22.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0x2C, 0x400, {28.0f, 0.0f, 0.0f}, 16.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0x2C, 0x400, {-28.0f, 0.0f, 0.0f}, 16.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0x26, 0x400, {0.0f, 0.0f, 0.0f}, 24.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0x2C, 0x400, {0.0f, 0.0f, -88.0f}, 24.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0x2C, 0x400, {28.0f, 4.0f, -58.0f}, 18.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0x2C, 0x400, {-28.0f, 4.0f, -58.0f}, 18.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
};
// Spheres switched on, a bit per sphere: none; cockpit and tail; the hull,
// wings, tail and fins.
constexpr uint8_t StingraxCollisionSets[3] = {0x00, 0x18, 0x77};

// One page per text language: Korean (EUC-KR), English, French, Spanish
// and German (Latin-1).
const HintPage kHintKorean[] = {{"\x07\xC1\xB6\xC1\xBE\xBC\xAE\xC0\xC7 \xC8\xA3\xB9\xF6 \xBA\xF1\xC7\xE0\xC3\xBC\xB0\xA1 \xBE\xE0\xC1\xA1\xC0\xCC\xBE\xDF!\n\xB1\xE2\xC3\xBC\xB0\xA1 \xB0\xA1\xB1\xEE\xC0\xCC \xBF\xC0\xB8\xE9 \xB0\xF8\xB0\xDD\xC7\xD8.", 250}, {nullptr, 0}};
const HintPage kHintEnglish[] = {{"\x07The hover vehicle in the cockpit is its weak point!\nAttack it when the machine comes close.", 250}, {nullptr, 0}};
const HintPage kHintFrench[] = {{"\x07Le v\xE9hicule volant du cockpit est son point faible !\nAttaque-le quand la machine s'approche.", 250}, {nullptr, 0}};
const HintPage kHintSpanish[] = {{"\x07\xA1" "El veh\xED" "culo flotante de la cabina es su punto d\xE9" "bil!\nAt\xE1" "calo cuando la m\xE1quina se acerque.", 250}, {nullptr, 0}};
const HintPage kHintGerman[] = {{"\x07" "Das Schwebefahrzeug im Cockpit ist sein Schwachpunkt!\nGreif es an, wenn die Maschine nahe kommt.", 250}, {nullptr, 0}};
const HintPage* const StingraxHintLists[5] = {kHintKorean, kHintEnglish, kHintFrench, kHintSpanish, kHintGerman};

TaskWork* Player() { return PlayerTaskWorks[0]; }

void ShowStingraxHintExec(Task* task) {
    // This task only counts down the hint's frames; freeing it runs EndStingraxHint, which lets
    // the machine's voices play again.
    if (--task->work->workIntA <= 0) FreeTask(task);
}
void EndStingraxHint(Task*) { StingraxHintActive = 0; }

void ShowStingraxHint() {
    Task* t = CreateTask(kTaskWork, 1, ShowStingraxHintExec);
    if (t != nullptr && t->work != nullptr) {
        t->work->workIntA = kHintEnglish[0].frames; // the same in every language
        t->destructor = EndStingraxHint;
    }
    StingraxHintActive = 1;
    // Language numbers above 4 fall back to the last list, so the index stays inside the table.
    ShowHintMessages(StingraxHintLists[std::min<uint32_t>(TextLanguage, 4)], kHintVoice);
}

void StartStingraxFight(Task* task) {
    // The machine cannot be hit until the intro camera has finished, because its spheres are
    // switched on only below.
    if (!BossIntroCameraDone) return;
    task->work->mode = kStingraxFight;
    SetStingraxCollisionSet(task->work, 1);
    CreateBossLifeGauge(0, 0, kStartHitPoints);
    SetCameraMode(53, 0);
    EnableControl();
}

void UpdateShake(StingraxWork& w) {
    if (w.shakePhase > 0) {
        // The phase jumps from 1 to its peak in two passes, then creeps down in steps of 728 and
        // returns to 0 on the 25th pass. At 0 the sine removes the wobble.
        w.shakePhase += w.shakePhase < 16384 ? 8193 : 728;
        if (w.shakePhase > 32768) w.shakePhase = 0;
    }
    w.wobblePhase += 4369;
    float wobble = kvSin(w.shakePhase) * kvSin(w.wobblePhase) * 2184.0f;
    // Tilts to the negative side are cut to 40 percent, so the shake leans mostly one way, up to
    // 12 degrees.
    if (wobble < 0.0f) wobble *= 0.4f;
    w.pitchWobble = static_cast<Angle>(wobble);
}

void StingraxEngineSound(Task* task) {
    TaskWork* tw = task->work;
    uint8_t& counter = StingraxEngineCounter(tw);
    ++counter;
    if (tw->mode == kStingraxDefeated || tw->mode == kStingraxDone) return;
    // The counter is a byte that wraps at 256, a multiple of 8, so the rhythm stays even.
    if (counter % 8 == 0) PlaySoundAtTask(457, nullptr, 0, 0, 120, tw);
}

void SetStingraxDiveFlag(TaskWork* tw, const StingraxWork& w) {
    CollisionInfo* info = tw->collision;
    if (info == nullptr || info->entries == nullptr) return;
    // The flag is set or cleared anew each pass, so it follows the action with no reset elsewhere.
    const bool diving = IsStingraxDiving(tw, w);
    for (int i = 0; i < kStingraxSpheres && i < info->entryCount; ++i) {
        if (diving) info->entries[i].flags |= kDiveFlag;
        else info->entries[i].flags &= ~kDiveFlag;
    }
}

void RunStingraxState(Task* task, StingraxWork& w) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kStingraxIntro:
        // Control is taken away before the start is tried, so that on the pass the fight begins
        // EnableControl has the last word.
        DisableControl();
        StartStingraxFight(task);
        break;
    case kStingraxFight:
        // The cycle runs before the hit is taken because RunStun needs the hit bit that
        // StingraxTakeHit clears.
        StingraxAttackCycle(task);
        StingraxTakeHit(task);
        UpdateStingraxHint(task);
        break;
    case kStingraxLastHit:
        // The machine finishes the swing or dive it is in. Only when the cycle is back at action 0
        // does the defeat begin, which also gives it 0 as its first mode.
        if (w.action != 0) StingraxAttackCycle(task);
        if (w.action == 0) tw->mode = kStingraxDefeated;
        break;
    case kStingraxDefeated:
        StingraxDefeat(task);
        // Here w.action is the defeat's own mode; the stage is cleared only once the player stands
        // on the ground.
        if (w.action == 5 && StingraxPlayerOnGround()) tw->mode = kStingraxClear;
        break;
    case kStingraxClear:
        StageClear();
        // Leaving this state at once makes StageClear run a single time, while the defeat goes on
        // in the done state.
        tw->mode = kStingraxDone;
        StingraxDefeat(task);
        break;
    default:
        StingraxDefeat(task);
        break;
    }
}

} // namespace

StingraxWork* StingraxWorkOf(const Task* task) { return SmallWorkRecord<StingraxWork>(task); }

// "Stingrax <what> at ...": a point of the fight, for scripted runs to aim.
void TraceStingraxPlace(const char* what, const Vec3& at) {
    char name[96];
    std::snprintf(name, sizeof name, "Stingrax %s", what);
    TraceBossPlace(name, at.x, at.y, at.z);
}

bool StingraxPlayerOnGround() {
    const TaskWork* p = Player();
    return p != nullptr && (p->flags & kPlayerGroundAny) != 0;
}

void PlayStingraxVoice(int32_t voice) {
    // The hint has a voice of its own, so the machine's lines are dropped, not delayed, while it
    // shows.
    if (!StingraxHintActive) PlayVoice(voice);
}

// The pilot plays his own action while the machine turns and in its defeat.
bool StingraxPilotMoves(uint16_t motion) {
    return motion == kStingraxTurnLeft || motion == kStingraxTurnRight || motion == kStingraxDefeatMotion;
}

// Only a request: w.motion.current is left alone here, so code that waits for a motion must test
// current.
void SetStingraxMotion(StingraxWork& w, uint16_t motion) { w.motion.requested = motion; }

bool IsStingraxDiving(const TaskWork* tw, const StingraxWork& w) {
    // Actions 12 to 17 cover the dive, crash, stun and rise. The mode is tested too because the
    // defeat uses w.action for its own numbers.
    return (tw->mode == kStingraxFight || tw->mode == kStingraxLastHit) && w.action >= 12;
}

void SetStingraxCollisionSet(TaskWork* tw, int set) {
    CollisionInfo* info = tw->collision;
    if (info == nullptr || info->entries == nullptr) return;
    const uint8_t on = StingraxCollisionSets[std::clamp(set, 0, 2)];
    // Bit i stands for sphere i: set 1, 0x18, enables spheres 3 and 4 and disables the rest. The
    // loop also stops at the entries really present.
    for (int i = 0; i < kStingraxSpheres && i < info->entryCount; ++i) {
        if (on & (1 << i)) info->entries[i].flags &= ~kEntryDisabled;
        else info->entries[i].flags |= kEntryDisabled;
    }
}

Task* CreateStingrax() {
    Task* task = CreateTask(kTaskMotionWork | kTaskWork | kTaskSmallWork, 1, StingraxExec);
    if (task == nullptr || task->work == nullptr) return nullptr;
    InitStingrax(task);
    // InitStingrax returns nothing, so a missing record is the sign that its allocation failed.
    if (StingraxWorkOf(task) == nullptr) {
        FreeTask(task);
        return nullptr;
    }
    return task;
}

void InitStingraxCollision(Task* task) {
    InitCollision(task, kSpheres, kStingraxSpheres, 2);
    // Every sphere stays off through the intro; StartStingraxFight switches set 1 on.
    SetStingraxCollisionSet(task->work, 0);
}

void PrepareStingraxCycle(StingraxWork& w) {
    w.cycleCounter = -1;
    w.action = 0;
}

void SetStingraxCameraPresetD() { StingraxCameraRecord = kStingraxPresetD; }

void UpdateStingraxShadow(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode != kStingraxDone) DrawDropShadow(tw, 16.0f);
}

void InitStingrax(Task* task) {
    TaskWork* tw = task->work;
    // The block is allocated as a motion control and used as a StingraxWork, so motion must remain
    // the first member.
    auto* w = reinterpret_cast<StingraxWork*>(AllocMotionControl(tw, sizeof(StingraxWork)));
    if (w == nullptr) return;
    // This comes before the setup below, because functions given only the task find the record
    // through it.
    SetSmallWorkRecord(task, w);
    CurrentBossWork = tw;
    CurrentBossMotionControl = &w->motion;
    tw->position = kStartPosition;
    tw->mode = kStingraxIntro;
    StingraxGuardTimer(tw) = 0;
    w->motion.requested = w->motion.current = kStingraxHoverMotion;
    // The table must be in place before UpdateMotionControl is called further down.
    w->motion.table = StingraxMotionTable;
    w->hitPoints = kStartHitPoints;
    w->burstLimit = 1;
    w->shakePhase = w->wobblePhase = w->pitchWobble = 0;
    w->broken = 0;
    w->engineFlag = 1;
    w->fallReported = 0;
    InitStingraxCollision(task);
    InitStingraxFlame(&w->flame);
    PrepareStingraxCycle(*w);
    tw->rotation.y = FacePlayerAngleFrom(tw->position);
    // The player is turned to where the machine's own x axis points.
    if (Player() != nullptr) PutPlayerYaw(Player(), PlayerYaw::AlongObjectX(ObjectYaw(tw->rotation.y)));
    tw->rotation.x = tw->rotation.z = 0;
    CreateStingraxLights(task);
    SetCameraChaseParams(tw, 25.0f, 55.0f, 180);
    SetCameraMode(52, 0);
    // The preset is a global and may still hold the one an earlier fight ended on.
    SetStingraxCameraPresetD();
    UpdateMotionControl(task, &w->motion);
    w->hintShown = 0;
    StingraxPassCount(tw) = 0;
    // StingraxHintDone is not cleared here, so a hint shown or a hit landed earlier still counts
    // for this machine.
    StingraxHintActive = 0;
    w->defeatTimer = 0;
    task->display = StingraxDisplay;
    task->destructor = StingraxDestructor;
    TraceBossState("Stingrax", tw->mode, static_cast<float>(w->hitPoints));
}

void StingraxDestructor(Task* task) {
    StingraxWork* w = StingraxWorkOf(task);
    StopSoundsBoundToWork(task->work);
    if (w != nullptr) {
        // This last update needs the record, so it comes before the memory is freed; the task's
        // pointer is then cleared so that StingraxWorkOf finds nothing stale.
        w->motion.state = 14;
        UpdateMotionControl(task, &w->motion);
        FreeMemory(w);
        SetSmallWorkRecord(task, nullptr);
    }
    FreeStingraxLightsTask();
    // The globals are cleared only if they still belong to this machine. CurrentBossMotionControl
    // points into the record just freed.
    if (CurrentBossWork == task->work) {
        CurrentBossWork = nullptr;
        CurrentBossMotionControl = nullptr;
    }
}

void StingraxExec(Task* task) {
    TaskWork* tw = task->work;
    StingraxWork* wp = StingraxWorkOf(task);
    if (wp == nullptr) return;
    StingraxWork& w = *wp;
    const int8_t before = tw->mode;
    uint16_t& passes = StingraxPassCount(tw);
    // The count stops at 65535 instead of wrapping, so the hint's time limit stays reached.
    if (passes < 65535) ++passes;
    UpdateStingraxCamera(task);
    uint32_t& guard = StingraxGuardTimer(tw);
    if (guard > 0) --guard;
    // While the guard runs, this call is left out in two of every four passes and the machine
    // flickers. At 0 it is always made.
    if (guard % 4 != 2 && guard % 4 != 3) StingraxDisplay(task);
    // The motion advances before the state, so a motion requested in one pass has been through an
    // update when the next action tests it.
    UpdateMotionControl(task, &w.motion);
    RunStingraxState(task, w);
    SetStingraxFlameBoss(&w.flame, task);
    UpdateStingraxFlame(&w.flame);
    UpdateStingraxShadow(task);
    BossHitPoints = static_cast<float>(w.hitPoints);
    SetStingraxDiveFlag(tw, w);
    // The spheres are registered after the state has moved the machine and the dive flag is set,
    // so they carry this pass's values.
    RegisterCollision(tw);
    UpdateShake(w);
    StingraxEngineSound(task);
    // Falling below y 90 costs the player a miss once; fallReported stops it from being started
    // again in later passes.
    if (tw->mode >= kStingraxFight && !w.fallReported && Player() != nullptr &&
        Player()->position.y < kFallHeight) {
        w.fallReported = 1;
        StartPlayerMiss(0);
    }
    if (tw->mode != before) TraceBossState("Stingrax", tw->mode, static_cast<float>(w.hitPoints));
}

void StingraxTakeHit(Task* task) {
    TaskWork* tw = task->work;
    StingraxWork& w = *StingraxWorkOf(task);
    if (!(tw->flags & kStingraxHitBit) || w.hitPoints < 1) return;
    tw->flags &= static_cast<uint16_t>(~kStingraxHitBit);
    // The push and the hint mark apply even while the guard runs; only the damage below depends on
    // it.
    SetPlayerVelocity(0, -2.0f, 2.0f, 0.0f);
    StingraxHintDone = 1;
    if (StingraxGuardTimer(tw) != 0) return;
    PlaySound(463, nullptr, 0, 0);
    // The guard is counted down before the state runs, so a hit exactly sixty passes later counts
    // again.
    StingraxGuardTimer(tw) = kGuardPasses;
    // One more burst per round for each hit: 1 at first, then 2, then 3 with a single hit point
    // left.
    ++w.burstLimit;
    --w.hitPoints;
    TraceBossState("Stingrax hit", tw->mode, static_cast<float>(w.hitPoints));
    if (w.hitPoints == 0) {
        SetStingraxLightMode(0);
        CreateStingraxSmoke(&tw->position);
        // The defeat does not start here; the last-hit state first lets the attack cycle come to
        // its end.
        tw->mode = kStingraxLastHit;
    }
    PlayStingraxVoice(w.hitPoints == 1 ? 176 : 172);
}

void UpdateStingraxHint(Task* task) {
    TaskWork* tw = task->work;
    StingraxWork& w = *StingraxWorkOf(task);
    // The hint needs a retry, 5400 passes in this fight and no hit so far; even a hit the guard
    // turned away sets StingraxHintDone.
    if (GetStageRetryCount() < 1 || StingraxPassCount(tw) < kHintPasses || w.hintShown || StingraxHintDone) return;
    w.hintShown = 1;
    StingraxHintDone = 1;
    ShowStingraxHint();
}

void UpdateStingraxCamera(Task* task) {
    const TaskWork* tw = task->work;
    const TaskWork* p = Player();
    if (p == nullptr) return;
    // Half the vector from the machine to the player, so the view follows both as they move.
    const Vec3 half{(p->position.x - tw->position.x) / 2.0f, (p->position.y - tw->position.y) / 2.0f,
                    (p->position.z - tw->position.z) / 2.0f};
    const Vec3 offset = StingraxCameraRecord.offset;
    SetCameraEventView(&half, &offset);
    const float step[3] = {StingraxCameraRecord.scale * 2.5f, StingraxCameraRecord.scale * 1.5f, 0.0f};
    SetCameraFixedView(nullptr, nullptr, step);
}

// Turns by y, then x, then z (the hover's and the flight's order).
void ApplyAngleYXZ(const TaskWork* tw) {
    kvRotateY(nullptr, tw->rotation.y);
    kvRotateX(nullptr, tw->rotation.x);
    kvRotateZ(nullptr, tw->rotation.z);
}

void ApplyStingraxPose(const TaskWork* tw, const StingraxWork& w) {
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // From the dive to the rise the angles are applied in another order than in hovering and
    // flight.
    if (IsStingraxDiving(tw, w)) kvRotateZXY(nullptr, tw->rotation.x, tw->rotation.y, tw->rotation.z);
    else ApplyAngleYXZ(tw);
    // Wobble and roll turn the model about its own axes and stay out of tw->rotation, so the
    // heading arithmetic never sees them.
    kvRotateX(nullptr, w.pitchWobble);
    kvRotateZ(nullptr, w.roll);
    // The scale comes last: it leaves the world position alone but doubles offsets inside the
    // model.
    kvScale(nullptr, 2.0f, 2.0f, 2.0f);
}

void StingraxDisplay(Task* task) {
    // Passes with more logic to run draw nothing.
    if (LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    const StingraxWork* wp = StingraxWorkOf(task);
    if (wp == nullptr || StingraxData.body == nullptr) return;
    const StingraxWork& w = *wp;
    DrawStingraxFlame(&w.flame);
    ApplyLightSet(6);
    SaveDrawControl();
    SetDrawControlBits(16);
    SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
    kvPushMatrix(nullptr);
    ApplyStingraxPose(tw, w);
    if (w.broken) {
        SetTexlist(StingraxData.bodyTexlist);
        // A matrix of its own keeps the wreck's shift of 38.16 from moving the pilot drawn after
        // it.
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, 38.16f, 0.0f, 0.0f);
        DrawObject(StingraxData.wreck);
        kvPopMatrix1();
        SetTexlist(StingraxData.pilotTexlist);
        DrawObject(StingraxData.pilot);
    } else {
        SetTexlist(StingraxData.bodyTexlist);
        // The remainder keeps the index inside the twelve actions; a motion without an action
        // falls back to the still model.
        const Action* action = StingraxData.actions[w.motion.current % kStingraxMotionCount];
        if (action != nullptr) DrawActionSortedMesh(action, w.motion.frame, 0);
        else DrawObject(StingraxData.body);
        SetTexlist(StingraxData.pilotTexlist);
        kvTranslate(nullptr, 0.0f, -0.73f, 0.0f);
        if (StingraxPilotMoves(w.motion.current) && StingraxData.pilotAction != nullptr)
            DrawActionSortedMesh(StingraxData.pilotAction, w.motion.frame, 0);
        else DrawObject(StingraxData.pilot);
    }
    kvPopMatrix1();
    RestoreDrawControl();
    ResetMaterial();
    ApplyLightSet(0);
    // The lights are drawn after the machine's matrix and draw settings have been put back.
    DrawStingraxLights(StingraxLightsTask);
}
