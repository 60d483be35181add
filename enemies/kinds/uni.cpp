/*
 * Runs three kinds of floating orb, each set up from a row of constants and given four spike child
 * tasks. Setup replaces the task's exec, and from then on a run goes through uniBegin, the code of
 * the current mode and uniEnd. Modes put a push into a shared force, which uniDrift turns into
 * velocity and movement and then clears. A hit sets the destroyed mode, which uniEnd acts on in
 * the next run.
 */
#include "enemies/kinds/uni.h"

#include <cmath>

#include "characters/brakklod/brakklod.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/flow/main_loop.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/load/texture_packs.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "enemies/base/enemy_base.h"
#include "objects/common/object_helpers.h"
#include "objects/common/target_marker.h"
#include "objects/effects/effect_tasks.h"
#include "objects/ground_query.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"

EnemyUniModelSet EnemyUniModels;

namespace {

// Squared, so the orb's range check works at 700 units.
constexpr float kUniRangeSq = 490000.0f;
// A placed scale.z of this much or more means the orb does not follow the ground.
constexpr float kNoGroundFollow = 1000.0f;
constexpr int32_t kSoundHum = 858;

const CollisionEntry kUniShapes[1] = {
    {0, kShapeSphere, 0x10, 0x20 | 0x01, kEntryDamageable, {0, 0.4f, 0}, 4.5f, 0, 0, 0, {0, 0, 0}},
};

// One row per orb kind.
struct UniKind {
    float spawnHeight;
    int32_t turnSpeed;
    float searchRangeSq;
    float nearRangeSq;
    float push;
    TaskFunc exec;
    TaskFunc display;
    TaskFunc spikeInit;
};
// The ranges are squared: A and B search 300 units and count 200 as near, while C has 400 and 280
// but turns and pushes more weakly.
const UniKind kUniA{12.0f, 0x2B0, 90000.0f, 40000.0f, 0.02f, EnemyUniAExec, UniDisplay, UniSpikeAInit};
const UniKind kUniB{9.0f, 0x2B0, 90000.0f, 40000.0f, 0.02f, EnemyUniBExec, UniDisplay, UniSpikeBInit};
const UniKind kUniC{8.0f, 0x100, 160000.0f, 78400.0f, 0.008f, EnemyUniCExec, UniCDisplay, UniSpikeCInit};

uint16_t& frameCounter(TaskWork* tw) { return tw->spareWord; }
float moveRange(const TaskWork* tw) { return tw->scale.x + 50.0f; }
bool followsGround(const TaskWork* tw) { return tw->scale.z < kNoGroundFollow; }
bool isC(const Task* task) { return task->exec == EnemyUniCExec; }

void setMode(TaskWork* tw, int8_t mode) {
    tw->mode = mode;
    frameCounter(tw) = 0;
}

// Drag takes 3 percent of the velocity a frame, so a constant push levels off at push / 0.03:
// about 0.67 units a frame for A and B and 0.27 for C. The force is cleared at the end, so a mode
// that sets none lets the orb coast to rest.
void uniDrift(TaskWork* tw, EnemyWork* ew) {
    Vec3& f = ew->uni.force;
    Vec3& v = ew->velocity;
    f.x -= v.x * 0.03f;
    f.y -= v.y * 0.03f;
    f.z -= v.z * 0.03f;
    v.x += f.x;
    v.y += f.y;
    v.z += f.z;
    tw->position.x += v.x;
    tw->position.y += v.y;
    tw->position.z += v.z;
    f = {0.0f, 0.0f, 0.0f};
}

// Nudges the orb 0.1 a frame toward 8 above the ground. Where the ground lies more than 50 below
// the saved height, the whole move is undone, which stops the orb at a ledge: from a saved height
// of 100, ground at 40 sends it back and ground at 60 does not.
void UniHover(TaskWork* tw, EnemyWork* ew) {
    if (!followsGround(tw)) return;
    int32_t angles[3] = {0, 0, 0};
    const float g = GetGroundHeightAt(tw->position.x, tw->position.y, tw->position.z, angles);
    if (ew->savedPos.y - 50.0f > g) {
        tw->position = ew->savedPos;
    } else if (g + 8.0f >= tw->position.y) {
        tw->position.y += 0.1f;
    } else {
        tw->position.y -= 0.1f;
    }
}

void drawOrb(TaskWork* tw, EnemyWork* ew, bool c, bool bob) {
    if (LogicPassesLeft != 0 || !CheckObjectVisible(&tw->position, 20.0f)) return;
    DrawTexlist = c ? EnemyUniModels.texlistC : EnemyUniModels.texlist;
    ResetMaterial();
    kvPushMatrix(nullptr);
    const float lift = bob ? 0.4f * kvSin(ew->uni.spinPhase) : 0.0f;
    kvTranslate(nullptr, tw->position.x, tw->position.y + lift, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    kvRotateY(nullptr, 0x8000);
    if (ObjectNode* o = c ? EnemyUniModels.orbC : EnemyUniModels.orb) DrawObject(o);
    kvPopMatrix1();
}

void UniDraw(TaskWork* tw, EnemyWork* ew) {
    drawOrb(tw, ew, false, true);
    UniPauseShadow(tw, ew);
}

void UniCDraw(TaskWork* tw, EnemyWork* ew) {
    drawOrb(tw, ew, true, true);
    UniPauseShadow(tw, ew);
}

void drawKind(Task* task, TaskWork* tw, EnemyWork* ew) {
    if (isC(task)) {
        UniCDraw(tw, ew);
    } else {
        UniDraw(tw, ew);
    }
}

// Returns the turn that was left before turning toward the player, or -1.
int32_t UniFollow(Task* task, TaskWork* tw, EnemyWork* ew, float push) {
    const bool sees = EnemyCanSeePlayer(tw, ew) != 0;
    tw->flags = static_cast<uint16_t>(sees ? tw->flags | kUniSeesPlayer : tw->flags & ~kUniSeesPlayer);
    const float range = moveRange(tw);
    const bool far = EnemyDistSqToHome(tw, ew) > range * range;
    tw->flags = static_cast<uint16_t>(far ? tw->flags | kUniTooFar : tw->flags & ~kUniTooFar);
    int32_t left = -1;
    if (far) {
        EnemyTurnToHome(tw, ew);
    } else if (sees) {
        // Reading the low 16 bits as signed makes turns to either side compare alike: 0xFF80 is
        // -128 and gives 128.
        left = static_cast<int32_t>(std::abs(static_cast<int16_t>(EnemyTurnToPlayer(tw, ew, 0) & 0xFFFF)));
    }
    ew->uni.force.x = kvCos(tw->rotation.y) * push;
    ew->uni.force.z = -kvSin(tw->rotation.y) * push;
    uniDrift(tw, ew);
    UniHover(tw, ew);
    drawKind(task, tw, ew);
    return left;
}

// Coasts without a push until the player is seen. It draws with the A and B model, so it does not
// suit C.
void floating(TaskWork* tw, EnemyWork* ew, int8_t next) {
    uniDrift(tw, ew);
    UniDraw(tw, ew);
    if (EnemyCanSeePlayer(tw, ew)) setMode(tw, next);
}

// Works from a copy of the position, so nothing after the kill call needs the orb's work.
void destroyOrb(Task* task, TaskWork* tw) {
    const Vec3 p = tw->position;
    CollectHuntTarget(static_cast<uint32_t>(tw->rotation.z), &p);
    CreateExplosionEffect(p.x, p.y + 5.0f, p.z, 1.4f);
    SpawnEnemyPieces(tw, 8);
    SpawnEnemyCreature(p.x, p.y + 15.0f, p.z);
    KillObjectAndForget(task);
    // Set after the kill call so that this exec is the one left in place; the spikes are destroyed
    // when it runs.
    task->exec = DestroyChildTasks;
    DetachLinkedObject(task);
}

// Silences the display at once, while the destruction itself waits for uniEnd on the next run.
void struck(Task* task, TaskWork* tw) {
    setMode(tw, kUniDestroyed);
    task->display = NullFunction;
}

void uniInit(Task* task, const UniKind& kind) {
    TaskWork* tw = task->work;
    InitCollision(task, kUniShapes, 1, 3);
    EnemyWork* ew = AllocEnemyWork(task, tw);
    // Returning here leaves the init function as the task's exec, so no orb code runs without
    // enemy work.
    if (ew == nullptr) return;
    ew->flags |= kEnemyLedgeStop | kEnemyShadow;
    ew->viewAngle = 0x8000;
    ew->searchRangeSq = kind.searchRangeSq;
    ew->nearRangeSq = kind.nearRangeSq;
    ew->turnSpeed = kind.turnSpeed;
    ew->wantedAngle = tw->rotation.y;
    ew->footOffset = -5.0f;
    ew->shadowSize = 1.6f;
    ew->shadowDepth = 1.0f;
    ew->uni.spinPhase = static_cast<int32_t>(Random01() * 65536.0f);
    tw->spareByteB = 0;
    frameCounter(tw) = 0;
    // The row's exec is compared because task->exec is not switched yet, so isC would not work
    // here. Only a C orb that ignores the ground keeps its placed height; the others start at
    // spawnHeight above the height DrawDropShadow returns.
    const bool keepHeight = kind.exec == EnemyUniCExec && !followsGround(tw);
    if (!keepHeight) tw->position.y = DrawDropShadow(tw, 0.0f) + kind.spawnHeight;
    if (kind.exec == EnemyUniCExec) tw->objectWord = static_cast<uint32_t>(tw->rotation.z);
    // Must follow the height change, or home would lie at the placed height.
    EnemySetHome(tw, ew);
    task->exec = kind.exec;
    task->display = kind.display;
    task->destructor = NullFunction;
    tw->flags |= kUniCollides;
    // Each spike learns its place, 0 to 3, from subMode; one that cannot be created is skipped.
    for (uint8_t n = 0; n < 4; ++n) {
        if (Task* s = CreateChildTask(kTaskWork, kind.spikeInit, task)) s->work->subMode = n;
    }
    ReportHuntTargetPosition(static_cast<uint32_t>(tw->rotation.z), &tw->position);
}

// Steps 1, 2 and the tail of every orb's frame; the mode runs in between.
bool uniBegin(Task* task, TaskWork* tw, EnemyWork* ew) {
    if (ew == nullptr) return false;
    if (GetGlobalStopFlags() != 0) {
        const float r = moveRange(tw);
        // While stopped, a ring of the orb's move range is drawn around it: 32 segments of 0x800
        // make the full 65536 turn.
        for (int k = 0; k < 32; ++k) {
            const Vec3 a{tw->position.x + r * kvCos(k * 0x800), tw->position.y, tw->position.z - r * kvSin(k * 0x800)};
            const Vec3 b{tw->position.x + r * kvCos((k + 1) * 0x800), tw->position.y,
                         tw->position.z - r * kvSin((k + 1) * 0x800)};
            DrawLine3DV(&a, &b);
        }
        drawOrb(tw, ew, isC(task), false);
        return false;
    }
    return KillIfOutOfRangeSq(task, kUniRangeSq) == 0;
}

void uniEnd(Task* task, TaskWork* tw, EnemyWork* ew, bool spin) {
    // Tested before the new hit check, so an orb struck in this run still reports, registers its
    // collision and runs its spikes once more before it goes.
    if (tw->mode == kUniDestroyed) {
        destroyOrb(task, tw);
        return;
    }
    if (EnemyCheckDamaged(tw, ew)) struck(task, tw);
    ReportHuntTargetPosition(static_cast<uint32_t>(tw->rotation.z), &tw->position);
    EnemySavePosition(tw, ew);
    ++frameCounter(tw);
    // C passes false because it advances the phase itself, and only while floating.
    if (spin) ew->uni.spinPhase += 0x300;
    if (tw->flags & kUniCollides) RegisterCollision(tw);
    RunChildTasks(task);
}

} // namespace

void UniPauseShadow(TaskWork* tw, EnemyWork* ew) {
    // Acts only in the two held game states, and only for orbs that have the shadow flag.
    if ((GameState != PlayState::Pause && GameState != PlayState::HeldDisplay) || (ew->flags & kEnemyShadow) == 0) return;
    const GroundProbeHit& floor = ew->ground.hits[kAxisYBelow];
    // The shadow shrinks with the gap to the floor: at size 1.6 a gap of 10 gives 1.6 / 1.3, about
    // 1.23. Only s shrinks; d keeps its full size.
    const float s = ew->shadowSize / (std::fabs(ew->ground.y + ew->footOffset - floor.coordinate) * 0.03f + 1.0f);
    const float d = ew->shadowDepth * ew->shadowSize;
    SetLevelTexlist();
    SetMaterial(-0.05f, 0.0f, 0.0f, 0.0f);
    kvPushMatrix(nullptr);
    // Raised by 0.2 so that the shadow does not lie exactly in the floor's plane, then tilted to
    // the floor before it takes the orb's heading.
    kvTranslate(nullptr, tw->position.x, floor.coordinate + 0.2f, tw->position.z);
    if (floor.angleZ) kvRotateZ(nullptr, floor.angleZ);
    if (floor.angleX) kvRotateX(nullptr, floor.angleX);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    kvScale(nullptr, s, s, d);
    LateDrawObjectEarly(&DropShadowObject, s > d ? s : d);
    kvPopMatrix1();
    ResetMaterial();
}

void EnemyUniAInit(Task* task) { uniInit(task, kUniA); }
void EnemyUniBInit(Task* task) { uniInit(task, kUniB); }
void EnemyUniCInit(Task* task) { uniInit(task, kUniC); }

void EnemyUniAExec(Task* task) {
    TaskWork* tw = task->work;
    EnemyWork* ew = EnemyWorkOf(task);
    if (!uniBegin(task, tw, ew)) return;
    switch (tw->mode) {
    case kUniFloating:
        floating(tw, ew, kUniFacing);
        break;
    case kUniFacing: {
        const int32_t left = UniFollow(task, tw, ew, kUniA.push);
        // A result of -1 means no turn toward the player was made, so it must not count as
        // aligned. Below 0x100, about 1.4 degrees, the orb attacks, and nothing here takes it back
        // to facing.
        if (left >= 0 && left < 0x100) setMode(tw, kUniAttacking);
        break;
    }
    case kUniAttacking:
        UniFollow(task, tw, ew, kUniA.push);
        break;
    default:
        break;
    }
    uniEnd(task, tw, ew, true);
}

void EnemyUniBExec(Task* task) {
    TaskWork* tw = task->work;
    EnemyWork* ew = EnemyWorkOf(task);
    if (!uniBegin(task, tw, ew)) return;
    if (tw->mode == kUniFloating) {
        floating(tw, ew, kUniSpreading);
    } else if (tw->mode == kUniSpreading) {
        UniFollow(task, tw, ew, kUniB.push);
    }
    uniEnd(task, tw, ew, true);
}

void EnemyUniCExec(Task* task) {
    TaskWork* tw = task->work;
    EnemyWork* ew = EnemyWorkOf(task);
    // Puts back the hunt target id saved by uniInit before uniEnd or destroyOrb reads it from
    // rotation.z.
    if (ew != nullptr) tw->rotation.z = static_cast<int32_t>(tw->objectWord);
    if (!uniBegin(task, tw, ew)) return;
    // C follows from the start, with no wait for the player, and its hum is requested again on
    // each such run at its new position.
    if (tw->mode == kUniFloating) {
        UniFollow(task, tw, ew, kUniC.push);
        PlaySoundAt(kSoundHum, tw, 1, 0, 1, tw->position.x, tw->position.y, tw->position.z);
        ew->uni.spinPhase += 0x300;
    }
    uniEnd(task, tw, ew, false);
}

// Redraws the orb where it stands; movement and the bob phase advance only in the exec functions.
void UniDisplay(Task* task) {
    if (EnemyWork* ew = EnemyWorkOf(task)) UniDraw(task->work, ew);
}

void UniCDisplay(Task* task) {
    if (EnemyWork* ew = EnemyWorkOf(task)) UniCDraw(task->work, ew);
}
