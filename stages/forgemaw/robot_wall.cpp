/*
 * Keeps a wall standing until the appearance flag of its unit is up, then in a single pass marks
 * it cleared, spawns the robot, launches the pieces and throws out puffs. The broken flag, which
 * switches the model, follows one pass later. The pieces are child tasks with modes of their own:
 * they fly until they land, turn until they lie flat, then rest. Places, directions and the puff
 * ring come from the robot shutter's helpers.
 */
#include "stages/forgemaw/robot_wall.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "bosses/robots/companion/companion.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "fields/field_destructors.h"
#include "objects/ground_query.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "stages/common/debris.h"
#include "stages/forgemaw/drums.h"
#include "stages/forgemaw/effect_sprites.h"
#include "stages/forgemaw/forgemaw.h"
#include "stages/forgemaw/robot_shutter.h"

RobotWallModelSet RobotWallModels{};

namespace {

constexpr uint8_t kWallCollisionKind = 4;
constexpr CollisionEntry kWallBox = {0, kShapeBox, 0x01, 0, 0, {0.0f, 10.0f, 0.0f}, 5.0f, 10.0f, 2.0f, 0, {0, 0, 0}};
constexpr uint8_t kPieceWork = kTaskWork | kTaskMotionWork;

enum WallPieceMode : signed char { kPieceSetUp = 0, kPieceFlying = 1, kPieceTurning = 2, kPieceResting = 3 };

uint8_t& UnitOf(TaskWork* tw) { return tw->subMode; }
int32_t& TurnStepOf(TaskWork* tw) { return tw->workIntA; }

void DrawWall(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    // The flag decides here and not the mode, so the intact model is still drawn on the pass of
    // the burst itself.
    ObjectNode* model = (tw->flags & kWallBrokenFlag) != 0 ? RobotWallModels.broken : RobotWallModels.intact;
    if (model == nullptr) return;
    PushYawPlace(tw);
    DrawObject(model);
    kvPopMatrix1();
}

// Throws a piece away from the wall's middle, 10 above its foot, and back along the wall's own x
// at 1 to 3. A lower piece at (0, 5, -1) gets the direction (0, -0.98, -0.20), an upper one at (0,
// 15, 1) gets (0, 0.98, 0.20).
void LaunchPiece(Task* wall, const ObjectNode* node, float ground) {
    Task* t = CreateChildTask(kPieceWork, RobotWallPieceMain, wall);
    if (t == nullptr) return;
    const TaskWork* ww = wall->work;
    TaskWork* tw = t->work;
    tw->position = RobotShutterPoint(ww, node->position);
    tw->rotation.y = ww->rotation.y;
    Vec3 u = {node->position.x, node->position.y - 10.0f, node->position.z};
    const float len = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
    if (len > 0.0f) u = {u.x / len, u.y / len, u.z / len};
    DebrisPiece* piece = DebrisPieceOf(t);
    piece->velocity = TurnedByObjectYaw(ww->rotation.y, {-(1.0f + 2.0f * Random01()), u.y, u.z});
    // This small first lean sets the way of the tumble, as FlyPiece reads its sign: lower pieces
    // start turning negative, upper ones positive.
    tw->rotation.z = u.y < 0.0f ? -256 : 256;
    piece->spinZ = 256 + static_cast<int32_t>(512.0f * Random01());
    piece->floorHeight = ground;
    SetDebrisCutModel(tw, static_cast<Model*>(node->model));
}

// The robot starts in the wall's own place and heads 30 to its rear. The ground is looked up once,
// 20 to the rear and from 20 above the wall's foot, and all the pieces share that floor height.
void BreakWall(Task* task) {
    TaskWork* tw = task->work;
    MarkSetEntryCleared(task);
    const GraxrobSpawnRecord robot{0, RobotShutterPoint(tw, {0.0f, 0.0f, 0.0f}),
                                   RobotShutterPoint(tw, {-30.0f, 0.0f, 0.0f})};
    SpawnGraxrob(&robot);
    const Vec3 behind = RobotShutterPoint(tw, {-20.0f, 0.0f, 0.0f});
    float ground = GetGroundHeightAt(behind.x, behind.y + 20.0f, behind.z, nullptr);
    // With no ground behind it the pieces would fall for ever: they lie at
    // the wall's foot instead.
    if (ground <= kNoFloorHeight) ground = tw->position.y;
    for (const ObjectNode* node = RobotWallModels.pieces; node != nullptr; node = node->sibling)
        LaunchPiece(task, node, ground);
    // The record is filled once, at the first wall to break, and later walls use it again; static
    // also keeps it alive for its puffs.
    static FactoryPuffDesc puff = [] {
        FactoryPuffDesc d = kShardSpriteDefaults;
        d.rise = 0.01f;
        d.a = 2.0f;
        return d;
    }();
    // Toward its rear, the side its pieces fly to.
    SpawnRingPuffs(tw, &puff, 0.8f, -4.0f);
    PlaySoundEx(kWallBurstSound, tw, 1, 0, 120, tw);
}

void StepWall(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kWallSetUp:
        // The low byte of the record's x rotation is the unit, so it is saved before the rotation
        // is cleared for placing the wall.
        UnitOf(tw) = static_cast<uint8_t>(tw->rotation.x & 0xFF);
        tw->rotation.x = 0;
        tw->rotation.z = 0;
        InitCollision(task, &kWallBox, 1, kWallCollisionKind);
        task->display = DrawWall;
        task->destructor = DeleteTaskNow;
        // A wall already cleared enters kWallBreaking without a call to BreakWall, so it turns
        // broken with no robot, pieces or sound.
        tw->mode = IsSetEntryCleared(task) != 0 ? kWallBreaking : kWallStanding;
        break;
    case kWallStanding:
        if (GetRobotAppearFlag(UnitOf(tw)) != 0) {
            tw->mode = kWallBreaking;
            BreakWall(task);
        }
        break;
    // Both a fresh burst and a wall opened earlier come through here; no other step raises the
    // broken flag.
    case kWallBreaking:
        tw->flags |= kWallBrokenFlag;
        tw->mode = kWallBroken;
        break;
    default:
        break;
    }
}

// In flight: gravity, the move, the spin slowing to 98% a pass and turning
// the piece the way its rotation leans.
void FlyPiece(TaskWork* tw, DebrisPiece* piece) {
    ApplyDebrisGravity(tw, piece);
    MoveDebrisPiece(tw, piece);
    // Whole-number division rounds down, so 768 becomes 752 and the spin dwindles to 0 in the end.
    piece->spinZ = piece->spinZ * 98 / 100;
    // As a signed 16-bit value, an angle from 32768 to 65535 counts as a negative lean: 65280
    // reads as -256.
    const int16_t leaning = static_cast<int16_t>(tw->rotation.z);
    tw->rotation.z += leaning < 0 ? -piece->spinZ : piece->spinZ;
}

// After landing: turn by a step growing 8 a pass to lie flat, then puff.
void TurnPieceFlat(TaskWork* tw) {
    const int32_t flat = WallPieceFlatAngle(tw->rotation.z);
    const int32_t now = tw->rotation.z & 0xFFFF;
    TurnStepOf(tw) += 8;
    // Snaps to the flat angle once the step covers what is left, so the piece cannot overshoot.
    // With the step starting at 0, a piece 400 away has moved 360 after nine passes, and the tenth
    // step of 80 covers the last 40.
    if (std::abs(flat - now) <= TurnStepOf(tw)) {
        tw->rotation.z = flat;
        // Leaving kPieceTurning here keeps the puff to one for each piece.
        tw->mode = kPieceResting;
        static FactoryPuffDesc puff = kShardSpriteDefaults;
        const Vec3 at = tw->position;
        puff.position = at;
        puff.velocity = {Random01() - 0.5f, 0.1f, Random01() - 0.5f};
        puff.size = 2.0f;
        SpawnFactoryPuff(&puff);
    } else {
        tw->rotation.z = now + (flat > now ? TurnStepOf(tw) : -TurnStepOf(tw));
    }
}

} // namespace

uint8_t RobotWallUnit(const TaskWork* tw) { return tw->subMode; }

// Measures both ways round the circle, so angles near the wrap compare rightly. From 3000 the
// distances are 13384 and 19384, giving 16384; from 60000 they are 21920 and 10848, giving 49152.
int32_t WallPieceFlatAngle(int32_t rotationZ) {
    const int32_t a = rotationZ & 0xFFFF;
    auto distance = [a](int32_t to) {
        const int32_t d = std::abs(a - to) & 0xFFFF;
        return std::min(d, 0x10000 - d);
    };
    return distance(kWallFlatUp) < distance(kWallFlatDown) ? kWallFlatUp : kWallFlatDown;
}

// The modes are tested one after another and not in a switch, so set-up and the first move share a
// pass, and so do noticing the landing and the first turning step.
void RobotWallPieceMain(Task* task) {
    TaskWork* tw = task->work;
    DebrisPiece* piece = DebrisPieceOf(task);
    if (tw->mode == kPieceSetUp) {
        SetDebrisParams(task, nullptr);
        task->display = DrawCutPiece;
        tw->mode = kPieceFlying;
    }
    if (tw->mode == kPieceFlying) {
        if ((tw->flags & kDebrisLandedFlag) != 0) {
            // Stops the piece where it landed; from here on just its z rotation changes, apart
            // from the floor clamp below.
            piece->velocity = {};
            tw->mode = kPieceTurning;
        } else {
            FlyPiece(tw, piece);
        }
    }
    if (tw->mode == kPieceTurning) TurnPieceFlat(tw);
    ClampDebrisToFloor(tw, piece);
    DrawCutPiece(task);
}

void RobotWallMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    // A global stop holds the wall's own modes, while drawing, the pieces and the collision carry
    // on.
    if (GetGlobalStopFlags() == 0) StepWall(task);
    DrawWall(task);
    RunChildTasks(task);
    RegisterCollision(task->work);
}

// Stand-ins: a brick-red block 20 high, 10 through along its own x and 4
// across; broken, its stump; its four pieces, two across and two up.
void BuildRobotWallModels() {
    using stand_in::Extent;
    RobotWallModels.intact = stand_in::BoxNode(Extent{{0.0f, 10.0f, 0.0f}, {5.0f, 10.0f, 2.0f}}, 0xFF904030);
    RobotWallModels.broken = stand_in::BoxNode(Extent{{0.0f, 1.5f, 0.0f}, {5.0f, 1.5f, 2.0f}}, 0xFF703020);
    ObjectNode* last = nullptr;
    for (int row = 0; row < 2; ++row)
        for (int side = 0; side < 2; ++side) {
            ObjectNode* piece = stand_in::BoxNode(Extent{{0.0f, 0.0f, 0.0f}, {5.0f, 4.5f, 1.0f}},
                                                  side == 0 ? 0xFF904030 : 0xFFA05040);
            // Row centres at 5 and 15 lie on either side of the middle height of 10 that
            // LaunchPiece subtracts, so one row is thrown down and the other up.
            piece->position = {0.0f, 5.0f + 10.0f * static_cast<float>(row), side == 0 ? -1.0f : 1.0f};
            if (last == nullptr)
                RobotWallModels.pieces = piece;
            else
                last->sibling = piece;
            last = piece;
        }
}
