/*
 * Breaks up the act-1 deck behind the player and gives the land back afterwards.
 * PrepareDeckCollapse has to run first, because it saves the land's values that
 * RestoreCollapseLand later puts back. DeckCollapseTask then makes a child for each marked land
 * entry it can, waits for player 0 to pass the breaking point, holds for a delay and moves the
 * front. The pieces follow their parent's mode and the front's position, while other objects ask
 * CollapseFrontReached. Ending the task restores the land and destroys the pieces.
 */
#include "stages/aerolune/collapse.h"

#include <string>
#include <vector>

#include "core/bind/land_records.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "host/trace.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/kv/texture_manager.h"
#include "player/land/land_table.h"
#include "player/player_slots.h"
#include "stages/aerolune/aerolune.h"

// At the idle value the front lies far below ordinary coordinates, so nothing on the deck counts
// as reached.
float CollapseFrontX = kCollapseFrontIdle, CollapseFrontY = kCollapseFrontIdle;
LandTable* CollapseLandTable = nullptr;

namespace {

enum CollapseMode : int8_t { kWaiting = 1, kBreaking = 2, kSweeping = 4 };
enum PieceMode : int8_t { kPieceSetUp = 0, kPieceWhole = 1, kPieceArmed = 2, kPieceDelay = 3, kPieceFalling = 4 };

constexpr float kFrontStep = 4.0f;
constexpr int32_t kBreakDelay = 120;
constexpr uint32_t kPieceNodeFlags = kNodeNoTransform | kNodeNoChildren; // 0x17

// What a piece keeps beside its TaskWork (position = the entry's centre,
// the scale slot = its fall offset, rotation z = its tumble).
struct CollapsePiece {
    LandEntry* entry;
    ObjectNode* node;
    uint32_t nodeFlags; // as the land had them, put back at the level's end
};
// The piece is stored inside the motion work's bytes, so it must fit there.
static_assert(sizeof(CollapsePiece) <= MotionWork::kBytes);

// The land's own values before the collapse changed them.
struct SavedLand {
    // Null means that nothing is saved.
    LandTable* table = nullptr;
    std::vector<uint32_t> groupBits;
    std::vector<uint32_t> nodeFlags;
    uint32_t groupMask = 0;
};
SavedLand saved;

// Without a table the count is 0 and the result null, so loops over the entries do nothing.
LandEntry* Entries(int& count) {
    count = CollapseLandTable != nullptr ? CollapseLandTable->entryCount : 0;
    return CollapseLandTable != nullptr ? CollapseLandTable->entries : nullptr;
}

void SaveLand() {
    int count = 0;
    LandEntry* e = Entries(count);
    // A second save of the same table would record values the collapse has already changed, so the
    // first one stands until it is restored.
    if (e == nullptr || saved.table == CollapseLandTable) return;
    saved.table = CollapseLandTable;
    saved.groupBits.resize(static_cast<size_t>(count));
    saved.nodeFlags.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        saved.groupBits[static_cast<size_t>(i)] = e[i].groupBits;
        saved.nodeFlags[static_cast<size_t>(i)] = e[i].object != nullptr ? e[i].object->flags : 0;
    }
    saved.groupMask = LandGroupMask;
}

CollapsePiece* PieceOf(Task* task) { return task->motionWork->As<CollapsePiece>(); }

void EndCollapse(Task* task) {
    RestoreCollapseLand();
    DestroyChildTasks(task);
}

} // namespace

void PrepareDeckCollapse() {
    // Must come before the loop, or the added bit would be saved as the land's own.
    SaveLand();
    int count = 0;
    LandEntry* e = Entries(count);
    for (int i = 0; i < count; ++i)
        if (e[i].groupBits & kCollapseHiddenGroup) e[i].groupBits |= 1u;
    CollapseFrontX = CollapseFrontY = kCollapseFrontIdle;
}

// Takes back the bit PrepareDeckCollapse added, so an entry with group bits 0x4 goes to 0x5 and
// back to 0x4. Clearing 2 in the mask stops the land from drawing the pieces, which from then on
// draw themselves.
void HideCollapseGroup() {
    int count = 0;
    LandEntry* e = Entries(count);
    for (int i = 0; i < count; ++i)
        if (e[i].groupBits & kCollapseHiddenGroup) e[i].groupBits &= ~1u;
    LandGroupMask &= ~2u;
}

void RestoreCollapseLand() {
    if (saved.table == nullptr) return;
    LandTable* t = saved.table;
    // Bounded by the saved count as well as the table's, in case the two differ.
    for (int i = 0; i < t->entryCount && static_cast<size_t>(i) < saved.groupBits.size(); ++i) {
        t->entries[i].groupBits = saved.groupBits[static_cast<size_t>(i)];
        if (t->entries[i].object != nullptr) t->entries[i].object->flags = saved.nodeFlags[static_cast<size_t>(i)];
    }
    LandGroupMask = saved.groupMask;
    // Emptying the record makes a second call do nothing and lets the next PrepareDeckCollapse
    // save again.
    saved = SavedLand{};
}

// Both coordinates must be behind the front. It sweeps from (-1000, -100) by 4 a pass on each
// axis, so a point at (0, 0) is reached after 250 passes: y is met after 25, x after 250.
int32_t CollapseFrontReached(float x, float y, float z) {
    if (CurrentAct != 1 || z < 0.0f) return 0;
    return x <= CollapseFrontX && y <= CollapseFrontY ? 1 : 0;
}

void DeckCollapseTask(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case 0:
        tw->mode = kWaiting;
        // The children end with the task; the land is given back whole.
        task->destructor = EndCollapse;
        CreateCollapsePieces(task);
        LandGroupMask = 2;
        break;
    case kWaiting: {
        const TaskWork* p = PlayerTaskWorks[0];
        if (p != nullptr && p->position.z < 0.0f && p->position.y > 100.0f) {
            HideCollapseGroup();
            tw->mode = kBreaking;
            // The front is already in place during the delay, so objects at or behind it count as
            // reached at once. Pieces hold until the sweep starts.
            CollapseFrontX = -1000.0f;
            CollapseFrontY = -100.0f;
            tw->workIntA = kBreakDelay;
            DeckScheduleTimer = 360;
            host::trace::event("stage", "aerolune deck breaks behind " + std::to_string(p->position.x) + " " +
                                            std::to_string(p->position.z));
        }
        break;
    }
    case kBreaking:
        // The old value is tested, so a count of 120 lasts 121 passes.
        if (tw->workIntA-- == 0) tw->mode = kSweeping;
        break;
    case kSweeping:
        CollapseFrontX += kFrontStep;
        CollapseFrontY += kFrontStep;
        break;
    default: break;
    }
    // Run after the mode step, so the pieces see the mode set in this same pass.
    RunChildTasks(task);
}

void CreateCollapsePieces(Task* task) {
    int count = 0;
    LandEntry* e = Entries(count);
    for (int i = 0; i < count; ++i) {
        if ((e[i].groupBits & kCollapsePieceGroup) == 0 || e[i].object == nullptr) continue;
        Task* piece = CreateChildTask(kTaskWork | kTaskMotionWork, CollapsePieceMain, task);
        if (piece == nullptr || piece->motionWork == nullptr) continue;
        // The index only labels the trace and is cut to a byte: entry 260 would show as 4.
        piece->work->subMode = static_cast<uint8_t>(i);
        *PieceOf(piece) = {&e[i], e[i].object, e[i].object->flags};
    }
}

void CollapsePieceMain(Task* task) {
    TaskWork* tw = task->work;
    CollapsePiece* piece = PieceOf(task);
    const int8_t parentMode = task->parent != nullptr ? task->parent->work->mode : 0;
    switch (tw->mode) {
    case kPieceSetUp:
        task->display = DrawCollapsePiece;
        tw->position = {piece->entry->x, piece->entry->y, piece->entry->z};
        // This is the land's own node, not a copy, so the flags stay changed until
        // RestoreCollapseLand. DrawCollapsePiece supplies the placing itself.
        piece->node->flags = kPieceNodeFlags;
        tw->mode = kPieceWhole;
        break;
    case kPieceWhole:
        if (parentMode == kBreaking) tw->mode = kPieceArmed;
        break;
    case kPieceArmed:
        if (parentMode == kSweeping && CollapseFrontReached(tw->position.x, tw->position.y, tw->position.z)) {
            tw->mode = kPieceDelay;
            // Spreads the falls out so that neighbours do not drop together: a draw of 0.5 gives
            // 61, which lasts 62 passes.
            tw->workIntA = static_cast<int32_t>(Random01() * 120.0f + 1.0f);
        }
        break;
    case kPieceDelay:
        if (tw->workIntA-- == 0) {
            tw->mode = kPieceFalling;
            host::trace::event("stage", "aerolune deck piece " + std::to_string(tw->subMode) + " falls at " +
                                            std::to_string(tw->position.x) + " " + std::to_string(tw->position.z));
        }
        break;
    case kPieceFalling:
        // A steady fall with no end of its own: 100 passes add 50 along x and take 90 off y. It
        // goes on until the parent destroys the piece.
        tw->rotation.z += 0x14;
        tw->scale.y -= 0.9f;
        tw->scale.x += 0.5f;
        break;
    default: break;
    }
    // Drawn from its pass, as every running object is: from the break on
    // the land no longer draws the piece.
    DrawCollapsePiece(task);
}

void DrawCollapsePiece(Task* task) {
    TaskWork* tw = task->work;
    if (LogicPassesLeft != 0 || tw->mode < kPieceArmed || tw->mode > kPieceFalling) return;
    // Tested at the piece's centre without the fall offset, and before the matrix push, so an
    // early return leaves the stack balanced.
    if (!CheckObjectVisible(&tw->position, 1000.0f)) return;
    const CollapsePiece* piece = PieceOf(task);
    const Model* model = static_cast<const Model*>(piece->node->model);
    if (CollapseLandTable != nullptr && CollapseLandTable->texlist != nullptr) SetTexlist(CollapseLandTable->texlist);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x + tw->scale.x, tw->position.y + tw->scale.y, tw->position.z + tw->scale.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    // Applied to the vertices before the turns, this puts the model's centre at the origin, so the
    // piece tumbles about its middle.
    if (model != nullptr) kvTranslate(nullptr, -model->center.x, -model->center.y, -model->center.z);
    DrawObjectCulled(piece->node, 1.0f);
    kvPopMatrix1();
}
