// The shooting stage's built-in models: every slot the stage draws is
// filled, each kind draws from textures of its own inside its pack, the
// models stand where the objects' collision is, the flagship's parts line
// up with its fight, and the sequences hand the camera their actions.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "nimbrel_fixture.h"

namespace {

namespace T = NimbrelTexture;

struct Box3 {
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    void Add(Vec3 p) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    Vec3 Centre(float s) const { return {s * (lo.x + hi.x) / 2, s * (lo.y + hi.y) / 2, s * (lo.z + hi.z) / 2}; }
    float HalfExtent(float s) const { return s * std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z}) / 2; }
};

// The built models place their parts by position only (no turns or scales).
// The node with its children, and its later siblings unless `alone`.
void Walk(const ObjectNode* node, Vec3 at, Box3* box, std::set<uint32_t>* textures, bool alone = false) {
    for (; node; node = alone ? nullptr : node->sibling) {
        const Vec3 p = {at.x + node->position.x, at.y + node->position.y, at.z + node->position.z};
        EXPECT_EQ(node->rotation[0] | node->rotation[1] | node->rotation[2], 0);
        if (const auto* m = static_cast<const Model*>(node->model); m && !(node->flags & kNodeNoDraw)) {
            for (uint32_t i = 0; i < m->vertexCount; ++i)
                if (box) box->Add({p.x + m->points[i].x, p.y + m->points[i].y, p.z + m->points[i].z});
            for (uint16_t i = 0; i < m->materialCount; ++i)
                if (textures) textures->insert(m->materials[i].texture);
        }
        Walk(node->child, p, box, textures);
    }
}

Box3 BoxOf(std::initializer_list<const ObjectNode*> roots) {
    Box3 b;
    for (const ObjectNode* r : roots) Walk(r, {}, &b, nullptr, true);
    return b;
}

const ObjectNode* Root(const Action* a) { return a ? a->object : nullptr; }

class NimbrelModelsTest : public NimbrelTest {
protected:
    void SetUp() override {
        NimbrelTest::SetUp();
        BuildNimbrelModels();
    }
};

TEST_F(NimbrelModelsTest, EveryKindDrawsFromTexturesOfItsOwnInsideItsPack) {
    const NimbrelStageModels& m = NimbrelModels;
    struct Kind {
        std::string name;
        int pack;
        std::vector<const ObjectNode*> roots;
    };
    std::vector<Kind> kinds = {
        {"aircraft, first flight", 1, {}},
        {"aircraft, first form", 2, {}},
        {"aircraft, second form", 2, {Root(m.changeAircraft)}},
        {"fighter A near", 0, {Root(m.fighterNear[0])}},
        {"fighter A far", 0, {Root(m.fighterFar[0])}},
        {"fighter B near", 0, {Root(m.fighterNear[1])}},
        {"fighter B far", 0, {Root(m.fighterFar[1])}},
        {"fighter gun", 0, {m.fighterGun}},
        {"tracer", 0, {m.tracer}},
        {"straight shot", 0, {m.straightShot}},
        {"homing shot", 0, {m.homingShot}},
        {"flagship", 0, {Root(m.flagshipHull)}},
        {"propeller", 0, {Root(m.flagshipPropeller)}},
        {"flagship turret", 0, {m.flagshipTurret}},
        {"turret shell", 0, {Root(m.turretShell)}},
        {"cannon blast", 0, {Root(m.flagshipBlast)}},
        {"mine", 0, {Root(m.mine)}},
        {"tower", 0, {m.tower}},
        {"tower shell", 0, {Root(m.towerShell)}},
        {"arm", 0, {Root(m.arm)}},
        {"rocket", 0, {m.rocket}},
        {"clear third", 0, {Root(m.clearThird)}},
        {"sky, first flight", 1, {m.sky[0]}},
        {"sky, second flight", 2, {m.sky[1]}},
        {"cloud sea, first flight", 1, {m.cloudSea[0]}},
        {"cloud sea, second flight", 2, {m.cloudSea[1]}},
    };
    for (int s = 0; s < 4; ++s) {
        kinds[0].roots.push_back(Root(m.aircraft[0][s]));
        kinds[1].roots.push_back(Root(m.aircraft[1][s]));
        kinds[2].roots.push_back(Root(m.aircraft[2][s]));
    }
    kinds[0].roots.push_back(Root(m.clearAircraft[0]));
    kinds[0].roots.push_back(Root(m.clearAircraft[1]));
    for (int i = 0; i < 11; ++i) kinds.push_back({"prop " + std::to_string(i), 0, {m.props[i]}});
    for (int i = 0; i < 4; ++i) kinds.push_back({"pursuer " + std::to_string(i), 0, {Root(m.pursuer[i])}});
    for (int i = 0; i < 6; ++i) kinds.push_back({"cloud " + std::to_string(i), i < 3 ? 1 : 2, {m.clouds[i]}});

    const uint32_t packSize[3] = {T::Shooting0Count, T::Shooting1Count, T::Shooting2Count};
    std::set<uint32_t> taken[3];
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        std::set<uint32_t> used;
        for (const ObjectNode* r : k.roots) {
            ASSERT_NE(r, nullptr);
            Walk(r, {}, nullptr, &used, true);
        }
        ASSERT_FALSE(used.empty());
        for (uint32_t t : used) {
            EXPECT_LT(t, packSize[k.pack]);
            EXPECT_TRUE(taken[k.pack].insert(t).second) << "texture " << t << " is another kind's";
        }
    }
    // The camera actions of the sequences.
    EXPECT_NE(m.clearCamera[0], nullptr);
    EXPECT_NE(m.clearCamera[1], nullptr);
    EXPECT_NE(m.changeCamera, nullptr);
}

TEST_F(NimbrelModelsTest, ModelsStandWhereTheirCollisionIs) {
    const NimbrelStageModels& m = NimbrelModels;
    struct Case {
        const char* name;
        Box3 box;
        float scale;      // as the object draws it
        Vec3 centre;      // of its collision sphere
        float radius;
    };
    std::vector<Case> cases = {
        {"fighter A near", BoxOf({Root(m.fighterNear[0])}), 2.0f, {}, 60.0f},
        {"fighter A far", BoxOf({Root(m.fighterFar[0])}), 2.0f, {}, 60.0f},
        {"fighter B near", BoxOf({Root(m.fighterNear[1])}), 2.0f, {}, 60.0f},
        {"fighter B far", BoxOf({Root(m.fighterFar[1])}), 2.0f, {}, 60.0f},
        {"straight shot", BoxOf({m.straightShot}), 1.0f, {}, 20.0f},
        {"homing shot", BoxOf({m.homingShot}), 2.0f, {}, 20.0f},
        {"flagship turret", BoxOf({m.flagshipTurret}), 1.0f, {}, 20.0f},
        {"turret shell", BoxOf({Root(m.turretShell)}), 1.0f, {}, 30.0f},
        {"mine", BoxOf({Root(m.mine)}), 2.0f, {0, 7, 0}, 60.0f},
        {"tower", BoxOf({m.tower}), 1.0f, {}, 20.0f},
        {"tower shell", BoxOf({Root(m.towerShell)}), 1.0f, {}, 30.0f},
        {"arm", BoxOf({Root(m.arm)}), 1.0f, {-12.28f, -42.62f, 0}, 40.0f},
        {"pursuer", BoxOf({Root(m.pursuer[0]), Root(m.pursuer[1]), Root(m.pursuer[2]), Root(m.pursuer[3])}), 1.0f, {}, 500.0f},
    };
    for (int i = 0; i < 11; ++i) cases.push_back({"prop", BoxOf({m.props[i]}), 1.0f, {0, 7, 0}, 15.0f});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vec3 at = c.box.Centre(c.scale);
        const float off = std::sqrt((at.x - c.centre.x) * (at.x - c.centre.x) + (at.y - c.centre.y) * (at.y - c.centre.y) +
                                    (at.z - c.centre.z) * (at.z - c.centre.z));
        EXPECT_LT(off, c.radius * 0.5f);
        EXPECT_GE(c.box.HalfExtent(c.scale), c.radius * 0.75f);
        EXPECT_LE(c.box.HalfExtent(c.scale), c.radius * 1.5f);
    }
    // The blast's cylinder (radius 1000, height 2000) at the half size it is
    // drawn, and the rocket's (radius 7, height 20) standing on its place.
    const Box3 blast = BoxOf({Root(m.flagshipBlast)});
    EXPECT_FLOAT_EQ(0.5f * (blast.hi.x - blast.lo.x), 2 * 1000.0f);
    EXPECT_FLOAT_EQ(0.5f * (blast.hi.y - blast.lo.y), 2000.0f);
    const Box3 rocket = BoxOf({m.rocket});
    EXPECT_FLOAT_EQ(rocket.hi.x, 7.0f);
    EXPECT_FLOAT_EQ(rocket.lo.y, 0.0f);
    EXPECT_GE(rocket.hi.y, 20.0f);
}

// The hatch's place at an action frame (its two position keys).
Vec3 HatchAt(const Action* hull, float frame) {
    const auto* keys = static_cast<const MotionKeyVector*>(hull->motion->keys[0].list);
    const float r = frame / static_cast<float>(keys[1].frame);
    return {keys[0].x + (keys[1].x - keys[0].x) * r, keys[0].y + (keys[1].y - keys[0].y) * r,
            keys[0].z + (keys[1].z - keys[0].z) * r};
}

TEST_F(NimbrelModelsTest, FlagshipPartsLineUpWithItsFight) {
    const NimbrelStageModels& m = NimbrelModels;
    CurrentLevel = Level::NimbrelB;
    NimbrelStage.stageMode = NimbrelMode::FlagshipFight;
    Task* ship = CreateTask(kTaskWork, 5, NimbrelFlagshipMain);
    Frame();
    NimbrelStage.flagshipFlag = 1;
    Frame();  // the fight begins: the six turrets take their places

    // The hull's parts, at the half size the fight draws them.
    std::vector<Box3> parts;
    const ObjectNode* hatch = nullptr;
    for (const ObjectNode* n = m.flagshipHull->object->child; n; n = n->sibling) {
        if (!(n->flags & kNodeNoMotion)) hatch = n;
        else parts.push_back(BoxOf({n}));
    }
    ASSERT_NE(hatch, nullptr);
    auto nearestPart = [&](Vec3 p) {
        float best = 1e30f;
        for (const Box3& b : parts) {
            const float dx = std::max({0.5f * b.lo.x - p.x, 0.0f, p.x - 0.5f * b.hi.x});
            const float dy = std::max({0.5f * b.lo.y - p.y, 0.0f, p.y - 0.5f * b.hi.y});
            const float dz = std::max({0.5f * b.lo.z - p.z, 0.0f, p.z - 0.5f * b.hi.z});
            best = std::min(best, std::sqrt(dx * dx + dy * dy + dz * dz));
        }
        return best;
    };
    int turrets = 0;
    for (Task* c = ship->firstChild; c; c = c->next) {
        const CollisionInfo* ci = c->work ? c->work->collision : nullptr;
        if (!ci || ci->entries[0].a != 20.0f) continue;
        ++turrets;
        // Each turret (sphere 20) stands on the hull, not in the air.
        EXPECT_LE(nearestPart(c->work->position), 20.0f) << turrets;
    }
    EXPECT_EQ(turrets, 6);

    // The weak point's task sits in the middle of the weak point's part.
    const Task* weak = nullptr;
    for (Task* c = ship->firstChild; c; c = c->next)
        if (c->work && c->work->collision && c->work->collision->entries[0].a == 70.0f) weak = c;
    ASSERT_NE(weak, nullptr);
    bool inside = false;
    for (const Box3& b : parts) {
        const Vec3 p = weak->work->position;
        if (p.x >= 0.5f * b.lo.x && p.x <= 0.5f * b.hi.x && p.y >= 0.5f * b.lo.y && p.y <= 0.5f * b.hi.y &&
            p.z >= 0.5f * b.lo.z && p.z <= 0.5f * b.hi.z) {
            inside = true;
            EXPECT_NEAR(b.Centre(0.5f).z, p.z, 1.0f);
        }
    }
    EXPECT_TRUE(inside);

    // Shut (frame 0) the hatch stands before the weak point on the aircraft's
    // side (-z) and covers it; open (frame 29) it has moved clear of it.
    const Box3 door = BoxOf({hatch});  // the hatch's points about its place
    const Vec3 w = {weak->work->position.x * 2, weak->work->position.y * 2, weak->work->position.z * 2};
    const Vec3 shut = HatchAt(m.flagshipHull, 0.0f), open = HatchAt(m.flagshipHull, 29.0f);
    auto covers = [&](Vec3 at) {
        const float lo = at.y - hatch->position.y + door.lo.y, hi = at.y - hatch->position.y + door.hi.y;
        return lo <= w.y && w.y <= hi && at.z < w.z;
    };
    EXPECT_TRUE(covers(shut));
    EXPECT_FALSE(covers(open));
    EXPECT_EQ(m.flagshipHull->motion->frameCount, 30u);
}

TEST_F(NimbrelModelsTest, TheClearHandsTheCameraItsAction) {
    Task* level = CreateTask(kTaskWork, 1, NimbrelLevelTask);
    Frame();
    NimbrelStage.stageFrame = kNimbrelRailA - 102;
    while (level->work->mode != NimbrelMode::ClearCountdown) Frame();
    Frame();  // the clear sequence's first pass
    // The camera already has an action for this pass: a second one is turned
    // away (nothing else in this program asks for camera actions).
    EXPECT_EQ(SetCameraMotionFrame(nullptr, 0.0f), 1);
}

} // namespace

namespace {

// The nodes of a tree that read key records as a motion walks it.
uint32_t KeyedNodes(const ObjectNode* n) {
    uint32_t count = 0;
    for (; n != nullptr; n = n->sibling) count += ((n->flags & kNodeNoMotion) ? 0 : 1) + KeyedNodes(n->child);
    return count;
}

// Drawing an action walks its tree, each node that has motion reading its
// own pair of key records: the stage's still actions over groups of parts
// hold a pair for every such node, the first with the still key and the
// others empty, so the parts keep their own places.
TEST_F(NimbrelModelsTest, ActionsOverGroupsOfPartsHoldRecordsForEveryNode) {
    const NimbrelStageModels& m = NimbrelModels;
    std::vector<const Action*> actions = {m.flagshipHull, m.flagshipPropeller, m.flagshipBlast, m.turretShell,
                                          m.fighterNear[0], m.fighterNear[1], m.fighterFar[0], m.fighterFar[1],
                                          m.mine, m.towerShell, m.arm, m.clearThird, m.changeAircraft};
    for (const Action* a : m.pursuer) actions.push_back(a);
    int groups = 0;
    for (const Action* a : actions) {
        ASSERT_NE(a, nullptr);
        ASSERT_NE(a->motion, nullptr);
        ASSERT_EQ(motionListCount(a->motion), 1u);
        const MotionKeyEntry* records = a->motion->keys;
        EXPECT_NE(records[0].list, nullptr) << "the first node's still key";
        const uint32_t nodes = KeyedNodes(a->object);
        if (nodes > 1) ++groups;
        for (uint32_t i = 1; i < nodes; ++i) EXPECT_EQ(records[2 * i].list, nullptr) << "node " << i;
    }
    EXPECT_GT(groups, 0) << "some actions are groups of parts";
}

} // namespace
