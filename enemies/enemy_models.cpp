#include "enemies/enemy_models.h"

#include <string>

#include "core/bind/slot_binding.h"
#include "core/draw/stand_in_models.h"
#include "enemies/base/enemy_base.h"
#include "enemies/creatures/creatures.h"
#include "enemies/kinds/aclift.h"
#include "enemies/kinds/amemb.h"
#include "enemies/kinds/hevy.h"
#include "enemies/kinds/kadro.h"
#include "enemies/kinds/leon.h"
#include "enemies/kinds/police.h"
#include "enemies/kinds/robo.h"
#include "enemies/kinds/saru.h"
#include "enemies/kinds/sman.h"
#include "enemies/kinds/spinna.h"
#include "enemies/kinds/uni.h"
#include "enemies/misc/markers.h"
#include "platform/kv/model.h"
#include "platform/kv/texture_manager.h"

TexList EnemySmanPackTexlist;
TexList EnemyKadroPackTexlist;

namespace {

using stand_in::Cylinder;
using stand_in::Extent;
using stand_in::Sphere;

// One colour per kind, packed ARGB.
constexpr uint32_t kRoboColour = 0xFFFF30C0u;     // pink
constexpr uint32_t kSpinnaColour = 0xFF20E0E0u;   // cyan
constexpr uint32_t kLeonColour = 0xFF30C030u;     // green
constexpr uint32_t kUniColour = 0xFFFF8000u;      // orange
constexpr uint32_t kHevyColour = 0xFF907010u;     // olive
constexpr uint32_t kCreatureColour = 0xFF00FF60u; // spring green
constexpr uint32_t kBubbleColour = 0xFF4070FFu;   // blue
constexpr uint32_t kDebrisColour = 0xFF909090u;   // grey
constexpr uint32_t kSaruColour = 0xFF8B4513u;     // brown
constexpr uint32_t kAmembColour = 0xFF6040A0u;    // violet
constexpr uint32_t kAcliftColour = 0xFFC0C020u;   // mustard
constexpr uint32_t kPoliceColour = 0xFF2040A0u;   // navy
constexpr uint32_t kSampleColour = 0xFFE07060u;   // salmon

// Motions the kinds play through: long enough for every frame they ask for.
constexpr uint32_t kHeldFrames = 60;

template <typename T>
void fill(T*& slot, T* standIn) {
    if (slot == nullptr) slot = standIn;
}
void fill(const Action*& slot, Action* standIn) {
    if (slot == nullptr) slot = standIn;
}

// The robot is drawn at 1.5 times its model, so its boxes are its shapes
// over 1.5: the body around its sphere (radius 9, 3 below its origin), the
// top above it and the catcher under it, where its two cylinders hang.
void bindRobo() {
    EnemyRoboModelSet& m = EnemyRoboModels;
    fill(m.body, stand_in::Held(stand_in::BoxNode(Sphere({0, -2, 0}, 6), kRoboColour), kHeldFrames));
    fill(m.top, stand_in::Box({{0, 4.5f, 0}, {3, 1.5f, 3}}, kRoboColour));
    // Five materials: the robot recolours material 3 of its own copy.
    fill(m.catcher, stand_in::Box({{0, -11, 0}, {4.5f, 3, 4.5f}}, kRoboColour, 5));
    fill(m.texlist, stand_in::NoTextures());
}

// The drones: the body around the upper cylinder, the propeller a flat disc
// of the lower one.
void bindSpinna() {
    EnemySpinnaModelSet& m = EnemySpinnaModels;
    fill(m.body, stand_in::Box(Cylinder({0, 4.5f, 0}, 6, 6), kSpinnaColour));
    fill(m.propeller, stand_in::Box(Cylinder({0, 5.2f, 0}, 11.2f, 0.7f), kSpinnaColour));
    fill(m.texlist, stand_in::NoTextures());
}

// The lizard: its body around its cylinder (radius 10, 4 behind its
// origin), the tongue and its tip thin boxes forward, a short tail piece.
void bindLeon() {
    EnemyLeonModelSet& m = EnemyLeonModels;
    ObjectNode* body = stand_in::BoxNode(Cylinder({-4, 0.8f, 0}, 10, 8.5f), kLeonColour);
    fill(m.crawl, stand_in::Held(body, kHeldFrames));
    fill(m.attack, stand_in::Held(body, kHeldFrames));
    fill(m.head, stand_in::Held(stand_in::BoxNode(Sphere({0, 0, 0}, 3), kLeonColour), kHeldFrames));
    fill(m.tongue, stand_in::Box({{1, 0, 0}, {1, 0.5f, 0.5f}}, kLeonColour));
    fill(m.tongueTip, stand_in::Box(Sphere({0, 0, 0}, 1), kLeonColour));
    fill(m.tailSegment, stand_in::Box(Sphere({0, 0, 0}, 2), kLeonColour));
    fill(m.texlist, stand_in::NoTextures());
}

// The snowman: the head around its upper sphere, the body around its lower
// one, the face a plate on the head. No pack of the game's is named for it:
// its stand-in draws from a pack of its own, "E_SMAN", its pictures the
// body, the head and the face.
constexpr uint32_t kSmanBodyPicture = 0, kSmanHeadPicture = 1, kSmanFacePicture = 2;

void bindSman() {
    EnemySmanModelSet& m = EnemySmanModels;
    ObjectNode* head = stand_in::TexturedBoxNode(Sphere({0, 0, 0}, 5), kSmanHeadPicture);
    ObjectNode* body = stand_in::TexturedBoxNode(Sphere({0, 0, 0}, 3), kSmanBodyPicture);
    fill(m.head, head);
    fill(m.face, stand_in::TexturedBoxNode({{0, 0, 5}, {2.5f, 2.5f, 0.5f}}, kSmanFacePicture));
    fill(m.body, body);
    fill(m.rollingHead, stand_in::Held(head, kHeldFrames));
    fill(m.headParts, stand_in::PartList({stand_in::TexturedBoxNode(Sphere({0, 0, 0}, 2.5f), kSmanHeadPicture)}));
    fill(m.bodyParts, stand_in::PartList({stand_in::TexturedBoxNode(Sphere({0, 0, 0}, 1.5f), kSmanBodyPicture)}));
    fill(m.texlist, &EnemySmanPackTexlist);
}

// The orbs around their sphere (radius 4.5), their spikes and spiked balls.
void bindUni() {
    EnemyUniModelSet& m = EnemyUniModels;
    fill(m.orb, stand_in::BoxNode(Sphere({0, 0.4f, 0}, 4.5f), kUniColour));
    fill(m.orbC, stand_in::BoxNode(Sphere({0, 0.4f, 0}, 4.5f), kUniColour));
    fill(m.spikedBall, stand_in::BoxNode(Sphere({0, 0, 0}, 2), kUniColour));
    fill(m.burningSpike, stand_in::BoxNode(Sphere({0, 0, 0}, 2), kUniColour));
    fill(m.texlist, stand_in::NoTextures());
    fill(m.texlistC, stand_in::NoTextures());
    fill(m.spikedBallTexlist, stand_in::NoTextures());
}

// The snake's segments around their spheres: the head, the two wide end
// pieces, the body and the tail. Segment 0 is the lead point, never drawn.
void bindHevy() {
    const Extent sizes[kHevySegments] = {
        {},
        Sphere({0, 0, 0}, 11.5f),
        {{0, 0, 0}, {7, 7, 9}},
        {{0, 0, 0}, {7, 7, 9}},
        {{0, 0, 0}, {4, 4, 9}},
        {{0, 0, 0}, {4, 4, 9}},
        {{0, 0, 0}, {4, 4, 9}},
        {{0, 0, 0}, {4, 4, 9}},
        {{0, 0, 0}, {4, 4, 9}},
        {{0, 0, 0}, {4, 4, 9}},
        Sphere({0, 0, 0}, 4),
    };
    for (int n = 1; n < kHevySegments; ++n) {
        fill(HevySegmentTable[n].object, stand_in::BoxNode(sizes[n], kHevyColour));
        fill(HevySegmentTable[n].texlist, stand_in::NoTextures());
    }
}

// The monkey around its sphere (radius 4.5), one body for all its actions;
// its bomb and the spiked ball around their ball's cylinder (radius 7.2,
// height 3), the fuse a short post on the bomb.
void bindSaru() {
    EnemySaruModelSet& m = EnemySaruModels;
    ObjectNode* body = stand_in::BoxNode(Sphere({0, 0, 0}, 4.5f), kSaruColour);
    for (const Action** action : {&m.idle, &m.shortIdle, &m.tauntA, &m.tauntB, &m.run, &m.throwing})
        fill(*action, stand_in::Held(body, kHeldFrames));
    fill(m.parts, stand_in::PartList({stand_in::BoxNode(Sphere({0, 0, 0}, 2), kSaruColour)}));
    fill(m.bomb, stand_in::BoxNode(Cylinder({0, -1.5f, 0}, 5, 3), kSaruColour));
    fill(m.fuse, stand_in::BoxNode({{0, 2.5f, 0}, {0.5f, 1, 0.5f}}, kSaruColour));
    fill(m.spikedBall, stand_in::BoxNode(Sphere({0, 0, 0}, 5), kSaruColour));
    for (TexList** list : {&m.texlist, &m.bombTexlist, &m.spikedBallTexlist}) fill(*list, stand_in::NoTextures());
}

// The water strider: a flat body over its cylinder (radius 13.5, height 4).
void bindAmemb() {
    EnemyAmembModelSet& m = EnemyAmembModels;
    ObjectNode* body = stand_in::BoxNode(Cylinder({0, 2, 0}, 13.5f, 4), kAmembColour);
    for (const Action** action : {&m.calmGlide, &m.lookAround, &m.alertGlide})
        fill(*action, stand_in::Held(body, kHeldFrames));
    fill(m.parts, stand_in::PartList({stand_in::BoxNode(Sphere({0, 0, 0}, 2), kAmembColour)}));
    fill(m.texlist, stand_in::NoTextures());
}

// The launch lift: the hatch frame, door and platform over the hatch's
// boxes (45 by 32.5 round); the jet robot around its body sphere and
// capsules; the missile around its sphere (radius 10).
void bindAclift() {
    EnemyAcliftModelSet& m = EnemyAcliftModels;
    // Four materials: the lift recolours material 3 of the frame.
    fill(m.frame, stand_in::Box({{0, -6, 0}, {45, 5, 32.5f}}, kAcliftColour, 4));
    fill(m.door, stand_in::Box({{0, -1, 0}, {45, 1, 24.25f}}, kAcliftColour));
    fill(m.platform, stand_in::Box({{0, -1, 0}, {40, 1, 28}}, kAcliftColour));
    fill(m.robotBody, stand_in::Box({{0, 1, 0}, {14, 6, 18}}, kAcliftColour));
    fill(m.pod, stand_in::Box({{0, 0, 0}, {5, 5, 8}}, kAcliftColour));
    fill(m.missile, stand_in::Box(Sphere({0, 0, 0}, 5), kAcliftColour));
    fill(m.robotParts, stand_in::PartList({stand_in::BoxNode(Sphere({0, 0, 0}, 3), kAcliftColour)}));
    fill(m.frameTexlist, stand_in::NoTextures());
    fill(m.texlist, stand_in::NoTextures());
}

// The police car around its two side capsules (radius 4.5, 4 either side)
// and its roof sphere; its two beacons are materials of the body's own.
void bindPolice() {
    EnemyPoliceModelSet& m = EnemyPoliceModels;
    if (m.wheels == nullptr) {
        Model* body = stand_in::Box({{0.5f, 2.2f, 0}, {7, 4.5f, 8.5f}}, kPoliceColour, 3);
        m.wheels = stand_in::Held(stand_in::Node(body), kHeldFrames);
        if (m.beacons[0] == nullptr && m.beacons[1] == nullptr) {
            m.beacons[0] = &body->materials[1];
            m.beacons[1] = &body->materials[2];
        }
    }
    fill(m.roof, stand_in::BoxNode(Sphere({0, 8, 0}, 3), kPoliceColour));
    fill(m.texlist, stand_in::NoTextures());
    // The head-light glare, the light pool on the road and the beacon
    // flares: plain sprites that take the colours the car draws them in.
    fill(m.lightTexlist, stand_in::NoTextures());
    if (m.glare == nullptr) m.glare = stand_in::Frames(32);
    if (m.pool == nullptr) m.pool = stand_in::Frames(32);
    if (m.flare == nullptr) m.flare = stand_in::Frames(32);
}

// The tracked charger: its hull around its cylinder (radius 8.5, 8 high,
// 1.5 behind its origin) with the gun turret around its front sphere; the
// two tracks are bands of 14 triangles along its sides, their own UVs
// scrolled as it drives; the glow a box over the turret, in a material of
// its own that the tank fades and turns through pictures 0-2 of its pack
// ("E_KAD"); the hull draws picture 3 and the tracks picture 4.
constexpr uint32_t kKadroGlowPicture = 0, kKadroHullPicture = 3, kKadroTrackPicture = 4;

void bindKadro() {
    EnemyKadroModelSet& m = EnemyKadroModels;
    if (m.normal == nullptr && m.aim == nullptr) {
        Model* tracks[2] = {stand_in::TexturedBand({{-1.5f, 1.5f, 8.5f}, {9, 1.5f, 2}}, kKadroTrackPicture, 14),
                            stand_in::TexturedBand({{-1.5f, 1.5f, -8.5f}, {9, 1.5f, 2}}, kKadroTrackPicture, 14)};
        ObjectNode* hull =
            stand_in::Group({stand_in::TexturedBoxNode(Cylinder({-1.5f, 2.5f, 0}, 8.5f, 8), kKadroHullPicture),
                             stand_in::TexturedBoxNode(Sphere({8, 4.5f, 0}, 4.5f), kKadroHullPicture),
                             stand_in::Node(tracks[0]), stand_in::Node(tracks[1])});
        m.normal = stand_in::Held(hull, kHeldFrames);
        m.aim = stand_in::Held(hull, kHeldFrames);
        if (m.tracks[0] == nullptr && m.tracks[1] == nullptr) {
            for (int i = 0; i < 2; ++i) {
                m.tracks[i] = tracks[i]->meshes;
                m.trackUvs[i] = tracks[i]->meshes->uvs;
            }
        }
    }
    if (m.glow == nullptr) {
        Model* glow = stand_in::TexturedBox(Sphere({8, 4.5f, 0}, 5.5f), kKadroGlowPicture);
        m.glow = stand_in::Node(glow);
        if (m.glowMaterial == nullptr) m.glowMaterial = glow->materials;
    }
    fill(m.parts, stand_in::PartList({stand_in::TexturedBoxNode(Sphere({0, 0, 0}, 2.5f), kKadroHullPicture)}));
    fill(m.texlist, &EnemyKadroPackTexlist);
}

// The sample blocks share one tree, each kind drawing it centred on its
// shapes at a scale of its own: the large block's (scale 1.5) cylinders,
// radius 12.6 and 15 high either side of the centre, over 1.5.
void bindSamples() {
    fill(SampleObjectTree, stand_in::BoxNode({{0, 0, 0}, {8.4f, 10, 8.4f}}, kSampleColour));
}

// The released creatures (all kinds one body around their cylinder, radius
// 1.9 and height 2.8 above their origin), their bubble around its sphere
// (radius 4), and the small debris of a broken enemy.
void bindCreaturesAndDebris() {
    ObjectNode* body = stand_in::BoxNode(Cylinder({0, 0, 0}, 1.9f, 5.6f), kCreatureColour);
    for (const Action*& action : CreatureActions) fill(action, stand_in::Held(body, kHeldFrames));
    // The drawers skip a body whose texture list is missing: the kinds whose
    // pack no stage has loaded draw the untextured stand-in with the blank one.
    for (CreatureKindRecord& kind : CreatureKindRecords) fill(kind.texlist, stand_in::NoTextures());
    // The bubble is a cage of four posts round its sphere, so the creature
    // inside stays in sight.
    ObjectNode* posts[4];
    for (int i = 0; i < 4; ++i) {
        const Vec3 at{i & 1 ? 3.5f : -3.5f, 1.5f, i & 2 ? 3.5f : -3.5f};
        posts[i] = stand_in::BoxNode({at, {0.5f, 4, 0.5f}}, kBubbleColour);
    }
    fill(CreatureBubbleObject, stand_in::Group({posts[0], posts[1], posts[2], posts[3]}));
    fill(CreatureBubbleTexlist, stand_in::NoTextures());
    fill(EnemySmallPieceObject, stand_in::BoxNode(Sphere({0, 0, 0}, 1), kDebrisColour));
}

// A snake segment's model slot, by its number.
template <int N>
ModelSlot hevySlot() {
    static const std::string name = "HevySegmentTable[" + std::to_string(N) + "].object";
    return {name.c_str(), [] { return HevySegmentTable[N].object != nullptr; }};
}

#define ZX_SLOT ZX_MODEL_SLOT

// The slots every released creature reads: an enemy's kind carries them.
std::vector<ModelSlot> withCreatures(std::vector<ModelSlot> slots) {
    slots.insert(slots.end(), {ZX_SLOT(CreatureActions[0]), ZX_SLOT(CreatureBubbleObject),
                               ZX_SLOT(CreatureBubbleTexlist), ZX_SLOT(EnemySmallPieceObject)});
    return slots;
}

std::vector<KindModelSlots> buildTable() {
    const std::vector<ModelSlot> robo = withCreatures({ZX_SLOT(EnemyRoboModels.body), ZX_SLOT(EnemyRoboModels.top),
                                                       ZX_SLOT(EnemyRoboModels.catcher), ZX_SLOT(EnemyRoboModels.texlist)});
    const std::vector<ModelSlot> spinna = withCreatures(
        {ZX_SLOT(EnemySpinnaModels.body), ZX_SLOT(EnemySpinnaModels.propeller), ZX_SLOT(EnemySpinnaModels.texlist)});
    const std::vector<ModelSlot> uni = withCreatures(
        {ZX_SLOT(EnemyUniModels.orb), ZX_SLOT(EnemyUniModels.texlist), ZX_SLOT(EnemyUniModels.orbC),
         ZX_SLOT(EnemyUniModels.texlistC), ZX_SLOT(EnemyUniModels.spikedBall),
         ZX_SLOT(EnemyUniModels.spikedBallTexlist), ZX_SLOT(EnemyUniModels.burningSpike)});
    // Segment 0 is the lead point, which draws nothing.
    const std::vector<ModelSlot> hevy{
        hevySlot<1>(), hevySlot<2>(), hevySlot<3>(), hevySlot<4>(), hevySlot<5>(),
        hevySlot<6>(), hevySlot<7>(), hevySlot<8>(), hevySlot<9>(), hevySlot<10>(),
    };
    return {
        {"E ROBO", robo},
        {"E HIYOKO", robo},
        {"E SPINNA A", spinna}, {"E SPINNA B", spinna}, {"E SPINNA C", spinna},
        {"SPINA A", spinna}, {"SPINA B", spinna}, {"SPINA C", spinna},
        {"E UNI A", uni}, {"E UNI B", uni}, {"E UNI C", uni},
        {"E LEON", withCreatures({ZX_SLOT(EnemyLeonModels.crawl), ZX_SLOT(EnemyLeonModels.attack),
                                  ZX_SLOT(EnemyLeonModels.head), ZX_SLOT(EnemyLeonModels.tongue),
                                  ZX_SLOT(EnemyLeonModels.tongueTip), ZX_SLOT(EnemyLeonModels.tailSegment),
                                  ZX_SLOT(EnemyLeonModels.texlist)})},
        {"E SMAN", withCreatures({ZX_SLOT(EnemySmanModels.head), ZX_SLOT(EnemySmanModels.face),
                                  ZX_SLOT(EnemySmanModels.body), ZX_SLOT(EnemySmanModels.rollingHead),
                                  ZX_SLOT(EnemySmanModels.headParts), ZX_SLOT(EnemySmanModels.bodyParts),
                                  ZX_SLOT(EnemySmanModels.texlist)})},
        {"E HEVY", withCreatures(hevy)},
        {"E ACLIFT", withCreatures({ZX_SLOT(EnemyAcliftModels.frame), ZX_SLOT(EnemyAcliftModels.door),
                                    ZX_SLOT(EnemyAcliftModels.platform), ZX_SLOT(EnemyAcliftModels.frameTexlist),
                                    ZX_SLOT(EnemyAcliftModels.robotBody), ZX_SLOT(EnemyAcliftModels.pod),
                                    ZX_SLOT(EnemyAcliftModels.missile), ZX_SLOT(EnemyAcliftModels.robotParts),
                                    ZX_SLOT(EnemyAcliftModels.texlist)})},
        {"E SARU", withCreatures({ZX_SLOT(EnemySaruModels.idle), ZX_SLOT(EnemySaruModels.shortIdle),
                                  ZX_SLOT(EnemySaruModels.tauntA), ZX_SLOT(EnemySaruModels.tauntB),
                                  ZX_SLOT(EnemySaruModels.run), ZX_SLOT(EnemySaruModels.throwing),
                                  ZX_SLOT(EnemySaruModels.parts), ZX_SLOT(EnemySaruModels.texlist),
                                  ZX_SLOT(EnemySaruModels.bomb), ZX_SLOT(EnemySaruModels.fuse)})},
        {"E POLICE", withCreatures({ZX_SLOT(EnemyPoliceModels.wheels), ZX_SLOT(EnemyPoliceModels.roof),
                                    ZX_SLOT(EnemyPoliceModels.texlist), ZX_SLOT(EnemyPoliceModels.lightTexlist),
                                    ZX_SLOT(EnemyPoliceModels.glare), ZX_SLOT(EnemyPoliceModels.pool),
                                    ZX_SLOT(EnemyPoliceModels.flare)})},
        {"E KADRO", withCreatures({ZX_SLOT(EnemyKadroModels.normal), ZX_SLOT(EnemyKadroModels.aim),
                                   ZX_SLOT(EnemyKadroModels.glow), ZX_SLOT(EnemyKadroModels.glowMaterial),
                                   ZX_SLOT(EnemyKadroModels.tracks[0]), ZX_SLOT(EnemyKadroModels.tracks[1]),
                                   ZX_SLOT(EnemyKadroModels.trackUvs[0]), ZX_SLOT(EnemyKadroModels.trackUvs[1]),
                                   ZX_SLOT(EnemyKadroModels.parts),
                                   ZX_SLOT(EnemyKadroModels.texlist)})},
        {"E AMEMB", withCreatures({ZX_SLOT(EnemyAmembModels.calmGlide), ZX_SLOT(EnemyAmembModels.lookAround),
                                   ZX_SLOT(EnemyAmembModels.alertGlide), ZX_SLOT(EnemyAmembModels.parts),
                                   ZX_SLOT(EnemyAmembModels.texlist)})},
        {"O SAMPLE S", {ZX_SLOT(SampleObjectTree)}},
        {"O SAMPLE M", {ZX_SLOT(SampleObjectTree)}},
        {"O SAMPLE L", {ZX_SLOT(SampleObjectTree)}},
        {"O SAMPLE SW", {ZX_SLOT(SampleObjectTree)}},
    };
}

#undef ZX_SLOT

void BindEnemyStandIns() {
    bindRobo();
    bindSpinna();
    bindLeon();
    bindSman();
    bindUni();
    bindHevy();
    bindSaru();
    bindAmemb();
    bindAclift();
    bindPolice();
    bindKadro();
    bindSamples();
    bindCreaturesAndDebris();
}

} // namespace

void RegisterEnemyModelBinding() {
    RegisterSlotBinder(SlotSource::StandIn, BindEnemyStandIns);
    static const std::vector<KindModelSlots> table = buildTable();
    RegisterKindModelSlots(table);
}
