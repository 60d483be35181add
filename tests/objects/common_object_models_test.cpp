// The common objects' stand-in models: bound at start-up where the stage
// data would put them, never over what the data filled, one colour per kind
// and sized from each kind's collision shapes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/bind/slot_binding.h"
#include "core/flow/game_binding.h"
#include "objects/common/goal_capsule.h"
#include "objects/common/grass.h"
#include "objects/common/hints.h"
#include "objects/common/iron_balls.h"
#include "objects/common/item_boxes.h"
#include "objects/common/jump_panels.h"
#include "objects/common/rockets.h"
#include "objects/common/spikes.h"
#include "objects/common/springs.h"
#include "objects/common/switches.h"
#include "platform/kv/model.h"

namespace {

const Model* modelOf(const ObjectNode* node) { return node ? static_cast<const Model*>(node->model) : nullptr; }
uint32_t colourOf(const Model* model) { return model->materials[0].diffuse; }

// The box a model's points span.
struct Span {
    Vec3 lo, hi;
};
Span spanOf(const Model* m) {
    Span s{m->points[0], m->points[0]};
    for (uint32_t i = 1; i < m->vertexCount; ++i) {
        const Vec3& p = m->points[i];
        s.lo = {std::fmin(s.lo.x, p.x), std::fmin(s.lo.y, p.y), std::fmin(s.lo.z, p.z)};
        s.hi = {std::fmax(s.hi.x, p.x), std::fmax(s.hi.y, p.y), std::fmax(s.hi.z, p.z)};
    }
    return s;
}

// Binds as start-up does and puts every slot back as it found it after the
// test: the other tests of this program build their objects without models.
class CommonObjectStandIns : public ::testing::Test {
protected:
    void SetUp() override {
        keep(DashPanelAction);
        keep(SpikeBaseModel);
        keep(SpikeModel);
        keep(GoalCapsuleGlassModel);
        keep(GoalCapsuleBaseModel);
        keep(GoalCapsuleButtonModel);
        keep(SwitchBaseModel);
        keep(SwitchButtonModel);
        keep(SwitchBaseCollisionModel);
        keep(DynamiteModel);
        keep(GrassModel);
        keep(GrassCutModel);
        keep(GrassPieceModel);
        keep(GrassTexlist);
        keep(RocketBaseAction);
        keep(RocketBaseCollisionModel);
        keep(RocketCarrierActionH);
        keep(RocketCarrierActionV);
        keep(RocketFlameTexlist);
        keep(RocketFlameFrames);
        keep(JumpPanelBodyModel);
        keep(JumpPanelPlateModel);
        for (TexList*& list : JumpPanelNumberTexlists) keep(list);
        for (TexList*& list : JumpLandFlashTexlists) keep(list);
        keep(ItemBoxAirModel);
        keep(ItemBoxAirIconNode);
        keep(IronBallModel);
        keep(IronBallPivotModel);
        keep(IronBallChainModel);
        keep(HintBoxModel);
        keep(HintBoxScreenModel);
        keep(HintBoxShadowModel);
        InstallGameBinding();
        RunStandInSlotBinders();
    }
    void TearDown() override {
        for (auto& restore : restorers) restore();
    }
    template <typename T>
    void keep(T*& slot) {
        restorers.push_back([&slot, was = slot] { slot = was; });
    }
    std::vector<std::function<void()>> restorers;
};

TEST_F(CommonObjectStandIns, EveryCommonKindReadsOnlyBoundSlotsAfterStartUp) {
    const std::vector<std::string_view> kinds = {
        "O AXPNL",     "O DUSH PANEL", "O TOGE",       "O RELEASE",     "O RELEASE BOX", "O SWITCH",
        "O DYNAMITE",  "CMN KUSA",     "Rocket H",     "Rocket HS",     "Rocket V",      "Rocket VS",
        "O ROCKET H",  "O ROCKET HS",  "O ROCKET V",   "O ROCKET VS",   "O JPanel",      "O JUMP PANEL",
        "O ItemBoxAir", "O ITEMBOX AIR", "O IRONB",    "O IRON BALL",   "O HINT"};
    for (std::string_view kind : kinds) {
        const std::string_view one[] = {kind};
        // A kind with no row reads no slot and would pass unseen: each has one.
        bool listed = false;
        for (const KindModelSlots& row : KindModelSlotTable()) listed = listed || kind == row.kind;
        EXPECT_TRUE(listed) << kind;
        EXPECT_EQ(UnboundModelSlots(one), std::vector<std::string>{}) << kind;
    }
    // The floating box's icon hook finds its node inside the box's tree.
    ASSERT_NE(ItemBoxAirModel, nullptr);
    bool found = false;
    for (const ObjectNode* n = ItemBoxAirModel->child; n != nullptr; n = n->sibling) found = found || n == ItemBoxAirIconNode;
    EXPECT_TRUE(found);
    // The hint box recolours its screen material in its own copy.
    ASSERT_NE(HintBoxModel, nullptr);
    EXPECT_GT(HintBoxModel->materialCount, kHintBoxScreenMaterial);
}

TEST_F(CommonObjectStandIns, ASlotTheDataFilledKeepsWhatItHolds) {
    ObjectNode data{};
    Action dataAction{&data, nullptr};
    SpikeModel = &data;
    DashPanelAction = &dataAction;
    RunStandInSlotBinders();
    EXPECT_EQ(SpikeModel, &data);
    EXPECT_EQ(DashPanelAction, &dataAction);
}

TEST_F(CommonObjectStandIns, EachKindHasAColourOfItsOwnAndIsSizedFromItsCollision) {
    // Parts of one kind share its colour.
    const uint32_t capsule = colourOf(modelOf(GoalCapsuleBaseModel));
    EXPECT_EQ(colourOf(modelOf(GoalCapsuleButtonModel)), capsule);
    EXPECT_EQ(colourOf(modelOf(SpikeModel)), colourOf(modelOf(SpikeBaseModel)));
    EXPECT_EQ(colourOf(modelOf(RocketCarrierActionH->object)), colourOf(modelOf(RocketBaseAction->object)));
    const std::vector<uint32_t> kinds = {
        colourOf(modelOf(DashPanelAction->object)), colourOf(modelOf(SpikeModel)),
        capsule,                                    colourOf(modelOf(SwitchBaseModel)),
        colourOf(modelOf(DynamiteModel)),           colourOf(modelOf(GrassModel)),
        colourOf(modelOf(RocketBaseAction->object)), colourOf(modelOf(JumpPanelBodyModel)),
        colourOf(modelOf(ItemBoxAirIconNode)),      colourOf(modelOf(IronBallModel)),
        colourOf(HintBoxModel),
    };
    EXPECT_EQ(std::set<uint32_t>(kinds.begin(), kinds.end()).size(), kinds.size());
    for (uint32_t c : kinds) EXPECT_EQ(c >> 24, 0xFFu) << std::hex << c << ": drawn opaque";

    // The capsule's stand is its lowest cylinder (radius 16, from 0 to 5);
    // its button stands at the top of the glass (radius 6, 26 to 27).
    const Span stand = spanOf(modelOf(GoalCapsuleBaseModel));
    EXPECT_FLOAT_EQ(stand.hi.x, 16.0f);
    EXPECT_FLOAT_EQ(stand.lo.y, 0.0f);
    EXPECT_FLOAT_EQ(stand.hi.y, 5.0f);
    const Span button = spanOf(modelOf(GoalCapsuleButtonModel));
    EXPECT_FLOAT_EQ(button.hi.x, 6.0f);
    EXPECT_FLOAT_EQ(button.lo.y, 26.0f);
    // A spike cell is 15 wide, the grid's step; the raised spike (6 up)
    // fills the hurting box, 3 to 7 above the cell.
    const Span base = spanOf(modelOf(SpikeBaseModel));
    EXPECT_FLOAT_EQ(base.hi.x - base.lo.x, 15.0f);
    const Span spike = spanOf(modelOf(SpikeModel));
    EXPECT_FLOAT_EQ(spike.lo.y + 6.0f, 3.0f);
    EXPECT_FLOAT_EQ(spike.hi.y + 6.0f, 7.0f);
    // The iron ball covers its sphere of 8; the jump panel its radius of 10.3.
    EXPECT_NEAR(modelOf(IronBallModel)->radius, 8.0f * std::sqrt(3.0f), 0.01f);
    EXPECT_FLOAT_EQ(spanOf(modelOf(JumpPanelBodyModel)).hi.x, 10.3f);
    // The dash panel lies along its travel: the capsule of length 10 and
    // radius 4.44, turned a quarter over, is longer in z than in x.
    const Span panel = spanOf(modelOf(DashPanelAction->object));
    EXPECT_FLOAT_EQ(panel.hi.z, 10.0f + 4.44f);
    EXPECT_FLOAT_EQ(panel.hi.x, 4.44f);
    // The rocket base stands on the ground players step onto; its solid
    // shape is the drawn pad.
    EXPECT_FLOAT_EQ(spanOf(modelOf(RocketBaseAction->object)).lo.y, 0.0f);
    EXPECT_EQ(RocketBaseCollisionModel, modelOf(RocketBaseAction->object));
}

} // namespace
