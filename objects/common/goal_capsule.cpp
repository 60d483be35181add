/*
 * Runs the goal capsule as two linked tasks, the capsule and a button that is its child. The
 * button looks for a landed player, writes the player's slot into the capsule's spare byte, sinks,
 * and then moves the capsule to its opening mode. The capsule answers by swapping its glass for a
 * block of loose triangles, counting down and clearing the stage. A separate submode tracks the
 * triangles, which outlast the countdown. The capsule runs its children before its own step, so a
 * press that completes is acted on in the same pass.
 */
#include "objects/common/goal_capsule.h"

#include <bit>

#include "core/draw/drawing.h"
#include "core/game_random.h"
#include "core/flow/game_state.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/load/texture_packs.h"
#include "core/frame.h"
#include "core/flow/stage.h"
#include "core/task.h"
#include "events/event_runtime.h"
#include "frontend/hud/hud.h"
#include "objects/common/object_helpers.h"
#include "objects/range_out.h"
#include "platform/kv/math.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_move_steps.h"
#include "player/player_slots.h"

ObjectNode* GoalCapsuleGlassModel;
ObjectNode* GoalCapsuleBaseModel;
ObjectNode* GoalCapsuleButtonModel;

namespace {

constexpr uint8_t kCapsuleKind = 4;
constexpr int32_t kButtonSound = 13;
constexpr int32_t kOpenSound = 769;

// Base, glass body, rim and top: the shapes players stand on and run into.
const CollisionEntry kCapsuleShapes[5] = {
    {0, kShapeUprightCylinder, 0x77, 0xE0, 0, {0, 2.5f, 0}, 16.0f, 2.5f, 0, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, 0x77, 0xE0, 0, {0, 13.0f, 0}, 13.0f, 8.5f, 0, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, 0x77, 0xE0, 0, {0, 22.5f, 0}, 14.0f, 1.5f, 0, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, 0x77, 0xE0, 0, {0, 25.0f, 0}, 10.0f, 1.0f, 0, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x00, 0xE0, kEntryGivesNoHits, {0, 13.0f, 0}, 18.0f, 0, 0, 0, {0, 0, 0}},
};
const CollisionEntry kButtonShape = {0, kShapeUprightCylinder, 0x77, 0xE0, 0, {0, 26.5f, 0}, 6.0f, 0.5f, 0, 0, {0, 0, 0}};

Task* CapsuleTask;
uint32_t CapsulePresent;

// The passes left before the stage clears, an integer kept in the first
// parameter's field.
int32_t Countdown(const TaskWork* tw) { return std::bit_cast<int32_t>(tw->scale.x); }
// The bits are stored, not the number: 60 passes do not read back as 60.0, so scale.x must be read
// through Countdown once the capsule has opened.
void SetCountdown(TaskWork* tw, int32_t passes) { tw->scale.x = std::bit_cast<float>(passes); }

// Three small creatures go free around the stand, a third of a turn apart.
void SpawnCapsuleCreatures(const TaskWork* tw) {
    for (int32_t a : {0, 21845, 43690}) {
        SpawnEnemyCreature(tw->position.x + kvSin(a) * 8.5f, tw->position.y + 1.5f, tw->position.z + kvCos(a) * 8.5f);
    }
}

void OpenGoalCapsule(Task* task) {
    TaskWork* tw = task->work;
    // Leaving the opening mode at once makes this step run a single time, so one block of pieces
    // is allocated.
    tw->mode = kCapsuleCounting;
    // The glass bursts into its own triangles.
    tw->objectPtr = BuildCapsulePieces(GoalCapsuleGlassModel);
    // The fade loses 1.0583333 a pass for 120 passes, so the glass is near half strength, at 128,
    // when the pieces are freed.
    tw->workFloatA = 255.0f;
    tw->subMode = 1;
    tw->spareWord = 120;
    SpawnCapsuleCreatures(tw);
    StopStageTimer();
    ClearPlayerInputFlag(-1);
    SetCountdown(tw, kCapsuleClearDelay);
}

void GoalCapsuleCountdown(Task* task) {
    TaskWork* tw = task->work;
    SetCountdown(tw, Countdown(tw) - 1);
    // Set to 60 on the opening pass, the count reaches zero on the sixtieth counting pass. A
    // running event keeps StageClear from being called, but the mode and the sound go ahead either
    // way.
    if (Countdown(tw) == 0) {
        tw->mode = kCapsuleDone;
        if (!IsEventRunning()) StageClear();
        PlaySound(kOpenSound, nullptr, 0, 0);
    }
}

// After the countdown only the pieces still move.
void GoalCapsulePiecesStep(Task* task) { UpdateCapsulePieces(task->work); }

// With nobody on the button, player 0 dropping onto the capsule loses its
// controller so that it lands on the button; anywhere else it gets it back.
void HoldPlayerOverCapsule(const TaskWork* bw) {
    const TaskWork* p0 = PlayerTaskWorks[0];
    if (p0 == nullptr) return;
    const float dx = p0->position.x - bw->position.x, dz = p0->position.z - bw->position.z;
    const float dy = p0->position.y - bw->position.y;
    // A cylinder 12 units in radius, from 27 to 57 units above the capsule. The other branch sets
    // the flag on each pass with nobody on the button, not just after a hold.
    if (dx * dx + dz * dz <= 144.0f && dy >= 27.0f && dy <= 57.0f) ClearPlayerInputFlag(0);
    else SetPlayerInputFlag(0);
}

} // namespace

// The button task is kept in the extension word so the capsule can find it.
void GoalCapsuleMain(Task* task) {
    TaskWork* tw = task->work;
    tw->objectPtr = nullptr;
    // 255 stands for nobody and reads back as -1 through the signed cast in
    // GetGoalCapsuleButtonSlot.
    tw->spareByteB = static_cast<uint8_t>(-1);
    InitCollision(task, kCapsuleShapes, 5, kCapsuleKind);
    Task* button = CreateChildTask(kTaskWork, GoalCapsuleButton, task);
    tw->extension = button;
    if (button != nullptr) {
        button->work->mode = 0;
        button->work->position = tw->position;
        InitCollision(button, &kButtonShape, 1, kCapsuleKind);
        button->display = CapsuleButtonDisplay;
        button->destructor = ReleaseCapsuleButton;
    }
    CapsuleTask = task;
    CapsulePresent = 1;
    task->exec = GoalCapsuleExec;
    task->display = GoalCapsuleDisplay;
    task->destructor = ReleaseGoalCapsule;
}

void GoalCapsuleExec(Task* task) {
    RunChildTasks(task);
    switch (task->work->mode) {
    case kCapsuleClosed:
        // The range test applies only while closed; once opening has begun the task must live on
        // to finish the countdown.
        if (KillIfOutOfRange(task)) return;
        break;
    case kCapsuleOpening: OpenGoalCapsule(task); break;
    case kCapsuleCounting:
        GoalCapsuleCountdown(task);
        UpdateCapsulePieces(task->work);
        break;
    // The countdown takes 60 passes and the pieces live 120, so they still need their update after
    // it has ended.
    case kCapsuleDone: GoalCapsulePiecesStep(task); break;
    default: break;
    }
    GoalCapsuleDisplay(task);
    RegisterCollision(task->work);
}

void GoalCapsuleDisplay(Task* task) {
    if (LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (tw->mode == kCapsuleClosed) {
        if (GoalCapsuleGlassModel != nullptr) DrawObjectTree(GoalCapsuleGlassModel);
    } else {
        DrawCapsulePieces(tw);
    }
    if (GoalCapsuleBaseModel != nullptr) DrawObjectTree(GoalCapsuleBaseModel);
    kvPopMatrix1();
}

void ReleaseGoalCapsule(Task* task) {
    // Covers a capsule removed while its pieces still fly; after their time is up the pointer is
    // already null.
    FreeMemory(task->work->objectPtr);
    task->work->objectPtr = nullptr;
    CapsuleTask = nullptr;
}

int32_t FindPlayerOnCapsuleButton(Task* button) {
    const Vec3& b = button->work->position;
    const int32_t slots = GetCurrentCharacter() == Character::Torvy ? 2 : 1;
    for (int32_t slot = 0; slot < slots; ++slot) {
        Vec3 p{};
        if (PlayerTaskWorks[slot] == nullptr || !GetPlayerHistory(slot, 0, &p, nullptr)) continue;
        const float dx = p.x - b.x, dz = p.z - b.z, dy = p.y - b.y;
        // Within 12 units sideways and strictly between 27 and 29.6 units up, a much lower band
        // than the one HoldPlayerOverCapsule uses, so a player still dropping in does not count
        // until near the button.
        if (dx * dx + dz * dz < 144.0f && dy > 27.0f && dy < 29.6f) return slot;
    }
    return -1;
}

void GoalCapsuleButton(Task* button) {
    TaskWork* bw = button->work;
    Task* capsule = button->parent;
    if (capsule == nullptr) return;
    TaskWork* cw = capsule->work;
    if (bw->mode == 0) {
        const int32_t slot = FindPlayerOnCapsuleButton(button);
        cw->spareByteB = static_cast<uint8_t>(slot);
        if (slot < 0) {
            HoldPlayerOverCapsule(bw);
        } else {
            ClearPlayerInputFlag(-1);
            // Control is gone for both players, so leftover motion is cleared to keep them from
            // running on.
            for (int32_t s = 0; s < 2; ++s) {
                if (PlayerMotionWorks[s] != nullptr && PlayerWorks[s] != nullptr)
                    ClearObjectMotion(PlayerMotionWorks[s], PlayerWorks[s]);
            }
            bw->mode = 1;
            PlaySound(kButtonSound, nullptr, 0, 0);
        }
    }
    // Tested again instead of with an else, so the button begins to sink in the pass it is
    // touched.
    if (bw->mode != 0) {
        bw->objectFloat -= 0.25f;
        // From 0 at 0.25 a pass, twelve passes reach exactly -3, which is not below the limit; the
        // thirteenth gives -3.25, is held at -3 and opens the capsule.
        if (bw->objectFloat < -3.0f) {
            bw->objectFloat = -3.0f;
            // Mode 2 keeps the button down without opening the capsule or rumbling a second time.
            if (bw->mode == 1) {
                if (cw->mode < kCapsuleOpening) cw->mode = kCapsuleOpening;
                bw->mode = 2;
                StartRumbleTimed(static_cast<int8_t>(cw->spareByteB), 0);
            }
        }
    }
    bw->position.y = cw->position.y + bw->objectFloat;
    RegisterCollision(bw);
    CapsuleButtonDisplay(button);
}

void CapsuleButtonDisplay(Task* button) {
    if (LogicPassesLeft != 0 || GoalCapsuleButtonModel == nullptr) return;
    const TaskWork* bw = button->work;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, bw->position.x, bw->position.y, bw->position.z);
    DrawObjectTree(GoalCapsuleButtonModel);
    kvPopMatrix1();
}

void ReleaseCapsuleButton(Task* button) {
    if (button->parent != nullptr && button->parent->work != nullptr && button->parent->work->extension == button)
        button->parent->work->extension = nullptr;
}

Task* GetGoalCapsuleTask() { return CapsuleTask; }

// Gives -2 with no capsule, -1 with nobody on the button, otherwise the slot of the player found
// on it.
int32_t GetGoalCapsuleButtonSlot() {
    if (CapsulePresent == 0 || CapsuleTask == nullptr) return -2;
    return static_cast<int8_t>(CapsuleTask->work->spareByteB);
}

void ClearGoalCapsuleRecord() {
    CapsuleTask = nullptr;
    CapsulePresent = 0;
}

// ---- the burst glass ----

namespace {

constexpr uint32_t kPieceAttributes = 0x80000060;
constexpr float kPieceGravity = 0.021777779f;
constexpr float kPieceFade = 1.0583333f;
constexpr uint32_t kPieceTextureMask = 0x1FFFFFFF;

// Calls f(first index of the triangle, its vertex number in the mesh) for
// every triangle of a strip mesh; the vertex number also indexes the mesh's
// texture coordinates.
template <class F> void ForEachStripTriangle(const ModelMesh* mesh, F f) {
    if (meshPolygonType(mesh) != kMeshStrips || mesh->polygons == nullptr) return;
    const int16_t* data = mesh->polygons;
    uint32_t vertexNumber = 0;
    for (uint32_t s = 0; s < mesh->polygonCount; ++s) {
        const uint32_t n = static_cast<uint16_t>(*data++) & kStripLengthMask;
        // A strip of five indices gives three triangles, each sharing two vertices with the one
        // before. Adding 2 to t, and not taking 2 from the unsigned n, keeps lengths below 2 from
        // wrapping.
        for (uint32_t t = 0; t + 2 < n; ++t) f(data + t, vertexNumber + t);
        data += n;
        // The strips' length words are not counted, so the number runs on across strips in step
        // with the texture coordinates.
        vertexNumber += n;
    }
}

const Model* GlassModel(const ObjectNode* glass) {
    return glass != nullptr ? static_cast<const Model*>(glass->model) : nullptr;
}

} // namespace

// BuildCapsulePieces allocates exactly this many pieces, so the count must walk the same strips as
// FillCapsulePieces; both use ForEachStripTriangle.
uint32_t CountModelTriangles(const Model* model) {
    uint32_t count = 0;
    if (model == nullptr || model->meshes == nullptr) return 0;
    for (uint32_t m = 0; m < model->meshCount; ++m) {
        ForEachStripTriangle(&model->meshes[m], [&](const int16_t*, uint32_t) { ++count; });
    }
    return count;
}

CapsulePiece* FillCapsulePieces(const Model* model, const ModelMesh* mesh, CapsulePiece* piece, uint32_t* countdown) {
    const uint32_t material = meshMaterialIndex(mesh);
    const uint32_t texture =
        model->materials != nullptr && material < model->materialCount ? model->materials[material].texture & kPieceTextureMask : 0;
    ForEachStripTriangle(mesh, [&](const int16_t* index, uint32_t vertexNumber) {
        Vec3 v[3];
        for (int i = 0; i < 3; ++i) {
            const auto n = static_cast<uint16_t>(index[i]);
            // An index past the model's points becomes the origin instead of reading outside the
            // array.
            v[i] = n < model->vertexCount ? model->points[n] : Vec3{};
        }
        const Vec3 centre = {(v[0].x + v[1].x + v[2].x) / 3.0f, (v[0].y + v[1].y + v[2].y) / 3.0f,
                             (v[0].z + v[1].z + v[2].z) / 3.0f};
        const auto r1 = static_cast<float>(crt_rand());
        const auto r2 = static_cast<float>(crt_rand());
        // Between 0.005 and just under 0.01 of the centre's distance from the origin: a centre 10
        // units out leaves at 0.05 to 0.1 units a pass, straight outward.
        const float push = (r1 / 32768.0f + 1.0f) * 0.005f;
        *piece = CapsulePiece{};
        piece->position = centre;
        piece->velocity = {centre.x * push, centre.y * push, centre.z * push};
        piece->spin = static_cast<Angle>(r2 / 32768.0f * 364.0f + 182.0f);
        for (int i = 0; i < 3; ++i) piece->vertex[i] = {v[i].x - centre.x, v[i].y - centre.y, v[i].z - centre.z};
        piece->uvs = mesh->uvs != nullptr ? mesh->uvs + 2 * vertexNumber : nullptr;
        piece->texture = texture;
        // With 40 triangles the pieces get 40, 39 and so on down to 1; the counter is shared by
        // all meshes, so only the block's first piece holds the total.
        piece->countdown = (*countdown)--;
        ++piece;
    });
    return piece;
}

CapsulePiece* BuildCapsulePieces(const ObjectNode* glass) {
    const Model* model = GlassModel(glass);
    const uint32_t count = CountModelTriangles(model);
    if (count == 0) return nullptr;
    auto* pieces = static_cast<CapsulePiece*>(AllocMemory(count * static_cast<uint32_t>(sizeof(CapsulePiece))));
    if (pieces == nullptr) return nullptr;
    uint32_t countdown = count;
    CapsulePiece* next = pieces;
    for (uint32_t m = 0; m < model->meshCount; ++m) next = FillCapsulePieces(model, &model->meshes[m], next, &countdown);
    return pieces;
}

void UpdateCapsulePieces(TaskWork* tw) {
    if (tw->subMode != 1) return;
    if (auto* pieces = static_cast<CapsulePiece*>(tw->objectPtr)) {
        for (uint32_t i = 0, n = pieces[0].countdown; i < n; ++i) {
            CapsulePiece& p = pieces[i];
            p.position = {p.position.x + p.velocity.x, p.position.y + p.velocity.y, p.position.z + p.velocity.z};
            p.velocity.y -= kPieceGravity;
            p.rotation[0] += p.spin;
        }
    }
    tw->workFloatA -= kPieceFade;
    if (tw->spareWord > 0) --tw->spareWord;
    // At zero the block is freed and the pointer cleared, so later draws and the destructor find
    // nothing; submode 2 ends further updates.
    if (tw->spareWord == 0) {
        tw->subMode = 2;
        FreeMemory(tw->objectPtr);
        tw->objectPtr = nullptr;
    }
}

void DrawCapsulePieces(const TaskWork* tw) {
    const auto* pieces = static_cast<const CapsulePiece*>(tw->objectPtr);
    if (LogicPassesLeft != 0 || pieces == nullptr) return;
    // Held to 0..255 before the cast, since turning a negative float into an unsigned integer is
    // undefined.
    const float a = tw->workFloatA < 0.0f ? 0.0f : (tw->workFloatA > 255.0f ? 255.0f : tw->workFloatA);
    const uint32_t white = (static_cast<uint32_t>(a) << 24) | 0x00FFFFFFu;
    const uint32_t colors[3] = {white, white, white};
    // No piece can carry this value, because textures are masked to 29 bits, so the first piece
    // selects its texture.
    uint32_t texture = ~0u;
    for (uint32_t i = 0, n = pieces[0].countdown; i < n; ++i) {
        const CapsulePiece& p = pieces[i];
        if (p.texture != texture) {
            texture = p.texture;
            SelectTexture(texture);
        }
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, p.position.x, p.position.y, p.position.z);
        kvRotateXYZ(nullptr, p.rotation[0], p.rotation[1], p.rotation[2]);
        const PolygonRecord triangle = {&p.vertex[0].x, colors, p.uvs, 3};
        DrawPolygon3D(&triangle, 3, kPieceAttributes);
        kvPopMatrix1();
    }
}
