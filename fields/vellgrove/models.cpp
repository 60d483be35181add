/*
 * Builds the plain coloured box models used by Vellgrove's lifts, doors, gates, clock, cars and
 * train, and offers small helpers for texture packs and placed drawing. Models are put together
 * from box extents into node trees, whose child and sibling links are the order in which drawing
 * code looks for the parts. Each set is built on first use and kept, so everyone who asks shares
 * the same nodes and materials, and a change made through one pointer shows everywhere.
 */
#include "fields/vellgrove/models.h"

#include <cstring>
#include <vector>

#include "core/bind/bound_tex_packs.h"
#include "core/draw/drawing.h"
#include "core/load/texture_packs.h"
#include "core/work.h"
#include "fields/vellgrove/hotel_doors.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/land/ground_cache.h"

namespace {

// The corners of a box are numbered by their sides (bit 0 +x, bit 1 +y,
// bit 2 +z); each quad is two corners of one edge, then the two of the
// opposite edge.
constexpr int16_t kBoxQuads[24] = {2, 3, 6, 7, 0, 4, 1, 5, 0, 2, 4, 6, 1, 5, 3, 7, 0, 1, 2, 3, 4, 6, 5, 7};

// Builds the cabin, box and platform with their origins at floor level and their doorways at z 0,
// with the rooms behind at negative z. The sizes must agree with the collision shapes of the
// lifts.
VellgroveLiftTrees BuildLiftTrees() {
    using stand_in::Extent;
    VellgroveLiftTrees t{};
    // The cabin is 26 wide, 25 high and 31 deep behind its doorway.
    ObjectNode* frame = stand_in::Node(BoxesModel({Extent{{0.0f, 12.5f, -30.0f}, {12.0f, 12.5f, 1.0f}},
                                                   Extent{{13.0f, 12.5f, -15.0f}, {1.0f, 12.5f, 15.0f}},
                                                   Extent{{-13.0f, 12.5f, -15.0f}, {1.0f, 12.5f, 15.0f}},
                                                   Extent{{0.0f, 25.5f, -15.0f}, {14.0f, 0.5f, 16.0f}}},
                                                  0xFFA8B0C8));
    // The two leaves cover x 0 to 4.5 and 4.5 to 9, one side of the doorway only. DrawElevator
    // turns them round for the other side and expects the inner leaf as the child and the outer
    // one as its sibling.
    ObjectNode* inner = stand_in::BoxNode({{2.25f, 12.5f, 0.0f}, {2.25f, 12.5f, 0.5f}}, 0xFFD8B860);
    ObjectNode* outer = stand_in::BoxNode({{6.75f, 12.5f, 0.5f}, {2.25f, 12.5f, 0.5f}}, 0xFFC8A048);
    frame->child = inner;
    inner->sibling = outer;
    t.cabin = frame;
    // The box is 20 wide, 32 high and 24 deep, its floor one unit up.
    ObjectNode* box = stand_in::Node(BoxesModel({Extent{{0.0f, 0.5f, -12.0f}, {10.0f, 0.5f, 12.0f}},
                                                 Extent{{0.0f, 16.0f, -24.5f}, {10.0f, 16.0f, 0.5f}},
                                                 Extent{{10.5f, 16.0f, -12.0f}, {0.5f, 16.0f, 12.5f}},
                                                 Extent{{-10.5f, 16.0f, -12.0f}, {0.5f, 16.0f, 12.5f}},
                                                 Extent{{0.0f, 32.5f, -12.0f}, {11.0f, 0.5f, 12.5f}}},
                                                0xFF70A0D0));
    // The cabin's and the box's faces are land from either side: a player
    // stands on the box's floor whichever way its quads wind.
    for (ObjectNode* land : {frame, box}) {
        Model* m = static_cast<Model*>(land->model);
        for (int i = 0; i < m->materialCount; ++i)
            m->materials[i].attributes |= kMaterialTwoSided;
    }
    // One leaf serves both sides. It is centred on its origin and 10 wide, so DrawElevatorBox can
    // narrow it about its middle and shift it outwards.
    box->child = stand_in::BoxNode({{0.0f, 11.0f, 0.0f}, {5.0f, 11.0f, 0.5f}}, 0xFFE8E8F0);
    t.box = box;
    t.platform = stand_in::Node(stand_in::Box({{0.0f, 0.5f, 0.0f}, {26.0f, 0.5f, 26.0f}}, 0xFF60C068, 2));
    return t;
}

} // namespace

// Joins the boxes into one model of a single colour, with eight points and six quads for each box.
// Points aren't shared between boxes, so boxes that touch or overlap need no special care.
Model* BoxesModel(std::initializer_list<stand_in::Extent> boxes, uint32_t colour) {
    std::vector<Vec3> points;
    std::vector<int16_t> quads;
    for (const stand_in::Extent& e : boxes) {
        // Taken before this box's points are added, so it is the number of its first corner: 0 for
        // the first box, 8 for the second. Indices are 16-bit signed, which limits a model to 4095
        // boxes.
        const auto base = static_cast<int16_t>(points.size());
        for (int i = 0; i < 8; ++i) {
            // The bits of the corner number choose the signs. Corner 5 has bits 0 and 2 set, so it
            // lies at +x, -y, +z.
            points.push_back({e.centre.x + (i & 1 ? e.half.x : -e.half.x),
                              e.centre.y + (i & 2 ? e.half.y : -e.half.y),
                              e.centre.z + (i & 4 ? e.half.z : -e.half.z)});
        }
        // The table numbers corners from 0 to 7 and is moved up by the base. The first quad, 2 3 6
        // 7, becomes 10 11 14 15 in the second box, the top face in both.
        for (int16_t q : kBoxQuads)
            quads.push_back(static_cast<int16_t>(base + q));
    }
    return stand_in::Quads(points, quads, colour);
}

// The set itself is const but the nodes it points to are not: SetOutOfServiceLook changes the
// platform's materials through it.
const VellgroveLiftTrees& LiftTrees() {
    static const VellgroveLiftTrees trees = BuildLiftTrees();
    return trees;
}

// Does nothing once the first door is set, so it may be called again freely; the second door is
// bound only together with the first.
void BindHotelDoorTrees() {
    if (HotelDoorObjectA != nullptr) return;
    using stand_in::Extent;
    // Each door gets a frame of its own in its own colour. The inner posts end at 25 on either
    // side and the beam begins at 25, leaving an opening 50 wide and 25 high.
    const auto frame = [](uint32_t colour) {
        return stand_in::Node(BoxesModel({Extent{{-27.5f, 12.5f, 0.0f}, {2.5f, 12.5f, 1.0f}},
                                          Extent{{27.5f, 12.5f, 0.0f}, {2.5f, 12.5f, 1.0f}},
                                          Extent{{-33.0f, 14.0f, 0.0f}, {3.0f, 14.0f, 3.0f}},
                                          Extent{{33.0f, 14.0f, 0.0f}, {3.0f, 14.0f, 3.0f}},
                                          Extent{{0.0f, 27.0f, 0.0f}, {36.0f, 2.0f, 3.0f}}},
                                         colour));
    };
    const Extent leaf{{0.0f, 12.5f, 0.0f}, {6.1f, 12.5f, 0.8f}};
    HotelDoorObjectA = stand_in::Node(stand_in::Box(leaf, 0xFFE0C8A0, 2));
    HotelDoorObjectA->sibling = frame(0xFF906848);
    HotelDoorObjectB = stand_in::Node(stand_in::Box(leaf, 0xFFC0A070, 2));
    HotelDoorObjectB->sibling = frame(0xFF705030);
}

// Looks through the loaded groups first and the object packs second, so a name found in both comes
// from the groups. The name must not be null. A missing group table is accepted, and null means
// that no pack was found.
TexList* VellgroveFieldPack(const char* name) {
    for (TexlistGroup** g = TexlistGroupTable; g != nullptr && *g != nullptr; ++g) {
        for (int i = 0; i < (*g)->packCount; ++i) {
            const TexPackTableEntry& e = (*g)->packs[i];
            if (e.packName != nullptr && std::strcmp(e.packName, name) == 0) return e.list;
        }
    }
    // The null list ends this table. An entry without a name is only passed over, so it doesn't
    // cut the search short.
    for (TexPackTableEntry* e = VellgroveObjectTexPacks; e->list != nullptr; ++e) {
        if (e->packName != nullptr && std::strcmp(e->packName, name) == 0) return e->list;
    }
    return nullptr;
}

// An unknown name falls back to the stage's object textures, so some texture list is chosen either
// way.
void UseVellgroveFieldPack(const char* name) {
    if (TexList* list = VellgroveFieldPack(name))
        SetTexlist(list);
    else
        SetStageObjectTexlist();
}

// Leaves one matrix pushed, so the caller must pop it after drawing. It also selects the stage's
// object textures, so a caller that wants another pack has to choose it afterwards. Only the turn
// about y is applied; the other two angles are ignored.
void PushPlacedFrame(const TaskWork* tw) {
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
}

// Returns the face with the minute hand as its child and the hour hand as that hand's sibling. The
// nodes are shared, so turning a hand turns it for every user of the tree.
ObjectNode* ClockTree() {
    static ObjectNode* face = nullptr;
    if (face != nullptr) return face;
    face = stand_in::BoxNode({{0.0f, 40.0f, 0.0f}, {20.0f, 20.0f, 2.0f}}, 0xFFF0F0E0);
    // The hands stand up from the pivot at the face's middle, in front of it.
    ObjectNode* minute = stand_in::BoxNode({{0.0f, 8.0f, 0.0f}, {0.8f, 8.0f, 0.5f}}, 0xFF202020);
    ObjectNode* hour = stand_in::BoxNode({{0.0f, 5.0f, 0.0f}, {1.2f, 5.0f, 0.5f}}, 0xFF602020);
    // The face's front is at z 2. The hour hand fills z 2 to 3 and the minute hand 2.5 to 3.5, so
    // the minute hand passes in front.
    minute->position = {0.0f, 40.0f, 3.0f};
    hour->position = {0.0f, 40.0f, 2.5f};
    face->child = minute;
    minute->sibling = hour;
    return face;
}

// Builds each pairing of kind and colour once and returns a copy of its pointers. The collision
// tree has the same shape as the body but lies 13 further along x.
CarTrees CarTree(int kind, int colour) {
    using stand_in::Extent;
    // The painted kinds take one of six body colours; the others keep their
    // own paint.
    constexpr uint32_t kPaint[6] = {0xFFC03028, 0xFF2850C0, 0xFFE0E0E0, 0xFF30A040, 0xFFE0C020, 0xFF303030};
    // The zeros belong to the painted kinds, which take their colour from kPaint and don't read
    // this table.
    constexpr uint32_t kOwnPaint[4] = {0, 0xFF40B0B0, 0xFFE08020, 0};
    constexpr bool kPainted[4] = {true, false, false, true};
    // Body length, height and half width by kind; the cabin sits on top.
    constexpr float kLength[4] = {20.0f, 24.0f, 20.0f, 24.0f}, kHeight[4] = {7.0f, 7.0f, 5.5f, 8.0f};
    static CarTrees trees[4][6]{};
    // Keeps the index inside the tables by wrapping: kind 5 is treated as 1.
    kind &= 3;
    // A colour outside 0 to 5 becomes 0. Kinds with their own paint are also forced to 0, so they
    // fill one slot instead of six equal ones.
    colour = kPainted[kind] ? (colour < 0 || colour > 5 ? 0 : colour) : 0;
    CarTrees& t = trees[kind][colour];
    if (t.body != nullptr) return t;
    const uint32_t paint = kPainted[kind] ? kPaint[colour] : kOwnPaint[kind];
    const float l = kLength[kind], h = kHeight[kind];
    // The length serves as a half size, so a length of 20 gives a body 40 long. With height 7 the
    // body reaches from 0 to 7 and the cabin from 7 to 11.
    auto body = [&](float along) {
        return BoxesModel({Extent{{along, h / 2.0f, 0.0f}, {l, h / 2.0f, 7.5f}},
                           Extent{{along + 2.0f, h + 2.0f, 0.0f}, {l * 0.5f, 2.0f, 6.5f}}},
                          paint);
    };
    t.body = stand_in::Node(body(0.0f));
    t.collision = stand_in::Node(body(13.0f));
    return t;
}

namespace {

// Gate leaves are built to one side of their origin, not around it: the office pair covers x -20
// to 0 and 0 to 20. Turning or placing such a node therefore works from the edge where the two
// meet.
VellgroveGateTrees BuildGateTrees() {
    using stand_in::Extent;
    VellgroveGateTrees t{};
    t.officeFrame = stand_in::Node(BoxesModel({Extent{{40.0f, 20.5f, 0.0f}, {5.0f, 20.5f, 5.0f}},
                                               Extent{{-40.0f, 20.5f, 0.0f}, {5.0f, 20.5f, 5.0f}},
                                               Extent{{0.0f, 39.0f, 0.0f}, {45.0f, 2.0f, 2.0f}}},
                                              0xFF6A5A48));
    t.officeLeaves[0] = stand_in::BoxNode({{-10.0f, 20.5f, 0.0f}, {10.0f, 16.0f, 1.0f}}, 0xFFB09878);
    t.officeLeaves[1] = stand_in::BoxNode({{10.0f, 20.5f, 0.0f}, {10.0f, 16.0f, 1.0f}}, 0xFFA08868);
    // The boards reach from 0 to 14 and from 15 to 29, leaving a gap of one unit between them.
    t.barricadeBoards[0] = stand_in::BoxNode({{0.0f, 7.0f, 0.0f}, {12.0f, 7.0f, 0.6f}}, 0xFFE0A020);
    t.barricadeBoards[1] = stand_in::BoxNode({{0.0f, 22.0f, 0.0f}, {12.0f, 7.0f, 0.6f}}, 0xFFE0E0E0);
    t.buttonBase = stand_in::BoxNode({{0.0f, 0.0f, 4.0f}, {7.0f, 7.0f, 4.0f}}, 0xFFC02020);
    t.buttonCap = stand_in::BoxNode({{0.0f, 0.0f, 0.0f}, {5.0f, 5.0f, 2.0f}}, 0xFFF0D040);
    // These posts stand off the axes, at (25, -10) and (-10, 25), so the line between them runs
    // diagonally and is about 49.5 long.
    t.jackorraFrame = stand_in::Node(BoxesModel({Extent{{25.0f, 12.0f, -10.0f}, {5.0f, 12.0f, 5.0f}},
                                                 Extent{{-10.0f, 12.0f, 25.0f}, {5.0f, 12.0f, 5.0f}}},
                                                0xFF402060));
    t.jackorraLeaves[0] = stand_in::BoxNode({{-11.5f, 12.0f, 0.0f}, {11.5f, 12.0f, 1.0f}}, 0xFFD040A0);
    t.jackorraLeaves[1] = stand_in::BoxNode({{11.5f, 12.0f, 0.0f}, {11.5f, 12.0f, 1.0f}}, 0xFFA03080);
    t.stationWall = stand_in::BoxNode({{0.0f, 20.0f, 0.0f}, {40.0f, 30.0f, 2.0f}}, 0xFF808890);
    t.streetBarrier = stand_in::BoxNode({{0.0f, 6.0f, 0.0f}, {20.0f, 6.0f, 1.5f}}, 0xFFE02020);
    t.streetCarPart = stand_in::BoxNode({{0.0f, 8.0f, 0.0f}, {8.0f, 8.0f, 16.0f}}, 0xFF404048);
    t.streetCollision = stand_in::BoxNode({{0.0f, 15.0f, 30.0f}, {75.0f, 15.0f, 3.0f}}, 0xFFE02020);
    return t;
}

} // namespace

const VellgroveGateTrees& GateTrees() {
    static const VellgroveGateTrees trees = BuildGateTrees();
    return trees;
}

namespace {

// The car is 116 long with its floor's top at y 1. The side at +z is made of three pieces, which
// leaves two openings, each from 26 to 51 units off the middle and so 25 wide.
VellgroveTrainTrees BuildTrainTrees() {
    using stand_in::Extent;
    VellgroveTrainTrees t{};
    ObjectNode* car = stand_in::Node(BoxesModel({Extent{{0.0f, 0.5f, 0.0f}, {58.0f, 0.5f, 14.0f}},
                                                 Extent{{0.0f, 15.0f, -14.5f}, {58.0f, 15.0f, 0.5f}},
                                                 Extent{{0.0f, 30.5f, 0.0f}, {58.0f, 0.5f, 15.0f}},
                                                 Extent{{0.0f, 15.0f, 14.5f}, {26.0f, 15.0f, 0.5f}},
                                                 Extent{{54.5f, 15.0f, 14.5f}, {3.5f, 15.0f, 0.5f}},
                                                 Extent{{-54.5f, 15.0f, 14.5f}, {3.5f, 15.0f, 0.5f}}},
                                                0xFF3070C0));
    // A player stands on its floor whichever way the quads wind.
    Model* m = static_cast<Model*>(car->model);
    // Covers all the materials, because the floor and walls are parts of one model.
    for (int i = 0; i < m->materialCount; ++i)
        m->materials[i].attributes |= kMaterialTwoSided;
    t.car = car;
    t.panel = stand_in::BoxNode({{0.0f, 20.5f, 14.01f}, {4.25f, 9.0f, 1.0f}}, 0xFFD0D8E0);
    t.doors = stand_in::Held(car, 8);
    return t;
}

} // namespace

const VellgroveTrainTrees& TrainTrees() {
    static const VellgroveTrainTrees trees = BuildTrainTrees();
    return trees;
}

namespace {

// The single leaves are centred on their origin in height too, so they must be placed at half
// their height above the floor: 15.5 for the sliding leaf. The two frames have their foot at 0
// instead.
VellgroveDoorTrees BuildDoorTrees() {
    using stand_in::Extent;
    VellgroveDoorTrees t{};
    t.slidingLeaf = stand_in::BoxNode({{0.0f, 0.0f, 0.0f}, {1.0f, 15.5f, 6.875f}}, 0xFF90E0F0);
    // The same size as the sliding leaf but thin along z instead of x, so it fits a doorway that
    // faces the other way.
    t.kartLeaf = stand_in::BoxNode({{0.0f, 0.0f, 0.0f}, {6.875f, 15.5f, 1.0f}}, 0xFFF0A040);
    t.backLeaf = stand_in::BoxNode({{0.0f, 0.0f, 0.0f}, {0.5f, 10.0f, 5.0f}}, 0xFF8A6040);
    t.shopLeaves[0] = stand_in::BoxNode({{0.0f, 0.0f, 0.0f}, {1.0f, 13.75f, 7.5f}}, 0xFFC06080);
    t.shopLeaves[1] = stand_in::BoxNode({{0.0f, 0.0f, 0.0f}, {1.0f, 13.75f, 8.875f}}, 0xFF6080C0);
    t.shopFrame = stand_in::Node(BoxesModel({Extent{{0.0f, 30.0f, 20.0f}, {1.5f, 30.0f, 2.0f}},
                                             Extent{{0.0f, 30.0f, -20.0f}, {1.5f, 30.0f, 2.0f}},
                                             Extent{{0.0f, 29.0f, 0.0f}, {1.5f, 1.0f, 20.0f}}},
                                            0xFF404060));
    // The fixed panels begin at 35.5 - 19 = 16.5 on either side, leaving a doorway 33 wide between
    // them. The beam above starts at 30.
    t.stationFrame = stand_in::Node(BoxesModel({Extent{{55.0f, 25.5f, 0.0f}, {5.0f, 25.5f, 5.0f}},
                                                Extent{{-55.0f, 25.5f, 0.0f}, {5.0f, 25.5f, 5.0f}},
                                                Extent{{0.0f, 40.5f, 0.0f}, {55.0f, 10.5f, 1.0f}},
                                                Extent{{35.5f, 15.5f, 0.0f}, {19.0f, 15.0f, 0.5f}},
                                                Extent{{-35.5f, 15.5f, 0.0f}, {19.0f, 15.0f, 0.5f}}},
                                               0xFF506070));
    t.stationLeaf = stand_in::BoxNode({{0.0f, 0.0f, 0.0f}, {10.0f, 15.0f, 0.5f}}, 0xFFB0C0D0);
    return t;
}

} // namespace

const VellgroveDoorTrees& DoorTrees() {
    static const VellgroveDoorTrees trees = BuildDoorTrees();
    return trees;
}
