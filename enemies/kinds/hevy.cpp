/*
 * Runs a chain of eleven segments as children of one task, which holds the modes and timers but
 * has no body of its own. Each run the parent first places the chain, segment 0 on a circle about
 * the home position and the others pulled along behind it, then writes roll, puff or blast orders
 * into the segments' work words, and only then runs the children, which act on them, draw and test
 * for hits. A struck segment leaves its number on the parent, which gives each segment a countdown
 * on its next run. Each blast adds one to the parent's count, and at eleven everything is removed.
 */
#include "enemies/kinds/hevy.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "characters/brakklod/brakklod.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_lights.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "enemies/base/enemy_base.h"
#include "objects/common/object_helpers.h"
#include "objects/effects/effect_tasks.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

// Spacing is measured from the segment in front, so a place along the body is a running sum:
// segment 3 lies 0 + 1 + 5 + 6 = 12 behind the lead point, the tail 90.3.
HevySegmentRecord HevySegmentTable[kHevySegments] = {
    {nullptr, nullptr, 0.0f},  {nullptr, nullptr, 1.0f},  {nullptr, nullptr, 5.0f},  {nullptr, nullptr, 6.0f},
    {nullptr, nullptr, 11.0f}, {nullptr, nullptr, 11.0f}, {nullptr, nullptr, 11.0f}, {nullptr, nullptr, 11.0f},
    {nullptr, nullptr, 11.0f}, {nullptr, nullptr, 15.5f}, {nullptr, nullptr, 7.8f},
};

namespace {

constexpr float kMinRadius = 60.0f;
constexpr float kMaxRadius = 150.0f;
// A full turn is 0x10000, so a roll from zero takes 432 steps: 431 reach 65512, one more 65664.
constexpr int32_t kRollStep = 0x98;
constexpr int32_t kFullRoll = 0x10000;
constexpr int32_t kPuffSound = 870;
constexpr uint16_t kSegmentStruck = 0x0004;   // TaskWork flag of the snake: a segment was struck

constexpr uint32_t kSegmentEntryFlags = kEntryRotateYZX | kEntryDamageable;
constexpr CollisionEntry sphere(float x, float y, float z, float r) {
    return {0, kShapeSphere, 0x01, 0x21, kSegmentEntryFlags, {x, y, z}, r, 0, 0, 0, {0, 0, 0}};
}
// Shape offsets lie in the segment's own frame, where +x points at the segment in front (see
// HevyAimSegment). Paired spheres sit on the two flanks, along z.
const CollisionEntry kHeadShapes[1] = {sphere(11.5f, -3.0f, 0.0f, 5.5f)};
const CollisionEntry kEndShapes[2] = {sphere(7.0f, -1.0f, 4.0f, 5.0f), sphere(7.0f, -1.0f, -4.0f, 5.0f)};
const CollisionEntry kBodyShapes[2] = {sphere(4.0f, 0.0f, 5.5f, 7.0f), sphere(4.0f, 0.0f, -5.5f, 7.0f)};
const CollisionEntry kTailShapes[1] = {sphere(4.0f, 0.0f, 0.0f, 6.0f)};


// The snake's own words.
float& eventCounter(TaskWork* tw) { return tw->scale.x; }
float& eventLimit(TaskWork* tw) { return tw->scale.y; }
uint8_t& struckNumber(TaskWork* snake) { return snake->workBytesB[1]; }

// A segment's words.
uint8_t number(const TaskWork* seg) { return seg->subMode; }
// One counter serves both the puffs and the blast countdown, so whoever starts either must zero it
// along with setting the delay.
uint8_t& frameCounter(TaskWork* seg) { return seg->spareByteB; }
uint16_t& delay(TaskWork* seg) { return seg->spareWord; }
uint8_t& puffing(TaskWork* seg) { return seg->workBytesB[0]; }
uint8_t& rolling(TaskWork* seg) { return seg->workBytesB[1]; }
uint8_t& puffFrames(TaskWork* seg) { return seg->workBytesB[2]; }

float random01() { return static_cast<float>(crt_rand()) / 32768.0f; }

// The segments in order of their numbers; those never created stay null.
struct Chain {
    Task* at[kHevySegments] = {};
};

// Built afresh from the child list at each use, so no segment pointer is kept between runs. Slots
// are filled by number whatever the list order, and callers must skip the null ones.
Chain chainOf(Task* snake) {
    Chain c;
    for (Task* t = snake->firstChild; t != nullptr; t = t->next) {
        if (t->work != nullptr && number(t->work) < kHevySegments) c.at[number(t->work)] = t;
    }
    return c;
}

// The segment's frame: at its position, turned about y, z and x.
Matrix segmentMatrix(const TaskWork* tw) {
    Matrix m;
    kvLoadIdentity(&m);
    kvTranslate(&m, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(&m, tw->rotation.y);
    if (tw->rotation.z) kvRotateZ(&m, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(&m, tw->rotation.x);
    return m;
}

void HevyCreateSegments(Task* task, TaskWork* tw) {
    // The set scale z serves as the circle's radius. Holding it to 60..150 also keeps
    // HevyMoveLead's division by the radius away from zero.
    tw->scale.z = tw->scale.z < kMinRadius ? kMinRadius : (tw->scale.z > kMaxRadius ? kMaxRadius : tw->scale.z);
    const Vec3 o = tw->position;
    float d = 0.0f;
    for (int n = 0; n < kHevySegments; ++n) {
        Task* seg = CreateChildTask(kTaskWork, HevySegmentExec, task);
        if (seg == nullptr) continue;
        d += HevySegmentTable[n].spacing;
        TaskWork* sw = seg->work;
        // A first layout only: a straight line with a ripple of 12 that repeats every eight
        // segments, 0x2000 being an eighth of a turn. HevyMoveChain places them anew from the next
        // run on.
        sw->position = {o.x - kvCos(tw->rotation.y) * d, o.y + 12.0f * kvSin(n * 0x2000), o.z - kvSin(tw->rotation.y) * d};
        sw->rotation.x = tw->rotation.x;
        sw->rotation.y = tw->rotation.y;
        sw->rotation.z = tw->rotation.z;
        frameCounter(sw) = 0;
        delay(sw) = 0;
        sw->scale.z = tw->scale.z;
        sw->subMode = static_cast<uint8_t>(n);
    }
}

// A failed allocation leaves the mode as it was, so setup is tried again on the next run. homePos
// becomes the circle's centre, and the parent itself stays there.
void HevySetup(Task* task, TaskWork* tw) {
    EnemyWork* ew = AllocEnemyWork(task, tw);
    if (ew == nullptr) return;
    tw->mode = kHevySwimming;
    tw->subMode = 0;
    eventCounter(tw) = 0.0f;
    eventLimit(tw) = 90.0f + random01() * 200.0f;
    ew->hevy.wavePhase = random01() * 180.0f;
    ew->homePos = tw->position;
    HevyCreateSegments(task, tw);
}

void HevyMoveLead(EnemyWork* ew, TaskWork* lead) {
    const float r = lead->scale.z;
    // The step shrinks as the radius grows, so the lead covers about 252 / 360 = 0.7 units of arc
    // a frame on any circle: at radius 60 it turns by -121 of 65536, at 150 by -48.
    lead->rotation.y += static_cast<int32_t>(252.0f / (r * 6.283184f) * 65536.0f * (-1.0f / 360.0f));
    lead->position.x = ew->homePos.x + kvCos(lead->rotation.y) * r;
    lead->position.y = ew->homePos.y + 17.0f * kvSin(static_cast<int32_t>(ew->hevy.wavePhase * 65536.0f / 360.0f));
    lead->position.z = ew->homePos.z + kvSin(lead->rotation.y) * r;
    ew->hevy.wavePhase += 2.0f;
}

// d runs from the leader to the follower, and the follower's +x is turned to face back along it. A
// level d gives acos(0), a quarter turn that cancels the -0x4000 and leaves 0; a follower straight
// below its leader gets 0x4000, nose up. Zero length is caught first, since dividing by it would
// feed a NaN to the integer cast.
void HevyAimSegment(TaskWork* follower, const Vec3& d) {
    follower->rotation.y = static_cast<int32_t>(std::atan2(d.z, -d.x) * 65536.0f / 6.2831855f);
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    follower->rotation.z =
        len > 0.0f ? -0x4000 - static_cast<int32_t>(std::acos(d.y / len) * 65536.0f * (-1.0f / 6.2831855f)) : 0;
}

// Works like a pulled rope: only the direction from the leader to the follower's old place is
// kept, and the follower is set at its spacing along it, so bends travel down the body without
// being stored.
void HevyFollow(TaskWork* leader, TaskWork* follower) {
    Vec3 d{follower->position.x - leader->position.x, follower->position.y - leader->position.y,
           follower->position.z - leader->position.z};
    HevyAimSegment(follower, d);
    NormalizeVector(&d);
    const float spacing = HevySegmentTable[number(follower)].spacing;
    follower->position = {leader->position.x + d.x * spacing, leader->position.y + d.y * spacing,
                          leader->position.z + d.z * spacing};
    // Passes a roll down the body: the follower starts once its leader is more than 0x1000 ahead,
    // after 27 steps (4104) if both began level. When the leader drops back to 0 the difference
    // turns negative, so no second roll starts.
    if (leader->rotation.x - follower->rotation.x > 0x1000) rolling(follower) = 1;
}

void HevyMoveChain(Task* task, EnemyWork* ew) {
    const Chain c = chainOf(task);
    TaskWork* leader = nullptr;
    for (Task* seg : c.at) {
        if (seg == nullptr) continue;
        // A missing segment is passed over, and the next one hangs on the last one present.
        // Without segment 0 nothing moves the front segment, which then serves as a fixed leader.
        if (leader == nullptr && number(seg->work) == 0) {
            HevyMoveLead(ew, seg->work);
        } else if (leader != nullptr) {
            HevyFollow(leader, seg->work);
        }
        leader = seg->work;
    }
}

void HevyEventTimer(Task* task, TaskWork* tw) {
    if (eventCounter(tw) > eventLimit(tw)) {
        const Chain c = chainOf(task);
        // Only the puffs restart the timer, so after a roll the draw is made again on the next
        // frame. Setting the roll word of a segment that already rolls changes nothing.
        if (random01() < 0.15f) {
            if (c.at[0] != nullptr) rolling(c.at[0]->work) = 1;
        } else {
            for (int n = 1; n <= 9; ++n) {
                if (c.at[n] == nullptr) continue;
                frameCounter(c.at[n]->work) = 0;
                // The puffs run from head to tail, 6 frames apart: segment 1 waits 0 and segment 9
                // waits 48.
                delay(c.at[n]->work) = static_cast<uint16_t>(6 * (n - 1));
                puffing(c.at[n]->work) = 1;
            }
            eventCounter(tw) = 0.0f;
            eventLimit(tw) = 60.0f + random01() * 200.0f;
        }
    }
    eventCounter(tw) += 1.0f;
}

// Sees the hit one run after a child recorded it, but before the children run again, so the struck
// segment's counter and delay are set before its countdown first reads them. The change of mode
// keeps this from happening twice.
void HevyStartBlast(Task* task, TaskWork* tw) {
    if ((tw->flags & kSegmentStruck) == 0) return;
    const int struck = struckNumber(tw);
    for (Task* seg : chainOf(task).at) {
        if (seg == nullptr) continue;
        frameCounter(seg->work) = 0;
        // With segment 5 struck, 4 and 6 wait 3 frames, 0 and 10 wait 15.
        delay(seg->work) = static_cast<uint16_t>(3 * std::abs(number(seg->work) - struck));
        seg->work->mode = kSegmentCountdown;
    }
    tw->mode = kHevyBlowingUp;
    ForgetSetEntry(task);
}

void HevyStillDraw(TaskWork* tw) {
    const HevySegmentRecord& head = HevySegmentTable[1];
    if (LogicPassesLeft != 0 || head.object == nullptr) return;
    ApplyLightSet(6);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    kvRotateY(nullptr, 0xC000);
    DrawTexlist = head.texlist;
    DrawObject(head.object);
    kvPopMatrix1();
    ApplyLightSet(0);
}

void HevySegmentSetup(Task* task, TaskWork* tw) {
    if (AllocEnemyWork(task, tw) == nullptr) return;
    switch (number(tw)) {
    case 0: break;
    case 1: InitCollision(task, kHeadShapes, 1, 2); break;
    case 2:
    case 9: InitCollision(task, kEndShapes, 2, 2); break;
    case 10: InitCollision(task, kTailShapes, 1, 2); break;
    default: InitCollision(task, kBodyShapes, 2, 2); break;
    }
    puffing(tw) = 0;
    puffFrames(tw) = 0;
    tw->mode = kSegmentAlive;
    task->display = HevySegmentDisplay;
    task->destructor = NullFunction;
}

// Once the delay is over, puffFrames is tested at 0 to 17 before it stops the puffs, which makes
// 18 frames of them.
void HevySegmentPuffs(TaskWork* tw) {
    if (puffing(tw) == 0) return;
    if (frameCounter(tw)++ <= delay(tw)) return;
    const Matrix m = segmentMatrix(tw);
    const Vec3 origin = tw->position;
    for (const float side : {12.0f, -12.0f}) {
        const Vec3 local{4.0f, -5.0f, side};
        // This point is the first one moved by the wanted velocity. Subtracting the two after the
        // transform cancels the translation and leaves that velocity in world axes.
        const Vec3 ahead{4.0f + 0.35f, -5.0f, side + (side > 0.0f ? 1.15f : -1.15f)};
        Vec3 p, q;
        kvTransformPoint(&m, &local, &p);
        kvTransformPoint(&m, &ahead, &q);
        const Vec3 v{q.x - p.x, q.y - p.y, q.z - p.z};
        SpawnSpriteFxTumbleG(&p, &v, 1.0f);
    }
    if (number(tw) == 3) PlaySoundAtPos(kPuffSound, nullptr, 0, 0, origin.x, origin.y, origin.z);
    if (puffFrames(tw)++ > 16) {
        puffing(tw) = 0;
        puffFrames(tw) = 0;
    }
}

void HevySegmentRoll(TaskWork* tw) {
    if (rolling(tw) != 1) return;
    if (tw->rotation.x < kFullRoll) {
        tw->rotation.x += kRollStep;
    } else {
        tw->rotation.x = 0;
        rolling(tw) = 0;
    }
}

// Only records the hit; the parent starts the blast. If several segments are struck in one run,
// the last to run leaves its number.
void HevySegmentHitTest(Task* task, TaskWork* tw) {
    if ((tw->flags & kWorkDamaged) == 0) return;
    Task* snake = task->parent;
    const CollisionInfo* c = tw->collision;
    const CollisionInfo* other = c != nullptr ? c->lastOther : nullptr;
    if (other != nullptr && (other->kind == 0 || other->kind == 1)) {
        if (EnemyWork* ew = EnemyWorkOf(snake)) ew->flags |= kEnemyDead;
        const bool player0 = PlayerTasks[0] != nullptr && other->owner == PlayerTasks[0];
        BouncePlayerOffEnemy(player0 ? 0 : 1);
        ForgetSetEntry(snake);
    }
    tw->mode = kSegmentCountdown;
    snake->work->flags |= kSegmentStruck;
    struckNumber(snake->work) = number(tw);
}

void HevySegmentBlast(Task* task, TaskWork* tw) {
    CreateExplosionEffectAt(task, number(tw) % 2 == 0 ? 1.2f : 0.4f);
    if (number(tw) == kHevyCreatureSegment) SpawnEnemyCreature(tw->position.x, tw->position.y, tw->position.z);
    // The parent's subMode counts blasts, while a segment's holds its number. The blasted segment
    // stays a child, so those behind it can go on following it.
    ++task->parent->work->subMode;
    tw->mode = kSegmentGone;
}

void HevySegmentDraw(TaskWork* tw) {
    if (LogicPassesLeft != 0 || !CheckObjectVisible(&tw->position, 20.0f)) return;
    const HevySegmentRecord& rec = HevySegmentTable[number(tw) % kHevySegments];
    ApplyLightSet(6);
    DrawTexlist = rec.texlist;
    if (rec.object != nullptr) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
        if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
        if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
        if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
        // The calls nearest the draw act on the model first: it is turned half round, moved 8
        // along the segment's +x, and then takes the segment's own rotation.
        kvTranslate(nullptr, 8.0f, 0.0f, 0.0f);
        kvRotateY(nullptr, 0x8000);
        DrawObjectCulled(rec.object, 1.0f);
        kvPopMatrix1();
    }
    ApplyLightSet(0);
}

} // namespace

void EnemyHevyExec(Task* task) {
    TaskWork* tw = task->work;
    // The children are not run under a stop flag either, so the segments freeze and only the head
    // model is drawn, at the centre of the circle.
    if (GetGlobalStopFlags() != 0) {
        HevyStillDraw(tw);
        return;
    }
    if (tw->mode == kHevySetUp) {
        HevySetup(task, tw);
        if (EnemyWork* ew = EnemyWorkOf(task)) {
            // The set rotation z is read as the hunt target id, not as an angle.
            ew->hevy.huntTargetId = tw->rotation.z;
            if (const EnemyWork* hunt = EnemyWorkOf(task)) {
                ReportHuntTargetPosition(static_cast<uint32_t>(hunt->hevy.huntTargetId), &tw->position);
            }
        }
        task->destructor = NullFunction;
        return;
    }
    EnemyWork* ew = EnemyWorkOf(task);
    if (ew == nullptr) return;
    switch (tw->mode) {
    case kHevySwimming:
        HevyMoveChain(task, ew);
        HevyEventTimer(task, tw);
        HevyStartBlast(task, tw);
        break;
    case kHevyBlowingUp:
        HevyMoveChain(task, ew);
        // The children add to the count after this test, so the last blast is noticed one run
        // later, and the default branch clears up one run after that.
        if (tw->subMode == kHevySegments) tw->mode = kHevyFinished;
        break;
    default:
        if (const EnemyWork* hunt = EnemyWorkOf(task)) {
            CollectHuntTarget(static_cast<uint32_t>(hunt->hevy.huntTargetId), &tw->position);
        }
        DestroyChildTasks(task);
        KillObjectAndForget(task);
        return;
    }
    if (const EnemyWork* hunt = EnemyWorkOf(task)) {
        ReportHuntTargetPosition(static_cast<uint32_t>(hunt->hevy.huntTargetId), &tw->position);
    }
    if (KillIfOutOfRange(task)) {
        DestroyChildTasks(task);
    } else {
        RunChildTasks(task);
    }
}

void HevySegmentExec(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kSegmentSetUp: HevySegmentSetup(task, tw); break;
    case kSegmentAlive:
        HevySegmentPuffs(tw);
        HevySegmentRoll(tw);
        HevySegmentDraw(tw);
        // Segment 0 was given no shapes, so it is neither tested nor registered.
        if (number(tw) != 0) {
            HevySegmentHitTest(task, tw);
            RegisterCollision(tw);
        }
        break;
    case kSegmentCountdown:
        if (frameCounter(tw)++ >= delay(tw)) {
            HevySegmentBlast(task, tw);
        } else {
            HevySegmentDraw(tw);
        }
        break;
    case kSegmentRemoved: DestroyTask(task); break;
    default: break;
    }
}

void HevySegmentDisplay(Task* task) { HevySegmentDraw(task->work); }
