/*
 * Runs a volcanic vent that waits for player 0, glows, blasts once and then erupts for as long as
 * its task lives. EruptMain steps the vent's mode and, while erupting, raises a damaging column
 * whose height is kept in the vent's motion work. Blobs are child tasks that read this height from
 * their parent and end above it, so the vent must step before its children run. Rocks and the
 * shock sphere are separate tasks that time themselves out. The vent, rocks, blobs and shock each
 * count their passes in their own work's spare word.
 */
#include "stages/cindrel/eruption.h"

#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "fields/field_destructors.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/ground_query.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/cindrel/rock_piles.h"
#include "stages/common/collision_rows.h"

CindrelEruptionModels CindrelEruption{};

namespace {

constexpr float kAngleUnit = 32768.0f / 3.14159265f;
// The order matters: Erupting takes entry 0 as the column, which starts disabled, while entry 1 is
// active from set-up on.
constexpr CollisionEntry kVentShapes[2] = {
    WithPerFrameFlags({0, kShapeUprightCylinder, 0x20, 0, kEntryDisabled | kEntryDamageable, {0, 40, 0}, 15, 40, 0, 0, {0, 0, 0}}, 0xE2),
    WithPerFrameFlags({0, kShapeUprightCylinder, 0x27, 0, 0, {0, 5, 0}, 30, 5, 0, 0, {0, 0, 0}}, 0xE0),
};
// A template; SmokePuffs fills in position and velocity on a copy.
constexpr SpriteFxParams kPuff{1.0f, 0.1f, 0.5f, 0.06f, 0.025f, {}, {}, 1.0f, 0.8f, 0.8f, 1.0f};
// Pairs of yaw and tilt. The yaws are 120, 240 and 0 degrees, the tilts 22.5, 67.5 and 45.
constexpr int32_t kPuffAngles[3][2] = {{0x5555, 0x1000}, {0xAAAA, 0x3000}, {0, 0x2000}};
// Lifetimes in passes, compared with each task's own counter.
constexpr uint16_t kRockLife = 240, kBlobLife = 100, kShockLife = 31;

EruptMotion* Vent(Task* t) { return ViewOf<EruptMotion>(t->motionWork); }
// Sixteen bits wide, so it wraps from 65535 to 0. The beats of 8, 16 and 128 passes built on it
// divide 65536 and run on evenly.
uint16_t& Counter(TaskWork* tw) { return tw->spareWord; }

Vec3 TurnY(const Vec3& v, int32_t a) {
    const float c = kvCos(a), s = kvSin(a);
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

// Start point and velocity go through the same tilt and yaw, so a puff leaves outwards along its
// own spoke. At a tilt of 45 degrees the start (10, 0, 0) becomes about (7.1, 7.1, 0) before the
// yaw.
void SmokePuffs(const TaskWork* tw) {
    for (const auto& pair : kPuffAngles) {
        const float cz = kvCos(pair[1]), sz = kvSin(pair[1]);
        const auto tilt = [&](const Vec3& v) { return Vec3{v.x * cz - v.y * sz, v.x * sz + v.y * cz, v.z}; };
        const Vec3 move{3.0f + 1.5f * Random01(), Random01() - 0.5f, Random01() - 0.5f};
        const int32_t yaw = tw->rotation.y + pair[0];
        const Vec3 p = TurnY(tilt({10.0f, 0.0f, 0.0f}), yaw), v = TurnY(tilt(move), yaw);
        SpriteFxParams fx = kPuff;
        fx.position = {tw->position.x + p.x, tw->position.y + p.y, tw->position.z + p.z};
        fx.velocity = v;
        SpawnSpriteFxSpinB(&fx);
    }
}

// Measured from +z towards +x: a player straight along +x gives 0x4000. Without a player it is 0.
int32_t HeadingToPlayer(const TaskWork* tw) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return 0;
    return static_cast<int32_t>(std::atan2(p->position.x - tw->position.x, p->position.z - tw->position.z) * kAngleUnit);
}

void DrawRock(Task* task) { DrawTumblingRock(task->work, CindrelEruption.rock); }

void DrawBlob(Task* task) {
    const TaskWork* tw = task->work;
    const EruptBlobMotion* m = ViewOf<EruptBlobMotion>(task->motionWork);
    if (LogicPassesLeft != 0 || CindrelEruption.blob == nullptr || m == nullptr) return;
    const ColorF c{1.0f, 1.0f, m->g, m->b};
    ApplyMaterialColor(&c);
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvScale(nullptr, m->size, m->size, m->size);
    DrawModelCulled(CindrelEruption.blob, m->size);
    kvPopMatrix1();
    // Undoes the tint, which would otherwise carry over to whatever is drawn next.
    ResetMaterial();
}

// Made as a child of the vent because EruptBlobExec reads the column height through its parent.
void ThrowBlob(Task* vent) {
    Task* t = CreateChildTask(kTaskMotionWork | kTaskWork, EruptBlobExec, vent);
    if (t == nullptr) return;
    EruptBlobMotion* m = ViewOf<EruptBlobMotion>(t->motionWork);
    m->spinX = -0x400 + static_cast<int32_t>(512.0f * Random01());
    m->spinY = -0x400 + static_cast<int32_t>(512.0f * Random01());
    const int32_t a = static_cast<int32_t>(65536.0f * Random01());
    // One random number sets both the distance from the centre, up to 4, and the sideways speed,
    // up to 0.1, so blobs that start further out also drift out faster.
    const float d = Random01();
    const Vec3& at = vent->work->position;
    t->work->position = {at.x + 4.0f * d * kvCos(a), at.y, at.z + 4.0f * d * kvSin(a)};
    m->velocity = {0.1f * d * kvCos(a), 3.0f * (1.0f + 0.2f * Random01()), 0.1f * d * kvSin(a)};
    const float r = Random01();
    // Green and blue drop together by up to 0.5, which varies how red the blob is.
    m->g = m->b = -0.5f * r;
    m->size = 3.0f * (0.8f + 0.2f * Random01());
    t->display = DrawBlob;
}

void Steam(const TaskWork* tw) {
    // The same angle places the steam 10 out from the centre and drives it away from there at 0.8.
    const float a = static_cast<float>(static_cast<int32_t>(65536.0f * Random01()));
    const Vec3 at{tw->position.x + 10.0f * kvCos(static_cast<int32_t>(a)), tw->position.y + 10.0f,
                  tw->position.z - 10.0f * kvSin(static_cast<int32_t>(a))};
    const Vec3 v{0.8f * kvCos(static_cast<int32_t>(a)), 5.5f + 2.0f * Random01(), -0.8f * kvSin(static_cast<int32_t>(a))};
    SpawnSpriteFxSpin(&at, &v, 0.4f);
}

// Lasts a single pass, as it sets the next mode itself.
void Blast(Task* task) {
    TaskWork* tw = task->work;
    tw->mode = kEruptErupting;
    // The build-up leaves the sub-mode at 1; without this reset Erupting would skip the step that
    // enables the column.
    tw->subMode = 0;
    for (int i = 0; i < 8; ++i) ThrowEruptRock(task, 2.0f, 4.0f);
    StartPlayerLookAtAngleTimed(0, &tw->position, kEruptLookPasses);
    if (Task* shock = CreateTask(kTaskWork, 3, EruptShockExec)) shock->work->position = tw->position;
}

void Erupting(Task* task) {
    TaskWork* tw = task->work;
    EruptMotion* m = Vent(task);
    PlaySoundAtTask(kEruptRoarSound, tw, 1, 0x80, 10, tw);
    // Null when the vent has no collision; the eruption then runs with its effects alone.
    CollisionEntry* column = tw->collision != nullptr ? &tw->collision->entries[0] : nullptr;
    switch (tw->subMode) {
    case 0:
        m->riseSpeed = 3.0f;
        tw->subMode = 1;
        if (column != nullptr) {
            column->flags &= ~kEntryDisabled;
            // The column starts flat and takes its height from columnHeight in the next sub-mode.
            column->b = 0.0f;
        }
        tw->spareByteB = 0;
        break;
    case 1:
        // The speed shrinks by 2 percent a pass: 2.94, then about 2.88. The whole rise can only
        // approach 147, so kEruptColumnTop has to stay within that for the sub-mode to reach 2.
        m->riseSpeed *= 0.98f;
        m->columnHeight += m->riseSpeed;
        if (m->columnHeight > kEruptColumnTop) {
            m->columnHeight = kEruptColumnTop;
            tw->subMode = 2;
        }
        if (Counter(tw) % 8 == 0) ThrowBlob(task);
        if (column != nullptr) column->b = m->columnHeight;
        break;
    default:
        if (Counter(tw) % 8 == 0) ThrowBlob(task);
        break;
    }
    if (Counter(tw) % 16 == 0) ThrowEruptRock(task, 3.0f, 3.0f);
    // Steam comes on every third pass, counted apart from the blobs and rocks.
    if (++tw->spareByteB >= 3) {
        tw->spareByteB = 0;
        Steam(tw);
    }
    ++Counter(tw);
}

} // namespace

void EruptMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    EruptMotion* m = Vent(task);
    if (m == nullptr) return;
    switch (tw->mode) {
    case kEruptSetUp:
        InitCollision(task, kVentShapes, 2, 4);
        m->glowR = m->glowG = m->glowB = 0.0f;
        task->display = DrawEruptCrater;
        task->destructor = DeleteTaskNow;
        tw->mode = kEruptWaiting;
        break;
    case kEruptWaiting: {
        Vec3 p{};
        const TaskWork* player = PlayerTaskWorks[0];
        // Falls back to the player's current position when there is no history entry.
        if (GetPlayerHistory(0, 0, &p, nullptr) == 0 && player != nullptr) p = player->position;
        const float dx = p.x - tw->position.x, dy = p.y - tw->position.y, dz = p.z - tw->position.z;
        if (player != nullptr && dx * dx + dy * dy + dz * dz < kEruptWakeRange * kEruptWakeRange) {
            tw->mode = kEruptBuildUp;
            tw->subMode = 0;
            PlaySoundEx(kEruptRumbleSound, nullptr, 0, 0x60, 0x78, tw);
        } else {
            // True for even counts from 96 to 126 in each 128, so the waiting vent smokes in
            // bursts of 16 calls with a long pause between.
            if ((Counter(tw) & 0x61) == 0x60) SmokePuffs(tw);
            ++Counter(tw);
        }
        break;
    }
    case kEruptBuildUp: {
        if (tw->subMode == 0) {
            tw->subMode = 1;
            // Waiting has left its own count here; the glow and the equality test below need it to
            // start from 0.
            Counter(tw) = 0;
        }
        const float t = Counter(tw);
        // At a count of 15 red reaches 2.0 and the others 0.4. Later modes don't write the glow,
        // so the crater keeps its last colour.
        m->glowR = 2.0f * t / 15.0f;
        m->glowG = m->glowB = 0.4f * t / 15.0f;
        if (Counter(tw) == kEruptGlowPasses) {
            tw->mode = kEruptBlast;
            PlaySoundEx(kEruptBlastSound, nullptr, 0, 0x60, 0x78, tw);
        }
        if ((Counter(tw) & 1) == 0) SmokePuffs(tw);
        ++Counter(tw);
        break;
    }
    case kEruptBlast: Blast(task); break;
    default: Erupting(task); break;
    }
    DrawEruptCrater(task);
    // Runs after the mode step, so the blobs compare themselves with this pass's column height.
    RunChildTasks(task);
    // Comes last, so that the column is registered with the height just set.
    if (tw->collision != nullptr) RegisterCollision(tw);
}

void DrawEruptCrater(Task* task) {
    const TaskWork* tw = task->work;
    const EruptMotion* m = ViewOf<EruptMotion>(task->motionWork);
    if (LogicPassesLeft != 0 || CindrelEruption.crater == nullptr || m == nullptr) return;
    const ColorF glow{1.0f, m->glowR, m->glowG, m->glowB};
    ApplyMaterialColor(&glow);
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y + 6.0f, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    kvScale(nullptr, 0.8f, 0.8f, 0.8f);
    DrawModelCulled(CindrelEruption.crater, 0.8f);
    kvPopMatrix1();
    ResetMaterial();
}

Task* ThrowEruptRock(Task* vent, float speedBase, float speedSpread) {
    Task* t = CreateTask(kTaskMotionWork | kTaskWork, 3, EruptRockExec);
    if (t == nullptr) return nullptr;
    const TaskWork* vw = vent->work;
    // In the cosine and sine form used below, the player lies at 0x4000 minus the heading. 0x6000
    // is 45 degrees past that, and the yaw adds up to 11 more, so rocks pass to one side of the
    // player.
    const int32_t c = 0x6000 - HeadingToPlayer(vw);
    const float s = speedBase + speedSpread * Random01();
    const int32_t yaw = c + static_cast<int32_t>(2048.0f * Random01());
    // Between 22.5 and 45 degrees upwards.
    const int32_t pitch = 0x1000 + static_cast<int32_t>(4096.0f * Random01());
    t->work->position = {vw->position.x + 5.0f * kvCos(yaw), vw->position.y + 10.0f, vw->position.z + 5.0f * kvSin(yaw)};
    t->work->scale.x = 0.2f + 0.5f * Random01();
    EruptRockMotion* m = ViewOf<EruptRockMotion>(t->motionWork);
    m->velocity = {kvCos(pitch) * kvCos(yaw) * s, kvSin(pitch) * s, kvCos(pitch) * kvSin(yaw) * s};
    m->spinX = -0x800 + static_cast<int32_t>(4096.0f * Random01());
    m->spinZ = -0x800 + static_cast<int32_t>(4096.0f * Random01());
    // Until the first ground query, the throwing height stands in for the ground.
    m->ground = t->work->position.y;
    // Turns the velocity back into the yaw it was thrown with, which the bounce uses as its
    // direction.
    t->work->rotation.y = 0x4000 - static_cast<int32_t>(std::atan2(m->velocity.x, m->velocity.z) * kAngleUnit);
    t->work->mode = 1;
    t->display = DrawRock;
    return t;
}

// Mode 1 is flight, mode 2 the last fall to the queried ground, and mode 3 the sinking at the end.
// A bounce goes back to mode 1, so the ground is looked up again for each landing.
void EruptRockExec(Task* task) {
    TaskWork* tw = task->work;
    EruptRockMotion* m = ViewOf<EruptRockMotion>(task->motionWork);
    if (m == nullptr || ++Counter(tw) >= kRockLife) {
        FreeTask(task);
        return;
    }
    switch (tw->mode) {
    case 1:
        if (m->velocity.y < 0.0f && tw->position.y <= m->ground) {
            // Queried from 10 above the rock, so a surface it has already sunk slightly below can
            // still be found.
            m->ground = GetGroundHeightAt(tw->position.x, tw->position.y + 10.0f, tw->position.z, nullptr);
            tw->mode = 2;
        }
        break;
    case 2:
        if (tw->position.y <= m->ground) {
            // The first two landings bounce; from the third on the rock falls through the ground
            // and is freed once 20 below it.
            if (++tw->spareByteB >= 3) {
                tw->mode = 3;
                break;
            }
            // Puts the rock just above the surface, however far the fall overshot it.
            tw->position.y = m->ground + 0.1f;
            const int32_t h = tw->rotation.y;
            m->velocity.x += 0.4f * kvCos(h) * m->velocity.y;
            m->velocity.y = -0.6f * m->velocity.y;
            m->velocity.z += 0.4f * kvSin(h) * m->velocity.y;
            m->spinX = static_cast<int32_t>(static_cast<float>(m->spinX) * 0.6f);
            m->spinZ = static_cast<int32_t>(static_cast<float>(m->spinZ) * 0.6f);
            tw->mode = 1;
        }
        break;
    default:
        if (tw->position.y < m->ground - 20.0f) {
            FreeTask(task);
            return;
        }
        break;
    }
    // Leaves a trail puff on three passes out of four, moving at 0.7 of the rock's speed.
    if (Counter(tw) % 4 != 0) {
        SpriteFxParams fx{0.8f, 0.02f, 0.5f, 0.05f, 0.0f, tw->position,
                          {m->velocity.x * 0.7f, m->velocity.y * 0.7f, m->velocity.z * 0.7f}, 0.8f, 0.4f, 0.35f, 0.3f};
        SpawnSpriteFxTumbleGFromDesc(&fx);
    }
    m->velocity.x *= 0.97f;
    m->velocity.z *= 0.97f;
    // Drag and gravity balance at about -3.33, the fastest a long fall can get.
    m->velocity.y = m->velocity.y * 0.97f - 0.1f;
    tw->position.x += m->velocity.x;
    tw->position.y += m->velocity.y;
    tw->position.z += m->velocity.z;
    tw->rotation.x += m->spinX;
    tw->rotation.z += m->spinZ;
    DrawRock(task);
}

void EruptBlobExec(Task* task) {
    TaskWork* tw = task->work;
    EruptBlobMotion* m = ViewOf<EruptBlobMotion>(task->motionWork);
    const Task* vent = task->parent;
    const EruptMotion* vm = vent != nullptr ? ViewOf<EruptMotion>(vent->motionWork) : nullptr;
    // The counter lets a blob run 100 passes at most if the column doesn't end it sooner.
    if (m == nullptr || ++Counter(tw) > kBlobLife) {
        FreeTask(task);
        return;
    }
    m->velocity = {m->velocity.x * 0.98f, m->velocity.y * 0.98f, m->velocity.z * 0.98f};
    tw->position.x += m->velocity.x;
    tw->position.y += m->velocity.y;
    tw->position.z += m->velocity.z;
    tw->rotation.x += m->spinX;
    tw->rotation.y += m->spinY;
    // Sums the upward movement alone, which is what the column height is compared with. A blob
    // whose parent is gone ends here too.
    m->travelled += m->velocity.y;
    if (vm == nullptr || m->travelled > vm->columnHeight) {
        FreeTask(task);
        return;
    }
    DrawBlob(task);
}

// Set-up runs on into the first growth step, so the radius of 15 in the entry is overwritten
// before it is registered.
void EruptShockExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        const CollisionEntry sphere = WithPerFrameFlags({0, kShapeSphere, 0x20, 0, kEntryDamageable, {0, 0, 0}, 15, 0, 0, 0, {0, 0, 0}}, 0xE2);
        InitCollision(task, &sphere, 1, 4);
        tw->scale.x = 10.0f;
        tw->workFloatB = 3.2f;
        tw->mode = 1;
    }
    if (++Counter(tw) >= kShockLife) {
        FreeTask(task);
        return;
    }
    // Growth slows by a tenth a pass: the radius goes from 10 to 12.88, then about 15.5, and nears
    // 38 by the end.
    tw->workFloatB *= 0.9f;
    tw->scale.x += tw->workFloatB;
    if (tw->collision != nullptr) {
        tw->collision->entries[0].a = tw->scale.x;
        RegisterCollision(tw);
    }
}
