/*
 * Runs one walkway section from its set-up to its explosion, with its railings and lift enemy as
 * child tasks. WalkwayMain does the set-up and hands the task to WalkwayExec, which watches for
 * player 0 and then steps the mode through GiveWay. Within a pass the section's new position goes
 * to the land node, then to the drawing, and the children run last. Railings read the mode from
 * their parent's work and keep no timer of their own, so the section has to be stepped before
 * them.
 */
#include "stages/aerolune/walkways.h"

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "enemies/kinds/aclift.h"
#include "objects/effects/effect_tasks.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/gravity.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"
#include "stages/common/dynamic_objects.h"
#include "stages/common/shared_destructors.h"
#include "stages/tidemarl/pose.h"

WalkwayVariant WalkwayVariants[kWalkwayVariants] = {};
RailingList WalkwayRailingLists[kRailingLists] = {};
ObjectNode* RailingObject = nullptr;

namespace {

constexpr uint32_t kWalkwayLandFlags = 0x28000000;
constexpr uint16_t kAllCharacters = 0xFFFF;
constexpr int32_t kRailingTurnTo = 0x4000;
constexpr int32_t kRailingTurnStep = 0x111;
constexpr float kRailingSink = 0.1f;
constexpr float kBlastSize = 15.0f;
enum : int32_t { kSoundGiving = 160, kSoundDrop = 176, kSoundBlast = 177 };

// The section's work: its action in word A, its land node in the object
// word, the pass counter of a mode in the spare half-word and, in word B,
// how far it has sunk below where it was placed.
Action* ActionOf(const TaskWork* tw) { return static_cast<Action*>(tw->workPtrA); }
uint16_t& Counter(TaskWork* tw) { return tw->spareWord; }
float& Sunk(TaskWork* tw) { return tw->workFloatB; }
int32_t VariantOf(const TaskWork* tw) { return tw->subMode < kWalkwayVariants ? tw->subMode : 0; }

// Compares squared lengths over all three axes, so no root is needed; just under 300 units counts
// as near. Without a player 0 the section stays still.
bool Player0Near(const TaskWork* tw) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return false;
    const float dx = p->position.x - tw->position.x, dy = p->position.y - tw->position.y,
                dz = p->position.z - tw->position.z;
    return dx * dx + dy * dy + dz * dz < kWalkwayNearSq;
}

// The two change together because GiveWay picks the fall speed and the moment of the blast from
// the sunk depth, not from the height.
void Sink(TaskWork* tw, float by) {
    tw->position.y -= by;
    Sunk(tw) += by;
}

void DrawWalkway(Task* task) {
    TaskWork* tw = task->work;
    const Action* action = ActionOf(tw);
    // These returns come before the pose is pushed, which keeps the matrix stack balanced.
    if (LogicPassesLeft != 0 || action == nullptr || action->object == nullptr) return;
    const bool lit = tw->mode >= kWalkwayShuddering;
    if (lit) HighlightWhenPlayerNear(tw, kAllCharacters);
    SetStageObjectTexlist();
    PushObjectPose(tw);
    DrawObjectCulled(action->object, 1.0f);
    kvPopMatrix1();
    if (lit) ResetMaterial();
}

// The land node has a position of its own; left behind, it would hold the ground at the old height
// while the model sinks. There is no node for a variant without a model.
void FollowNode(TaskWork* tw) {
    if (auto* node = static_cast<ObjectNode*>(tw->objectPtr)) node->position = tw->position;
}

void CreateLiftEnemy(Task* task) {
    Task* lift = CreateChildTask(kTaskWork, EnemyAcliftInit, task);
    if (lift == nullptr) return;
    const TaskWork* tw = task->work;
    lift->work->position = tw->position;
    // Half a turn from the section's yaw, wrapped to 16 bits: 0xC000 becomes 0x4000.
    lift->work->rotation.y = (tw->rotation.y + 0x8000) & 0xFFFF;
    lift->work->scale.z = tw->scale.z;
}

void CreateRailings(Task* task, int32_t list) {
    if (list < 0 || list >= kRailingLists) return;
    const TaskWork* tw = task->work;
    const RailingList& l = WalkwayRailingLists[list];
    const float s = kvSin(static_cast<Angle>(tw->rotation.y)), c = kvCos(static_cast<Angle>(tw->rotation.y));
    // The second bound keeps a count above four from reading past the list's array.
    for (int i = 0; i < l.count && i < kRailingsPerList; ++i) {
        Task* railing = CreateChildTask(kTaskWork, RailingExec, task);
        if (railing == nullptr) return;
        const RailingPlacement& r = l.railings[i];
        TaskWork* rw = railing->work;
        // The offset is turned about the y axis by the section's yaw. With sine 1 and cosine 0, an
        // offset of (10, 0, 0) lands at (0, 0, -10) from the section.
        rw->position = {tw->position.x + r.offset.x * c + r.offset.z * s, tw->position.y + r.offset.y,
                        tw->position.z - r.offset.x * s + r.offset.z * c};
        rw->rotation.y = (tw->rotation.y + r.yaw) & 0xFFFF;
    }
}

void SetUp(Task* task) {
    TaskWork* tw = task->work;
    // Railings copy this mode, and a copied 0 would send them through their own set-up again, so
    // it moves on before they can run.
    tw->mode = kWalkwayStill;
    Counter(tw) = 0;
    Sunk(tw) = 0.0f;
    task->destructor = ReleaseDynamicObjectThenChildren;
    task->display = DrawWalkway;
    const WalkwayVariant& v = WalkwayVariants[VariantOf(tw)];
    tw->workPtrA = v.action;
    if (v.action != nullptr && v.action->object != nullptr) {
        if (ObjectNode* node = NewDynamicNodeFrom(v.action->object, tw, {})) {
            tw->objectPtr = node;
            RegisterDynamicCollision(kWalkwayLandFlags, task, node);
        }
    }
    if (v.liftEnemy == 1) CreateLiftEnemy(task);
    CreateRailings(task, v.railingList);
}

// One pass of a section that is giving way; false once it is gone.
bool GiveWay(Task* task) {
    // The timeline is 31 passes of shudder, 10 of drop at 2 units (20 in all) and 61 of hang. The
    // fall then goes from 20 to 80 at half a unit, which takes 120 passes, and on at 4 units until
    // the depth passes 350, 68 passes later at 352.
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kWalkwayShuddering:
        if (++Counter(tw) >= kWalkwayShudderFrames) {
            PlaySoundAtTask(kSoundDrop, task, 1, 127, 60, tw);
            tw->mode = kWalkwayDropping;
            Counter(tw) = 0;
        }
        break;
    case kWalkwayDropping:
        Sink(tw, 2.0f);
        if (++Counter(tw) >= kWalkwayDropFrames) {
            tw->mode = kWalkwayHanging;
            Counter(tw) = 0;
        }
        break;
    case kWalkwayHanging:
        if (++Counter(tw) >= kWalkwayHangFrames) tw->mode = kWalkwayFalling;
        break;
    default:
        Sink(tw, Sunk(tw) < kWalkwaySlowFallDepth ? 0.5f : 4.0f);
        if (Sunk(tw) > kWalkwayBlastDepth) {
            CreateExplosionEffect(tw->position.x, tw->position.y, tw->position.z, kBlastSize);
            PlaySoundAtTask(kSoundBlast, task, 1, 127, 60, tw);
            DestroyChildTasks(task);
            KillObjectAndForget(task);
            // Tells WalkwayExec to return at once, without using the work of a section that has
            // just been killed.
            return false;
        }
        break;
    }
    return true;
}

// The railing's spin and sink follow its section's mode.
void MoveRailing(TaskWork* rw, int8_t parentMode) {
    switch (parentMode) {
    case kWalkwayShuddering: {
        // The signed 16-bit difference gives the shorter way round: from 0xF000 it is +0x5000, up
        // through zero. A remainder smaller than the step is taken whole, so the railing stops
        // exactly on the target.
        const int32_t diff = static_cast<int16_t>((kRailingTurnTo - rw->rotation.y) & 0xFFFF);
        rw->rotation.y += diff > kRailingTurnStep ? kRailingTurnStep : diff < -kRailingTurnStep ? -kRailingTurnStep : diff;
        rw->position.y -= kRailingSink;
        // Sparks where it scrapes, thrown against the gravity.
        const Vec3 spark{0.0f, Gravity.y > 0.0f ? -1.0f : 1.0f, 0.0f};
        SpawnSpark(&rw->position, &spark);
        break;
    }
    // The section changes mode before its railings run. They therefore take their first step on
    // the pass that ends the shudder and none on the pass that starts the hang: ten steps, 20
    // units, the same as the section.
    case kWalkwayDropping: rw->position.y -= 2.0f; break;
    case kWalkwayFalling: rw->position.y -= 0.5f; break;
    default: break;
    }
}

void DrawRailing(Task* task) {
    const TaskWork* tw = task->work;
    if (LogicPassesLeft != 0 || RailingObject == nullptr) return;
    HighlightWhenPlayerNear(tw, kAllCharacters);
    SetStageObjectTexlist();
    PushObjectPose(tw);
    DrawObjectCulled(RailingObject, 1.0f);
    kvPopMatrix1();
    ResetMaterial();
}

} // namespace

void WalkwayMain(Task* task, int32_t variant) {
    TaskWork* tw = task->work;
    if (tw->mode == kWalkwaySetUp) {
        if (KillIfOutOfRangeSq(task, kWalkwayRangeSq)) return;
        tw->subMode = static_cast<uint8_t>(variant >= 0 && variant < kWalkwayVariants ? variant : 0);
        tw->rotation.x = tw->rotation.z = 0;
        SetUp(task);
        // Later passes enter at WalkwayExec; this one goes on into it below, so a new section does
        // not wait a pass.
        task->exec = WalkwayExec;
    }
    WalkwayExec(task);
}

void WalkwayExec(Task* task) {
    TaskWork* tw = task->work;
    // While the stop flags are set the section is drawn, but it is not range-checked or moved and
    // its children are not run.
    if (GetGlobalStopFlags() != 0) {
        DrawWalkway(task);
        return;
    }
    if (KillIfOutOfRangeSq(task, kWalkwayRangeSq)) return;
    if (tw->mode == kWalkwayStill) {
        // A section with a scale.y of zero or more stays in this mode until it goes out of range.
        if (tw->scale.y < 0.0f && Player0Near(tw)) {
            PlaySoundAtTask(kSoundGiving, task, 1, 127, 60, tw);
            tw->mode = kWalkwayShuddering;
            Counter(tw) = 0;
        }
    } else if (!GiveWay(task)) {
        return;
    }
    FollowNode(tw);
    DrawWalkway(task);
    RunChildTasks(task);
}

void RailingExec(Task* task) {
    TaskWork* tw = task->work;
    static const CollisionEntry kRail = {0, kShapeBox, 0x77, 0, 0, {0, 8, 0}, 40.0f, 8.0f, 2.0f, 0, {0, 0, 0}};
    if (tw->mode == 0) {
        InitCollision(task, &kRail, 1, 4);
        task->display = DrawRailing;
        tw->mode = kWalkwayStill;
    }
    const Task* parent = task->parent;
    if (parent != nullptr && parent->work != nullptr && GetGlobalStopFlags() == 0) {
        tw->mode = parent->work->mode;
        MoveRailing(tw, tw->mode);
    }
    DrawRailing(task);
    RegisterCollision(tw);
}
