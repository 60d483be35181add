/*
 * Runs small model pieces that rise, curl outward and shrink, one task per piece.
 * SpawnMurkoBitPiece fills a block from the emitter's record, hangs it on the task's workPtrB and
 * attaches the display and destructor. The exec ages and moves the piece, then draws it when no
 * logic pass is left in the frame; the destructor gives the block back.
 */
#include "objects/effects/murko_bits.h"

#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/task.h"
#include "core/work.h"
#include "platform/kv/matrix_stack.h"

ObjectNode* MurkoBitPieceObject = nullptr;

namespace {

constexpr int32_t kPieceTaskList = 4;
// LifeOf raises a zero or negative p1 to this, so the display never divides by zero.
constexpr int32_t kShortestLife = 1;

MurkoBitPiece* PieceOf(Task* t) { return static_cast<MurkoBitPiece*>(t->work->workPtrB); }

int32_t LifeOf(const MurkoBitPiece* p) { return p->first < kShortestLife ? kShortestLife : p->first; }

// A bit shrinks away over its life, tumbling by its spin and tilt.
void MurkoBitPieceDisplay(Task* t) {
    const MurkoBitPiece* p = PieceOf(t);
    if (p == nullptr || MurkoBitPieceObject == nullptr) return;
    // With a life of 5, ages 1 to 4 give scales of 0.8, 0.6, 0.4 and 0.2, and the fifth pass ends
    // the piece.
    const float left = 1.0f - static_cast<float>(p->age) / static_cast<float>(LifeOf(p));
    const Vec3& at = t->work->position;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, at.x, at.y, at.z);
    kvRotateY(nullptr, p->spin[0]);
    kvRotateX(nullptr, p->tilt[0]);
    kvRotateZ(nullptr, p->tilt[1]);
    kvScale(nullptr, left, left, left);
    DrawObject(MurkoBitPieceObject);
    kvPopMatrix1();
}

// A piece drifts outward along its spin for its life and ends.
void MurkoBitPieceExec(Task* t) {
    MurkoBitPiece* p = PieceOf(t);
    if (p == nullptr || ++p->age >= LifeOf(p)) {
        FreeTask(t);
        return;
    }
    p->spin[0] += p->angleStep;
    p->spin[1] -= p->angleStep;
    // The heading has just turned by angleStep, so the path curves; a sizeB of 1.3 moves the piece
    // 0.13 sideways and 0.065 up per pass.
    t->work->position.x += kvSin(p->spin[0]) * p->sizeB * 0.1f;
    t->work->position.z += kvCos(p->spin[0]) * p->sizeB * 0.1f;
    t->work->position.y += p->sizeB * 0.05f;
    if (LogicPassesLeft == 0) MurkoBitPieceDisplay(t);
}

void MurkoBitPieceDestructor(Task* t) {
    if (MurkoBitPiece* p = PieceOf(t)) {
        FreeMemory(p);
        t->work->workPtrB = nullptr;
    }
}

int32_t RandomAngle() { return static_cast<int32_t>(Random01() * 65536.0f); }

} // namespace

Task* SpawnMurkoBitPiece(const Vec3* position, const MurkoBitEmitterRecord* record) {
    if (position == nullptr || record == nullptr) return nullptr;
    Task* t = CreateTask(kTaskWork, kPieceTaskList, MurkoBitPieceExec);
    if (t == nullptr) return nullptr;
    auto* p = static_cast<MurkoBitPiece*>(AllocMemoryZero(1, sizeof(MurkoBitPiece)));
    // No block hangs on the task yet, so the task alone has to be released.
    if (p == nullptr) {
        FreeTask(t);
        return nullptr;
    }
    *p = {record->p1, record->sizeA, record->sizeB, record->angleStep, {record->p2, record->p3, record->p4, record->p5},
          {RandomAngle(), RandomAngle()}, {RandomAngle(), RandomAngle()}, 0};
    t->work->workPtrB = p;
    t->work->position = *position;
    t->display = MurkoBitPieceDisplay;
    t->destructor = MurkoBitPieceDestructor;
    return t;
}
