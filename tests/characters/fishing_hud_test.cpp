// The fishing display: the tension gauge, the reel icon, the fight banner
// and the weight panel are queued over the stage at their places, from the
// lure and the two panel tasks.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "characters/gub/fishing/fishing_hud.h"
#include "characters/gub/fishing/fishing_state.h"
#include "characters/gub/fishing/lure.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/task.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"
#include "platform/kv/texture_manager.h"
#include "player/player_fixture.h"
#include "player/player_slots.h"
#include "support/late_draw_fixture.h"

// The bound lure trees, by the number of fishing upgrades.
extern ObjectNode* GubLureTrees[5];

namespace {

struct Queued {
    int32_t frame;
    float x, y, scale, depth;
    int32_t angle;
};

// The fishing sprites queued so far (the digits of the numbers left out).
std::vector<Queued> FishingSprites() {
    std::vector<Queued> out;
    for (int32_t b = 0; b < kLateBucketCount; ++b)
        for (const LateDrawEntry* e = LateBucketFirst(b); e; e = e->next)
            if (const Sprite* s = LateEntrySprite(e); s && s->frames == fishing_hud::FishingFrames)
                out.push_back({e->countOrFrame & 0x7FFF, s->position.x, s->position.y, s->scaleX, e->depth, s->angle});
    return out;
}

const Queued* Find(const std::vector<Queued>& q, int32_t frame) {
    for (const Queued& e : q)
        if (e.frame == frame) return &e;
    return nullptr;
}

class FishingHud : public test_support::LateDrawFixture {
protected:
    void SetUp() override {
        LateDrawFixture::SetUp();
        ScreenScaleX = 2.0f; // a 1280 x 720 screen: places follow the scale
        ScreenScaleY = 1.5f;
        CurrentLevel = Level::Tidemarl;
        FishingState = FishingStateRecord{};
        gub_ = TaskWork{};
        gub_.mode = 35;
        PlayerTaskWorks[0] = &gub_;
        // Gub's fishing pictures, as loaded with his textures.
        list_ = fishing_hud::FishingTexlist();
        ASSERT_NE(list_, nullptr);
        texture_.width = texture_.height = 64;
        for (auto& e : entries_) e = {"fishing", 0, &texture_};
        saved_ = *list_;
        *list_ = {entries_, fishing_hud::kFrameCount};
    }
    void TearDown() override {
        if (list_ != nullptr) *list_ = saved_;
        PlayerTaskWorks[0] = nullptr;
        FishingState = FishingStateRecord{};
        LateDrawFixture::TearDown();
    }
    void ResetQueue() { InitLateDraw(); }

    PlayerWorld world_;
    TaskWork gub_{};
    TexList* list_ = nullptr;
    TexList saved_{};
    ManagedTexture texture_{};
    TexListEntry entries_[fishing_hud::kFrameCount];
};

// The gauge frame steps with tension x 4.3 at (640 sx - 64, 328 sy).
TEST_F(FishingHud, TheGaugeFrameFollowsTheTension) {
    const struct {
        float tension;
        int32_t step;
    } cases[] = {{0.0f, 0}, {0.24f, 1}, {0.5f, 2}, {0.93f, 3}, {1.0f, 4}};
    for (const auto& c : cases) {
        ResetQueue();
        fishing_hud::DrawTensionGauge(c.tension, 0);
        const auto q = FishingSprites();
        ASSERT_EQ(q.size(), 1u) << c.tension;
        EXPECT_EQ(q[0].frame, fishing_hud::kGaugeFrame + c.step) << c.tension;
        EXPECT_FLOAT_EQ(q[0].x, 1280.0f - 64.0f);
        EXPECT_FLOAT_EQ(q[0].y, 328.0f * 1.5f);
    }
}

// On a drawing pass of a lure in the water: the gauge, the reel icon turned
// by the reel angle at (640 sx - 48, 328 sy + 66); a hanging lure draws
// neither, nor does a pass that does not draw.
TEST_F(FishingHud, TheLureQueuesTheGaugeAndTheTurnedReel) {
    Task* lure = CreateGubLureTask(nullptr);
    ASSERT_NE(lure, nullptr);
    FishingState.tension = 0.5f;
    FishingState.reelAngle = 0x1234;

    lure->work->mode = LureMode::Hanging;
    GubLureDisplay(lure);
    EXPECT_TRUE(FishingSprites().empty());

    lure->work->mode = LureMode::InWater;
    LogicPassesLeft = 1;
    GubLureDisplay(lure);
    EXPECT_TRUE(FishingSprites().empty());

    LogicPassesLeft = 0;
    GubLureDisplay(lure);
    auto q = FishingSprites();
    const Queued* reel = Find(q, fishing_hud::kReelFrame);
    ASSERT_NE(reel, nullptr);
    EXPECT_FLOAT_EQ(reel->x, 1280.0f - 48.0f);
    EXPECT_FLOAT_EQ(reel->y, 328.0f * 1.5f + 66.0f);
    EXPECT_EQ(reel->angle, 0x1234);
    ASSERT_NE(Find(q, fishing_hud::kGaugeFrame + 2), nullptr);

    // Flying (mode 3): drawn, but the reel does not turn.
    ResetQueue();
    lure->work->mode = LureMode::Flying;
    GubLureDisplay(lure);
    q = FishingSprites();
    reel = Find(q, fishing_hud::kReelFrame);
    ASSERT_NE(reel, nullptr);
    EXPECT_EQ(reel->angle, 0);

    // A snapped line hides it all.
    ResetQueue();
    FishingState.flags |= FishingFlag::Snapped;
    GubLureDisplay(lure);
    EXPECT_TRUE(FishingSprites().empty());
    FreeTask(lure);
}

int32_t QueuedEntries() {
    int32_t n = 0;
    for (int32_t b = 0; b < kLateBucketCount; ++b)
        for (const LateDrawEntry* e = LateBucketFirst(b); e; e = e->next) ++n;
    return n;
}

// The lure model of the upgrade count is drawn from the hanging lure on,
// and not once the line has snapped.
TEST_F(FishingHud, TheLureModelIsDrawnUntilTheLineSnaps) {
    Model model{};
    model.radius = 1000.0f; // seen from anywhere
    ObjectNode node{};
    node.model = &model;
    node.scale = {1.0f, 1.0f, 1.0f};
    ObjectNode* saved[5];
    std::copy(std::begin(GubLureTrees), std::end(GubLureTrees), saved);
    std::fill(std::begin(GubLureTrees), std::end(GubLureTrees), &node);
    Task* lure = CreateGubLureTask(nullptr);
    ASSERT_NE(lure, nullptr);
    lure->work->position = {0.0f, 0.0f, -20.0f};

    lure->work->mode = LureMode::Reset;
    GubLureDisplay(lure);
    EXPECT_EQ(QueuedEntries(), 0);
    lure->work->mode = LureMode::Hanging;
    GubLureDisplay(lure);
    EXPECT_EQ(QueuedEntries(), 1) << "the model alone while hanging";

    ResetQueue();
    FishingState.flags |= FishingFlag::Snapped;
    GubLureDisplay(lure);
    EXPECT_EQ(QueuedEntries(), 0);
    FreeTask(lure);
    std::copy(std::begin(saved), std::end(saved), std::begin(GubLureTrees));
}

// The banner halves come in from 420 apart by 16 a pass and meet at the
// middle: sprite 7 at (320 sx + offset + 8, 200 sy + 8), sprite 6 at
// (320 sx - offset, 200 sy).
TEST_F(FishingHud, TheBannerHalvesMeetInTheMiddle) {
    Task* banner = CreateGubFishingHud();
    ASSERT_NE(banner, nullptr);
    ASSERT_NE(banner->display, nullptr);
    const struct {
        int32_t passes;
        float offset;
    } cases[] = {{0, 420.0f}, {1, 404.0f}, {10, 260.0f}, {27, 0.0f}, {60, 0.0f}, {61, -16.0f}};
    int32_t run = 0;
    for (const auto& c : cases) {
        for (; run < c.passes; ++run) banner->exec(banner);
        ResetQueue();
        banner->display(banner);
        const auto q = FishingSprites();
        ASSERT_EQ(q.size(), 2u) << c.passes;
        const Queued* right = Find(q, fishing_hud::kBannerRightFrame);
        const Queued* left = Find(q, fishing_hud::kBannerLeftFrame);
        ASSERT_TRUE(right && left);
        EXPECT_FLOAT_EQ(right->x, 640.0f + c.offset + 8.0f) << c.passes;
        EXPECT_FLOAT_EQ(right->y, 300.0f + 8.0f);
        EXPECT_FLOAT_EQ(left->x, 640.0f - c.offset) << c.passes;
        EXPECT_FLOAT_EQ(left->y, 300.0f);
    }
    FreeTask(banner);
}

// The weight panel: still at (604 sx, 43 sy) at scale 2 for 60 passes,
// then over 60 more to (184, 47) at scale 1; a broken line slides right.
TEST_F(FishingHud, TheWeightPanelMovesToTheCounter) {
    const struct {
        int32_t passes;
        bool broken;
        float x, y, scale;
    } cases[] = {
        {0, false, 1208.0f, 64.5f, 2.0f},  {60, false, 1208.0f, 64.5f, 2.0f}, {90, false, 696.0f, 55.75f, 1.5f},
        {120, false, 184.0f, 47.0f, 1.0f}, {90, true, 1358.0f, 64.5f, 2.0f},
    };
    for (const auto& c : cases) {
        Task* panel = CreateGubFishTask(1234, c.broken ? 999 : 3);
        ASSERT_NE(panel, nullptr);
        panel->destructor = nullptr; // no catch recorded here
        panel->work->workWordB = static_cast<uint32_t>(c.passes);
        ResetQueue();
        panel->display(panel);
        const auto q = FishingSprites();
        ASSERT_EQ(q.size(), 1u);
        EXPECT_EQ(q[0].frame, fishing_hud::kLabelFrame);
        EXPECT_FLOAT_EQ(q[0].x, c.x) << c.passes << (c.broken ? " broken" : "");
        EXPECT_FLOAT_EQ(q[0].y, c.y) << c.passes;
        EXPECT_FLOAT_EQ(q[0].scale, c.scale) << c.passes;
        FreeTask(panel);
    }
}

} // namespace

// Every frame of the fishing list, the splash's eight among them, draws a
// picture of its own: frame k shows texture k at a size, so none draws
// nothing and none borrows another's picture.
TEST(FishingFrames, EveryFrameDrawsItsOwnPicture) {
    for (int32_t k = 0; k < fishing_hud::kFrameCount; ++k) {
        const SpriteFrame& f = fishing_hud::FishingFrames[k];
        EXPECT_GT(f.width, 0) << k;
        EXPECT_GT(f.height, 0) << k;
        EXPECT_EQ(f.texture, k) << k;
    }
    EXPECT_EQ(fishing_hud::kSplashFrame + fishing_hud::kSplashPictures, fishing_hud::kFrameCount);
}

// The stage counters carry the hub label in every hub field, the past (34)
// among them, and in no stage, boss level or garden.
TEST_F(FishingHud, TheCountersShowTheHubLabelInEveryHubField) {
    const struct {
        int level;
        bool hub;
    } cases[] = {{Level::VellgroveFirst - 1, false}, {Level::VellgroveFirst, true}, {Level::Orlumbra, true},
                 {Level::Past, true},                 {Level::GardenFirst, false}};
    for (const auto& c : cases) {
        CurrentLevel = static_cast<int16_t>(c.level);
        ResetQueue();
        LogicPassesLeft = 0;
        GubStageCountersDisplay(nullptr);
        const auto q = FishingSprites();
        EXPECT_FALSE(q.empty()) << c.level;
        EXPECT_EQ(Find(q, fishing_hud::kHubLabelFrame) != nullptr, c.hub) << c.level;
    }
}
