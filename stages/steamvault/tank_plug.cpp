/*
 * Runs the plug that Gub fishes out of the upper tank, and the cover that breaks up afterwards.
 * The plug goes from waiting to hooked, spinning and gone, using FishingState to hold the lure and
 * setting kTankPlugOut when it is pulled. The cover polls that flag together with TankState and
 * bursts into child tasks once the side tank has emptied. Plug and cover are both created as
 * children of the upper tank's task and share no state beyond the Steamvault globals and the
 * models.
 */
#include "stages/steamvault/tank_plug.h"

#include <cmath>
#include <string>

#include "characters/gub/fishing/fishing_state.h"
#include "characters/gub/fishing/lure.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/ids.h"
#include "core/math/angles.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "core/work.h"
#include "host/trace.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "stages/steamvault/stage_data.h"
#include "stages/steamvault/steamvault.h"
#include "stages/steamvault/tanks.h"

namespace {

constexpr float kPlugDrawY = 75.5f, kPlugDrop = 10.5f, kPlugHookedY = 70.0f;
constexpr uint32_t kPlugOpaqueBit = 0x100000;
constexpr int32_t kPlugYawSpin = 2000, kPlugSpinStart = 1000;
constexpr float kPlugFade = 0.005f;
constexpr uint32_t kLureHeld = FishingFlag::FishOn | FishingFlag::Running;
constexpr float kPieceFall = 0.1f;
constexpr int8_t kCoverWhole = 0, kCoverBurst = 1;

// An offset from the normal look: 0 is the plug at rest, -1 is fully faded.
float& PlugAlpha(TaskWork* tw) { return tw->objectFloat; }
TankPlugMotion* PlugMotion(Task* task) { return task->motionWork->As<TankPlugMotion>(); }
bool PlugOut() { return (Steamvault.TankPlugFlags & kTankPlugOut) != 0; }

void Trace(const std::string& what) { host::trace::event("stage", "steamvault " + what); }

// Clears the catch only if it is still this plug, so a fish that took the slot is kept.
void LetGoOfLure(Task* plug) {
    if (FishingState.hookedFish == plug) FishingState.hookedFish = nullptr;
}

// Near the plug the lure marks it as what it has caught; within reach and
// nearly still it catches on it.
void WaitForLure(Task* task, Task* lure) {
    // A plug still waiting although its flag is set, as when Gub's saved puzzle is put back, has
    // nothing left to do and ends itself.
    if (Steamvault.TankState == kTankSideEmptied && PlugOut()) {
        FreeTask(task);
        return;
    }
    const Vec3& at = lure->work->position;
    const float dx = at.x - kPlugPoint.x, dy = at.y - kPlugPoint.y, dz = at.z - kPlugPoint.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (d < kPlugTargetRange) {
        // Takes the slot only when it is empty, so a catch already there is not replaced.
        if (FishingState.hookedFish == nullptr) FishingState.hookedFish = task;
    } else {
        LetGoOfLure(task);
    }
    // Reach alone is not enough: a lure passing through quickly does not catch. The speed is
    // compared squared, which saves a root.
    const Vec3& v = LureWork::Velocity(lure->motionWork);
    if (d >= kPlugHookRange || v.x * v.x + v.y * v.y + v.z * v.z >= kPlugHookSpeedSq) return;
    task->work->mode = kPlugHooked;
    FishingState.flags |= kLureHeld;
    // Snaps the lure onto the plug's centre line, wherever within reach it was.
    lure->work->position = {kPlugPoint.x, kPlugHookedY, kPlugPoint.z};
    PlaySound(kPlugHookSound, task, 1, 0);
    Trace("plug hooked");
}

// Reeled in: the plug comes out and turns toward the lure.
void PullOut(Task* task, Task* lure) {
    if ((FishingState.flags & FishingFlag::Twitch) == 0) return;
    // Takes back the two bits WaitForLure set, so the lure is no longer held once the plug is
    // free.
    FishingState.flags &= ~kLureHeld;
    Steamvault.TankPlugFlags |= kTankPlugOut;
    LetGoOfLure(task);
    PlugMotion(task)->spinSpeed = kPlugSpinStart;
    const Vec3& at = lure->work->position;
    task->work->rotation.y =
        ObjectYaw::ZAlong(Heading::FromDirection(at.x - kPlugPoint.x, at.z - kPlugPoint.z)).Units();
    PlaySound(kPlugOutSound, task, 1, 0);
    task->work->mode = kPlugSpinning;
    Trace("plug out");
}

// The fade also times the spin: from 0 to -1 in steps of 0.005 takes about 200 passes, and then
// the plug is gone.
void Spin(TaskWork* tw, const TankPlugMotion* m) {
    tw->rotation.y += kPlugYawSpin;
    tw->rotation.x += m->spinSpeed;
    PlugAlpha(tw) -= kPlugFade;
    if (PlugAlpha(tw) > -1.0f) return;
    PlugAlpha(tw) = -1.0f;
    tw->mode = kPlugGone;
}

// ---- the cover ----

ObjectNode* CoverPieceNode(Task* piece) { return static_cast<ObjectNode*>(piece->work->objectPtr); }
int32_t& CoverCountdown(TaskWork* tw) { return tw->workIntA; }

void DrawCover(Task* task) {
    ObjectNode* cover = SteamvaultTanks.plugCover;
    if (cover == nullptr || LogicPassesLeft != 0) return;
    const Vec3& at = task->work->position;
    SetTexlist(SteamvaultActTexlists.steamvault1);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, at.x, at.y, at.z);
    DrawObject(cover);
    kvPopMatrix1();
}

void DrawCoverPiece(Task* task) {
    ObjectNode* node = CoverPieceNode(task);
    if (node == nullptr || node->model == nullptr || LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    SetTexlist(SteamvaultActTexlists.steamvault1);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, tw->rotation.y);
    kvRotateX(nullptr, tw->rotation.x);
    DrawModel(static_cast<Model*>(node->model));
    kvPopMatrix1();
}

// One piece per node present, each where its node sits in the cover.
void Burst(Task* task) {
    int pieces = 0;
    // Stops at the end of the sibling list, at kCoverPieceCount, or when a task cannot be created;
    // the pieces made so far still fall.
    for (ObjectNode* n = SteamvaultTanks.plugCoverPieces; n != nullptr && pieces < kCoverPieceCount;
         n = n->sibling, ++pieces) {
        Task* p = CreateChildTask(kTaskWork | kTaskMotionWork, PlugCoverPiece, task);
        if (p == nullptr) break;
        TaskWork* pw = p->work;
        // The node is borrowed from the shared cover model. A piece keeps its own position and
        // turn in its task and must not change or free the node.
        pw->objectPtr = n;
        pw->position = {task->work->position.x + n->position.x, task->work->position.y + n->position.y,
                        task->work->position.z + n->position.z};
        pw->rotation = {};
        PlugCoverPieceMotion* m = p->motionWork->As<PlugCoverPieceMotion>();
        m->velocity = {};
        // Centred on 0 so that pieces tumble either way: up to 900 a pass about x and 1500 about
        // y.
        m->spinX = static_cast<int32_t>((Random01() - 0.5f) * 1800.0f);
        m->spinY = static_cast<int32_t>((Random01() - 0.5f) * 3000.0f);
        p->display = DrawCoverPiece;
    }
    CoverCountdown(task->work) = kCoverPiecePasses;
    // Without this the whole cover would still be drawn among its pieces.
    task->display = nullptr;
    task->work->mode = kCoverBurst;
    Trace("cover burst " + std::to_string(pieces));
}

} // namespace

Task* CreateTankPlug(Task* upperTank) {
    Task* t = CreateChildTask(kTaskWork | kTaskMotionWork, TankPlug, upperTank);
    if (t == nullptr) return nullptr;
    t->work->rotation = {};
    PlugAlpha(t->work) = 0.0f;
    // Only Gub can fish it out; for the others it is only drawn.
    t->work->mode = CurrentCharacter == Character::Gub ? kPlugWaiting : kPlugShown;
    t->display = DrawTankPlug;
    return t;
}

Task* CreatePlugCoverBurst(Task* upperTank) {
    Task* t = CreateChildTask(kTaskWork, PlugCoverBurst, upperTank);
    if (t == nullptr) return nullptr;
    t->work->mode = kCoverWhole;
    t->display = DrawCover;
    return t;
}

void DrawTankPlug(Task* task) {
    ObjectNode* plug = SteamvaultTanks.plug;
    if (plug == nullptr || LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    SetTexlist(SteamvaultActTexlists.steamvault1);
    // The masks and material are shared draw state; both are put back at the end so the fade does
    // not reach later objects.
    SaveAttrMasks();
    SetAttrMaskBits(0, kPlugOpaqueBit);
    SetMaterial(PlugAlpha(tw), 0.0f, 0.0f, 0.0f);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, kPlugPoint.x, kPlugDrawY, kPlugPoint.z);
    kvRotateY(nullptr, tw->rotation.y);
    kvRotateX(nullptr, tw->rotation.x);
    // Moving down after the turns makes the plug swing about a point 10.5 above its origin. At
    // rest the origin sits at 75.5 - 10.5 = 65.
    kvTranslate(nullptr, 0.0f, -kPlugDrop, 0.0f);
    DrawObject(plug);
    kvPopMatrix1();
    ResetMaterial();
    RestoreAttrMasks();
}

void TankPlug(Task* task) {
    TaskWork* tw = task->work;
    Task* lure = FishingState.lureTask;
    if (tw->mode != kPlugShown && tw->mode != kPlugGone && lure != nullptr && lure->work != nullptr) {
        switch (tw->mode) {
        case kPlugWaiting:
            WaitForLure(task, lure);
            // WaitForLure may have freed this task, which shows in its exec; it must not be drawn
            // after that.
            if (task->exec != TankPlug) return; // it ended
            break;
        case kPlugHooked:
            PullOut(task, lure);
            break;
        case kPlugSpinning:
            Spin(tw, PlugMotion(task));
            break;
        default:
            break;
        }
    } else if (tw->mode == kPlugSpinning) {
        // The spin needs no lure, so a plug already pulled still fades out if the lure goes away.
        Spin(tw, PlugMotion(task));
    }
    DrawTankPlug(task);
}

void PlugCoverBurst(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == kCoverWhole) {
        DrawCover(task);
        // Both are needed: pulling the plug does not break the cover until the side tank has
        // emptied.
        if (PlugOut() && Steamvault.TankState == kTankSideEmptied) Burst(task);
    } else if (--CoverCountdown(tw) <= 0) {
        // The pieces go before their parent, as nothing would run them afterwards.
        DestroyChildTasks(task);
        FreeTask(task);
        return;
    }
    // Also runs in the pass of the burst, so new pieces start falling at once.
    RunChildTasks(task);
}

void PlugCoverPiece(Task* task) {
    TaskWork* tw = task->work;
    PlugCoverPieceMotion* m = task->motionWork->As<PlugCoverPieceMotion>();
    // Speed grows before the move, so the first three passes drop 0.1, 0.2 and 0.3. No floor stops
    // a piece; it falls until the cover's countdown ends.
    m->velocity.y -= kPieceFall;
    tw->position.y += m->velocity.y;
    tw->rotation.x += m->spinX;
    tw->rotation.y += m->spinY;
    DrawCoverPiece(task);
}
