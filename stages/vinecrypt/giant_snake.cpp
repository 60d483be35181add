/*
 * Swims a long snake, made of many child tasks, round a closed curve. The parent task first builds
 * the curve, then creates the pieces on its next run, and from then on follows the water level and
 * runs the pieces while player 0 is near. Each piece steps along the shared curve by its own
 * counter, starting at a different point, so together they form the body. A touched piece marks
 * the head as ridden and passes on its motion through globals that the parent resets after the
 * pieces have run.
 */
#include "stages/vinecrypt/giant_snake.h"

#include <array>
#include <cmath>
#include <string>

#include "characters/torvy/partner.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "core/work.h"
#include "host/trace.h"
#include "objects/spline_path.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/land/land_math.h"
#include "player/player_slots.h"

// One curve shared by all pieces. Only the first scale.z entries of the parent's work are filled,
// so readers must check against that count.
PathPoint SnakeCurve[kSnakeCurveCapacity];
// The height step taken on the last pass that had a water level: up, down or 0.
float SnakeSpeedY = 0.0f;
// Set once a touched piece has handed its motion to the head, so that later pieces in the same
// pass don't overwrite it.
static int32_t SnakeRideCopied = 0;
// Set by the first touched piece of a pass, to stop the untouched pieces after it from clearing
// the ridden flag.
static uint8_t SnakeRideHit = 0;
SnakeModels Snake{};

namespace {

constexpr int32_t kSnakeCurveKind = 1; // uniform B-spline
constexpr uint16_t kPieceTasks = kTaskWork | kTaskExtWork;
constexpr float kPieceSpacing = 0.75f, kTailEndOffset = 33.0f;
constexpr float kCounterBase = 39.0f, kCounterPerOffset = 12.5f;
constexpr uint16_t kPieceCountWrap = 30;
// Whether player 0 was near enough on the last pass for the pieces to swim
// (the trace notes when they start).
bool swimming = false;

// The centre height is only a starting value; SnakePieceMain rewrites it on each pass from the
// snake's height.
constexpr CollisionEntry Sphere(float radius, float z) {
    return {0, kShapeSphere, 0xF0, 0, 0, {-15.0f, kSnakeCollisionRise, z}, radius, 0, 0, 0, {0, 0, 0}};
}
constexpr CollisionEntry kBodySphere = Sphere(35.0f, 0.0f), kHeadSphere = Sphere(40.0f, 20.0f),
                         kTailEndSphere = Sphere(60.0f, 20.0f);

// The piece records: the head, 39 body pieces alternating A and B, then the
// tail's pieces, each 0.75 higher in the table than the last (the offset
// sets how far behind the head it starts); the tail's end at 33.
std::array<ChildTaskEntry, kSnakePieceCount + 1> BuildPieceTable() {
    std::array<ChildTaskEntry, kSnakePieceCount + 1> t{};
    for (int i = 0; i < kSnakePieceCount; ++i) {
        const float y = i == kSnakePieceCount - 1 ? kTailEndOffset : kPieceSpacing * static_cast<float>(i);
        // The kind travels in the record's flags value; SnakePieceMain moves it to spareByteB.
        t[i] = {SnakePieceMain, kPieceTasks, SnakePieceKindOf(i), {0, 0, 0}, {0.0f, y, 0.0f}, i == 0 ? 1u : 0u};
    }
    // The null routine ends the list.
    t[kSnakePieceCount] = {nullptr, 0, 0, {0, 0, 0}, {0, 0, 0}, 0};
    return t;
}
const std::array<ChildTaskEntry, kSnakePieceCount + 1> SnakePieceTable = BuildPieceTable();

bool OwnAct(const TaskWork* tw) { return GetLevelAct() == (tw->workWordA & 0xFFFF); }

TaskWork* SnakeOf(const Task* piece) { return piece->parent != nullptr ? piece->parent->work : nullptr; }
// Null until the head's own set-up run has stored its task in the snake's objectPtr.
Task* HeadOf(const Task* piece) {
    const TaskWork* s = SnakeOf(piece);
    return s != nullptr ? static_cast<Task*>(s->objectPtr) : nullptr;
}
float& Counter(TaskWork* tw) { return tw->scale.z; }
// On a piece workPtrB is the head's land node; on the snake's own work the same field is the
// course.
ObjectNode* HeadNode(TaskWork* tw) { return static_cast<ObjectNode*>(tw->workPtrB); }

const CollisionEntry* CollisionOf(uint8_t kind) {
    switch (kind) {
    case kSnakeHead: return &kHeadSphere;
    case kSnakeBodyB:
    case kSnakeTail5:
    case kSnakeTail6: return &kBodySphere;
    case kSnakeTailEnd: return &kTailEndSphere;
    // These kinds get no collision at all, so SnakePieceMain must test the collision pointer
    // before using it.
    default: return nullptr;
    }
}

Model* ModelOf(uint8_t kind) {
    switch (kind) {
    case kSnakeHead: return Snake.headTree != nullptr ? static_cast<Model*>(Snake.headTree->model) : nullptr;
    case kSnakeBodyB: return Snake.bodyB;
    case kSnakeTailEnd: return Snake.tail[0];
    case kSnakeTail5: return Snake.tail[1];
    case kSnakeTail6: return Snake.tail[2];
    // Body A also stands in for the slim and thin kinds, which DrawSnakePiece narrows by scaling.
    default: return Snake.bodyA;
    }
}

bool Rides(uint8_t kind) {
    // kSnakeTail6 has a sphere but is not listed, so touching it doesn't mark the head as ridden.
    return kind == kSnakeHead || kind == kSnakeBodyB || kind == kSnakeTailEnd || kind == kSnakeTail5;
}

int32_t Yaw(const PathPoint& from, const PathPoint& to) {
    // Measured from the z axis towards x: a step along z alone gives 0, a step along x alone a
    // quarter turn.
    return land::RadiansToAngle(std::atan2(to.x - from.x, to.z - from.z));
}

void MakeHeadLand(Task* task) {
    TaskWork* tw = task->work;
    if (Snake.headTree == nullptr) return;
    ObjectNode* node = AllocDynamicObject();
    if (node == nullptr) return;
    node->flags = Snake.headTree->flags;
    node->model = Snake.headTree->model;
    node->position = kSnakeHeadNode;
    node->rotation[0] = node->rotation[1] = node->rotation[2] = 0;
    node->scale = {1.0f, 1.0f, 1.0f};
    // The copy is cut off from the tree, so that only the head's own model becomes land and not
    // its children.
    node->child = node->sibling = nullptr;
    tw->workPtrB = node;
    RegisterDynamicCollision(kSnakeHeadLandFlags, task, node);
}

// A touched piece marks the head ridden and, first of the pass, hands it
// its motion; every piece but the head forgets its own motion afterwards.
void Ride(Task* task) {
    TaskWork* tw = task->work;
    Task* head = HeadOf(task);
    CollisionInfo* c = tw->collision;
    if (head == nullptr) return;
    if (c != nullptr && (c->flags & kCollisionHit)) {
        // Cleared once used, so one touch counts for one pass.
        c->flags &= static_cast<uint16_t>(~kCollisionHit);
        head->work->flags |= kSnakeRidden;
        SnakeRideHit = 1;
        if (SnakeRideCopied == 0 && task->extWork != nullptr && head->extWork != nullptr) {
            head->extWork->Carry(0) = task->extWork->Carry(0);
            SnakeRideCopied = 1;
        }
    } else if (SnakeRideHit != 1) {
        head->work->flags &= static_cast<uint16_t>(~kSnakeRidden);
    }
}

} // namespace

uint8_t SnakePieceKindOf(int record) {
    if (record == 0) return kSnakeHead;
    if (record <= 39) return record % 2 == 1 ? kSnakeBodyA : kSnakeBodyB;
    switch (record) {
    case 40: return kSnakeTail5;
    case 41: return kSnakeBodySlim;
    case 42: return kSnakeTail6;
    default: return kSnakeTailEnd;
    }
}

// ---- the snake ----

void GiantSnakeMain(Task* task) {
    TaskWork* tw = task->work;
    // Tested on each run, so the snake also goes when the act changes under it.
    if (!OwnAct(tw)) {
        FreeTask(task);
        return;
    }
    switch (tw->mode) {
    case 0: {
        task->destructor = ReleaseGiantSnake;
        swimming = false;
        tw->position.x = 0.0f;
        tw->scale.y = 0.0f;
        const auto* course = static_cast<const PathData*>(tw->workPtrB);
        int32_t count = 0;
        if (course != nullptr && course->points != nullptr) {
            const SplineRequest request{course->points, course->pointCount, "SSFFFF", kSnakeStep,
                                        SnakeCurve,     kSnakeCurveCapacity, kSnakeCurveKind};
            count = GenerateSplinePath(&request);
        }
        // Pieces head from a point two ahead: a curve of fewer points has
        // no course to swim.
        if (count < 3) {
            FreeTask(task);
            return;
        }
        // Kept as a float in scale.z, where MoveSnakePiece reads the count. The first point's
        // height goes to scale.x as the base for the water test below.
        tw->scale.z = static_cast<float>(count);
        tw->scale.x = SnakeCurve[0].y;
        tw->mode = 1;
        break;
    }
    case 1:
        // The pieces come one run after the curve, because their set-up reads its first point.
        CreateTasksFromObjectList(SnakePieceTable.data(), task);
        tw->mode = 2;
        PlaySoundVolume(kSnakeSound, task, 1, 0);
        SetSoundVolumeByOwner(task, kSnakeSoundVolume);
        break;
    default: {
        // A level of 0 leaves the height alone. Otherwise the snake moves by one fixed step a pass
        // until it is within the slack, where it holds still. This comes before the pieces run, so
        // they use the new height in the same pass.
        if (WaterSurfaceLevel != 0.0f) {
            const float d = WaterSurfaceLevel - (tw->scale.x + tw->position.y);
            if (d > kSnakeWaterSlack) {
                SnakeSpeedY = kSnakeRise;
                tw->position.y += kSnakeRise;
            } else if (d < -kSnakeWaterSlack) {
                SnakeSpeedY = -kSnakeRise;
                tw->position.y -= kSnakeRise;
            } else {
                SnakeSpeedY = 0.0f;
            }
        }
        const TaskWork* player = PlayerTaskWorks[0];
        if (player != nullptr && DistanceSquared3(&player->position, &kSnakeCentre) <
                                     kSnakeWakeDistance * kSnakeWakeDistance) {
            if (!swimming) {
                swimming = true;
                host::trace::event("stage", "giant snake swims: player at " + std::to_string(player->position.x) +
                                                " " + std::to_string(player->position.y) + " " +
                                                std::to_string(player->position.z));
            }
            RunChildTasks(task);
            SnakeRideCopied = 0;
        } else {
            swimming = false;
            // Still, far from the player, but seen: the pieces draw where
            // they stopped.
            for (Task* piece = task->firstChild; piece != nullptr; piece = piece->next)
                if (piece->display != nullptr) piece->display(piece);
        }
        // Reset on both paths, once the pieces are done, so the next pass starts with no hit.
        SnakeRideHit = 0;
        break;
    }
    }
}

void ReleaseGiantSnake(Task* task) {
    StopSoundByOwner(task);
    // Destroying the pieces also runs the head's destructor, which gives back its land node.
    DestroyChildTasks(task);
}

// ---- the pieces ----

void SnakePieceMain(Task* task) {
    TaskWork* tw = task->work;
    TaskWork* snake = SnakeOf(task);
    if (snake == nullptr) return;
    if (tw->mode == 0) {
        task->display = DrawSnakePiece;
        task->destructor = ReleaseSnakePiece;
        // The kind is taken out of flags first, because the head's flags later carry kSnakeRidden.
        tw->spareByteB = static_cast<uint8_t>(tw->flags);
        // The table's height offset sets how far behind the head it starts.
        const float offset = tw->position.y - snake->position.y;
        // The head, at offset 0, starts at 487.5 and the next piece, at 0.75, at 478.125:
        // neighbours lie 9.375 points apart. The tail's end, at 33, starts at 75.
        Counter(tw) = (kCounterBase - offset) * kCounterPerOffset;
        const bool head = tw->spareByteB == kSnakeHead && tw->objectWord != 0;
        if (head) snake->objectPtr = task;
        tw->mode = 2;
        // The height offset has done its work by now, so the real position replaces it.
        tw->position = {SnakeCurve[0].x, SnakeCurve[0].y, SnakeCurve[0].z};
        if (head) MakeHeadLand(task);
        if (const CollisionEntry* shape = CollisionOf(tw->spareByteB)) {
            InitCollision(task, shape, 1, 4);
            if (tw->collision != nullptr) SetCollisionRadius(tw->collision, kSnakeCollisionRadius);
        }
        return;
    }
    // Moving comes first, so that Ride hands the head this pass's motion and not the last one's.
    MoveSnakePiece(task, Counter(tw));
    const uint8_t kind = tw->spareByteB;
    if (kind == kSnakeHead) {
        if (ObjectNode* node = HeadNode(tw)) node->position.y = snake->position.y + kSnakeHeadNode.y;
    }
    if (tw->collision != nullptr && tw->collision->entries != nullptr) {
        // The piece's position holds only the curve's height; the snake's own height is added here
        // for the collision and in DrawSnakePiece for the picture.
        tw->collision->entries[0].centre.y = snake->position.y + kSnakeCollisionRise;
    }
    // Last pass's touches are read before the registration clears them.
    if (Rides(kind)) Ride(task);
    // Must come after Ride, which copies from this record. The head keeps its own.
    if (kind != kSnakeHead && task->extWork != nullptr) task->extWork->Carry(0) = PlayerCarryRecord{};
    if (kind != kSnakeBodyA && tw->collision != nullptr) RegisterCollision(tw);
    ++tw->spareWord;
    DrawSnakePiece(task);
}

void MoveSnakePiece(Task* piece, float counter) {
    TaskWork* tw = piece->work;
    const TaskWork* snake = SnakeOf(piece);
    const int32_t count = snake != nullptr ? static_cast<int32_t>(snake->scale.z) : 0;
    // Keeps the look-ahead below inside the filled part of the curve; a missing parent counts as 0
    // and stops here too.
    if (count < 3) return;
    int32_t i = static_cast<int32_t>(counter);
    // A counter at or past the end takes the first point.
    if (i >= count || i < 0) i = 0;
    const PathPoint& target = counter >= static_cast<float>(count) ? SnakeCurve[0] : SnakeCurve[i];
    // The full step to the target point, used both to move the piece and as the displacement a
    // rider is carried by.
    const Vec3 change{target.x - tw->position.x, target.y - tw->position.y, target.z - tw->position.z};
    PlayerCarryRecord motion{};
    const int32_t oldX = tw->rotation.x, oldZ = tw->rotation.z, oldYaw = tw->rotation.y;
    tw->rotation.x = SnakeCurve[i].angleX;
    tw->rotation.z = SnakeCurve[i].angleZ;
    motion.rotationStep[0] = AngleDiff(oldX, tw->rotation.x);
    motion.rotationStep[2] = AngleDiff(oldZ, tw->rotation.z);
    Counter(tw) = counter + 1.0f;
    // Heading: toward the point two ahead, round the curve's closing.
    if (i + 2 < count) {
        tw->rotation.y = Yaw(SnakeCurve[i], SnakeCurve[i + 2]);
    } else if (i + 2 == count) {
        tw->rotation.y = Yaw(SnakeCurve[i + 1], SnakeCurve[0]);
    } else {
        Counter(tw) = 0.0f;
        tw->rotation.y = Yaw(SnakeCurve[i], SnakeCurve[1]);
    }
    motion.rotationStep[1] = -AngleDiff(oldYaw, tw->rotation.y);
    tw->position = {tw->position.x + change.x, tw->position.y + change.y, tw->position.z + change.z};
    motion.displacement = change;
    if (piece->extWork != nullptr) piece->extWork->Carry(0) = motion;
}

void DrawSnakePiece(Task* task) {
    TaskWork* tw = task->work;
    // The wrap stands before the early return, so the count stays bounded on passes that draw
    // nothing.
    if (tw->spareWord >= kPieceCountWrap) tw->spareWord = 0;
    if (LogicPassesLeft > 0) return;
    const TaskWork* snake = SnakeOf(task);
    Model* model = ModelOf(tw->spareByteB);
    if (snake == nullptr || model == nullptr) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, snake->position.y + tw->position.y, tw->position.z);
    kvRotateZ(nullptr, tw->rotation.z);
    kvRotateX(nullptr, tw->rotation.x);
    kvRotateY(nullptr, tw->rotation.y);
    if (tw->spareByteB == kSnakeBodySlim) kvScale(nullptr, 0.7f, 1.0f, 1.0f);
    if (tw->spareByteB == kSnakeBodyThin) kvScale(nullptr, 0.5f, 0.8f, 1.0f);
    DrawModel(model);
    kvPopMatrix1();
}

void ReleaseSnakePiece(Task* task) {
    TaskWork* tw = task->work;
    // Only the head owns a land node and resets the partner mode; the other pieces have nothing to
    // give back here.
    if (tw->spareByteB != kSnakeHead) return;
    if (ObjectNode* node = HeadNode(tw)) {
        // The node is unregistered before it is freed, so the land list doesn't keep a pointer to
        // it, and the cleared field prevents a second release.
        UnregisterDynamicCollision(task, node);
        FreeDynamicObject(node);
        tw->workPtrB = nullptr;
    }
    SetPartnerMode(0);
}
