#include "stages/forgemaw/drums.h"

#include <cmath>

#include "core/draw/model_drawers.h"
#include "core/game_random.h"
#include "core/math/angles.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "fields/field_destructors.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "stages/common/debris.h"
#include "stages/forgemaw/effect_sprites.h"

ObjectNode* DrumModel = nullptr;

namespace {

constexpr uint8_t kDrumCollisionKind = 4;
constexpr CollisionEntry kDrumShape = {
    0, kShapeUprightCylinder, 0x27, 0, 0, {0.0f, 10.0f, 0.0f}, kDrumRadius, kDrumHalfHeight, 0.0f, 0, {0, 0, 0}};

void DrawDrum(Task* task) {
    if (LogicPassesLeft != 0 || DrumModel == nullptr) return;
    const TaskWork* tw = task->work;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    DrawObject(DrumModel);
    kvPopMatrix1();
}

constexpr uint8_t kPieceWork = kTaskWork | kTaskMotionWork;

// A spin of -2048..2047 angle units per pass.
int32_t RandomSpin() { return static_cast<int32_t>(Random01() * 4096.0f) - 2048; }
Angle RandomAngle() { return static_cast<Angle>(Random01() * 65536.0f); }

void LaunchDrumPart(Task* drum, const ObjectNode* node) {
    Task* t = CreateChildTask(kPieceWork, DrumPartMain, drum);
    if (t == nullptr) return;
    TaskWork* tw = t->work;
    const Vec3 at = drum->work->position;
    const Vec3 off = node->position;
    tw->position = {at.x + off.x, at.y + off.y, at.z + off.z};
    const float len = std::sqrt(off.x * off.x + off.y * off.y + off.z * off.z);
    const Vec3 d = len > 0.0f ? Vec3{off.x / len, off.y / len, off.z / len} : Vec3{0.0f, 1.0f, 0.0f};
    const float s = 4.0f + 3.0f * Random01();
    DebrisPiece* piece = DebrisPieceOf(t);
    piece->velocity = {d.x * s, d.y * s * 0.6f, d.z * s};
    // Faces away from the drum's centre.
    tw->rotation.y = (0x4000 + ObjectYaw::ZAlong(Heading::FromDirection(d.x, d.z)).Units()) & 0xFFFF;
    piece->spinX = RandomSpin();
    piece->spinZ = RandomSpin();
    piece->floorHeight = at.y + 2.0f;
    SetDebrisCutModel(tw, static_cast<Model*>(node->model));
}

void LaunchDrumScrap(Task* drum) {
    Task* t = CreateChildTask(kPieceWork, DrumScrapMain, drum);
    if (t == nullptr) return;
    TaskWork* tw = t->work;
    tw->position = drum->work->position;
    PickDebrisModel(tw, static_cast<const Model*>(DrumModel->model));
    const Angle a = RandomAngle();
    const float speed = 2.0f * (1.0f + Random01());
    DebrisPiece* piece = DebrisPieceOf(t);
    piece->velocity = {kvCos(a) * speed, 1.0f + 1.5f * Random01(), -kvSin(a) * speed};
    tw->rotation.y = a;
    tw->rotation.x = RandomAngle();
    tw->rotation.z = RandomAngle();
    tw->scale.x = 0.5f + Random01();
    piece->spinZ = RandomSpin();
    piece->floorHeight = drum->work->position.y;
    piece->factor = 1.0f;
}

} // namespace

void DrawCutPiece(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    Model* model = DebrisCutModelOf(tw);
    if (model == nullptr) return;
    PushPiecePlace(tw);
    DrawModelCulled(model, 1.0f);
    kvPopMatrix1();
}

// A scrap: a small debris model in one of the broken object's colours, at a
// uniform scale of its scale x.
void DrawDebrisScrap(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    PushPiecePlace(tw);
    kvScale(nullptr, tw->scale.x, tw->scale.x, tw->scale.x);
    DrawDebrisPiece(tw);
    kvPopMatrix1();
}

void PushPiecePlace(const TaskWork* tw) {
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, tw->rotation.y);
    kvRotateX(nullptr, tw->rotation.x);
    kvRotateZ(nullptr, tw->rotation.z);
}

void PushYawPlace(const TaskWork* tw) {
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, tw->rotation.y);
}

// A part smokes while it lies after its first landing, until it bounces
// again.
void DrumPartMain(Task* task) {
    RunDebrisPiece(task, DebrisSpin::XZ, DrawCutPiece);
    if (DebrisLandingsOf(task->work) != 1) return;
    static FactoryPuffDesc smoke = [] {
        FactoryPuffDesc d = kShardSpriteDefaults;
        d.size = 2.0f;
        d.a = 0.6f;
        d.r = d.g = d.b = 0.55f;
        return d;
    }();
    smoke.position = task->work->position;
    SpawnFactoryPuff(&smoke);
}

void DrumScrapMain(Task* task) { RunDebrisPiece(task, DebrisSpin::ZOnly, DrawDebrisScrap); }

void BurstDrum(Task* drum) {
    if (DrumModel == nullptr) return;
    for (const ObjectNode* node = DrumModel; node != nullptr; node = node->sibling)
        LaunchDrumPart(drum, node);
    for (int i = 0; i < kDrumScraps; ++i)
        LaunchDrumScrap(drum);
}

// Any hit bursts it, a player's or any other object's. Once burst it only
// keeps its pieces running, and ends when none is left: they lie where they
// came to rest until the drum goes out of range.
void DrumMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        InitCollision(task, &kDrumShape, 1, kDrumCollisionKind);
        task->display = DrawDrum;
        task->destructor = DeleteTaskNow;
        tw->mode = 1;
    } else if ((tw->flags & kWorkHit) != 0) {
        PlaySoundEx(kDrumBurstSound, tw, 1, 0, 120, tw);
        for (int i = 0; i < kDrumSmokePuffs; ++i) SpawnDrumSmoke(tw->position);
        BurstDrum(task);
        ForgetSetEntry(task);
        tw->mode = 2;
        task->exec = DestroyChildTasks;
        task->display = DisplayChildTasks;
    }
    RunChildTasks(task);
    DrawDrum(task);
    if (tw->mode == 1) RegisterCollision(tw);
}

void RynDrumMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        InitCollision(task, &kDrumShape, 1, kDrumCollisionKind);
        task->display = DrawDrum;
        tw->mode = 1;
    }
    DrawDrum(task);
    RegisterCollision(tw);
}

// Stand-in: the drum's lower and upper bands and its lid, three parts side
// by side in the tree, each at its own offset, in the drums' oily red.
void BuildDrumModel() {
    using stand_in::Extent;
    ObjectNode* lower = stand_in::BoxNode(Extent{{0.0f, 0.0f, 0.0f}, {4.8f, 5.0f, 4.8f}}, 0xFFA03020);
    ObjectNode* upper = stand_in::BoxNode(Extent{{0.0f, 0.0f, 0.0f}, {4.8f, 4.5f, 4.8f}}, 0xFFB84030);
    ObjectNode* lid = stand_in::BoxNode(Extent{{0.0f, 0.0f, 0.0f}, {5.0f, 0.5f, 5.0f}}, 0xFF606060);
    lower->position = {0.0f, 5.0f, 0.0f};
    upper->position = {0.0f, 14.5f, 0.0f};
    lid->position = {0.0f, 19.5f, 0.0f};
    lower->sibling = upper;
    upper->sibling = lid;
    DrumModel = lower;
    BuildDebrisModels();
}

// Stand-in: four small flakes of metal, each of one material that the
// scrap takes from the drum when it flies.
void BuildDebrisModels() {
    using stand_in::Extent;
    constexpr Vec3 halves[kDebrisModelCount] = {
        {1.0f, 0.2f, 0.8f}, {0.6f, 0.2f, 1.2f}, {1.2f, 0.3f, 0.5f}, {0.7f, 0.7f, 0.2f}};
    for (int i = 0; i < kDebrisModelCount; ++i)
        DebrisModelTable[i] = stand_in::Box(Extent{{0.0f, 0.0f, 0.0f}, halves[i]}, 0xFF808080, 1);
}
