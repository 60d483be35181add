// The stage robot: its handle, its creation by kind, its pass (freeze,
// distance, leave, hits, states, heading, fading, smoke), its movement and
// land collision, and its display.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "bosses/robots/companion/companion.h"
#include "bosses/robots/companion/companion_local.h"
#include "characters/ryn/ryn.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/ids.h"
#include "core/level_state.h"
#include "core/load/texture_packs.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "events/event_runtime.h"
#include "events/player_control.h"
#include "host/trace.h"
#include "objects/common/object_helpers.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/ground_query.h"
#include "platform/kv/matrix_stack.h"
#include "stages/lumifair/mirrors.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/land/probes.h"
#include "player/player_slots.h"

GraxrobState Graxrob;
Task* GraxrobHandle = nullptr;

namespace {

constexpr float kLeaveRange2 = 160000.0f;     // 400 from the player
constexpr float kLandMargin = 12.0f;
constexpr int32_t kHalfTurn = 32768;
constexpr int32_t kQuarterTurn = 16384;
constexpr uint32_t kSkippedLand = 0x400002;

// The two shapes: the body, and the arm head (off until the arm flies).
const CollisionEntry kRobotShapes[2] = {
    {0, kShapeCapsule, 0x37, 0x20, 0x8400, {0.0f, 0.0f, 0.0f}, 8.0f, 10.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0x2D, 0x430 | kArmShapeOff, {0.0f, 0.0f, 0.0f}, 4.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
};

void RequestMotion(uint16_t m) { Graxrob.motion.requested = m; }

// A line of the robot's for the trace: what happened, where it and player 0 stand.
void TraceRobot(const TaskWork* tw, const char* what) {
    if (!host::trace::enabled()) return;
    const TaskWork* p = PlayerTaskWorks[0];
    const Vec3 player = p != nullptr ? p->position : Vec3{};
    char text[160];
    std::snprintf(text, sizeof text, "graxrob %s mode %d damage %.1f at %.0f %.0f %.0f player %.0f %.0f %.0f", what,
                  tw->mode, static_cast<double>(Graxrob.damage), static_cast<double>(tw->position.x),
                  static_cast<double>(tw->position.y), static_cast<double>(tw->position.z),
                  static_cast<double>(player.x), static_cast<double>(player.y), static_cast<double>(player.z));
    host::trace::event("boss", text);
}

void StopRobotSounds(TaskWork* tw) { StopSoundByOwner(tw); }

// Heading of a robot at `from` that faces `to`.
int32_t HeadingToward(const Vec3& from, const Vec3& to) { return HeadingOf(to.x - from.x, to.z - from.z); }

void StartByKind(TaskWork* tw, const GraxrobSpawnRecord& r) {
    const TaskWork* p0 = PlayerTaskWorks[0];
    const float flat = std::hypot(r.target.x - r.position.x, r.target.z - r.position.z);
    tw->scale = {0.0f, 0.0f, 0.0f};
    switch (r.kind) {
    case 0:
        tw->position = {r.position.x, r.position.y + 5.0f, r.position.z};
        tw->rotation.y = HeadingToward(tw->position, r.target);
        tw->workIntA = static_cast<int32_t>(flat / 3.0f);
        tw->mode = kRobotWalkIn;
        break;
    case 1:
        tw->position = r.position;
        tw->rotation.y = p0 != nullptr ? HeadingToward(tw->position, p0->position) : 0;
        tw->mode = kRobotDrop;
        break;
    default:
        tw->position = {r.position.x, r.position.y + 5.0f, r.position.z};
        tw->rotation.y = HeadingToward(tw->position, r.target);
        tw->workIntA = static_cast<int32_t>(flat / 3.0f);
        tw->scale.x = 1.0f;
        tw->scale.y = 4.0f;
        tw->mode = kRobotStand;
        break;
    }
}

void KnockBack(Task* task) {
    TaskWork* tw = task->work;
    StopRobotSounds(tw);
    if (Graxrob.damage < 1.0f) ResetGraxrobArm(task);
    const float d = Graxrob.damage;
    Graxrob.motionSpeed = (1.0f - d) * 0.5f + d * 2.0f;
    const float k = 1.0f - d * 0.5f;
    const int32_t toPlayer = HeadingToward(tw->position, PlayerTaskWorks[0]->position);
    if (AngleAbsDiff(tw->rotation.y, toPlayer) >= static_cast<uint32_t>(kQuarterTurn)) {
        tw->rotation.y = (toPlayer + kHalfTurn) & 0xFFFF;
        tw->scale.x = k;
        RequestMotion(kMotionKnockedForward);
        tw->mode = kRobotKnockedForward;
    } else {
        tw->rotation.y = toPlayer;
        tw->scale.x = -k;
        RequestMotion(kMotionKnockedBack);
        tw->mode = kRobotKnockedBack;
    }
    Graxrob.damage = std::min(1.0f, Graxrob.damage + 0.2f);
    RobotSound(tw, 811);
    TraceRobot(tw, "hit");
}

bool HitReactionApplies(const TaskWork* tw) {
    switch (tw->mode) {
    case kRobotKnockedBack: case kRobotKnockedForward: case kRobotLeaving: case kRobotArmWindUp: case kRobotArmOut:
        return false;
    default:
        return (tw->flags & kRobotHitBit) != 0 && Graxrob.damage < 1.0f;
    }
}

// Point a player's attacks meet: its position raised by its first shape's centre.
Vec3 PlayerCentre(const TaskWork* p0) {
    Vec3 c = p0->position;
    if (p0->collision != nullptr && p0->collision->entryCount > 0) c.y += p0->collision->entries[0].centre.y;
    return c;
}

float Length(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The robot fades while it stands between the camera and the player.
void UpdateOpacity(TaskWork* tw) {
    const Vec3 p = PlayerCentre(PlayerTaskWorks[0]);
    const Vec3 r{tw->position.x, tw->position.y + 2.0f, tw->position.z};
    const Vec3& cam = CameraData.position;
    const float toR = Length(cam, r), toP = Length(cam, p);
    float wanted = 1.0f;
    if (toR < 10.0f) {
        wanted = 0.15f;
    } else if (toR < toP && toP > 0.0f) {
        float sp[2], sr[2];
        kvProjectToScreen(&kvSavedViewMatrix, &p, sp);
        kvProjectToScreen(&kvSavedViewMatrix, &r, sr);
        const float s = kvProjection.scale;
        const float reach = s * 5.0f / toP + s * 10.0f / toR;
        if (std::hypot(sp[0] - sr[0], sp[1] - sr[1]) < reach) wanted = 0.15f;
    }
    tw->workFloatB = std::clamp(ApproachFloat(tw->workFloatB, wanted, 0.05f), 0.0f, 1.0f);
}

void Smoke(const TaskWork* tw) {
    if (tw->mode == kRobotKnockedBack || tw->mode == kRobotKnockedForward) return;
    if (Graxrob.damage != 1.0f || Random01() >= 0.05f) return;
    const Vec3 at{tw->position.x + (Random01() - 0.5f) * 10.0f, tw->position.y + 15.0f,
                  tw->position.z + (Random01() - 0.5f) * 10.0f};
    const Vec3 v{Random01() - 0.5f, 0.5f, Random01() - 0.5f};
    SpawnSpriteFxRise(&at, &v, 0.005f);
    TraceRobot(tw, "smoke");
}

void TurnHeading(TaskWork* tw) {
    if (tw->mode == kRobotSpotted || tw->mode == kRobotLaser)
        tw->rotation.y = AngleApproach(tw->rotation.y, HeadingToward(tw->position, PlayerTaskWorks[0]->position), 1024);
    else if (tw->mode == kRobotArmWindUp || tw->mode == kRobotArmOut)
        tw->rotation.y = AngleApproach(tw->rotation.y, HeadingToward(tw->position, Graxrob.lockTarget), 1024);
}

void EndPass(Task* task) {
    TaskWork* tw = task->work;
    const float opacity = tw->workFloatB;
    tw->workFloatB = 1.0f;
    RunChildTasks(task);
    tw->workFloatB = opacity;
    Graxrob.attackBlocked = 0;
    Graxrob.push = {0.0f, 0.0f, 0.0f};
}

} // namespace

int32_t HeadingOf(float dx, float dz) {
    return static_cast<int32_t>(std::atan2(dz, -dx) * (65536.0 / 6.283185307179586)) & 0xFFFF;
}

void RobotSound(TaskWork* tw, int32_t sound) {
    PlaySoundAtPos(sound, tw, 1, 0, tw->position.x, tw->position.y, tw->position.z);
}

float DistanceToPlayer2(const TaskWork* tw) {
    const TaskWork* p0 = PlayerTaskWorks[0];
    if (p0 == nullptr) return 0.0f;
    const float dx = p0->position.x - tw->position.x, dy = p0->position.y - tw->position.y,
                dz = p0->position.z - tw->position.z;
    return dx * dx + dy * dy + dz * dz;
}

// Handle.

int32_t SpawnGraxrob(const GraxrobSpawnRecord* record) {
    if (GraxrobHandle != nullptr) DeleteGraxrob();
    GraxrobHandle = CreateGraxrob(record);
    return GraxrobHandle != nullptr ? 1 : 0;
}

Task* CreateGraxrob(const GraxrobSpawnRecord* record) {
    if (record == nullptr || CurrentCharacter != Character::Ryn || PlayerTaskWorks[0] == nullptr) return nullptr;
    Task* task = CreateTask(2, 3, GraxrobInit);
    if (task == nullptr || task->work == nullptr) return nullptr;
    Graxrob.groundTestOff = (CurrentLevel == Level::Lumifair && (CurrentAct == 1 || CurrentAct == 2)) ? 1 : 0;
    StartByKind(task->work, *record);
    StartRumbleTimed(0, 8);
    char what[32];
    std::snprintf(what, sizeof what, "spawn kind %d", static_cast<int>(record->kind));
    TraceRobot(task->work, what);
    return task;
}

int32_t DeleteGraxrob() {
    if (GraxrobHandle == nullptr) return 0;
    Task* t = GraxrobHandle;
    GraxrobHandle = nullptr;
    FreeTask(t);
    return 1;
}

int32_t HideGraxrob() {
    if (GraxrobHandle == nullptr) return 0;
    if (GraxrobHandle->work == nullptr) {
        DeleteGraxrob();
        return 0;
    }
    GraxrobHandle->work->spareByteB |= kLeaveRequest;
    return 1;
}

int32_t GetGraxrobPosition(Vec3* out) {
    if (GraxrobHandle == nullptr || out == nullptr) return 0;
    if (GraxrobHandle->work == nullptr) {
        DeleteGraxrob();
        return 0;
    }
    *out = GraxrobHandle->work->position;
    return 1;
}

void ClearGraxrobHandle() { GraxrobHandle = nullptr; }

void PushGraxrob(const Vec3* vector) {
    if (vector != nullptr) Graxrob.push = *vector;
}

void BlockGraxrobAttack() { Graxrob.attackBlocked = 1; }

void LateDrawActionFlagged(const Action* action, float frame) { LateDrawAction(action, frame, 1); }

void LoadGraxrobTextures() {
    GraxrobHandle = nullptr;
    const bool always = CurrentLevel == Level::Forgemaw && CurrentAct == 0;
    if (!always && (CurrentLevel == kNoRobotLevel || IsEventRunning())) return;
    LoadPvmFile("GRAXROB", &GraxrobTexlist);
}

// Set-up.

void ResetGraxrobState(Task* task) {
    TaskWork* tw = task->work;
    MotionStateRecord& m = Graxrob.motion;
    m = {};
    m.requested = m.current = kMotionStand;
    m.table = GraxrobData.motions;
    m.speedSource = &Graxrob.motionSpeed;
    m.stepSource = &Graxrob.motionSpeed;
    Graxrob.motionSpeed = 1.0f;
    tw->spareByteB &= static_cast<uint8_t>(~kLeaveRequest);
    tw->rotation.x = tw->rotation.z = 0;
    SetBodyTurnNodes(0);
    SetArmShape(tw, false);
    Graxrob.probeAlive = Graxrob.sightFlag = 0;
    Graxrob.aggression = 0.0f;
    Graxrob.attackBlocked = 0;
    Graxrob.push = {0.0f, 0.0f, 0.0f};
}

void ResetGraxrobArm(Task* task) {
    TaskWork* tw = task->work;
    if (tw == nullptr) return;
    tw->workFloatB = 1.0f;
    tw->spareByteB &= static_cast<uint8_t>(~kLeaveRequest);
    SetArmShape(tw, false);
    Graxrob.lockFlag = 0;
    SetBodyTurnNodes(0);
    ShowHandNodes(true);
}

void GraxrobDestructor(Task* task) {
    ResetGraxrobArm(task);
    if (GraxrobHandle == task) GraxrobHandle = nullptr;
}

void GraxrobInit(Task* task) {
    TaskWork* tw = task->work;
    InitCollision(task, kRobotShapes, 2, 3);
    task->destructor = GraxrobDestructor;
    task->display = GraxrobDisplay;
    task->exec = GraxrobExec;
    if (CurrentLevel == Level::Lumifair && CurrentAct == 2) AttachAct2Watcher(task);
    tw->workFloatB = 1.0f;
    Graxrob.damage = 0.0f;
    if (PlayerTaskWorks[0] != nullptr) ResetGraxrobState(task);
    ResetGraxrobLaserAim();
}

void InitRobotCollisionForActor(Task* task) { InitCollision(task, kRobotShapes, 2, 2); }

// Movement.

void ApplyGraxrobGravity(TaskWork* tw) { tw->scale.y = std::max(-3.0f, tw->scale.y - 0.1f); }

void MoveGraxrob(TaskWork* tw) {
    for (float* s : {&tw->scale.x, &tw->scale.y, &tw->scale.z})
        if (std::fabs(*s) < 0.01f) *s = 0.0f;
    const float a = static_cast<float>(tw->rotation.y & 0xFFFF) * (6.283185307179586f / 65536.0f);
    tw->position.x -= std::cos(a) * tw->scale.x;
    tw->position.z += std::sin(a) * tw->scale.x;
    tw->position.y += tw->scale.y;
    tw->position.x += Graxrob.push.x;
    tw->position.y += Graxrob.push.y;
    tw->position.z += Graxrob.push.z;
}

// The nearest surface in each of the six directions within `reach` of the point.
AxisProbe ProbeSurroundingSurfaces(const Vec3& p, float reach) {
    AxisProbe best{p.x, p.y, p.z, {}};
    GatherGroundNearPoint(p.x, p.y, p.z, reach);
    const float coords[3] = {p.x, p.y, p.z};
    for (int i = 0; i < GroundList.count; ++i) {
        const GroundListEntry& e = GroundList.entries[i];
        if (e.flags & kSkippedLand) continue;
        AxisProbe probe{p.x, p.y, p.z, {}};
        if (!ProbeVerticalHits(&probe, e.object)) continue;
        for (int k = 0; k < kAxisHitCount; ++k) {
            if (!probe.hits[k].found) continue;
            const float c = coords[k / 2];
            if (std::fabs(probe.hits[k].coordinate - c) >= reach) continue;
            if (best.hits[k].found && std::fabs(best.hits[k].coordinate - c) <= std::fabs(probe.hits[k].coordinate - c))
                continue;
            best.hits[k] = probe.hits[k];
        }
    }
    return best;
}

// Keeps a point `margin` from the walls, floor and ceiling around it; the
// flags of what it touched come back.
uint16_t KeepPointOffLand(Vec3* p, float margin) {
    const AxisProbe s = ProbeSurroundingSurfaces(*p, margin);
    uint16_t touched = 0;
    if (s.hits[kAxisXBelow].found) { p->x = s.hits[kAxisXBelow].coordinate + margin; touched |= kRobotWallContact; }
    if (s.hits[kAxisXAbove].found) { p->x = s.hits[kAxisXAbove].coordinate - margin; touched |= kRobotWallContact; }
    if (s.hits[kAxisZBelow].found) { p->z = s.hits[kAxisZBelow].coordinate + margin; touched |= kRobotWallContact; }
    if (s.hits[kAxisZAbove].found) { p->z = s.hits[kAxisZAbove].coordinate - margin; touched |= kRobotWallContact; }
    if (s.hits[kAxisYBelow].found) {
        p->y = s.hits[kAxisYBelow].coordinate + margin;
        touched |= kRobotGroundContact;
    } else if (s.hits[kAxisYAbove].found) {
        p->y = s.hits[kAxisYAbove].coordinate - margin;
        touched |= kRobotCeilingContact;
    }
    return touched;
}

void CollideGraxrobWithLand(TaskWork* tw) {
    tw->flags &= static_cast<uint16_t>(~(kRobotGroundContact | kRobotWallContact));
    const float before = tw->position.y;
    const uint16_t touched = KeepPointOffLand(&tw->position, kLandMargin);
    if (touched & kRobotWallContact) tw->flags |= kRobotWallContact;
    if (touched & kRobotGroundContact) {
        tw->flags |= kRobotGroundContact;
        tw->scale.y = tw->position.y - before <= 3.0f ? tw->scale.y * -0.5f : 1.0f;
    }
    if (touched & kRobotCeilingContact) tw->scale.y = 0.0f;
}

void MoveRobotFully(TaskWork* tw) {
    ApplyGraxrobGravity(tw);
    MoveGraxrob(tw);
    CollideGraxrobWithLand(tw);
}

int32_t StepGraxrobMotionFrame(float step) {
    Graxrob.reverseFrame += step;
    Graxrob.motion.frame = Graxrob.reverseFrame;
    const Action* a = GraxrobData.actions[Graxrob.motion.current];
    const float last = (a != nullptr && a->motion != nullptr) ? static_cast<float>(a->motion->frameCount) : 1.0f;
    return Graxrob.reverseFrame >= 0.0f && Graxrob.reverseFrame < last ? 1 : 0;
}

// The pass.

void GraxrobExec(Task* task) {
    TaskWork* tw = task->work;
    if (GetGlobalStopFlags()) {
        tw->workFloatB = 0.5f;
        GraxrobDisplay(task);
        Graxrob.lockFlag = 0;
        return;
    }
    const TaskWork* p0 = PlayerTaskWorks[0];
    if (p0 == nullptr || [&] {
            const Vec3 raised{p0->position.x, p0->position.y + 5.0f, p0->position.z};
            return DistanceSquared3(&tw->position, &raised) > kLeaveRange2;
        }()) {
        StopRobotSounds(tw);
        if (GraxrobHandle == task) DeleteGraxrob();
        else FreeTask(task);
        return;
    }
    if ((tw->spareByteB & kLeaveRequest) && tw->mode != kRobotLeaving) {
        tw->workIntA = 60;
        tw->scale = {0.0f, 0.0f, 0.0f};
        RequestMotion(kMotionLeaving);
        tw->mode = kRobotLeaving;
    }
    if (IsEventRunning()) {
        // Held still while a scene plays, and still seen.
        GraxrobDisplay(task);
        return;
    }
    if (HitReactionApplies(tw)) KnockBack(task);
    const int8_t before = tw->mode;
    if (RunGraxrobState(task)) return;
    if (tw->mode != before) TraceRobot(tw, "state");
    TurnHeading(tw);
    UpdateCollisionRadius(tw);
    RegisterCollision(tw);
    UpdatePlayerMotionState(&Graxrob.motion);
    UpdateOpacity(tw);
    GraxrobDisplay(task);
    Smoke(tw);
    EndPass(task);
}

void MoveRobot(TaskWork* tw) { MoveRobotFully(tw); }

// Display.

void GraxrobDisplay(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    SetTexlist(&GraxrobTexlist);
    if (tw->control != nullptr && tw->control->self == tw->control && tw->control->motionQueue != nullptr) {
        SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
        SaveDrawControl();
        SetDrawControlBits(0x10);
        PlayControlMotion(tw, 6);
        RestoreDrawControl();
        ResetMaterial();
        return;
    }
    const float opacity = tw->workFloatB;
    const bool seeThrough = opacity < 1.0f;
    SaveDrawControl();
    SaveAttrMasks();
    if (seeThrough) {
        const float t = Graxrob.damage == 1.0f ? -0.4f : 0.0f;
        SetAttrMaskBits(0, kSeeThroughAttribute);
        SetMaterial(opacity - 1.0f, 0.0f, t, t);
    } else {
        SetDrawControlBits(0x10);
        SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
    }
    const Action* action = GraxrobData.actions[Graxrob.motion.current % kGraxrobMotionCount];
    if (Graxrob.motion.mode == 2 && Graxrob.motion.transition != nullptr) action = &Graxrob.motion.transition->action;
    if (action != nullptr) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
        kvRotateY(nullptr, tw->rotation.y);
        if (seeThrough) LateDrawAction(action, Graxrob.motion.frame, 1);
        else DrawAction(action, Graxrob.motion.frame);
        kvPopMatrix1();
    }
    RestoreAttrMasks();
    RestoreDrawControl();
    ResetMaterial();
    DrawDropShadow(tw, 1.8f);
}
