/*
 * Runs three kinds of helper that show hints: a glowing orb, placed in the stage or made for a
 * message; a guide orb that leads Brakklod to a hunt target; and a box that turns to player 0 and
 * talks. Each is a task whose mode picks the step for the pass. The first orb and the box hand the
 * message code the address of a byte in their own work and take zero there as the end of the
 * message. Message calls go through HintMessageHooks, where an empty slot turns the call into
 * nothing.
 */
#include "objects/common/hints.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "characters/brakklod/brakklod.h"
#include "characters/effects/character_effects.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/flow/game_mode.h"
#include "core/flow/game_state.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/flow/main_loop.h"
#include "core/message/fonts.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_runtime.h"
#include "events/message_boxes.h"
#include "frontend/hud/hud.h"
#include "objects/common/object_helpers.h"
#include "objects/ground_query.h"
#include "objects/interact_points.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/player_move_steps.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

HintMessageServices HintMessageHooks = DefaultHintMessageServices;
// Models: stage data (null: nothing drawn).
Model* HintBoxModel;
Model* HintBoxScreenModel;
Model* HintBoxShadowModel;
Task* CurrentHintMessageTask;

namespace {

const HintPage kGuidePagesJapanese[] = {{"\x07\xC0\xCC\xC2\xCA\xC0\xCC\xBE\xDF!", 60}, {nullptr, 0}};
const HintPage kGuidePagesEnglish[] = {{"\x07This way!", 60}, {nullptr, 0}};
const HintPage kGuidePagesFrench[] = {{"\x07Par ici!", 60}, {nullptr, 0}};
const HintPage kGuidePagesSpanish[] = {{"\x07\xA1Por aqu\xED!", 60}, {nullptr, 0}};
const HintPage kGuidePagesGerman[] = {{"\x07Hier entlang!", 60}, {nullptr, 0}};
constexpr int32_t kGuideVoice = 1954;

} // namespace

// GuideOrbWait indexes this with TextLanguage, so the order of the five entries must not change; a
// value of 5 or more uses entry 1, the English one.
const HintRecord GuideOrbHintRecord[5] = {
    {kGuidePagesJapanese, kGuideVoice, -1}, {kGuidePagesEnglish, kGuideVoice, -1},
    {kGuidePagesFrench, kGuideVoice, -1},   {kGuidePagesSpanish, kGuideVoice, -1},
    {kGuidePagesGerman, kGuideVoice, -1},
};

namespace {

constexpr float kStartRangeSq = 115600.0f; // 340 units
constexpr float kTouchRangeSq = 225.0f;    // 15 units
constexpr float kOrbitRadius = 15.0f;
// About 3.8 degrees, with 65536 to the turn. On a circle of radius 15 that is an arc of almost
// exactly 1 unit, the distance the orb may move in a pass.
constexpr int32_t kOrbitStep = 695;
constexpr float kOrbitStepLength = 1.0f;
constexpr float kFlyAcceleration = 0.0791667f;
// Two pi times the radius of 15; it turns a flying speed in units into an angle, so it must change
// with kOrbitRadius.
constexpr float kOrbitCircumference = 94.24776f;
constexpr float kFullGlow = 4.0f;
constexpr int32_t kTouchSound = 6;
constexpr int32_t kFlySound = 760;
constexpr int32_t kGuideSound = 790;
constexpr int32_t kHintBoxSound = 14;

// The orb's own block, hung on its TaskWork: the hint it plays and where
// it was placed.
struct HintOrbBlock {
    HintRecord hint;
    Vec3 home;
    uint32_t homeKept;
};

HintOrbBlock* OrbBlock(TaskWork* tw) { return static_cast<HintOrbBlock*>(tw->extension); }
HintOrbBlock* EnsureOrbBlock(TaskWork* tw) {
    // The block is made once and zeroed, so homeKept starts at 0 and a restarted orb keeps its
    // block. The result is null if the allocation fails.
    if (tw->extension == nullptr) tw->extension = AllocMemoryZero(1, sizeof(HintOrbBlock));
    return OrbBlock(tw);
}

// The glow overwrites the first two scale values, while scale.z is left alone because a restarted
// orb reads its hint number from there again.
float& GlowSize(TaskWork* tw) { return tw->scale.x; }
float& GlowAlpha(TaskWork* tw) { return tw->scale.y; }
Task* Glow(const TaskWork* tw) { return static_cast<Task*>(tw->objectPtr); }
uint32_t& OrbitAngle(TaskWork* tw) { return tw->workWordA; }
float& FlySpeed(TaskWork* tw) { return tw->workFloatB; }

// Wraps a difference of angles into -32768..32767 so a turn takes the short way: from 60000 to
// 2000 the difference -58000 becomes 7536.
int32_t Signed16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

float DistanceSq(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// ---- what the message boxes do for us ----

uint32_t FetchStageHint(int32_t number, HintRecord* out) {
    return HintMessageHooks.getStageHint != nullptr ? HintMessageHooks.getStageHint(number, out) : 0;
}

void PlayHint(const HintRecord* record) {
    if (HintMessageHooks.showHintEntry != nullptr) HintMessageHooks.showHintEntry(record);
}

void WatchMessage(uint8_t* busy) {
    if (HintMessageHooks.setMessageBusyFlagPtr != nullptr) HintMessageHooks.setMessageBusyFlagPtr(busy);
}

void EndMessage() {
    if (HintMessageHooks.abortMessage != nullptr) HintMessageHooks.abortMessage();
}

// ---- the glow and the orb's motion ----

void MakeGlow(Task* task) {
    task->work->objectPtr = AttachChildEffectTask(task, &task->work->objectPtr, &task->work->position);
}

void UpdateGlow(TaskWork* tw) {
    if (Glow(tw) == nullptr) return;
    SetEffectTaskTimer(Glow(tw), GlowSize(tw), GlowAlpha(tw));
}

void LeaveTrail(TaskWork* tw) {
    if (Glow(tw) == nullptr) return;
    SpawnEffectFromTask(Glow(tw));
}

// Moves the point `step` units toward the target along their difference.
void StepToward(Vec3* point, Vec3 target, float step) {
    ScaleVectorInMatrixSpace(point, &target, step);
}

Vec3 PlaceOrbNearPlayer(uint32_t angle) {
    const TaskWork* p0 = PlayerTaskWorks[0];
    const Vec3 base = p0 != nullptr ? p0->position : Vec3{0.0f, 0.0f, 0.0f};
    const auto a = static_cast<Angle>(angle);
    // The height swings between 2.5 and 7.5 units above the player: at an angle of 16384 the point
    // is 15 units along x and 7.5 up.
    return {base.x + kvSin(a) * kOrbitRadius, base.y + (kvSin(a) * 0.5f + 1.0f) * 5.0f,
            base.z + kvCos(a) * kOrbitRadius};
}

void Orbit(TaskWork* tw) {
    OrbitAngle(tw) += kOrbitStep;
    if (PlayerTaskWorks[0] == nullptr) return;
    // The orb chases the moving point and does not jump to it, so it trails behind a player who
    // runs faster than 1 unit a pass.
    StepToward(&tw->position, PlaceOrbNearPlayer(OrbitAngle(tw)), kOrbitStepLength);
}

bool IsMessageTask(const TaskWork* tw) { return tw->subMode == kHintOrbMessage; }

void HintOrbRise(TaskWork* tw) {
    GlowSize(tw) += 1.0f / 15.0f;
    GlowAlpha(tw) += 1.0f / 75.0f;
    tw->position.y += 1.0f / 3.0f;
    if (--tw->spareWord != 0) return;
    GlowSize(tw) = kFullGlow;
    GlowAlpha(tw) = 0.8f;
    tw->mode = kHintOrbWait;
}

void HintOrbWaitPlayer(Task* task) {
    TaskWork* tw = task->work;
    const TaskWork* p0 = PlayerTaskWorks[0];
    if (p0 == nullptr || !(DistanceSq(p0->position, tw->position) < kTouchRangeSq)) return;
    GlowSize(tw) = kFullGlow;
    GlowAlpha(tw) = 1.0f;
    if (PlayerMotionWorks[0] != nullptr && PlayerWorks[0] != nullptr) {
        ClearObjectMotion(PlayerMotionWorks[0], PlayerWorks[0]);
    }
    SetPlayerLookAtTask(0, task, nullptr);
    PlaySound(kTouchSound, nullptr, 0, 0);
    WatchMessage(&tw->spareByteB);
    PlayHint(&OrbBlock(tw)->hint);
    tw->mode = kHintOrbCircle;
}

void HintOrbCircle(TaskWork* tw) {
    Orbit(tw);
    // Nonzero means the message is still up. Placed and message orbs share this step and differ
    // only in the mode they go on to.
    if (tw->spareByteB != 0) return;
    ClearPlayerLook(0);
    tw->mode = IsMessageTask(tw) ? int8_t{kHintMessageFly} : int8_t{kHintOrbFly};
    tw->spareWord = kHintOrbFlyPasses;
    FlySpeed(tw) = 1.0f;
    // The work is given as the sound's owner so that StopSoundByOwner can end it when the flight
    // is over or the task is destroyed.
    PlaySoundEx(kFlySound, tw, 1, 0, -1, tw);
}

// Returns false when the message task deleted itself.
bool HintOrbFlyAway(Task* task) {
    TaskWork* tw = task->work;
    FlySpeed(tw) += kFlyAcceleration;
    // The angle grows with the speed: at 2 units a pass it gains 1390, so the orb keeps to a
    // circle of the same radius while going round faster.
    OrbitAngle(tw) += static_cast<uint32_t>(static_cast<int32_t>(FlySpeed(tw) * 65536.0f / kOrbitCircumference));
    const TaskWork* p0 = PlayerTaskWorks[0];
    if (p0 != nullptr) {
        const auto a = static_cast<Angle>(OrbitAngle(tw));
        const Vec3 target = {p0->position.x + kvSin(a) * kOrbitRadius, tw->position.y + 0.5f,
                             p0->position.z + kvCos(a) * kOrbitRadius};
        StepToward(&tw->position, target, FlySpeed(tw));
    }
    if ((tw->spareWord & 1) == 0) LeaveTrail(tw);
    if (--tw->spareWord != 0) return true;
    if (IsMessageTask(tw)) {
        // The work goes with the task, so false tells the caller to stop without touching it.
        FreeTask(task);
        return false;
    }
    StopSoundByOwner(tw);
    tw->mode = kHintOrbRest;
    DestroyChildTasks(task);
    // The glow was a child and is gone now; clearing the pointer keeps UpdateGlow off it while the
    // orb rests.
    tw->objectPtr = nullptr;
    tw->spareWord = kHintOrbRestPasses;
    return true;
}

void HintOrbDestructor(Task* task) { StopSoundByOwner(task->work); }

void HintMessageDestructor(Task* task) {
    StopSoundByOwner(task->work);
    if (CurrentHintMessageTask == task) CurrentHintMessageTask = nullptr;
}

} // namespace

// ---- the placed hint orb ----

void HintOrbMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    if (GameMode == GameModeId::Mission) return;
    TaskWork* tw = task->work;
    HintOrbBlock* b = EnsureOrbBlock(tw);
    if (b == nullptr) return;
    // Until a hint exists and player 0 is within range, exec stays on this function, so the tests
    // are made again each pass.
    if (!FetchStageHint(static_cast<int32_t>(tw->scale.z), &b->hint)) {
        if (GetGlobalStopFlags() != 0) DrawScaledMarker(&tw->position, 1.0f);
        return;
    }
    if (!b->homeKept) {
        b->home = tw->position;
        b->homeKept = 1;
    }
    const TaskWork* p0 = PlayerTaskWorks[0];
    if (p0 == nullptr || !(DistanceSq(p0->position, tw->position) < kStartRangeSq)) return;
    MakeGlow(task);
    tw->mode = kHintOrbRise;
    tw->subMode = kHintOrbPlaced;
    GlowSize(tw) = 0.0f;
    GlowAlpha(tw) = 0.0f;
    tw->spareWord = kHintOrbRisePasses;
    task->exec = HintOrbExec;
    task->display = nullptr;
    task->destructor = HintOrbDestructor;
}

namespace {

// After flying off, the orb waits, then goes back to where it was placed
// and starts over; true once it has.
bool HintOrbRest(Task* task) {
    TaskWork* tw = task->work;
    if (--tw->spareWord != 0) return false;
    tw->position = OrbBlock(tw)->home;
    // Must come before the call: HintOrbMain sets exec to HintOrbExec if the player is still near,
    // and a later assignment would undo that. The call may also end the task, so the caller
    // returns at once.
    task->exec = HintOrbMain;
    HintOrbMain(task);
    return true;
}

} // namespace

void HintOrbExec(Task* task) {
    RunChildTasks(task);
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kHintOrbRise:
        HintOrbRise(tw);
        break;
    case kHintOrbWait:
        HintOrbWaitPlayer(task);
        break;
    case kHintOrbCircle:
        HintOrbCircle(tw);
        break;
    case kHintOrbFly:
        if (!HintOrbFlyAway(task)) return;
        break;
    default:
        if (HintOrbRest(task)) return;
        break;
    }
    UpdateGlow(tw);
}

// ---- the hint-message task ----

Task* ShowHintMessages(const HintPage* pages, int32_t voice) {
    Task* task = CreateTask(kTaskWork, 3, HintMessageTaskExec);
    HintOrbBlock* b = task != nullptr ? EnsureOrbBlock(task->work) : nullptr;
    if (b == nullptr) {
        if (task != nullptr) FreeTask(task);
        CurrentHintMessageTask = nullptr;
        return nullptr;
    }
    task->destructor = HintMessageDestructor;
    TaskWork* tw = task->work;
    MakeGlow(task);
    tw->mode = kHintMessageAppear;
    tw->subMode = kHintOrbMessage;
    OrbitAngle(tw) = 0;
    tw->position = PlaceOrbNearPlayer(0);
    GlowSize(tw) = 0.0f;
    GlowAlpha(tw) = 0.0f;
    tw->spareWord = kHintMessageAppearPasses;
    b->hint = {pages, voice, -1};
    CurrentHintMessageTask = task;
    return task;
}

namespace {

// The orb grows in around player 0, then shows the hint.
void HintMessageAppear(TaskWork* tw) {
    Orbit(tw);
    GlowSize(tw) += 1.0f / 6.0f;
    GlowAlpha(tw) += 1.0f / 24.0f;
    if (--tw->spareWord != 0) return;
    GlowSize(tw) = kFullGlow;
    GlowAlpha(tw) = 1.0f;
    WatchMessage(&tw->spareByteB);
    PlayHint(&OrbBlock(tw)->hint);
    tw->mode = kHintMessageCircle;
}

// The orb shrinks away; false once it is gone and its task freed.
bool HintMessageShrink(Task* task) {
    TaskWork* tw = task->work;
    Orbit(tw);
    GlowSize(tw) -= 1.0f / 6.0f;
    GlowAlpha(tw) -= 1.0f / 24.0f;
    // Size and alpha grow and shrink in the same 4 to 1 ratio, so an orb closed after ten passes
    // is gone in about ten more.
    if (GlowSize(tw) > 0.0f && GlowAlpha(tw) > 0.0f) return true;
    FreeTask(task);
    return false;
}

} // namespace

void HintMessageTaskExec(Task* task) {
    RunChildTasks(task);
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kHintMessageAppear:
        HintMessageAppear(tw);
        break;
    case kHintMessageCircle:
        HintOrbCircle(tw);
        break;
    case kHintMessageFly:
        if (!HintOrbFlyAway(task)) return;
        break;
    default:
        if (!HintMessageShrink(task)) return;
        break;
    }
    UpdateGlow(tw);
}

void CloseHintMessage() {
    Task* task = CurrentHintMessageTask;
    if (task == nullptr) return;
    // An orb that is still appearing has no message to end and just shrinks. A circling one has
    // its message aborted and leaves through HintOrbCircle when the busy byte clears; in the other
    // modes it is already going.
    if (task->work->mode == kHintMessageAppear) {
        task->work->mode = kHintMessageShrink;
    } else if (task->work->mode == kHintMessageCircle) {
        EndMessage();
    }
}

// ---- the guide orb ----

namespace {

void GuideOrbWait(Task* task) {
    TaskWork* tw = task->work;
    const TaskWork* p0 = PlayerTaskWorks[0];
    float d2 = 1.0e12f;
    if (p0 != nullptr) {
        const Vec3 head = {p0->position.x, p0->position.y + 5.0f, p0->position.z};
        d2 = DistanceSq(tw->position, head);
    }
    float& alpha = tw->scale.x;
    alpha = d2 <= 10000.0f ? std::fmin(alpha + 0.03f, 1.0f) : std::fmax(alpha - 0.03f, 0.0f);
    // Within 8 units of a point 5 above the player. Leaving the waiting mode here makes the count
    // and the hint happen once per orb.
    if (d2 < 64.0f) {
        ++StageHintUseCount;
        const uint32_t language = TextLanguage < 5 ? TextLanguage : 1;
        PlayHint(&GuideOrbHintRecord[language]);
        tw->mode = kGuideOrbCircle;
        tw->spareWord = kGuideOrbCirclePasses;
    }
}

void GuideOrbCircle(Task* task) {
    TaskWork* tw = task->work;
    // A sixteenth of a turn a pass with 2-unit steps traces a loop about 5 units in radius,
    // starting from where the orb was and not centred on the player.
    OrbitAngle(tw) += 4096;
    const auto a = static_cast<Angle>(OrbitAngle(tw));
    tw->position.x += kvSin(a) * 2.0f;
    tw->position.z += kvCos(a) * 2.0f;
    if (--tw->spareWord != 0) return;
    tw->mode = kGuideOrbLead;
    tw->spareWord = kGuideOrbLeadPasses;
    PlaySound(kGuideSound, nullptr, 0, 0);
    SetPlayerLookAtTask(0, task, nullptr);
}

// The player stops looking at the orb before it goes, so its look never
// points at a dead task.
void GuideOrbLeave(Task* task) {
    ClearPlayerLook(0);
    KillObjectAndForget(task);
}

bool GuideOrbLead(Task* task) {
    TaskWork* tw = task->work;
    LeaveTrail(tw);
    bool found = false;
    Vec3 target{};
    float distance = 0.0f;
    // Looked up afresh each pass, so the orb changes course if another target becomes the nearest
    // and leaves when none is left.
    found = NearestHuntTarget(&tw->position, &target, &distance) != 0;
    if (!found) {
        GuideOrbLeave(task);
        return false;
    }
    StepToward(&tw->position, target, 3.2f);
    if (--tw->spareWord != 0) return true;
    GuideOrbLeave(task);
    return false;
}

} // namespace

void GuideOrbMain(Task* task) {
    if (GetCurrentCharacter() != Character::Brakklod) {
        KillObjectAndForget(task);
        return;
    }
    TaskWork* tw = task->work;
    MakeGlow(task);
    tw->scale.y = kFullGlow;
    tw->scale.x = 0.0f;
    tw->mode = kGuideOrbWait;
    task->display = nullptr;
    task->exec = GuideOrbExec;
}

void GuideOrbExec(Task* task) {
    RunChildTasks(task);
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kGuideOrbWait:
        GuideOrbWait(task);
        UpdateGlow(tw);
        // Comes last because it may end the task. Only the waiting orb is tested, so one that is
        // leading can fly beyond the range.
        KillIfOutOfRange(task);
        return;
    case kGuideOrbCircle:
        GuideOrbCircle(task);
        break;
    default:
        if (!GuideOrbLead(task)) return;
        break;
    }
    UpdateGlow(tw);
}

// ---- the hint box ----

namespace {

constexpr int32_t kTurnNear = 3640;    // 20 degrees
constexpr int32_t kTurnSettle = 182;   // 1 degree
constexpr int32_t kFacingLimit = 5461; // 30 degrees
constexpr int32_t kHoverStep = 728;
constexpr float kInteractRadius = 25.0f;
constexpr uint8_t kHintBoxKind = 4;
constexpr uint32_t kScreenBlack = 0xFF000000;
constexpr uint32_t kScreenWhite = 0xFFFFFFFF;
constexpr int32_t kFadePasses = 6;
constexpr uint32_t kScreenGrey = 178;
constexpr uint16_t kHoldingObject = 0x0800;
constexpr uint16_t kZibexNoTalk = 0x0200;

const CollisionEntry kHintBoxShape = {0, kShapeSphere, 0x77, 0, 0, {-2.5f, -1.5f, 0.0f}, 7.0f, 0, 0, 0,
                                      {0, 0, 0x4000}};

struct ScreenFadeRecord {
    // Points at the slot in the box's work and not at the copy, so a copy that has been freed is
    // seen as null.
    Model** modelSlot;
    float level;
    int32_t passesLeft;
    int32_t direction; // 1 lights the screen, 0 darkens it
};

ScreenFadeRecord* FadeOf(Task* child) { return ViewOf<ScreenFadeRecord>(child->motionWork); }

uint32_t* ActivityFlag(TaskWork* tw) { return &tw->objectWord; }
Task* FadeChild(const TaskWork* tw) { return static_cast<Task*>(tw->workPtrA); }

void SetScreen(Model* copy, uint32_t colour) {
    if (copy != nullptr && copy->materials != nullptr) copy->materials[kHintBoxScreenMaterial].diffuse = colour;
}
uint32_t Grey(uint32_t g) { return 0xFF000000 | g << 16 | g << 8 | g; }

void HintBoxScreenFadeExec(Task* task) {
    ScreenFadeRecord* r = FadeOf(task);
    if (r->passesLeft > 0) {
        --r->passesLeft;
        r->level += r->direction != 0 ? 1.0f / 6.0f : -1.0f / 6.0f;
        SetScreen(*r->modelSlot, Grey(static_cast<uint32_t>(std::fmax(r->level, 0.0f) * kScreenGrey)));
    }
    // Once the count is out, the exact end level is written on each pass. The task stays alive so
    // that a later change of direction can reuse it.
    if (r->passesLeft == 0) {
        r->level = r->direction != 0 ? 1.0f : 0.0f;
        SetScreen(*r->modelSlot, Grey(r->direction != 0 ? kScreenGrey : 0));
    }
}

void HintBoxScreenFade(Task* box, int32_t direction) {
    TaskWork* tw = box->work;
    HintBoxWork* w = GetHintBoxWork(box);
    if (w == nullptr || w->modelCopy == nullptr) return;
    Task* child = FadeChild(tw);
    if (child != nullptr && IsTaskLive(child)) {
        ScreenFadeRecord* r = FadeOf(child);
        if (r->direction != direction) {
            r->direction = direction;
            // Turning round midway goes back over the steps already taken: with 4 of 6 left, the
            // way back takes 2. A finished fade has 0 left and gets the full 6.
            r->passesLeft = kFadePasses - r->passesLeft;
        }
        return;
    }
    child = CreateChildTask(kTaskMotionWork, HintBoxScreenFadeExec, box);
    tw->workPtrA = child;
    if (child == nullptr || child->motionWork == nullptr) {
        SetScreen(w->modelCopy, direction != 0 ? kScreenWhite : kScreenBlack);
        return;
    }
    *FadeOf(child) = {&w->modelCopy, direction != 0 ? 0.0f : 1.0f, kFadePasses, direction};
}

// Both turns ease the speed toward the target; `settleInPlace` keeps the
// yaw still once it has settled.
int32_t NextTurnSpeed(const HintBoxWork* w, int32_t diff) {
    // Speed is pulled toward a fifteenth of the remaining angle. From rest with 10500 to go it
    // becomes 100, then with 10400 left it gains 84 and becomes 184; dividing by 105 softens the
    // start.
    return w->turnSpeed + (diff - static_cast<int32_t>(static_cast<float>(w->turnSpeed) * 15.0f)) / 105;
}

bool HintBoxTurnToward(TaskWork* tw, HintBoxWork* w) {
    const int32_t diff = Signed16(w->wantedYaw - tw->rotation.y);
    const int32_t speed = NextTurnSpeed(w, diff);
    const bool near = std::abs(diff) < kTurnNear;
    // From rest, less than 20 degrees off yields a speed of at most 34, under the settling limit,
    // so the box stays still until the player is further round. The result tells only that it is
    // near, not that it has stopped.
    w->turnSpeed = near && std::abs(speed) < kTurnSettle ? 0 : speed;
    tw->rotation.y += w->turnSpeed;
    return near;
}

bool HintBoxTurnHome(TaskWork* tw, HintBoxWork* w) {
    const int32_t diff = Signed16(w->homeYaw - tw->rotation.y);
    const int32_t speed = NextTurnSpeed(w, diff);
    if (std::abs(diff) < kTurnNear && std::abs(speed) < kTurnSettle) {
        w->turnSpeed = 0;
        return true;
    }
    w->turnSpeed = speed;
    tw->rotation.y += speed;
    return false;
}

bool HintBoxPlayerInRange(Task* box, float range) {
    TaskWork* tw = box->work;
    HintBoxWork* w = GetHintBoxWork(box);
    const TaskWork* p0 = PlayerTaskWorks[0];
    if (p0 == nullptr) return false;
    const float dx = p0->position.x - tw->position.x, dz = p0->position.z - tw->position.z;
    if (!(std::sqrt(dx * dx + dz * dz) <= range)) return false;
    // Refreshes wantedYaw for the angle test below, so asking about the range also gives the box
    // the direction to turn to.
    HintBoxFacePlayer(box);
    // Measured from the yaw the box was placed with, not the one it has turned to, so turning does
    // not widen the front.
    if (std::abs(Signed16(w->wantedYaw - w->homeYaw)) > kFacingLimit) return false;
    if (p0->position.y - tw->position.y > range) return false;
    if (p0->position.y < w->groundHeight - 5.0f) return false;
    const bool free = (p0->flags & 0x0003) != 0 || (p0->mode >= 0 && p0->mode <= 2) || (p0->flags & kHoldingObject);
    if (!free) return false;
    return !(GetCurrentCharacter() == Character::Zibex && (p0->flags & kZibexNoTalk) != 0);
}

void ReleasePlayer(Task* box) {
    if (!IsEventRunning()) ClearPlayerLook(0);
    RemoveInteractPoint(InteractId(box));
}

void HintBoxIdle(Task* box) {
    TaskWork* tw = box->work;
    HintBoxWork* w = GetHintBoxWork(box);
    if (!HintBoxPlayerInRange(box, w->talkRange)) return;
    tw->mode = kHintBoxApproach;
    HintBoxScreenFade(box, 1);
    if (!IsEventRunning()) {
        SetPlayerLookAtAngle(0, &tw->position);
        PlaySound(kHintBoxSound, nullptr, 0, 0);
    }
    RegisterInteractPoint(InteractId(box), &tw->position.x, nullptr, ActivityFlag(tw), 0, kInteractRadius);
}

void HintBoxApproach(Task* box) {
    TaskWork* tw = box->work;
    HintBoxWork* w = GetHintBoxWork(box);
    // Ten units more than it takes to start, so a player standing at the edge does not make the
    // box start and stop by turns.
    if (HintBoxPlayerInRange(box, w->talkRange + 10.0f)) {
        HintBoxTurnToward(tw, w);
        if (*ActivityFlag(tw) != 0) {
            StopStageTimer();
            tw->mode = kHintBoxTalk;
        }
        return;
    }
    tw->mode = kHintBoxTurnBack;
    HintBoxScreenFade(box, 0);
    ReleasePlayer(box);
}

void HintBoxTalk(Task* box) {
    TaskWork* tw = box->work;
    HintBoxWork* w = GetHintBoxWork(box);
    if (!HintBoxTurnToward(tw, w)) return;
    WatchMessage(&tw->spareByteB);
    HintRecord fresh{};
    // Asked for again so the text is current; if there is none now, the record kept from set-up is
    // played.
    if (FetchStageHint(static_cast<int32_t>(tw->scale.z), &fresh)) w->hint = fresh;
    PlayHint(&w->hint);
    HintBoxCamera(box);
    tw->mode = kHintBoxWaitMessage;
}

void HintBoxWaitMessage(Task* box) {
    TaskWork* tw = box->work;
    HintBoxTurnToward(tw, GetHintBoxWork(box));
    if (tw->spareByteB != 0) return;
    tw->mode = kHintBoxIdle;
    HintBoxScreenFade(box, 0);
    // Must come before HintBoxIdle, which registers the interact point again if the player is
    // still in range. In that case the two opposite fade calls also cancel out, from 0 passes left
    // to 6 and back to 0, and the screen stays lit.
    ReleasePlayer(box);
    HintBoxIdle(box);
    StartStageTimer();
    RestoreCameraMode();
}

void HintBoxTurnBack(Task* box) {
    if (HintBoxTurnHome(box->work, GetHintBoxWork(box))) box->work->mode = kHintBoxIdle;
    // Called while still turning too, so a player who comes back is answered without waiting for
    // the turn to end.
    HintBoxIdle(box);
}

// The box's work block with its hint record and its model copy: all of
// them or none.
HintBoxWork* AllocHintBoxWork() {
    auto* w = static_cast<HintBoxWork*>(AllocMemoryZero(1, sizeof(HintBoxWork)));
    if (w == nullptr) return nullptr;
    w->modelCopy = CopyHintBoxModel();
    if (w->modelCopy == nullptr) {
        FreeMemory(w);
        return nullptr;
    }
    return w;
}

void HintBoxDestructor(Task* box) {
    HintBoxWork* w = GetHintBoxWork(box);
    if (w != nullptr) FreeModelCopy(w);
    // The point was given addresses inside this box's work, so it must not outlast it.
    RemoveInteractPoint(InteractId(box));
}

} // namespace

void FreeModelCopy(HintBoxWork* w) {
    if (w->modelCopy == nullptr) return;
    // Freed first, as the pointer to it lies in the copy. Only the materials were duplicated; the
    // points and the rest belong to HintBoxModel and are left.
    FreeMemory(w->modelCopy->materials);
    FreeMemory(w->modelCopy);
    w->modelCopy = nullptr;
}

// A copy of the box's model whose screen material the box recolours; the
// screen starts dark.
Model* CopyHintBoxModel() {
    // At least enough entries to reach the screen's material, so recolouring works without stage
    // data or with a model that has fewer.
    const uint32_t count = HintBoxModel != nullptr && HintBoxModel->materialCount > kHintBoxScreenMaterial
                               ? HintBoxModel->materialCount
                               : kHintBoxScreenMaterial + 1;
    auto* copy = static_cast<Model*>(AllocMemoryZero(1, sizeof(Model)));
    auto* materials = static_cast<ModelMaterial*>(AllocMemoryZero(count, sizeof(ModelMaterial)));
    if (copy == nullptr || materials == nullptr) {
        FreeMemory(copy);
        FreeMemory(materials);
        return nullptr;
    }
    if (HintBoxModel != nullptr) {
        *copy = *HintBoxModel;
        if (HintBoxModel->materials != nullptr) {
            std::memcpy(materials, HintBoxModel->materials, HintBoxModel->materialCount * sizeof(ModelMaterial));
        }
    }
    copy->materials = materials;
    materials[kHintBoxScreenMaterial].diffuse = kScreenBlack;
    return copy;
}

HintBoxWork* GetHintBoxWork(Task* box) {
    return box != nullptr && box->work != nullptr ? static_cast<HintBoxWork*>(box->work->extension) : nullptr;
}

uint32_t GetHintBoxScreenColour(Task* box) {
    const HintBoxWork* w = GetHintBoxWork(box);
    if (w == nullptr || w->modelCopy == nullptr) return kScreenBlack;
    return w->modelCopy->materials[kHintBoxScreenMaterial].diffuse;
}

void HintBoxFacePlayer(Task* box) {
    HintBoxWork* w = GetHintBoxWork(box);
    const TaskWork* p0 = PlayerTaskWorks[0];
    if (w == nullptr || p0 == nullptr) return;
    const float dx = p0->position.x - box->work->position.x, dz = p0->position.z - box->work->position.z;
    // A player straight along positive z gives a wanted yaw of 16384 and one along positive x
    // gives 32768, so the box's front lies a quarter turn from the angle atan2 measures.
    const auto angle = static_cast<int32_t>(-std::atan2(dx, dz) * 65536.0f / 6.283184f);
    w->wantedYaw = 16384 - angle;
}

void HintBoxCamera(Task* box) {
    SetCameraModeFunc(CameraModePresetView, 1, 2);
    const TaskWork* tw = box->work;
    const float distance = tw->scale.x < 0.1f ? 80.0f : tw->scale.x;
    Vec3 n{};
    if (const TaskWork* p0 = PlayerTaskWorks[0]; p0 != nullptr) {
        n = {p0->position.x - tw->position.x, 0.0f, p0->position.z - tw->position.z};
        NormalizeVector(&n);
    }
    if (CameraView == nullptr) return;
    // The viewpoint stands on the player's side of the box: with a distance of 80 and the player
    // along z, it is 80 units out on z, and scale.y sets its height. The three fields after it
    // take the box's own position. Without a player the offset is zero and the point lies on the
    // box's vertical line.
    CameraView->scale = {tw->position.x + n.x * distance, tw->position.y + tw->scale.y,
                         tw->position.z + n.z * distance};
    CameraView->objectFloat = tw->position.x;
    CameraView->workFloatA = tw->position.y;
    CameraView->workFloatB = tw->position.z;
}

void InitHintBox(Task* box) {
    TaskWork* tw = box->work;
    if (GetGlobalStopFlags() != 0) {
        DrawScaledMarker(&tw->position, 1.0f);
        return;
    }
    HintRecord hint{};
    HintBoxWork* w = AllocHintBoxWork();
    if (!FetchStageHint(static_cast<int32_t>(tw->scale.z), &hint) || w == nullptr) {
        if (w != nullptr) {
            FreeModelCopy(w);
            FreeMemory(w);
        }
        FreeTask(box);
        return;
    }
    tw->extension = w;
    w->hint = hint;
    tw->mode = kHintBoxIdle;
    w->homeYaw = tw->rotation.y;
    w->wantedYaw = tw->rotation.y;
    w->baseHeight = tw->position.y;
    w->groundHeight = GetGroundHeightAt(tw->position.x, tw->position.y, tw->position.z, nullptr);
    // The distance is measured between centres, so the body radius is added to leave the same
    // 15-unit gap for a character of any size.
    w->talkRange =
        (PlayerWorks[0] != nullptr ? PlayerWorks[0]->physics[PhysParam::BodyRadius] : 0.0f) + 15.0f;
    InitCollision(box, &kHintBoxShape, 1, kHintBoxKind);
    box->exec = HintBoxExec;
    box->display = HintBoxDisplay;
    box->destructor = HintBoxDestructor;
}

void HintBoxExec(Task* box) {
    // The garden levels from GardenFirst up to, but not including, GardenRace keep their boxes at
    // any distance.
    if ((CurrentLevel < Level::GardenFirst || CurrentLevel >= Level::GardenRace) && KillIfOutOfRange(box))
        return;
    if (IsEventRunning() && !GetEventFlag(kHintBoxEventFlag)) return;
    TaskWork* tw = box->work;
    HintBoxWork* w = GetHintBoxWork(box);
    // The modes advance only when no logic passes are left, as drawing does, while collision and
    // the children, the screen's fade among them, also run on the passes before.
    if (LogicPassesLeft == 0) {
        switch (tw->mode) {
        case kHintBoxIdle: HintBoxIdle(box); break;
        case kHintBoxApproach: HintBoxApproach(box); break;
        case kHintBoxTalk: HintBoxTalk(box); break;
        case kHintBoxWaitMessage: HintBoxWaitMessage(box); break;
        default: HintBoxTurnBack(box); break;
        }
        w->hoverAngle += kHoverStep;
        // Taken from the kept base height so the hover adds up no drift; 728 a pass gives a full
        // bob of 1.5 units either way in about 90 steps.
        tw->position.y = w->baseHeight + kvSin(w->hoverAngle) * 1.5f;
        // Ground height as seen from the box, raised 0.3 to keep the shadow off the surface:
        // ground 0 and box 10 give -9.7.
        w->shadowOffset = w->groundHeight - tw->position.y + 0.3f;
        HintBoxDisplay(box);
    }
    RegisterCollision(tw);
    RunChildTasks(box);
}

void HintBoxDisplay(Task* box) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = box->work;
    HintBoxWork* w = GetHintBoxWork(box);
    if (w == nullptr || !CheckPointVisible(tw->position.x - 2.5f, tw->position.y - 1.5f, tw->position.z, 7.0f)) {
        return;
    }
    SetLevelTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (w->modelCopy != nullptr && w->modelCopy->points != nullptr) DrawModelDirect(w->modelCopy);
    if (HintBoxScreenModel != nullptr) {
        const uint32_t c = GetHintBoxScreenColour(box);
        SetMaterial(static_cast<float>(c >> 24) / 255.0f, static_cast<float>((c >> 16) & 0xFF) / 255.0f,
                    static_cast<float>((c >> 8) & 0xFF) / 255.0f, static_cast<float>(c & 0xFF) / 255.0f);
        DrawModelDirect(HintBoxScreenModel);
        ResetMaterial();
    }
    if (HintBoxShadowModel != nullptr) {
        // The shadow shrinks as the box gets higher: an offset of -9.7 gives 1.5 / 1.291, about
        // 1.16.
        const float s = 1.5f / (1.0f - w->shadowOffset * 0.03f);
        kvTranslate(nullptr, 0.0f, w->shadowOffset, 0.0f);
        kvScale(nullptr, s, s, s * 0.8f);
        LateDrawModelEarly(HintBoxShadowModel, s);
    }
    kvPopMatrix1();
}
