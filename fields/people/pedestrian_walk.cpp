// The walkers and the placed people: what they do each frame (stand, pose
// for a talk, walk the path, play a bump), stopping for the player, talking,
// and drawing with a blend between two motions.
#include <cmath>
#include <numbers>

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
#include "fields/people/pedestrians.h"
#include "fields/people/people.h"
#include "objects/ground_query.h"
#include "objects/interact_points.h"
#include "platform/kv/matrix_stack.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

namespace {

constexpr int32_t kWalkerTaskFlags = kTaskWork;
constexpr uint8_t kWalkerCollisionKind = 5;
constexpr uint8_t kPlacedCollisionKind = 4;
constexpr float kDefaultRangeSq = 168100.0f; // 410 units
// A placed person whose scale.x lies below this gets kDefaultRangeSq instead, so a zeroed field
// means the default range and not "never shown".
constexpr float kUnsetRange = 0.01f;
constexpr float kNearSq = 22500.0f;          // 150 units
constexpr float kTalkReach = 20.0f;
constexpr float kWalkScale = 1.9f;
constexpr float kStartSpeedFactor = 0.5f;
constexpr int32_t kTurnLimit = 2730;         // 15 degrees a frame
constexpr int32_t kOrlumbraTurnLimit = 910;  // 5 degrees a frame
constexpr float kStandBlend = 1.0f / 12.0f;
constexpr float kPlayerBlend = 1.0f / 30.0f;
constexpr float kBumpBlend = 0.25f;
// The gap between the two reaches keeps a walker from flickering between standing and walking.
// With a player radius of 5 it stops under 15 units and sets off again only beyond 25; in between
// it keeps what it is doing.
constexpr float kStopReach = 10.0f, kGoReach = 20.0f;
constexpr float kGroundProbe = 5.0f, kGroundAccept = 15.0f;
constexpr float kStartProbe = 50.0f;
constexpr float kVisibleRadius = 15.0f;
constexpr float kRestartChance = 0.1f;
constexpr uint16_t kBumpingPlayer = 0x0400;
constexpr uint32_t kOwnMaterialDrawBit = 16;
constexpr int32_t kPedestrianLightSet = 2;
constexpr int kVellgroveKinds = 26;


// Null for a missing motion set or an index past the seven behaviours. DrawPedestrian then falls
// back to the unposed model, and Advance treats the motion as zero frames long.
Motion* MotionOf(const PedestrianWork* w, uint32_t behaviour) {
    return w->motions != nullptr && behaviour < 7 ? w->motions->motions[behaviour].motion : nullptr;
}
float StepOf(const PedestrianWork* w, uint32_t behaviour) {
    return w->motions != nullptr && behaviour < 7 ? w->motions->motions[behaviour].speed : 0.0f;
}
// The index of the last frame, not the count: 31 frames give 30. A null or empty motion gives 0.
float LastFrame(const Motion* m) { return m != nullptr && m->frameCount > 0 ? static_cast<float>(m->frameCount - 1) : 0.0f; }

bool IsPose(uint32_t b) { return b == PedestrianBehaviour::PoseA || b == PedestrianBehaviour::PoseB; }
// Gives 0, 1 or 2, the three entries of kBehaviours that run PedestrianIdle.
uint32_t RandomStand() { return static_cast<uint32_t>(crt_rand() % 3); }

// Keeps the old motion and blends into the new one over 1 / step frames.
void SetBehaviour(PedestrianWork* w, uint32_t behaviour, float step) {
    // The old motion and its frame must be saved before behaviour and frame are overwritten. The
    // old pose stays frozen at oldFrame during the blend, and a blend still under way is cut
    // short, since only one old motion is held.
    w->oldMotion = MotionOf(w, w->behaviour);
    w->oldFrame = w->frame;
    w->behaviour = behaviour;
    w->frame = 0.0f;
    w->blendRatio = 0.0f;
    w->blendStep = step;
}

// Advances the motion; true when it passed its last frame (and wrapped).
bool Advance(PedestrianWork* w, float factor) {
    w->frame += StepOf(w, w->behaviour) * factor;
    const float last = LastFrame(MotionOf(w, w->behaviour));
    // Reaching the last frame counts as passing it. With a last frame of 30, a step from 29.5 to
    // 30.5 wraps to 0.5 and returns true. With a last frame of 0 each call returns true, so a
    // play-once behaviour without a motion ends at once.
    if (w->frame < last) return false;
    w->frame = last > 0.0f ? std::fmod(w->frame, last) : 0.0f;
    return true;
}


// Turns by at most `limit` toward the yaw; the turn made.
int32_t TurnToward(TaskWork* tw, int32_t yaw, int32_t limit) {
    int32_t diff = AngleDiff(tw->rotation.y, yaw);
    if (diff > limit) diff = limit;
    if (diff < -limit) diff = -limit;
    // The mask keeps the yaw within one turn of 65536: 65000 plus 2730 is 67730, stored as 2194.
    tw->rotation.y = (tw->rotation.y + diff) & 0xFFFF;
    return diff;
}

// Yaw 0 faces +x and a growing yaw turns toward -z, hence the minus on z. PedestrianYawToward uses
// the same convention, and the two must change together.
void MoveForward(TaskWork* tw, float step) {
    tw->position.x += step * kvCos(tw->rotation.y);
    tw->position.z -= step * kvSin(tw->rotation.y);
}


// Asked before each DeactivateInteractPoint here, so that one pedestrian does not end the player's
// dealings with another.
bool OwnsActivePoint(const Task* task) { return ActiveInteractPoint != nullptr && ActiveInteractPoint->id == InteractId(task); }

bool HitByBumpingPlayer(const TaskWork* tw) {
    const CollisionInfo* c = tw->collision;
    if (c == nullptr) return false;
    // The hit slots are filled from the front, and the first otherEntry of -1 ends the list. A hit
    // counts only if the other side has collision kind 0 and carries the bumping flag at that
    // moment.
    for (int i = 0; i < kCollisionHitSlots && c->hits[i].otherEntry != -1; ++i) {
        const TaskWork* o = c->hits[i].other;
        if (o != nullptr && o->collision != nullptr && o->collision->kind == 0 && (o->flags & kBumpingPlayer) != 0) return true;
    }
    return false;
}

// ---- walking ----

PedestrianRoot* RootOf(const PedestrianWork* w) { return w->root != nullptr ? PedestrianRootOf(w->root) : nullptr; }
// The last point's distance is the length of the path, so the path needs at least one point.
float PathLength(const PedestrianRoot* r) { return static_cast<float>(r->points[r->pointCount - 1].distance); }

// Aims at a distance: the path speed makes the walk along the path and the
// walk over the ground arrive together.
void AimAt(TaskWork* tw, PedestrianWork* w, const PedestrianRoot* r, float target) {
    // With 30 units of path left, 40 units of ground to cross and a walking speed of 2, the path
    // speed is 30 * 2 / 40 = 1.5, and both take 20 frames. The result is negative when the target
    // lies behind on the path, so adding it to the distance works in both directions. The lane
    // must be current, because it shifts the point aimed at.
    PedestrianNode& n = w->node;
    n.targetDistance = target;
    n.targetPending = 1;
    const int32_t i = PedestrianPath_PointAt(r->points, r->pointCount, target);
    const Vec3 to = PedestrianPath_Interpolate(r->points, i, target, n.lane);
    const float dx = to.x - tw->position.x, dz = to.z - tw->position.z;
    const float across = std::sqrt(dx * dx + dz * dz);
    const float w19 = w->motions->walkingSpeed * kWalkScale;
    // A target straight above or below: along the path at walking speed.
    n.pathSpeed = across > 1.0e-3f ? (target - n.distance) * w19 / across : static_cast<float>(n.direction) * w19;
}

// The next point in the walker's direction, or a turn at either end.
void NextTarget(TaskWork* tw, PedestrianWork* w, const PedestrianRoot* r) {
    PedestrianNode& n = w->node;
    int32_t next = -1;
    if (n.direction > 0) {
        for (uint32_t k = 0; k < r->pointCount && next < 0; ++k) {
            // Strictly greater, so a point the walker stands on exactly is not chosen again.
            if (static_cast<float>(r->points[k].distance) > n.distance) next = static_cast<int32_t>(k);
        }
    } else {
        for (int32_t k = static_cast<int32_t>(r->pointCount) - 1; k >= 0 && next < 0; --k) {
            if (static_cast<float>(r->points[k].distance) < n.distance) next = k;
        }
    }
    // No point is left ahead. The walker turns and aims just one unit back; once that is reached,
    // the next call finds a proper point. On points 0, 50 and 100, a walker arriving at 100 turns,
    // aims at 99 and then at 50.
    if (next < 0) {
        n.direction = static_cast<int8_t>(-n.direction);
        AimAt(tw, w, r, n.distance + static_cast<float>(n.direction));
        return;
    }
    AimAt(tw, w, r, static_cast<float>(r->points[next].distance));
}

bool Reached(const PedestrianNode& n) {
    return n.direction > 0 ? n.distance >= n.targetDistance : n.distance <= n.targetDistance;
}

void CrowdAndLanes(TaskWork* tw, PedestrianWork* w, PedestrianRoot* r) {
    PedestrianNode& n = w->node;
    // The lane check runs only when the crowd check reports nothing. After either one, the stored
    // target and path speed may no longer fit the node's direction and lane, so the walker aims
    // afresh one unit ahead.
    if (PedestrianList_TurnInCrowd(&n, PathLength(r)) || PedestrianList_KeepLane(&n)) {
        AimAt(tw, w, r, n.distance + static_cast<float>(n.direction));
    }
}

// ---- talking ----

void LookAtWalker(const TaskWork* tw, const PedestrianWork* w) {
    // The player looks at twice the height of the collision centre: a centre 5 units up gives a
    // point 10 units above the walker's position.
    const Vec3 look = {tw->position.x, tw->position.y + w->motions->collision.centre.y * 2.0f, tw->position.z};
    SetPlayerLookAtAngle(0, &look);
}

uint32_t PoseFor(const PedestrianWork* w) {
    if (w->field != PedestrianField::Vellgrove) return PedestrianBehaviour::PoseA;
    return crt_rand() % 2 == 0 ? PedestrianBehaviour::PoseA : PedestrianBehaviour::PoseB;
}

// Runs each frame before the behaviour. The tests go by rank: a bump motion in progress blocks
// everything, a new bump comes before talking, then the player's own state is checked, and only
// then is a raised activity answered.
void Talk(Task* task) {
    TaskWork* tw = task->work;
    PedestrianWork* w = PedestrianOf(task);
    // Without this, a second bump would store PlayOnce as the behaviour to return to, and the
    // pedestrian would never get back to what it was doing.
    if (w->behaviour == PedestrianBehaviour::PlayOnce) return;
    if (HitByBumpingPlayer(tw)) {
        // In a pose the point is kept, because the message may still be up. The pedestrian returns
        // to the pose after the bump, and PedestrianPose releases the point there.
        if (!IsPose(w->behaviour) && OwnsActivePoint(task)) DeactivateInteractPoint();
        // Read before SetBehaviour overwrites it; PedestrianPlayMotion goes back to it through
        // next.
        const uint32_t keep = w->behaviour;
        SetBehaviour(w, PedestrianBehaviour::PlayOnce, kBumpBlend);
        w->next = keep;
        return;
    }
    const TaskWork* p0 = PlayerTaskWorks[0];
    if (p0 != nullptr && p0->mode >= 3 && (p0->flags & kPlayerHolding) == 0) {
        if (OwnsActivePoint(task)) DeactivateInteractPoint();
        return;
    }
    // On the frame in which StopForPlayer changed the behaviour no talk starts. The activity stays
    // raised, so it can be answered on a later frame.
    if (w->activity == 0 || w->switched != 0) return;
    w->activity = 0;
    w->talkFrame = static_cast<int32_t>(FrameCount);
    // The text is read into a new record, which replaces the old one only when the read succeeds.
    // If it fails, the new record is released and the earlier text, if there is one, is shown
    // again.
    HintRecordB* fresh = static_cast<HintRecordB*>(AllocMemoryZero(1, sizeof(HintRecordB)));
    if (fresh != nullptr && w->message >= 0 && GetHintFromTableB(w->message, fresh) != 0) {
        FreeMemory(w->record);
        w->record = fresh;
    } else {
        FreeMemory(fresh);
    }
    if (w->record == nullptr) {
        // Nothing to say: the player gets the controls back at once.
        if (OwnsActivePoint(task)) DeactivateInteractPoint();
        return;
    }
    // PedestrianPose waits on this flag to learn that the message is over. Its address points into
    // the pedestrian's record, so FreePedestrian has to withdraw it.
    SetMessageBusyFlagPtr(&w->busy);
    ShowHintEntryB(w->record);
    LookAtWalker(tw, w);
    SetBehaviour(w, PoseFor(w), kStandBlend);
}

// A walker stops when the player comes close and walks on once he is gone.
void StopForPlayer(Task* task) {
    PedestrianWork* w = PedestrianOf(task);
    const float d = std::sqrt(PedestrianSquaredToPlayer(task->work));
    const float r = PedestrianPlayerRadius();
    if (w->behaviour != PedestrianBehaviour::Walk && d > r + kGoReach) {
        SetBehaviour(w, PedestrianBehaviour::Walk, kPlayerBlend);
        // Drops the target chosen before the stop, so PedestrianWalkPath picks a new one from the
        // current path distance.
        w->node.targetPending = 0;
        w->switched = 1;
    } else if (w->behaviour == PedestrianBehaviour::Walk && d < r + kStopReach) {
        SetBehaviour(w, RandomStand(), kPlayerBlend);
        w->switched = 1;
    }
}

using Behaviour = void (*)(Task*);
// Indexed by behaviour: three stands, two poses, the walk, then play once. The order must match
// PedestrianBehaviour. Orlumbra's walkers bypass the walk entry, as PedestrianExec sends them to
// their own function.
constexpr Behaviour kBehaviours[7] = {PedestrianIdle, PedestrianIdle, PedestrianIdle,   PedestrianPose,
                                      PedestrianPose, PedestrianWalkPath, PedestrianPlayMotion};

void Register(Task* task, const PedestrianWork* w, uint32_t flags) {
    // The position, facing and activity are passed by address, so facing must be kept up to date
    // and the point removed before the record goes. The const_cast is there because activity is
    // written from outside; Talk only reads and clears it.
    RegisterInteractPoint(InteractId(task), &task->work->position.x, &w->facing, const_cast<uint32_t*>(&w->activity),
                          flags, w->motions->shadowSize + kTalkReach);
}

PedestrianWork* NewWork(Task* task, const PedestrianKind& kind) {
    if (task == nullptr) return nullptr;
    auto* w = static_cast<PedestrianWork*>(AllocMemoryZero(1, sizeof(PedestrianWork)));
    // Covers a failed allocation and a kind without a model or motion set. The destructor is not
    // yet set at this point, so the record is released by hand; callers just stop on null.
    if (task->work == nullptr || w == nullptr || kind.object == nullptr || kind.motions == nullptr) {
        // Set-up failed: the task goes at its next run.
        FreeMemory(w);
        FreeTask(task);
        return nullptr;
    }
    task->motionWork = HangRecord(w);
    w->model = kind.object;
    w->texlist = kind.texlist;
    w->motions = kind.motions;
    // A finished blend: the zeroed record has no old motion to blend from.
    w->blendRatio = 1.0f;
    w->rangeSquared = kDefaultRangeSq;
    task->exec = PedestrianExec;
    task->display = DrawPedestrian;
    task->destructor = FreePedestrian;
    return w;
}

// The file's count field: its table holds that many placed entries and then
// the walkers'; -1 with no file.
int32_t CountField(uint32_t walkerEntries) {
    const HintTable* t = MessageBoxData.secondaryTable;
    if (t == nullptr) return -1;
    // With 40 entries in the file and 12 of them the walkers', the result is 28: placed people use
    // numbers 0 to 27 and the walkers start at 28.
    return t->count - static_cast<int32_t>(walkerEntries);
}

} // namespace

PedestrianWork* PedestrianOf(Task* task) { return HungRecord<PedestrianWork>(task->motionWork); }

float PedestrianSquaredToPlayer(const TaskWork* tw) {
    const TaskWork* p = PlayerTaskWorks[0];
    // Without a player the distance exceeds any range in use, so people count as far away: not
    // drawn and not stopped. Height is ignored below, so a player straight overhead counts as
    // close.
    if (p == nullptr) return 3.0e38f;
    const float dx = p->position.x - tw->position.x, dz = p->position.z - tw->position.z;
    return dx * dx + dz * dz;
}

float PedestrianPlayerRadius() {
    const PlayerWork* pw = PlayerWorks[0];
    return pw != nullptr ? pw->physics[PhysParam::BodyRadius] : 0.0f;
}

int32_t PedestrianYawToward(float dx, float dz) {
    // A full turn is 65536, so a direction of dx 0, dz -1 gives a quarter turn, 16384. The result
    // can be negative; callers mask it before storing it as a rotation.
    return static_cast<int32_t>(std::atan2(-dz, dx) * 65536.0f / (2.0f * std::numbers::pi_v<float>));
}

void PedestrianFollowGround(TaskWork* tw) {
    const float y = GetGroundHeightAt(tw->position.x, tw->position.y + kGroundProbe, tw->position.z, nullptr);
    // The probe starts a little above the feet, and a floor more than 15 units away is ignored. At
    // a ledge or where no floor is found, the walker keeps its height instead of jumping.
    if (std::fabs(y - tw->position.y) <= kGroundAccept) tw->position.y = y;
}

PedestrianKind VellgrovePedestrianKind(int32_t kind) {
    if (kind < 0 || kind >= kVellgroveKinds) kind = 0;
    const PeopleModel& m = VellgrovePeople.models[kind];
    // A model whose group has no motion set gets null here, which makes NewWork refuse the kind.
    return {m.object, m.texlist, m.group < 6 ? &VellgrovePeople.motionSets[m.group] : nullptr};
}

int32_t WalkerMessageNumber(uint32_t walkerEntries, uint8_t offset) {
    const int32_t count = CountField(walkerEntries);
    if (count < 0) return -1;
    // The sum is kept to 8 bits: a count of 28 and an offset of 3 give message 31, while 250 and
    // 10 would give 4.
    return static_cast<uint8_t>(static_cast<uint8_t>(count) + offset);
}

Task* CreateVellgroveWalker(Task* root, const WalkerTableEntry& entry, float distance) {
    PedestrianRoot* r = PedestrianRootOf(root);
    Task* task = CreateChildTask(kWalkerTaskFlags, PedestrianExec, root);
    PedestrianWork* w = NewWork(task, VellgrovePedestrianKind(entry.kind));
    if (w == nullptr) return nullptr;
    TaskWork* tw = task->work;
    w->root = root;
    w->field = r->field;
    w->message = WalkerMessageNumber(kVellgroveWalkerEntries, entry.messageOffset);
    w->behaviour = PedestrianBehaviour::Walk;
    w->hook = StopForPlayer;
    PedestrianNode& n = w->node;
    n.distance = distance;
    n.speedFactor = kStartSpeedFactor;
    n.lane = static_cast<int8_t>(crt_rand() % 5);
    // Walkers placed past the middle start back toward the beginning, the others toward the end.
    // On a path of 1000, one placed at 600 walks back.
    n.direction = distance > PathLength(r) * 0.5f ? -1 : 1;
    n.point = static_cast<int16_t>(PedestrianPath_PointAt(r->points, r->pointCount, distance));
    const Vec3 at = PedestrianPath_Interpolate(r->points, n.point, distance, n.lane);
    const int32_t act = CurrentAct & 0xFF;
    const float street = act < kVellgroveActs && VellgroveEntrances[act].count > 0 ? VellgroveEntrances[act].points[0].y : 0.0f;
    // The probe starts 50 units above the street height taken from the act's first entrance point,
    // or above 0 if the act has none. Where no floor is found, the walker stands at that street
    // height.
    const float ground = GetGroundHeightAt(at.x, street + kStartProbe, at.z, nullptr);
    tw->position = {at.x, ground > kNoFloorHeight ? ground : street, at.z};
    // Facing along the path, the way it walks.
    const PedestrianPathPoint& a = r->points[n.point];
    // The point after n.point is read too, so n.point must be the start of a segment and not the
    // path's last point.
    const PedestrianPathPoint& b = r->points[n.point + 1];
    const float sign = static_cast<float>(n.direction);
    tw->rotation.y = PedestrianYawToward(sign * (b.secondX - a.secondX), sign * (b.secondZ - a.secondZ)) & 0xFFFF;
    w->facing = static_cast<uint16_t>(tw->rotation.y);
    InitCollision(task, &w->motions->collision, 1, kWalkerCollisionKind);
    Register(task, w, kInteractNeedsLevel | kInteractNeedsFacing);
    // The list holds a node inside the walker's record, and the distance must be set before it
    // goes in. FreePedestrian takes it out again.
    PedestrianList_Insert(&r->list, &n);
    return task;
}

Task* CreateOrlumbraWalker(Task* root, const WalkerTableEntry& entry, int32_t path) {
    PedestrianRoot* r = PedestrianRootOf(root);
    const OrlumbraPath& p = r->paths[path];
    // Tested before the task is made, so an empty path leaves nothing to clean up.
    if (p.count == 0) return nullptr;
    // The field's walkers wear Vellgrove's townspeople.
    Task* task = CreateChildTask(kWalkerTaskFlags, PedestrianExec, root);
    PedestrianWork* w = NewWork(task, VellgrovePedestrianKind(entry.kind));
    if (w == nullptr) return nullptr;
    TaskWork* tw = task->work;
    w->root = root;
    w->path = path;
    w->field = PedestrianField::Orlumbra;
    w->message = WalkerMessageNumber(kOrlumbraWalkerEntries, entry.messageOffset);
    w->behaviour = PedestrianBehaviour::Walk;
    w->hook = StopForPlayer;
    w->node.speedFactor = kStartSpeedFactor;
    w->node.direction = 1;
    // Here point is the index of the point being walked to. The walker already stands on point 0,
    // so its first step moves the index on to 1. Distance and lane are not used on these paths,
    // and the node is never put in the group's list.
    w->node.point = 0;
    tw->position = p.points[0];
    if (p.count > 1) tw->rotation.y = PedestrianYawToward(p.points[1].x - p.points[0].x, p.points[1].z - p.points[0].z) & 0xFFFF;
    w->facing = static_cast<uint16_t>(tw->rotation.y);
    InitCollision(task, &w->motions->collision, 1, kWalkerCollisionKind);
    Register(task, w, kInteractNeedsLevel | kInteractNeedsFacing);
    return task;
}

// The order matters: the hook may stop or start the walker, Talk then sees that through switched,
// and the behaviour runs last with whatever they chose. Facing and the blend follow, so that the
// interaction point and the drawing use this frame's result.
void PedestrianExec(Task* task) {
    TaskWork* tw = task->work;
    PedestrianWork* w = PedestrianOf(task);
    if (w->root == nullptr) {
        // A placed person waits out an event and goes when its text has.
        if (IsEventRunning()) {
            w->eventSeen = 1;
            return;
        }
        if (w->eventSeen != 0) {
            w->eventSeen = 0;
            // A scratch record, used only to see whether the message still has a text after the
            // event. If not, the person is freed, and the function must return without touching it
            // again.
            HintRecordB check{};
            if (GetHintFromTableB(w->message, &check) == 0) {
                FreeTask(task);
                return;
            }
        }
    }
    const bool inRange = PedestrianSquaredToPlayer(tw) < w->rangeSquared;
    w->switched = 0;
    // A pose has to last until its message closes and a bump until its motion ends, so the hook
    // may not change either.
    if (w->hook != nullptr && inRange && !IsPose(w->behaviour) && w->behaviour != PedestrianBehaviour::PlayOnce) {
        w->hook(task);
    }
    if (w->field == PedestrianField::Vellgrove) Talk(task);
    else TalkToPedestrian(task);
    if (w->behaviour == PedestrianBehaviour::Walk && w->field == PedestrianField::Orlumbra) OrlumbraPedestrianWalkPath(task);
    else kBehaviours[w->behaviour < 7 ? w->behaviour : 0](task);
    w->facing = static_cast<uint16_t>(tw->rotation.y);
    if (w->blendRatio < 1.0f) {
        // Stepped after the behaviour, so a change made this frame is already drawn one step in. A
        // step of 1/12 completes the blend in about 12 frames.
        w->blendRatio += w->blendStep;
        if (w->blendRatio > 1.0f) w->blendRatio = 1.0f;
    }
    // Out of range, a walker still moves and animates; only its collision and drawing are skipped.
    if (!inRange) return;
    RegisterCollision(tw);
    DrawPedestrian(task);
}

void TalkToPedestrian(Task* task) { Talk(task); }

void PedestrianIdle(Task* task) {
    PedestrianWork* w = PedestrianOf(task);
    const float d2 = PedestrianSquaredToPlayer(task->work);
    // Beyond the range the flag keeps its last value.
    if (d2 < w->rangeSquared) w->nearFlag = d2 < kNearSq ? 1 : 0;
    if (!Advance(w, 1.0f)) return;
    // At the end of each pass there is one chance in ten of drawing a new stand, which may be the
    // same one again. Otherwise the motion restarts, and the blend below eases the last frame into
    // the first.
    const uint32_t next = Random01() < kRestartChance ? RandomStand() : w->behaviour;
    SetBehaviour(w, next, kStandBlend);
}

void PedestrianPose(Task* task) {
    PedestrianWork* w = PedestrianOf(task);
    Advance(w, 1.0f);
    // The pose motion loops for as long as the message is up. Afterwards the point is released,
    // the player's look is cleared and the pedestrian stands; a walker sets off again only when
    // StopForPlayer finds the player gone.
    if (w->busy != 0) return;
    if (OwnsActivePoint(task)) DeactivateInteractPoint();
    ClearPlayerLook(0);
    SetBehaviour(w, RandomStand(), kStandBlend);
}

void PedestrianPlayMotion(Task* task) {
    PedestrianWork* w = PedestrianOf(task);
    if (Advance(w, 1.0f)) SetBehaviour(w, w->next, kStandBlend);
}

void PedestrianWalkPath(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    PedestrianWork* w = PedestrianOf(task);
    PedestrianRoot* r = RootOf(w);
    if (r == nullptr || r->points == nullptr) return;
    PedestrianNode& n = w->node;
    const float w19 = w->motions->walkingSpeed * kWalkScale;
    // A new target is needed after a stop, at the start and on arrival.
    if (n.targetPending == 0 || Reached(n)) NextTarget(tw, w, r);
    const int32_t i = PedestrianPath_PointAt(r->points, r->pointCount, n.targetDistance);
    const Vec3 to = PedestrianPath_Interpolate(r->points, i, n.targetDistance, n.lane);
    TurnToward(tw, PedestrianYawToward(to.x - tw->position.x, to.z - tw->position.z), kTurnLimit);
    // The step follows the facing, not the straight line to the target, so a turning walker swings
    // wide. Its place on the path is advanced separately below, with the same speed factor.
    MoveForward(tw, n.speedFactor * w19);
    PedestrianFollowGround(tw);
    n.distance += n.speedFactor * n.pathSpeed;
    n.point = static_cast<int16_t>(PedestrianPath_PointAt(r->points, r->pointCount, n.distance));
    Advance(w, n.speedFactor);
    // Both this and the re-sort rely on the distance just advanced, so they must come after it.
    CrowdAndLanes(tw, w, r);
    PedestrianList_Resort(&r->list, &n);
}

void OrlumbraPedestrianWalkPath(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    PedestrianWork* w = PedestrianOf(task);
    PedestrianRoot* r = RootOf(w);
    if (r == nullptr) return;
    const OrlumbraPath& p = r->paths[w->path];
    PedestrianNode& n = w->node;
    const float step = n.speedFactor * w->motions->walkingSpeed * kWalkScale;
    // Bound before the index can change, so on the frame of arrival the walker still turns toward
    // the point it has just reached.
    const Vec3& target = p.points[n.point];
    const float dx = target.x - tw->position.x, dz = target.z - tw->position.z;
    // Being within one step counts as arrival; otherwise the walker could overshoot and circle the
    // point.
    if (dx * dx + dz * dz <= step * step) {
        // On to the next point, back along the path at either end.
        const int32_t next = n.point + n.direction;
        if (next < 0 || next >= static_cast<int32_t>(p.count)) n.direction = static_cast<int8_t>(-n.direction);
        const int32_t turned = n.point + n.direction;
        // With four points, a walker at index 3 going forward turns and heads for 2. On a
        // one-point path the turned index is -1, so it stays at 0.
        n.point = static_cast<int16_t>(turned >= 0 && turned < static_cast<int32_t>(p.count) ? turned : n.point);
    }
    TurnToward(tw, PedestrianYawToward(dx, dz), kOrlumbraTurnLimit);
    MoveForward(tw, step);
    PedestrianFollowGround(tw);
    Advance(w, n.speedFactor);
}

void DrawPedestrian(Task* task) {
    const TaskWork* tw = task->work;
    PedestrianWork* w = PedestrianOf(task);
    // During an event the pedestrians are hidden unless the event has switched them on. The range
    // test is repeated below because this function is also the task's display routine.
    if (LogicPassesLeft != 0 || (IsEventRunning() && EventPedestriansActive == 0)) return;
    if (!(PedestrianSquaredToPlayer(tw) < w->rangeSquared)) return;
    if (CheckPointVisible(tw->position.x, tw->position.y, tw->position.z, kVisibleRadius) == 0) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // Drawn before the height offset and the turn, so it stays at the height of the walker's
    // position.
    DrawFixedModelScaled(w->motions->shadowSize);
    kvTranslate(nullptr, 0.0f, w->motions->heightOffset, 0.0f);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    ApplyLightSet(kPedestrianLightSet);
    SaveDrawControl();
    SetDrawControlBits(kOwnMaterialDrawBit);
    SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
    SetTexlist(w->texlist);
    Motion* motion = MotionOf(w, w->behaviour);
    // Blending needs both motions. If the old one is missing, the new motion appears at once.
    if (w->blendRatio < 1.0f && w->oldMotion != nullptr && motion != nullptr) {
        MotionBlend blend = {w->oldMotion, motion, w->oldFrame, w->frame};
        DrawObjectMotionBlend(w->model, &blend, w->blendRatio);
    } else if (motion != nullptr) {
        DrawMotion(w->model, motion, w->frame);
    } else {
        DrawObject(w->model);
    }
    ResetMaterial();
    RestoreDrawControl();
    ApplyLightSet(0);
    kvPopMatrix1();
}

void FreePedestrian(Task* task) {
    PedestrianWork* w = PedestrianOf(task);
    if (w == nullptr) return;
    // Only walkers in a sorted list are unlinked: placed people have no root, and Orlumbra's
    // walkers were never inserted.
    if (PedestrianRoot* r = RootOf(w); r != nullptr && w->field != PedestrianField::Orlumbra) {
        PedestrianList_Remove(&r->list, &w->node);
    }
    FreeMemory(w->record);
    w->record = nullptr;
    // The interaction point and the busy flag both refer to memory in this record, so they are
    // withdrawn here, before it can go away.
    RemoveInteractPoint(InteractId(task));
    DropMessageBusyFlag(&w->busy);
}

// ---- placed people ----

void InitPlacedPeople(Task* task) {
    // The set entry's transform doubles as parameters: scale.z is the message number, rotation.x
    // the kind and scale.x the range.
    TaskWork* tw = task->work;
    const bool orlumbra = CurrentLevel == Level::Orlumbra;
    const int32_t count = CountField(orlumbra ? kOrlumbraWalkerEntries : kVellgroveWalkerEntries);
    const int32_t message = static_cast<int32_t>(tw->scale.z);
    // Only the file's placed entries are these people's texts.
    if (message < 0 || message >= count) {
        task->exec = NullFunction;
        return;
    }
    const int32_t kind = tw->rotation.x >= 0 && tw->rotation.x < kVellgroveKinds ? tw->rotation.x : 0;
    PedestrianWork* w = NewWork(task, VellgrovePedestrianKind(kind));
    if (w == nullptr) return;
    w->field = orlumbra ? PedestrianField::Orlumbra : PedestrianField::Vellgrove;
    w->message = message;
    // scale.x is already a squared distance: 90000 means 300 units.
    w->rangeSquared = tw->scale.x < kUnsetRange ? kDefaultRangeSq : tw->scale.x;
    w->behaviour = orlumbra ? PedestrianBehaviour::StandA : RandomStand();
    // Cleared only after the kind has been read from rotation.x. No hook is set, so a placed
    // person never starts to walk.
    tw->rotation.x = tw->rotation.z = 0;
    w->facing = static_cast<uint16_t>(tw->rotation.y);
    InitCollision(task, &w->motions->collision, 1, kPlacedCollisionKind);
    Register(task, w, kInteractNeedsLevel | kInteractNeedsFacing);
}
