/*
 * Lets standing rocks and rock arches collapse when the chasing sea creature's head comes close. A
 * knocked rock topples away from the creature's course, then breaks into child tasks that fall,
 * sink and are destroyed after a set time. An arch creates its two pillars as child rocks and
 * watches their modes; when one stops standing, the top bursts a few frames later. The creature's
 * shared task, head and velocity drive the knock, and pillars and pieces move when their parent
 * runs its children.
 */
#include "stages/tidemarl/sea_rocks.h"

#include <cmath>

#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "fields/field_destructors.h"
#include "core/work.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/land/land_math.h"
#include "stages/gusteryn/breakaways.h"
#include "stages/tidemarl/sea_creature.h"

SeaRockModels SeaRockData;

namespace {

// Squared range of 1000 units.
constexpr float kRockRangeSq = 1000000.0f;
// Squared knock distance of 70 units, measured on the horizontal plane.
constexpr float kKnockDistanceSq = 4900.0f;
constexpr float kRockRadius = 150.0f;
constexpr uint8_t kRockCollisionKind = 4;
constexpr int32_t kToppleSound = 43;
constexpr float kSurface = -1.5f;
constexpr float kArchTopHeight = 110.0f;

const CollisionEntry kRockShapes[kRockKinds] = {
    {0, kShapeCapsule, 0x77, 0, 0, {0, 55.0f, -7.0f}, 28.0f, 55.0f, 0, 0, {0, 0, 0}},
    {0, kShapeCapsule, 0x77, 0, 0, {0, 50.0f, 0}, 22.0f, 50.0f, 0, 0, {0, 0, 0}},
};
const CollisionEntry kArchShape = {0, kShapeCapsule, 0x77, 0, 0, {0, 120.0f, 0}, 20.0f, 10.0f, 0, 0, {0, 0, 0}};

uint8_t& Kind(TaskWork* tw) { return tw->subMode; }
uint16_t& Frames(TaskWork* tw) { return tw->spareWord; }
float& ToppleSpeed(TaskWork* tw) { return tw->workFloatA; }

// Piece fields: the object in the per-object word, the fall heading in word A, velocity in scale.
ObjectNode* PieceObject(const TaskWork* tw) { return static_cast<ObjectNode*>(tw->objectPtr); }
// A piece keeps its velocity in scale, so that field must not be read as a size.
Vec3& Velocity(TaskWork* tw) { return tw->scale; }

// The caller names the mode that means sinking, because rock pieces and arch pieces use different
// values. Until then a piece tumbles under gravity with slight drag.
void StepPiece(TaskWork* tw, int8_t sinking) {
    Vec3& v = Velocity(tw);
    if (tw->mode != sinking) {
        tw->position.x += v.x;
        tw->position.y += v.y;
        tw->position.z += v.z;
        tw->rotation.x += 500;
        v.x *= 0.995f;
        v.z *= 0.995f;
        v.y -= 0.1f;
        if (tw->position.y < kSurface) tw->mode = sinking;
    } else {
        tw->position.x += v.x;
        tw->position.z += v.z;
        // Under water a piece sinks at a steady 0.1 and no longer tumbles; v.y is ignored and the
        // sideways drift dies away faster.
        tw->position.y -= 0.1f;
        v.x *= 0.97f;
        v.z *= 0.97f;
    }
}

Vec3 Normalised(float x, float z) {
    // A zero vector stays zero instead of dividing by zero, for instance when the creature has no
    // velocity.
    const float l = std::sqrt(x * x + z * z);
    return l > 0.0f ? Vec3{x / l, 0.0f, z / l} : Vec3{0.0f, 0.0f, 0.0f};
}

void Knock(Task* task) {
    TaskWork* tw = task->work;
    RockMotion* m = GetRockMotion(task);
    const Vec3 v = SeaCreature.velocity;
    const float ax = tw->position.x - SeaCreature.head.x, az = tw->position.z - SeaCreature.head.z;
    // Picks the perpendicular to the creature's motion that points to the rock's side. For motion
    // (0, 1) and a rock at x +1 the cross term is +1 and the result is (1, 0); at x -1 it is (-1,
    // 0).
    const Vec3 s = ax * v.z - az * v.x < 0.0f ? Normalised(-v.z, v.x) : Normalised(v.z, -v.x);
    const Vec3 a = Normalised(ax, az);
    // Mostly sideways, with a smaller push straight away from the head. In the example above this
    // gives (7, 0), a drift of 0.07 a pass.
    const float fx = 5.0f * s.x + 2.0f * a.x, fz = 5.0f * s.z + 2.0f * a.z;
    m->driftX = fx * 0.01f;
    m->driftZ = fz * 0.01f;
    m->fallHeading = land::RadiansToAngle(std::atan2(fx, fz));
    // Drawing turns by fallHeading, tilts, then turns by rotation.y. Taking the heading out here
    // leaves the total yaw unchanged at tilt 0, so the rock does not jump when knocked.
    tw->rotation.y -= m->fallHeading;
    m->tilt = 0;
    // The first push has to come from here: the later acceleration depends on the sine of the
    // tilt, which is 0 while upright.
    ToppleSpeed(tw) = 70.0f;
    tw->mode = kRockToppling;
    PlaySound(kToppleSound, nullptr, 0, 0);
}

void Break(Task* task) {
    TaskWork* tw = task->work;
    RockMotion* m = GetRockMotion(task);
    Matrix mat;
    kvLoadIdentity(&mat);
    // The same rotation order as in DrawRock, so that pieces appear where they sat in the whole
    // rock.
    kvRotateY(&mat, m->fallHeading);
    kvRotateX(&mat, m->tilt);
    kvRotateY(&mat, tw->rotation.y);
    for (ObjectNode* piece : SeaRockData.pieces[Kind(tw)]) {
        // The first null ends the list, so the bound pieces must come first without gaps.
        if (piece == nullptr) break;
        Task* c = CreateChildTask(kTaskWork, RockPieceExec, task);
        if (c == nullptr || c->work == nullptr) continue;
        TaskWork* cw = c->work;
        const Vec3 off = land::TransformVector(mat, piece->position);
        cw->objectPtr = piece;
        cw->position = {tw->position.x + off.x, tw->position.y + off.y, tw->position.z + off.z};
        cw->rotation = {m->tilt, tw->rotation.y, 0};
        cw->workWordA = static_cast<uint32_t>(m->fallHeading);
        // Pieces spread outward at a hundredth of their horizontal offset per pass: one lying 50
        // units out leaves at 0.5.
        Velocity(cw) = {(cw->position.x - tw->position.x) * 0.01f, -0.5f, (cw->position.z - tw->position.z) * 0.01f};
    }
    // Gives the new pieces their first step in this same pass; the broken mode runs them from then
    // on.
    RunChildTasks(task);
    tw->mode = kRockBroken;
    Frames(tw) = 0;
    task->display = nullptr;
}

} // namespace

RockMotion* GetRockMotion(Task* task) {
    return task->motionWork->As<RockMotion>();
}

void BigRockMain(Task* task) {
    // A placed rock keeps this routine as its exec so that it ranges out.
    if (task->work->spareByteB == 0) {
        RockInit(task);
        // RockInit leaves RockExec behind only on success. Anything else means the task was freed
        // and must not be touched.
        if (task->exec != RockExec) return;
        task->exec = BigRockMain;
        // Marks the setup as done. Without it each pass would start the rock afresh.
        task->work->spareByteB = 1;
    }
    if (KillIfOutOfRangeSq(task, kRockRangeSq)) return;
    RockExec(task);
}

void RockInit(Task* task) {
    TaskWork* tw = task->work;
    tw->mode = kRockStanding;
    // The low bit of scale.y chooses the kind, which keeps the index within two kinds. An arch
    // passes its pillar kinds the same way.
    Kind(tw) = static_cast<uint8_t>(static_cast<int32_t>(tw->scale.y) & 1);
    ToppleSpeed(tw) = 0.0f;
    if (task->motionWork == nullptr) {
        // A rock without its motion block cannot fall: leave it out.
        FreeTask(task);
        return;
    }
    *GetRockMotion(task) = {};
    if (InitCollision(task, &kRockShapes[Kind(tw)], 1, kRockCollisionKind) && tw->collision != nullptr)
        tw->collision->radius = kRockRadius;
    // Pillars keep this exec, and ArchRockExec recognises them by it. They have no range check of
    // their own and depend on the arch for that.
    task->exec = RockExec;
    task->display = DrawRock;
    task->destructor = DeleteTaskNow;
}

void RockExec(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kRockStanding: {
        const float dx = SeaCreature.head.x - tw->position.x, dz = SeaCreature.head.z - tw->position.z;
        // The task test matters because the head is reset to zero when no creature exists, and a
        // rock may stand near that point.
        if (SeaCreature.task != nullptr && dx * dx + dz * dz < kKnockDistanceSq) Knock(task);
        // Registration happens in the standing mode alone, so a falling or broken rock is no
        // longer solid.
        if (tw->collision != nullptr) RegisterCollision(tw);
        DrawRock(task);
        break;
    }
    case kRockToppling: {
        RockMotion* m = GetRockMotion(task);
        m->tilt += static_cast<int32_t>(ToppleSpeed(tw));
        // The further it leans, the faster it falls, as with a real toppling column.
        ToppleSpeed(tw) += 30.0f * kvSin(m->tilt);
        tw->position.x += m->driftX;
        tw->position.z += m->driftZ;
        DrawRock(task);
        // Breaks once a point 80 units up the leaning rock drops below height 15. For a rock based
        // at 0 that is when the cosine falls under 0.1875, at about 79 degrees.
        if (15.0f - tw->position.y > 80.0f * kvCos(m->tilt)) Break(task);
        break;
    }
    case kRockBroken:
        if (++Frames(tw) <= kRockPiecesLife) {
            RunChildTasks(task);
        } else {
            tw->mode = kRockGone;
            // Done once, as the mode set just before has no further work. The rock's own task
            // stays.
            DestroyChildTasks(task);
        }
        break;
    default: break;
    }
}

void DrawRock(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    ObjectNode* whole = SeaRockData.whole[Kind(tw)];
    if (whole == nullptr || task->motionWork == nullptr) return;
    const RockMotion* m = GetRockMotion(task);
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, m->fallHeading);
    kvRotateX(nullptr, m->tilt);
    // The rock's own yaw is applied to the model first, then the tilt, then the fall direction;
    // Break relies on this order.
    kvRotateY(nullptr, tw->rotation.y);
    DrawObjectCulled(whole, 1.0f);
    kvPopMatrix1();
}

void RockPieceExec(Task* task) {
    TaskWork* tw = task->work;
    StepPiece(tw, 3);
    if (LogicPassesLeft != 0 || PieceObject(tw) == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // The word holds the fall heading copied by Break, so a piece keeps tumbling about the axis
    // the rock fell around.
    kvRotateY(nullptr, static_cast<int32_t>(tw->workWordA));
    kvRotateX(nullptr, tw->rotation.x);
    kvRotateY(nullptr, tw->rotation.y);
    DrawObjectCulled(PieceObject(tw), 1.0f);
    kvPopMatrix1();
}

void ArchRockInit(Task* task) {
    TaskWork* tw = task->work;
    tw->mode = kArchStanding;
    if (InitCollision(task, &kArchShape, 1, kRockCollisionKind) && tw->collision != nullptr)
        tw->collision->radius = kRockRadius;
    const int32_t yaw = tw->rotation.y;
    // Distances along the arch's yaw: at yaw 0 the pillars stand at z +73 and z -57.
    const struct { uint8_t kind; float along; } pillars[2] = {{0, 73.0f}, {1, -57.0f}};
    for (const auto& p : pillars) {
        // Pillars need the motion block, since RockInit frees a rock that lacks one. Kind and
        // position are filled in before their first run.
        Task* c = CreateChildTask(kTaskMotionWork | kTaskWork, RockInit, task);
        if (c == nullptr || c->work == nullptr) continue;
        c->work->scale.y = p.kind;
        c->work->position = {tw->position.x + p.along * kvSin(yaw), tw->position.y, tw->position.z + p.along * kvCos(yaw)};
        c->work->rotation.y = yaw;
    }
    task->exec = ArchRockExec;
    task->display = DrawArchRock;
    task->destructor = DeleteTaskNow;
}

void ArchRockExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kRockRangeSq)) return;
    TaskWork* tw = task->work;
    if (tw->mode == kArchStanding) {
        for (Task* c = task->firstChild; c != nullptr; c = c->next) {
            // The exec test comes first because other children, such as top pieces, use modes with
            // different meanings.
            if (c->exec == RockExec && c->work->mode != kRockStanding) {
                Frames(tw) = 0;
                tw->mode = kArchBreaking;
                break;
            }
        }
        DrawArchRock(task);
    } else if (tw->mode == kArchBreaking) {
        // The count restarts when a pillar is knocked, so the top bursts on the ninth pass after
        // that is noticed.
        if (++Frames(tw) > 8) {
            for (ObjectNode* piece : SeaRockData.archPieces) {
                Task* c = CreateChildTask(kTaskWork, ArchPieceExec, task);
                if (c == nullptr || c->work == nullptr) continue;
                TaskWork* cw = c->work;
                const Vec3 at = piece != nullptr ? piece->position : Vec3{0.0f, 0.0f, 0.0f};
                cw->objectPtr = piece;
                cw->position = {tw->position.x + at.x, tw->position.y + at.y + kArchTopHeight, tw->position.z + at.z};
                cw->rotation.y = tw->rotation.y;
                const float r1 = Random01(), r2 = Random01(), r3 = Random01();
                // Random scatter of up to 1.7 either way on the level axes and 0 to 3 upward.
                Velocity(cw) = {(r1 - 0.5f) * 3.4f, r2 * 3.0f, (r3 - 0.5f) * 3.4f};
            }
            tw->mode = kArchBroken;
            // Clearing display also stops DrawArchRock, which tests it, so the whole top vanishes
            // in the pass that creates its pieces.
            task->display = nullptr;
        }
        DrawArchRock(task);
    }
    if (tw->collision != nullptr) RegisterCollision(tw);
    // Children run after the pillar check, so a knock made in this pass is noticed in the next
    // one.
    RunChildTasks(task);
}

void DrawArchRock(Task* task) {
    if (LogicPassesLeft != 0 || task->display == nullptr || SeaRockData.archTop == nullptr) return;
    TaskWork* tw = task->work;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, tw->rotation.y);
    kvTranslate(nullptr, 0.0f, kArchTopHeight, 0.0f);
    DrawObject(SeaRockData.archTop);
    kvPopMatrix1();
}

void ArchPieceExec(Task* task) {
    // Mode 2 is the sinking state for arch pieces, where RockPieceExec uses 3.
    StepPiece(task->work, 2);
    DrawGusterynPart(task);
}
