// The pieces a broken enemy throws: small generic chips and the enemy's own
// parts, each an independent task that falls, spins and frees itself.
#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "enemies/base/enemy_base.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/ground_query.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"

// Spawning gives each piece the enemy's position and rotation and a random velocity, and the first
// exec call only sets the piece up. Later calls count its life, move it and draw it, and the
// display callback goes through the same draw routine. Small chips share this one model and fall
// without testing the ground. Part pieces carry their own model and texture list, can bounce,
// leave smoke, and pass through a last mode before they are freed.
ObjectNode* EnemySmallPieceObject = nullptr;

namespace {

// TaskWork use of a piece: spareByteA the ground-check counter, the flags
// word the spin about z, spareWord the life counter, objectPtr the model,
// workWordA the spin about x and y, workPtrB the texture list, scale the
// velocity.
enum PieceMode : int8_t { kPieceSetUp = 0, kPieceFlying = 1, kPieceDone = 2 };
// The counter rises once a pass, so a chip moves 120 times and is freed on the pass after.
constexpr uint16_t kSmallPieceLife = 120;
// The flying mode raises the counter twice a pass, so 120 is reached after 60 passes.
constexpr uint16_t kPartPieceLife = 120;
constexpr uint16_t kPieceGone = 255;

ObjectNode* pieceModel(const TaskWork* tw) { return static_cast<ObjectNode*>(tw->objectPtr); }
// The flags word is unsigned, so the casts carry the sign through: a spin of -910 is stored as
// 64626 and read back as -910. A piece's flags therefore hold no flag bits.
int16_t zSpin(const TaskWork* tw) { return static_cast<int16_t>(tw->flags); }
void setZSpin(TaskWork* tw, int16_t spin) { tw->flags = static_cast<uint16_t>(spin); }

void rotateZXY(const TaskWork* tw) {
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
}

// Gravity is taken off before the move, so it already counts in the first step. The spin is fixed;
// 4096 about y is 22.5 degrees a pass.
void UpdateEnemySmallPieceMotion(TaskWork* tw) {
    tw->scale.y -= 0.09f;
    tw->rotation.x += 512;
    tw->rotation.y += 4096;
    tw->rotation.z += 1792;
    tw->position.x += tw->scale.x;
    tw->position.y += tw->scale.y;
    tw->position.z += tw->scale.z;
}

void DrawEnemySmallPiece(Task* task) {
    const TaskWork* tw = task->work;
    ObjectNode* model = pieceModel(tw);
    if (model == nullptr || !CheckObjectVisible(&tw->position, 10.0f)) return;
    SetLevelTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    rotateZXY(tw);
    // Together the two scales make the chip 0.3 wide and deep and 0.9 tall.
    kvScale(nullptr, 0.5f, 1.5f, 0.5f);
    kvScale(nullptr, 0.6f, 0.6f, 0.6f);
    DrawObject(model);
    kvPopMatrix1();
}

// Looks up the ground only once in 11 passes, since the query is the costly part. The counter
// climbs to 10 and the next pass tests and resets it.
void UpdateEnemyPieceMotion(TaskWork* tw) {
    tw->scale.y -= 0.06f;
    if (tw->spareByteA > 9) {
        tw->spareByteA = 0;
        // Looks from 4 above, so a piece that has just sunk into the floor still finds it. It
        // bounces only while falling and within 1 unit of the floor, keeping 0.8 of its speed.
        const float h = GetGroundHeightAt(tw->position.x, tw->position.y + 4.0f, tw->position.z, nullptr);
        if (tw->scale.y < 0.0f && std::fabs(tw->position.y - h) <= 1.0f) tw->scale.y *= -0.8f;
    } else {
        ++tw->spareByteA;
    }
    tw->position.x += tw->scale.x;
    tw->position.y += tw->scale.y;
    tw->position.z += tw->scale.z;
    tw->rotation.x += tw->workIntA;
    tw->rotation.y += tw->workIntA;
    tw->rotation.z += zSpin(tw);
}

void DrawEnemyPartPiece(Task* task) {
    const TaskWork* tw = task->work;
    ObjectNode* model = pieceModel(tw);
    if (model == nullptr || !CheckObjectVisible(&tw->position, 10.0f)) return;
    // The part's textures belong to the enemy's own list, so that list must be current before
    // drawing.
    DrawTexlist = static_cast<TexList*>(tw->workPtrB);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    rotateZXY(tw);
    // Spin about its own centre.
    if (const auto* m = static_cast<const Model*>(model->model)) kvTranslate(nullptr, -m->center.x, -m->center.y, -m->center.z);
    DrawObject(model);
    kvPopMatrix1();
}

// Leaves one puff where the piece is, with a random start frame and angle so that neighbouring
// puffs differ. Without a group or a free sprite the puff is skipped.
void SpawnPieceSmoke(const TaskWork* tw) {
    SpriteGroup* g = SpriteFxGroupEntries[kFxSpin].group;
    SpriteNode* n = g != nullptr ? AllocSprite(g, SpriteFxGrowUpdate) : nullptr;
    if (n == nullptr) return;
    n->position = tw->position;
    n->scale = 0.015f;
    SpriteFrameCounter(n) = Random01() * 6.0f;
    n->angle = static_cast<int32_t>(Random01() * 65536.0f);
    n->color = {1.0f, 1.0f, 1.0f, 1.0f};
}

} // namespace

// A task that cannot be made costs only that one chip. The mode is not written here, so set-up
// relies on new work starting in mode 0.
void SpawnEnemyPieces(TaskWork* tw, uint8_t count) {
    for (int i = 0; i < count; ++i) {
        Task* t = CreateTask(kTaskWork, 3, EnemySmallPieceExec);
        if (t == nullptr) continue;
        TaskWork* p = t->work;
        p->position = tw->position;
        p->rotation = tw->rotation;
        // Sideways speeds fall between -1.5 and 1.5 and the upward one between 0.1 and 3.1, so
        // every chip starts upward.
        const float vx = (Random01() - 0.5f) * 3.0f;
        const float vy = Random01() * 3.0f + 0.1f;
        const float vz = (Random01() - 0.5f) * 3.0f;
        p->scale = {vx, vy, vz};
        p->spareWord = 0;
    }
}

void EnemySmallPieceExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == kPieceSetUp) {
        // The model is taken here and not at the spawn; when it is null the chip still flies and
        // frees itself, only undrawn.
        tw->objectPtr = EnemySmallPieceObject;
        task->display = EnemySmallPieceDisplay;
        tw->mode = kPieceFlying;
        return;
    }
    if (tw->spareWord++ >= kSmallPieceLife) {
        tw->objectPtr = nullptr;
        tw->workPtrB = nullptr;
        FreeTask(task);
        return;
    }
    UpdateEnemySmallPieceMotion(tw);
    DrawEnemySmallPiece(task);
}

void EnemySmallPieceDisplay(Task* task) { DrawEnemySmallPiece(task); }

// The list of models must end with null. Pieces keep the model and texture list pointers without
// copying what they point to, so both must outlive them.
void SpawnEnemyPartPieces(TaskWork* tw, ObjectNode* const* models, TexList* texlist) {
    if (models == nullptr) return;
    for (int n = 0; models[n] != nullptr; ++n) {
        Task* t = CreateTask(kTaskWork, 2, EnemyPartPieceExec);
        if (t == nullptr) continue;
        TaskWork* p = t->work;
        p->position = tw->position;
        p->rotation = tw->rotation;
        const float vx = (Random01() - 0.5f) * 2.0f;
        const float vy = Random01() * 2.0f + 0.9f;
        const float vz = (Random01() - 0.5f) * 2.0f;
        p->scale = {vx, vy, vz};
        p->spareWord = 0;
        // Staggers the ground checks so the pieces do not all query on the same pass: piece 0
        // first tests on its 11th pass, piece 9 on its 2nd.
        p->spareByteA = static_cast<uint8_t>(n % 10);
        p->objectPtr = models[n];
        // Up to 10 degrees a pass either way, about 1820 units, which also fits the 16-bit z spin
        // below.
        p->workIntA = static_cast<int32_t>((0.5f - Random01()) * 20.0f * 65536.0f / 360.0f);
        setZSpin(p, static_cast<int16_t>((0.5f - Random01()) * 20.0f * 65536.0f / 360.0f));
        p->workPtrB = texlist;
    }
}

void EnemyPartPieceExec(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kPieceSetUp:
        task->display = EnemyPartPieceDisplay;
        task->destructor = EnemyPartPieceDestructor;
        tw->mode = kPieceFlying;
        break;
    case kPieceFlying:
        // The pass that ends the life still moves and draws the piece; the task is freed on the
        // next call, through the default case.
        if (tw->spareWord++ >= kPartPieceLife) {
            tw->spareWord = kPieceGone;
            tw->mode = kPieceDone;
        }
        UpdateEnemyPieceMotion(tw);
        DrawEnemyPartPiece(task);
        // At this point the counter reads 1, 3, 5, 7, 9, so a puff comes every third pass. The
        // final 255 also divides by 3 and gives a last one.
        if (tw->spareWord++ % 3 == 0) SpawnPieceSmoke(tw);
        break;
    default:
        FreeTask(task);
        break;
    }
}

void EnemyPartPieceDisplay(Task* task) { DrawEnemyPartPiece(task); }

// Drops the borrowed pointers without freeing what they point to, since the models and textures
// are not the piece's own.
void EnemyPartPieceDestructor(Task* task) {
    TaskWork* tw = task->work;
    if (tw == nullptr) return;
    tw->spareWord = kPieceGone;
    tw->objectPtr = nullptr;
    tw->workPtrB = nullptr;
}
