// The park's scenery: hedges and fences with simple collision, the bow
// window and girder, street lamps with glowing lights, the candelabras of
// the dark act and the waving flags.
#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "objects/common_routines.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"
#include "platform/sound/music.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "stages/lumifair/attractions/attractions.h"

namespace {

// One row per plant type: the squared range past which the task is ended, the collision shape, and
// the radius given to the collision as a whole.
struct PlantKind {
    float rangeSq;
    CollisionEntry shape;
    float radius;
};

// Fills in the fields that the rows have in common, so a row gives just the shape, its centre and
// three sizes.
constexpr CollisionEntry Shape(uint8_t shape, Vec3 centre, float a, float b, float c) {
    return {0, shape, 0x77, 0, 0, centre, a, b, c, 0, {0, 0, 0}};
}

// Indexed by PlantType, so the order must match LumifairAttractionModels.plants: two fences, then
// six plants. The ranges are squares, 610 x 610 = 372100 and 410 x 410 = 168100. In each row the
// centre's height equals the second size, so a fence box runs from 0 up to 47.4; change both
// together to keep its foot on the ground.
const PlantKind kPlantKinds[8] = {
    {372100.0f, Shape(kShapeBox, {0, 23.7f, 0}, 2.125f, 23.7f, 50.0f), 56.0f},
    {372100.0f, Shape(kShapeBox, {0, 23.7f, -4.5f}, 3.625f, 23.7f, 4.5f), 50.0f},
    {168100.0f, Shape(kShapeOrientedCylinder, {0, 4.0f, 0}, 8.0f, 4.0f, 0), 6.0f},
    {168100.0f, Shape(kShapeOrientedCylinder, {0, 4.0f, 0}, 8.0f, 4.0f, 0), 6.0f},
    {168100.0f, Shape(kShapeOrientedCylinder, {0, 3.0f, 0}, 6.0f, 3.0f, 0), 7.0f},
    {168100.0f, Shape(kShapeOrientedCylinder, {0, 3.0f, 0}, 6.0f, 3.0f, 0), 7.0f},
    {168100.0f, Shape(kShapeRolledBlock, {0, 4.0f, 0}, 10.0f, 4.0f, 4.0f), 12.0f},
    {168100.0f, Shape(kShapeRolledBlock, {0, 4.0f, 0}, 10.0f, 4.0f, 4.0f), 12.0f},
};

uint8_t& PlantType(TaskWork* tw) { return tw->spareByteA; }

void DisplayPlant(Task* task) {
    TaskWork* tw = task->work;
    // The mask keeps the index inside the eight models whatever the byte holds; a type of 9 would
    // draw plant 1.
    ObjectNode* model = LumifairAttractionModels.plants[PlantType(tw) & 7];
    if (LogicPassesLeft != 0 || model == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // The z turn is put on the matrix before the y turn, so the model is first turned about its
    // own y axis and then tilted. Swapping the two lines would tilt a turned plant in another
    // direction.
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    DrawObjectCulledSorted(model, 1, 1.0f);
    kvPopMatrix1();
}

// The type has to be stored before LumifairPlantMain runs, since that routine picks its range and
// shape by it. LumifairPlantMain called directly uses whatever type the work already holds.
void RunPlant(Task* task, uint8_t type) {
    task->work->spareByteA = type;
    LumifairPlantMain(task);
}

// Camera-facing turn for glows and flames.
void FaceCamera() {
    // Adds the camera's turns to the current matrix, so callers move to the glow's place first.
    // With no camera the matrix is left as it is.
    if (const TaskWork* cam = CameraView) {
        kvRotateY(nullptr, cam->rotation.y);
        kvRotateX(nullptr, cam->rotation.x);
    }
}

// ---- lamp ----

void DisplayLamp(Task* task) {
    TaskWork* tw = task->work;
    ObjectNode* post = LumifairAttractionModels.lamp;
    ObjectNode* glow = LumifairAttractionModels.lampGlow;
    if (LogicPassesLeft != 0 || post == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    DrawObjectCulled(post, 1.0f);
    // The post's child and that child's sibling give the places of the two glows; a missing node
    // is skipped in the loop.
    const ObjectNode* lights[2] = {post->child, post->child != nullptr ? post->child->sibling : nullptr};
    for (const ObjectNode* light : lights) {
        if (light == nullptr || glow == nullptr || glow->model == nullptr) continue;
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, light->position.x, light->position.y, light->position.z);
        // Takes the post's own turn off again once the light's place has been reached with it. A
        // lamp turned by 0x4000 gets -0x4000 here, which leaves just the camera's turn for the
        // glow to face.
        if (tw->rotation.y) kvRotateY(nullptr, -tw->rotation.y);
        FaceCamera();
        LateDrawModelCulledDefault(static_cast<Model*>(glow->model), 0);
        kvPopMatrix1();
    }
    kvPopMatrix1();
}

// ---- candelabras ----

struct CandleKind {
    // Copied into scale.x at setup and used there as both the width and the height scale of each
    // flame.
    float flameSize;
    Vec3 flames[3];
};
const CandleKind kCandles[2] = {
    {0.4f, {{3.5f, 16.0f, -6.0f}, {7.0f, 18.0f, 0.0f}, {3.5f, 16.0f, 6.0f}}},
    {0.3f, {{3.0f, 11.5f, -5.0f}, {5.0f, 13.0f, 0.0f}, {3.0f, 11.5f, 5.0f}}},
};
constexpr int32_t kFlameFrames = 16;
// Blended, so the additive factors set before each flame take hold: a
// sprite's blend bit is its own (0x40 is the polygons' and leaves a sprite
// opaque).
constexpr uint32_t kFlameAttributes = kPrimSpriteAlpha;

// The sixteen flame pictures "candle01" .. "candle16", each whole.
struct FlameFrames {
    SpriteFrame frames[kFlameFrames];
    constexpr FlameFrames() : frames{} {
        // Every frame is 16 by 32 with its origin at 8, 32, the middle of the bottom edge, so a
        // flame stands on its point. The frame number k doubles as the picture's index in the
        // texture list.
        for (int k = 0; k < kFlameFrames; ++k) frames[k] = {16, 32, 8, 32, 0, 0, 255, 255, static_cast<int16_t>(k), 0};
    }
};
constexpr FlameFrames kFlameFrameTable{};

// Three bytes, one for each flame, holding the picture it now shows.
uint8_t* FlameCounters(TaskWork* tw) { return tw->workBytesB; }

void DisplayCandle(Task* task) {
    TaskWork* tw = task->work;
    const int which = tw->spareByteA & 1;
    const CandleKind& kind = kCandles[which];
    const LumifairAttractionModelSet& m = LumifairAttractionModels;
    // Tests level and act again, as RunCandle does, because this routine is also installed as the
    // task's display and can be entered without passing through RunCandle.
    if (LogicPassesLeft != 0 || CurrentLevel != Level::Lumifair || CurrentAct != 2) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (m.candles[which] != nullptr) DrawObjectCulled(m.candles[which], 1.0f);
    for (int k = 0; k < 3; ++k) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, kind.flames[k].x, kind.flames[k].y, kind.flames[k].z);
        FaceCamera();
        if (m.candleGlow != nullptr && m.candleGlow->model != nullptr)
            LateDrawModelCulledDefault(static_cast<Model*>(m.candleGlow->model), 0);
        if (m.candleFlames != nullptr) {
            // Source alpha with a destination factor of one adds the flame's light to what is
            // already drawn. Blend and material are set anew for each flame, and the material is
            // reset after it.
            SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
            SetBlendMode(BlendSlot::Destination, BlendFactor::One);
            SetMaterial(-1.0f, 1.0f, 1.0f, 1.0f);
            Sprite s{{0.0f, 0.0f, 0.0f}, tw->scale.x, tw->scale.x, 0, m.candleFlames, kFlameFrameTable.frames};
            LateDrawWorldSpriteAuto(&s, SpriteInModel{}, FlameCounters(tw)[k] % kFlameFrames, kFlameAttributes);
            ResetMaterial();
        }
        kvPopMatrix1();
    }
    kvPopMatrix1();
}

void RunCandle(Task* task, int which) {
    TaskWork* tw = task->work;
    // Outside act 2 of this level the task does nothing at all: it returns before the range test
    // and before setup.
    if (CurrentLevel != Level::Lumifair || CurrentAct != 2) return;
    if (KillIfOutOfRange(task)) return;
    if (tw->mode == 0) {
        tw->mode = 1;
        tw->spareByteA = static_cast<uint8_t>(which);
        tw->scale.x = kCandles[which].flameSize;
        // A random first picture for each flame keeps the three from flickering in step: 0.5 gives
        // 0.5 x 16 = picture 8.
        for (int k = 0; k < 3; ++k) FlameCounters(tw)[k] = static_cast<uint8_t>(Random01() * 16.0f);
        task->display = DisplayCandle;
        task->destructor = FreeTaskThunk;
    }
    // One picture a pass, going from 15 back to 0, so a flame repeats every 16 passes. While a
    // stop flag is set the counters hold and the candelabra is still drawn.
    if (GetGlobalStopFlags() == 0)
        for (int k = 0; k < 3; ++k)
            if (++FlameCounters(tw)[k] > 15) FlameCounters(tw)[k] = 0;
    DisplayCandle(task);
}

// ---- flags ----

constexpr float kFlagRangeSq = 2280100.0f;
// The base distance for each of the three flags within which the cloth waves; the placement's
// scale.y is added to it.
constexpr float kFlagNear[3] = {300.0f, 400.0f, 200.0f};
constexpr Vec3 kFlagLamps[3] = {{-5.97f, 54.0f, 3.5f}, {0.0f, 54.0f, -7.0f}, {5.97f, 54.0f, 3.5f}};

// The placement's scale x and y are reused: they arrive as corrections and, after setup, hold the
// full wave speed and near distance.
float& WaveSpeed(TaskWork* tw) { return tw->scale.x; }
float& NearDistance(TaskWork* tw) { return tw->scale.y; }
float& WaveFrame(TaskWork* tw) { return tw->workFloatA; }

void DisplayFlag(Task* task) {
    TaskWork* tw = task->work;
    const int which = tw->spareByteA % 3;
    const Action* flag = LumifairAttractionModels.flags[which];
    if (LogicPassesLeft != 0 || flag == nullptr || flag->object == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    Motion* shape = LumifairAttractionModels.flagShapes[which];
    // A near flag waves with its shape motion, or with its plain action if there is no shape. A
    // flag that is far off or has no motion stands still. The wave frame runs on in RunFlag even
    // while the player is away, so the cloth does not start again from frame 0 when he returns.
    if (Player0Within(tw, NearDistance(tw)) && flag->motion != nullptr && shape != nullptr)
        DrawShapeMotion(flag->object, flag->motion, shape, WaveFrame(tw));
    else if (Player0Within(tw, NearDistance(tw)) && flag->motion != nullptr)
        DrawAction(flag, WaveFrame(tw));
    else
        DrawObjectCulled(flag->object, 1.0f);
    // The lamps are placed inside the flag's matrix, so their three points turn round with the
    // pole.
    if (which == 2 && LumifairAttractionModels.flagLamp != nullptr) {
        for (const Vec3& at : kFlagLamps) {
            kvPushMatrix(nullptr);
            kvTranslate(nullptr, at.x, at.y, at.z);
            FaceCamera();
            LateDrawObjectCulled(LumifairAttractionModels.flagLamp, 0, 1.0f);
            kvPopMatrix1();
        }
    }
    kvPopMatrix1();
}

void RunFlag(Task* task, int which) {
    if (KillIfOutOfRangeSq(task, kFlagRangeSq)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        tw->mode = 1;
        tw->spareByteA = static_cast<uint8_t>(which);
        // The placement's value is an addition to the base speed: 0.1 gives 0.5 frames a pass.
        // This must happen once, under mode 0, because the sum is written back to the same field
        // and would grow with every pass.
        WaveSpeed(tw) = tw->scale.x + 0.4f;
        NearDistance(tw) = tw->scale.y + kFlagNear[which];
        WaveFrame(tw) = 0.0f;
        task->display = DisplayFlag;
        task->destructor = FreeTaskThunk;
    }
    // Drawn before the stop test, so a stopped game still shows the flag, held at its last frame.
    DisplayFlag(task);
    if (IsGameState16Or25() || GetGlobalStopFlags() != 0) return;
    const Action* flag = LumifairAttractionModels.flags[which];
    // Without a motion the count is 0, and the test below then puts the frame back to 0 on each
    // pass.
    const float count = flag != nullptr && flag->motion != nullptr ? static_cast<float>(flag->motion->frameCount) : 0.0f;
    WaveFrame(tw) += WaveSpeed(tw);
    // The wave starts over at 0 and drops any remainder. With 10 frames and a speed of 0.5, the
    // twentieth pass reaches 10 and shows frame 0 next.
    if (WaveFrame(tw) >= count) WaveFrame(tw) = 0.0f;
}

} // namespace

void LumifairPlantMain(Task* task) {
    TaskWork* tw = task->work;
    const PlantKind& kind = kPlantKinds[PlantType(tw) & 7];
    if (KillIfOutOfRangeSq(task, kind.rangeSq)) return;
    if (tw->mode == 0) {
        tw->rotation.x = 0;
        tw->scale = {0.0f, 0.0f, 0.0f};
        InitCollision(task, &kind.shape, 1, 4);
        // The radius belongs to the collision that InitCollision makes, so it comes after that
        // call and is skipped if there is none.
        if (tw->collision != nullptr) SetCollisionRadius(tw->collision, kind.radius);
        task->display = DisplayPlant;
        task->destructor = FreeTaskThunk;
        tw->mode = 1;
    }
    // The collision is entered anew on each pass that is not stopped; mode 0 alone would not keep
    // the plant solid.
    if (GetGlobalStopFlags() == 0) RegisterCollision(tw);
    DisplayPlant(task);
}

void LumifairFence1Main(Task* task) { RunPlant(task, 0); }
void LumifairFence2Main(Task* task) { RunPlant(task, 1); }
void LumifairPlant1Main(Task* task) { RunPlant(task, 2); }
void LumifairPlant2Main(Task* task) { RunPlant(task, 3); }
void LumifairPlant3Main(Task* task) { RunPlant(task, 4); }
void LumifairPlant4Main(Task* task) { RunPlant(task, 5); }
void LumifairPlant5Main(Task* task) { RunPlant(task, 6); }
void LumifairPlant6Main(Task* task) { RunPlant(task, 7); }

void LumifairBowWindowMain(Task* task) {
    // Written on every pass before the shared routine runs, so the task follows whatever model the
    // set holds now.
    task->work->objectPtr = LumifairAttractionModels.bowWindow;
    ExecCommonObjectTex(task);
}

void LumifairGirderMain(Task* task) {
    task->work->objectPtr = LumifairAttractionModels.girder;
    ExecCommonObjectB(task);
}

void LumifairLampMain(Task* task) {
    // 810 units squared.
    if (KillIfOutOfRangeSq(task, 656100.0f)) return;
    if (task->work->mode == 0) {
        task->work->mode = 1;
        task->display = DisplayLamp;
        task->destructor = FreeTaskThunk;
    }
    DisplayLamp(task);
}

void LumifairCandleMain(Task* task) { RunCandle(task, 0); }
void LumifairCandleMainB(Task* task) { RunCandle(task, 1); }
void LumifairFlagMain(Task* task) { RunFlag(task, 0); }
void LumifairFlagMainB(Task* task) { RunFlag(task, 1); }
void LumifairLampFlagMain(Task* task) { RunFlag(task, 2); }
