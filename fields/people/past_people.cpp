// The village's people and walkers: making them, their four motions with
// cross-fades, walking the path in the group's sorted list, stopping for the
// player, talking and drawing.
#include "fields/people/past_people.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_lights.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/level_state.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "events/event_runtime.h"
#include "fields/field_control.h"
#include "fields/message_files.h"
#include "fields/people/people.h"
#include "objects/ground_query.h"
#include "objects/interact_points.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/music.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

// The kind of each walker by its number. CreatePastWalkers makes no more than kPastWalkers, which
// keeps the index inside this table.
const uint8_t PastWalkerKinds[kPastWalkers] = {0, 1, 2, 0, 1, 2, 0, 0, 0, 1, 0, 1, 2, 0, 1, 0, 1, 2, 0, 1};

namespace {

constexpr uint8_t kPlacedCollisionKind = 4;
constexpr uint8_t kWalkerCollisionKind = 5;
constexpr uint32_t kPointFlags = kInteractNeedsLevel | kInteractNeedsFacing;
constexpr float kTalkReach = 20.0f;
constexpr float kDefaultRangeSq = 168100.0f; // 410 units
constexpr float kNearSq = 22500.0f;          // 150 units: posed, else drawn still
// Amounts added to the fade each pass: about 12 passes for a blend into idling or talking, about
// 30 when a walker stops or sets off.
constexpr float kIdleFade = 1.0f / 12.0f;
constexpr float kWalkerFade = 1.0f / 30.0f;
constexpr float kRestartChance = 0.1f;
constexpr float kStepFactor = 0.5f;
constexpr float kWalkStepScale = 4.0f;
constexpr int32_t kTurnLimit = 910; // 5 degrees a frame
// Added to the player's radius. The gap between them stops a walker from dithering: with a radius
// of 5 it halts inside 15 units and sets off again beyond 25, and in between it keeps doing what
// it did.
constexpr float kStopReach = 10.0f, kGoReach = 20.0f;
constexpr float kStartProbe = 50.0f;
constexpr float kVisibleRadius = 15.0f;
constexpr uint32_t kOwnMaterialDrawBit = 16;
constexpr int32_t kPeopleLightSet = 2;
// The height the player looks at when he talks to a person, by kind.
constexpr float kLookHeight[kPastPersonKinds] = {8.0f, 9.0f, 9.5f};

// Several people have points, and only the owner of the active one may release it.
bool OwnsActivePoint(const Task* task) { return ActiveInteractPoint != nullptr && ActiveInteractPoint->id == InteractId(task); }

// An unknown motion number gives null here and speed 0 below, so callers need no range check of
// their own.
Motion* MotionOf(const PastPersonWork* w, uint32_t m) { return m < PastMotion::Count ? w->kind->motions[m].motion : nullptr; }
float SpeedOf(const PastPersonWork* w, uint32_t m) { return m < PastMotion::Count ? w->kind->motions[m].speed : 0.0f; }
float LastFrame(const Motion* m) { return m != nullptr && m->frameCount > 0 ? static_cast<float>(m->frameCount - 1) : 0.0f; }

// Asks for a motion; the current one blends into it at `step` a frame.
void Request(PastPersonWork* w, uint32_t motion, float step) {
    // The current motion and its frame stay as they are until PastPersonExec completes the fade. A
    // request made during a blend starts the fade over from that same current motion.
    w->requested = motion;
    w->fade = 0.0f;
    w->fadeStep = step;
}

// Advances the current motion by `factor` of its speed; true when it passed
// its last frame and starts over.
bool Advance(PastPersonWork* w, float factor) {
    w->frame += SpeedOf(w, w->motion) * factor;
    const float last = LastFrame(MotionOf(w, w->motion));
    if (w->frame < last) return false;
    // The overshoot is carried over to keep loops even: with 31 frames the last is 30, so 29.6
    // plus 0.8 gives 30.4 and wraps to 0.4. A missing or one-frame motion has last 0 and is set to
    // frame 0, which avoids a division by zero.
    w->frame = last > 0.0f ? std::fmod(w->frame, last) : 0.0f;
    return true;
}

// Uses the distance PastPersonExec stored on its latest run; it does not measure anew.
bool InRange(const PastPersonWork* w) { return w->distanceSq < w->rangeSq; }

int32_t KindOf(int32_t kind) { return kind >= 0 && kind < kPastPersonKinds ? kind : 0; }

// The person's record, hint and proximity point; false (the records freed)
// when its hint has no text.
bool MakePerson(Task* task, int32_t kind, int32_t hint, uint32_t motion) {
    auto* w = static_cast<PastPersonWork*>(AllocMemoryZero(1, sizeof(PastPersonWork)));
    auto* record = static_cast<HintRecordB*>(AllocMemoryZero(1, sizeof(HintRecordB)));
    // The hint lookup comes last because it writes into the record, which must exist by then.
    if (w == nullptr || record == nullptr || hint < 0 || GetHintFromTableB(hint, record) == 0) {
        FreeMemory(record);
        FreeMemory(w);
        return false;
    }
    kind = KindOf(kind);
    w->object = PastField.people[kind].object;
    w->texlist = PastField.peopleTexlist;
    w->kind = &PastField.motionSets[kind];
    w->lookHeight = kLookHeight[kind];
    w->record = record;
    w->hint = hint;
    // Motion and request start out equal with the fade complete, so the person begins in this
    // motion without a blend.
    w->motion = w->requested = motion;
    w->fade = 1.0f;
    w->animate = 1;
    w->rangeSq = kDefaultRangeSq;
    TaskWork* tw = task->work;
    w->facing = static_cast<uint16_t>(tw->rotation.y);
    // From here on PastPersonOf can find the record through the task.
    task->motionWork = HangRecord(w);
    // The point is given addresses inside the task and the record, so it has to be removed before
    // either goes; FreePastPerson does that. Its reach is the body's radius plus 20 units.
    RegisterInteractPoint(InteractId(task), &tw->position.x, &w->facing, &w->activity, kPointFlags,
                          w->kind->collision.a + kTalkReach);
    // Installed only on success. After a failure the caller decides what the task does next.
    task->exec = PastPersonExec;
    task->display = DrawPastPerson;
    task->destructor = FreePastPerson;
    return true;
}

// The talk button near the person opens its hint; player 0 looks at it.
void Talk(Task* task) {
    PastPersonWork* w = PastPersonOf(task);
    const TaskWork* p0 = PlayerTaskWorks[0];
    // With player 0 in mode 3 or above and not holding, no talk begins, and a point of this person
    // that is already active is released.
    if (p0 != nullptr && p0->mode >= 3 && (p0->flags & kPlayerHolding) == 0) {
        if (OwnsActivePoint(task)) DeactivateInteractPoint();
        return;
    }
    if (w->activity == 0) return;
    // Cleared at once so that one press opens the box once.
    w->activity = 0;
    // The text may have changed since the person appeared (a flag set).
    auto* fresh = static_cast<HintRecordB*>(AllocMemoryZero(1, sizeof(HintRecordB)));
    if (fresh != nullptr && GetHintFromTableB(w->hint, fresh) != 0) {
        // The old record is freed only after the new lookup has worked; otherwise the earlier text
        // is kept and shown.
        FreeMemory(w->record);
        w->record = fresh;
    } else {
        FreeMemory(fresh);
    }
    // The flag's address is handed over before the hint is shown, since Talking waits for this
    // flag to return to zero.
    SetMessageBusyFlagPtr(&w->busy);
    ShowHintEntryB(w->record);
    const TaskWork* tw = task->work;
    const Vec3 look = {tw->position.x, tw->position.y + w->lookHeight, tw->position.z};
    SetPlayerLookAtAngle(0, &look);
    Request(w, PastMotion::Talk, kIdleFade);
}

// ---- the motions ----

bool Idle(Task* task) {
    PastPersonWork* w = PastPersonOf(task);
    if (!InRange(w)) return false;
    // Beyond 150 units the person is drawn unposed, though its frame keeps advancing below.
    w->animate = w->distanceSq < kNearSq ? 1 : 0;
    if (Advance(w, 1.0f) && Random01() < kRestartChance) Request(w, PastMotion::Idle, kIdleFade);
    return true;
}

bool Talking(Task* task) {
    PastPersonWork* w = PastPersonOf(task);
    // This runs only when the fade into Talk is done, so a box closed during the fade is noticed
    // then. Asking for Idle changes the request, so the controls are handed back once.
    if (w->requested == PastMotion::Talk && w->busy == 0) {
        // The box has closed: the player gets his controls and look back.
        if (OwnsActivePoint(task)) DeactivateInteractPoint();
        ClearPlayerLook(0);
        Request(w, PastMotion::Idle, kIdleFade);
    }
    Advance(w, 1.0f);
    return InRange(w);
}

// The index of the path point a walker heads for: the next one in its
// direction from its distance; past either end it turns back.
int32_t NextPoint(const PedestrianNode& n, const PedestrianRoot* r) {
    const int32_t count = static_cast<int32_t>(r->pointCount);
    // The comparisons are strict, so a walker exactly on a point heads for the one beyond it. With
    // points at 0, 100 and 250 and distance 100, going forward gives index 2 and going back gives
    // index 0; at 250 going forward gives -1.
    if (n.direction > 0) {
        for (int32_t i = 0; i < count; ++i) {
            if (static_cast<float>(r->points[i].distance) > n.distance) return i;
        }
    } else {
        for (int32_t i = count - 1; i >= 0; --i) {
            if (static_cast<float>(r->points[i].distance) < n.distance) return i;
        }
    }
    return -1;
}
int32_t TargetPoint(PedestrianNode& n, const PedestrianRoot* r) {
    int32_t i = NextPoint(n, r);
    // At an end of the path the direction flips and the search runs once more. Index 0 is left for
    // a path where neither direction finds a point.
    if (i < 0) {
        n.direction = static_cast<int8_t>(-n.direction);
        i = NextPoint(n, r);
    }
    return i >= 0 ? i : 0;
}

// Back in its place in the list after it moved: the list was sorted
// before, so the list is sorted again once this walker is.
void KeepSorted(PedestrianList* list, PedestrianNode* n) {
    // Equal distances count as sorted, so two walkers level with each other do not keep the loop
    // going.
    while ((n->previous != nullptr && n->previous->distance > n->distance) ||
           (n->next != nullptr && n->next->distance < n->distance)) {
        PedestrianList_Resort(list, n);
    }
}

bool Walk(Task* task) {
    PastPersonWork* w = PastPersonOf(task);
    PedestrianRoot* r = w->root != nullptr ? PedestrianRootOf(w->root) : nullptr;
    if (r == nullptr || r->points == nullptr || r->pointCount < 2) return InRange(w);
    // Walkers move only in the pass with none left, so the step is per frame however many logic
    // passes a frame has.
    if (LogicPassesLeft != 0) return InRange(w);
    TaskWork* tw = task->work;
    PedestrianNode& n = w->node;
    const float length = static_cast<float>(r->points[r->pointCount - 1].distance);
    // Crowd and lane are handled before the target is chosen, so a change to the direction or lane
    // already counts in this step.
    PedestrianList_TurnInCrowd(&n, length);
    PedestrianList_KeepLane(&n);
    const int32_t target = TargetPoint(n, r);
    const PedestrianPathPoint& p = r->points[target];
    // The lane picks a spot across the path: lane 0 aims at the second edge, lane 3 at 60 percent
    // of the way to the first.
    const float l = 0.2f * static_cast<float>(n.lane);
    const float tx = p.secondX + (p.firstX - p.secondX) * l, tz = p.secondZ + (p.firstZ - p.secondZ) * l;
    // Turns the short way and by no more than 910 a step. A turn of 3000 towards a fixed yaw takes
    // four steps: three of 910 and one of 270.
    const int32_t turn = std::clamp(AngleDiff(tw->rotation.y, PedestrianYawToward(tx - tw->position.x, tz - tw->position.z)),
                                    -kTurnLimit, kTurnLimit);
    tw->rotation.y = (tw->rotation.y + turn) & 0xFFFF;
    const float step = w->kind->walkingSpeed * kWalkStepScale * n.speedFactor;
    tw->position.x += step * kvCos(tw->rotation.y);
    // Yaw 0 points along +x and a quarter turn, 0x4000, along -z, hence the minus sign.
    tw->position.z -= step * kvSin(tw->rotation.y);
    PedestrianFollowGround(tw);
    // Progress counts the whole step along the path, even while the walker is still turning or off
    // its line. It is kept between 0 and the path's length.
    n.distance = std::clamp(n.distance + step * static_cast<float>(n.direction), 0.0f, length);
    n.point = static_cast<int16_t>(PedestrianPath_PointAt(r->points, r->pointCount, n.distance));
    // The same factor scales the step and the animation, so the feet keep pace with the ground
    // covered.
    Advance(w, n.speedFactor);
    // Must follow the change of distance, which is the key the list is sorted by.
    KeepSorted(&r->list, &n);
    return InRange(w);
}

bool PlayOnce(Task* task) {
    PastPersonWork* w = PastPersonOf(task);
    // When the motion has played through, the person blends back to idling.
    if (Advance(w, 1.0f)) Request(w, PastMotion::Idle, kIdleFade);
    return InRange(w);
}

using Behaviour = bool (*)(Task*);
// Indexed by motion number, so the order must match PastMotion. Each function returns whether the
// person is to be drawn and collide in this pass.
constexpr Behaviour kBehaviours[PastMotion::Count] = {Idle, Talking, Walk, PlayOnce};

// An empty placement: the kind's model as a marker while the game stands
// stopped (the global stop flags).
void EmptyPlacement(Task* task) {
    if (GetGlobalStopFlags() == 0 || LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    const int32_t kind = KindOf(tw->rotation.x);
    if (PastField.people[kind].object == nullptr) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y + PastField.motionSets[kind].heightOffset, tw->position.z);
    SetTexlist(PastField.peopleTexlist);
    DrawObject(PastField.people[kind].object);
    kvPopMatrix1();
}

// The ground under a point of the path: from just above the act's entrance
// nearest to it, as the path file keeps no heights.
float StartHeight(float x, float z) {
    const int32_t act = CurrentAct & 0xFF;
    float y = 0.0f;
    // An act without an entrance table keeps height 0 as the starting guess.
    if (act < kPastActs) {
        float best = 3.0e38f;
        const FieldEntrances& e = PastEntrances[act];
        for (int32_t i = 0; i < e.count; ++i) {
            const float dx = e.points[i].x - x, dz = e.points[i].z - z;
            if (dx * dx + dz * dz < best) {
                best = dx * dx + dz * dz;
                y = e.points[i].y;
            }
        }
    }
    // Probes from 50 units above the guess: an entrance at height 10 gives a probe from 60. When
    // no floor is found, the entrance's height is used.
    const float ground = GetGroundHeightAt(x, y + kStartProbe, z, nullptr);
    return ground > kNoFloorHeight ? ground : y;
}

Task* CreateWalker(Task* root, int32_t k, float start) {
    PedestrianRoot* r = PedestrianRootOf(root);
    Task* task = CreateChildTask(kTaskWork, PastPersonExec, root);
    if (task == nullptr) return nullptr;
    const int32_t hint = WalkerMessageNumber(kPastWalkerEntries, static_cast<uint8_t>(k));
    if (task->work == nullptr || !MakePerson(task, PastWalkerKinds[k], hint, PastMotion::Walk)) {
        // Set-up failed: the task goes at its next run.
        task->exec = NullFunction;
        FreeTask(task);
        return nullptr;
    }
    PastPersonWork* w = PastPersonOf(task);
    // A root marks a walker: it is what PastPersonExec and FreePastPerson test. It is set only
    // after MakePerson has succeeded, and the node joins the list below.
    w->root = root;
    w->mayTalk = PastWalkerMayTalk;
    PedestrianNode& n = w->node;
    n.distance = start;
    n.speedFactor = kStepFactor;
    n.lane = static_cast<int8_t>(crt_rand() % 5);
    // Odd numbers start towards the far end of the path and even ones towards its beginning.
    n.direction = k % 2 != 0 ? 1 : -1;
    n.point = static_cast<int16_t>(PedestrianPath_PointAt(r->points, r->pointCount, start));
    const Vec3 at = PedestrianPath_Interpolate(r->points, n.point, start, n.lane);
    TaskWork* tw = task->work;
    tw->position = {at.x, StartHeight(at.x, at.z), at.z};
    // Facing along the path, the way it walks.
    const PedestrianPathPoint& a = r->points[n.point];
    // Reads the following point as well, so n.point must be the start of a stretch and not the
    // path's last point.
    const PedestrianPathPoint& b = r->points[n.point + 1];
    const float sign = static_cast<float>(n.direction);
    tw->rotation.y = PedestrianYawToward(sign * (b.secondX - a.secondX), sign * (b.secondZ - a.secondZ)) & 0xFFFF;
    w->facing = static_cast<uint16_t>(tw->rotation.y);
    InitCollision(task, &w->kind->collision, 1, kWalkerCollisionKind);
    // Inserted only now, as the list is ordered by the distance set above.
    PedestrianList_Insert(&r->list, &n);
    return task;
}

} // namespace

PastPersonWork* PastPersonOf(Task* task) { return HungRecord<PastPersonWork>(task->motionWork); }

void PastPeopleMain(Task* task) {
    TaskWork* tw = task->work;
    const HintTable* table = MessageBoxData.secondaryTable;
    // The set record's fields are reused: scale.z is the hint number, rotation.x the kind and
    // scale.x the range.
    const int32_t hint = static_cast<int32_t>(tw->scale.z);
    if (table == nullptr || hint < 0 || hint >= table->count || !MakePerson(task, tw->rotation.x, hint, PastMotion::Idle)) {
        task->exec = EmptyPlacement;
        return;
    }
    PastPersonWork* w = PastPersonOf(task);
    // The value is already squared: 22500 means 150 units. Zero keeps the default of 410 units.
    if (tw->scale.x != 0.0f) w->rangeSq = tw->scale.x;
    InitCollision(task, &w->kind->collision, 1, kPlacedCollisionKind);
    PastPersonExec(task);
}

void CreatePastWalkers(Task* root) {
    PedestrianRoot* r = PedestrianRootOf(root);
    if (r->pointCount < 2 || r->toCreate <= 0) return;
    const int32_t count = std::min<int32_t>(r->toCreate, kPastWalkers);
    const float length = static_cast<float>(r->points[r->pointCount - 1].distance);
    for (int32_t i = count; i >= 1; --i) {
        const int32_t k = i - 1;
        // Each walker gets its own equal stretch of the path and a random place within it. For
        // length 1000 and 4 walkers, number 3 starts from 750 up, and a random value of 0.5 puts
        // it at 875.
        const float start = std::trunc((Random01() + static_cast<float>(k)) * length / static_cast<float>(count));
        // Only walkers that were really made are counted, so a failed one leaves the number lower.
        if (CreateWalker(root, k, start) != nullptr) ++r->created;
    }
}

void PastPersonExec(Task* task) {
    PastPersonWork* w = PastPersonOf(task);
    if (IsEventRunning()) {
        // Noted even when the person stands frozen, so the check below runs once after the event
        // is over.
        w->eventSeen = 1;
        if (EventPedestriansActive == 0) return;
    } else if (w->eventSeen != 0) {
        w->eventSeen = 0;
        // A placed person whose text the event took away goes.
        HintRecordB check{};
        // Walkers have a root and are spared this check. The lookup fills a local record, so the
        // person's own text is untouched.
        if (w->root == nullptr && GetHintFromTableB(w->hint, &check) == 0) {
            FreeTask(task);
            return;
        }
    }
    TaskWork* tw = task->work;
    // Measured before anything else, since the talk test, the range test and the behaviours all
    // use it.
    w->distanceSq = PedestrianSquaredToPlayer(tw);
    // A placed person has no mayTalk and may always try. For a walker the call also does the
    // stopping and setting off, so it must run every pass.
    if (w->mayTalk == nullptr || w->mayTalk(task)) {
        Talk(task);
    } else if (w->activity != 0 && OwnsActivePoint(task)) {
        // Talk pressed while it may not talk (it walks): the player gets his
        // controls back rather than waiting for a box that never opens.
        DeactivateInteractPoint();
    }
    bool shown = InRange(w);
    // While a blend runs no behaviour is called, so a walker stands in place until its fade has
    // finished.
    if (w->motion != w->requested) {
        w->fade += w->fadeStep;
        if (w->fade >= 1.0f) {
            w->motion = w->requested;
            // The new motion starts at frame 0, the same frame DrawPastPerson blends towards, so
            // the pose does not jump when the blend ends.
            w->frame = 0.0f;
            w->fade = 1.0f;
        }
    } else {
        shown = kBehaviours[w->motion < PastMotion::Count ? w->motion : PastMotion::Idle](task);
    }
    // The interact point reads this copy, so it is refreshed after the behaviour may have turned
    // the person.
    w->facing = static_cast<uint16_t>(tw->rotation.y);
    // Out of range the person is neither drawn nor registered for collision.
    if (!shown) return;
    DrawPastPerson(task);
    RegisterCollision(tw);
}

bool PastWalkerMayTalk(Task* task) {
    PastPersonWork* w = PastPersonOf(task);
    // Refusing during a talk keeps a second press from opening the hint again while the box is up.
    if (w->requested == PastMotion::Talk || w->requested == PastMotion::Once || !InRange(w)) return false;
    const float d = std::sqrt(w->distanceSq);
    const float r = PedestrianPlayerRadius();
    if (w->requested == PastMotion::Walk) {
        // Even when the walker is told to stop here, this pass refuses; a talk needs the Idle
        // request to be in place already.
        if (d < r + kStopReach) Request(w, PastMotion::Idle, kWalkerFade);
        return false;
    }
    if (d > r + kGoReach) {
        Request(w, PastMotion::Walk, kWalkerFade);
        return false;
    }
    return true;
}

void DrawPastPerson(Task* task) {
    const TaskWork* tw = task->work;
    PastPersonWork* w = PastPersonOf(task);
    // The exec's conditions are tested again because this is also the task's display function and
    // can be called without it.
    if (LogicPassesLeft != 0 || (IsEventRunning() && EventPedestriansActive == 0) || !InRange(w)) return;
    if (CheckPointVisible(tw->position.x, tw->position.y, tw->position.z, kVisibleRadius) == 0) return;
    SaveDrawControl();
    SetDrawControlBits(kOwnMaterialDrawBit);
    SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // Drawn before the height offset and the turn, so it sits at the task's own position, sized by
    // the body's radius.
    DrawFixedModelScaled(w->kind->collision.a);
    kvTranslate(nullptr, 0.0f, w->kind->heightOffset, 0.0f);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    ApplyLightSet(kPeopleLightSet);
    SetTexlist(w->texlist);
    Motion* current = MotionOf(w, w->motion);
    Motion* requested = MotionOf(w, w->requested);
    if (w->animate == 0 || current == nullptr) {
        DrawObject(w->object);
    } else if (w->motion != w->requested && requested != nullptr) {
        // Blends the running frame of the current motion with frame 0 of the requested one, by the
        // fade from 0 to 1.
        MotionBlend blend = {current, requested, w->frame, 0.0f};
        DrawObjectMotionBlend(w->object, &blend, w->fade);
    } else {
        DrawMotion(w->object, current, w->frame);
    }
    // The light set, material and draw control are put back so that later drawing does not inherit
    // them.
    ApplyLightSet(0);
    kvPopMatrix1();
    ResetMaterial();
    RestoreDrawControl();
}

void FreePastPerson(Task* task) {
    PastPersonWork* w = PastPersonOf(task);
    if (w == nullptr) return;
    // The list node lies inside the record, so a walker must leave the list here or its neighbours
    // would point at released memory.
    if (w->root != nullptr) PedestrianList_Remove(&PedestrianRootOf(w->root)->list, &w->node);
    FreeMemory(w->record);
    w->record = nullptr;
    RemoveInteractPoint(InteractId(task));
    // The busy flag lies inside the record too, and the message box must not write to it once the
    // person is gone.
    DropMessageBusyFlag(&w->busy);
}
