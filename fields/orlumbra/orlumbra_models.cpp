/*
 * Fills the shared Orlumbra tables of objects, actions, models, motions and texture lists that the
 * field's object kinds draw and collide with. RegisterOrlumbraBinding hands over two binders:
 * BindOrlumbraTables writes the slots from the data library's exports, and BindOrlumbraStandIns
 * puts plain boxes into slots that are still null. The library pass has to come first, because it
 * writes its slots without looking at them while the box pass skips filled ones. Null is therefore
 * the mark of an empty slot throughout. The remaining functions help the kinds' tasks attach a
 * collision node, switch solidity by distance, draw a two-part switch and read an action's length.
 */
#include "fields/orlumbra/orlumbra_models.h"

#include <utility>
#include <vector>

#include "core/bind/bound_exports.h"
#include "core/bind/slot_binding.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/task.h"
#include "core/work.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"

// Starts with every pointer null, which the box pass relies on to tell an empty slot from a bound
// one.
OrlumbraTables Orlumbra{};

namespace {

constexpr DataModule kDoz02 = DataModule::Doz02;

// Stand-in colours, one per kind.
constexpr uint32_t kCarColour = 0xFF3070C0, kRaftColour = 0xFF8A5A2A, kLeafColour = 0xFF40A040;
constexpr uint32_t kDebrisColour = 0xFF7A6A5A, kDoorColour = 0xFFB08850;
constexpr uint32_t kLadderColour = 0xFF9A7040, kPlaneColour = 0xFFC0C0C8;
constexpr uint32_t kButterflyColours[4] = {0xFFF0E040, 0xFFF08030, 0xFF60A0F0, 0xFFE070C0};
constexpr uint32_t kTreeColour = 0xFF2F7A2F, kGrassColour = 0xFF5AB04A;
constexpr uint32_t kCartColour = 0xFF705840;
constexpr uint32_t kSwitchColour = 0xFFD8C890, kStandColour = 0xFF8888A0;
constexpr uint32_t kItemColours[2] = {0xFFE0A020, 0xFF20C0E0};
constexpr uint32_t kStoneColour = 0xFF9A8A70, kGoldColour = 0xFFE0B030, kSilverColour = 0xFFC8C8D0;
constexpr uint32_t kLockColour = 0xFF6A6058, kButtonColour = 0xFFD02020;
constexpr uint32_t kGemColours[4] = {0xFF30D060, 0xFFD03040, 0xFF4060E0, 0xFFE0E040};
constexpr uint32_t kGateColour = 0xFF606070, kForgemawColour = 0xFF503030;
constexpr uint32_t kGlowColour = 0xFFFFE080, kSoilColour = 0xFF6A4A2A, kEggColour = 0xFFF4F0E0;
constexpr uint32_t kCageColour = 0xFF8A7A50, kMonkeyColour = 0xFF9A5A2A, kBedColour = 0xFFC8A0A0;
constexpr uint32_t kNightColour = 0xFF304060, kSandColour = 0xFFD8C080;
// The stand-in door action runs this many frames (closed at 0, open at the last).
constexpr uint32_t kStandInDoorFrames = 16, kStandInRaftFrames = 30;


using stand_in::Extent;

// Fills the slot only when it is empty, so a library object wins and a second call for the same
// index does nothing. An extent is a centre followed by half sizes: {{0, 20, 0}, {9, 20, 9}}
// reaches from 0 to 40 in y and from -9 to 9 in x and z.
void StandIn(int object, Extent extent, uint32_t colour) {
    if (Orlumbra.objects[object] == nullptr) Orlumbra.objects[object] = stand_in::BoxNode(extent, colour);
}
// As StandIn, but the offset goes into the node's position rather than into the box, for parts
// whose place is read from the node. The early return also keeps a library object's own position
// from being overwritten.
void StandInAt(int object, Vec3 at, Extent extent, uint32_t colour) {
    if (Orlumbra.objects[object] != nullptr) return;
    Orlumbra.objects[object] = stand_in::BoxNode(extent, colour);
    Orlumbra.objects[object]->position = at;
}
// Needs the object's slot filled beforehand: with a null object the action stays null too. When
// the library has the object but not the action, the action is made over the library's object.
void StandInAction(int action, int object, uint32_t frames) {
    if (Orlumbra.actions[action] == nullptr && Orlumbra.objects[object] != nullptr) {
        Orlumbra.actions[action] = stand_in::Held(Orlumbra.objects[object], frames);
    }
}
// A root drawing nothing over `count` pieces in a row, each a child or the
// sibling of the one before, as a piece tree holds them.
ObjectNode* PieceRow(int count, Vec3 first, Vec3 step, Extent piece, uint32_t colour) {
    // The root has no model of its own, so code that walks the pieces starts at its child.
    ObjectNode* root = stand_in::Node(nullptr);
    // link points at the pointer to fill next: the root's child for the first piece, then each
    // piece's sibling. That spares a special case for the first one.
    ObjectNode** link = &root->child;
    for (int k = 0; k < count; ++k) {
        ObjectNode* node = stand_in::BoxNode(piece, colour);
        // x advances with every piece, while y steps through three heights and z flips between two
        // depths, which makes a heap instead of a line. With first {-13, -3, -4} and step {2, 1.2,
        // 8}, piece 5 lands at x -3, y -0.6 (5 % 3 = 2) and z 4 (5 % 2 = 1).
        node->position = {first.x + step.x * static_cast<float>(k), first.y + step.y * static_cast<float>(k % 3),
                          first.z + step.z * static_cast<float>(k % 2)};
        *link = node;
        link = &node->sibling;
    }
    return root;
}

// Brakklod's statue, the heap of rocks and its glow, the dig places.
void BindTreasureStandIns() {
    // The two halves of the statue share one box size and differ only in place, the second
    // standing 22 along x. Action 8 is held on object 4, so it has to follow the call that fills
    // that object.
    StandIn(4, {{0, 20, 0}, {9, 20, 9}}, kStoneColour);
    StandInAt(5, {22, 0, 0}, {{0, 20, 0}, {9, 20, 9}}, kStoneColour);
    StandInAction(8, 4, 60);
    // Fourteen pieces run in x from -13 to 13 in steps of 2. Each is 4 wide, so neighbours overlap
    // in x and are told apart by their height and depth.
    if (Orlumbra.objects[48] == nullptr) Orlumbra.objects[48] = PieceRow(14, {-13, -3, -4}, {2, 1.2f, 8}, {{0, 0, 0}, {2, 1.5f, 2}}, kDebrisColour);
    if (Orlumbra.objects[49] == nullptr) Orlumbra.objects[49] = PieceRow(4, {-6, -0.5f, -2}, {4, 0.5f, 4}, {{0, 0, 0}, {1.5f, 1, 1.5f}}, kDebrisColour);
    StandIn(50, {{0, 0, 0}, {16, 1.5f, 9}}, kGlowColour);
    StandIn(51, {{0, 0.5f, 0}, {6, 0.5f, 6}}, kSoilColour);
    StandIn(52, {{0, 0.5f, 0}, {4, 0.5f, 4}}, kSoilColour);
    StandInAt(55, {0, 1, 0}, {{0, 0.5f, 0}, {3, 0.5f, 3}}, kSoilColour);
    StandInAt(53, {0, 1, 0}, {{0, 0.5f, 0}, {2, 0.5f, 2}}, kSoilColour);
    // Both actions hold soil objects filled a few lines above; placed before those calls they
    // would stay null when the library has neither.
    StandInAction(16, 51, 30);
    StandInAction(15, 52, 30);
}

// The egg stand: its pedestal, the slider the egg sits on (its child) and
// the part that lifts (the child's sibling); the egg. The cage: its floor,
// thirteen bars round it, the door, roof and hook, the monkey's place; the
// monkey, a body and head with the tail's node last, its six actions and
// the tail's segment and tip.
void BindCageStandIns() {
    OrlumbraBuiltIns& b = Orlumbra.builtIn;
    // The stand is built as one tree or not at all, so a library stand keeps its own child and
    // sibling. The pedestal's offset is in its box and its node stays at the origin, which lets
    // the slider and the lifting part give their positions in the same coordinates as that box.
    if (Orlumbra.objects[68] == nullptr) {
        ObjectNode* stand = stand_in::BoxNode({{-150, 20, -177}, {26, 20, 30}}, kStandColour);
        ObjectNode* slider = stand_in::BoxNode({{0, 0, 0}, {23, 9, 28}}, kDoorColour);
        slider->position = {-150, 46, -177};
        ObjectNode* lift = stand_in::BoxNode({{0, 0, 0}, {15, 12.5f, 28.5f}}, kDoorColour);
        lift->position = {-150, 30, -150};
        stand->child = slider;
        // The lifting part must be the slider's sibling, not its child: as a child it would move
        // along with the slider.
        slider->sibling = lift;
        Orlumbra.objects[68] = stand;
    }
    if (b.egg == nullptr) b.egg = stand_in::BoxNode({{0, 4, 0}, {3, 4, 3}}, kEggColour);
    if (b.eggTexlist == nullptr) b.eggTexlist = stand_in::NoTextures();
    StandInAt(39, {0, 7, 2}, {{0, -0.5f, 0}, {11, 0.5f, 11}}, kCageColour);
    // The order of this list decides where each bar stands, since the angle comes from the place
    // in the list and not from the object number. Object 41 comes before 40, so the list must not
    // be sorted.
    const int bars[13] = {27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 41, 40};
    for (int k = 0; k < 13; ++k) {
        // A full turn is 65536, cut into fourteen steps of about 4681: bar 1 stands at 4681 and
        // bar 12 at 56173. Thirteen bars leave the fourteenth place empty, which opens a double
        // gap before bar 0 for the door.
        const int32_t a = static_cast<int32_t>(65536.0f * static_cast<float>(k) / 14.0f);
        StandInAt(bars[k], {10.5f * kvSin(a), 0, 10.5f * kvCos(a)}, {{0, 6.5f, 0}, {0.4f, 6.5f, 0.4f}}, kCageColour);
    }
    // The door's angle is half a step back from bar 0, on the same circle of radius 10.5. Its box
    // is 5 wide where a bar is 0.8.
    StandInAt(38, {10.5f * kvSin(-2341), 0, 10.5f * kvCos(-2341)}, {{0, 6.5f, 0}, {2.5f, 6.5f, 0.3f}}, kCageColour);
    StandInAt(42, {0, 13, 0}, {{0, 0.5f, 0}, {11.5f, 0.5f, 11.5f}}, kCageColour);
    StandInAt(43, {0, 14, 0}, {{0, 3, 0}, {0.6f, 3, 0.6f}}, kCageColour);
    // An empty node that draws nothing and only gives a position.
    if (Orlumbra.objects[44] == nullptr) {
        Orlumbra.objects[44] = stand_in::Node(nullptr);
        Orlumbra.objects[44]->position = {0, 0, 0};
    }
    if (b.monkey == nullptr) {
        ObjectNode* body = stand_in::BoxNode({{0, 2, 0}, {1.5f, 2, 2.5f}}, kMonkeyColour);
        ObjectNode* head = stand_in::BoxNode({{0, 0, 0}, {1.3f, 1.3f, 1.3f}}, kMonkeyColour);
        head->position = {0, 4.5f, -2};
        body->child = head;
        ObjectNode* last = head;
        // Pads the tree with 36 empty siblings after the body (0) and the head (1), so that the
        // last node is number 37. Its position is then set to the root of the tail, behind the
        // body at z 2.5. Changing the number of nodes moves the tail's node to another place in
        // the tree.
        for (int k = 2; k <= 37; ++k) {
            last->sibling = stand_in::Node(nullptr);
            last = last->sibling;
        }
        last->position = {0, 2, 2.5f};
        b.monkey = body;
    }
    // Frame counts by action number: the walk, kMonkeyWalkAction 2, runs 16 frames and the turn,
    // kMonkeyTurnAction 5, runs 7. The actions are held on b.monkey, which must be set by this
    // point.
    const uint32_t frames[kMonkeyActionCount] = {16, 16, 16, 13, 16, 7};
    for (int k = 0; k < kMonkeyActionCount; ++k) {
        if (b.monkeyActions[k] == nullptr) b.monkeyActions[k] = stand_in::Held(b.monkey, frames[k]);
    }
    // Both tail boxes begin at their own origin and reach along x, the segment to 1.6 and the tip
    // to 1.0, so each can be turned about the end where it joins the one before. The tip is the
    // thicker of the two.
    if (b.monkeyTail[0] == nullptr) b.monkeyTail[0] = stand_in::Box({{0.8f, 0, 0}, {0.8f, 0.3f, 0.3f}}, kMonkeyColour);
    if (b.monkeyTail[1] == nullptr) b.monkeyTail[1] = stand_in::Box({{0.5f, 0, 0}, {0.5f, 0.45f, 0.45f}}, kMonkeyColour);
    if (b.monkeyTexlist == nullptr) b.monkeyTexlist = stand_in::NoTextures();
    StandIn(98, {{0, 5, 0}, {18, 5, 22}}, kBedColour);
    if (Orlumbra.models[15] == nullptr) Orlumbra.models[15] = stand_in::Box({{0, 0, 0}, {2, 2, 0.2f}}, kGlowColour);
}

// What the level task puts up itself: the gates and the sphere row of the
// gate set, the sliding doors, the flag statue shut, opening and fallen, the
// time-of-day models, the swinging gate, the stepping stones, the pillar
// and its rocks, the sand over the entrance.
void BindFixedObjectStandIns() {
    // Each action gets a box of its own that goes into no object slot, so these gates can be
    // reached through their actions only.
    for (int a : {18, 20, 21}) {
        if (Orlumbra.actions[a] == nullptr) Orlumbra.actions[a] = stand_in::Held(stand_in::BoxNode({{0, 20, 0}, {30, 20, 2}}, kGateColour), 30);
    }
    if (Orlumbra.objects[67] == nullptr) {
        // The zero step stacks all six spheres on one spot, because PieceRow can only alternate z
        // between two depths. The loop below then spreads them along z, 160 apart: 40, 200, 360,
        // 520, 680 and 840.
        Orlumbra.objects[67] = PieceRow(6, {0, 20, 40}, {0, 0, 0}, {{0, 0, 0}, {0.5f, 0.5f, 0.5f}}, kGateColour);
        int k = 0;
        // This walk relies on the pieces being siblings under the root's child, as PieceRow links
        // them.
        for (ObjectNode* n = Orlumbra.objects[67]->child; n != nullptr; n = n->sibling) n->position.z = 40.0f + 160.0f * static_cast<float>(k++);
    }
    StandIn(71, {{0, 42, 0}, {42, 2, 3}}, kDoorColour);
    StandIn(72, {{0, 1, 0}, {42, 1, 3}}, kDoorColour);
    // The wings are 40 wide and set 20 to either side, so they cover x from -40 to 0 and from 0 to
    // 40 and meet in the middle, inside a frame reaching 42 each way.
    StandInAt(70, {-20, 0, 0}, {{0, 20, 0}, {20, 20, 1}}, kDoorColour);
    StandInAt(69, {20, 0, 0}, {{0, 20, 0}, {20, 20, 1}}, kDoorColour);
    StandIn(64, {{0, 20, 0}, {8, 20, 8}}, kStoneColour);
    StandIn(66, {{0, 5, 0}, {20, 5, 8}}, kStoneColour);
    StandIn(63, {{0, 5, 0}, {20, 5, 8}}, kStoneColour);
    StandInAction(19, 64, 60);
    // Each pair has one size and two colours, so a change of the time of day shows as a change of
    // colour alone.
    StandIn(81, {{0, 15, 0}, {10, 15, 10}}, kTreeColour);
    StandIn(82, {{0, 15, 0}, {10, 15, 10}}, kNightColour);
    StandIn(84, {{0, 10, 0}, {8, 10, 8}}, kTreeColour);
    StandIn(85, {{0, 10, 0}, {8, 10, 8}}, kNightColour);
    // The box runs from 0 to 30 in x, which puts the model's origin on its edge: a turn about y
    // swings it like a door instead of spinning it about its middle.
    if (Orlumbra.models[2] == nullptr) Orlumbra.models[2] = stand_in::Box({{15, 20, 0}, {15, 20, 1}}, kGateColour);
    StandIn(45, {{0, 2, 0}, {60, 2, 20}}, kStoneColour);
    StandInAt(22, {-30, 0, 0}, {{0, 2, 0}, {25, 2, 18}}, kStoneColour);
    StandInAt(21, {30, 0, 0}, {{0, 2, 0}, {25, 2, 18}}, kStoneColour);
    // Reaches from -40 up to 0 in y, so the model's origin is at the pillar's top.
    if (Orlumbra.models[5] == nullptr) Orlumbra.models[5] = stand_in::Box({{0, -20, 0}, {30, 20, 30}}, kStoneColour);
    if (Orlumbra.models[7] == nullptr) Orlumbra.models[7] = stand_in::Box({{0, 0, 0}, {1, 1, 1}}, kDebrisColour);
    // Wraps whatever model 5 holds by now, the library's or the box, so it must come after the
    // line that fills model 5.
    if (Orlumbra.objects[46] == nullptr) Orlumbra.objects[46] = stand_in::Node(Orlumbra.models[5]);
    StandIn(113, {{0, 0, 0}, {20, 20, 40}}, kSandColour);
    // Only the motion is kept from the action that Held builds here. Object 113 is filled just
    // above and has to be there first.
    if (Orlumbra.motions[1] == nullptr) Orlumbra.motions[1] = stand_in::Held(Orlumbra.objects[113], 60)->motion;
}

} // namespace

// Gives a task its own node for dynamic collision, built from a table object without changing that
// object. It returns null, with the task's objectPtr left as it was and nothing registered, when
// the object is null or no node can be had; callers must be ready for that. The node takes only
// the task's yaw and a scale of 1, whatever rotation or scale the object has.
ObjectNode* AttachObjectNode(Task* task, const ObjectNode* object, uint32_t flags, bool atObjectOffset) {
    if (object == nullptr) return nullptr;
    TaskWork* tw = task->work;
    ObjectNode* node = AllocDynamicObject();
    if (node == nullptr) return nullptr;
    node->flags = object->flags;
    node->scale = {1.0f, 1.0f, 1.0f};
    node->rotation[0] = node->rotation[2] = 0;
    node->rotation[1] = tw->rotation.y;
    node->position = tw->position;
    // The object's offset is added as it stands, not turned by the task's yaw: a task at x 100
    // with an object offset of 22 gives x 122 whichever way it faces.
    if (atObjectOffset) {
        node->position = {tw->position.x + object->position.x, tw->position.y + object->position.y,
                          tw->position.z + object->position.z};
    }
    node->model = object->model;
    // The links are cut, so the node covers the object's own model and none of its children or
    // siblings.
    node->child = node->sibling = nullptr;
    tw->objectPtr = node;
    // Registration comes last, when the node's place and model are complete and objectPtr already
    // refers to it.
    RegisterDynamicCollision(flags, task, node);
    return node;
}

// Sets or clears the collision flag from where the players are at the moment of the call, so it
// has to be called again as they move. The other flags are left alone.
void SetSolidNearPlayer(TaskWork* tw, float radius) {
    if (FindPlayerInSphere(&tw->position, radius) != 0) tw->flags |= kTaskDynamicCollision;
    else tw->flags &= static_cast<uint16_t>(~kTaskDynamicCollision);
}

// Draws nothing unless both models are there. The return comes before the push, so the matrix
// stack stays balanced on that path as well.
void DrawBaseAndButton(const TaskWork* tw, Model* base, Model* button, float depth) {
    if (base == nullptr || button == nullptr) return;
    SetTexlist(Orlumbra.texlists[kOlObjectTexlist]);
    kvPushMatrix(nullptr);
    // The move comes before the turn, so the model turns about its own place and not about the
    // world's origin.
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    DrawModelAltMaterial(base);
    // Added on top of the base's matrix, so the button follows the base's place and yaw. depth
    // runs along y: -1 draws the button one unit lower than it was modelled.
    kvTranslate(nullptr, 0.0f, depth, 0.0f);
    DrawModelAltMaterial(button);
    kvPopMatrix1();
}

// Gives 0 when there is no action or no motion, so a caller that divides by the length or wraps a
// frame with it must test for 0 first.
uint32_t OrlumbraActionFrames(const Action* action) {
    if (action == nullptr || action->motion == nullptr) return 0;
    return action->motion->frameCount;
}

// Writes each slot of the five tables without looking at what it holds, so running it after the
// box pass would replace the boxes. It leaves builtIn and itemModels alone; they are no part of
// the library's tables.
void BindOrlumbraTables() {
    for (int k = 0; k < kOrlumbraObjectCount; ++k) Orlumbra.objects[k] = BoundExport<ObjectNode>(kDoz02, "___DOZ02_OBJECTS", k);
    for (int k = 0; k < kOrlumbraActionCount; ++k) Orlumbra.actions[k] = BoundExport<Action>(kDoz02, "___DOZ02_ACTIONS", k);
    for (int k = 0; k < kOrlumbraModelCount; ++k) Orlumbra.models[k] = BoundExport<Model>(kDoz02, "___DOZ02_MODELS", k);
    for (int k = 0; k < kOrlumbraMotionCount; ++k) Orlumbra.motions[k] = BoundExport<Motion>(kDoz02, "___DOZ02_MOTIONS", k);
    for (int k = 0; k < kOrlumbraTexlistCount; ++k) Orlumbra.texlists[k] = BoundExport<TexList>(kDoz02, "___DOZ02_TEXLISTS", k);
}

// The library carries these; without it the field's objects still show as
// boxes the size of their collision.
void BindOrlumbraStandIns() {
    using namespace stand_in;
    // A reference to the slot itself: the box assigned below lands in the table, and the door
    // action then holds whichever car is there, the library's or the box.
    ObjectNode*& car = Orlumbra.objects[kOlTrainCarObject];
    // A car: the floor the players stand on and its roof, 96 long.
    if (car == nullptr) car = BoxNode({{0.0f, 12.0f, 0.0f}, {48.0f, 12.0f, 12.0f}}, kCarColour);
    if (Orlumbra.actions[kOlTrainDoorAction] == nullptr) Orlumbra.actions[kOlTrainDoorAction] = Held(car, kStandInDoorFrames);
    if (Orlumbra.actions[kOlRaftAction] == nullptr) {
        Orlumbra.actions[kOlRaftAction] = Held(BoxNode({{0.0f, -1.45f, 0.0f}, {26.0f, 4.0f, 21.4f}}, kRaftColour),
                                               kStandInRaftFrames);
    }
    // The bound is inclusive: the leaf is the last slot of the run, larger and in its own colour,
    // and the slots before it become small pieces of debris.
    for (int k = 0; k <= kOlLeafObject; ++k) {
        if (Orlumbra.objects[k] != nullptr) continue;
        const float s = k == kOlLeafObject ? 1.0f : 0.6f;
        Orlumbra.objects[k] = BoxNode({{0.0f, 0.0f, 0.0f}, {s, 0.2f, s}}, k == kOlLeafObject ? kLeafColour : kDebrisColour);
    }
    // The doors: frames and wings the size of their collision.
    const struct {
        int object;
        Extent extent;
    } doorParts[] = {{23, {{0, 24, 2.6f}, {44, 25, 3}}}, {25, {{-21, 24, 2.6f}, {21, 24, 2}}},
                     {26, {{21, 24, 2.6f}, {21, 24, 2}}}, {61, {{0, 25, -4}, {28, 26, 3}}},
                     {59, {{-13, 25, -4}, {13, 25, 2}}},  {60, {{13, 25, -4}, {13, 25, 2}}},
                     {114, {{0, 30, 0}, {20, 32, 10}}}};
    // The wings come in pairs that meet at x 0: objects 25 and 26 cover -42 to 0 and 0 to 42,
    // objects 59 and 60 cover -26 to 0 and 0 to 26. Object 114 is filled here as well, and the
    // door action below is held on it.
    for (const auto& part : doorParts) {
        if (Orlumbra.objects[part.object] == nullptr) Orlumbra.objects[part.object] = BoxNode(part.extent, kDoorColour);
    }
    if (Orlumbra.actions[kOlCindrelDoorAction] == nullptr) {
        Orlumbra.actions[kOlCindrelDoorAction] = Held(Orlumbra.objects[114], kStandInDoorFrames);
    }
    if (Orlumbra.actions[kOlBaseDoorAction] == nullptr) {
        Orlumbra.actions[kOlBaseDoorAction] = Held(BoxNode({{0, 20, 2}, {20.2f, 20.2f, 2.2f}}, kDoorColour), kStandInDoorFrames);
    }
    // The lamp gate: its body shut and open, and six lamps across its face,
    // each a node with a child as the gate's lamp tree holds them.
    if (Orlumbra.objects[56] == nullptr) Orlumbra.objects[56] = BoxNode({{0, 0, 0}, {16, 50, 6}}, kGateColour);
    // Open, only the strip from y 40 to 50 at the top of the gate is left; shut, the body reaches
    // from -50 to 50.
    if (Orlumbra.objects[57] == nullptr) Orlumbra.objects[57] = BoxNode({{0, 45, 0}, {16, 5, 6}}, kGateColour);
    if (Orlumbra.actions[17] == nullptr) Orlumbra.actions[17] = Held(Orlumbra.objects[56], kStandInDoorFrames);
    if (Orlumbra.objects[58] == nullptr) {
        ObjectNode* root = Node(nullptr);
        ObjectNode** link = &root->child;
        for (int k = 0; k < 6; ++k) {
            ObjectNode* lamp = Node(nullptr);
            // Six lamps 5 apart, centred on the gate: x runs -12.5, -7.5, -2.5, 2.5, 7.5, 12.5.
            // The child moves the lamp's place out to z 6.5, just in front of the body's face at
            // 6; any less than 6 would bury it in the gate.
            lamp->position = {-12.5f + 5.0f * static_cast<float>(k), 30.0f, 0.0f};
            lamp->child = Node(nullptr);
            lamp->child->position = {0.0f, 0.0f, 6.5f};
            *link = lamp;
            link = &lamp->sibling;
        }
        Orlumbra.objects[58] = root;
    }
    if (Orlumbra.models[9] == nullptr) Orlumbra.models[9] = Box({{0, 0, 0}, {2, 1, 2}}, 0xFFFFFFFF, 4);
    // The base entrance and its walkway.
    if (Orlumbra.objects[89] == nullptr) Orlumbra.objects[89] = BoxNode({{0, -2, 0}, {40, 2, 120}}, kForgemawColour);
    for (int a : {0, 30}) {
        if (Orlumbra.actions[a] == nullptr) {
            Orlumbra.actions[a] = Held(BoxNode({{0, 60, 0}, {80, 60, 20}}, kForgemawColour), kStandInDoorFrames);
        }
    }
    // A ladder segment, 99 high, and the parked aeroplane.
    if (Orlumbra.objects[83] == nullptr) Orlumbra.objects[83] = BoxNode({{0, 49.5f, -1}, {8, 49.5f, 1}}, kLadderColour);
    if (Orlumbra.objects[8] == nullptr) Orlumbra.objects[8] = BoxNode({{0, 15, 0}, {60, 10, 40}}, kPlaneColour);
    // The furnishings: butterflies of four colours, a tree, a palm, grass.
    for (int k = 0; k < 4; ++k) {
        if (Orlumbra.objects[77 + k] == nullptr) {
            Orlumbra.objects[77 + k] = BoxNode({{0, 0, 0}, {2, 0.3f, 1.5f}}, kButterflyColours[k]);
        }
    }
    // Takes just the motion from a held action over the first butterfly, so it must follow the
    // loop that fills object 77.
    if (Orlumbra.motions[0] == nullptr) Orlumbra.motions[0] = Held(Orlumbra.objects[77], 9)->motion;
    if (Orlumbra.objects[90] == nullptr) Orlumbra.objects[90] = BoxNode({{0, 40, 0}, {12, 40, 12}}, kTreeColour);
    if (Orlumbra.objects[91] == nullptr) Orlumbra.objects[91] = BoxNode({{0, 50, 0}, {3, 50, 3}}, kTreeColour);
    if (Orlumbra.objects[100] == nullptr) Orlumbra.objects[100] = BoxNode({{0, 3, 0}, {5, 3, 5}}, kGrassColour);
    if (Orlumbra.objects[99] == nullptr) Orlumbra.objects[99] = BoxNode({{0, 6, 0}, {12, 6, 12}}, kGrassColour);
    // The numbers run crosswise: action 32 holds the small grass, object 100, and action 31 the
    // big grass, object 99.
    for (auto [action, object] : {std::pair{32, 100}, std::pair{31, 99}}) {
        if (Orlumbra.actions[action] == nullptr) Orlumbra.actions[action] = Held(Orlumbra.objects[object], 16);
    }
    // The mine cart: its body waiting and riding, its wheels, its door.
    if (Orlumbra.objects[20] == nullptr) Orlumbra.objects[20] = BoxNode({{0, 2.3f, 0}, {9.2f, 3, 8}}, kCartColour);
    // The four cart actions share the one body, so object 20 must be filled before this loop.
    for (int a = 11; a <= 14; ++a) {
        if (Orlumbra.actions[a] == nullptr) Orlumbra.actions[a] = Held(Orlumbra.objects[20], kStandInDoorFrames);
    }
    if (Orlumbra.models[4] == nullptr) Orlumbra.models[4] = Box({{0, 0, 0}, {2, 2, 1}}, kCartColour);
    // These nodes carry no model: they only mark places for the wheels, 6 to either side along x,
    // while the wheel's shape is model 4 above.
    for (auto [object, x] : {std::pair{18, 6.0f}, std::pair{19, -6.0f}}) {
        if (Orlumbra.objects[object] == nullptr) {
            Orlumbra.objects[object] = Node(nullptr);
            Orlumbra.objects[object]->position = {x, 1.0f, 8.0f};
        }
    }
    if (Orlumbra.objects[16] == nullptr) Orlumbra.objects[16] = BoxNode({{0, 52, 0}, {22, 2, 1}}, kDoorColour);
    // The two panels cover x from 0 to 20 and from -20 to 0 and reach up to y 51, a little into
    // the beam, which starts at 50.
    if (Orlumbra.objects[15] == nullptr) Orlumbra.objects[15] = BoxNode({{10, 24.5f, 0}, {10, 26.5f, 0.66f}}, kDoorColour);
    if (Orlumbra.objects[14] == nullptr) Orlumbra.objects[14] = BoxNode({{-10, 24.5f, 0}, {10, 26.5f, 0.66f}}, kDoorColour);
    // The sand switch's base and button, and the item stand: its pedestal,
    // glow and item place, and the two items (radii 12 and 8), which the
    // game keeps among its own shared objects: program boxes here.
    if (Orlumbra.models[13] == nullptr) Orlumbra.models[13] = Box({{0, 2, 0}, {7, 2, 7}}, kSwitchColour);
    // The button covers y 4 to 8 and so rests on the base, which ends at 4.
    if (Orlumbra.models[12] == nullptr) Orlumbra.models[12] = Box({{0, 6, 0}, {5, 2, 5}}, kSwitchColour);
    if (Orlumbra.objects[10] == nullptr) Orlumbra.objects[10] = BoxNode({{0, 10, 0}, {8, 10, 8}}, kStandColour);
    if (Orlumbra.objects[12] == nullptr) Orlumbra.objects[12] = BoxNode({{0, 21, 0}, {6, 1, 6}}, kStandColour);
    // The pedestal ends at y 20 and the glow at 22; this empty node marks the item's place at 32,
    // so the larger item, 7 to each side, hangs clear of the glow from 25 to 39.
    if (Orlumbra.objects[13] == nullptr) {
        Orlumbra.objects[13] = Node(nullptr);
        Orlumbra.objects[13]->position = {0.0f, 32.0f, 0.0f};
    }
    // The half sizes are chosen so that the corners reach the radii: 7 times the square root of 3
    // is about 12.1, and 4.6 times it about 8.
    if (Orlumbra.itemModels[0] == nullptr) Orlumbra.itemModels[0] = Box({{0, 0, 0}, {7, 7, 7}}, kItemColours[0]);
    if (Orlumbra.itemModels[1] == nullptr) Orlumbra.itemModels[1] = Box({{0, 0, 0}, {4.6f, 4.6f, 4.6f}}, kItemColours[1]);
    // The keys: two stones (animated) and two statues; their locks; the
    // kill switch's box and button; the gems in their colours and looks.
    const struct {
        int object;
        Extent extent;
        uint32_t colour;
    } keyParts[] = {{88, {{0, 4, 0}, {3, 4, 1}}, kStoneColour},      {76, {{0, 4, 0}, {3.5f, 4, 1}}, kStoneColour},
                    {96, {{0, 5, 0}, {2.5f, 5, 2.5f}}, kGoldColour}, {97, {{0, 5, 0}, {2.5f, 5, 2.5f}}, kSilverColour},
                    {86, {{0, 5, 0}, {8, 5, 8}}, kLockColour},       {74, {{0, 5, 0}, {8, 5, 8}}, kLockColour},
                    {92, {{0, 5, 0}, {8, 5, 8}}, kLockColour},       {94, {{0, 5, 0}, {8, 5, 8}}, kLockColour}};
    for (const auto& part : keyParts) {
        if (Orlumbra.objects[part.object] == nullptr) Orlumbra.objects[part.object] = BoxNode(part.extent, part.colour);
    }
    // Only the two stones get actions; both are held on objects filled in the loop above.
    for (auto [action, object] : {std::pair{29, 88}, std::pair{28, 76}}) {
        if (Orlumbra.actions[action] == nullptr) Orlumbra.actions[action] = Held(Orlumbra.objects[object], 16);
    }
    if (Orlumbra.models[10] == nullptr) Orlumbra.models[10] = Box({{0, 3, 0}, {4.5f, 3, 4.5f}}, kLockColour);
    if (Orlumbra.models[11] == nullptr) Orlumbra.models[11] = Box({{0, 7, 0}, {2.5f, 1, 2.5f}}, kButtonColour);
    for (int k = 0; k < 12; ++k) {
        // Twelve gems fill objects 101 to 112 and the four colours repeat, so 101, 105 and 109
        // look alike.
        const int object = 101 + k;
        if (Orlumbra.objects[object] == nullptr) Orlumbra.objects[object] = BoxNode({{0, 8, 0}, {6, 8, 6}}, kGemColours[k % 4]);
    }
    BindTreasureStandIns();
    BindCageStandIns();
    BindFixedObjectStandIns();
    // Taking the pointers by reference lets the loop write into the table itself. Afterwards no
    // entry is null, so drawing code can set a texture list without a test.
    for (TexList*& list : Orlumbra.texlists) {
        if (list == nullptr) list = NoTextures();
    }
}

// Hands over both binders and the rows that tie a kind's name to the slots it depends on. The
// names must be spelled exactly as in object_list.cpp. A kind that starts to use another table
// entry should have that slot added to its row. One slot may serve several kinds, as object 83
// does for both ladders.
void RegisterOrlumbraBinding() {
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindOrlumbraTables>);
    RegisterSlotBinder(SlotSource::StandIn, BindOrlumbraStandIns);
    const std::vector<KindModelSlots> rows = {
        {"O TRAIN", {ZX_MODEL_SLOT(Orlumbra.objects[kOlTrainCarObject]), ZX_MODEL_SLOT(Orlumbra.actions[kOlTrainDoorAction]),
                     ZX_MODEL_SLOT(Orlumbra.texlists[kOlTrainTexlist])}},
        {"O IKADA", {ZX_MODEL_SLOT(Orlumbra.actions[kOlRaftAction]), ZX_MODEL_SLOT(Orlumbra.texlists[kOlObjectTexlist])}},
        {"O GLACIMOR DOOR", {ZX_MODEL_SLOT(Orlumbra.objects[23]), ZX_MODEL_SLOT(Orlumbra.objects[25]),
                             ZX_MODEL_SLOT(Orlumbra.objects[26])}},
        {"O ISLAND DOOR", {ZX_MODEL_SLOT(Orlumbra.objects[61]), ZX_MODEL_SLOT(Orlumbra.objects[59]),
                           ZX_MODEL_SLOT(Orlumbra.objects[60])}},
        {"O CINDREL DOOR", {ZX_MODEL_SLOT(Orlumbra.actions[kOlCindrelDoorAction]), ZX_MODEL_SLOT(Orlumbra.objects[114])}},
        {"O GRAXOL DOOR", {ZX_MODEL_SLOT(Orlumbra.actions[kOlBaseDoorAction])}},
        {"O HIDDEN GATE", {ZX_MODEL_SLOT(Orlumbra.actions[17]), ZX_MODEL_SLOT(Orlumbra.objects[56]),
                           ZX_MODEL_SLOT(Orlumbra.objects[57]), ZX_MODEL_SLOT(Orlumbra.objects[58]),
                           ZX_MODEL_SLOT(Orlumbra.models[9])}},
        {"O FORGEMAW", {ZX_MODEL_SLOT(Orlumbra.actions[0]), ZX_MODEL_SLOT(Orlumbra.actions[30]),
                        ZX_MODEL_SLOT(Orlumbra.texlists[1])}},
        {"O FORGEWAY", {ZX_MODEL_SLOT(Orlumbra.objects[89])}},
        {"O HANDY KEY", {ZX_MODEL_SLOT(Orlumbra.actions[29]), ZX_MODEL_SLOT(Orlumbra.actions[28]),
                         ZX_MODEL_SLOT(Orlumbra.objects[96]), ZX_MODEL_SLOT(Orlumbra.objects[97])}},
        {"O LOCK", {ZX_MODEL_SLOT(Orlumbra.objects[86]), ZX_MODEL_SLOT(Orlumbra.objects[74]),
                    ZX_MODEL_SLOT(Orlumbra.objects[92]), ZX_MODEL_SLOT(Orlumbra.objects[94])}},
        {"O KILL SWITCH", {ZX_MODEL_SLOT(Orlumbra.models[10]), ZX_MODEL_SLOT(Orlumbra.models[11])}},
        {"O MURKO EMERALD", {ZX_MODEL_SLOT(Orlumbra.objects[101])}},
        {"O VUVODU ZEDOZAD", {ZX_MODEL_SLOT(Orlumbra.objects[103])}},
        {"O LADDER", {ZX_MODEL_SLOT(Orlumbra.objects[83])}},
        {"O LONG LADDER", {ZX_MODEL_SLOT(Orlumbra.objects[83])}},
        {"O VORTALK2", {ZX_MODEL_SLOT(Orlumbra.objects[8]), ZX_MODEL_SLOT(Orlumbra.texlists[3])}},
        {"O BUTTERFLY", {ZX_MODEL_SLOT(Orlumbra.objects[77]), ZX_MODEL_SLOT(Orlumbra.motions[0])}},
        {"O TREE", {ZX_MODEL_SLOT(Orlumbra.objects[90])}},
        {"O PALM", {ZX_MODEL_SLOT(Orlumbra.objects[91])}},
        {"O GRASS", {ZX_MODEL_SLOT(Orlumbra.objects[100]), ZX_MODEL_SLOT(Orlumbra.actions[32])}},
        {"O BIG GRASS", {ZX_MODEL_SLOT(Orlumbra.objects[99]), ZX_MODEL_SLOT(Orlumbra.actions[31])}},
        {"O W LEAF1", {ZX_MODEL_SLOT(Orlumbra.objects[2])}},
        {"O W BOARD", {ZX_MODEL_SLOT(Orlumbra.objects[0])}},
        {"O TOROKKO", {ZX_MODEL_SLOT(Orlumbra.actions[11]), ZX_MODEL_SLOT(Orlumbra.actions[12]),
                       ZX_MODEL_SLOT(Orlumbra.objects[20]), ZX_MODEL_SLOT(Orlumbra.models[4])}},
        {"O TOROKKO DOOR", {ZX_MODEL_SLOT(Orlumbra.objects[14]), ZX_MODEL_SLOT(Orlumbra.objects[15]),
                            ZX_MODEL_SLOT(Orlumbra.objects[16])}},
        {"O SAND SWITCH", {ZX_MODEL_SLOT(Orlumbra.models[13]), ZX_MODEL_SLOT(Orlumbra.models[12])}},
        {"O ITEM STAND", {ZX_MODEL_SLOT(Orlumbra.objects[10]), ZX_MODEL_SLOT(Orlumbra.objects[12]),
                          ZX_MODEL_SLOT(Orlumbra.itemModels[0]), ZX_MODEL_SLOT(Orlumbra.itemModels[1])}},
        {"O CHG CAVE", {ZX_MODEL_SLOT(Orlumbra.objects[kOlLeafObject]), ZX_MODEL_SLOT(Orlumbra.objects[0])}},
        {"O CHG GUSTERYN", {ZX_MODEL_SLOT(Orlumbra.objects[kOlLeafObject]), ZX_MODEL_SLOT(Orlumbra.objects[0])}},
        {"O BRAKKLOD STUTUE", {ZX_MODEL_SLOT(Orlumbra.objects[4]), ZX_MODEL_SLOT(Orlumbra.objects[5]),
                               ZX_MODEL_SLOT(Orlumbra.actions[8])}},
        {"O BLOCK ENTRY", {ZX_MODEL_SLOT(Orlumbra.objects[48]), ZX_MODEL_SLOT(Orlumbra.objects[49]),
                           ZX_MODEL_SLOT(Orlumbra.objects[50])}},
        {"O DIG PLACE1", {ZX_MODEL_SLOT(Orlumbra.actions[16]), ZX_MODEL_SLOT(Orlumbra.objects[51]),
                          ZX_MODEL_SLOT(Orlumbra.objects[55])}},
        {"O DIG PLACE2", {ZX_MODEL_SLOT(Orlumbra.actions[15]), ZX_MODEL_SLOT(Orlumbra.objects[52]),
                          ZX_MODEL_SLOT(Orlumbra.objects[53])}},
        {"O EGG STAND", {ZX_MODEL_SLOT(Orlumbra.objects[68]), ZX_MODEL_SLOT(Orlumbra.builtIn.egg)}},
        {"O MONKEY CAGE", {ZX_MODEL_SLOT(Orlumbra.objects[39]), ZX_MODEL_SLOT(Orlumbra.objects[38]),
                           ZX_MODEL_SLOT(Orlumbra.builtIn.monkey), ZX_MODEL_SLOT(Orlumbra.builtIn.monkeyTail[0])}},
        {"O BIG BED", {ZX_MODEL_SLOT(Orlumbra.objects[98])}},
        {"O SAND ENTRY", {ZX_MODEL_SLOT(Orlumbra.objects[113]), ZX_MODEL_SLOT(Orlumbra.motions[1])}},
    };
    RegisterKindModelSlots(rows);
}
