/*
 * Spawns small pooled sprites and moves them until their frame animation runs out. A spawner gets
 * a node from its group through Take, and Fill writes the node's own fields along with side arrays
 * indexed by the node's place in SpritePool. After that the node's update function drives it:
 * ShowFrame turns the frame counter into a frame or resets the node, and the rest of the update
 * advances counter, motion and scale. The groups have to be created before anything spawns; until
 * then Take returns null and the effect is silently dropped.
 */
#include "objects/effects/sprite_spawners.h"

#include <cmath>

#include "core/game_random.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "core/work.h"
#include "core/bind/slot_binding.h"
#include "core/draw/stand_in_models.h"
#include "platform/kv/math.h"
#include "platform/kv/matrix_stack.h"
#include "player/camera/camera.h"

// Frames of each group's animation (its sprite definition's frame table).
const int32_t SpriteFxFrameCounts[kFxGroupCount] = {8, 8, 8, 8, 8, 8, 10, 8, 8, 8};

namespace {

// Group defaults: size, growth, frame step, drag, gravity; white.
constexpr SpriteFxParams kSpinDefaults = {1.0f, 0.038f, 0.19f, 0.06f, 0.025f, {}, {}, 1, 1, 1, 1};
// With drag, the y speed settles at gravity / drag. Here that is 0.025 / 0.115, about 0.22 per
// update, against about 0.42 for the spin and rise defaults.
constexpr SpriteFxParams kTumbleDefaults = {1.0f, 0.038f, 0.19f, 0.115f, 0.025f, {}, {}, 1, 1, 1, 1};
constexpr SpriteFxParams kRiseDefaults = {1.0f, 0.038f, 0.19f, 0.06f, 0.025f, {}, {}, 1, 1, 1, 1};
// Spread, flash and flat sprites are filled from this too, but just for the white colour: their
// updates use fixed steps and do not read the parameters.
constexpr SpriteFxParams kStaticDefaults = {1.0f, 0.0f, 0.4f, 0.0f, 0.0f, {}, {}, 1, 1, 1, 1};
constexpr SpriteFxParams kTumbleGDefaults = {1.0f, 0.038f, 0.19f, 0.065f, 0.025f, {}, {}, 1, 1, 1, 1};
// Without drag or gravity the spawn velocity stays constant for the sprite's whole life.
constexpr SpriteFxParams kJDefaults = {1.0f, 0.038f, 0.19f, 0.0f, 0.0f, {}, {}, 1, 1, 1, 1};

// Each group's sprite definition: its texture list and frame table, bound at
// start-up (BindSpriteFxStandIns). A group without them draws nothing.
constexpr SpriteGroupDef kFxBlended = {nullptr, nullptr, 0, BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha};
// A destination factor of One adds the sprite to what is behind it, so overlapping sparks and
// flashes brighten each other.
constexpr SpriteGroupDef kFxAdditive = {nullptr, nullptr, 0, BlendFactor::SrcAlpha, BlendFactor::One};
SpriteGroupDef GroupDefs[kFxGroupCount] = {kFxBlended, kFxBlended, kFxBlended, kFxBlended, kFxAdditive,
                                            kFxAdditive, kFxBlended, kFxAdditive, kFxBlended, kFxBlended};

// This and the arrays below run parallel to SpritePool. ShowFrame does not clear them when a
// sprite ends, so a spawner has to write whatever its update reads.
float FrameCounters[kSpritePoolSize];
const SpriteFxParams* Params[kSpritePoolSize];
// Each sprite's own copy of the description it was spawned from: callers
// build descriptions on their stack, and the sprite reads the steps, drag
// and growth for the rest of its life.
SpriteFxParams ParamCopies[kSpritePoolSize];
// Set by the spread spawner after Fill, which leaves this array untouched.
int32_t SpinSpeeds[kSpritePoolSize];

// The subtraction counts nodes, not bytes. The modulo keeps the index inside the side arrays.
uint32_t IndexOf(const SpriteNode* node) { return static_cast<uint32_t>(node - SpritePool) % kSpritePoolSize; }


// Null means that the group does not exist yet or that AllocSprite gave no node, so callers test
// the result before Fill.
SpriteNode* Take(int group, SpriteUpdate update) {
    SpriteGroup* g = SpriteFxGroupEntries[group].group;
    if (g == nullptr) return nullptr;
    return AllocSprite(g, update);
}

// Takes the colour from params but not the size, position or velocity, which the spawner passes
// separately because it may scale or randomise them. The node's frame is not set here.
void Fill(SpriteNode* n, const Vec3& position, const Vec3& velocity, float scale, float counter, int32_t angle,
          const SpriteFxParams* params) {
    n->position = position;
    SpriteVelocity(n) = velocity;
    n->scale = scale;
    SpriteFrameCounter(n) = counter;
    n->angle = angle;
    n->color = {params->a, params->r, params->g, params->b};
    SpriteFxParams& own = ParamCopies[IndexOf(n)];
    // A reused node overwrites the copy left by its previous sprite, so nothing has to be
    // allocated or released.
    own = *params;
    SpriteParams(n) = &own;
}

// Shows the counter's frame; ends the node past last. True while it lives.
bool ShowFrame(SpriteNode* n, int32_t last) {
    // The cast drops the fraction: a counter of 6.95 still shows frame 6, and with last = 7 the
    // sprite lives until the counter reaches 8.
    const auto f = static_cast<int32_t>(SpriteFrameCounter(n));
    if (f > last) {
        n->frame = static_cast<int16_t>(last);
        // The sprite is over after this, so an update must return at once on false and leave the
        // node alone.
        ResetSprite(n);
        return false;
    }
    n->frame = static_cast<int16_t>(f);
    return true;
}

int32_t AnimLast(int group) { return SpriteFxFrameCounts[group] - 1; }

// Velocity changes before position, so the first update already moves by the damped speed. With
// the spin defaults a y speed of 1.0 becomes 0.94 + 0.025 = 0.965, and y moves by 0.965.
void DragStep(SpriteNode* n, const SpriteFxParams* p) {
    Vec3& v = SpriteVelocity(n);
    v.x *= 1.0f - p->drag;
    v.z *= 1.0f - p->drag;
    // Gravity is added after the drag and undamped; a positive value pushes toward positive y,
    // which makes smoke rise.
    v.y = v.y * (1.0f - p->drag) + p->gravity;
    n->position.x += v.x;
    n->position.y += v.y;
    n->position.z += v.z;
}

// Covers nodes whose parameter pointer was cleared through SpriteParams.
const SpriteFxParams* ParamsOr(SpriteNode* n, const SpriteFxParams* fallback) {
    return SpriteParams(n) != nullptr ? SpriteParams(n) : fallback;
}

} // namespace

// Entries, GroupDefs and SpriteFxFrameCounts share the order of SpriteFxGroupId, so a new group
// has to go into the same place in all of them.
SpriteGroupListEntry SpriteFxGroupEntries[kFxGroupCount] = {
    {&GroupDefs[0], 0, nullptr, nullptr}, {&GroupDefs[1], 0, nullptr, nullptr}, {&GroupDefs[2], 0, nullptr, nullptr},
    {&GroupDefs[3], 0, nullptr, nullptr}, {&GroupDefs[4], 0, nullptr, nullptr}, {&GroupDefs[5], 0, nullptr, nullptr},
    {&GroupDefs[6], 0, nullptr, nullptr}, {&GroupDefs[7], 0, nullptr, nullptr}, {&GroupDefs[8], 0, nullptr, nullptr},
    {&GroupDefs[9], 0, nullptr, nullptr}};

float& SpriteFrameCounter(SpriteNode* node) { return FrameCounters[IndexOf(node)]; }
const SpriteFxParams*& SpriteParams(SpriteNode* node) { return Params[IndexOf(node)]; }
int32_t& SpriteSpinSpeed(SpriteNode* node) { return SpinSpeeds[IndexOf(node)]; }
// The velocity lives in the node itself, so it needs no side array.
Vec3& SpriteVelocity(SpriteNode* node) { return node->userVector; }

// The random counter and angle keep sprites spawned together from animating in step. The counter
// starts no higher than 6, where the update begins to run faster.
void SpawnSpriteFxSpin(const Vec3* position, const Vec3* velocity, float size) {
    SpriteNode* n = Take(kFxSpin, SpriteFxSpinUpdate);
    if (n == nullptr) return;
    Fill(n, *position, *velocity, size * 0.15f, 6.0f * Random01(), DegreesToAngle(360.0f * Random01()),
         &kSpinDefaults);
}

// Size is scaled by 0.15 here and growth by 0.15 in the update, so both fields use one unit: size
// 1.0 with growth 0.038 starts at 0.15 and gains 0.0057 per update.
void SpawnSpriteFxSpinFromDesc(const SpriteFxParams* p) {
    SpriteNode* n = Take(kFxSpin, SpriteFxSpinUpdate);
    if (n == nullptr) return;
    Fill(n, p->position, p->velocity, p->size * 0.15f, 6.0f * Random01(), DegreesToAngle(360.0f * Random01()), p);
}

// Shares the spin update, which asks for the last frame of kFxSpin, so the two groups need equal
// frame counts.
void SpawnSpriteFxSpinB(const SpriteFxParams* p) {
    SpriteNode* n = Take(kFxSpinB, SpriteFxSpinUpdate);
    if (n == nullptr) return;
    Fill(n, p->position, p->velocity, p->size * 0.15f, 6.0f * Random01(), DegreesToAngle(360.0f * Random01()), p);
}

// The start angle is limited to 100 to 260 degrees rather than a full turn.
void SpawnSpriteFxTumble(const Vec3* position, const Vec3* velocity, float size) {
    SpriteNode* n = Take(kFxTumble, SpriteFxTumbleUpdate);
    if (n == nullptr) return;
    Fill(n, *position, *velocity, size * 0.17f, 5.0f * Random01(), DegreesToAngle(100.0f + 160.0f * Random01()),
         &kTumbleDefaults);
}

void SpawnSpriteFxTumbleFromDesc(const SpriteFxParams* p) {
    SpriteNode* n = Take(kFxTumble, SpriteFxTumbleUpdate);
    if (n == nullptr) return;
    Fill(n, p->position, p->velocity, p->size, 5.0f * Random01(), DegreesToAngle(100.0f + 160.0f * Random01()), p);
}

// The angle lies between 4096 and 8192 units, so these sprites lean to one side by varying
// amounts.
void SpawnSpriteFxRise(const Vec3* position, const Vec3* velocity, float scale) {
    SpriteNode* n = Take(kFxRise, SpriteFxRiseUpdate);
    if (n == nullptr) return;
    Fill(n, *position, *velocity, scale, 4.0f * Random01(), static_cast<int32_t>(8192.0f - 4096.0f * Random01()),
         &kRiseDefaults);
}

void SpawnSpriteFxRiseFromDesc(const SpriteFxParams* p) {
    SpriteNode* n = Take(kFxRise, SpriteFxRiseUpdate);
    if (n == nullptr) return;
    Fill(n, p->position, p->velocity, p->size, 4.0f * Random01(), static_cast<int32_t>(8192.0f - 4096.0f * Random01()),
         p);
}

void SpawnSpriteFxSpread(const Vec3* position, const Vec3* velocity, float scale, int32_t spinRange) {
    SpriteNode* n = Take(kFxSpread, SpriteFxSpreadUpdate);
    if (n == nullptr) return;
    Fill(n, *position, *velocity, scale, 0.0f, DegreesToAngle(360.0f * Random01()), &kStaticDefaults);
    // The spread update works from constants, so the pointer Fill stored is dropped.
    SpriteParams(n) = nullptr;
    // Subtracting half the range centres the spin on zero: a range of 1000 gives roughly -500 to
    // 500 angle units per update.
    SpriteSpinSpeed(n) = static_cast<int32_t>(Random01() * static_cast<float>(spinRange)) - spinRange / 2;
}

void SpawnSpriteFxStatic(const Vec3* position, float size) {
    SpriteNode* n = Take(kFxStatic, SpriteFxStaticUpdate);
    if (n == nullptr) return;
    Fill(n, *position, {}, size * 0.5f, 0.0f, 0, &kStaticDefaults);
}

void SpawnSpriteFxTumbleG(const Vec3* position, const Vec3* velocity, float size) {
    SpriteNode* n = Take(kFxTumbleG, SpriteFxTumbleGUpdate);
    if (n == nullptr) return;
    Fill(n, *position, *velocity, size * 0.15f, 5.0f * Random01(), DegreesToAngle(100.0f + 160.0f * Random01()),
         &kTumbleGDefaults);
}

void SpawnSpriteFxTumbleGFromDesc(const SpriteFxParams* p) {
    SpriteNode* n = Take(kFxTumbleG, SpriteFxTumbleGUpdate);
    if (n == nullptr) return;
    Fill(n, p->position, p->velocity, p->size * 0.15f, 5.0f * Random01(),
         DegreesToAngle(100.0f + 160.0f * Random01()), p);
}

void SpawnSpriteFxJ(uint32_t, float scale) {
    SpriteNode* n = Take(kFxRiseJ, SpriteFxJUpdate);
    if (n == nullptr) return;
    Fill(n, {}, {}, scale, 4.0f * Random01(), static_cast<int32_t>(8192.0f - 4096.0f * Random01()), &kJDefaults);
}

// The counter starts at 0 instead of a random value, so the whole animation is shown.
void SpawnSpriteFxJFromDesc(const SpriteFxParams* p) {
    SpriteNode* n = Take(kFxRiseJ, SpriteFxJUpdate);
    if (n == nullptr) return;
    Fill(n, p->position, p->velocity, p->size, 0.0f, static_cast<int32_t>(8192.0f - 4096.0f * Random01()), p);
}

void SpawnExplosionFlash(const Vec3* position, float size) {
    SpriteNode* n = Take(kFxFlash, SpriteFxFlashUpdate);
    if (n == nullptr) return;
    Fill(n, *position, {}, size, 0.0f, DegreesToAngle(360.0f * Random01()), &kStaticDefaults);
}

// Returns the node so that the caller can adjust it. The pointer is good until
// SpriteFlatFrameUpdate resets the node after its eight frames.
SpriteNode* SpawnSpriteFxFlat(const Vec3* position, float size) {
    SpriteNode* n = Take(kFxFlat, SpriteFlatFrameUpdate);
    if (n == nullptr) return nullptr;
    Fill(n, *position, {}, size * 0.15f, 0.0f, 0, &kStaticDefaults);
    // Fill leaves the frame alone and the update has not run yet, so a reused node could still
    // hold an old frame.
    n->frame = 0;
    return n;
}

void SpriteFxSpinUpdate(SpriteNode* n, SpriteGroup*) {
    if (!ShowFrame(n, AnimLast(kFxSpin))) return;
    const SpriteFxParams* p = ParamsOr(n, &kSpinDefaults);
    float& c = SpriteFrameCounter(n);
    // The end plays at double speed. From 0 with step 0.19 the counter passes 6 after 32 updates,
    // then gains 0.38 each time and passes 8 after 6 more.
    c += c >= 6.0f ? p->frameStep * 2.0f : p->frameStep;
    DragStep(n, p);
    n->scale += p->growth * 0.15f;
}

void SpriteFxTumbleUpdate(SpriteNode* n, SpriteGroup*) {
    if (!ShowFrame(n, 7)) return;
    const SpriteFxParams* p = ParamsOr(n, &kTumbleDefaults);
    float& c = SpriteFrameCounter(n);
    // The step is 0.266 up to frame 6 and 0.532 after it with the default frameStep of 0.19.
    c += c >= 6.0f ? p->frameStep * 2.8f : p->frameStep * 1.4f;
    DragStep(n, p);
    n->scale += p->growth * 0.255f;
}

void SpriteFxRiseUpdate(SpriteNode* n, SpriteGroup*) {
    if (!ShowFrame(n, 7)) return;
    const SpriteFxParams* p = ParamsOr(n, &kRiseDefaults);
    SpriteFrameCounter(n) += p->frameStep;
    DragStep(n, p);
    n->scale += p->growth;
}

// Sideways speed grows by 2% per update while vertical speed decays by 2%, so the sprites fan out
// flat. At 0.01 per update the eight frames last about 800 updates.
void SpriteFxSpreadUpdate(SpriteNode* n, SpriteGroup*) {
    if (!ShowFrame(n, AnimLast(kFxSpread))) return;
    SpriteFrameCounter(n) += 0.01f;
    n->angle += SpriteSpinSpeed(n);
    Vec3& v = SpriteVelocity(n);
    v.x *= 1.02f;
    v.z *= 1.02f;
    v.y *= 0.98f;
    n->position.x += v.x;
    n->position.y += v.y;
    n->position.z += v.z;
    // The scale loses a sixtieth of itself per update, so it is tiny long before the frames run
    // out.
    n->scale *= 0.98333335f;
}

void SpriteFxStaticUpdate(SpriteNode* n, SpriteGroup*) {
    if (!ShowFrame(n, AnimLast(kFxStatic))) return;
    const SpriteFxParams* p = ParamsOr(n, &kStaticDefaults);
    float& c = SpriteFrameCounter(n);
    c += c >= 15.0f ? p->frameStep * 2.0f : p->frameStep;
}

void SpriteFxTumbleGUpdate(SpriteNode* n, SpriteGroup*) {
    // This group has ten frames; the 9 has to follow its entry in SpriteFxFrameCounts.
    if (!ShowFrame(n, 9)) return;
    const SpriteFxParams* p = ParamsOr(n, &kTumbleGDefaults);
    SpriteFrameCounter(n) += p->frameStep;
    DragStep(n, p);
    n->scale += p->growth * 0.15f;
}

void SpriteFxJUpdate(SpriteNode* n, SpriteGroup*) {
    if (!ShowFrame(n, 7)) return;
    const SpriteFxParams* p = ParamsOr(n, &kJDefaults);
    SpriteFrameCounter(n) += p->frameStep;
    DragStep(n, p);
    n->scale += p->growth;
}

void SpriteFxFlashUpdate(SpriteNode* n, SpriteGroup*) {
    if (!ShowFrame(n, 7)) return;
    // Eight frames at 0.4 per update last about 20 updates.
    SpriteFrameCounter(n) += 0.4f;
}

// Uses fixed steps and ignores the node's parameters and velocity. The sprite drifts steadily in y
// and z, and its frames run three times as fast from frame 6 on.
void SpriteFxGrowUpdate(SpriteNode* n, SpriteGroup*) {
    if (!ShowFrame(n, AnimLast(kFxSpin))) return;
    float& c = SpriteFrameCounter(n);
    c += c >= 6.0f ? 0.57f : 0.19f;
    n->position.y += 0.3f;
    n->position.z += 0.1f;
    n->scale += 0.0057f;
}

void SpriteFlatFrameUpdate(SpriteNode* n, SpriteGroup*) {
    float& c = SpriteFrameCounter(n);
    const auto f = static_cast<int32_t>(c);
    // Shows frames 0 to 7 for one update each; the ninth update finds the counter at 8 and ends
    // the sprite.
    if (f < 8) {
        n->frame = static_cast<int16_t>(f);
        c += 1.0f;
        return;
    }
    n->frame = 7;
    ResetSprite(n);
}

void SpawnBossSpark(const Vec3* point, int32_t angle) {
    if (point == nullptr) return;
    // A full turn is 65536 units. At a quarter turn, 16384, s is 1.1, which gives an edge of 21.5
    // and a size of 0.495.
    const float s = std::sin(static_cast<float>(angle) * (6.283184f / 65536.0f)) + 0.1f;
    const float edge = 15.0f * s + 5.0f;
    const Vec3 at = {point->x + (Random01() - 0.5f) * edge, point->y + (Random01() - 0.5f) * edge,
                     point->z + (Random01() - 0.5f) * edge};
    SpawnSpriteFxStatic(&at, 0.45f * s);
}

void SpawnSpriteFxTowardCamera(const Vec3* position, const Vec3* velocity, float size, float distance) {
    Vec3 at = *position;
    if (CameraView != nullptr) {
        const Vec3 d = {CameraView->position.x - at.x, CameraView->position.y - at.y, CameraView->position.z - at.z};
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // A closer camera leaves the point where it is, so the sprite is not pulled past the
        // viewer. At length 100 and distance 20, k is 0.2 and the point moves a fifth of the way.
        if (length > distance) {
            const float k = distance / length;
            at = {at.x + d.x * k, at.y + d.y * k, at.z + d.z * k};
        }
    }
    SpawnSpriteFxSpin(&at, velocity, size);
}

void SpawnObjectSparkle(Task* task, const Vec3* localPoint, float size) {
    if (task == nullptr || task->work == nullptr || localPoint == nullptr) return;
    const TaskWork* tw = task->work;
    Matrix m;
    kvLoadIdentity(&m);
    if (tw->rotation.y) kvRotateY(&m, tw->rotation.y);
    Vec3 at = *localPoint, velocity = {0.0f, 0.2f, 0.0f};
    // The offset is turned about the object's origin first and moved to its position afterwards;
    // the other order would swing the position itself around the world origin.
    kvTransformVector(&m, &at, &at);
    kvTransformVector(&m, &velocity, &velocity);
    at = {at.x + tw->position.x, at.y + tw->position.y, at.z + tw->position.z};
    SpawnSpriteFxTowardCamera(&at, &velocity, size, 20.0f);
}

// The groups' packs are not among the data we load: each group shows blank
// stand-in frames, enough for its whole animation, in the colour each sprite
// carries. A definition the data filled keeps what it holds.
void BindSpriteFxStandIns() {
    for (int g = 0; g < kFxGroupCount; ++g) {
        SpriteGroupDef& def = GroupDefs[g];
        // Both pointers must be set to count as filled; a half-filled definition gets both
        // replaced. A second call therefore changes nothing once both are in place.
        if (def.texlist != nullptr && def.frames != nullptr) continue;
        def.texlist = stand_in::NoTextures();
        def.frames = stand_in::Frames(32, SpriteFxFrameCounts[g]);
    }
}

void RegisterSpriteFxBinding() { RegisterSlotBinder(SlotSource::StandIn, BindSpriteFxStandIns); }
