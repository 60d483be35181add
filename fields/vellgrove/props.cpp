/*
 * Runs the field's small fixed props from one table, and a planet with rings and moons from code
 * of its own. Each prop's Init passes its kind to StartProp, which stores it in objectWord; later
 * calls use that word to find the table row and the cached model tree again. The row decides
 * whether the task registers collision, where it tests its range and how it is drawn. The planet
 * keeps a phase in its work block, which its exec advances and its draw turns into one angle
 * shared by the four parts around the globe.
 */
#include "fields/vellgrove/props.h"

#include <algorithm>
#include <vector>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "fields/vellgrove/models.h"
#include "objects/range_out.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/collision/collision_info.h"

namespace {

constexpr uint8_t kPropCollisionKind = 4;
// The signal draws with this depth test, then puts the usual one back.
constexpr uint32_t kSignalZCompare = 3;

// The three helpers take a centre relative to the prop's place, then half sizes. An upright
// cylinder takes radius and half height: centre 22 with half height 22 stands from 0 to 44.
constexpr CollisionEntry Box(Vec3 c, Vec3 h) { return {0, kShapeBox, 0x77, 0, 0, c, h.x, h.y, h.z, 0, {0, 0, 0}}; }
constexpr CollisionEntry Upright(Vec3 c, float a, float b) {
    return {0, kShapeUprightCylinder, 0x77, 0, 0, c, a, b, 0.0f, 0, {0, 0, 0}};
}
// The second number is half the straight part, without the round ends. The first row's capsule
// adds up as 0.91 + 0.265 = 1.175, its centre height, so its lower end just touches the ground.
constexpr CollisionEntry Capsule(Vec3 c, float a, float b) {
    return {0, kShapeCapsule, 0x77, 0, 0, c, a, b, 0.0f, 0, {0, 0, 0}};
}

enum class Turn : uint8_t { ByYaw, None };
// InExec rows test their range in ObjSmallPropExec and InDisplay rows in DrawRangedSmallProp,
// while Never rows stay whatever the distance.
enum class Range : uint8_t { InExec, InDisplay, Never };

struct PropRow {
    std::vector<CollisionEntry> shapes;
    Turn turn;
    Range range;
    stand_in::Extent look; // the stand-in's box
    uint32_t colour;
    bool signal;           // drawn with the signal's depth test
};

const std::vector<PropRow>& Rows() {
    using E = stand_in::Extent;
    // Rows are found by prop number with no search, so their order must follow VellgroveProp. The
    // vector is static, so the shape pointers given to InitCollision stay good for the whole run.
    // In this table each InExec row has shapes and the other rows have none; a shape given to one
    // of those would not be registered, since their exec only draws.
    static const std::vector<PropRow> rows = {
        {{Capsule({0, 1.175f, 0}, 0.265f, 0.91f)}, Turn::ByYaw, Range::InExec, E{{0, 1.175f, 0}, {0.3f, 1.175f, 0.3f}},
         0xFF8090A0, false},
        {{Box({0, -1.95f, 1}, {4, 1.95f, 1})}, Turn::ByYaw, Range::InExec, E{{0, -1.95f, 1}, {4, 1.95f, 1}}, 0xFF40B060,
         false},
        {{Box({0, 2, 2.5f}, {2.41f, 2, 2.5f}), Box({0, 4.35f, 0.6f}, {2.41f, 4.35f, 0.6f})}, Turn::ByYaw, Range::InExec,
         E{{0, 4.35f, 2.5f}, {2.41f, 4.35f, 2.5f}}, 0xFFB05040, false},
        {{Box({0, 2.4f, 2.35f}, {2, 2.4f, 2.35f}), Box({0, 4.75f, 0.6f}, {2, 4.75f, 0.6f})}, Turn::ByYaw, Range::InExec,
         E{{0, 4.75f, 2.35f}, {2, 4.75f, 2.35f}}, 0xFFA06050, false},
        {{}, Turn::ByYaw, Range::InDisplay, E{{0, 3, 0}, {3, 3, 3}}, 0xFFD0D040, false},
        {{}, Turn::ByYaw, Range::InDisplay, E{{0, 2, 0}, {2, 2, 2}}, 0xFF40D0D0, false},
        {{Upright({0, 22, 0}, 1, 22)}, Turn::ByYaw, Range::InExec, E{{0, 22, 0}, {1, 22, 1}}, 0xFFE03030, true},
        {{Upright({0, 4, 0}, 2, 4), Upright({0, 4, 17}, 2, 4), Upright({0, 4, 34}, 2, 4), Upright({0, 4, 51}, 2, 4),
          Upright({0, 4, 68}, 2, 4)},
         Turn::None, Range::InExec, E{{0, 4, 0}, {2, 4, 2}}, 0xFF905030, false},
        {{}, Turn::ByYaw, Range::Never, E{{0, 4, 0}, {6, 4, 3}}, 0xFFC8B890, false},
        {{}, Turn::ByYaw, Range::Never, E{{0, 2, 0}, {3, 2, 1.5f}}, 0xFF303030, false},
        {{}, Turn::ByYaw, Range::InDisplay, E{{0, 8, 0}, {4, 8, 3}}, 0xFF8888B0, false},
        {{}, Turn::ByYaw, Range::InDisplay, E{{0, 6, 0}, {5, 6, 0.5f}}, 0xFFB08830, false},
        {{Box({0, 5.5f, 18}, {8, 5.5f, 1}), Box({0, 5.5f, -18}, {8, 5.5f, 1})}, Turn::ByYaw, Range::InExec,
         E{{0, 5.5f, 0}, {8, 5.5f, 19}}, 0xFF707078, false},
        {{}, Turn::ByYaw, Range::InDisplay, E{{0, 8, 0}, {4, 8, 3}}, 0xFF3050D0, false},
        {{}, Turn::ByYaw, Range::InDisplay, E{{0, 0.5f, 0}, {5, 0.5f, 5}}, 0xFFA07850, false},
        {{}, Turn::ByYaw, Range::InDisplay, E{{0, 4, 0}, {5, 4, 5}}, 0xFF906040, false},
        {{Upright({0, 4.5f, 0}, 2, 4.5f)}, Turn::ByYaw, Range::InExec, E{{0, 4.5f, 0}, {2, 4.5f, 2}}, 0xFFF02020, false},
        {{Box({0, 1.5f, 0}, {4, 1.5f, 9})}, Turn::ByYaw, Range::InExec, E{{0, 1.5f, 0}, {4, 1.5f, 9}}, 0xFFF0F0F0, false},
        {{Capsule({0, 6, 0}, 13, 6)}, Turn::ByYaw, Range::InExec, E{{0, 6, 0}, {13, 6, 13}}, 0xFFF080A0, false},
        {{Upright({0, 65, 0}, 1, 65)}, Turn::None, Range::InExec, E{{0, 65, 0}, {1, 65, 1}}, 0xFFB0B0B0, false},
    };
    return rows;
}

VellgroveProp Which(const TaskWork* tw) { return static_cast<VellgroveProp>(tw->objectWord); }
const PropRow& RowOf(const TaskWork* tw) { return Rows()[Which(tw)]; }

void StartProp(Task* task, VellgroveProp prop) {
    TaskWork* tw = task->work;
    const PropRow& row = Rows()[prop];
    // Must be set before the task first runs, because both the exec and the draw find their row
    // through it. It replaces whatever the word held.
    tw->objectWord = prop;
    // Only the yaw of the placement is kept, so a prop always stands upright.
    tw->rotation.x = tw->rotation.z = 0;
    if (!row.shapes.empty()) {
        InitCollision(task, row.shapes.data(), static_cast<uint32_t>(row.shapes.size()), kPropCollisionKind);
    }
    if (row.range == Range::InExec) {
        task->exec = ObjSmallPropExec;
        task->display = DrawSmallProp;
    } else {
        // Its display is also its exec.
        task->exec = DrawRangedSmallProp;
        task->display = DrawRangedSmallProp;
    }
}

void DrawAt(const TaskWork* tw, Model* model, Vec3 offset, bool turned) {
    kvPushMatrix(nullptr);
    // The offset is added along the world's axes before the turn, so the yaw spins the model about
    // the shifted point and does not swing the offset round.
    kvTranslate(nullptr, tw->position.x + offset.x, tw->position.y + offset.y, tw->position.z + offset.z);
    if (turned && tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    DrawModelCulled(model, 1.0f);
    kvPopMatrix1();
}

} // namespace

namespace {

// The traffic light's stand-in: its post in material 0 and its lamp box at
// the top in the sixth material, which shines by itself until the traffic
// starts (StartVellgroveTraffic takes that away).
constexpr int kSignalMaterials = kTrafficLightLamp + 1;
constexpr uint32_t kTrafficLightLampColour = 0xFFF0C020;
constexpr float kTrafficLightLampHalf = 2.5f;

ObjectNode* SignalTree(const PropRow& row) {
    const Vec3& top = row.look.centre;
    const float topY = top.y + row.look.half.y;
    // The lamp box ends level with the post's top. With the post's centre at 22 and half height 22
    // the top is 44, so the lamp's centre is 44 - 5 = 39 and it spans 34 to 44.
    const stand_in::Extent lamp{{top.x, topY - 2.0f * kTrafficLightLampHalf, top.z},
                                {kTrafficLightLampHalf, 2.0f * kTrafficLightLampHalf, kTrafficLightLampHalf}};
    Model* both = BoxesModel({row.look, lamp}, row.colour);
    // These arrays are static and the model keeps pointers into them, so this may run only once;
    // PropTree's cache sees to that.
    static ModelMesh meshes[2];
    static ModelMaterial materials[kSignalMaterials];
    // Every slot starts as a copy of the post's material, so the unused ones between post and lamp
    // hold valid values.
    for (ModelMaterial& m : materials) m = both->materials[0];
    materials[kTrafficLightLamp].diffuse = kTrafficLightLampColour;
    // Six quads a box: the post's, then the lamp's.
    meshes[0] = meshes[1] = both->meshes[0];
    meshes[0].polygonCount = meshes[1].polygonCount = 6;
    // Both meshes share one index array. The post's six quads use 6 x 4 = 24 indices, so the
    // lamp's begin 24 further on.
    meshes[1].polygons += 24;
    // The top two bits hold the mesh type and the bits below them the material number.
    meshes[1].typeMaterial = static_cast<uint16_t>(kMeshQuads << 14 | kTrafficLightLamp);
    both->meshes = meshes;
    both->meshCount = 2;
    both->materials = materials;
    both->materialCount = kSignalMaterials;
    return stand_in::Node(both);
}

} // namespace

// Builds a kind's tree on first request and then hands the same one to each caller, so a change to
// its materials shows on all props of that kind. A number past the last kind gives null.
ObjectNode* PropTree(VellgroveProp prop) {
    static ObjectNode* trees[kPropCount] = {};
    if (prop >= kPropCount) return nullptr;
    if (trees[prop] == nullptr) {
        const PropRow& row = Rows()[prop];
        trees[prop] = prop == kPropSignal ? SignalTree(row) : stand_in::BoxNode(row.look, row.colour);
    }
    return trees[prop];
}

void InitKomonoBin(Task* task) { StartProp(task, kPropKomonoBin); }
void InitKomonoExit(Task* task) { StartProp(task, kPropKomonoExit); }
void InitKomonoIsuA(Task* task) { StartProp(task, kPropKomonoIsuA); }
void InitKomonoIsuB(Task* task) { StartProp(task, kPropKomonoIsuB); }
void InitKomonoKeikoto(Task* task) { StartProp(task, kPropKomonoKeikoto); }
void InitKomonoRmlt(Task* task) { StartProp(task, kPropKomonoRmlt); }
void InitSignal(Task* task) { StartProp(task, kPropSignal); }
void InitS1Chair(Task* task) { StartProp(task, kPropS1Chair); }
void InitS2Kaseki(Task* task) { StartProp(task, kPropS2Kaseki); }
void InitS2Radio(Task* task) { StartProp(task, kPropS2Radio); }
void InitS2Robot(Task* task) { StartProp(task, kPropS2Robot); }
void InitS2Frame(Task* task) { StartProp(task, kPropS2Frame); }
void InitLfTesuri(Task* task) { StartProp(task, kPropLfTesuri); }
void InitS2AoRobot(Task* task) { StartProp(task, kPropS2AoRobot); }
void InitS2BoxFuta(Task* task) { StartProp(task, kPropS2BoxFuta); }
void InitS2BoxMi(Task* task) { StartProp(task, kPropS2BoxMi); }
void InitSyoukaki(Task* task) { StartProp(task, kPropSyoukaki); }
void InitPoolChair(Task* task) { StartProp(task, kPropPoolChair); }
void InitParasol(Task* task) { StartProp(task, kPropParasol); }
void InitPole(Task* task) { StartProp(task, kPropPole); }

void ObjSmallPropExec(Task* task) {
    // Once this returns true the task is being removed, so nothing after it may touch the
    // collision or draw.
    if (KillIfOutOfRange(task)) return;
    if (task->work->collision != nullptr) RegisterCollision(task->work);
    DrawSmallProp(task);
}

void DrawRangedSmallProp(Task* task) {
    // A Never row fails the first test, so the range call is not made for it. This function serves
    // as both exec and display, so the check comes with either call.
    if (RowOf(task->work).range == Range::InDisplay && KillIfOutOfRange(task)) return;
    DrawSmallProp(task);
}

void DrawSmallProp(Task* task) {
    const TaskWork* tw = task->work;
    const ObjectNode* tree = PropTree(Which(tw));
    // Nothing is drawn until LogicPassesLeft reaches zero. Returning here, before the depth test
    // is changed, means it is always put back.
    if (LogicPassesLeft != 0 || tree == nullptr || tree->model == nullptr) return;
    const PropRow& row = RowOf(tw);
    Model* model = static_cast<Model*>(tree->model);
    SetStageObjectTexlist();
    if (row.signal) kvSetZCompare(kSignalZCompare);
    if (Which(tw) == kPropS1Chair) {
        // The row of chairs runs along the world's z whatever the yaw.
        for (int i = 0; i < kChairCount; ++i) DrawAt(tw, model, {0.0f, 0.0f, kChairSpacing * i}, false);
    } else {
        DrawAt(tw, model, tree->position, row.turn == Turn::ByYaw);
    }
    if (row.signal) RestoreZCompare();
}

// ---- the planet ----

namespace {

// Refuses the players' pushes and keeps its centre where it is whatever its turn.
constexpr CollisionEntry kPlanetShape = {0, kShapeSphere, 0xE0, 0, kEntryUnrotatedCentre, {0, 30, 0}, 30.0f, 0.0f,
                                         0.0f, 0, {0, 0, 0}};

float& Phase(TaskWork* tw) { return tw->workFloatA; }

// The part's place in the sibling chain picks the order of turns. The first ring spins flat. The
// second is tilted about z before it spins, so it turns within its tilted plane. The moons take
// their node's tilt first and then spin about z, which carries them round the globe because their
// boxes lie off their nodes.
void DrawPart(const ObjectNode* part, int32_t a, int which) {
    if (part == nullptr || part->model == nullptr) return;
    Model* model = static_cast<Model*>(part->model);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, part->position.x, part->position.y, part->position.z);
    switch (which) {
    case 0:
        kvRotateY(nullptr, a);
        LateDrawModelCulled(model, 0, 1.0f);
        break;
    case 1:
        if (part->rotation[2]) kvRotateZ(nullptr, part->rotation[2]);
        kvRotateY(nullptr, a);
        if (part->rotation[0]) kvRotateX(nullptr, part->rotation[0]);
        LateDrawModelCulled(model, 0, 1.0f);
        break;
    default:
        if (part->rotation[0]) kvRotateX(nullptr, part->rotation[0]);
        if (part->rotation[1]) kvRotateY(nullptr, part->rotation[1]);
        kvRotateZ(nullptr, a);
        DrawModelCulled(model, 1.0f);
        break;
    }
    kvPopMatrix1();
}

} // namespace

ObjectNode* PlanetTree() {
    static ObjectNode* globe = nullptr;
    if (globe != nullptr) return globe;
    globe = stand_in::BoxNode(stand_in::Sphere({0, 30, 0}, 20.0f), 0xFF3070E0);
    // A ring and three moons, each at its node's place.
    ObjectNode* ring = stand_in::BoxNode({{0, 0, 0}, {32, 0.6f, 32}}, 0xFFE0C070);
    ObjectNode* tilted = stand_in::BoxNode({{0, 0, 0}, {26, 0.6f, 26}}, 0xFFC0A050);
    ObjectNode* moonA = stand_in::BoxNode({{24, 0, 0}, {3, 3, 3}}, 0xFFD0D0D0);
    ObjectNode* moonB = stand_in::BoxNode({{0, 28, 0}, {2, 2, 2}}, 0xFFB0B0B0);
    // All four turn about the globe's centre, 30 up. The first moon's box is 24 along x from that
    // point, so it circles at radius 24.
    ring->position = tilted->position = moonA->position = moonB->position = {0, 30, 0};
    tilted->rotation[2] = 0x1000;
    moonB->rotation[0] = 0x800;
    // DrawPlanet numbers the parts by this chain, so a new order would give them each other's
    // turns.
    globe->child = ring;
    ring->sibling = tilted;
    tilted->sibling = moonA;
    moonA->sibling = moonB;
    return globe;
}

void InitPlanet(Task* task) {
    TaskWork* tw = task->work;
    tw->rotation = {0, 0, 0};
    tw->mode = 0;
    Phase(tw) = 0.0f;
    InitCollision(task, &kPlanetShape, 1, kPropCollisionKind);
    task->exec = ObjPlanetExec;
    task->display = DrawPlanet;
}

void ObjPlanetExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    RegisterCollision(tw);
    Phase(tw) += kPlanetPhaseStep;
    // Keeps the phase from 0 up to but not including 1. It moves here and not in the draw, so
    // skipped draws don't slow the planet.
    if (Phase(tw) >= 1.0f) Phase(tw) -= 1.0f;
    DrawPlanet(task);
}

float PlanetPhase(const TaskWork* tw) { return tw->workFloatA; }

void DrawPlanet(Task* task) {
    TaskWork* tw = task->work;
    const ObjectNode* globe = PlanetTree();
    if (LogicPassesLeft != 0 || globe == nullptr) return;
    // A full phase cycle covers 65536 angle steps, so phase 0.25 gives 16384.
    const auto a = static_cast<int32_t>(Phase(tw) * 65536.0f);
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // The globe itself is drawn without a turn; only the parts around it use the angle.
    DrawModelCulled(static_cast<Model*>(globe->model), 1.0f);
    int which = 0;
    for (const ObjectNode* part = globe->child; part != nullptr && which < 4; part = part->sibling, ++which) {
        DrawPart(part, a, which);
    }
    kvPopMatrix1();
}
