/*
 * Runs two sorts of scenery task. The BalloonMain functions store a kind and the two steps a pass,
 * and BalloonExec then lifts and turns the balloon until the camera is too far off. The crystal
 * mains store a kind in mode and hand over their collision shapes; CrystalExec keeps these
 * registered and uses the kind to choose between Topple and Sparkle. Both exec functions end by
 * calling their own draw function, which reads the kind again to pick the model.
 */
#include "stages/glacimor/crystals.h"

#include <cmath>
#include <iterator>

#include "core/draw/model_drawers.h"
#include "core/draw/scene_state.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/load/texture_packs.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

BalloonCrystalModelSet BalloonCrystalModels{};

namespace {

// The balloon's work: its kind, the turn a pass and the rise a pass.
uint8_t& BalloonKind(TaskWork* tw) { return tw->spareByteB; }
int32_t& TurnStep(TaskWork* tw) { return tw->objectInt; }
float& Rise(TaskWork* tw) { return tw->workFloatA; }
// The toppling crystal's frame of its action.
float& ToppleFrame(TaskWork* tw) { return tw->workFloatB; }

constexpr uint8_t kCrystalCollisionKind = 4;
constexpr CollisionEntry kTaoreShapes[2] = {
    {0, kShapeCapsule, 0x77, 0, 0, {0, 44, 0}, 60, 45, 0, 0, {0, 0, 0}},
    {0, kShapeCapsule, 0x77, 0, 0, {180, 44, 0}, 50, 45, 0, 0, {0, 0, 0}},
};
constexpr CollisionEntry kBShape = {0, kShapeCapsule, 0x77, 0, 0, {0, 8, 0}, 9, 9, 0, 0, {0, 0, 0}};
constexpr CollisionEntry kBMShape = {0, kShapeCapsule, 0x77, 0, 0, {0, 6, 0}, 7, 7, 0, 0, {0, 0, 0}};
constexpr CollisionEntry kRShape = {0, kShapeCapsule, 0x77, 0, 0, {0, 4, 0}, 5, 5, 0, 0, {0, 0, 0}};
// At this chance a standing crystal sparkles about once in a hundred passes, 0 to 4 units off in x
// and z and 7 to 11 above its position.
constexpr float kSparkleChance = 0.01f, kSparkleSpread = 4.0f, kSparkleLift = 7.0f, kSparkleSize = 0.03f;
constexpr int32_t kSparkleFlags = 64;
constexpr uint32_t kNoFogAttribute = 0x80000;

void SetUpBalloon(Task* task, uint8_t kind) {
    TaskWork* tw = task->work;
    BalloonKind(tw) = kind;
    TurnStep(tw) = kBalloonTurnStep;
    Rise(tw) = kBalloonRise;
    task->exec = BalloonExec;
    task->display = DrawBalloon;
    task->destructor = NullFunction;
}

void SetUpCrystal(Task* task, CrystalKind kind, const CollisionEntry* shapes, uint32_t count) {
    TaskWork* tw = task->work;
    tw->mode = kind;
    // The value has the falling and lying bits (0x0300) clear, so the crystal starts out standing
    // and waiting for the player.
    if (kind == kCrystalTaore) tw->flags = kCrystalStartFlags;
    InitCollision(task, shapes, count, kCrystalCollisionKind);
    task->exec = CrystalExec;
    task->display = DrawCrystal;
}

// The standing kinds are 1, 2 and 4, not an unbroken run, so they are mapped one by one. Kind 0
// has no still model and gives null, as it is drawn from an action.
ObjectNode* StandingCrystal(int8_t kind) {
    switch (kind) {
    case kCrystalB: return BalloonCrystalModels.crystals[0];
    case kCrystalBM: return BalloonCrystalModels.crystals[1];
    case kCrystalR: return BalloonCrystalModels.crystals[2];
    default: return nullptr;
    }
}

void Sparkle(const TaskWork* tw) {
    if (!(Random01() < kSparkleChance)) return;
    const float r1 = Random01(), r2 = Random01(), r3 = Random01();
    const Vec3 at{tw->position.x + kSparkleSpread * r1, tw->position.y + kSparkleSpread * r2 + kSparkleLift,
                  tw->position.z + kSparkleSpread * r3};
    const Vec3 still{0.0f, 0.0f, 0.0f};
    SpawnSpriteFxSpread(&at, &still, kSparkleSize, kSparkleFlags);
}

// Goes from waiting to falling to lying by its flags and then stays lying. The pass that sees the
// player near just sets the flag; the frame moves from the next pass on.
void Topple(TaskWork* tw) {
    if (!(tw->flags & kCrystalFalling)) {
        const TaskWork* p = PlayerTaskWorks[0];
        if (p != nullptr && DistanceSquared3(&p->position, &tw->position) < kCrystalWakeDistance * kCrystalWakeDistance)
            tw->flags |= kCrystalFalling;
        return;
    }
    if (tw->flags & kCrystalLying) return;
    ToppleFrame(tw) += kCrystalFallStep;
    // From frame 0 the steps reach 28 after 14 passes; the fifteenth would give 30 and is held at
    // 29. The lying bit set with it makes the sound play once.
    if (ToppleFrame(tw) >= kCrystalLyingFrame) {
        ToppleFrame(tw) = kCrystalLyingFrame;
        tw->flags |= kCrystalLying;
        PlaySound(kCrystalDownSound, nullptr, 0, 0);
    }
}

} // namespace

void BalloonMain1(Task* task) { SetUpBalloon(task, 0); }
void BalloonMain2(Task* task) { SetUpBalloon(task, 1); }
void BalloonMain3(Task* task) { SetUpBalloon(task, 2); }
void BalloonMain4(Task* task) { SetUpBalloon(task, 3); }

void BalloonExec(Task* task) {
    TaskWork* tw = task->work;
    // Out of the camera's reach it goes, to come back from its placement.
    if (CameraView != nullptr &&
        DistanceSquared3(&CameraView->position, &tw->position) >= kBalloonCameraReach * kBalloonCameraReach) {
        KillObjectAndForget(task);
        return;
    }
    tw->position.y += Rise(tw);
    // A full turn is 65536 units, so 102 a pass brings the balloon round in about 643 passes.
    tw->rotation.y += TurnStep(tw);
    DrawBalloon(task);
}

void DrawBalloon(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    // The mask keeps the index within the four models.
    ObjectNode* model = BalloonCrystalModels.balloons[BalloonKind(tw) & 3];
    if (model == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    DrawObjectCulled(model, 1.0f);
    kvPopMatrix1();
}

void CrystalMainTaore(Task* task) {
    SetUpCrystal(task, kCrystalTaore, kTaoreShapes, static_cast<uint32_t>(std::size(kTaoreShapes)));
}
void CrystalMainB(Task* task) { SetUpCrystal(task, kCrystalB, &kBShape, 1); }
void CrystalMainBM(Task* task) { SetUpCrystal(task, kCrystalBM, &kBMShape, 1); }
void CrystalMainR(Task* task) { SetUpCrystal(task, kCrystalR, &kRShape, 1); }

void CrystalExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->collision != nullptr) {
        RegisterCollision(tw);
        ClearCollisionHits(tw);
    }
    if (tw->mode == kCrystalTaore) Topple(tw);
    else Sparkle(tw);
    DrawCrystal(task);
}

void DrawCrystal(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    SaveAttrMasks();
    // The mask change is for this crystal alone. SaveAttrMasks before it and RestoreAttrMasks at
    // the end enclose it, so a return added in between would leak it into later drawing.
    ClearAttrMaskBits(0, kNoFogAttribute);
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (tw->mode == kCrystalTaore) {
        if (BalloonCrystalModels.topple != nullptr) DrawAction(BalloonCrystalModels.topple, ToppleFrame(tw));
    } else if (ObjectNode* model = StandingCrystal(tw->mode)) {
        DrawObjectCulled(model, 1.0f);
    }
    kvPopMatrix1();
    RestoreAttrMasks();
}
