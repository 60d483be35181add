// Stand-ins for the event models and actors, whose models, motions and
// texture lists the game's data does not give us: jointed models are stacks
// of boxes whose motions swing them apart at the seams, so a frame shows
// whether the seams are closed; the others are boxes of a colour each.
// The robots, Q-701, the pursuer and the frog draw with a replaced or added
// material colour, so their boxes carry their colour per vertex (prelit);
// the pursuer's own colour is dark, so that the added light leaves it a
// tint of its own.
#include "events/objects/actors/actor_binding.h"

#include <array>
#include <deque>
#include <vector>

#include "core/bind/program_data.h"
#include "core/bind/slot_binding.h"
#include "core/draw/stand_in_models.h"
#include "core/math/game_math.h"
#include "core/math/morph.h"
#include "events/objects/actors/actor_models.h"
#include "events/objects/actors/fortress_stand_in.h"
#include "events/objects/actors/ryn_scene_figures.h"
#include "events/objects/actors/seam_join.h"
#include "events/scripts/gub/gub_scene_kit.h"
#include "objects/effects/murko_bits.h"
#include "platform/kv/primitives.h"

namespace {

using stand_in::Extent;

constexpr uint32_t kQ703Colour = 0xFF6080C0;
constexpr uint32_t kQ704Colour = 0xFF60C080;
constexpr uint32_t kQ705Colour = 0xFFC08060;
constexpr uint32_t kQ701Colour = 0xFF808890;
constexpr uint32_t kQ701PartColour = 0xFFE0E040;
constexpr uint32_t kPursuerColour = 0xFF003300;
constexpr uint32_t kCarColour = 0xFFD04040;
constexpr uint32_t kHeadActorColour = 0xFFC0A080;
constexpr uint32_t kPodColour = 0xFF7070A0;
constexpr uint32_t kMurkoColour = 0xFF3060E0;
constexpr uint32_t kWaterColour = 0xFF80C0FF;
constexpr uint32_t kWaterBitColour = 0xFFB0F0E0;
constexpr uint32_t kFrogColour = 0xFF40A040;
constexpr uint32_t kVillainColour = 0xFFE0C020;
constexpr uint32_t kGraxolPodColour = 0xFF9090B0;
constexpr uint32_t kJetColour = 0xFFFF8020;
constexpr uint32_t kPilotColour = 0xFFE09030; // Torvy at the Vortalk's controls
constexpr uint32_t kRiderColour = 0xFF3058E0; // Zibex on its wing

constexpr float kCrewRobotRootHeight = 13.15f;
constexpr int kForm0Nodes = 72;
constexpr int kFormNodes = 92;
constexpr int kPodNodes = 6;
constexpr int kPodMotionCount = 19; // GraxolPodAction01-19
constexpr int kQ701Nodes = 56;      // node 54 carries the part
constexpr int kCarrierNodes = 14;   // node 12 carries the shape
constexpr int32_t kSwing = 0x180;
constexpr uint16_t kSeamPairs[8] = {2, 0, 3, 1, 6, 4, 7, 5}; // a box's top onto the next one's bottom

struct Store {
    std::deque<std::vector<JoinTableEntry>> joins;
    std::deque<std::vector<EventMotionEntry>> motionTables;
    std::deque<std::array<PursuerMotionRow, 1>> pursuerRows;
    std::deque<std::array<HeadActorRow, kHeadActorRowCount>> headRows;
    std::deque<std::array<Vec3, 8>> frogPoints; // the frog's shapes and the jets' flames
    std::deque<std::vector<const Vec3*>> frogShapeLists;
    std::deque<std::vector<uint8_t>> frogSteps;
};
Store& store() {
    static Store s;
    return s;
}

// The seams between each box of a stack and the next; `mode` alternates
// with `other` every second seam when other is not 0.
JoinTableEntry* StackJoins(ObjectNode* stack, int nodes, int8_t mode, int8_t other) {
    std::vector<ObjectNode*> list(static_cast<size_t>(nodes));
    ListObjectNodes(stack, list.data());
    auto& joins = store().joins.emplace_back();
    // The root box holds the others as children: box i + 1 meets box i.
    for (int i = 0; i + 1 < nodes; ++i) {
        const int8_t m = (other != 0 && (i & 1)) ? other : mode;
        joins.push_back({stack, list[static_cast<size_t>(i)], list[static_cast<size_t>(i) + 1], 4, m,
                         kSeamNodeIndexUnknown, kSeamNodeIndexUnknown, nullptr, kSeamPairs});
    }
    joins.push_back({});
    return joins.data();
}

ObjectNode* Body(Extent e, uint32_t colour) { return stand_in::BoxNode(e, colour); }
ObjectNode* PrelitBody(Extent e, uint32_t colour) { return stand_in::PrelitBoxNode(e, colour); }

void BindRobots(EventActorModels& m) {
    // The robots' roots sit at their middles: the scenes stand them 13.15
    // over the floor the robot player stands on, and a stretch of the root
    // draws them out both ways.
    const Extent robot = stand_in::Cylinder({0, -kCrewRobotRootHeight, 0}, 4.0f, 2.0f * kCrewRobotRootHeight);
    m.q703 = {PrelitBody(robot, kQ703Colour), ProgramTexlist("EV_Q703_BODY")};
    m.q704 = {PrelitBody(robot, kQ704Colour), ProgramTexlist("EV_Q704_BODY")};
    m.q705 = {PrelitBody(robot, kQ705Colour), ProgramTexlist("EV_Q705_BODY")};
    m.q701Body = stand_in::PrelitStack(kQ701Nodes, {3.0f, 0.25f, 3.0f}, kQ701Colour);
    m.q701Part = PrelitBody(stand_in::Sphere({0, 0, 0}, 1.5f), kQ701PartColour);
    m.q701Texlist = ProgramTexlist("EV_Q701_BODY");
    m.q701PartTexlist = ProgramTexlist("EV_Q701_FUN");
}

void BindFigures(EventActorModels& m) {
    Store& s = store();
    ObjectNode* pursuer = stand_in::PrelitStack(kCarrierNodes, {2.5f, 0.8f, 2.5f}, kPursuerColour);
    Action* pursuerMotion = stand_in::Swinging(pursuer, kCarrierNodes, 40, kSwing / 2);
    m.pursuerRows = s.pursuerRows.emplace_back(std::array<PursuerMotionRow, 1>{
        PursuerMotionRow{nullptr, pursuerMotion, nullptr, nullptr, nullptr, 0}}).data();
    m.pursuerTexlist = ProgramTexlist("RYN_GRAXROBO");
    m.car = stand_in::Node(stand_in::Box({{0, 4, 0}, {6, 4, 12}}, kCarColour, 3));
    m.carTexlist = stand_in::NoTextures();
    ObjectNode* figure = stand_in::Stack(kCarrierNodes, {1.5f, 0.6f, 1.0f}, kHeadActorColour);
    Action* idle = stand_in::Swinging(figure, kCarrierNodes, 44, kSwing / 4);
    Action* talk = stand_in::Swinging(figure, kCarrierNodes, 44, kSwing / 2);
    m.headRows = s.headRows.emplace_back(std::array<HeadActorRow, kHeadActorRowCount>{
        HeadActorRow{idle, nullptr, nullptr, 0}, HeadActorRow{talk, nullptr, nullptr, 2},
        HeadActorRow{idle, nullptr, nullptr, 2}, HeadActorRow{talk, nullptr, nullptr, 3}}).data();
    m.headBodyTexlist = ProgramTexlist("M_VT_P");
    m.headTexlist = ProgramTexlist("M_HEAD_1");
}

void BindHoverPod(EventActorModels& m) {
    ObjectNode* pod = stand_in::Stack(kPodNodes, {8.0f, 1.5f, 6.0f}, kPodColour);
    auto& table = store().motionTables.emplace_back();
    for (int i = 0; i < kPodMotionCount; ++i) {
        Action* a = stand_in::Swinging(pod, kPodNodes, 30 + 2 * static_cast<uint32_t>(i), kSwing * (1 + i % 3));
        table.push_back({a, kPodNodes, 3, 0, 0.1f, 1.0f});
    }
    m.hoverPodMotions = table.data();
    m.hoverPodJoins = StackJoins(pod, kPodNodes, JoinMode::Average, 0);
    m.hoverPodTexlist = ProgramTexlist("EV_GRAXMOBLE0");
    // The jet's flare: a blank frame in the flare's own colour.
    static Sprite flare{};
    flare.texlist = stand_in::NoTextures();
    flare.frames = stand_in::Frames(16);
    m.hoverPodFlare = &flare;
}

void BindWaterForms(EventActorModels& m) {
    const Vec3 segment = {4.0f, 0.3f, 4.0f};
    ObjectNode* form0 = stand_in::Stack(kForm0Nodes, segment, kMurkoColour);
    m.murko0Base = stand_in::Swinging(form0, kForm0Nodes, 40, kSwing / 8);
    for (int i = 0; i < 4; ++i) m.murko0Waves[i] = stand_in::Swinging(form0, kForm0Nodes, 60, kSwing / (4 + i));
    for (int i = 0; i < 3; ++i) m.murko0Shapes[i] = stand_in::Swinging(form0, kForm0Nodes, 30, -kSwing / (3 + i));
    m.murko0Joins = StackJoins(form0, kForm0Nodes, JoinMode::AToB, 0);
    m.murko0Texlist = ProgramTexlist("EV_MURKO0_MANJU");
    m.waterColumn = Body(stand_in::Cylinder({0, 0, 0}, 6.0f, 20.0f), kWaterColour);
    m.waterBody = Body(stand_in::Cylinder({0, 0, 0}, 5.0f, 1.0f), kWaterColour);
    m.waterTexlist = ProgramTexlist("EV_MURKO0_MANJU");
    ObjectNode* form1 = stand_in::Stack(kFormNodes, segment, kMurkoColour);
    m.murko1Body = stand_in::Swinging(form1, kFormNodes, 35, kSwing / 8);
    m.murko1Joins = StackJoins(form1, kFormNodes, JoinMode::AToB, JoinMode::BToA);
    m.murko1Texlist = ProgramTexlist("EV_MURKO1");
    ObjectNode* form2 = stand_in::Stack(kFormNodes, segment, kMurkoColour);
    m.murko2Body = stand_in::Swinging(form2, kFormNodes, 32, kSwing / 8);
    m.murko2Joins = StackJoins(form2, kFormNodes, JoinMode::BToA, JoinMode::AToB);
    m.murko2Texlist = ProgramTexlist("MURKO2");
    ObjectNode* form4 = stand_in::Stack(kFormNodes, segment, kMurkoColour);
    m.murko4Idle = stand_in::Swinging(form4, kFormNodes, 40, kSwing / 8);
    m.murko4Joins = StackJoins(form4, kFormNodes, JoinMode::AToB, 0);
    m.murko4Texlist = ProgramTexlist("EV_MURKO1");
    // The sprayed bits, as large as the emitter's size value 1.3.
    MurkoBitPieceObject = Body(stand_in::Sphere({0, 0, 0}, 1.3f), kWaterBitColour);
}

// Seven parts, each with seven shapes: shape k swells the part by k / 4.
void BindFrog(EventActorModels& m) {
    Store& s = store();
    std::array<ObjectNode*, kFrogPartCount> parts{};
    for (int p = 0; p < kFrogPartCount; ++p) {
        parts[static_cast<size_t>(p)] =
            PrelitBody({{0.0f, 1.0f + 1.5f * static_cast<float>(p / 3), -2.0f + 2.0f * static_cast<float>(p % 3)},
                  {1.0f, 0.7f, 0.9f}},
                 kFrogColour);
    }
    m.frogTree = stand_in::Group({parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], parts[6]});
    m.frogTexlist = ProgramTexlist("SHAPE_FROG");
    for (int p = 0; p < kFrogPartCount; ++p) {
        auto* model = static_cast<Model*>(parts[static_cast<size_t>(p)]->model);
        auto& base = s.frogPoints.emplace_back();
        for (int v = 0; v < 8; ++v) base[static_cast<size_t>(v)] = model->points[v];
        auto& shapes = s.frogShapeLists.emplace_back();
        for (int k = 0; k < 7; ++k) {
            auto& shape = s.frogPoints.emplace_back();
            const float swell = 1.0f + static_cast<float>(k) / 4.0f;
            const Vec3 c = model->center;
            for (int v = 0; v < 8; ++v) {
                const Vec3& b = base[static_cast<size_t>(v)];
                shape[static_cast<size_t>(v)] = {c.x + (b.x - c.x) * swell, c.y + (b.y - c.y) * swell,
                                                 c.z + (b.z - c.z) * swell};
            }
            shapes.push_back(shape.data());
        }
        m.frogParts[p] = {model, base.data(), shapes.data(), 7};
    }
    // Action a puffs up to shape a % 7 + 1 over 20 frames and back to 0.
    for (int a = 0; a < kFrogActionCount; ++a) {
        auto& steps = s.frogSteps.emplace_back(
            std::vector<uint8_t>{20, static_cast<uint8_t>(a % 7 + 1), 20, 0, 0, 0});
        m.frogSteps[a] = steps.data();
    }
}

// The villain, his pods and five jets whose flame shape is twice as long.
// Both pods are as high as the villain's seat, on which he sits: inside a
// pod's boxes he would not be seen.
void BindGraxolPods(EventActorModels& m) {
    Store& s = store();
    constexpr float kSeat = 2.0f * 1.5f * kPodNodes;
    m.graxolBody = Body(stand_in::Cylinder({0, kSeat, 0}, 2.5f, 9.0f), kVillainColour);
    m.graxolBodyTexlist = ProgramTexlist("EV_GRAXOL_BODY");
    ObjectNode* pod = stand_in::Stack(kPodNodes, {10.0f, 1.5f, 14.0f}, kGraxolPodColour);
    m.graxolPodAction = stand_in::Swinging(pod, kPodNodes, 31, kSwing / 2);
    m.graxolPodTexlist = ProgramTexlist("EV_GRAXMOBLE1");
    ObjectNode* landing = stand_in::Stack(kPodNodes, {12.0f, 1.5f, 16.0f}, kGraxolPodColour);
    m.graxolPodBAction = stand_in::Swinging(landing, kPodNodes, 60, kSwing / 4);
    m.graxolPodBTexlist = ProgramTexlist("EV_GRAXMOBLE2");
    for (int k = 0; k < 5; ++k) {
        const float r = k < 3 ? 2.0f : 1.2f;
        const float x = k < 3 ? 3.0f * static_cast<float>(k - 1) : 0.0f;
        m.podJets[k] = stand_in::Node(stand_in::Box({{x, 0.0f, -2.0f}, {r, r, 2.0f}}, kJetColour, 1));
        const auto* model = static_cast<const Model*>(m.podJets[k]->model);
        auto& flame = s.frogPoints.emplace_back();
        for (int v = 0; v < 8; ++v) {
            flame[static_cast<size_t>(v)] = model->points[v];
            if (flame[static_cast<size_t>(v)].z < -2.0f) flame[static_cast<size_t>(v)].z -= 4.0f;
        }
        m.podJetFlames[k] = flame.data();
    }
    m.podJetTexlist = ProgramTexlist("gxm1jet");
    m.podFlameTexlist = ProgramTexlist("gxm1jetb");
    m.podFlameFrames = stand_in::Frames(16, 3);
}

// A gem turns in place: a small textured stone held for a second a turn.
void BindGems(EventActorModels& m) {
    constexpr uint32_t kTurnFrames = 60;
    constexpr uint32_t kRedGemFrames[5] = {32, 32, 32, 20, 32};
    ObjectNode* red = stand_in::TexturedBoxNode(stand_in::Sphere({0.0f, 9.0f, 2.0f}, 1.2f), 0);
    for (int i = 0; i < 5; ++i) m.redGem[i] = stand_in::Held(red, kRedGemFrames[i]);
    m.redGemTexlist = ProgramTexlist("M_EM_RED");
    m.purpleGem = stand_in::Held(stand_in::TexturedBoxNode(stand_in::Sphere({0.0f, 9.0f, 0.0f}, 1.5f), 0), kTurnFrames);
    ObjectNode* white = stand_in::TexturedBoxNode(stand_in::Sphere({0.0f, 1.5f, 0.0f}, 1.5f), 0);
    m.whiteGemLanding = stand_in::Held(white, 65);
    m.whiteGemResting = stand_in::Held(white, 2);
    m.greenGemHeld = stand_in::Held(stand_in::TexturedBoxNode(stand_in::Sphere({0.0f, 1.5f, 0.0f}, 1.5f), 0), 5);
    ObjectNode* stone = stand_in::TexturedBoxNode(stand_in::Sphere({0.0f, 1.5f, 0.0f}, 1.5f), 0);
    constexpr uint32_t kBeamGemFrames[4] = {65, 2, 32, 49};
    for (int k = 0; k < 4; ++k) m.beamGem[k] = stand_in::Held(stone, kBeamGemFrames[k]);
}

// A figure of the Vortalk's crew: a body with its head as its child, so a
// blank node holding its links draws both at zero size.
ObjectNode* CrewFigure(uint32_t colour) {
    ObjectNode* body = Body({{0.0f, 1.4f, 0.0f}, {0.9f, 1.4f, 0.6f}}, colour);
    body->child = Body({{0.0f, 3.6f, 0.0f}, {0.8f, 0.8f, 0.8f}}, colour);
    return body;
}

} // namespace

// The Vortalk: a fuselage over its eight children, each part a picture of
// its pack; Torvy at the controls and Zibex on the right wing in colours of
// their own, so a frame shows which of them the scene has shown.
void BindVortalkStandIn() {
    EventActorModels& m = EventActorModelSlots;
    if (m.vortalkRiders != nullptr) return;
    ObjectNode* fuselage = stand_in::TexturedBoxNode({{0.0f, 3.0f, 0.0f}, {3.0f, 2.5f, 12.0f}}, 0);
    ObjectNode* pilot = CrewFigure(kPilotColour);
    pilot->position = {0.0f, 5.5f, -1.0f};
    pilot->rotation[1] = 0x4000;
    ObjectNode* rider = CrewFigure(kRiderColour);
    rider->position = {8.0f, 3.5f, 1.0f};
    rider->scale = {0.91f, 0.91f, 0.91f};
    ObjectNode* parts[] = {stand_in::TexturedBoxNode({{0.0f, 0.4f, 3.0f}, {3.5f, 0.8f, 0.8f}}, 1), // landing gear
                           stand_in::TexturedBoxNode({{0.0f, 3.0f, 12.6f}, {4.5f, 0.4f, 0.3f}}, 2), // propeller
                           pilot,
                           rider,
                           stand_in::TexturedBoxNode({{0.0f, 3.0f, 1.0f}, {14.0f, 0.5f, 3.0f}}, 3),  // wings
                           stand_in::TexturedBoxNode({{0.0f, 6.0f, -10.5f}, {0.5f, 3.0f, 2.0f}}, 4), // tail
                           stand_in::Node(nullptr),
                           stand_in::Node(nullptr)};
    fuselage->child = parts[0];
    for (std::size_t i = 0; i + 1 < std::size(parts); ++i) parts[i]->sibling = parts[i + 1];
    m.vortalkRiders = stand_in::Held(fuselage, 6);
    m.vortalkRidersTexlist = ProgramTexlist("EV_VT1_WITH_ZIBEX");
}

namespace {

// Gub's scenes' props: the gem the tailed frog swallows, a yellow stone as
// big as the purple one, lying on the ground.
void BindGubSceneProps() {
    if (GubSceneModels.yellowGem != nullptr) return;
    GubSceneModels.yellowGem = stand_in::TexturedBoxNode(stand_in::Sphere({0.0f, 1.5f, 0.0f}, 1.5f), 0);
    // The frog Gub holds: a textured lump a little smaller than the big frog.
    GubSceneModels.heldFrog = stand_in::TexturedBoxNode({{0.0f, 1.2f, 0.0f}, {1.6f, 1.2f, 2.0f}}, 0);
    // The crashed aeroplane: a long body with its wings and, last, the hold
    // on its back where the final story's last gem lies (a scene cuts it
    // off), textured from its pack.
    GubSceneModels.crashedPlane =
        stand_in::Group({stand_in::TexturedBoxNode({{0.0f, 4.0f, 0.0f}, {4.0f, 4.0f, 20.0f}}, 0),
                         stand_in::TexturedBoxNode({{0.0f, 5.0f, 2.0f}, {24.0f, 0.8f, 5.0f}}, 1),
                         stand_in::TexturedBoxNode({{0.0f, 9.0f, -6.0f}, {2.5f, 1.2f, 4.0f}}, 2)});
    // The libraries' binders ran first: the props' motions take their models now.
    BindGubPropRecords();
}

// Ryn's bag: a sack with a loaf and a fruit standing out of it, each box a
// picture of "FPACK"; the robot figure a body on two legs under a head, each
// box a picture of "EV_Z_MZBODY".
void BindDaydreamFigures() {
    RynSceneFigures& d = RynSceneFigureSlots;
    if (d.robotFigure != nullptr) return;
    for (int i = 0; i < kDaydreamBagActions; ++i) {
        ObjectNode* bag = stand_in::Group({stand_in::TexturedBoxNode({{0, 3.0f, 1.6f}, {1.3f, 1.4f, 0.9f}}, 0),
                                           stand_in::TexturedBoxNode({{0.5f, 4.8f, 1.6f}, {0.3f, 0.6f, 0.3f}}, 1),
                                           stand_in::TexturedBoxNode({{-0.5f, 4.6f, 1.6f}, {0.4f, 0.4f, 0.4f}}, 2)});
        d.bag[i] = stand_in::Held(bag, kDaydreamBagFrames[i]);
    }
    d.robotFigure = stand_in::Held(
        stand_in::Group({stand_in::TexturedBoxNode({{0, 9.0f, 0}, {4.0f, 4.0f, 3.0f}}, 0),
                         stand_in::TexturedBoxNode({{0, 15.0f, 0}, {2.5f, 2.0f, 2.5f}}, 1),
                         stand_in::TexturedBoxNode({{-2.0f, 2.5f, 0}, {1.0f, 2.5f, 1.0f}}, 2),
                         stand_in::TexturedBoxNode({{2.0f, 2.5f, 0}, {1.0f, 2.5f, 1.0f}}, 2)}),
        60);
}

// A bird: a body box under two raised wings, each a stack of thin boxes
// ((nodes - 1) / 2 a wing) whose tops meet the next one's bottoms (`span`
// the wing's half width, `lift` how high it starts over the body's centre).
ObjectNode* BirdTree(float span, float lift, int nodes = kBirdNodes) {
    const int wingBoxes = (nodes - 1) / 2;
    constexpr float kHalfHeight = 0.05f;
    ObjectNode* root = stand_in::TexturedBoxNode({{0, 0, 0}, {1.0f, 0.8f, 1.6f}}, 0);
    ObjectNode* last = nullptr;
    for (float side : {-1.0f, 1.0f}) {
        for (int k = 0; k < wingBoxes; ++k) {
            const float y = lift + kHalfHeight * static_cast<float>(2 * k + 1);
            ObjectNode* n = stand_in::TexturedBoxNode({{side * (1.0f + span), y, 0}, {span, kHalfHeight, 1.0f}},
                                                      1 + static_cast<uint32_t>(k % 3));
            if (last == nullptr) root->child = n;
            else last->sibling = n;
            last = n;
        }
    }
    return root;
}

void BindBirds() {
    RynSceneFigures& d = RynSceneFigureSlots;
    if (d.bird[0] != nullptr) return;
    d.bird[0] = BirdTree(1.4f, 0.2f);
    d.bird[1] = BirdTree(1.2f, 0.6f);
    d.bird[2] = BirdTree(1.6f, 0.0f);
    for (int i = 0; i < kFallenBirdActions; ++i)
        d.fallenBird[i] = stand_in::Held(d.bird[i < kFallenBirdActions - 1 ? 1 : 2], kFallenBirdFrames[i]);
    d.birdFollows = stand_in::Held(d.bird[1], 30);
    d.birdShown = stand_in::Held(d.bird[0], 31);
    for (int i = 0; i < kSkarnholdBirdActions; ++i) d.skarnholdBird[i] = stand_in::Held(d.bird[0], kSkarnholdBirdFrames[i]);
    for (int i = 0; i < kDeckBirdActions; ++i)
        d.deckBird[i] = stand_in::Held(d.bird[i == 0 || i == 3 ? 1 : 0], kDeckBirdFrames[i]);
    // The sky gem: a stone as big as the purple one, its one picture.
    d.skyGem = stand_in::Held(stand_in::TexturedBoxNode(stand_in::Sphere({0.0f, 1.5f, 0.0f}, 1.5f), 0), 32);
    // The part Zibex's model swaps in as he squares up to the robot: a box
    // drawn with his own list.
    d.zibexPart = stand_in::TexturedBoxNode({{0.0f, 1.0f, 0.0f}, {1.2f, 1.2f, 1.2f}}, 0);
    for (int i = 0; i < kPendantBirdActions; ++i) d.pendantBird[i] = stand_in::Held(d.bird[0], kPendantBirdFrames[i]);
    // The pendant: a locket flat to x, where the close-up looks at it from,
    // under its chain's loop, each a picture of its pack, small enough for
    // the close-up a few units off.
    d.pendant = stand_in::Held(stand_in::Group({stand_in::TexturedBoxNode({{0.0f, 0.0f, 0.0f}, {0.12f, 0.7f, 0.6f}}, 0),
                                                stand_in::TexturedBoxNode({{0.0f, 0.9f, 0.0f}, {0.05f, 0.25f, 0.15f}}, 1)}),
                               kPendantFrames);
    for (int i = 0; i < kFamilyDayBirdActions; ++i) d.familyDayBird[i] = stand_in::Held(d.bird[1], kFamilyDayBirdFrames[i]);
    // The family: the pink and the grey bird share a smaller shape.
    ObjectNode* family = BirdTree(1.1f, 0.3f, kFamilyBirdNodes);
    d.pinkBirdFlies = stand_in::Held(family, 30);
    d.greyBirdFlies = stand_in::Held(family, 30);
    // The fourth model, as it comes to after the fight: the first's shape
    // with its wings held lower.
    d.fourthBird = BirdTree(1.4f, -0.2f);
    for (int i = 0; i < kWakingBirdActions; ++i) d.wakingBird[i] = stand_in::Held(d.fourthBird, kWakingBirdFrames[i]);
}

void BindEventActorStandIns() {
    EventActorModels& m = EventActorModelSlots;
    if (m.q703.body != nullptr) return; // built once; the records never move
    BindRobots(m);
    BindFigures(m);
    BindHoverPod(m);
    BindWaterForms(m);
    BindFrog(m);
    BindGraxolPods(m);
    BindGems(m);
    BindVortalkStandIn();
    BindDaydreamFigures();
    BindBirds();
}

} // namespace

RynSceneFigures RynSceneFigureSlots;

void RegisterEventActorBinding() {
    RegisterSlotBinder(SlotSource::StandIn, BindEventActorStandIns);
    RegisterSlotBinder(SlotSource::StandIn, BindGubSceneProps);
    RegisterSlotBinder(SlotSource::StandIn, BindFortressFlyOver);
    // The scenes make these, in whatever stage they start in.
#define EV_SLOT(field) ZX_MODEL_SLOT(EventActorModelSlots.field)
    static const KindModelSlots rows[] = {
        {"EV ROBOTS",
         {EV_SLOT(q703.body), EV_SLOT(q703.texlist), EV_SLOT(q704.body),
          EV_SLOT(q704.texlist), EV_SLOT(q705.body), EV_SLOT(q705.texlist),
          EV_SLOT(q701Body), EV_SLOT(q701Part), EV_SLOT(q701Texlist),
          EV_SLOT(q701PartTexlist)}},
        {"EV FIGURES",
         {EV_SLOT(pursuerRows), EV_SLOT(pursuerTexlist), EV_SLOT(car),
          EV_SLOT(carTexlist), EV_SLOT(headRows), EV_SLOT(headBodyTexlist),
          EV_SLOT(headTexlist)}},
        {"EV HOVER POD",
         {EV_SLOT(hoverPodMotions), EV_SLOT(hoverPodJoins), EV_SLOT(hoverPodTexlist), EV_SLOT(hoverPodFlare)}},
        {"EV WATER FORMS",
         {EV_SLOT(murko0Base), EV_SLOT(murko0Joins), EV_SLOT(murko0Texlist),
          EV_SLOT(waterColumn), EV_SLOT(waterBody), EV_SLOT(waterTexlist),
          EV_SLOT(murko1Body), EV_SLOT(murko1Joins), EV_SLOT(murko1Texlist),
          EV_SLOT(murko2Body), EV_SLOT(murko2Joins), EV_SLOT(murko2Texlist),
          EV_SLOT(murko4Idle), EV_SLOT(murko4Joins), EV_SLOT(murko4Texlist),
          ZX_MODEL_SLOT(MurkoBitPieceObject)}},
        {"EV FROG", {EV_SLOT(frogTree), EV_SLOT(frogTexlist)}},
        {"EV GRAXOL POD",
         {EV_SLOT(graxolBody), EV_SLOT(graxolBodyTexlist), EV_SLOT(graxolPodAction),
          EV_SLOT(graxolPodTexlist), EV_SLOT(graxolPodBAction),
          EV_SLOT(graxolPodBTexlist), EV_SLOT(podJetTexlist), EV_SLOT(podFlameTexlist),
          EV_SLOT(podFlameFrames)}},
        {"EV WHITE GEM", {EV_SLOT(whiteGemLanding), EV_SLOT(whiteGemResting)}},
        {"EV VORTALK RIDERS", {EV_SLOT(vortalkRiders), EV_SLOT(vortalkRidersTexlist)}},
        {"EV RED GEM", {EV_SLOT(redGem[0]), EV_SLOT(redGem[3]), EV_SLOT(redGemTexlist)}},
        {"EV GREEN GEM", {EV_SLOT(greenGemHeld), EV_SLOT(beamGem[0]), EV_SLOT(beamGem[3])}},
        {"EV GUB PROPS", {ZX_MODEL_SLOT(GubSceneModels.yellowGem), ZX_MODEL_SLOT(GubSceneModels.heldFrog),
                          ZX_MODEL_SLOT(GubSceneModels.crashedPlane)}},
        {"EV RYN FIGURES",
         {ZX_MODEL_SLOT(RynSceneFigureSlots.bag[0]), ZX_MODEL_SLOT(RynSceneFigureSlots.bag[9]),
          ZX_MODEL_SLOT(RynSceneFigureSlots.robotFigure)}},
        {"EV BIRD",
         {ZX_MODEL_SLOT(RynSceneFigureSlots.bird[0]), ZX_MODEL_SLOT(RynSceneFigureSlots.bird[1]),
          ZX_MODEL_SLOT(RynSceneFigureSlots.bird[2]), ZX_MODEL_SLOT(RynSceneFigureSlots.fallenBird[0]),
          ZX_MODEL_SLOT(RynSceneFigureSlots.fallenBird[8]), ZX_MODEL_SLOT(RynSceneFigureSlots.birdFollows),
          ZX_MODEL_SLOT(RynSceneFigureSlots.birdShown), ZX_MODEL_SLOT(RynSceneFigureSlots.skarnholdBird[0]),
          ZX_MODEL_SLOT(RynSceneFigureSlots.skarnholdBird[6]), ZX_MODEL_SLOT(RynSceneFigureSlots.deckBird[0]),
          ZX_MODEL_SLOT(RynSceneFigureSlots.deckBird[3])}},
        {"EV SKY GEM", {ZX_MODEL_SLOT(RynSceneFigureSlots.skyGem)}},
        {"EV ZIBEX PART", {ZX_MODEL_SLOT(RynSceneFigureSlots.zibexPart)}},
        {"EV PENDANT",
         {ZX_MODEL_SLOT(RynSceneFigureSlots.pendant), ZX_MODEL_SLOT(RynSceneFigureSlots.pendantBird[0]),
          ZX_MODEL_SLOT(RynSceneFigureSlots.pendantBird[2])}},
        {"EV BIRD FAMILY",
         {ZX_MODEL_SLOT(RynSceneFigureSlots.familyDayBird[0]), ZX_MODEL_SLOT(RynSceneFigureSlots.familyDayBird[2]),
          ZX_MODEL_SLOT(RynSceneFigureSlots.pinkBirdFlies), ZX_MODEL_SLOT(RynSceneFigureSlots.greyBirdFlies)}},
        {"EV WAKING BIRD",
         {ZX_MODEL_SLOT(RynSceneFigureSlots.fourthBird), ZX_MODEL_SLOT(RynSceneFigureSlots.wakingBird[0]),
          ZX_MODEL_SLOT(RynSceneFigureSlots.wakingBird[2])}},
        {"EV FORTRESS", {ZX_MODEL_SLOT(FortressFlyOverSlots.fortress), ZX_MODEL_SLOT(FortressFlyOverSlots.cruising)}},
    };
#undef EV_SLOT
    RegisterSceneKindModelSlots(rows);
}
