/*
 * Holds a shutter closed until robot appearance flag 0 is up, stretches it, bursts it into flying
 * pieces and, one pass later, lets the robot out. RobotShutterMain steps the modes first, then
 * runs the pieces as child tasks, draws and registers the collision. The sibling list of panel
 * models decides how many panels and scraps fly and where they start. The helpers that turn and
 * place local points need just an object's position and yaw, so other objects can use them too.
 */
#include "stages/forgemaw/robot_shutter.h"

#include <cmath>

#include "bosses/robots/companion/companion.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "fields/field_destructors.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "stages/common/debris.h"
#include "stages/forgemaw/drums.h"
#include "stages/forgemaw/effect_sprites.h"
#include "stages/forgemaw/forgemaw.h"

RobotShutterModelSet RobotShutterModels{};

namespace {

constexpr uint8_t kShutterCollisionKind = 4;
constexpr float kShutterRadius = 120.0f;
constexpr CollisionEntry kShutterBox = {
    0, kShapeBox, 0x71, 0, 0, {0.0f, 40.0f, 0.0f}, 2.0f, 40.0f, 62.0f, 0, {0, 0, 0}};
constexpr uint8_t kPieceWork = kTaskWork | kTaskMotionWork;

// Counts the passes spent deforming; RobotShutterFrame reads the same field.
float& FrameOf(TaskWork* tw) { return tw->workFloatA; }

// Nothing is drawn while logic passes are still left to run. The broken model is chosen by mode >=
// kShutterReleasing, so the mode values must keep their order. While deforming, the x scale grows
// from 1 at frame 0 to about 2.93 at frame 28.
void DrawShutter(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    ObjectNode* model = tw->mode >= kShutterReleasing ? RobotShutterModels.broken : RobotShutterModels.closed;
    if (model == nullptr) return;
    PushYawPlace(tw);
    // Its shape motion: the panels bulge out along its own x as it gives.
    if (tw->mode == kShutterDeforming) kvScale(nullptr, 1.0f + 2.0f * FrameOf(tw) / kShutterBurstFrame, 1.0f, 1.0f);
    DrawObject(model);
    kvPopMatrix1();
}

// With 65536 units to a full turn, this spin stays within 11.25 degrees either way.
int32_t RandomSpin() { return static_cast<int32_t>(Random01() * 4096.0f) - 2048; }
Angle RandomAngle() { return static_cast<Angle>(Random01() * 65536.0f); }

// Starts one panel at its own place in the shutter. Its direction is its offset from the shutter's
// origin, made unit length, so higher panels go up more steeply: (0, 13.5, -31) gives (0, 0.40,
// -0.92) and (0, 66.5, -31) gives (0, 0.91, -0.42). A push of 1 to 3.5 along the shutter's own x
// is added before the yaw turns it all into the world.
void LaunchPanel(Task* shutter, const ObjectNode* node, int index) {
    Task* t = CreateChildTask(kPieceWork, RobotShutterPanelMain, shutter);
    if (t == nullptr) return;
    const TaskWork* sw = shutter->work;
    TaskWork* tw = t->work;
    tw->subMode = static_cast<uint8_t>(index);
    tw->position = RobotShutterPoint(sw, node->position);
    tw->rotation.y = sw->rotation.y;
    const Vec3 o = node->position;
    const float len = std::sqrt(o.x * o.x + o.y * o.y + o.z * o.z);
    // A node at the very origin has no direction; it gets just the push along x, and no division
    // by zero.
    const Vec3 n = len > 0.0f ? Vec3{o.x / len, o.y / len, o.z / len} : Vec3{0.0f, 0.0f, 0.0f};
    DebrisPiece* piece = DebrisPieceOf(t);
    piece->velocity = TurnedByObjectYaw(sw->rotation.y, {n.x + 1.0f + 2.5f * Random01(), n.y, n.z});
    piece->spinZ = 1024 - static_cast<int32_t>(2048.0f * Random01());
    // The panel's floor lies 3 above the shutter's foot, while a scrap's is level with the foot.
    piece->floorHeight = sw->position.y + kShutterPanelFloorLift;
    SetDebrisCutModel(tw, static_cast<Model*>(node->model));
}

void LaunchScrap(Task* shutter, const ObjectNode* node) {
    Task* t = CreateChildTask(kPieceWork, RobotShutterScrapMain, shutter);
    if (t == nullptr) return;
    const TaskWork* sw = shutter->work;
    TaskWork* tw = t->work;
    const Vec3 at = RobotShutterPoint(sw, node->position);
    // Scatters the scraps of one panel up to 5 either way on each axis, so they do not start from
    // a single point.
    tw->position = {at.x + 10.0f * (Random01() - 0.5f), at.y + 10.0f * (Random01() - 0.5f),
                    at.z + 10.0f * (Random01() - 0.5f)};
    PickDebrisModel(tw, static_cast<const Model*>(node->model));
    tw->rotation = {RandomAngle(), RandomAngle(), RandomAngle()};
    tw->scale.x = 0.5f + Random01();
    DebrisPiece* piece = DebrisPieceOf(t);
    const Angle a = RandomAngle();
    // Level speed is 2 in any direction, with 1 to 2.5 upward, so scraps scatter all round while
    // the panels favour the shutter's own x.
    piece->velocity = {kvCos(a) * 2.0f, 1.0f + 1.5f * Random01(), -kvSin(a) * 2.0f};
    piece->spinZ = RandomSpin();
    piece->floorHeight = sw->position.y;
    piece->factor = 1.0f;
}

void BurstShutter(Task* task) {
    int index = 0;
    for (const ObjectNode* node = RobotShutterModels.panels; node != nullptr; node = node->sibling)
        LaunchPanel(task, node, index++);
    for (const ObjectNode* node = RobotShutterModels.panels; node != nullptr; node = node->sibling)
        for (int i = 0; i < kShutterScrapsPerPanel; ++i) LaunchScrap(task, node);
    // Static so that the record outlives its puffs; SpawnRingPuffs rewrites its position, velocity
    // and size for each one.
    static FactoryPuffDesc puff = kShardSpriteDefaults;
    // Out of its face, the side its panels fly to.
    SpawnRingPuffs(task->work, &puff, 0.8f, 4.0f);
}

// Marking the set entry is what makes the set-up step choose kShutterOpen when this object is made
// again, so no second robot comes out. The robot starts 10 behind the shutter and heads for a
// point 40 in front, both along its own x.
void ReleaseRobot(Task* task) {
    TaskWork* tw = task->work;
    PlaySoundEx(kShutterBurstSound, tw, 1, 0, 120, tw);
    MarkSetEntryCleared(task);
    const GraxrobSpawnRecord robot{0, RobotShutterPoint(tw, kShutterRobotFrom),
                                   RobotShutterPoint(tw, kShutterRobotToward)};
    SpawnGraxrob(&robot);
}

void StepShutter(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kShutterSetUp:
        InitCollision(task, &kShutterBox, 1, kShutterCollisionKind);
        if (tw->collision != nullptr) tw->collision->radius = kShutterRadius;
        task->display = DrawShutter;
        task->destructor = DeleteTaskNow;
        // An entry already cleared goes straight to open, past the burst and the release.
        tw->mode = IsSetEntryCleared(task) != 0 ? kShutterOpen : kShutterClosed;
        break;
    case kShutterClosed:
        if (GetRobotAppearFlag(0) != 0) {
            FrameOf(tw) = 0.0f;
            tw->mode = kShutterDeforming;
        }
        break;
    case kShutterDeforming:
        FrameOf(tw) += 1.0f;
        // The count rises by whole ones, so 28 is still short of 28.99 and the burst comes on the
        // 29th deforming pass.
        if (FrameOf(tw) >= kShutterBurstFrame) {
            BurstShutter(task);
            // Removes the robot already about before ReleaseRobot makes the new one on the next
            // pass.
            DeleteGraxrob();
            tw->mode = kShutterReleasing;
        }
        break;
    case kShutterReleasing:
        ReleaseRobot(task);
        tw->mode = kShutterOpen;
        break;
    default:
        break;
    }
}

} // namespace

float RobotShutterFrame(const TaskWork* tw) { return tw->workFloatA; }

// Rebuilds the vector from the object's own x and z axes in the world and leaves y as it is. No
// position or scale enters, so it serves for velocities as well as offsets.
Vec3 TurnedByObjectYaw(int32_t yaw, Vec3 local) {
    const ObjectYaw turn(yaw);
    const Vec3 ax = turn.XDirection(), az = turn.ZDirection();
    return {ax.x * local.x + az.x * local.z, local.y, ax.z * local.x + az.z * local.z};
}

void SpawnRingPuffs(const TaskWork* tw, ShardSpriteRecord* desc, float outBase, float outRange) {
    for (int i = 0; i < kShutterRingPuffs; ++i) {
        // Sixteen steps of 4096 make exactly one full turn of 65536, so the puffs stand 22.5
        // degrees apart.
        const Angle a = static_cast<Angle>(i * 4096);
        const float d = 10.0f + 20.0f * Random01(), s = 0.5f + 0.8f * Random01();
        desc->position = RobotShutterPoint(tw, {0.0f, d * kvSin(a), d * kvCos(a)});
        // A negative outRange turns the blast round: base 0.8 with range -4 gives from 0.8 down to
        // -3.2 along x.
        const Vec3 out{outBase + outRange * Random01(), s * kvSin(a), s * kvCos(a)};
        desc->velocity = TurnedByObjectYaw(tw->rotation.y, out);
        desc->size = 6.0f + 3.0f * Random01();
        SpawnFactoryPuff(desc);
    }
}

Vec3 RobotShutterPoint(const TaskWork* tw, Vec3 local) {
    const Vec3 v = TurnedByObjectYaw(tw->rotation.y, local);
    return {tw->position.x + v.x, tw->position.y + v.y, tw->position.z + v.z};
}

// A panel spins only about z, slowing at each bounce, and puffs once where
// it first lands.
void RobotShutterPanelMain(Task* task) {
    const bool landed = RunDebrisPiece(task, DebrisSpin::ZOnly, DrawCutPiece);
    if (!landed || DebrisLandingsOf(task->work) != 1) return;
    static FactoryPuffDesc puff = kShardSpriteDefaults;
    const Vec3 at = task->work->position;
    puff.position = {at.x + Random01() - 0.5f, at.y, at.z + Random01() - 0.5f};
    puff.velocity = {0.0f, 0.2f, 0.0f};
    puff.size = 3.0f;
    SpawnFactoryPuff(&puff);
}

void RobotShutterScrapMain(Task* task) { RunDebrisPiece(task, DebrisSpin::ZOnly, DrawDebrisScrap); }

// Stepping comes first so that the collision exists before it is registered on the first pass, and
// so that pieces made by the burst already run on that same pass.
void RobotShutterMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    StepShutter(task);
    RunChildTasks(task);
    DrawShutter(task);
    RegisterCollision(task->work);
}

// Stand-ins: the shutter a grey-blue panel 124 wide and 80 high in its own
// z-y plane; open, the bare frame round the hole; its six panels, two
// across and three up, at their places in it.
void BuildRobotShutterModels() {
    using stand_in::Extent;
    RobotShutterModels.closed = stand_in::BoxNode(Extent{{0.0f, 40.0f, 0.0f}, {2.0f, 40.0f, 62.0f}}, 0xFF607080);
    ObjectNode* left = stand_in::BoxNode(Extent{{0.0f, 40.0f, -60.0f}, {3.0f, 40.0f, 2.0f}}, 0xFF404850);
    ObjectNode* right = stand_in::BoxNode(Extent{{0.0f, 40.0f, 60.0f}, {3.0f, 40.0f, 2.0f}}, 0xFF404850);
    ObjectNode* top = stand_in::BoxNode(Extent{{0.0f, 78.0f, 0.0f}, {3.0f, 2.0f, 62.0f}}, 0xFF404850);
    left->sibling = right;
    right->sibling = top;
    RobotShutterModels.broken = left;
    ObjectNode* last = nullptr;
    for (int row = 0; row < 3; ++row)
        for (int side = 0; side < 2; ++side) {
            ObjectNode* panel = stand_in::BoxNode(Extent{{0.0f, 0.0f, 0.0f}, {2.0f, 13.0f, 30.0f}},
                                                  side == 0 ? 0xFF607080 : 0xFF6A7A8A);
            // Row centres are 13.5, 40 and 66.5. With a half height of 13 the panels cover 0.5 to
            // 26.5, 27 to 53 and 53.5 to 79.5, which leaves a gap of 0.5 between rows.
            panel->position = {0.0f, 13.5f + 26.5f * static_cast<float>(row), side == 0 ? -31.0f : 31.0f};
            if (last == nullptr)
                RobotShutterModels.panels = panel;
            else
                last->sibling = panel;
            last = panel;
        }
}
