/*
 * Runs a wall panel that stands as a solid box until it is hit, then gives way to flying chunks
 * and smoke. ArmWallMain steps the wall through its modes; on a hit, BreakWall walks the chunk
 * models and starts one task for each, then blows the smoke. A chunk task runs by itself from
 * there: ArmWallChunkMain moves, spins and draws it, and its spark flickers until its counter runs
 * out. Chunks borrow their models from ArmWallModels, which BuildArmWallModels fills.
 */
#include "stages/forgemaw/arm_wall.h"

#include <cmath>

#include "characters/effects/flares.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/range_out.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"
#include "player/collision/collision_info.h"
#include "stages/forgemaw/drums.h"
#include "stages/forgemaw/effect_sprites.h"
#include "stages/forgemaw/robot_shutter.h"

ArmWallModelSet ArmWallModels{};

namespace {

constexpr uint8_t kWallCollisionKind = 5;
constexpr float kWallCollisionRadius = 100.0f;
constexpr CollisionEntry kWallBox = {
    0, kShapeBox, 0x70, 0, 0, {0.0f, -50.0f, 0.0f}, 50.0f, 50.0f, 5.0f, 0, {0, 0, 0}};
constexpr uint8_t kChunkWork = kTaskWork | kTaskMotionWork;
constexpr int32_t kChunkList = 3;
constexpr float kSparkNearer = 32.0f;
constexpr uint32_t kSparkAttributes = 0x100000u;

enum ArmWallMode : signed char { kWallSetUp = 0, kWallStanding = 1, kWallBroken = 2 };

// A chunk's flight, in its motion slot.
struct ChunkWork {
    // Units per pass along the world's axes; LaunchChunk has already turned it by the wall's yaw.
    Vec3 velocity;
    int32_t spin;
    uint16_t counter;
    // False through the chunk's first pass, which the counter therefore leaves out.
    bool counting;
    // Borrowed from ArmWallModels.chunks, so it is not freed with the chunk.
    ObjectNode* node;
};
// Needs a task made with kTaskMotionWork, which kChunkWork includes.
ChunkWork* ChunkOf(Task* task) { return task->motionWork->As<ChunkWork>(); }

// The spark's state lives in the chunk's TaskWork, not in ChunkWork, so ChunkSparkColour and
// ChunkSparkFrame can read the same bytes from outside.
uint8_t& SparkColour(TaskWork* tw) { return tw->spareByteB; }
uint8_t& SparkFrame(TaskWork* tw) { return tw->subMode; }

void DrawWall(Task* task) {
    if (LogicPassesLeft != 0 || ArmWallModels.wall == nullptr) return;
    PushYawPlace(task->work);
    DrawObject(ArmWallModels.wall);
    kvPopMatrix1();
}

// The spark: the sheet's picture of its frame, tinted by its colour and
// queued 32 nearer the camera than the chunk.
void DrawSpark(TaskWork* tw) {
    static Sprite spark{};
    spark.texlist = stand_in::NoTextures();
    if (spark.frames == nullptr) spark.frames = stand_in::Frames(6, kChunkSparkFrames);
    static const ColorF kColours[8] = {{1, 1, 1, 0.6f}, {1, 1, 0.8f, 0.4f}, {1, 1, 0.6f, 0.2f}, {1, 0.8f, 0.8f, 0.2f},
                                       {1, 1, 1, 0.2f}, {1, 0.6f, 0.6f, 1},    {1, 0.8f, 1, 0.4f},    {1, 1, 0.8f, 1}};
    kvSetMaterialColor(&kColours[SparkColour(tw) & 7]);
    Vec3 camera{};
    GetCameraPosition(&camera);
    Vec3 to{camera.x - tw->position.x, camera.y - tw->position.y, camera.z - tw->position.z};
    const float len = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
    // The share of the way to the camera that makes 32 units: at a distance of 320 it is 0.1.
    // Within 32 units it is 0, which keeps the spark from passing the camera and avoids dividing
    // by zero.
    const float k = len > kSparkNearer ? kSparkNearer / len : 0.0f;
    const Vec3 at{tw->position.x + to.x * k, tw->position.y + to.y * k, tw->position.z + to.z * k};
    LateDrawWorldSprite(&spark, SpriteAtWorld{at}, SparkFrame(tw), kSparkAttributes, 0);
}

void DrawChunk(Task* task) {
    TaskWork* tw = task->work;
    ChunkWork* c = ChunkOf(task);
    if (LogicPassesLeft != 0 || c->node == nullptr || c->node->model == nullptr) return;
    PushYawPlace(tw);
    // Turned after the yaw, so the chunk spins in the wall's plane whichever way the wall faces.
    kvRotateZ(nullptr, tw->rotation.z);
    DrawModelCulled(static_cast<Model*>(c->node->model), 1.0f);
    kvPopMatrix1();
}

void LaunchChunk(const TaskWork* ww, ObjectNode* node, int n) {
    Task* t = CreateTask(kChunkWork, kChunkList, ArmWallChunkMain);
    if (t == nullptr) return;
    TaskWork* tw = t->work;
    tw->position = RobotShutterPoint(ww, node->position);
    tw->rotation.y = ww->rotation.y;
    const Vec3 p = node->position;
    const float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    // The sideways share of the chunk's place in the wall, so the outer columns fly apart and the
    // middle one goes straight out. At (-33, -25, 0) the length is about 41.4 and ux about -0.8,
    // giving a side speed between -0.8 and -2.4.
    const float ux = len > 0.0f ? p.x / len : 0.0f;
    ChunkWork* c = ChunkOf(t);
    c->velocity = TurnedByObjectYaw(ww->rotation.y, {(1.0f + 2.0f * Random01()) * ux, 2.0f * (Random01() - 0.5f),
                                                     3.0f + 6.0f * Random01()});
    // Between -256 and -1024 units a pass, with 65536 to the turn: a full turn takes from 256 down
    // to 64 passes.
    c->spin = -256 - static_cast<int32_t>(768.0f * Random01());
    c->node = node;
    SparkColour(tw) = static_cast<uint8_t>(n & 7);
    // The mask keeps the picture within 0 to 7 even if the random number reaches 1.
    SparkFrame(tw) = static_cast<uint8_t>(Random01() * kChunkSparkFrames) & 7;
    t->display = DrawChunk;
}

// Forty puffs out of the wall's face from its middle, slowing 1% a pass,
// fading out after about sixty passes.
void BlowSmoke(const TaskWork* ww) {
    // The settings shared by the puffs are made once, on the first break; the loop rewrites only
    // what differs or moves.
    static FactoryPuffDesc smoke = [] {
        FactoryPuffDesc d = kShardSpriteDefaults;
        d.drag = 0.01f;
        d.rise = 0.0f;
        d.frameStep = 0.1f; // eight frames over eighty passes
        return d;
    }();
    const Vec3 centre = RobotShutterPoint(ww, kWallBox.centre);
    for (int i = 0; i < kArmWallSmoke; ++i) {
        smoke.position = centre;
        smoke.velocity = TurnedByObjectYaw(ww->rotation.y, {(Random01() - 0.5f) * 3.0f, (Random01() - 0.5f) * 3.0f,
                                                            4.0f + 6.0f * Random01()});
        smoke.growth = 0.2f + 0.2f * Random01();
        smoke.size = 4.0f;
        SpawnFactoryPuff(&smoke);
    }
}

void BreakWall(const TaskWork* ww) {
    int n = 0;
    // The running number gives the chunks different spark colours. With no chunk models the loop
    // does nothing and only the smoke appears.
    for (ObjectNode* node = ArmWallModels.chunks; node != nullptr; node = node->sibling) LaunchChunk(ww, node, n++);
    BlowSmoke(ww);
}

} // namespace

int32_t ChunkSparkColour(const TaskWork* chunk) { return chunk->spareByteB; }
int32_t ChunkSparkFrame(const TaskWork* chunk) { return chunk->subMode; }

void ArmWallChunkMain(Task* task) {
    TaskWork* tw = task->work;
    ChunkWork* c = ChunkOf(task);
    if (c->counting) {
        // Counting from 0, the counter reaches 201 on pass 202, so pass 203 destroys the chunk.
        if (c->counter > kChunkLife) {
            DestroyTask(task);
            return;
        }
        ++c->counter;
    }
    c->counting = true;
    // Only x and z are damped; y just gains downward speed. A chunk leaving at 9 along z moves
    // 8.55 on its first pass and approaches 171 in all.
    c->velocity = {c->velocity.x * kChunkKeep, c->velocity.y - kChunkFall, c->velocity.z * kChunkKeep};
    tw->position = {tw->position.x + c->velocity.x, tw->position.y + c->velocity.y, tw->position.z + c->velocity.z};
    // The mask wraps the negative spin within one turn: 0 - 300 becomes 65236.
    tw->rotation.z = (tw->rotation.z + c->spin) & 0xFFFF;
    DrawChunk(task);
    // True when bits 0 and 3 are both set, so at 9, 11, 13 and 15 of every 16 counts. The picture
    // advances on those passes even when drawing is skipped.
    if ((c->counter & 9) == 9) {
        SparkFrame(tw) = static_cast<uint8_t>((SparkFrame(tw) + 1) & 7);
        if (LogicPassesLeft == 0) DrawSpark(tw);
    }
}

void ArmWallMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kWallSetUp:
        InitCollision(task, &kWallBox, 1, kWallCollisionKind);
        if (tw->collision != nullptr) tw->collision->radius = kWallCollisionRadius;
        task->display = DrawWall;
        tw->mode = kWallStanding;
        break;
    case kWallStanding:
        // Returning here leaves the wall undrawn and its box unregistered on the very pass the
        // chunks are launched. The next pass finds kWallBroken and ends the object in the default
        // case.
        if ((tw->flags & kWorkHit) != 0) {
            BreakWall(tw);
            tw->mode = kWallBroken;
            return;
        }
        break;
    default:
        KillObjectAndForget(task);
        return;
    }
    DrawWall(task);
    RegisterCollision(tw);
}

// Stand-ins: a grey steel panel 100 square hanging below its place, and six
// chunks of it, three across and two down, in two greys.
void BuildArmWallModels() {
    using stand_in::Extent;
    ArmWallModels.wall = stand_in::BoxNode(Extent{{0.0f, -50.0f, 0.0f}, {50.0f, 50.0f, 5.0f}}, 0xFF707880);
    ObjectNode* last = nullptr;
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col) {
            ObjectNode* chunk = stand_in::BoxNode(Extent{{0.0f, 0.0f, 0.0f}, {16.0f, 24.0f, 5.0f}},
                                                  (row + col) % 2 == 0 ? 0xFF707880 : 0xFF586068);
            // Centres at x -33, 0 and 33 and y -25 and -75. With half sizes 16 and 24 the chunks
            // span x -49 to 49 and y -1 to -99, just inside the panel. LaunchChunk uses these
            // places for both start and direction.
            chunk->position = {-33.0f + 33.0f * static_cast<float>(col), -25.0f - 50.0f * static_cast<float>(row), 0.0f};
            if (last == nullptr)
                ArmWallModels.chunks = chunk;
            else
                last->sibling = chunk;
            last = chunk;
        }
}
