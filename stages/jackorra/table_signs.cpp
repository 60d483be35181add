/*
 * Animates and draws the tables' signs: neons that swap textures, an arrow, a star, a ring of
 * sparkles, a wall with blinking panels, eggs on looping paths and panels with sliding textures.
 * Each exec moves its counters on and then draws, mostly through the display function that also
 * serves passes where nothing moves. State sits in reused TaskWork fields, and the placement's
 * scale often carries parameters such as a pitch or a variant. Several pieces change shared models
 * or global draw state just before drawing, so the order of those steps matters.
 * BuildTableSignModels has to fill the global tables first, as pieces without models or sprite
 * frames draw nothing.
 */
#include "stages/jackorra/table_signs.h"

#include <cmath>
#include <vector>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/scene_state.h"
#include "core/draw/stage_fog.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/path.h"
#include "objects/range_out.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "stages/jackorra/jackorra.h"
#include "stages/jackorra/table_hits.h"

TableSignModels JackorraTableSigns{};
// The two sprites have no frames until BuildTableSignModels sets them, and the display functions
// use that null as the sign to draw nothing.
Sprite BigStarSprite{{0, 0, 0}, 1.0f, 1.0f, 0, nullptr, nullptr};
Sprite SparkleSprite{{0, 0, 0}, 0.3f, 0.3f, 0, nullptr, nullptr};

namespace {

constexpr uint8_t kKindCollision = 4;
constexpr int kSpriteFrames = 8;
constexpr uint8_t kSparkleFrameStep = 3;
// Shares the flags word with kTableHitLatch, 0x8000, so the two bits have to stay distinct.
constexpr uint16_t kShrinking = 0x0100;
constexpr uint32_t kSparkleAttributes = kPrimSpriteAlpha;

const CollisionEntry kSparkleSphere = {0, kShapeSphere, 0, 0, 0, {0, 0, 0}, 10.0f, 0, 0, 0, {0, 0, 0}};

// A neon keeps its kind in the mode, its frame in byte B and its pass count
// in the object word. The arrow its frame in the mode and its countdown in
// byte B; the star its timer in the object word and its frame in byte B;
// the ring its radius in the object word, its countdown in byte B and its
// sprite frame in the mode.
uint32_t& Passes(TaskWork* tw) { return tw->objectWord; }
// Frame and Countdown are the same byte under two names; a piece may use one of them, not both.
uint8_t& Frame(TaskWork* tw) { return tw->spareByteB; }
uint8_t& Countdown(TaskWork* tw) { return tw->spareByteB; }
float& Radius(TaskWork* tw) { return tw->objectFloat; }

// Its pass count reaches the third parameter: back to 0, and true.
bool PitchReached(TaskWork* tw) {
    // Counted before the test, so a third parameter of 6 gives true on every sixth pass. At 1 or
    // below, each pass gives true.
    if (static_cast<float>(++Passes(tw)) < tw->scale.z) return false;
    Passes(tw) = 0;
    return true;
}

ObjectNode* NeonModel(uint8_t kind) {
    if (kind == 0) return JackorraTableSigns.star;
    return kind < NeonFamily::Chain ? JackorraTableSigns.arrow : JackorraTableSigns.chain;
}

// Writes into the model itself, which all signs of that kind share, so the picture holds only
// until the next sign sets its own.
void SetPicture(ObjectNode* node, uint32_t texture) {
    if (node == nullptr || node->model == nullptr) return;
    static_cast<Model*>(node->model)->materials[0].texture = texture;
}

// Turned to face the camera where it stands.
void FaceCamera() {
    if (CameraView == nullptr) return;
    // Yaw goes on before pitch, so the tilt is about the axis already turned towards the camera.
    if (CameraView->rotation.y) kvRotateY(nullptr, CameraView->rotation.y);
    if (CameraView->rotation.x) kvRotateX(nullptr, CameraView->rotation.x);
}

} // namespace

// The star has no variants. For the other families a second parameter of exactly 0 or 1 picks the
// first or second, and anything else the third.
uint8_t NeonKindFor(uint8_t family, float parameterY) {
    if (family == NeonFamily::Star) return 0;
    const uint8_t variant = parameterY == 0.0f ? 0 : parameterY == 1.0f ? 1 : 2;
    return static_cast<uint8_t>(family + variant);
}
uint8_t NeonKind(const TaskWork* tw) { return static_cast<uint8_t>(tw->mode); }
uint8_t NeonFrame(const TaskWork* tw) { return tw->spareByteB; }

// Below the chains each kind owns two pictures in a row: kind 1 uses 2 and 3. A chain variant owns
// three pairs, with the odd number for material 0 and the even one for its child. The first
// variant at frame 2 is pair 2, pictures 13 and 12; the second starts at pair 3 with 15 and 14.
uint32_t NeonTexture(uint8_t kind, uint8_t frame, int material) {
    if (kind == 0) return frame;
    if (kind < NeonFamily::Chain) return frame + 2u * kind;
    const uint32_t pair = 3u * (kind - NeonFamily::Chain) + frame;
    return pair * 2 + (material == 0 ? 9u : 8u);
}

// The kind is settled once, from the family and the second parameter, and kept in the mode; later
// changes to that parameter have no effect.
template <uint8_t Family>
void NeonCycleMain(Task* task) {
    TaskWork* tw = task->work;
    tw->mode = static_cast<int8_t>(NeonKindFor(Family, tw->scale.y));
    Frame(tw) = 0;
    Passes(tw) = 0;
    task->exec = NeonCycleExec;
    task->display = NeonCycleDisplay;
    task->destructor = NullFunction;
}
// The template's body is visible only in this source file, so each family used elsewhere needs its
// instantiation here.
template void NeonCycleMain<NeonFamily::Star>(Task*);
template void NeonCycleMain<NeonFamily::Arrow>(Task*);
template void NeonCycleMain<NeonFamily::Chain>(Task*);

// Signs blink between two pictures, chains chase through three.
void NeonCycleExec(Task* task) {
    TaskWork* tw = task->work;
    if (PitchReached(tw)) {
        // Going down by one and keeping the low bit swaps 0 and 1: 0 - 1 is -1, whose low bit is
        // 1.
        if (NeonKind(tw) < NeonFamily::Chain) Frame(tw) = static_cast<uint8_t>((Frame(tw) - 1) & 1);
        else Frame(tw) = static_cast<uint8_t>((Frame(tw) + 1) % 3);
    }
    NeonCycleDisplay(task);
}

void NeonCycleDisplay(Task* task) {
    const TaskWork* tw = task->work;
    const uint8_t kind = NeonKind(tw);
    ObjectNode* node = NeonModel(kind);
    if (LogicPassesLeft != 0 || node == nullptr) return;
    // Has to happen for each sign right before its draw, since another of the same kind may have
    // left a different picture in the shared model.
    SetPicture(node, NeonTexture(kind, NeonFrame(tw), 0));
    // A chain's second row of bulbs is the child node, and it gets the other picture of the pair.
    if (kind >= NeonFamily::Chain) SetPicture(node->child, NeonTexture(kind, NeonFrame(tw), 1));
    GetJackorraTexlist(kTableTexlistId);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    // The first parameter scales all three axes, because the second and third hold the variant and
    // the pitch.
    kvScale(nullptr, tw->scale.x, tw->scale.x, tw->scale.x);
    DrawObjectCulled(node, tw->scale.x);
    kvPopMatrix1();
}

uint8_t DecorArrowFrame(const TaskWork* tw) { return static_cast<uint8_t>(tw->mode); }

void DecorArrowMain(Task* task) {
    task->work->mode = 0;
    Countdown(task->work) = kDecorArrowFrames;
    task->exec = DecorArrowExec;
    task->display = DecorArrowDisplay;
    task->destructor = NullFunction;
}

void DecorArrowExec(Task* task) {
    TaskWork* tw = task->work;
    // The countdown is lowered before the test, so it must be set above 0; from 0 the byte would
    // wrap to 255.
    if (--Countdown(tw) == 0) {
        Countdown(tw) = kDecorArrowFrames;
        tw->mode = static_cast<int8_t>((tw->mode + 1) & 3);
    }
    DecorArrowDisplay(task);
}

// Sorted with the see-through things, pulled well in front of them.
void DecorArrowDisplay(Task* task) {
    const TaskWork* tw = task->work;
    const ObjectNode* node = JackorraTableSigns.decorArrows[DecorArrowFrame(tw) & 3];
    if (LogicPassesLeft != 0 || node == nullptr) return;
    GetJackorraTexlist(kTableTexlistId);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    kvScale(nullptr, tw->scale.x, tw->scale.y, tw->scale.z);
    SetLateDepthBias(kDecorArrowDepthBias);
    DrawModelCulledSorted(static_cast<Model*>(node->model), 1, 1.0f);
    // The bias is global, so leaving it set would shift whatever is drawn next.
    SetLateDepthBias(0.0f);
    kvPopMatrix1();
}

uint8_t BigStarFrame(const TaskWork* tw) { return tw->spareByteB; }

void BigStarMain(Task* task) {
    Passes(task->work) = 0;
    Frame(task->work) = 0;
    task->exec = BigStarExec;
    task->display = BigStarDisplay;
    task->destructor = NullFunction;
}

void BigStarExec(Task* task) {
    TaskWork* tw = task->work;
    // The third parameter sets how many passes each of the eight frames stays up.
    if (PitchReached(tw)) Frame(tw) = static_cast<uint8_t>((Frame(tw) + 1) % kSpriteFrames);
    BigStarDisplay(task);
}

void BigStarDisplay(Task* task) {
    const TaskWork* tw = task->work;
    if (LogicPassesLeft != 0 || BigStarSprite.frames == nullptr) return;
    // Scaled in a local copy; multiplying the shared sprite would make it grow or shrink again on
    // each draw.
    Sprite star = BigStarSprite;
    star.scaleX *= tw->scale.x;
    star.scaleY *= tw->scale.x;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    FaceCamera();
    LateDrawWorldSprite(&star, SpriteInModel{}, BigStarFrame(tw), kSparkleAttributes, 0);
    kvPopMatrix1();
}

float SparkleRadius(const TaskWork* tw) { return tw->objectFloat; }
uint8_t SparkleFrame(const TaskWork* tw) { return static_cast<uint8_t>(tw->mode); }

// Starts at the full radius, which is also the value the exec takes to mean that the ring is at
// rest.
void SparkleRingMain(Task* task) {
    TaskWork* tw = task->work;
    InitCollision(task, &kSparkleSphere, 1, kKindCollision);
    Radius(tw) = kSparkleRadius;
    Countdown(tw) = kSparkleFrameStep;
    tw->mode = 0;
    task->exec = SparkleRingExec;
    task->display = SparkleRingDisplay;
    task->destructor = NullFunction;
}

// A ball passing through pulls the ring in to 10; then it opens out again.
void SparkleRingExec(Task* task) {
    // Returns at once when the task has been ended, before its work is used again.
    if (KillIfOutOfRangeSq(task, kSparkleRangeSq)) return;
    TaskWork* tw = task->work;
    if (TableFreshHit(tw)) {
        Radius(tw) = kSparkleHitRadius;
        // The latch makes a ball that stays inside count once. The shrinking bit picks the
        // direction, since the radius alone can't tell a ring closing from one opening.
        tw->flags |= kTableHitLatch | kShrinking;
    }
    // An exact comparison of floats works here because the growing branch ends by assigning this
    // same constant. The hit radius has to differ from it, or a hit would never start the ring
    // moving.
    if (Radius(tw) != kSparkleRadius) {
        if (tw->flags & kShrinking) {
            Radius(tw) -= kSparkleStep;
            // Clamped to the smallest radius before the direction turns, so the opening always
            // begins from the same size.
            if (Radius(tw) <= kSparkleSmallest) {
                Radius(tw) = kSparkleSmallest;
                tw->flags &= static_cast<uint16_t>(~kShrinking);
            }
        } else {
            Radius(tw) = Radius(tw) + kSparkleStep > kSparkleRadius ? kSparkleRadius : Radius(tw) + kSparkleStep;
        }
    }
    if (--Countdown(tw) == 0) {
        // Three passes a frame and eight frames make a cycle of 24 passes, which runs on whatever
        // the radius is doing.
        Countdown(tw) = kSparkleFrameStep;
        tw->mode = static_cast<int8_t>((tw->mode + 1) % kSpriteFrames);
    }
    SparkleRingDisplay(task);
    // Clears the hit flags, so it has to follow the test for a fresh hit.
    RegisterTableShapes(tw);
}

// Sixteen glowing sparkles round the ring, each turned to the camera.
void SparkleRingDisplay(Task* task) {
    const TaskWork* tw = task->work;
    if (LogicPassesLeft != 0 || SparkleSprite.frames == nullptr) return;
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    // With One as the destination factor, the sparkles add their light to what is behind them
    // instead of covering it.
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    FogOff();
    for (int i = 0; i < kSparkles; ++i) {
        // Even steps round a full turn of 65536; sixteen sparkles are 4096 apart.
        const int32_t a = i * (65536 / kSparkles);
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
        if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
        if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
        if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
        // Placed in the ring's own frame, after its rotations, so the whole circle tilts with the
        // piece. Sparkle 0 is at the top, and the one at angle 16384 is out along x.
        kvTranslate(nullptr, kvSin(a) * SparkleRadius(tw), kvCos(a) * SparkleRadius(tw), 0.0f);
        LateDrawWorldSprite(&SparkleSprite, SpriteInModel{}, SparkleFrame(tw), kSparkleAttributes, 0);
        kvPopMatrix1();
    }
    FogOn();
    // Fog and the destination factor are global, and both are put back for what is drawn
    // afterwards.
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
}

NeonWallModels JackorraNeonWall{};

namespace {

constexpr uint16_t kWallRunning = 0x0100;
constexpr int kWallSlideFrames = 4;

// The wall keeps its frame count in the object word; a panel its count in
// byte B and its place in the wall in the mode.
uint8_t& PanelCount(TaskWork* tw) { return tw->spareByteB; }

// The first panel is at -50 and each next one 20 further on: the same spacing as the wall's
// strips, so each panel sits over a strip.
Vec3 PanelPlace(int panel) { return {-50.0f + 20.0f * static_cast<float>(panel), 30.0f, 0.0f}; }

void SlideWall() {
    for (int m = 0; m < kNeonWallMeshes; ++m) {
        ModelMesh* mesh = JackorraNeonWall.meshes[m];
        if (mesh == nullptr || mesh->uvs == nullptr) continue;
        // The coordinates lie as pairs, so 2 * k + 1 moves the second of each and leaves the first
        // alone. Only the first kNeonWallSliding[m] pairs move, and that count must not exceed
        // what the mesh holds. The change is made in place and adds up; the cast back to 16 bits
        // wraps it.
        for (int k = 0; k < kNeonWallSliding[m]; ++k) mesh->uvs[2 * k + 1] = static_cast<int16_t>(mesh->uvs[2 * k + 1] + kNeonWallSlide);
    }
}

void DrawAt(const TaskWork* tw, ObjectNode* node) {
    if (LogicPassesLeft != 0 || node == nullptr) return;
    GetJackorraTexlist(kTableTexlistId);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    DrawObjectCulled(node, 1.0f);
    kvPopMatrix1();
}

} // namespace

// Below kNeonPanelSteady the count repeats every kNeonPanelBlink, showing model 1 for the first
// kNeonPanelBlinkOn counts and model 0 for the rest. From there on it shows model 2.
int NeonPanelModel(uint8_t count) {
    if (count >= kNeonPanelSteady) return 2;
    return count % kNeonPanelBlink < kNeonPanelBlinkOn ? 1 : 0;
}
uint8_t NeonPanelCount(const TaskWork* panel) { return panel->spareByteB; }

void NeonWallMain(Task* task) {
    const TaskWork* tw = task->work;
    for (int i = 0; i < kNeonWallPanels; ++i) {
        Task* panel = CreateChildTask(2, NeonPanelExec, task);
        // A panel that can't be created is skipped, and the rest keep their places.
        if (panel == nullptr) continue;
        const Vec3 at = PanelPlace(i);
        panel->work->mode = static_cast<int8_t>(i);
        panel->work->position = {tw->position.x + at.x, tw->position.y + at.y, tw->position.z + at.z};
        panel->work->rotation.y = tw->rotation.y;
        // All panels start at 0 and count on the same passes, so they blink together.
        PanelCount(panel->work) = 0;
    }
    Passes(task->work) = 0;
    task->exec = NeonWallExec;
    task->display = NeonWallDisplay;
    task->destructor = DestroyChildTasks;
}

// The panels count only while the logic runs.
void NeonWallExec(Task* task) {
    TaskWork* tw = task->work;
    // Set before the children run, because each panel reads it from its parent to decide whether
    // to count.
    tw->flags |= kWallRunning;
    // The slide changes the model, not the task, so it carries on from where it was and is not
    // undone when the wall goes away.
    if (++Passes(tw) % kWallSlideFrames == 0) SlideWall();
    DrawAt(tw, JackorraNeonWall.wall);
    RunChildTasks(task);
}

void NeonWallDisplay(Task* task) {
    // With the flag cleared, the panels run below are drawn again without counting.
    task->work->flags &= static_cast<uint16_t>(~kWallRunning);
    DrawAt(task->work, JackorraNeonWall.wall);
    RunChildTasks(task);
}

void NeonPanelExec(Task* task) {
    TaskWork* tw = task->work;
    // The count is a byte: after 255 it returns to 0 and the panel goes back to blinking.
    if (task->parent != nullptr && (task->parent->work->flags & kWallRunning) != 0) ++PanelCount(tw);
    DrawAt(tw, JackorraNeonWall.panels[NeonPanelModel(PanelCount(tw))]);
}

LoopEggModels JackorraLoopEggs{};

namespace {

// An egg keeps its path in byte B, its frame in the object word and how far
// round its loop it is in word A.
float& EggFrame(TaskWork* tw) { return tw->objectFloat; }
float& EggDistance(TaskWork* tw) { return tw->workFloatA; }

// Masked to one bit because there are two paths; the lap length is picked with the same mask, so
// path and length stay paired.
const PathData* EggPath(const TaskWork* tw) { return JackorraLoopEggs.paths[tw->spareByteB & 1]; }

} // namespace

float LoopEggDistance(const TaskWork* tw) { return tw->workFloatA; }

template <uint8_t Path>
void LoopEggMain(Task* task) {
    TaskWork* tw = task->work;
    tw->spareByteB = Path;
    EggFrame(tw) = 0.0f;
    EggDistance(tw) = 0.0f;
    task->exec = LoopEggExec;
    task->display = LoopEggDisplay;
    task->destructor = NullFunction;
}
template void LoopEggMain<0>(Task*);
template void LoopEggMain<1>(Task*);

void LoopEggExec(Task* task) {
    TaskWork* tw = task->work;
    EggFrame(tw) += kEggFrameStep;
    if (EggFrame(tw) >= kEggFrames) EggFrame(tw) = 0.0f;
    EggDistance(tw) += 1.0f;
    // One unit a pass, so a lap takes as many passes as the loop is long. These lengths also build
    // the paths, which keeps the jump back to 0 at the point where the loop closes.
    if (EggDistance(tw) >= kEggLoopLengths[tw->spareByteB & 1]) EggDistance(tw) = 0.0f;
    // Without a path the egg stays where it was placed, though its distance still moves on.
    if (const PathData* path = EggPath(tw)) {
        PathSample sample{};
        sample.distance = EggDistance(tw);
        GetPathPosition(path, &sample);
        tw->position = sample.position;
    }
    LoopEggDisplay(task);
}

// Turned to the camera, sorted a little behind the table's see-through
// pieces.
void LoopEggDisplay(Task* task) {
    const TaskWork* tw = task->work;
    const ObjectNode* egg = JackorraLoopEggs.egg;
    if (LogicPassesLeft != 0 || egg == nullptr) return;
    GetJackorraTexlist(kTableTexlistId);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // Only the yaw is followed, so the egg stays upright when the camera looks down.
    if (CameraView != nullptr && CameraView->rotation.y) kvRotateY(nullptr, CameraView->rotation.y);
    SetLateDepthBias(kEggDepthBias);
    DrawModelCulledSorted(static_cast<Model*>(egg->model), 1, 1.0f);
    SetLateDepthBias(0.0f);
    kvPopMatrix1();
}

namespace {

// Loop `which`: `points` corners from `start`, as long as `length`.
PathData* LoopPath(int which, Vec3 start, float length, int points) {
    // Static, so the returned pointer stays good after the call. There is room for two loops of 32
    // corners: `which` must be 0 or 1 and `points` from 1 to 32. A second call for the same loop
    // overwrites the first.
    static PathPoint store[2][32];
    static PathData paths[2];
    const float side = length / static_cast<float>(points);
    // The radius of the circle through the corners of a regular polygon with this side. A length
    // of 160 with 16 points gives a side of 10 and a radius of about 25.6.
    const float radius = side / (2.0f * std::sin(3.14159265f / static_cast<float>(points)));
    // The first corner at `start`, the loop round the point `radius` behind it.
    for (int i = 0; i < points; ++i) {
        const Angle a = static_cast<Angle>(i * 65536 / points);
        // At corner 0 the sine is 0 and the cosine 1, so the two radius terms in z cancel and the
        // corner falls on `start`. With 16 points, corner 4 is one radius along in x and one back
        // in z.
        store[which][i] = {0, 0, side, start.x + kvSin(a) * radius, start.y, start.z - radius + kvCos(a) * radius};
    }
    paths[which] = {kPathLooping, 0, static_cast<uint16_t>(points), length, store[which], nullptr};
    return &paths[which];
}

} // namespace

CardUvModels JackorraCardUv{};

uint16_t CardUvCounter(const TaskWork* tw) { return static_cast<uint16_t>(tw->objectWord & 0xFFF); }

// Builds the shifted coordinates from the saved originals each time, so no error piles up. The
// mesh is left pointing at the caller's buffer, which must outlive the draw and be followed by
// RestoreUvScroll.
void ApplyCardUvPanel(int i, uint16_t counter, int16_t* buffer) {
    UvScrollEntry& e = JackorraCardUv.panels[i].scroll;
    // The count is checked against the buffer's size, since a larger mesh would be written past
    // its end. A skipped panel is still drawn, with its own coordinates.
    if (e.mesh == nullptr || e.own == nullptr || e.count > kCardUvPairs) return;
    // The shifts are cut to 16 bits: a step of 32 at counter 4095 is 131040, which becomes 65504.
    CopyShiftedUvs(e.own, static_cast<uint16_t>(e.vStep * counter), buffer, static_cast<uint16_t>(e.uStep * counter),
                   e.count);
    e.mesh->uvs = buffer;
}

void CardUvMain(Task* task) {
    // Has to run after the panels are built and before the first draw, as ApplyCardUvPanel skips a
    // panel that has no saved originals.
    for (CardUvPanel& p : JackorraCardUv.panels) SaveUvScrollOriginals(&p.scroll, 1);
    task->work->objectWord = 0;
    task->exec = CardUvExec;
    task->display = CardUvDisplay;
    task->destructor = NullFunction;
}

void CardUvExec(Task* task) {
    TaskWork* tw = task->work;
    // The counter runs from 0 to 4095. For a step of 32 the wrap can't be seen: 32 * 4096 is
    // 131072, exactly two turns of a 16-bit value, the same as 0.
    tw->objectWord = (tw->objectWord + 1) & 0xFFF;
    CardUvDisplay(task);
}

void CardUvDisplay(Task* task) {
    const TaskWork* tw = task->work;
    if (LogicPassesLeft != 0) return;
    GetJackorraTexlist(kTableTexlistId);
    // One buffer serves all panels in turn, which works only because each is drawn and restored
    // before the next fills it.
    int16_t buffer[2 * kCardUvPairs];
    for (int i = 0; i < kCardUvPanels; ++i) {
        CardUvPanel& p = JackorraCardUv.panels[i];
        if (p.model == nullptr) continue;
        ApplyCardUvPanel(i, CardUvCounter(tw), buffer);
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, tw->position.x + p.at.x, tw->position.y + p.at.y, tw->position.z + p.at.z);
        DrawObjectCulled(p.model, 1.0f);
        kvPopMatrix1();
        // Without this the mesh would keep pointing at a local array after the function returns.
        RestoreUvScroll(&p.scroll, 1);
    }
}

// Stand-ins: the neons flat panels showing the table pack's pictures, the
// chain two rows of bulbs; the arrow's frames a point growing longer; the
// sprites plain frames.
void BuildTableSignModels() {
    TableSignModels& m = JackorraTableSigns;
    m.star = stand_in::TexturedBoxNode({{0, 8.0f, 0}, {8.0f, 8.0f, 0.5f}}, 0);
    m.arrow = stand_in::TexturedBoxNode({{0, 4.0f, 0}, {10.0f, 4.0f, 0.5f}}, 2);
    // Pictures 9 and 8 are what NeonTexture gives for the first chain variant at frame 0; the
    // child added next is the second row that the display retextures.
    m.chain = stand_in::TexturedBoxNode({{0, 6.0f, 0}, {16.0f, 1.5f, 0.5f}}, 9);
    m.chain->child = stand_in::TexturedBoxNode({{0, 2.0f, 0}, {16.0f, 1.5f, 0.5f}}, 8);
    const uint32_t colours[4] = {0xFFFF3030, 0xFFFF9030, 0xFFFFE030, 0xFFFFFF90};
    for (int f = 0; f < 4; ++f)
        m.decorArrows[f] = stand_in::BoxNode({{2.0f * static_cast<float>(f), 2.0f, 0}, {4.0f + 2.0f * static_cast<float>(f), 2.0f, 0.5f}}, colours[f]);
    BigStarSprite.texlist = stand_in::NoTextures();
    BigStarSprite.frames = stand_in::Frames(24, kSpriteFrames);
    SparkleSprite.texlist = stand_in::NoTextures();
    SparkleSprite.frames = stand_in::Frames(12, kSpriteFrames);
    // The wall six strips of the table pack's pictures stood on end, the
    // panels dark, lit and steady boxes.
    NeonWallModels& w = JackorraNeonWall;
    std::vector<ObjectNode*> strips;
    // This index hides the reference `m` above, so inside the loop it means the strip's number.
    for (int m = 0; m < kNeonWallMeshes; ++m) {
        Model* band = stand_in::TexturedBand({{-50.0f + 20.0f * static_cast<float>(m), 0.0f, 0.0f}, {9.0f, 0.0f, 25.0f}},
                                             static_cast<uint32_t>(3 + m), 4);
        // SlideWall works through these pointers, so they have to lead into the same meshes that
        // the wall draws.
        w.meshes[m] = &band->meshes[0];
        ObjectNode* strip = stand_in::Node(band);
        // A quarter turn stands the flat strip on end.
        strip->rotation[0] = -16384;
        strips.push_back(strip);
    }
    // Names six strips outright, so kNeonWallMeshes can't drop below six without a change here.
    w.wall = stand_in::Group({strips[0], strips[1], strips[2], strips[3], strips[4], strips[5]});
    const uint32_t panels[kNeonPanelModels] = {0xFF402040, 0xFFFF40FF, 0xFF40FFFF};
    for (int k = 0; k < kNeonPanelModels; ++k) w.panels[k] = stand_in::BoxNode({{0, 0, 1.0f}, {8.0f, 8.0f, 1.0f}}, panels[k]);
    // The card game's panels: strips of the table pack's pictures in a row,
    // sliding at their own steps.
    const uint16_t steps[kCardUvPanels][2] = {{8, 0}, {0, 8}, {16, 0}, {0, 16}, {4, 4}, {32, 0}, {0, 32}};
    for (int i = 0; i < kCardUvPanels; ++i) {
        Model* band = stand_in::TexturedBand({{0, 0, 0}, {10.0f, 0.5f, 10.0f}}, static_cast<uint32_t>(10 + i), 4);
        CardUvPanel& p = JackorraCardUv.panels[i];
        p.model = stand_in::Node(band);
        p.at = {-90.0f + 30.0f * static_cast<float>(i), 0.0f, 0.0f};
        // The last field starts as null and is meant to be filled by CardUvMain, so build the
        // panels before that task starts.
        p.scroll = {&band->meshes[0], kCardUvPairs, steps[i][0], steps[i][1], nullptr};
    }
    // The eggs circle the second table's deck, 20 and 40 above it, both
    // loops starting over the ball's start at (-430, 100).
    JackorraLoopEggs.paths[0] = LoopPath(0, {-430.0f, -220.0f, 100.0f}, kEggLoopLengths[0], 16);
    JackorraLoopEggs.paths[1] = LoopPath(1, {-430.0f, -200.0f, 100.0f}, kEggLoopLengths[1], 24);
    JackorraLoopEggs.egg = stand_in::BoxNode(stand_in::Sphere({0, 0, 0}, 6.0f), 0xFFFFE0A0);
}
