// The shooting stage's models, built into the program: boxes sized after
// the objects' collision and the places the stage code puts their parts,
// each kind in a texture of its own so a frame tells them apart. The sky,
// cloud sea, clouds and the aircraft draw from the flight's own pack, every
// enemy, prop and effect from "SHOOTING0".
#include <cmath>
#include <deque>
#include <initializer_list>
#include <vector>

#include "platform/kv/model.h"
#include "stages/common/box_models.h"
#include "stages/nimbrel/stage_models.h"

namespace {

using box_models::Box;
using box_models::BoxNode;
using box_models::NodeOf;
using box_models::Quads;
using box_models::QuadGrid;
using box_models::StillAction;
namespace T = NimbrelTexture;

// Key records, keys and motions of the actions built here; never moved.
struct MotionStore {
    std::deque<std::vector<MotionKeyVector>> vectors;
    std::deque<std::vector<MotionKeyRotation>> rotations;
    std::deque<std::vector<MotionKeyEntry>> records;
    std::deque<Motion> motions;
    std::deque<Action> actions;
};
MotionStore& store() {
    static MotionStore s;
    return s;
}

// A box with half sizes (hx, hy, hz) centred on `centre`.
ObjectNode* Centred(float hx, float hy, float hz, Vec3 centre, uint32_t texture) {
    ObjectNode* n = BoxNode(hx, 2.0f * hy, hz, texture);
    n->position = {centre.x, centre.y - hy, centre.z};
    return n;
}

// The parts side by side under a root of their own that draws nothing, so
// each part's place is in the model's own frame.
ObjectNode* Group(std::initializer_list<ObjectNode*> parts) {
    ObjectNode* root = NodeOf(nullptr);
    root->flags |= kNodeNoDraw;
    ObjectNode* last = nullptr;
    for (ObjectNode* c : parts) {
        if (last) last->sibling = c;
        else root->child = c;
        last = c;
    }
    return root;
}

void Still(ObjectNode* node) {
    for (; node; node = node->sibling) {
        node->flags |= kNodeNoMotion;
        Still(node->child);
    }
}

// An action over `frames` frames in which only `moving` has keys: its
// position runs from `from` to `to` (when `turns` is 0) or it turns `turns`
// whole turns about z. Every other node keeps its own pose.
Action* MovingPart(ObjectNode* root, ObjectNode* moving, uint32_t frames, Vec3 from, Vec3 to, int turns) {
    Still(root);
    moving->flags &= ~kNodeNoMotion;
    MotionStore& s = store();
    auto& record = s.records.emplace_back(2);
    uint16_t kind = kKeyPosition;
    if (turns == 0) {
        auto& keys = s.vectors.emplace_back();
        keys.push_back({0, from.x, from.y, from.z});
        keys.push_back({frames - 1, to.x, to.y, to.z});
        record[0].list = keys.data();
        record[1].count = keys.size();
    } else {
        // Quarter turns so that the angle readers never take the short way back.
        auto& keys = s.rotations.emplace_back();
        for (int q = 0; q <= 4 * turns; ++q)
            keys.push_back({static_cast<uint32_t>(q) * frames / static_cast<uint32_t>(4 * turns), 0, 0, 0x4000 * q});
        record[0].list = keys.data();
        record[1].count = keys.size();
        kind = kKeyAngles;
    }
    Motion& motion = s.motions.emplace_back(Motion{record.data(), frames, kind, 1});
    return &s.actions.emplace_back(Action{root, &motion});
}

// A camera motion from `from` to `to`, looking from `lookFrom` to `lookTo`.
Motion* CameraMove(uint32_t frames, Vec3 from, Vec3 to, Vec3 lookFrom, Vec3 lookTo) {
    MotionStore& s = store();
    auto& position = s.vectors.emplace_back();
    position.push_back({0, from.x, from.y, from.z});
    position.push_back({frames - 1, to.x, to.y, to.z});
    auto& target = s.vectors.emplace_back();
    target.push_back({0, lookFrom.x, lookFrom.y, lookFrom.z});
    target.push_back({frames - 1, lookTo.x, lookTo.y, lookTo.z});
    auto& record = s.records.emplace_back(4);
    record[0].list = position.data();
    record[1].list = target.data();
    record[2].count = position.size();
    record[3].count = target.size();
    return &s.motions.emplace_back(Motion{record.data(), frames, kKeyPosition | kKeyCameraTarget, 2});
}

// ---- the aircraft ----

// Nose toward +z: the rail's frame carries it forward along local z. The
// wings span 30 units: the orbit camera closes in to 30 from it.
ObjectNode* Aircraft(uint32_t texture) {
    return Group({Centred(2.5f, 2, 9, {0, 0, 0}, texture), Centred(15, 0.75f, 3, {0, 0, -1}, texture),
                  Centred(6, 0.5f, 1.5f, {0, 0.5f, -7.5f}, texture), Centred(0.5f, 2.5f, 1.5f, {0, 3, -7.5f}, texture)});
}

// Flying, hit, shot down (one second of the fall), after the fall.
void BuildAircraft(Action* out[4], uint32_t texture) {
    ObjectNode* body = Aircraft(texture);
    out[0] = StillAction(body, 60);
    out[1] = StillAction(body, 60);
    out[2] = StillAction(body, 60);
    out[3] = StillAction(body, 60);
}

// ---- fighters, guns and shots ----

// Sphere 60, drawn at scale 2: a body of 30 x 8 x 20 half sizes with wings.
ObjectNode* FighterA(uint32_t texture) {
    return Group({Centred(6, 5, 18, {0, 0, 0}, texture), Centred(28, 1.5f, 7, {0, 0, 0}, texture)});
}
// Two booms either side of a short pod.
ObjectNode* FighterB(uint32_t texture) {
    return Group({Centred(5, 5, 10, {0, 0, 0}, texture), Centred(4, 4, 18, {-20, 0, 0}, texture), Centred(4, 4, 18, {20, 0, 0}, texture),
                 Centred(26, 1.5f, 5, {0, 0, 0}, texture)});
}

void BuildFighters(NimbrelStageModels& m) {
    m.fighterNear[0] = StillAction(FighterA(T::FighterNearA), 15);
    m.fighterFar[0] = StillAction(Centred(28, 5, 18, {0, 0, 0}, T::FighterFarA), 15);
    m.fighterNear[1] = StillAction(FighterB(T::FighterNearB), 15);
    m.fighterFar[1] = StillAction(Centred(26, 5, 18, {0, 0, 0}, T::FighterFarB), 15);
    m.fighterGun = Group({Centred(3, 3, 3, {0, 0, 0}, T::FighterGun), Centred(1, 1, 5, {0, 0, 5}, T::FighterGun)});
    m.tracer = Centred(1, 1, 6, {0, 0, 0}, T::Tracer);
    // Shot sphere 20.
    m.straightShot = Centred(3, 3, 20, {0, 0, 0}, T::StraightShot);
    m.homingShot = Centred(4, 4, 10, {0, 0, 0}, T::HomingShot);
}

// ---- the flagship ----

// The hull's parts in its own scale (the fight draws it at half size): the
// turrets stand on the places the fight gives them, the cannon's mouth is
// at (0, -648, -3698) and the weak point under the hatch in front of it.
constexpr Vec3 kMuzzle = {0.0f, -648.0f, -3698.0f};
constexpr Vec3 kWeakPoint = {0.0f, -648.0f, -3928.0f};
constexpr uint32_t kHatchFrames = 30;

void BuildFlagship(NimbrelStageModels& m) {
    ObjectNode* hatch = Centred(160, 130, 20, {0, 0, 0}, T::FlagshipHatch);
    ObjectNode* hull = Group({Centred(300, 350, 3000, {0, -240, -600}, T::FlagshipHull), Centred(700, 50, 330, {0, -650, -300}, T::FlagshipHull),
                             Centred(120, 200, 300, {0, 250, 1500}, T::FlagshipHull),
                             Centred(130, 90, 100, {kMuzzle.x, kMuzzle.y, kMuzzle.z + 100.0f}, T::FlagshipHull),
                             Centred(100, 100, 100, kWeakPoint, T::FlagshipWeakPoint), hatch});
    // Closed, the hatch stands in front of the weak point; open, it has
    // slid up into the hull.
    const Vec3 shut = {kWeakPoint.x, kWeakPoint.y - 130.0f, kWeakPoint.z - 130.0f};
    const Vec3 open = {shut.x, shut.y + 300.0f, shut.z};
    hatch->position = shut;
    m.flagshipHull = MovingPart(hull, hatch, kHatchFrames, shut, open, 0);

    ObjectNode* blades = Group({Centred(420, 40, 20, {0, 0, 0}, T::FlagshipPropeller), Centred(40, 420, 20, {0, 0, 0}, T::FlagshipPropeller)});
    ObjectNode* hub = Group({Centred(60, 60, 80, {0, -250, 2480}, T::FlagshipPropeller), blades});
    blades->position = {0, -250, 2580};
    m.flagshipPropeller = MovingPart(hub, blades, 30, {}, {}, 1);

    // Turret sphere 20; turret shell sphere 30.
    m.flagshipTurret = Group({Centred(20, 12, 20, {0, 0, 0}, T::FlagshipTurret), Centred(4, 4, 10, {0, 8, -26}, T::FlagshipTurret)});
    m.turretShell = StillAction(Centred(20, 20, 30, {0, 0, 0}, T::TurretShell), 61);
    // The blast's cylinder: radius 1000, height 2000, drawn at half size.
    ObjectNode* blast = Centred(2000, 2000, 2000, {0, 0, 0}, T::CannonBlast);
    Model* flash = static_cast<Model*>(blast->model);
    flash->materials[0].attributes |= kMatAlphaBlend;
    flash->materials[0].diffuse = 0x80FFFFFFu;
    m.flagshipBlast = StillAction(blast, 100);
}

// ---- placed enemies and props ----

void BuildPlaced(NimbrelStageModels& m) {
    // Props: sphere 15 about (0, 7, 0); each piece of furniture its shape.
    const struct {
        float hx, hy, hz;
    } props[11] = {
        {12, 10, 8},   // TV1
        {12, 4, 8},    // ISU1 (with a back)
        {12, 4, 6},    // ISU2 (with a back)
        {11, 14, 8},   // TANSU
        {6, 12, 6},    // KABIN
        {14, 10, 1.5f},// KAIGA
        {14, 9, 4},    // TV2
        {8, 15, 8},    // REIZOU
        {15, 6, 7},    // SOFA (with a back)
        {14, 13, 5},   // TANA
        {12, 10, 12},  // YAKAN
    };
    for (uint32_t i = 0; i < 11; ++i) {
        const auto& p = props[i];
        ObjectNode* body = Centred(p.hx, p.hy, p.hz, {0, 7, 0}, T::Props + i);
        m.props[i] = i == 1 || i == 2 || i == 8
                          ? Group({body, Centred(p.hx, 6, 1.5f, {0, 7 + p.hy + 6, -p.hz}, T::Props + i)})
                          : body;
    }
    // Mine: sphere 60 about (0, 7, 0), drawn at scale 2.
    m.mine = StillAction(Group({Centred(20, 20, 20, {0, 3.5f, 0}, T::Mine), Centred(30, 4, 4, {0, 3.5f, 0}, T::Mine), Centred(4, 30, 4, {0, 3.5f, 0}, T::Mine),
                               Centred(4, 4, 30, {0, 3.5f, 0}, T::Mine)}),
                         30);
    // Gun tower: sphere 20; its shell sphere 30.
    m.tower = Group({Centred(20, 20, 20, {0, 0, 0}, T::Tower), Centred(4, 4, 10, {0, 8, -26}, T::Tower)});
    m.towerShell = StillAction(Centred(20, 20, 30, {0, 0, 0}, T::TowerShell), 61);
    // Arm: sphere 40 about (-12.28, -42.62, 0) below its joint.
    m.arm = StillAction(Group({Centred(10, 10, 10, {0, 0, 0}, T::Arm), Centred(20, 40, 20, {-12.28f, -42.62f, 0}, T::Arm)}), 20);
    // Rocket: cylinder radius 7, height 20.
    m.rocket = Group({NodeOf(Box(7, 20, 7, T::Rocket)), Centred(3, 4, 3, {0, 24, 0}, T::Rocket)});
    // Pursuer: sphere 500; a hull, two claws and a tail.
    m.pursuer[0] = StillAction(Centred(250, 200, 350, {0, 0, 0}, T::Pursuer), 60);
    m.pursuer[1] = StillAction(Centred(60, 60, 200, {-320, -80, -250}, T::Pursuer + 1), 40);
    m.pursuer[2] = StillAction(Centred(60, 60, 200, {320, -80, -250}, T::Pursuer + 2), 40);
    m.pursuer[3] = StillAction(Centred(40, 120, 80, {0, 120, 400}, T::Pursuer + 3), 30);
}

// ---- sky, cloud sea and clouds ----

constexpr int kDomeRings = 6, kDomeRingPoints = 12;
constexpr float kDomeRadius = 14000.0f;  // 38000 at the sky's scale, over the sun flare

// A dome over its rim at y 0, every face in one texture.
ObjectNode* SkyDome(uint32_t texture) {
    return NodeOf(box_models::Dome(kDomeRadius, kDomeRings, kDomeRingPoints, texture));
}

// One quad 5000 across (drawn at 24 x 26 times that, out to the sky's rim):
// the first mesh's four texture corners are the ones the scroll rewrites.
ObjectNode* CloudSea(uint32_t texture) {
    return NodeOf(QuadGrid({-2500.0f, 0.0f, -2500.0f}, {0.0f, 0.0f, 5000.0f}, {5000.0f, 0.0f, 0.0f}, 1, 1, texture));
}

// Clouds lie in the xz plane (drawn turned a quarter turn about x).
ObjectNode* Cloud(int k, uint32_t texture) {
    const float w = 120.0f + 40.0f * static_cast<float>(k);
    return Group({Centred(w, 30, 60, {0, 0, 0}, texture), Centred(w * 0.6f, 45, 40, {w * 0.3f, 0, 0}, texture)});
}

void BuildSky(NimbrelStageModels& m) {
    m.sky[0] = SkyDome(T::SkyA);
    m.cloudSea[0] = CloudSea(T::CloudSeaA);
    m.sky[1] = SkyDome(T::SkyB);
    m.cloudSea[1] = CloudSea(T::CloudSeaB);
    for (int k = 0; k < 3; ++k) {
        m.clouds[k] = Cloud(k, T::CloudsA + static_cast<uint32_t>(k));
        m.clouds[3 + k] = Cloud(k, T::CloudsB + static_cast<uint32_t>(k));
    }
}

// ---- the clear and change sequences ----

// The first flight's ending: the aircraft flies in under the flagship's
// nose and climbs away past its side; the camera follows it.
// The change lasts as long as the flight holds for it (700 passes).
constexpr uint32_t kChangeFrames = 700;

void BuildSequences(NimbrelStageModels& m) {
    ObjectNode* passing = Aircraft(T::AircraftA);
    m.clearAircraft[0] = MovingPart(Group({passing}), passing, 240, {0, -900, -6000}, {0, -900, -2000}, 0);
    ObjectNode* climbing = Aircraft(T::AircraftA);
    m.clearAircraft[1] = MovingPart(Group({climbing}), climbing, 120, {0, -900, -2000}, {1200, 800, 3000}, 0);
    m.clearThird = StillAction(Centred(150, 150, 150, {0, 0, 0}, T::ClearThird), 240);
    m.clearCamera[0] = CameraMove(240, {800, -700, -6500}, {800, -700, -2500}, {0, -900, -6000}, {0, -900, -2000});
    m.clearCamera[1] = CameraMove(120, {800, -700, -2500}, {2500, 0, -1000}, {0, -900, -2000}, {1200, 800, 3000});
    // The second flight's change: the aircraft at the origin turns into its
    // second form while the camera circles in front of it.
    ObjectNode* changing = Aircraft(T::AircraftB2);
    m.changeAircraft = MovingPart(Group({changing}), changing, kChangeFrames, {}, {}, 2);
    m.changeCamera = CameraMove(kChangeFrames, {-150, 40, -200}, {150, 40, -200}, {0, 0, 0}, {0, 0, 0});
}

// The stage draws some models translucent (the aircraft, the flagship in its
// fight, the cloud sea's upper layer) by switching on their materials' alpha
// blending; their materials carry the usual blend, source alpha over the
// inverse source alpha, for that.
constexpr uint32_t kAlphaOverInverse = 4u << kMatSrcBlendShift | 5u << kMatDstBlendShift;

void Blendable(ObjectNode* node) {
    for (; node; node = node->sibling) {
        if (auto* m = static_cast<Model*>(node->model))
            for (uint16_t i = 0; i < m->materialCount; ++i) m->materials[i].attributes |= kAlphaOverInverse;
        Blendable(node->child);
    }
}

void Blendable(Action* action) {
    if (action) Blendable(action->object);
}

void BlendableAll(NimbrelStageModels& m) {
    for (auto& variant : m.aircraft)
        for (Action* a : variant) Blendable(a);
    for (Action* a : {m.flagshipHull, m.flagshipPropeller, m.flagshipBlast, m.turretShell, m.fighterNear[0],
                      m.fighterNear[1], m.fighterFar[0], m.fighterFar[1], m.mine, m.towerShell, m.arm,
                      m.clearAircraft[0], m.clearAircraft[1], m.clearThird, m.changeAircraft})
        Blendable(a);
    for (Action* a : m.pursuer) Blendable(a);
    for (ObjectNode* n : {m.flagshipTurret, m.fighterGun, m.tracer, m.straightShot, m.homingShot, m.sky[0], m.sky[1],
                          m.cloudSea[0], m.cloudSea[1], m.tower, m.rocket})
        Blendable(n);
    for (ObjectNode* n : m.clouds) Blendable(n);
    for (ObjectNode* n : m.props) Blendable(n);
}

} // namespace

void BuildNimbrelModels() {
    static bool built = false;
    NimbrelStageModels& m = NimbrelModels;
    static NimbrelStageModels shapes{};
    if (!built) {
        BuildAircraft(shapes.aircraft[0], T::AircraftA);
        BuildAircraft(shapes.aircraft[1], T::AircraftB1);
        BuildAircraft(shapes.aircraft[2], T::AircraftB2);
        BuildFighters(shapes);
        BuildFlagship(shapes);
        BuildPlaced(shapes);
        BuildSky(shapes);
        BuildSequences(shapes);
        BlendableAll(shapes);
        built = true;
    }
    // The texture lists and sprite tables are bound beside the shapes.
    NimbrelStageModels bound = shapes;
    for (int i = 0; i < 3; ++i) bound.texlists[i] = m.texlists[i];
    bound.fire = m.fire;
    bound.fireFrames = m.fireFrames;
    bound.reticle = m.reticle;
    bound.reticleFrames = m.reticleFrames;
    bound.hud = m.hud;
    bound.hudFrames = m.hudFrames;
    m = bound;
}
