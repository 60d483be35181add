// The fourth form of the water creature: one task that drops into the pond,
// then hops from pad to pad and attacks, and every second cycle (every
// fourth at its last point) puts its head out, the only time a hit counts.
// A hit bursts it into drops that flow back and rebuild it.
#include <cmath>
#include <cstdio>
#include <iterator>

#include "bosses/common/boss_actions.h"
#include "bosses/common/life_gauge.h"
#include "bosses/murko/form4/murko4.h"
#include "bosses/murko/murko_players.h"
#include "characters/brakklod/brakklod.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/input/game_input.h"
#include "core/level_state.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "frontend/hud/counters.h"
#include "host/trace.h"
#include "objects/common/object_helpers.h"
#include "objects/object_descriptors.h"
#include "objects/small_work_block.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_draw.h"
#include "platform/kv/model.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/collision/hit_queries.h"
#include "player/player_move_steps.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

// Motion nodes of the body's points: 0-6 carry the seven spheres and the
// drips, 7 is the root of the stretching arm, 8 is followed by the water ring.
const MurkoPartPointList MurkoForm4PartPoints[] = {
    {8, 0, {0.0f, 0.0f, 0.0f}},  {3, 0, {0.0f, 0.0f, 0.0f}},  {46, 0, {0.0f, 0.0f, 0.0f}},
    {44, 0, {0.0f, 0.0f, 0.0f}}, {62, 0, {0.0f, 0.0f, 0.0f}}, {60, 0, {0.0f, 0.0f, 0.0f}},
    {22, 0, {0.0f, 0.0f, 0.0f}}, {64, 0, {0.0f, 0.0f, 0.0f}}, {10, 0, {0.0f, 0.0f, 0.0f}},
    {-1, 0, {0.0f, 0.0f, 0.0f}},
};

// Rows go by hit points, then distance: three rows above 4 points, three for above 2 up to 4,
// three for 2 or less, each trio running near, middle, far. Chances are cumulative, so row 7 means
// wave 40%, burst 40%, jump the remaining 20%. An entry followed by kForm4NoAction is taken
// whatever its chance says.
const MurkoForm4AttackEntry MurkoForm4AttackTable[9][3] = {
    {{kForm4Arm, 1.0f}, {kForm4NoAction, 0.0f}, {kForm4NoAction, 0.0f}},
    {{kForm4Wave, 1.0f}, {kForm4NoAction, 0.0f}, {kForm4NoAction, 0.0f}},
    {{kForm4Wave, 1.0f}, {kForm4NoAction, 0.0f}, {kForm4NoAction, 0.0f}},
    {{kForm4Arm, 1.0f}, {kForm4NoAction, 0.0f}, {kForm4NoAction, 0.0f}},
    {{kForm4Wave, 0.75f}, {kForm4Burst, 1.0f}, {kForm4NoAction, 0.0f}},
    {{kForm4Wave, 0.75f}, {kForm4Burst, 1.0f}, {kForm4NoAction, 0.0f}},
    {{kForm4Arm, 1.0f}, {kForm4NoAction, 0.0f}, {kForm4NoAction, 0.0f}},
    {{kForm4Wave, 0.4f}, {kForm4Burst, 0.8f}, {kForm4Jump, 1.0f}},
    {{kForm4Jump, 1.0f}, {kForm4NoAction, 0.0f}, {kForm4NoAction, 0.0f}},
};

// This and the scale pointer look straight into the boss task's work. They are set in SetUpBoss
// and cleared by the destructor, so they are null outside that span.
const Vec3* MurkoForm4BossPosition = nullptr;
Vec3* MurkoForm4BossScale = nullptr;
// Movement and drawing find the body record through this pointer rather than through the work they
// are given, so it has to name the running boss task.
Task* MurkoForm4Boss = nullptr;

namespace {

constexpr const char* kTraceName = "murko4";
constexpr uint8_t kBossKind = kMurkoKind4;
constexpr uint8_t kTorvy = 2, kBrakklod = 3;
const Vec3 kStart{0.0f, 100.0f, 0.0f};
constexpr int32_t kTurnRate = 182;
// Passes counted down per hop; the longer count applies once the boss is down to its last point.
constexpr uint16_t kHopPasses = 90, kLastPointHopPasses = 120;
constexpr float kLastPoint = 1.0f;
constexpr float kLowest = -30.0f;
constexpr float kWakeSpeed = 0.6f, kWakeChance = 0.2f;
constexpr int32_t kHitSound = 363, kBurstSound = 365, kSplashSound = 366, kOpeningSound = 368;
constexpr int kReturningDrops = 25;
// The rebuilt body counts as whole once its x scale gets this far; the damage action waits for it
// after setting the scale to zero.
constexpr float kReformed = 0.96f;
const Vec3 kGlint{-179.0f, 300.0f, -240.0f};
constexpr int32_t kOpeningWait = 77, kOpeningOrbit = 150, kDamageWait = 120;
constexpr uint8_t kBrakklodSpecial = 7;
constexpr int32_t kBrakklodKnocked = 24;

// The centres in the table are left empty because they are in world space and
// PlaceMurkoForm4Collision rewrites them every pass. Sphere i follows body point i, so this order
// must match the first seven entries of MurkoForm4PartPoints.
constexpr uint32_t kSphereFlags = kEntryWorldCentre | kEntryDamageable;
// Sphere 0 is open to a strength of 1; the others resist everything.
const CollisionEntry kBodySpheres[kForm4CollisionEntries] = {
    {0, kShapeSphere, 0x77, 0xE1, kSphereFlags, {}, 6.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0xED, kSphereFlags, {}, 10.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0xED, kSphereFlags, {}, 5.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0xED, kSphereFlags, {}, 5.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0xED, kSphereFlags, {}, 5.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0xED, kSphereFlags, {}, 5.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0xED, kSphereFlags, {}, 8.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
};

// The body's water streams: four nodes round the root, one stream each.
WaterStreamNode streamNodes[4];
WaterStream streams[4];
const Vec3 kStreamPoints[3] = {{0.0f, 12.0f, 5.0f}, {0.0f, 8.0f, 5.5f}, {0.0f, 4.0f, 6.0f}};
// Only points at the two arrays, which are empty until BuildStreams fills them; that must happen
// before InitWaterBody is given this descriptor.
const WaterBodyDescriptor kWaterBody = {4, 4, streams, streamNodes, 1.0f};
// An empty list of node links: the motion control still works out the
// body's node matrices, which the points read.
MotionNodeLink noLinks[1];

// The nodes differ only in yaw, a quarter turn apart: 0, 16384, 32768 and 49152 out of 65536. All
// four streams share the same three points.
void BuildStreams() {
    for (int i = 0; i < 4; ++i) {
        streamNodes[i] = {0, {0.0f, 0.0f, 0.0f}, {0, i * 16384, 0}};
        streams[i] = {static_cast<int16_t>(i), 3, kStreamPoints};
    }
}

MurkoBodyWork* BodyOf(Task* task) { return SmallWorkRecord<MurkoBodyWork>(task); }

using Handler = void (*)(TaskWork*, MurkoBodyWork*);
// The gauge action is absent because RunMurkoForm4Action calls it directly. A null result means
// the action has no handler, and the boss then only moves.
Handler HandlerOf(uint8_t action) {
    switch (action) {
    case kForm4Hop: return MurkoForm4HopAction;
    case kForm4Jump: return MurkoForm4JumpAction;
    case kForm4Wave: return MurkoForm4WaveAction;
    case kForm4Arm: return MurkoForm4ArmAction;
    case kForm4Burst: return MurkoForm4BurstAction;
    case kForm4HeadOut: return MurkoForm4HeadOutAction;
    case kForm4Appear: return MurkoForm4AppearAction;
    case kForm4Damage: return MurkoForm4DamageAction;
    default: return nullptr;
    }
}

// Holds the player still until the intro camera is done, then does its work once: the closing
// sub-mode set at the end makes later calls return early and tells CloseRunningAction there is
// nothing left to close.
void GaugeAction(TaskWork* tw, MurkoBodyWork* b) {
    DisableControl();
    if (tw->subMode != 0) return;
    SetMurkoForm4BodyHits(tw, 1);
    if (BossIntroCameraDone == 0) return;
    // Torvy's fight is one hit shorter. The point comes off before the gauge is created so that
    // the gauge starts at the reduced count.
    if (CurrentCharacter == kTorvy) b->hitPoints -= 1.0f;
    CreateBossLifeGauge(0, 0, static_cast<int32_t>(b->hitPoints));
    if (const TaskWork* p = MurkoPlayerWork(0)) StartMurkoForm4FightCamera(&p->position);
    RequestBossAction(kForm4Hop);
    tw->subMode = kForm4Closing;
}

// The first pass: 1 when the boss is set up; on an allocation failure what
// was got is given back and the next pass tries again.
bool SetUpBoss(Task* task) {
    TaskWork* tw = task->work;
    // One block holds the whole body record and is also used as a motion control, so the cast
    // depends on the two sharing their start.
    auto* b = reinterpret_cast<MurkoBodyWork*>(AllocMotionControl(tw, sizeof(MurkoBodyWork)));
    auto* w = static_cast<MurkoForm4Work*>(AllocMemoryZero(1, sizeof(MurkoForm4Work)));
    if (b == nullptr || w == nullptr) {
        FreeMemory(b);
        FreeMemory(w);
        return false;
    }
    // From here MurkoForm4WorkOf can find the form's own record. The task owns it, and the
    // destructor frees it.
    tw->workPtrB = w;
    MurkoForm4BossPosition = &tw->position;
    MurkoForm4BossScale = &tw->scale;
    InitCollision(task, kBodySpheres, kForm4CollisionEntries, 3);
    if (tw->collision != nullptr) {
        SetCollisionRadius(tw->collision, 1.0f);
        tw->collision->flags &= static_cast<uint16_t>(~kCollisionAttackable);
    }
    StopStageTimer();
    b->motion.requested = b->motion.current = 8;
    b->motion.table = MurkoForm4Data.motions;
    b->motion.links = noLinks;
    // Leaving kForm4SetUp is what keeps MurkoForm4BossExec from running the set-up again on the
    // next pass.
    tw->mode = static_cast<int8_t>(kForm4Appear);
    SetSmallWorkRecord(task, b);
    CurrentBossWork = tw;
    CurrentBossMotionControl = &b->motion;
    w->drawFlags = kDrawAnimated;
    CreateWaterBodyTask(tw, 1.5f, &MurkoPartPoints[8].position, nullptr);
    WaterRingVisible = 1;
    // Installed only after both records are in place, since closing an action on destruction needs
    // them.
    task->destructor = MurkoForm4BossDestructor;
    BuildStreams();
    InitWaterBody(tw, b, &kWaterBody);
    b->texlist = MurkoForm4Data.commonTexlist;
    SetupMurkoBossKind(tw, b, kBossKind);
    tw->position = kStart;
    SetMurkoLight();
    SetMurkoForm4BodyAlpha(CurrentMurkoKindRecord->opacityPercent, MurkoForm4Data.seeThrough);
    StartMurkoForm4IntroCamera();
    UpdateMotionControl(task, &b->motion);
    b->idleTimer = static_cast<int16_t>(CurrentMurkoKindRecord->idleTime);
    CurrentMurkoKindRecord->turnRate = kTurnRate;
    SetArmNodesHidden(MurkoForm4Data.armTree, 0);
    CreateMurkoForm4Water();
    CreateMurkoForm4Boundary();
    CreateMurkoForm4Pads();
    // The record was allocated zeroed, so a stretch of 1 has to be written explicitly.
    w->armStretch = 1.0f;
    tw->rotation.y = 0;
    TraceBossState(kTraceName, tw->mode, b->hitPoints);
    return true;
}

// For a trace reader: each hop's pad, where it ends and where player 0 is.
void TraceHop(const TaskWork* tw, uint8_t spot, const MurkoBodyWork* b) {
    if (!host::trace::enabled()) return;
    const TaskWork* p = MurkoPlayerWork(0);
    const Vec3 at = p != nullptr ? p->position : Vec3{};
    char text[128];
    std::snprintf(text, sizeof text, "murko4 hop %d to %.1f %.1f from %.1f %.1f player %.1f %.1f %.1f", spot,
                  static_cast<double>(b->target.x), static_cast<double>(b->target.z),
                  static_cast<double>(tw->position.x), static_cast<double>(tw->position.z),
                  static_cast<double>(at.x), static_cast<double>(at.y), static_cast<double>(at.z));
    host::trace::event("boss", text);
}

// Gives an interrupted action one last run in its closing sub-mode so it can tidy up. An action
// that already set kForm4Closing itself is left alone. The run goes through RunMurkoForm4Action,
// so outside the damage action the boss also takes one more movement step.
void CloseRunningAction(Task* task) {
    TaskWork* tw = task->work;
    if (tw->subMode == kForm4Closing) return;
    tw->subMode = kForm4Closing;
    RunMurkoForm4Action(task);
}

} // namespace

MurkoForm4Work* MurkoForm4WorkOf(const TaskWork* tw) {
    return tw != nullptr ? static_cast<MurkoForm4Work*>(tw->workPtrB) : nullptr;
}

Task* CreateMurkoForm4Boss() {
    MurkoForm4Boss = CreateTask(kTaskMotionWork | kTaskWork | kTaskSmallWork, 1, MurkoForm4BossExec);
    return MurkoForm4Boss;
}

// Each pass runs the action first and switches afterwards, so a request made during this pass
// starts its action at sub-mode 0 on the next one. The body points are refreshed after the motion
// and before drawing, collision and drips, which all read them.
void MurkoForm4BossExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == kForm4SetUp) {
        SetUpBoss(task);
        return;
    }
    MurkoBodyWork* b = BodyOf(task);
    MurkoForm4Work* w = MurkoForm4WorkOf(tw);
    if (b == nullptr || w == nullptr) return;
    RunMurkoForm4Action(task);
    if (static_cast<uint8_t>(tw->mode) != BossNextAction) {
        // The old action must be closed before mode is overwritten, because the dispatch goes by
        // mode.
        CloseRunningAction(task);
        BossPreviousAction = static_cast<uint8_t>(tw->mode);
        tw->mode = static_cast<int8_t>(BossNextAction);
        tw->subMode = 0;
        TraceBossState(kTraceName, static_cast<uint8_t>(tw->mode), b->hitPoints);
    }
    // The hold bit freezes the motion only; node links and body points are still updated below.
    if (!(BossMotionStatus & kBossMotionHold)) UpdateMotionControl(task, &b->motion);
    UpdateMotionNodeLinks(task, &b->motion);
    UpdateMurkoPartPoints(tw, MurkoForm4PartPoints, CurrentMurkoKindRecord->drawHeight);
    DrawMurkoForm4Boss(tw);
    PlaceMurkoForm4Collision(tw->collision);
    UpdateArmPoints(tw);
    SpawnMurkoForm4Drips(w);
    ++b->passCounter;
    // Publishes a copy; the count that the actions change is the one in the body record.
    BossHitPoints = b->hitPoints;
    RegisterCollision(tw);
}

// Dispatches on mode, then moves the boss. Hopping also re-enables control and the stage timer on
// every pass, which ends the hold put on them by the opening.
void RunMurkoForm4Action(Task* task) {
    TaskWork* tw = task->work;
    MurkoBodyWork* b = BodyOf(task);
    if (b == nullptr) return;
    const auto action = static_cast<uint8_t>(tw->mode);
    if (action == kForm4Gauge) {
        GaugeAction(tw, b);
    } else if (action == kForm4Hop) {
        EnableControl();
        StartStageTimer();
        MurkoForm4HopAction(tw, b);
        UpdateMurkoForm4Hint(0);
    } else if (Handler h = HandlerOf(action)) {
        h(tw, b);
        // The struck flag is looked at only after the head-out action, so a hit during another
        // action costs no points there.
        if (action == kForm4HeadOut) CheckMurkoForm4Hit(tw);
    }
    // The damage action keeps the boss where it burst; velocity and target set meanwhile take
    // effect when movement resumes.
    if (action != kForm4Damage) MoveMurkoForm4Boss(tw);
}

// Sub-mode 0 prepares, 1 picks a pad, 2 waits out the hop and goes back to 1 until hopsLeft runs
// out. With hopsLeft at 3 that gives two full hops and a half one, and at 90 passes of waiting
// plus the choosing pass, a new hop starts every 91 passes.
void MurkoForm4HopAction(TaskWork* tw, MurkoBodyWork* b) {
    MurkoForm4Work* w = MurkoForm4WorkOf(tw);
    switch (tw->subMode) {
    case 0:
        SetMurkoForm4BodyHits(tw, 1);
        b->motion.requested = 3;
        w->moveFlags = kMoveSteer | kMoveHop;
        w->facing = kFaceTarget;
        [[fallthrough]];
    case 1: {
        const uint8_t spot = ChooseMurkoForm4Spot(b);
        --w->hopsLeft;
        // A random downward push of up to 10 makes the body dip before the pull towards height 0
        // brings it back.
        w->velocity.y -= Random01() * 10.0f;
        const float* s = MurkoForm4Spots[spot];
        // The last hop stops midway to the pad: from x 40 towards a pad at x -20 the target is x
        // 10. The attack is then launched from open water.
        if (w->hopsLeft <= 0) {
            b->target = {(s[0] + tw->position.x) * 0.5f, 0.0f, (s[2] + tw->position.z) * 0.5f};
        } else {
            b->target = {s[0], 0.0f, s[2]};
        }
        // The heading is fixed when the hop starts, not followed as the boss moves.
        w->facingTarget = MurkoForm4AngleOf(b->target.z - tw->position.z, b->target.x - tw->position.x);
        w->hopCountdown = b->hitPoints <= kLastPoint ? kLastPointHopPasses : kHopPasses;
        tw->subMode = 2;
        TraceHop(tw, spot, b);
        break;
    }
    case 2:
        if (--w->hopCountdown != 0) break;
        if (w->hopsLeft > 0) {
            tw->subMode = 1;
        } else {
            // Refilled before leaving, so the next round of hopping has its three hops again.
            w->hopsLeft = 3;
            if (MurkoForm4Boss != nullptr) ChooseMurkoForm4Attack(MurkoForm4Boss);
            tw->subMode = kForm4Closing;
        }
        break;
    case kForm4Closing: tw->subMode = 0; break;
    default: break;
    }
}

uint8_t ChooseMurkoForm4Spot(MurkoBodyWork* body) {
    const uint8_t s = MurkoForm4PlayerSpot;
    // The player's pad is used up by reading it; it must be reported again before it can be
    // favoured for another hop.
    MurkoForm4PlayerSpot = kMurkoForm4NoSpot;
    if (s < kMurkoForm4NoSpot) {
        const auto hp = static_cast<int32_t>(body->hitPoints);
        // The weaker the boss, the more it goes for the player's pad: 90% at 1 or 2 points, 70% at
        // 3 or 4, otherwise 60%.
        const float p = hp == 1 || hp == 2 ? 0.9f : hp == 3 || hp == 4 ? 0.7f : 0.6f;
        if (Random01() <= p) return s;
    }
    // Spot 0 is reached only as the player's.
    int32_t i = 0;
    while (i == 0) i = static_cast<int32_t>(Random01() * 13.0f);
    return static_cast<uint8_t>(i);
}

uint8_t MurkoForm4TableAction(float hitPoints, float distance, float r) {
    // Exactly 4 points falls in the middle band and exactly 2 in the lowest, while a distance of
    // exactly 50 or 100 belongs to the farther band.
    const int hpBand = hitPoints > 4.0f ? 0 : hitPoints > 2.0f ? 1 : 2;
    const int distanceBand = distance < 50.0f ? 0 : distance < 100.0f ? 1 : 2;
    const MurkoForm4AttackEntry* row = MurkoForm4AttackTable[hpBand * 3 + distanceBand];
    if (row[1].action == kForm4NoAction || row[0].chance >= r) return row[0].action;
    if (row[2].action == kForm4NoAction || row[1].chance >= r) return row[1].action;
    return row[2].action;
}

void ChooseMurkoForm4Attack(Task* task) {
    TaskWork* tw = task->work;
    MurkoBodyWork* b = BodyOf(task);
    MurkoForm4Work* w = MurkoForm4WorkOf(tw);
    if (b == nullptr || w == nullptr) return;
    // Above the last point, one attack comes between head-outs; on the last point, three do, so
    // the opening to hit is rarer.
    const uint8_t limit = b->hitPoints > kLastPoint ? 2 : 4;
    if (++w->attackCycles >= limit) {
        w->attackCycles = 0;
        RequestBossAction(kForm4HeadOut);
        return;
    }
    // A player in the middle of a special move is answered with a jump whatever the table says,
    // but only when no head-out is due.
    if (CheckPlayerSpecialMove() != 0) {
        RequestBossAction(kForm4Jump);
        return;
    }
    // Without a player the distance stays 0 and the near band is used.
    float distance = 0.0f;
    if (const TaskWork* p = MurkoPlayerWork(0)) {
        const float dx = p->position.x - tw->position.x, dz = p->position.z - tw->position.z;
        distance = std::sqrt(dx * dx + dz * dz);
    }
    uint8_t action = MurkoForm4TableAction(b->hitPoints, distance, Random01());
    // Burst is never used against Torvy; its share of the draw goes to wave.
    if (CurrentCharacter == kTorvy && action == kForm4Burst) action = kForm4Wave;
    RequestBossAction(action);
}

// One step of movement: gravity, damping and pull towards the target, then position, floor, motion
// speed, turning and wake. Modes other than flat and steer keep their velocity undamped.
void MoveMurkoForm4Boss(TaskWork* tw) {
    MurkoForm4Work* w = MurkoForm4WorkOf(tw);
    const MurkoBodyWork* b = MurkoBodyWorkOf(MurkoForm4Boss);
    if (w == nullptr) return;
    const uint8_t mode = w->moveFlags & kMoveModeMask;
    Vec3& v = w->velocity;
    // Gravity acts only at or above the water line, so a submerged body does not keep gaining
    // downward speed.
    if ((w->moveFlags & kMoveGravity) != 0 && tw->position.y >= kMurkoForm4WaterLine) v.y -= kForm4Gravity;
    if ((mode == kMoveFlat || mode == kMoveSteer) && b != nullptr) {
        v = {v.x * 0.85f, v.y * 0.85f, v.z * 0.85f};
        const Vec3 d{b->target.x - tw->position.x, mode == kMoveFlat ? 0.0f : b->target.y - tw->position.y,
                     b->target.z - tw->position.z};
        // A damped spring: from rest 100 units away the speed is 0.3 after one pass and about 0.55
        // after two. On the last point the pull is half as strong again.
        const float k = b->hitPoints <= kLastPoint ? 0.0045f : 0.003f;
        v = {v.x + d.x * k, v.y + d.y * k, v.z + d.z * k};
    }
    // With kMoveNone the position holds, but the velocity is kept and still drives the motion
    // speed and the wake below.
    if (mode != kMoveNone) tw->position = {tw->position.x + v.x, tw->position.y + v.y, tw->position.z + v.z};
    if (tw->position.y < kLowest) {
        tw->position.y = kLowest;
        // Dropping the vertical speed at the floor keeps the body from pressing on downwards pass
        // after pass.
        v.y = 0.0f;
    }
    if (MurkoBodyWork* body = MurkoBodyWorkOf(MurkoForm4Boss)) {
        const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        // The animation follows the travel speed but never plays slower than 0.6, so a resting
        // body still moves.
        body->motion.speed = speed < 0.6f ? 0.6f : speed;
    }
    TurnMurkoForm4Boss(tw);
    if (std::sqrt(v.x * v.x + v.z * v.z) > kWakeSpeed && Random01() <= kWakeChance) {
        const int32_t rotation[3] = {tw->rotation.x, tw->rotation.y, tw->rotation.z};
        CreateWakeRing(&tw->position, rotation);
    }
}

void TurnMurkoForm4Boss(TaskWork* tw) {
    const MurkoForm4Work* w = MurkoForm4WorkOf(tw);
    if (w == nullptr || w->facing == kFaceNone) return;
    int32_t target = w->facingTarget;
    // Facing the player takes a fresh angle every pass; otherwise the stored facingTarget is used.
    if (w->facing == kFacePlayer) {
        const TaskWork* p = MurkoPlayerWork(0);
        if (p == nullptr) return;
        target = MurkoForm4AngleOf(p->position.z - tw->position.z, p->position.x - tw->position.x);
    }
    // Closes 30% of the remaining angle each pass: a difference of 1000 turns by 300, the next of
    // 700 by 210. Truncation stops the turn once fewer than 4 units are left.
    tw->rotation.y += static_cast<int32_t>(static_cast<float>(AngleDiff(tw->rotation.y, target)) * 0.3f);
}

// Consumes the struck flag so one blow counts once, and disables the spheres. Setting the closing
// sub-mode means the head-out action gets no closing run when the exec switches to damage.
void CheckMurkoForm4Hit(TaskWork* tw) {
    if ((tw->flags & kForm4Struck) == 0) return;
    tw->flags &= static_cast<uint16_t>(~kForm4Struck);
    RequestBossAction(kForm4Damage);
    tw->subMode = kForm4Closing;
    SetMurkoForm4BodyHits(tw, 0);
    PlaySound(kHitSound, nullptr, 0, 0);
    StartRumbleTimed(0, 1);
    if (TaskWork* p = MurkoPlayerWork(0)) {
        Vec3 v{-1.2f, 1.2f, 0.0f};
        // The vector goes in by address, and the player's velocity is taken from what the call
        // leaves in it.
        SetupObjectMatrix(p, &v);
        SetPlayerVelocity(0, v.x, v.y, v.z);
    }
}

// Switches the seven spheres through their disabled bit, leaving their other flags alone. The
// damage action turns them off, and the start of the next hop turns them on.
void SetMurkoForm4BodyHits(TaskWork* tw, int on) {
    CollisionInfo* info = tw->collision;
    if (info == nullptr || info->entries == nullptr) return;
    for (int i = 0; i < kForm4CollisionEntries && i < info->entryCount; ++i) {
        if (on != 0) {
            info->entries[i].flags &= ~kEntryDisabled;
        } else {
            info->entries[i].flags |= kEntryDisabled;
        }
    }
}

void PlaceMurkoForm4Collision(CollisionInfo* info) {
    if (info == nullptr || info->entries == nullptr) return;
    for (int i = 0; i < kForm4CollisionEntries && i < info->entryCount; ++i)
        info->entries[i].centre = MurkoPartPoints[i].position;
}

// The list ends with a null pointer, and only the first material of each model changes. The
// percentage becomes the top byte of the colour: 60 gives 153, with the lower 24 bits kept.
void SetMurkoForm4BodyAlpha(int percent, ObjectNode** list) {
    if (list == nullptr) return;
    for (; *list != nullptr; ++list) {
        auto* model = static_cast<Model*>((*list)->model);
        if (model == nullptr || model->materialCount == 0) continue;
        ModelMaterial& m = model->materials[0];
        m.attributes = (m.attributes | 0x500000u) & ~0x80000u;
        m.diffuse = (m.diffuse & 0x00FFFFFFu) | (static_cast<uint32_t>(percent * 255 / 100) & 0xFF) << 24;
    }
}

// Points nearer the surface drip more often: 5% per pass down to 10 below the water line, 2% down
// to 20, 1% down to 30. Points above the line count as near. Puffs appear at the water line, up to
// 5 to either side. A burst body that is not drawn makes none.
void SpawnMurkoForm4Drips(MurkoForm4Work* w) {
    if ((w->drawFlags & (kDrawAnimated | kDrawBlob)) == 0) return;
    for (int i = 0; i < kForm4CollisionEntries; ++i) {
        const Vec3& p = MurkoPartPoints[i].position;
        const float h = kMurkoForm4WaterLine - p.y;
        const float chance = h <= 10.0f ? 0.05f : h <= 20.0f ? 0.02f : h <= 30.0f ? 0.01f : 0.0f;
        if (Random01() > chance) continue;
        const Vec3 at{p.x + Random01() * 10.0f - 5.0f, kMurkoForm4WaterLine, p.z + Random01() * 10.0f - 5.0f};
        CreateSprayPuff(&at);
    }
}

void BurstMurkoForm4Effects() {
    for (int i = 0; i < 4; ++i) CreateMurkoEffect(&MurkoPartPoints[i].position, i);
}

// Each character signals the move differently: Torvy by a bit in the work bytes, Brakklod by an
// action class. Any other character gives 0.
int CheckPlayerSpecialMove() {
    const TaskWork* p = MurkoPlayerWork(0);
    if (CurrentCharacter == kTorvy) return p != nullptr && (p->workBytesA[2] & 1) != 0 ? 1 : 0;
    if (CurrentCharacter == kBrakklod) return GetBrakklodActionClass(0) == kBrakklodSpecial ? 1 : 0;
    return 0;
}

void KnockPlayerFromSpecialMove(TaskWork* hitter) {
    if (CheckPlayerSpecialMove() == 0) return;
    TaskWork* p = GetHitPlayerWork(hitter);
    if (p == nullptr) return;
    if (CurrentCharacter == kTorvy) {
        p->workBytesA[3] |= 1;
    } else {
        // Only Brakklod can get here, since the check above returns 0 for everyone but these two.
        RequestPlayerAction(0, kBrakklodKnocked);
    }
    StartRumbleTimed(0, 1);
}

// Sub-mode 0 bursts the body, 1 waits, 2 lets it grow back, and closing returns to hopping.
void MurkoForm4DamageAction(TaskWork* tw, MurkoBodyWork* b) {
    MurkoForm4Work* w = MurkoForm4WorkOf(tw);
    switch (tw->subMode) {
    case 0:
        b->hitPoints -= 1.0f;
        // The hit counted: a second line of this action with the points left.
        TraceBossState(kTraceName, tw->mode, b->hitPoints);
        b->flashMode = 1;
        SetMurkoForm4BodyHits(tw, 0);
        b->motion.requested = 0;
        BurstMurkoForm4Effects();
        WaterRingVisible = 0;
        if (tw->collision != nullptr) tw->collision->flags &= static_cast<uint16_t>(~kCollisionAttackable);
        w->drawFlags &= static_cast<uint8_t>(~kDrawAnimated);
        tw->scale = {1.0f, 1.0f, 1.0f};
        for (int i = 0; i < kReturningDrops; ++i) CreateReturningDrop(&tw->position);
        // Movement is skipped during this action, so this downward speed and the target height
        // wait for the next hop.
        w->velocity.y = -2.0f;
        b->target.y = 0.0f;
        tw->workIntA = kDamageWait;
        if (b->hitPoints > 0.0f) {
            PlaySoundVolume(kBurstSound, nullptr, 1, 0);
            tw->subMode = 1;
        } else {
            StartWaterFade(0);
            StageClear();
            tw->subMode = 3;
        }
        break;
    case 1:
        // The count passes through 0 before the test fails, so 120 gives 120 waiting passes and
        // the work below happens on the 121st.
        if (--tw->workIntA >= 0) break;
        EndMurkoEffects();
        w->drawFlags |= kDrawBlob;
        // The blob starts at nothing. This action does not enlarge it; it only watches the scale
        // that MurkoForm4BossScale exposes.
        tw->scale = {0.0f, 0.0f, 0.0f};
        tw->subMode = 2;
        break;
    case 2:
        if (tw->scale.x < kReformed) break;
        w->drawFlags = static_cast<uint8_t>((w->drawFlags & ~kDrawBlob) | kDrawAnimated);
        StopSoundById(kBurstSound);
        WaterRingVisible = 1;
        if (CollisionInfo* info = tw->collision; info != nullptr && info->entries != nullptr) {
            // Sets the attack part of each sphere's damage to 1 and keeps the other bits. The
            // spheres themselves stay disabled until the hop action starts.
            for (int i = 0; i < info->entryCount; ++i)
                info->entries[i].damage = static_cast<uint8_t>((info->entries[i].damage & ~kDamageAttackMask) | 1);
        }
        tw->subMode = kForm4Closing;
        break;
    case kForm4Closing:
        RequestBossAction(kForm4Hop);
        tw->subMode = 0;
        break;
    default: break; // beaten: the stage's clear takes over
    }
}

// The sub-modes do not run in numeric order: 0 starts, 2 falls into the water, 5 waits below, 3
// and 4 hold the orbit camera, 6 hands over to the gauge action.
void MurkoForm4AppearAction(TaskWork* tw, MurkoBodyWork*) {
    MurkoForm4Work* w = MurkoForm4WorkOf(tw);
    switch (tw->subMode) {
    case 0:
        w->openingFlag = 1;
        w->glint = CreateObjectAtPosition(&kGlint);
        SetClampPreset(0);
        DisableControl();
        StopStageTimer();
        tw->subMode = 2;
        break;
    case 2:
        DisableControl();
        StopStageTimer();
        // The flag makes the splash happen once, on the first pass at or below the water line,
        // although the fall goes on.
        if (w->openingFlag != 0 && tw->position.y <= kMurkoForm4WaterLine) {
            w->openingFlag = 0;
            CreateSplashColumn(&tw->position, nullptr);
            StartWaterFade(1);
            AddWaterRipple(tw->position);
            PlaySound(kSplashSound, nullptr, 0, 0);
        }
        // From a start at height 100, steps of 1.1 take 96 passes to get below -5.
        tw->position.y -= 1.1f;
        if (tw->position.y < -5.0f) {
            tw->workIntA = kOpeningWait;
            if (w->glint != nullptr) FreeTask(w->glint);
            // Cleared so that the destructor does not free the same task again.
            w->glint = nullptr;
            tw->subMode = 5;
        }
        break;
    case 5:
        if (--tw->workIntA < 0) tw->subMode = 3;
        break;
    case 3:
        StartMurkoForm4OrbitCamera();
        PlaySoundVolume(kOpeningSound, nullptr, 1, 0);
        tw->workIntA = kOpeningOrbit;
        tw->subMode = 4;
        [[fallthrough]];
    case 4:
        if (--tw->workIntA >= 0) break;
        StopSoundById(kOpeningSound);
        tw->subMode = 6;
        break;
    case 6:
        // This is the flag GaugeAction waits for before it sets up the fight.
        BossIntroCameraDone = 1;
        RequestBossAction(kForm4Gauge);
        SetClampPreset(4);
        tw->subMode = kForm4Closing;
        break;
    default: break;
    }
}

void DrawMurkoForm4Boss(TaskWork* tw) {
    // Several logic passes can run for one drawn frame; only the last of them draws.
    if (LogicPassesLeft != 0) return;
    MurkoBodyWork* b = MurkoBodyWorkOf(MurkoForm4Boss);
    MurkoForm4Work* w = MurkoForm4WorkOf(tw);
    if (b == nullptr || w == nullptr) return;
    kvSetNodeDrawCallback(SetMurkoPartMaterial);
    PushMurkoMatrixAtPos(tw);
    SaveDrawControl();
    kvSetDrawControl(kvDrawControl | 0x20u);
    AnimateMurkoPart(b);
    SetTexlist(b->texlist);
    kvPushMatrix(nullptr);
    if ((b->flagsB & kMurkoDrawBody) != 0) {
        const ColorF clear{0.0f, 0.0f, 0.0f, 0.0f};
        ApplyMaterialColor(&clear);
        if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
        if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
        // The model is drawn at half a turn minus the yaw, so yaw 0 still needs a rotation of
        // 32768. It is skipped only when the result is zero in 16 bits.
        if (static_cast<int16_t>(32768 - tw->rotation.y) != 0) kvRotateY(nullptr, 32768 - tw->rotation.y);
        kvTranslate(nullptr, 0.0f, CurrentMurkoKindRecord->drawHeight, 0.0f);
        const MotionControl& m = b->motion;
        // While one motion fades into another the blended fade action is drawn; otherwise it is
        // the current motion's own, or none without a table.
        const Action* action = m.state == kMotionFading && m.fadeAction != nullptr ? m.fadeAction
                               : m.table != nullptr ? m.table[m.current].action : nullptr;
        if ((w->drawFlags & kDrawAnimated) != 0 && action != nullptr) {
            DrawActionClampPreset(action, m.frame);
            UpdateWaterBodyShape();
        } else if ((w->drawFlags & kDrawBlob) != 0 && MurkoForm4Data.blob != nullptr) {
            kvScale(nullptr, tw->scale.x, tw->scale.y, tw->scale.z);
            DrawObjectClampPreset(MurkoForm4Data.blob);
        }
    }
    // Both matrices come off before DrawArm, so the arm is drawn without the body's position and
    // rotation.
    kvPopMatrix1();
    kvPopMatrix1();
    DrawArm(tw);
    RestoreDrawControl();
    // The callback is global to drawing; left in place it would also be applied to models drawn
    // later.
    kvSetNodeDrawCallback(nullptr);
    ResetMaterial();
}

void MurkoForm4BossDestructor(Task* task) {
    // Must come first: the running action's closing step still uses the records freed below.
    CloseRunningAction(task);
    MurkoBodyWork* b = BodyOf(task);
    if (b != nullptr) {
        // Puts back the texture saved in the body record. The index is checked against the list,
        // as it may be negative or beyond its end.
        if (TexList* list = b->texlist; list != nullptr && list->entries != nullptr && MurkoWaterTextureIndex >= 0 &&
                                         static_cast<uint32_t>(MurkoWaterTextureIndex) < list->count)
            list->entries[MurkoWaterTextureIndex].texture = b->savedWaterTexture;
    }
    FreeWaterBody();
    ResetMurkoLight();
    kvSetNodeDrawCallback(nullptr);
    if (b != nullptr) {
        // The links and the motion are each given a final update in their releasing state while
        // the body record still exists.
        b->motion.linkState = 2;
        UpdateMotionNodeLinks(task, &b->motion);
        b->motion.state = kMotionRelease;
        UpdateMotionControl(task, &b->motion);
    }
    CloseHintWindow();
    StopSoundsBoundToWork(task->work);
    if (auto* w = MurkoForm4WorkOf(task->work)) {
        if (w->glint != nullptr) FreeTask(w->glint);
        FreeMemory(w);
        task->work->workPtrB = nullptr;
    }
    // The shared pointers are cleared only if they still refer to this task's work, so those of
    // another boss survive.
    if (CurrentBossWork == task->work) {
        CurrentBossWork = nullptr;
        CurrentBossMotionControl = nullptr;
    }
    MurkoForm4BossPosition = nullptr;
    MurkoForm4BossScale = nullptr;
    if (b != nullptr) {
        // The task lets go of the record before it is freed, so BodyOf cannot return a dangling
        // pointer.
        SetSmallWorkRecord(task, nullptr);
        FreeMemory(b);
    }
    if (MurkoForm4Boss == task) MurkoForm4Boss = nullptr;
}
