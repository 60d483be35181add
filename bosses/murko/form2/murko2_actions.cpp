// The second form's actions: the walk, the core showing after a hit, the
// leap, rising and sinking, the ball morph and the bounce, the arm's strike
// and swing, the puddle waves and the guard. Each keeps its progress in the
// sub-state byte (0 on entry, 255 as it is left) and its own step counters
// in the body work.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "bosses/common/boss_actions.h"
#include "bosses/murko/form2/murko2.h"
#include "bosses/murko/murko_players.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/input/game_input.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "host/trace.h"
#include "objects/common/object_helpers.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_draw.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"

namespace {

constexpr float kMeltStep = 166.66667f;
constexpr float kMeltEnd = 10000.0f;
constexpr float kNear = 50.0f;
constexpr int32_t kAimStep = 364;
constexpr float kLeapRadius = 70.0f;
constexpr float kLeapRise2 = 1.6333333f;
constexpr float kBounceRise2 = 1.0888889f;
constexpr float kFlightPerSpeed = 73.469f;
constexpr float kWobbleStart = 0.22f;
constexpr int kBouncePasses = 599;
constexpr float kMinStretch = 0.2f;

int32_t AngleOf(float y, float x) { return static_cast<int32_t>(std::atan2(y, x) * 65536.0f / 6.2831855f); }

float DistanceToPlayer(const TaskWork* tw) {
    const TaskWork* p = MurkoPlayerWork(0);
    return p != nullptr ? std::sqrt(DistanceSquared3(&tw->position, &p->position)) : 1.0e9f;
}

Vec3 PlayerPosition(const TaskWork* tw) {
    const TaskWork* p = MurkoPlayerWork(0);
    return p != nullptr ? p->position : tw->position;
}

void Sound(const TaskWork* tw, int32_t sound) {
    PlaySoundAtPos(sound, tw, 1, 0, tw->position.x, tw->position.y, tw->position.z);
}

void SoundEx(const TaskWork* tw, int32_t sound, int32_t volume) {
    PlaySoundEx(sound, tw, 1, volume, 120, tw);
}

CollisionEntry* Entry(TaskWork* tw, int i) {
    CollisionInfo* info = tw->collision;
    return info != nullptr && info->entries != nullptr && i < info->entryCount ? &info->entries[i] : nullptr;
}

void ArmEntry(TaskWork* tw, int i, uint8_t strength) {
    if (CollisionEntry* e = Entry(tw, i)) e->damage = static_cast<uint8_t>((e->damage & ~kDamageAttackMask) | strength);
}

void SetCoreSphere(TaskWork* tw, float radius, float height) {
    if (CollisionEntry* e = Entry(tw, 13)) {
        e->a = radius;
        e->centre.y = height;
    }
}

void SetPuddleRadius(TaskWork* tw, float radius) {
    if (CollisionEntry* e = Entry(tw, 12)) e->a = radius;
}

void FacePlayer(TaskWork* tw) {
    if (MurkoPlayerWork(0) != nullptr) tw->rotation.y = AngleToPlayer(&tw->position, 0);
}

void TurnToward(TaskWork* tw, const Vec3& target, int32_t rate) {
    const int32_t want = AngleOf(target.z - tw->position.z, target.x - tw->position.x);
    tw->rotation.y = static_cast<int32_t>(AngleApproach(tw->rotation.y, want, rate));
}

void Move(TaskWork* tw, const Vec3& v) {
    tw->position.x += v.x;
    tw->position.y += v.y;
    tw->position.z += v.z;
}

void SetScale(MurkoBodyWork* b, float x, float y, float z) { b->bodyScale = {x, y, z}; }

// The water parts spread with the puddle: their culling radius follows the
// body's width, so a wide puddle is not culled while its middle is off view.
void FitWaterPartsRadius(const MurkoBodyWork* b) {
    ObjectNode* water = Murko2Data.water;
    if (auto* m = water != nullptr ? static_cast<Model*>(water->model) : nullptr; m != nullptr)
        m->radius = b->bodyScale.x * 5.0f;
}

// The melt's amount the water body shows.
void SetMeltAmount(float f) {
    if (Murko2Fight.melt != nullptr) Murko2Fight.melt->amount = f;
}
void SetMeltState(int8_t state) {
    if (Murko2Fight.melt != nullptr) Murko2Fight.melt->state = state;
}
void SettleWaterBody() {
    if (Murko2Fight.melt == nullptr) return;
    Murko2Fight.melt->state = 4;
    WaterBodyExec(Murko2Fight.melt);
}

void RequestFollowUp() { RequestBossAction(BossFollowUpAction); }

// The pitch from one point up to another.
int32_t Elevation(const Vec3& from, const Vec3& to) {
    const float dx = to.x - from.x, dz = to.z - from.z;
    return AngleOf(to.y - from.y, std::sqrt(dx * dx + dz * dz));
}

Vec3 Shoulder(const TaskWork* body) { return {body->position.x, body->position.y + 15.0f, body->position.z}; }

// Ripples and footfalls while walking.
void Footfalls(TaskWork* tw, Murko2BodyWork* w) {
    w->travel += CurrentMurkoKindRecord->moveSpeed;
    if (w->travel >= 5.0f) {
        CreateGroundRipple(1.6f);
        w->travel = std::fmod(w->travel, 5.0f);
    }
    if ((w->body.passCounter & 0xFF) == 0) SpawnWaterDrops(tw, 8, 0.5f, 1.0f);
    if (w->body.passCounter % 31 == 0) Sound(tw, 756);
}

} // namespace

Vec3 Murko2HandPoint(const TaskWork* body, const Murko2BodyWork* w) {
    const Vec3 s = Shoulder(body);
    const int32_t yaw = body->rotation.y - w->armYawOffset;
    const int32_t pitch = w->armPitch + w->armPitchOffset;
    const float reach = kMurko2ArmBase * w->stretch;
    const float c = kvCos(pitch);
    return {s.x + kvCos(yaw) * c * reach, s.y + kvSin(pitch) * reach, s.z + kvSin(yaw) * c * reach};
}

void DrawMurko2Arm(const TaskWork* body, const Murko2BodyWork* w) {
    if (LogicPassesLeft != 0 || Murko2Data.arm == nullptr) return;
    // In the body's place, unturned: from the shoulder along the aim (+x of
    // the arm turned onto the aim's yaw and pitch), stretched along it.
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, 0.0f, Shoulder(body).y - body->position.y, 0.0f);
    kvRotateY(nullptr, -(body->rotation.y - w->armYawOffset));
    kvRotateZ(nullptr, w->armPitch + w->armPitchOffset);
    kvScale(nullptr, w->stretch, 1.0f, 1.0f);
    DrawObject(Murko2Data.arm);
    kvPopMatrix1();
}

void AimMurko2Arm(Task* task) {
    TaskWork* tw = task->work;
    Murko2BodyWork* w = Murko2Work(task);
    const Vec3 hand = Murko2HandPoint(tw, w);
    const Vec3 aim{w->armTarget.x, w->armTarget.y + 5.0f, w->armTarget.z};
    const int32_t bearing = AngleOf(aim.z - hand.z, aim.x - hand.x);
    // The yaw and pitch the hand should take, less what the body's facing
    // and the launch pitch already give.
    const int32_t wantYaw = static_cast<int16_t>(tw->rotation.y - bearing);
    const int32_t wantPitch = static_cast<int16_t>(Elevation(Shoulder(tw), aim) - w->armPitch);
    w->armYawOffset = static_cast<int32_t>(static_cast<int16_t>(AngleApproach(w->armYawOffset, wantYaw, kAimStep)));
    w->armPitchOffset = static_cast<int32_t>(static_cast<int16_t>(AngleApproach(w->armPitchOffset, wantPitch, kAimStep)));
}

void StretchMurko2Arm(Murko2BodyWork* w) {
    w->stretch = w->armLength * Amount(&w->body) * 0.125f + 1.0f;
    w->stretchInverse = std::max(1.0f / w->stretch, kMinStretch);
}

// For a trace reader: the start of a walk or of a rest, the passes it will
// last, where the creature stands (x and z), its facing and where the
// player stands.
static void TraceMurko2Place(const TaskWork* tw, const char* what, int passes) {
    if (!host::trace::enabled()) return;
    const Vec3 p = PlayerPosition(tw);
    char text[128];
    std::snprintf(text, sizeof text, "murko2 %s for %d at %.1f %.1f facing %d to %.1f %.1f", what, passes,
                  static_cast<double>(tw->position.x), static_cast<double>(tw->position.z),
                  static_cast<int>(tw->rotation.y & 0xFFFF), static_cast<double>(p.x), static_cast<double>(p.z));
    host::trace::event("boss", text);
}

// For a trace reader: the player coming within 24 of the resting creature
// (horizontally), each pass.
static void TraceMurko2Near(const TaskWork* tw) {
    if (!host::trace::enabled()) return;
    const Vec3 p = PlayerPosition(tw);
    const float d = std::sqrt((p.x - tw->position.x) * (p.x - tw->position.x) + (p.z - tw->position.z) * (p.z - tw->position.z));
    if (d >= 24.0f) return;
    char text[64];
    std::snprintf(text, sizeof text, "murko2 near %.1f", static_cast<double>(d));
    host::trace::event("boss", text);
}

void Murko2Walk(Task* task) {
    TaskWork* tw = task->work;
    Murko2BodyWork* w = Murko2Work(task);
    MurkoBodyWork* b = &w->body;
    if (tw->subMode == kMurko2Closing) return;
    if (tw->subMode == 0) {
        b->flagsB = kMurkoDrawBody;
        Murko2Fight.waterStream = 1;
        b->flagsA &= static_cast<uint16_t>(~kMurko2BusyFlag);
        SetMurko2PartPattern(tw, 1);
        b->motion.requested = 1;
        w->travel = 0.0f;
        SetScale(b, CurrentMurkoKindRecord->bodyScale, CurrentMurkoKindRecord->bodyScale, CurrentMurkoKindRecord->bodyScale);
        tw->subMode = 1;
        TraceMurko2Place(tw, "walk", b->idleTimer);
    }
    if (b->motion.current != 1) {
        BossMotionStatus &= static_cast<uint8_t>(~kBossMotionHold);
        return;
    }
    b->target = PlayerPosition(tw);
    MoveTowardTarget(tw, b);
    Footfalls(tw, w);
    if ((b->idleTimer & 7) == 0) TraceMurko2Place(tw, "walking", b->idleTimer);
}

void Murko2CoreOut(Task* task) {
    TaskWork* tw = task->work;
    Murko2BodyWork* w = Murko2Work(task);
    MurkoBodyWork* b = &w->body;
    if (tw->subMode == kMurko2Closing) return;
    if (tw->subMode == 0) {
        b->flagsA |= kMurko2BusyFlag;
        FacePlayer(tw);
        b->flagsB |= kMurkoDrawLiquid;
        Amount(b) = 0.0f;
        SetMurko2PartPattern(tw, 4);
        SetCoreSphere(tw, 10.0f, 10.0f);
        Sound(tw, 350);
        tw->subMode = 1;
    }
    float& e = Amount(b);
    e = std::min(e + 1.0f / 60.0f, 1.0f);
    const float s = (1.0f - e) * CurrentMurkoKindRecord->bodyScale;
    SetScale(b, s, s, s);
    SetCoreSphere(tw, 10.0f, (1.0f - 2.0f * e) * 10.0f);
    SetPuddleRadius(tw, s * 5.0f);
    if (LogicPassesLeft == 0 && Murko2Data.core != nullptr) {
        SetTexlist(b->texlist);
        ApplyMaterialColor(&b->materialColour);
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, tw->position.x, tw->position.y + e * kMurko2SphereRise, tw->position.z);
        kvScale(nullptr, e, e, e);
        DrawObject(Murko2Data.core);
        kvPopMatrix1();
        ResetMaterial();
    }
    if (e >= 1.0f) {
        RequestBossAction(kMurko2Bounce);
        b->flagsB = static_cast<uint16_t>((b->flagsB & ~kMurkoDrawLiquid) | kMurko2DrawCore);
    }
}

Vec3 Murko2LeapLanding(const Vec3& player, int32_t spread) {
    // The far side of the arena from the player, whose centre is the origin.
    const int32_t a = AngleOf(player.z, player.x) + 0x8000 + spread;
    return {kvCos(a) * kLeapRadius, 0.0f, kvSin(a) * kLeapRadius};
}

void Murko2Leap(Task* task) {
    TaskWork* tw = task->work;
    Murko2BodyWork* w = Murko2Work(task);
    MurkoBodyWork* b = &w->body;
    switch (tw->subMode) {
    case 0:
        if (DistanceToPlayer(tw) > kNear) {
            RequestBossAction(kMurko2Walk);
            return;
        }
        b->flagsA |= kMurko2BusyFlag;
        b->motion.requested = 10;
        tw->subMode = 1;
        break;
    case 1: {
        if (b->motion.current != 10 || b->motion.frame <= 40.0f) break;
        const Vec3 land = Murko2LeapLanding(PlayerPosition(tw), DegreesToAngle(30.0f - 60.0f * Random01()));
        const float up = std::sqrt(kLeapRise2);
        const float k = kMurko2Gravity / (2.0f * up);
        w->velocity = {(land.x - tw->position.x) * k, up, (land.z - tw->position.z) * k};
        Sound(tw, 337);
        tw->subMode = 2;
        break;
    }
    case 2:
        TurnTowardPlayer(tw, b);
        w->velocity.y -= kMurko2Gravity;
        Move(tw, w->velocity);
        if (tw->position.y <= 0.0f) {
            tw->position.y = 0.0f;
            SpawnWaterDrops(tw, 15, 1.5f, 0.0f);
            b->motion.requested = 11;
            BossMotionStatus &= static_cast<uint8_t>(~kBossMotionHold);
            tw->subMode = 3;
        }
        break;
    case 3:
        if (!(BossMotionStatus & kBossMotionHold)) break;
        b->flagsA &= static_cast<uint16_t>(~kMurko2BusyFlag);
        BossMotionStatus &= static_cast<uint8_t>(~kBossMotionHold);
        RequestBossAction(kMurko2Walk);
        break;
    default: break;
    }
}

namespace {

// Rise (8) and sink (9) share their steps; v runs up or down with the melt.
void RiseOrSink(Task* task, bool rise) {
    TaskWork* tw = task->work;
    Murko2BodyWork* w = Murko2Work(task);
    MurkoBodyWork* b = &w->body;
    switch (tw->subMode) {
    case 0:
        b->flagsA |= rise ? kMurko2BusyFlag | kMurkoTranslucent : kMurko2BusyFlag;
        FacePlayer(tw);
        b->motion.requested = 0;
        b->meltCounter = 0.0f;
        tw->subMode = 1;
        break;
    case 1:
        if (b->motion.current != 0) break;
        b->flagsB = kMurkoMelting | kMurkoDrawLiquid | kMurkoDrawBody;
        SetMeltAmount(1.0f);
        SetScale(b, 0.0f, 0.0f, 0.0f);
        SetMurko2PartPattern(tw, 4);
        SetCoreSphere(tw, 10.0f, 10.0f);
        SetMeltState(1);
        tw->subMode = 2;
        break;
    case 2: {
        b->meltCounter += kMeltStep;
        const float f = std::min(std::sqrt(b->meltCounter) * 0.01f, 1.0f);
        const float v = rise ? f : 1.0f - f;
        const float k = CurrentMurkoKindRecord->bodyScale;
        SetMeltAmount(v);
        SetScale(b, (v + 2.0f) * k / 3.0f, k * v, (v + 2.0f) * k / 3.0f);
        SetCoreSphere(tw, 10.0f, (1.0f - 2.0f * v) * 10.0f);
        SetPuddleRadius(tw, b->bodyScale.x * 5.0f);
        if (b->meltCounter >= kMeltEnd) RequestFollowUp();
        break;
    }
    case kMurko2Closing:
        if (rise) {
            b->flagsA &= static_cast<uint16_t>(~kMurko2BusyFlag);
            b->flagsB &= 0x7FFE;
        } else {
            b->flagsA &= static_cast<uint16_t>(~(kMurko2BusyFlag | kMurkoTranslucent));
            b->flagsB &= 0x7FFD;
            Murko2Fight.waterStream = 1;
            if (!MurkoIntroPending) EndMurkoEffects();
        }
        SettleWaterBody();
        return;
    default: break;
    }
    PlaySoundAt(341, task, 1, 0, 6, tw->position.x, tw->position.y, tw->position.z);
}

} // namespace

void Murko2Rise(Task* task) { RiseOrSink(task, true); }
void Murko2Sink(Task* task) { RiseOrSink(task, false); }

void MorphMurko2Ball(float s, float w) {
    static Vec3 stored[kMurko2BallVertices];
    static Vec3 target[kMurko2BallVertices];
    static Model* storedFor = nullptr;
    Model* m = Murko2Data.ball != nullptr ? static_cast<Model*>(Murko2Data.ball->model) : nullptr;
    if (m == nullptr || m->points == nullptr) return;
    const uint32_t n = std::min<uint32_t>(m->vertexCount, kMurko2BallVertices);
    if (storedFor != m) {
        storedFor = m;
        for (uint32_t i = 0; i < n; ++i) {
            const Vec3& v = m->points[i];
            stored[i] = v;
            const float len2 = v.x * v.x + v.y * v.y + v.z * v.z;
            const float len = std::sqrt(len2);
            const float r = std::min(len2 * 0.02f * 17.59f, 17.59f);
            target[i] = len > 0.0f ? Vec3{v.x / len * r, v.y / len * r, v.z / len * r} : Vec3{0.0f, 0.0f, 0.0f};
        }
    }
    for (uint32_t i = 0; i < n; ++i) {
        m->points[i] = {s * w * target[i].x + (1.0f - s) * stored[i].x, s * w * target[i].y + (1.0f - s) * stored[i].y,
                        s * w * target[i].z + (1.0f - s) * stored[i].z};
    }
}

void Murko2BallMorph(Task* task) {
    TaskWork* tw = task->work;
    Murko2BodyWork* w = Murko2Work(task);
    MurkoBodyWork* b = &w->body;
    const bool toBall = tw->mode == kMurko2ToBall;
    switch (tw->subMode) {
    case 0:
        b->motion.requested = 0;
        tw->subMode = 1;
        [[fallthrough]];
    case 1:
        if (b->motion.current != 0) break;
        if (toBall) {
            w->morph = 0.0f;
            w->morphStep = 1.0f / 90.0f;
            b->flagsB = static_cast<uint16_t>((b->flagsB & ~kMurkoDrawBody) | kMurko2DrawCore);
            Murko2Fight.waterStream = 0;
            CreateMurkoEffect(&MurkoPartPoints[10].position, 0);
            CreateMurkoEffect(&MurkoPartPoints[11].position, 1);
            b->flagsA |= kMurkoTranslucent;
        } else {
            w->morph = 1.0f;
            w->morphStep = -1.0f / 90.0f;
        }
        Sound(tw, 343);
        w->rest = 90;
        tw->subMode = 2;
        [[fallthrough]];
    case 2: {
        w->morph = std::clamp(w->morph + w->morphStep, 0.0f, 1.0f);
        MorphMurko2Ball(w->morph, 1.0f);
        SetScale(b, w->morph, w->morph, w->morph);
        SetCoreSphere(tw, w->morph * kMurko2SphereRise, kMurko2SphereRise);
        SetMurko2PartPattern(tw, 3);
        if (--w->rest <= 0) RequestFollowUp();
        break;
    }
    case kMurko2Closing:
        if (!toBall) {
            b->flagsB = static_cast<uint16_t>((b->flagsB | kMurkoDrawBody) & ~kMurko2DrawCore);
            Murko2Fight.waterStream = 1;
            EndMurkoEffects();
            b->flagsA &= static_cast<uint16_t>(~kMurkoTranslucent);
            MorphMurko2Ball(0.0f, 1.0f);
        }
        break;
    default: break;
    }
}

namespace {

// The arm strike's steps within its sub-state 1.
enum StrikeStep : uint8_t { kTry = 1, kWindUp, kStrikeOut, kReach, kAimBack, kPullBack, kRest, kNextTry };

void TrailFromHand() {
    const MurkoPartPoint& hand = MurkoPartPoints[kMurko2HandPoint];
    SpawnTasksAlongSegment(&hand.position, &hand.previous, 2);
}

} // namespace

void Murko2ArmStrike(Task* task) {
    TaskWork* tw = task->work;
    Murko2BodyWork* w = Murko2Work(task);
    MurkoBodyWork* b = &w->body;
    const float speed = CurrentMurkoKindRecord->armSpeed;
    float& extent = Amount(b);
    switch (tw->subMode) {
    case 0:
        b->flagsB = kMurkoDrawBody;
        SetMurko2PartPattern(tw, 1);
        tw->subMode = kTry;
        [[fallthrough]];
    case kTry:
        if (DistanceToPlayer(tw) < kNear) {
            RequestBossAction(kMurko2ArmSwing);
            return;
        }
        --BossActionRepeat;
        b->motion.requested = 3;
        BossMotionStatus &= static_cast<uint8_t>(~(kBossMotionEnded | kBossMotionHold));
        ArmEntry(tw, 10, 3);
        w->stretch = w->stretchInverse = 1.0f;
        w->armYawOffset = w->armPitchOffset = 0;
        Sound(tw, 333);
        tw->subMode = kWindUp;
        break;
    case kWindUp: {
        const MurkoPartPoint& hand = MurkoPartPoints[kMurko2HandPoint];
        CreateMurkoSplash(&hand.position);
        SpawnMurkoFragments(&hand.position, 3);
        w->armTarget = PlayerPosition(tw);
        TurnToward(tw, w->armTarget, CurrentMurkoKindRecord->turnRate);
        if (b->motion.current == 3) w->armPitch = Elevation(Murko2HandPoint(tw, w), w->armTarget);
        if (b->motion.current == 5 && (BossMotionStatus & kBossMotionEnded)) {
            b->flagsA |= kMurko2BusyFlag;
            BossMotionStatus |= kBossMotionHold;
            extent = 0.0f;
            b->flagsB |= kMurkoArmThrown;
            SpawnWaterDrops(tw, 10, 0.5f, 2.0f);
            w->stretch = w->stretchInverse = 1.0f;
            w->armYawOffset = w->armPitchOffset = 0;
            SoundEx(tw, 334, 64);
            tw->subMode = kStrikeOut;
        }
        break;
    }
    case kStrikeOut:
        TurnTowardPlayer(tw, b);
        extent += speed * 0.125f;
        w->stretch = 3.3333f * std::min(extent, 1.0f) + 1.0f;
        TrailFromHand();
        if (extent >= 1.0f) {
            if (DistanceToPlayer(tw) < kNear) {
                extent = 1.0f;
                ArmEntry(tw, 10, 1);
                tw->subMode = kPullBack;
            } else {
                extent = 0.0f;
                w->armLength = 0.0f;
                SoundEx(tw, 334, 64);
                tw->subMode = kReach;
            }
        }
        break;
    case kReach:
        if (extent < 0.6f) {
            w->armTarget = PlayerPosition(tw);
            const Vec3 hand = Murko2HandPoint(tw, w);
            w->armLength = std::sqrt(DistanceSquared3(&hand, &w->armTarget));
        }
        // A target at the hand itself is reached at once: no division by 0.
        extent = w->armLength > 0.0f ? extent + speed / w->armLength : 1.0f;
        AimMurko2Arm(task);
        StretchMurko2Arm(w);
        TrailFromHand();
        if (extent >= 1.0f) {
            extent = 1.0f;
            ArmEntry(tw, 10, 1);
            tw->subMode = kAimBack;
        }
        break;
    case kAimBack:
        extent -= speed / 15.0f;
        w->armYawOffset = static_cast<int16_t>(AngleApproach(w->armYawOffset, 0, kAimStep));
        w->armPitchOffset = static_cast<int16_t>(AngleApproach(w->armPitchOffset, 0, kAimStep));
        StretchMurko2Arm(w);
        if (extent <= 0.0f) {
            extent = 1.0f;
            w->armYawOffset = 0;
            tw->subMode = kPullBack;
        }
        break;
    case kPullBack:
        extent -= speed / 15.0f;
        w->stretch = 3.3333f * std::max(extent, 0.0f) + 1.0f;
        if (extent <= 0.0f) {
            b->motion.requested = 5;
            b->flagsB &= static_cast<uint16_t>(~kMurkoArmThrown);
            w->stretch = 1.0f;
            w->rest = 180;
            tw->subMode = kRest;
        }
        break;
    case kRest:
        if (--w->rest > 0) break;
        BossMotionStatus &= static_cast<uint8_t>(~(kBossMotionEnded | kBossMotionHold));
        tw->subMode = kNextTry;
        break;
    case kNextTry:
        if (!(BossMotionStatus & kBossMotionEnded)) break;
        if (BossActionRepeat >= 1)
            tw->subMode = kTry;
        else
            RequestFollowUp();
        break;
    case kMurko2Closing:
        BossMotionStatus &= static_cast<uint8_t>(~kBossMotionHold);
        b->flagsB &= static_cast<uint16_t>(~kMurkoArmThrown);
        w->stretch = w->stretchInverse = 1.0f;
        w->armYawOffset = w->armPitchOffset = 0;
        w->armPitch = 0;
        return;
    default: break;
    }
}

void Murko2ArmSwing(Task* task) {
    TaskWork* tw = task->work;
    Murko2BodyWork* w = Murko2Work(task);
    MurkoBodyWork* b = &w->body;
    auto startSwing = [&]() {
        --BossActionRepeat;
        w->swingRight = AngleDiff(AngleToPlayer(&tw->position, 0), tw->rotation.y) < 1 ? 1 : 0;
        ArmEntry(tw, w->swingRight ? 10 : 6, 3);
        b->motion.requested = w->swingRight ? 7 : 6;
        Sound(tw, 333);
        b->flagsA &= static_cast<uint16_t>(~kMurko2SwingStruck);
        tw->subMode = 3;
    };
    switch (tw->subMode) {
    case 0:
        b->flagsA |= kMurko2BusyFlag;
        SetMurko2PartPattern(tw, 1);
        tw->subMode = 1;
        [[fallthrough]];
    case 1:
        if (DistanceToPlayer(tw) > kNear) {
            RequestBossAction(kMurko2ArmStrike);
            break;
        }
        if (Random01() <= 0.5f) {
            b->motion.requested = 12;
            tw->subMode = 2;
        } else {
            startSwing();
        }
        break;
    case 2:
        if (b->motion.current == 12 && (BossMotionStatus & kBossMotionEnded)) startSwing();
        break;
    case 3: {
        TurnTowardPlayer(tw, b);
        const MurkoPartPoint& hand = MurkoPartPoints[w->swingRight ? 8 : 9];
        SpawnTasksAlongSegment(&hand.position, &hand.previous, 2);
        if (!(b->flagsA & kMurko2SwingStruck) && b->motion.frame > 20.0f) {
            b->flagsA |= kMurko2SwingStruck;
            SoundEx(tw, 334, 64);
        }
        if ((b->motion.current == 6 || b->motion.current == 7) && (BossMotionStatus & kBossMotionEnded)) {
            BossMotionStatus |= kBossMotionHold;
            w->rest = 180;
            tw->subMode = 4;
            TraceMurko2Place(tw, "rest", w->rest);
        }
        break;
    }
    case 4:
        TraceMurko2Near(tw);
        if (--w->rest > 0) break;
        BossMotionStatus &= static_cast<uint8_t>(~kBossMotionHold);
        if (BossActionRepeat >= 1)
            tw->subMode = 1;
        else
            RequestFollowUp();
        break;
    case kMurko2Closing:
        BossMotionStatus &= static_cast<uint8_t>(~(kBossMotionEnded | kBossMotionHold));
        ArmEntry(tw, 6, 1);
        ArmEntry(tw, 10, 1);
        b->flagsA &= static_cast<uint16_t>(~kMurko2BusyFlag);
        return;
    default: break;
    }
    BossMotionStatus &= static_cast<uint8_t>(~kBossMotionEnded);
}

namespace {

void BounceJump(Task* task) {
    TaskWork* tw = task->work;
    Murko2BodyWork* w = Murko2Work(task);
    const float v = std::sqrt(kBounceRise2);
    const float flight = v * kFlightPerSpeed;
    const Vec3 p = PlayerPosition(tw);
    const float dx = p.x - tw->position.x, dz = p.z - tw->position.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    if (w->body.flagsA & kMurko2AfterHit) {
        const int32_t a = AngleOf(dz, dx) + DegreesToAngle(40.0f - 80.0f * Random01());
        w->velocity = {kvCos(a) * 50.0f / flight, v, kvSin(a) * 50.0f / flight};
    } else if (d > 0.0f) {
        const float step = std::min(d, 50.0f) / flight;
        w->velocity = {dx / d * step, v, dz / d * step};
    } else {
        w->velocity = {0.0f, v, 0.0f};
    }
    SoundEx(tw, 344, 127);
    w->ballWobble = kWobbleStart;
}

} // namespace

void Murko2Bounce(Task* task) {
    TaskWork* tw = task->work;
    Murko2BodyWork* w = Murko2Work(task);
    MurkoBodyWork* b = &w->body;
    switch (tw->subMode) {
    case 0:
        b->flagsB |= kMurko2DrawCore;
        w->passes = 0;
        w->finalFall = 0;
        SetMurko2PartPattern(tw, 3);
        SetCoreSphere(tw, kMurko2SphereRise, kMurko2SphereRise);
        b->flagsA |= kMurkoTranslucent;
        BounceJump(task);
        tw->subMode = 1;
        break;
    case 1: {
        if (!w->finalFall && (tw->flags & kMurko2Struck)) {
            tw->flags &= static_cast<uint16_t>(~kMurko2Struck);
            const int32_t a = AngleToPlayer(&tw->position, 0);
            w->velocity = {kvCos(a) * 1.6667f, 0.8167f, kvSin(a) * 1.6667f};
            w->passes = 600;
            StartRumbleTimed(0, 2);
        }
        w->velocity.y -= kMurko2Gravity;
        Move(tw, w->velocity);
        if (!w->finalFall && tw->position.x * tw->position.x + tw->position.z * tw->position.z >= kMurko2ArenaRadius2) {
            // Outside the arena the ball drops straight down.
            w->velocity = {0.0f, -0.27222f, 0.0f};
            w->finalFall = 1;
        }
        if (tw->position.y > 0.0f) break;
        tw->position.y = 0.0f;
        if (w->finalFall) {
            w->velocity.y *= -0.6f;
            w->velocity.x = w->velocity.z = 0.0f;
            if (w->velocity.y < 1.0f) {
                DestroyChildTasks(task);
                FacePlayer(tw);
                RequestBossAction(kMurko2FromBall);
                BossFollowUpAction = kMurko2Walk;
                b->flagsA &= static_cast<uint16_t>(~kMurko2AfterHit);
            }
            break;
        }
        SpawnWaterDrops(tw, 48, 1.0f, 0.0f);
        SpawnMurko2Spray(task, 10, 0.2f);
        CreateMurkoPartChildTask(0, Murko2SplashRingExec, task);
        SoundEx(tw, 344, 127);
        StartRumbleTimed(0, 0);
        if (w->passes > kBouncePasses) {
            w->finalFall = 1;
            w->velocity = {0.0f, -0.27222f, 0.0f};
        } else {
            BounceJump(task);
        }
        break;
    }
    case kMurko2Closing: return;
    default: break;
    }
    w->ballWobble *= 0.99f;
    w->ballPhase += 0x71C;
    const float s = kvSin(w->ballPhase) * w->ballWobble;
    SetScale(b, 1.0f + s, 1.0f - s, 1.0f + s);
    SpawnMurko2Spray(task, 2, 0.08f);
}

void Murko2PuddleWaves(Task* task) {
    TaskWork* tw = task->work;
    Murko2BodyWork* w = Murko2Work(task);
    MurkoBodyWork* b = &w->body;
    const float k = CurrentMurkoKindRecord->bodyScale;
    auto melt = [&](float counter) {
        const float f = std::sqrt(std::max(counter, 0.0f)) * 0.01f;
        SetMeltAmount(f);
        const float s = (f + 1.0f) * 0.5f * k;
        SetScale(b, s, s, s);
        SetCoreSphere(tw, 10.0f, (1.0f - 2.0f * f) * 10.0f);
        SetPuddleRadius(tw, k * f * 5.0f);
    };
    auto spread = [&]() {
        const float s = w->spread;
        SetScale(b, s * 20.0f + (1.0f - s) * k, (1.0f - s / 2.0f) * k, s * 20.0f + (1.0f - s) * k);
        SetPuddleRadius(tw, s * 100.0f);
    };
    auto waves = [&]() {
        if (--w->waveTimer >= 0) return;
        w->waveTimer = 30;
        if (Task* ring = CreateMurkoPartChildTask(0, Murko2WaveRingExec, task); ring != nullptr && ring->work != nullptr) {
            ring->work->scale = {1.5f, 1.0f, 1.5f};
            ring->work->workFloatB = -200.0f;
        }
    };
    switch (tw->subMode) {
    case 0:
        b->flagsA |= kMurko2BusyFlag | kMurkoTranslucent;
        b->flagsB |= kMurkoMelting | kMurkoDrawLiquid;
        b->motion.requested = 0;
        b->meltCounter = 0.0f;
        BossActionRepeat = Random01() <= 0.3f ? 2 : 1;
        SetMurko2PartPattern(tw, 4);
        SetCoreSphere(tw, 10.0f, 10.0f);
        CreateMurkoEffect(&MurkoPartPoints[10].position, 0);
        CreateMurkoEffect(&MurkoPartPoints[11].position, 1);
        Sound(tw, 340);
        SetMeltState(1);
        Murko2Fight.waterStream = 0;
        tw->subMode = 1;
        break;
    case 1:
        b->meltCounter += 166.0f;
        melt(b->meltCounter);
        if (b->meltCounter >= kMeltEnd) {
            b->flagsB &= static_cast<uint16_t>(~kMurkoDrawBody);
            tw->subMode = 2;
        }
        break;
    case 2:
        w->spread = 0.0f;
        w->waveTimer = 0;
        Sound(tw, 349);
        tw->subMode = 3;
        [[fallthrough]];
    case 3:
        w->spread = std::min(w->spread + 1.0f / 90.0f, 1.0f);
        spread();
        waves();
        if (w->spread >= 1.0f) {
            w->rest = 60;
            tw->subMode = 4;
        }
        break;
    case 4:
        waves();
        if (--w->rest > 0) break;
        if (Task* flash = CreateTask(kTaskWork, 2, Murko2PuddleFlash); flash != nullptr && flash->work != nullptr)
            flash->work->position = {tw->position.x, 2.0f, tw->position.z};
        Sound(tw, 349);
        tw->subMode = 5;
        break;
    case 5:
        w->spread = std::max(w->spread - 1.0f / 90.0f, 0.0f);
        spread();
        if (w->spread > 0.0f) break;
        if (--BossActionRepeat >= 1) {
            tw->subMode = 2;
            break;
        }
        b->flagsB |= kMurkoDrawBody;
        b->meltCounter = kMeltEnd;
        Sound(tw, 350);
        tw->subMode = 6;
        break;
    case 6:
        b->meltCounter -= 166.0f;
        melt(b->meltCounter);
        TurnTowardPlayer(tw, b);
        if (b->meltCounter < 0.0f) RequestFollowUp();
        break;
    case kMurko2Closing:
        FitWaterPartsRadius(b);
        Murko2Fight.waterStream = 1;
        EndMurkoEffects();
        b->flagsB &= 0x7FFD;
        b->materialColour.a = 0.0f;
        b->flagsA &= static_cast<uint16_t>(~(kMurko2BusyFlag | kMurkoTranslucent));
        SettleWaterBody();
        return;
    default: break;
    }
    FitWaterPartsRadius(b);
}

void Murko2Guard(Task* task) {
    TaskWork* tw = task->work;
    Murko2BodyWork* w = Murko2Work(task);
    MurkoBodyWork* b = &w->body;
    if (tw->subMode == kMurko2Closing) {
        b->flagsA &= static_cast<uint16_t>(~kMurko2Shielding);
        return;
    }
    TurnTowardPlayer(tw, b);
    switch (tw->subMode) {
    case 0:
        SetMurko2PartPattern(tw, 5);
        b->flagsA |= kMurko2Shielding;
        w->guardCount = 11;
        b->motion.requested = 8;
        BossMotionStatus &= static_cast<uint8_t>(~(kBossMotionEnded | kBossMotionHold));
        tw->subMode = 1;
        break;
    case 1:
        if (b->motion.current != 8) break;
        w->guardLevel = 0.0f;
        tw->subMode = 2;
        [[fallthrough]];
    case 2: {
        if (tw->flags & kMurko2Touched) {
            PushMurko2Player();
            w->guardCount = 0;
            Sound(tw, 338);
            StartRumbleTimed(0, 2);
        }
        w->guardLevel = std::min(w->guardLevel + 0.0625f, 0.5f);
        w->guardCount = static_cast<uint8_t>(std::min(w->guardCount + 1, 11));
        const TaskWork* p = MurkoPlayerWork(0);
        const bool attacking = p != nullptr && (p->flags & 0x0100) != 0;
        if (w->guardCount > 10 && (!attacking || DistanceToPlayer(tw) > 70.0f)) {
            BossMotionStatus &= static_cast<uint8_t>(~kBossMotionHold);
            b->motion.requested = 9;
            tw->subMode = 3;
        }
        break;
    }
    case 3:
        w->guardLevel = std::max(w->guardLevel - 0.0625f, 0.0f);
        if (w->guardLevel <= 0.0f && (BossMotionStatus & kBossMotionHold)) {
            BossMotionStatus &= static_cast<uint8_t>(~kBossMotionHold);
            SetMurko2PartPattern(tw, 1);
            b->flagsA &= static_cast<uint16_t>(~kMurko2Shielding);
            RequestBossAction(kMurko2Walk);
        }
        break;
    default: break;
    }
}

void Murko2WaitPause(Task* task) {
    if (task->work->subMode == kMurko2Closing) return;
    if ((GamePorts[0].held & 0x4) && GetGlobalStopFlags() == 0) {
        RequestBossAction(kMurko2Walk);
        SetCameraMode(53, 0);
        BossMotionStatus = 0;
    }
}
