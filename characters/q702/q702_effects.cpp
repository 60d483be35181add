// His short-lived effects: the wire cubes of the target markers, the sparks
// his feet throw, the puffs of his jet and of a hard landing, and the trail,
// muzzle flash, ring and spark sprites of his shots.
#include <cmath>
#include <initializer_list>

#include "characters/q702/q702_bound.h"
#include "characters/q702/q702_local.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/sprites.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/load/texture_packs.h"
#include "core/math/game_math.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/object_movement.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"
#include "platform/kv/texture_manager.h"
#include "player/collision/collision_info.h"
#include "player/player_move_steps.h"

namespace q702 {

namespace {

// One cube of +-5: its corners and its twelve edges (top, bottom, uprights).
const Vec3 kCubeCorners[8] = {{-5, 5, -5}, {5, 5, -5}, {5, 5, 5}, {-5, 5, 5},
                              {-5, -5, -5}, {5, -5, -5}, {5, -5, 5}, {-5, -5, 5}};
// Each pair of entries is one segment, so the 24 indices match the segment count of 12 in the two
// records below; a change here must change that count too.
const int16_t kCubeEdges[24] = {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6, 6, 7, 7, 4, 0, 4, 1, 5, 2, 6, 3, 7};
const uint32_t kRedCorners[8] = {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000,
                                 0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000};
const uint32_t kYellowCorners[8] = {0xFFFFFF00, 0xFFFFFF00, 0xFFFFFF00, 0xFFFFFF00,
                                    0xFFFFFF00, 0xFFFFFF00, 0xFFFFFF00, 0xFFFFFF00};
// The null pointers and the last zero are the built part of the record. They stay empty in this
// constant and are filled in the copies that BuildLineRecord receives.
const Q702LineRecord kDefaultA = {kCubeCorners, kRedCorners, kCubeEdges, 12, nullptr, nullptr, nullptr, 0};
const Q702LineRecord kDefaultB = {kCubeCorners, kYellowCorners, kCubeEdges, 12, nullptr, nullptr, nullptr, 0};

// Turns the indexed edges into a flat list with two vertices and two colours per segment, so 12
// segments give 24 of each. A corner shared by three edges is stored three times. The arrays come
// from the heap and belong to the record until FreeQ702StripRecords. The old pointers are
// overwritten, so the record must not own arrays when it comes in.
void BuildLineRecord(Q702LineRecord* r) {
    const int32_t n = 2 * r->segmentCount;
    r->builtVertices = static_cast<Vec3*>(AllocMemoryZero(static_cast<uint32_t>(n), sizeof(Vec3)));
    r->builtColours = static_cast<uint32_t*>(AllocMemoryZero(static_cast<uint32_t>(n), sizeof(uint32_t)));
    r->texCoords = nullptr;
    // A count of zero makes DrawRecordLines3D skip the record. If one of the two allocations
    // succeeded, its pointer stays in the record and is released with it later.
    if (r->builtVertices == nullptr || r->builtColours == nullptr) {
        r->vertexCount = 0;
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        r->builtVertices[i] = r->vertexTable[r->indexList[i]];
        r->builtColours[i] = r->colourTable[r->indexList[i]];
    }
    r->vertexCount = n;
}

// His effect list (14 textures) and spark list (12 textures) of set 6.
TexList* effectList(int which) {
    // The first list stands for the whole set: while it is missing, the others are not handed out
    // either. The index is used as it comes, so callers must stay within the lists of the set.
    const TexPackTableEntry* e = CharacterTexSetTable[kTexlistSet];
    if (e == nullptr || e[0].list == nullptr) return nullptr;
    return e[which].list;
}

// Eight units square about their centre: a shot 4 across, the muzzle flash
// 16 at its largest, a spark 1.6 growing to about 4.
constexpr SpriteFrame kEffectFrames[14] = {
    {8, 8, 4, 4, 0, 0, 255, 255, 0, 0}, {8, 8, 4, 4, 0, 0, 255, 255, 1, 0},
    {8, 8, 4, 4, 0, 0, 255, 255, 2, 0}, {8, 8, 4, 4, 0, 0, 255, 255, 3, 0},
    {8, 8, 4, 4, 0, 0, 255, 255, 4, 0}, {8, 8, 4, 4, 0, 0, 255, 255, 5, 0},
    {8, 8, 4, 4, 0, 0, 255, 255, 6, 0}, {8, 8, 4, 4, 0, 0, 255, 255, 7, 0},
    {8, 8, 4, 4, 0, 0, 255, 255, 8, 0}, {8, 8, 4, 4, 0, 0, 255, 255, 9, 0},
    {8, 8, 4, 4, 0, 0, 255, 255, 10, 0}, {8, 8, 4, 4, 0, 0, 255, 255, 11, 0},
    {8, 8, 4, 4, 0, 0, 255, 255, 12, 0}, {8, 8, 4, 4, 0, 0, 255, 255, 13, 0},
};

// The list is null here because the textures are not loaded when this is initialised;
// CreateQ702SparkSpriteGroup fills it in. The destination factor One makes overlapping sparks add
// up in brightness.
SpriteGroupDef sparkGroupDef = {nullptr, kEffectFrames, 0, BlendFactor::SrcAlpha, BlendFactor::One};
SpriteGroup* sparkGroup;

// The hover and landing puffs: the second effect group's spinning sprite.
SpriteFxParams puffDescriptor = {1.0f, 0.02f, 0.25f, 0.04f, -0.01f, {}, {}, 1.0f, 1.0f, 1.0f, 1.0f};

// Growth, frame step, drag and gravity are amounts per update call, not per second.
struct SparkParams {
    float size, growth, frameStep, drag, gravity;
};
constexpr SparkParams kSpark = {1.0f, 0.015f, 0.25f, 0.06f, 0.01f};

// The frame counter is also the lifetime. A spark that starts at frame 0 takes 32 steps of 0.25 to
// reach 8.0 and is reset on the call after that; one that starts at 4 takes 16. Frame 8 is shown
// for one step before the reset, so the frame table has to reach at least that far.
void Q702SparkSpriteUpdate(SpriteNode* node, SpriteGroup*) {
    float& frame = SpriteFrameCounter(node);
    // The texture set is released with the character while sparks may still be in flight, so a
    // spark whose list has gone ends itself instead of being drawn.
    if (frame >= 8.0f || IsTexlistNotLoaded(effectList(1))) {
        ResetSprite(node);
        return;
    }
    frame += kSpark.frameStep;
    node->frame = static_cast<int16_t>(frame);
    Vec3& v = SpriteVelocity(node);
    // Each update keeps 94 percent of the speed. The pull is added to y with a positive sign, so
    // sparks drift upwards and level out near 0.01 / 0.06, about 0.17 units per update.
    v.x *= 1.0f - kSpark.drag;
    v.z *= 1.0f - kSpark.drag;
    v.y = v.y * (1.0f - kSpark.drag) + kSpark.gravity;
    node->position = {node->position.x + v.x, node->position.y + v.y, node->position.z + v.z};
    node->scale += kSpark.growth;
}

// Opaque colour with strong red and green and a weaker blue, which keeps it between yellow, orange
// and green. Three draws of 0.5 give 176, 176 and 64.
uint32_t randomColour() {
    const uint32_t hi1 = 96 + static_cast<uint32_t>(Random01() * 160.0f);
    const uint32_t hi2 = 96 + static_cast<uint32_t>(Random01() * 160.0f);
    const uint32_t lo = static_cast<uint32_t>(Random01() * 128.0f);
    return 0xFF000000u | hi1 << 16 | hi2 << 8 | lo;
}

// Several logic passes can run before one picture. Effects move on in each pass but draw just in
// the last one, or they would be drawn several times over.
bool drawAllowed() { return LogicPassesLeft == 0; }

} // namespace

TexList* Q702EffectTexlist() { return effectList(0); }
const SpriteFrame* Q702EffectFrames() { return kEffectFrames; }

} // namespace q702

using namespace q702;

// The defaults have to be copied before building, since BuildLineRecord reads its tables from the
// record itself. The copy also wipes the built pointers, so records in use must go through
// FreeQ702StripRecords first.
void InitQ702StripRecords(Q702LineRecord* a, Q702LineRecord* b) {
    *a = kDefaultA;
    *b = kDefaultB;
    BuildLineRecord(a);
    BuildLineRecord(b);
}

// Clearing the pointers and the count leaves the record in a state that DrawRecordLines3D skips.
// The shared corner, colour and edge tables are constants and are not freed.
void FreeQ702StripRecords(Q702LineRecord* a, Q702LineRecord* b) {
    for (Q702LineRecord* r : {a, b}) {
        FreeMemory(r->builtVertices);
        FreeMemory(r->builtColours);
        r->builtVertices = nullptr;
        r->builtColours = nullptr;
        r->vertexCount = 0;
    }
}

// The vertices are passed as a plain run of floats, which relies on Vec3 being three floats
// without padding. The count is in lines, so 24 vertices are drawn as 12.
void DrawRecordLines3D(const Q702LineRecord* record, uint32_t colour) {
    if (record == nullptr || record->builtVertices == nullptr || record->vertexCount < 2) return;
    const PolygonRecord lines = {&record->builtVertices[0].x, record->builtColours, nullptr, record->vertexCount / 2};
    LateDrawLines3D(&lines, record->vertexCount / 2, colour, 4);
}

// Makes up to one spark for each of the points 3 and 2, while he is on some kind of ground. The
// offset is shifted first, then passed through SetupObjectMatrix, and the result is added to the
// body centre to place the spark.
void SpawnQ702SkidSparks(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (!(tw->flags & kPlayerGroundAny)) return;
    const Vec3 centre = BodyCentre(tw);
    for (int p : {3, 2}) {
        Vec3 d{pw->pointPositions[p].x - 4.0f, pw->pointPositions[p].y - 3.0f, pw->pointPositions[p].z};
        SetupObjectMatrix(tw, &d);
        Task* t = CreateTask(kTaskWork | kTaskMotionWork, 5, Q702SkidSparkExec);
        if (t == nullptr) return;
        t->work->position = {centre.x + d.x, centre.y + d.y, centre.z + d.z};
        t->work->rotation.y = tw->rotation.y;
        // The spark starts with his own velocity, and its first pass adds a random kick to it. His
        // heading goes along in rotation.y because that kick is aimed from it.
        const Vec3 v = PlayerMotion(mw)->velocity;
        t->motionWork->As<ObjectMotionWork>()->velocity = v;
    }
}

// The first pass chooses the kick and the starting angles, and later passes move the spark. With
// the counter at 60 it is moved 59 times and freed on the 60th later pass.
void Q702SkidSparkExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw == nullptr || task->motionWork == nullptr) {
        FreeTask(task);
        return;
    }
    Vec3& v = task->motionWork->As<ObjectMotionWork>()->velocity;
    if (tw->mode == 0) {
        const float k = 1.0f + 2.0f * Random01();
        Vec3 d{k, 0.0f, 0.0f};
        // A full turn is 0x10000, so 0x8000 points the kick behind him, spread by up to 20 degrees
        // to either side and raised by 30 to 60 degrees. With heading 0, no spread, a kick of 2
        // and a tilt of 30 degrees, the kick is about -1.73 in x and 1 in y.
        const int32_t yaw = 0x8000 - tw->rotation.y + DegreesToAngle(40.0f * Random01() - 20.0f);
        const int32_t tilt = DegreesToAngle(30.0f + 30.0f * Random01());
        // About z, then about y.
        const Vec3 z{d.x * kvCos(tilt), d.x * kvSin(tilt), 0.0f};
        d = {z.x * kvCos(yaw), z.y, -z.x * kvSin(yaw)};
        v = {v.x + d.x, v.y + d.y, v.z + d.z};
        tw->rotation.x = DegreesToAngle(360.0f * Random01());
        tw->rotation.z = DegreesToAngle(360.0f * Random01());
        tw->spareWord = 60;
        tw->mode = 1;
    } else {
        if (--tw->spareWord == 0) {
            FreeTask(task);
            return;
        }
        // An eighth of a turn per pass.
        tw->rotation.x += 0x2000;
        tw->rotation.z += 0x2000;
        v.y -= 0.16333334f;
        tw->position = {tw->position.x + v.x, tw->position.y + v.y, tw->position.z + v.z};
    }
    // The movement above has already run, so a pass without drawing does not slow the spark down.
    if (!drawAllowed()) return;
    // A single line of 1.5 units along x from the spark's position. Its two end colours are picked
    // anew at each draw, which makes it flicker.
    const float points[6] = {0.0f, 0.0f, 0.0f, 1.5f, 0.0f, 0.0f};
    const uint32_t colours[2] = {randomColour(), randomColour()};
    const PolygonRecord line = {points, colours, nullptr, 1};
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateX(nullptr, tw->rotation.x);
    kvRotateY(nullptr, tw->rotation.z);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    LateDrawLines3D(&line, 1, 0, 4);
    // Blend modes are shared state; without this the next thing drawn would add its light as well.
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    kvPopMatrix1();
}

// Places one puff near the ground while he hovers less than 30 units above it. The spread and size
// shrink with height: at 5 units k is 4 and the size 0.9, at 25 units k is -1 and the size 0.4. A
// negative k merely flips the random spread, and the size stays above zero throughout the allowed
// range.
void SpawnQ702Puffs(TaskWork* tw, MotionWork*, PlayerWork*, float groundHeight) {
    const float h = tw->position.y - groundHeight;
    if (!(h > 0.0f && h < 30.0f)) return;
    const int32_t a = DegreesToAngle(360.0f * Random01());
    const float k = (21.0f - h) * 0.25f;
    const int32_t y = tw->rotation.y;
    puffDescriptor.size = k * 0.1f + 0.5f;
    // A random point on a circle of radius 7, whose centre lies 10 units behind him. The
    // descriptor is shared with the landing puffs, so size, position and velocity are set again
    // before each spawn.
    puffDescriptor.position = {tw->position.x + 7.0f * kvCos(a) - 10.0f * kvCos(y), groundHeight + 1.5f,
                               tw->position.z + 7.0f * kvSin(a) - 10.0f * kvSin(y)};
    puffDescriptor.velocity = {(Random01() - 0.5f) * k, 0.0f, (Random01() - 0.5f) * k};
    SpawnSpriteFxSpinB(&puffDescriptor);
}

// A ring of twelve puffs, 30 degrees apart, scaled by his vertical speed: a speed of 4 gives size
// 0.9 and a drift of up to 2 units on each axis. The velocity must still hold the speed of the
// fall; at zero the puffs have size 0.5 and do not drift.
void SpawnQ702PuffsB(TaskWork* tw, MotionWork* mw) {
    const float v = std::fabs(PlayerMotion(mw)->velocity.y);
    for (int i = 0; i < 12; ++i) {
        const int32_t a = DegreesToAngle(30.0f * i);
        puffDescriptor.size = v * 0.1f + 0.5f;
        puffDescriptor.position = {tw->position.x + 7.0f * kvCos(a), tw->position.y + 1.5f,
                                   tw->position.z + 7.0f * kvSin(a)};
        puffDescriptor.velocity = {(Random01() - 0.5f) * v, 0.0f, (Random01() - 0.5f) * v};
        SpawnSpriteFxSpinB(&puffDescriptor);
    }
}

// Has to run after the character's texture set is loaded, as the set-up does, because the list is
// looked up once here and kept in the group definition.
void CreateQ702SparkSpriteGroup() {
    sparkGroupDef.texlist = effectList(1);
    sparkGroup = CreateSpriteGroup(&sparkGroupDef, 0);
}

// Does nothing until the group exists, and drops the spark when no sprite is free.
void SpawnQ702SparkSprite(const Vec3* point, const Vec3* direction, float scale) {
    if (sparkGroup == nullptr) return;
    SpriteNode* n = AllocSprite(sparkGroup, Q702SparkSpriteUpdate);
    if (n == nullptr) return;
    n->position = *point;
    SpriteVelocity(n) = *direction;
    n->scale = scale;
    // The start frame is cut to a whole number from 0 to 4, so sparks made together differ in
    // picture and in lifetime. A random value of 0.5 gives 2.
    SpriteFrameCounter(n) = static_cast<float>(static_cast<int32_t>(5.0f * Random01()));
    n->frame = static_cast<int16_t>(SpriteFrameCounter(n));
    n->angle = 0x2000 - DegreesToAngle(360.0f * Random01());
    n->color = {1.0f, 1.0f, 1.0f, 1.0f};
}

// The strength starts at 1 and loses 0.1 per pass, so the trail lasts about ten passes. The
// display function is installed on the first pass, so the trail can also be drawn without taking a
// step.
void Q702TrailExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw == nullptr) {
        FreeTask(task);
        return;
    }
    if (tw->mode == 0) {
        tw->workFloatA = 1.0f;
        task->display = Q702TrailDisplay;
        tw->mode = 1;
    } else {
        tw->workFloatA -= 0.1f;
        if (tw->workFloatA <= 0.0f) {
            FreeTask(task);
            return;
        }
    }
    Q702TrailDisplay(task);
}

void Q702TrailDisplay(Task* task) {
    const TaskWork* tw = task->work;
    ObjectNode* piece = BoundData.objects[kObjTrail];
    if (!drawAllowed() || tw == nullptr || piece == nullptr) return;
    const float v = tw->workFloatA;
    // The upgrade word travels in the upper half of objectWord, so the shot upgrade 0x0200 is bit
    // 25 of the whole. It sets the alpha here and makes the trail a quarter thicker below.
    const bool upgraded = (tw->objectWord >> 16) & kUpgradeShot;
    // Green and blue fall with the strength while red stays full, so the trail goes from white
    // towards red.
    const ColorF colour = {1.0f, v, v, upgraded ? 1.0f : 0.0f};
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    kvScale(nullptr, 2.5f, upgraded ? 1.25f : 1.0f, upgraded ? 1.25f : 1.0f);
    ApplyMaterialColor(&colour);
    DrawObject(piece);
    ApplyMaterialColor(&DefaultMaterialColor);
    kvPopMatrix1();
}

// Shown at sizes 2.0, 1.5, 1.0 and 0.5, then freed on the fifth pass. Halves are exact in floating
// point, so the count does not drift.
void Q702FlashExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw == nullptr) {
        FreeTask(task);
        return;
    }
    if (tw->mode == 0) {
        tw->workFloatA = 2.0f;
        task->display = Q702FlashDisplay;
        tw->mode = 1;
    } else {
        tw->workFloatA -= 0.5f;
        if (tw->workFloatA <= 0.0f) {
            FreeTask(task);
            return;
        }
    }
    Q702FlashDisplay(task);
}

void Q702FlashDisplay(Task* task) {
    const TaskWork* tw = task->work;
    if (!drawAllowed() || tw == nullptr) return;
    const float v = tw->workFloatA;
    // The sprite's own position is left empty because the world position goes to the draw call
    // separately.
    Sprite s = {{}, v, v, 0, Q702EffectTexlist(), Q702EffectFrames()};
    const ColorF red = {1.0f, 0.0f, 0.0f, -1.0f};
    ApplyMaterialColor(&red);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    LateDrawWorldSpriteAuto(&s, SpriteAtWorld{tw->position}, (tw->objectWord >> 16) & kUpgradeShot ? 1 : 0, 0x32);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    ApplyMaterialColor(&DefaultMaterialColor);
}

// Growth starts from the value already in workFloatA, as no pass here resets it. From 0 the ring
// is drawn at 0.5 up to 7.5, fifteen passes, and freed on the sixteenth. No display function is
// installed here; the drawing is part of this step.
void Q702RingExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw == nullptr) {
        FreeTask(task);
        return;
    }
    tw->workFloatA += 0.5f;
    if (tw->workFloatA >= 8.0f) {
        FreeTask(task);
        return;
    }
    ObjectNode* ring = BoundData.objects[kObjRing];
    if (!drawAllowed() || ring == nullptr) return;
    // The check above keeps this below 8, so the texture number stays between 0 and 7; 3.5 gives
    // texture 3. The model is shared, so each ring sets its own number just before it is drawn.
    const float v = tw->workFloatA;
    // Eight frames of the ring's texture, one per whole step of its growth.
    if (auto* model = static_cast<Model*>(ring->model); model && model->materials)
        model->materials[0].texture = static_cast<uint32_t>(v);
    // Fades as it grows: about 1.44 at the start, 1.0 at half growth and about 0.56 at the last
    // drawn step.
    const float c = 1.5f - v / 8.0f;
    const ColorF colour = {c, c, c, c};
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    kvScale(nullptr, v / 4.0f, v / 4.0f, v / 4.0f);
    // The texture number put in the material counts within this list, so the list has to be
    // current before the ring is drawn.
    SetTexlist(Q702EffectTexlist());
    ApplyMaterialColor(&colour);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    DrawObject(ring);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    ApplyMaterialColor(&DefaultMaterialColor);
    kvPopMatrix1();
}
