// Stand-ins for the scenes' effects and props, whose models, motions and
// texture lists the game's data does not give us: boxes of a colour each,
// so a frame shows which effect drew where. The splash ring and the wave
// are flat slabs the ring's and wave's motions hold or widen.
#include "events/objects/effects/effect_models.h"

#include <array>
#include <deque>

#include "core/bind/bound_exports.h"
#include "core/bind/program_data.h"
#include "core/bind/slot_binding.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "events/objects/effects/past_person.h"

EventEffectModels EffectModelSlots;

namespace {

using stand_in::Extent;

constexpr uint32_t kSplashColour = 0xFF40E0E0;
constexpr uint32_t kRingColour = 0xFFA0F0FF;
constexpr uint32_t kWaveColour = 0xFF2080C0;
constexpr uint32_t kBeamColour = 0xFF60FF60;
constexpr uint32_t kConeColour = 0xFFFFF0A0;
constexpr uint32_t kFactoryColour = 0xFF806040;
constexpr uint32_t kFactoryMovingColour = 0xFFB08050;
constexpr uint32_t kFloorColour = 0xFF707070;
constexpr uint32_t kRushvaneColour = 0xFF505060;
constexpr uint32_t kFrogColour = 0xFF30C030;
constexpr uint32_t kHandColour = 0xFFC0C0C0;
constexpr uint32_t kMissileColour = 0xFFE03030;
constexpr uint32_t kFlameColour = 0xFFFFA000;
constexpr uint32_t kDebrisColour = 0xFF8C5A28;
constexpr uint32_t kGatherColour = 0xFFE0E0FF;
constexpr uint32_t kPastBodyColour = 0xFF3C78B4;
constexpr uint32_t kPastHeadColour = 0xFFE0B090;
constexpr uint32_t kPastFaceColour = 0xFFFFFFFF;

constexpr uint32_t kSplashRingFrames = 31;
constexpr int kSmokeFrames = 8;
constexpr uint32_t kWaveFrames = 40;
constexpr int kMissileFlameTriangles = kMissileFlameRecords;

struct Store {
    std::deque<std::array<Vec3, 8>> shapes;
    std::deque<std::array<ShapeKey, 2>> shapeKeys;
    std::deque<std::array<MotionKeyEntry, 2>> shapeRecords;
    std::deque<Motion> motions;
};
Store& store() {
    static Store s;
    return s;
}

ObjectNode* Solid(Extent e, uint32_t colour) { return stand_in::BoxNode(e, colour); }

// A shape motion that takes a one-box model from its own shape at frame 0
// to one `grow` times as wide (x and z) at its last frame.
Motion* Widening(ObjectNode* node, uint32_t frames, float grow) {
    Store& s = store();
    const auto* model = static_cast<const Model*>(node->model);
    auto& from = s.shapes.emplace_back();
    auto& to = s.shapes.emplace_back();
    for (size_t v = 0; v < 8; ++v) {
        from[v] = model->points[v];
        to[v] = {model->points[v].x * grow, model->points[v].y, model->points[v].z * grow};
    }
    auto& keys = s.shapeKeys.emplace_back(std::array<ShapeKey, 2>{ShapeKey{0, from.data()}, ShapeKey{frames - 1, to.data()}});
    auto& records = s.shapeRecords.emplace_back();
    records[0].list = keys.data();
    records[1].count = keys.size();
    return &s.motions.emplace_back(Motion{records.data(), frames, kShapePositions, 0});
}

void BindWater(EventEffectModels& m) {
    // The column and, as its child, a thinner core whose mesh scrolls too.
    ObjectNode* column = Solid(stand_in::Cylinder({0, 0, 0}, 3.0f, 12.0f), kSplashColour);
    column->child = Solid(stand_in::Cylinder({0, 0, 0}, 1.5f, 14.0f), kRingColour);
    m.splashColumn = column;
    m.splashRing = stand_in::Held(Solid(stand_in::Cylinder({0, 0, 0}, 6.0f, 0.6f), kRingColour), kSplashRingFrames);
    m.splashTexlist = ProgramNamedTexlist("620000");
    m.waveObject = Solid(stand_in::Cylinder({0, 0, 0}, 4.0f, 0.4f), kWaveColour);
    m.waveMotion = stand_in::Held(m.waveObject, kWaveFrames)->motion;
    m.waveShape = Widening(m.waveObject, kWaveFrames, 3.0f);
    // The rings draw with the wave pack's own list (its one texture is
    // "w_wave"): the list the scenes' "WAVE7_WA" entry loads. A list of the
    // same name apart from it was never loaded, and no ring was drawn.
    m.waveTexlist = ProgramTexlist("WAVE7_WA");
    m.boltTexlist = stand_in::NoTextures();
}

void BindLights(EventEffectModels& m) {
    // The beam stands on its base, one unit long; the cone reaches out along
    // its -x, the way the spotlight aims it.
    m.beam = Solid(stand_in::Cylinder({0, 0, 0}, 6.0f, 1.0f), kBeamColour);
    m.beamTexlist = ProgramTexlist("CAPTUREBEAM");
    m.lightCone = Solid({{-20.0f, 0.0f, 0.0f}, {20.0f, 6.0f, 6.0f}}, kConeColour);
    m.spotlightTexlist = ProgramTexlist("EV_SPOTLIGHT");
    // The factory draws with its material colour replaced by white: prelit.
    FactoryScenery& f = m.factory;
    for (int i = 0; i < kFactoryObjectCount; ++i)
        f.objects[i] = stand_in::PrelitBoxNode({{-70.0f + 20.0f * static_cast<float>(i), -490.0f, 120.0f}, {6.0f, 10.0f, 6.0f}}, kFactoryColour);
    for (int i = 0; i < kFactoryPlacedCount; ++i) {
        f.placed[i] = stand_in::PrelitBoxNode({{0, 0, 0}, {8.0f, 4.0f, 8.0f}}, kFactoryColour);
        f.placedAt[i] = {-40.0f + 80.0f * static_cast<float>(i), -480.0f, 140.0f};
    }
    for (int i = 0; i < kFactoryActionCount; ++i) {
        ObjectNode* arm = stand_in::PrelitStack(3, {1.5f, 3.0f, 1.5f}, kFactoryMovingColour);
        arm->position = {-45.0f + 30.0f * static_cast<float>(i), -490.0f, 100.0f};
        f.actions[i] = stand_in::Swinging(arm, 3, 60 + 10 * static_cast<uint32_t>(i), 0x600);
        f.actionSpeeds[i] = 0.5f + 0.25f * static_cast<float>(i);
    }
    m.factoryTexlist = ProgramTexlist("PVMQ701FACTORY");
    // The floor's triangle (10, 0, -10), (-10, 0, -10), (0, 0, 20), radius 14.1.
    static const Vec3 kFloorPoints[4] = {{10.0f, 0.0f, -10.0f}, {-10.0f, 0.0f, -10.0f}, {0.0f, 0.0f, 20.0f},
                                         {0.0f, 0.0f, 20.0f}};
    static const int16_t kFloorQuad[4] = {0, 1, 2, 3};
    Model* floor = stand_in::Quads(kFloorPoints, kFloorQuad, kFloorColour);
    floor->radius = 14.1f;
    m.floorTemplate = stand_in::Node(floor);
    m.floorTemplate->flags = kNodeNoRotate | kNodeNoScale | kNodeNoChildren;
    m.rushvaneScenery = Solid({{0.0f, 10.0f, 150.0f}, {60.0f, 10.0f, 6.0f}}, kRushvaneColour);
    m.rushvaneTexlist = ProgramTexlist("LAST1A_RUSHVANE_A");
}

void BindProps(EventEffectModels& m) {
    m.frog = stand_in::Held(Solid(stand_in::Sphere({0, 0, 0}, 4.0f), kFrogColour), 1);
    m.frogTexlist = ProgramTexlist("FROG");
    m.hand[0] = Solid({{0.0f, 4.0f, 0.0f}, {2.0f, 4.0f, 2.0f}}, kHandColour);
    m.hand[1] = Solid({{0.0f, -1.0f, 0.0f}, {3.0f, 1.0f, 3.0f}}, kHandColour);
    m.hand[2] = Solid({{0.0f, -2.5f, 0.0f}, {2.0f, 1.0f, 2.0f}}, kHandColour);
    m.hand[3] = Solid({{1.5f, -6.0f, 0.0f}, {0.6f, 3.0f, 0.6f}}, kHandColour);
    m.hand[4] = Solid({{-1.5f, -6.0f, 0.0f}, {0.6f, 3.0f, 0.6f}}, kHandColour);
    m.handTexlist = ProgramTexlist("MGHAND");
    // The missile points down (-y), its flame a band of eight records below it.
    Model* flame = stand_in::Band({{0.0f, -420.0f, 0.0f}, {60.0f, 40.0f, 60.0f}}, kFlameColour, kMissileFlameTriangles);
    ObjectNode* body = Solid({{0.0f, -200.0f, 0.0f}, {50.0f, 200.0f, 50.0f}}, kMissileColour);
    body->child = stand_in::Node(flame);
    m.missile = body;
    m.missileFlame = flame->meshes;
    m.missileTexlist = ProgramTexlist("GRAX_MISSILE");
    for (int i = 0; i < kDebrisModelCount; ++i) {
        const float s = 1.0f + 0.25f * static_cast<float>(i % 4);
        m.debris[i] = Solid({{0, 0, 0}, {s, 0.6f * s, 1.4f * s}}, kDebrisColour);
    }
    m.debrisTexlist = ProgramTexlist("F_GRAX_ZANGAI");
    m.gatherPiece = Solid(stand_in::Sphere({0, 0, 0}, 1.0f), kGatherColour);
    m.gatherTexlist = stand_in::NoTextures();
}

// A past person when the library gives none: a body, the head on it and
// the head's two face plates, laid out as the library's people are.
void BindPastPerson(EventEffectModels& m) {
    if (m.pastPerson != nullptr) return;
    // Drawn with the material colour replaced by white: prelit boxes.
    auto prelit = stand_in::PrelitBoxNode;
    ObjectNode* body = prelit({{0.0f, 4.0f, 0.0f}, {2.5f, 4.0f, 1.5f}}, kPastBodyColour);
    // The head turns about its neck, on top of the body.
    ObjectNode* head = prelit({{0.0f, 2.0f, 0.0f}, {2.0f, 2.0f, 2.0f}}, kPastHeadColour);
    head->position = {0.0f, 8.0f, 0.0f};
    ObjectNode* faces[2] = {prelit({{-0.9f, 2.3f, 2.1f}, {0.7f, 0.5f, 0.1f}}, kPastFaceColour),
                            prelit({{0.9f, 2.3f, 2.1f}, {0.7f, 0.5f, 0.1f}}, kPastFaceColour)};
    body->child = head;
    head->child = faces[0];
    faces[0]->sibling = faces[1];
    m.pastPerson = body;
    m.pastPersonHead = head;
    for (int i = 0; i < 2; ++i) m.pastPersonFaces[i] = static_cast<Model*>(faces[i]->model);
    m.pastTexlist = stand_in::NoTextures();
}

void BindSprites(EventEffectModels& m) {
    m.spriteFrames = stand_in::NumberedFrames(2, 16);
    m.sparkTexlist = stand_in::NoTextures();
    m.sparkFrames = stand_in::Frames(24, 4);
    m.glintTexlist = stand_in::NoTextures();
    m.glintFrames = stand_in::Frames(16, 8);
    m.spinTexlist = stand_in::NoTextures();
    m.spinFrames = stand_in::Frames(16, 4);
    m.cloudTexlist = ProgramTexlist("EV_SKCLOUD");
    m.cloudFrames = stand_in::NumberedFrames(2, 3);
    m.smokeTexlist = stand_in::NoTextures();
    m.smokeFrames = stand_in::Frames(24, kSmokeFrames);
    m.smokeFrameCount = kSmokeFrames;
}

void BindEventEffectStandIns() {
    EventEffectModels& m = EffectModelSlots;
    if (m.spriteFrames != nullptr) return; // built once; the records never move
    BindSprites(m);
    BindWater(m);
    BindLights(m);
    BindProps(m);
    BindPastPerson(m);
}

} // namespace

void RegisterEventEffectBinding() {
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindPastPersonModels>);
    RegisterSlotBinder(SlotSource::StandIn, BindEventEffectStandIns);
#define EV_SLOT(field) ZX_MODEL_SLOT(EffectModelSlots.field)
    static const KindModelSlots rows[] = {
        {"EV SLOT SPRITES", {EV_SLOT(spriteFrames)}},
        {"EV WATER EFFECTS",
         {EV_SLOT(splashColumn), EV_SLOT(splashRing), EV_SLOT(splashTexlist), EV_SLOT(waveObject),
          EV_SLOT(waveMotion), EV_SLOT(waveShape), EV_SLOT(waveTexlist), EV_SLOT(boltTexlist)}},
        {"EV LIGHT EFFECTS",
         {EV_SLOT(beam), EV_SLOT(beamTexlist), EV_SLOT(lightCone), EV_SLOT(spotlightTexlist),
          EV_SLOT(factory.objects[0]), EV_SLOT(factoryTexlist), EV_SLOT(floorTemplate), EV_SLOT(rushvaneScenery), EV_SLOT(rushvaneTexlist),
          EV_SLOT(sparkFrames), EV_SLOT(glintFrames), EV_SLOT(spinFrames), EV_SLOT(cloudTexlist),
          EV_SLOT(cloudFrames)}},
        {"EV PROPS",
         {EV_SLOT(frog), EV_SLOT(frogTexlist), EV_SLOT(hand[0]), EV_SLOT(handTexlist), EV_SLOT(missile),
          EV_SLOT(missileFlame), EV_SLOT(missileTexlist), EV_SLOT(debris[0]), EV_SLOT(debrisTexlist),
          EV_SLOT(gatherPiece), EV_SLOT(smokeTexlist), EV_SLOT(smokeFrames)}},
        {"EV PAST PERSON",
         {EV_SLOT(pastPerson), EV_SLOT(pastPersonHead), EV_SLOT(pastPersonFaces[0]), EV_SLOT(pastPersonFaces[1]),
          EV_SLOT(pastTexlist)}},
    };
#undef EV_SLOT
    RegisterSceneKindModelSlots(rows);
}
