/*
 * Runs bats and two kinds of spider as tasks, with the mode in the task's work choosing each
 * pass's step. The set-up mode prepares a creature; later passes move it, draw it and let the
 * range check remove it. A bat hangs, flies and returns through FlightStep, with its state in a
 * heap record. A thread spider moves between two heights and takes a heap-allocated thread with
 * it, while a crawling spider is seated on the land anew at each step. Drawing waits until
 * LogicPassesLeft is 0 and needs the matching action to be bound.
 */
#include "stages/cindrel/creatures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common/save_point.h"
#include "objects/range_out.h"
#include "objects/small_work_block.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/primitives.h"
#include "core/draw/drawing.h"
#include "objects/common/object_helpers.h"
#include "player/land/probes.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/player_slots.h"
#include "stages/tidemarl/pose.h"

Action* BatAction = nullptr;
Action* SpiderAction = nullptr;
static BatRecord* CurrentBat = nullptr;

namespace {

// The wake distance is measured from player 0, the home distance from the roost and kReached from
// the current target.
constexpr float kWakeDistance = 50.0f, kHomeDistance = 100.0f, kReached = 0.2f;
// Turns radians into angle units, 65536 to a full turn: pi becomes 32768.
constexpr float kAngleUnit = 32768.0f / 3.14159265f;
constexpr int32_t kHanging = -0x4000;
constexpr int kFlightPatterns = 3;

float Distance(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Turns v about x, then y, then z by the angles.
Vec3 Turned(const Vec3& v, const int32_t (&a)[3]) {
    const float cx = kvCos(a[0]), sx = kvSin(a[0]), cy = kvCos(a[1]), sy = kvSin(a[1]), cz = kvCos(a[2]),
                sz = kvSin(a[2]);
    const Vec3 x{v.x, v.y * cx - v.z * sx, v.y * sx + v.z * cx};
    const Vec3 y{x.x * cy + x.z * sy, x.y, -x.x * sy + x.z * cy};
    return {y.x * cz - y.y * sz, y.x * sz + y.y * cz, y.z};
}

// Picks a point within 5 of the roost in x and z and up to 10 below it. Clearing the flag makes
// Return count two arrivals afresh; a leftover flag would let the bat land on the first.
void ChooseReturnTarget(TaskWork* tw, BatRecord* b) {
    tw->mode = kBatReturning;
    b->target = {b->roost.x + 10.0f * Random01() - 5.0f, b->roost.y - 10.0f * Random01(),
                 b->roost.z + 10.0f * Random01() - 5.0f};
    b->flags &= ~kBatReachedOnce;
}

void FlightStep(TaskWork* tw, BatRecord* b) {
    b->speed = std::clamp(b->speed + 0.06f * Random01(), -0.3f, 0.3f);
    // 10922 units are about 60 degrees, so a pass swings the direction by up to 30 degrees either
    // way.
    b->angle[0] += static_cast<int32_t>(Random01() * 10922.0f) - 5461;
    b->angle[2] += static_cast<int32_t>(Random01() * 10922.0f) - 5461;
    const Vec3 half{(tw->position.x + b->target.x) * 0.5f, (tw->position.y + b->target.y) * 0.5f,
                    (tw->position.z + b->target.z) * 0.5f};
    const Vec3 push = Turned({0.0f, 0.0f, b->speed}, b->angle);
    tw->position = {half.x + push.x, half.y + push.y, half.z + push.z};
    const float dx = b->target.x - tw->position.x, dz = b->target.z - tw->position.z;
    tw->rotation.x = 0x4000 - static_cast<int32_t>(std::atan2(dz, dx) * kAngleUnit);
    tw->rotation.y = tw->rotation.z = kHanging;
}

// Swings the frame to and fro inside the mode's range: 25 to 30 when hanging, 0 to 15 otherwise.
void Animate(const TaskWork* tw, BatRecord* b) {
    b->frame += b->frameSpeed;
    if (tw->mode == kBatHanging) {
        if (b->frame < 25.0f) {
            // A bat that has just landed still has a flight frame, say 12; it jumps to 25 here.
            b->frame = 25.0f;
            b->frameSpeed = 0.8f;
        } else if (b->frame >= 30.0f) {
            b->frame = 29.9f;
            b->frameSpeed = -0.8f;
        }
    } else if (b->frame > 15.0f && b->frameSpeed > 0.0f) {
        // Only a rising frame is cut to 15. Hang wakes the bat with -0.8, so from frame 28 it runs
        // down to 0 first and then swings at 3.2 a pass.
        b->frame = 15.0f;
        b->frameSpeed = -3.2f;
    } else if (b->frame < 0.0f) {
        b->frame = 0.0f;
        b->frameSpeed = 3.2f;
    }
}

void DrawBat(Task* task) {
    const BatRecord* b = BatRecordOf(task);
    if (LogicPassesLeft != 0 || BatAction == nullptr || b == nullptr) return;
    const TaskWork* tw = task->work;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // A hanging bat has x at -0x4000, which becomes -0x8000 below: the half turn that puts it
    // upside down.
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (const int32_t x = tw->rotation.x - 0x4000) kvRotateX(nullptr, x);
    if (const int32_t y = tw->rotation.y + 0x8000) kvRotateY(nullptr, y);
    DrawAction(BatAction, b->frame);
    kvPopMatrix1();
}

// The zeroing matters, since SetUp leaves the flags, the pass count and the flight speed as they
// are here.
BatRecord* NewRecord(Task* task) {
    auto* b = static_cast<BatRecord*>(AllocMemory(sizeof(BatRecord)));
    if (b != nullptr) std::memset(b, 0, sizeof(BatRecord));
    SetSmallWorkRecord(task, b);
    return b;
}

// Without a record the mode stays kBatSetUp, so the next pass tries the allocation again.
void SetUp(Task* task) {
    TaskWork* tw = task->work;
    BatRecord* b = NewRecord(task);
    task->display = DrawBat;
    task->destructor = FreeSmallWorkBuffer;
    if (b == nullptr) return; // no memory: it stays put and draws nothing
    // Set before the rotation is copied, because Return restores that copy on landing.
    tw->rotation.x = kHanging;
    b->roost = tw->position;
    b->roostRotation[0] = tw->rotation.x;
    b->roostRotation[1] = tw->rotation.y;
    b->roostRotation[2] = tw->rotation.z;
    b->frame = 25.0f;
    tw->mode = kBatHanging;
}

void Hang(Task* task, BatRecord* b) {
    TaskWork* tw = task->work;
    DrawBat(task);
    const TaskWork* p0 = PlayerTaskWorks[0];
    // The distance is tested on every tenth pass, so waking can lag up to nine passes behind the
    // player.
    if (b->passes % 10 == 0 && p0 != nullptr && Distance(p0->position, tw->position) < kWakeDistance) {
        tw->mode = kBatFlying;
        b->frameSpeed = -0.8f;
        b->pattern = static_cast<int32_t>(Random01() * kFlightPatterns);
        PlaySoundAtPointWithinRadius(kBatSound, tw, 1, 1, 120, tw->position.x, tw->position.y, tw->position.z, 120.0f);
    }
    // About once in 500 passes the bat leaves by itself for a point near its roost. This overrides
    // kBatFlying if both happen in one pass.
    if (Random01() < 0.002f) ChooseReturnTarget(tw, b);
}

// The three patterns share one flight step; a number outside 0 to 2 sends the bat home, as does
// being 100 or more from the roost on a tenth pass.
void Fly(TaskWork* tw, BatRecord* b) {
    if (b->pattern >= 0 && b->pattern < kFlightPatterns) {
        FlightStep(tw, b);
        if (b->passes % 10 == 0 && Distance(tw->position, b->target) > kReached)
            b->pattern = static_cast<int32_t>(Random01() * kFlightPatterns);
    } else {
        ChooseReturnTarget(tw, b);
        return;
    }
    if (b->passes % 10 == 0 && Distance(tw->position, b->roost) >= kHomeDistance) ChooseReturnTarget(tw, b);
}

// The bat must be within 0.2 of the target on two passes before it lands; the first only sets the
// flag. Landing snaps it to the stored roost, which removes the target's random offset.
void Return(TaskWork* tw, BatRecord* b) {
    FlightStep(tw, b);
    if (Distance(tw->position, b->target) > kReached) return;
    if ((b->flags & kBatReachedOnce) == 0) {
        b->flags |= kBatReachedOnce;
        return;
    }
    tw->mode = kBatHanging;
    tw->position = b->roost;
    tw->rotation.x = b->roostRotation[0];
    tw->rotation.y = b->roostRotation[1];
    tw->rotation.z = b->roostRotation[2];
}

} // namespace

BatRecord* BatRecordOf(const Task* task) { return SmallWorkRecord<BatRecord>(task); }

void BatMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    BatRecord* b = BatRecordOf(task);
    // While a stop flag is set, the bat is drawn in its hanging attitude and neither moves nor
    // animates.
    if (GetGlobalStopFlags() != 0) {
        if (b == nullptr) b = NewRecord(task);
        tw->rotation.x = kHanging;
        DrawBat(task);
        return;
    }
    if (tw->mode == kBatSetUp) {
        SetUp(task);
        DrawBat(task);
        return;
    }
    if (b == nullptr) return;
    CurrentBat = b;
    switch (tw->mode) {
    case kBatHanging: Hang(task, b); break;
    case kBatFlying: Fly(tw, b); break;
    case kBatReturning: Return(tw, b); break;
    // Returns before Animate and the pass count, as the record may be gone after the kill.
    default: KillObjectAndForget(task); CurrentBat = nullptr; return;
    }
    if (tw->mode != kBatHanging) DrawBat(task);
    Animate(tw, b);
    ++b->passes;
    b->position = tw->position;
    CurrentBat = nullptr;
}

// ---- spiders ----

namespace {

// The thread: its two points (the spider and above it) and their colours.
struct SpiderThread {
    // Points into the two arrays below, so the struct has to stay at its allocated address.
    PolygonRecord line;
    float points[6];
    uint32_t colours[2];
};

constexpr float kCeilingProbe = 400.0f, kFloorProbe = 1000.0f, kThreadAbove = 400.0f;

float& Frame(TaskWork* tw) { return tw->workFloatA; }
SpiderThread* ThreadOf(TaskWork* tw) { return static_cast<SpiderThread*>(tw->workPtrB); }

// The land along the segment from `from` by `by`: the point it meets, or none.
bool Probe(const Vec3& from, const Vec3& by, GroundSegmentProbe* out) {
    *out = {};
    // The vector carries length as well as direction: {0, 400, 0} searches up to 400 above the
    // origin. When this returns false, callers use a fallback and not the hit point.
    out->origin = from;
    out->vector = by;
    return ProbeGroundAtPoint(out, nullptr) != nullptr;
}

// Points and colours live in the same block as the line, so one release covers them all.
void FreeThread(Task* task) {
    FreeMemory(task->work->workPtrB);
    task->work->workPtrB = nullptr;
}

// The points are copies, so this must follow every change of the spider's position. The upper end
// stays 400 above the spider and moves with it.
void MoveThread(TaskWork* tw) {
    SpiderThread* t = ThreadOf(tw);
    if (t == nullptr) return;
    t->points[0] = tw->position.x;
    t->points[1] = tw->position.y;
    t->points[2] = tw->position.z;
    t->points[3] = tw->position.x;
    t->points[4] = tw->position.y + kThreadAbove;
    t->points[5] = tw->position.z;
}

void DrawSpider(TaskWork* tw) {
    PushObjectPose(tw);
    // scale.x serves all three axes because a thread spider keeps its top height in scale.y and
    // may get its bottom from scale.z.
    kvScale(nullptr, tw->scale.x, tw->scale.x, tw->scale.x);
    DrawAction(SpiderAction, Frame(tw));
    kvPopMatrix1();
}

void DrawThreadSpider(Task* task) {
    if (LogicPassesLeft != 0 || SpiderAction == nullptr) return;
    TaskWork* tw = task->work;
    SetStageObjectTexlist();
    DrawSpider(tw);
    // The points are world positions, so the line is drawn after DrawSpider has popped its pose.
    if (const SpiderThread* t = ThreadOf(tw)) DrawLines3D(&t->line, 2, 0x40);
}

void DrawCrawlingSpider(Task* task) {
    if (LogicPassesLeft != 0 || SpiderAction == nullptr) return;
    SetStageObjectTexlist();
    DrawSpider(task->work);
}

void SetUpThreadSpider(Task* task) {
    TaskWork* tw = task->work;
    ThreadSpiderWork* w = ThreadSpiderOf(task);
    if (tw->scale.x == 0.0f) tw->scale.x = kSpiderDefaultSize;
    GroundSegmentProbe probe;
    const float ceiling = Probe(tw->position, {0.0f, kCeilingProbe, 0.0f}, &probe) ? probe.hitPoint.y : tw->position.y;
    // Hangs it below the ceiling in proportion to its size: 0.06 gives 1.41. With no ceiling
    // within 400, its placed height counts as the ceiling.
    const float height = ceiling - tw->scale.x * 23.5f;
    tw->position.y = height;
    tw->rotation.x = 0x4000;
    const float bottom = tw->scale.z;
    // From here on scale.y is the upper limit that StepThreadSpider tests.
    tw->scale.y = height;
    if (bottom != 0.0f) {
        w->bottom = bottom;
    } else {
        const float floor = Probe(tw->position, {0.0f, -kFloorProbe, 0.0f}, &probe) ? probe.hitPoint.y : 0.0f;
        w->bottom = ThreadSpiderBottom(height, height - floor, Random01());
    }
    w->timer = 90.0f + 30.0f * Random01();
    auto* thread = static_cast<SpiderThread*>(AllocMemory(sizeof(SpiderThread)));
    if (thread != nullptr) {
        *thread = {};
        thread->colours[0] = thread->colours[1] = kThreadColour;
        thread->line = {thread->points, thread->colours, nullptr, 2};
    }
    // May be null when memory ran out; the spider then moves and draws without a thread.
    tw->workPtrB = thread;
    MoveThread(tw);
    task->display = DrawThreadSpider;
    task->destructor = FreeThread;
    tw->mode = kSpiderResting;
}

void StepThreadSpider(Task* task) {
    TaskWork* tw = task->work;
    ThreadSpiderWork* w = ThreadSpiderOf(task);
    if (tw->mode == kSpiderResting) {
        AdvanceLoopFrame(SpiderAction, &Frame(tw), 1.0f);
        w->timer -= 1.0f;
        if (w->timer < 0.0f) {
            tw->mode = kSpiderMoving;
            w->timer = 48.0f + 12.0f * Random01();
            // Adding 0.2 away from zero rules out a near standstill: a random 0.25 gives -0.15 and
            // then -0.35 a pass, and speeds lie between 0.2 and 0.5 either way.
            const float climb = 0.6f * Random01() - 0.3f;
            w->climb = climb + (climb < 0.0f ? -0.2f : 0.2f);
        }
        return;
    }
    const float next = tw->position.y + w->climb;
    w->timer -= 1.0f;
    // The new height is tested before it is stored, so the spider rests without ever passing
    // either limit.
    if (w->timer < 0.0f || next > tw->scale.y || next <= w->bottom) {
        tw->mode = kSpiderResting;
        w->timer = 90.0f + 30.0f * Random01();
        return;
    }
    tw->position.y = next;
    MoveThread(tw);
}

CrawlingSpiderWork* Walk(Task* task) { return ViewOf<CrawlingSpiderWork>(task->motionWork); }

// The spider's own down axis: its up (0, 1, 0) turned by its x and z.
Vec3 Down(const TaskWork* tw) {
    // With both angles 0 this gives (0, -1, 0); with z at a quarter turn it gives (1, 0, 0),
    // towards a wall on the +x side.
    const float cx = kvCos(tw->rotation.x), sx = kvSin(tw->rotation.x), cz = kvCos(tw->rotation.z),
                sz = kvSin(tw->rotation.z);
    const Vec3 up{-sz * cx, cz * cx, sx};
    return {-up.x, -up.y, -up.z};
}

// Stands the spider on the surface it meets along its down axis.
bool StandOnSurface(TaskWork* tw, const Vec3& from, float reach, float body) {
    const Vec3 d = Down(tw);
    GroundSegmentProbe probe;
    // A miss leaves position and rotation untouched.
    if (!Probe(from, {d.x * reach, d.y * reach, d.z * reach}, &probe)) return false;
    tw->rotation.x = probe.angleX;
    tw->rotation.z = probe.angleZ;
    // Raised off the surface by its body, against its new down axis.
    const Vec3 down = Down(tw);
    tw->position = {probe.hitPoint.x - down.x * body, probe.hitPoint.y - down.y * body,
                    probe.hitPoint.z - down.z * body};
    return true;
}

void SetUpCrawlingSpider(Task* task) {
    TaskWork* tw = task->work;
    CrawlingSpiderWork* w = Walk(task);
    if (tw->scale.x == 0.0f) tw->scale.x = kSpiderDefaultSize;
    const ObjectNode* root = SpiderAction != nullptr ? SpiderAction->object : nullptr;
    // The height of the action's root node, scaled, lifts the spider off the surface; without an
    // action it is 0.
    w->body = (root != nullptr ? root->position.y : 0.0f) * tw->scale.x;
    StandOnSurface(tw, tw->position, 200.0f, w->body);
    w->timer = 60.0f + 60.0f * Random01();
    w->speed = 0.4f + 0.4f * (Random01() - 0.5f);
    w->start = tw->position;
    task->display = DrawCrawlingSpider;
    task->destructor = NullFunction;
    tw->mode = kSpiderResting;
}

void StepCrawlingSpider(Task* task) {
    TaskWork* tw = task->work;
    CrawlingSpiderWork* w = Walk(task);
    w->timer -= 1.0f;
    if (tw->mode == kSpiderResting) {
        if (w->timer < 0.0f) {
            tw->mode = kSpiderMoving;
            // Turns the heading by up to 40 degrees either way, about 7281 units.
            tw->rotation.y += static_cast<int32_t>((Random01() - 0.5f) * 80.0f * 65536.0f / 360.0f);
            w->timer = 60.0f + 60.0f * Random01();
        }
        return;
    }
    if (w->timer < 0.0f) {
        tw->mode = kSpiderResting;
        w->timer = 60.0f + 60.0f * Random01();
        return;
    }
    AdvanceLoopFrame(SpiderAction, &Frame(tw), 3.0f * w->speed);
    // One step: the surface 10 ahead, along its own down axis.
    const float c = kvCos(tw->rotation.y), s = kvSin(tw->rotation.y);
    const Vec3 ahead{tw->position.x + 10.0f * s, tw->position.y, tw->position.z + 10.0f * c};
    // With no surface ahead it stays where it is and turns round, so the next step leads back.
    if (!StandOnSurface(tw, ahead, 200.0f, w->body)) tw->rotation.y += 0x8000;
}

} // namespace

float ThreadSpiderBottom(float height, float drop, float r) {
    if (drop <= 80.0f) return height - (0.6f * drop + 0.2f * drop * r);
    return height - 80.0f + 40.0f * r;
}

ThreadSpiderWork* ThreadSpiderOf(Task* task) { return ViewOf<ThreadSpiderWork>(task->smallWork); }

void ThreadSpiderMain(Task* task) {
    TaskWork* tw = task->work;
    if (ThreadSpiderOf(task) == nullptr) return;
    if (tw->mode == kSpiderSetUp) SetUpThreadSpider(task);
    else StepThreadSpider(task);
    // The range check comes after the draw, so nothing here uses the task once it may have been
    // killed.
    DrawThreadSpider(task);
    KillIfOutOfRange(task);
}

void CrawlingSpiderMain(Task* task) {
    TaskWork* tw = task->work;
    if (Walk(task) == nullptr) return;
    if (tw->mode == kSpiderSetUp) SetUpCrawlingSpider(task);
    else StepCrawlingSpider(task);
    DrawCrawlingSpider(task);
    KillIfOutOfRange(task);
}
