// The time-bonus pop-up is drawn in every pass of play, its fly-off too.
#include <gtest/gtest.h>

#include <vector>

#include "characters/effects/time_bonus.h"
#include "core/draw/late_draw.h"
#include "core/heap.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "frontend/hud/counters.h"
#include "frontend/hud/hud.h"
#include "support/late_draw_fixture.h"

namespace {

constexpr int32_t kIconFrame = 11; // the pop-up's icon in the HUD's frames
constexpr int32_t kFlyingOff = 6;  // the pop-up's fly-off mode

struct Icon {
    float x, y;
};

// The pop-up icons queued since the queue was last emptied.
std::vector<Icon> QueuedIcons() {
    std::vector<Icon> out;
    for (int32_t b = 0; b < kLateBucketCount; ++b)
        for (const LateDrawEntry* e = LateBucketFirst(b); e; e = e->next)
            if (const Sprite* s = LateEntrySprite(e);
                s && s->frames == HudFrames && static_cast<int32_t>(e->countOrFrame & 0x7FFF) == kIconFrame)
                out.push_back({s->position.x, s->position.y});
    return out;
}

class TimeBonusDraw : public test_support::LateDrawFixture {
protected:
    void SetUp() override {
        LateDrawFixture::SetUp();
        // The common HUD pack, as the stage loads it: 74 textures.
        for (auto& e : entries) e = {"hud", 0, &texture};
        saved = *GetLevelSetTexlist(2);
        *GetLevelSetTexlist(2) = {entries, 74};
        InitGameHeap();
        InitTaskSystem();
        TimerBonusPopup = nullptr;
        TimerBonusLiveCount = 0;
        HudHidden = 0;
        SetTime(1, 0, 0);
    }
    void TearDown() override {
        DestroyAllTasks();
        TimerBonusPopup = nullptr;
        *GetLevelSetTexlist(2) = saved;
        LateDrawFixture::TearDown();
    }
    ManagedTexture texture {};
    TexListEntry entries[74] {};
    TexList saved {};
};

TEST_F(TimeBonusDraw, TheIconIsDrawnInEveryPassOfItsFlyOffMovingUpAndLeft) {
    AddTimerBonusUnitFor(nullptr);
    Task* popup = TimerBonusPopup;
    ASSERT_NE(popup, nullptr);
    int passes = 0;
    while (popup->work->mode != kFlyingOff && passes++ < 1000) RunAllTasks();
    ASSERT_EQ(popup->work->mode, kFlyingOff);

    std::vector<Icon> path;
    while (IsTaskLive(popup) && popup->exec == TimeBonusPopup && passes++ < 1000) {
        InitLateDraw();
        RunAllTasks();
        const std::vector<Icon> icons = QueuedIcons();
        if (!IsTaskLive(popup) || popup->exec != TimeBonusPopup) break; // paid out on this pass
        ASSERT_EQ(icons.size(), 1u) << "fly-off pass " << path.size();
        path.push_back(icons[0]);
    }
    // Thirty passes of shrinking at the same speed; each drawn further left and higher.
    ASSERT_GE(path.size(), 25u);
    for (size_t i = 1; i < path.size(); ++i) {
        EXPECT_LT(path[i].x, path[i - 1].x) << i;
        EXPECT_LT(path[i].y, path[i - 1].y) << i;
    }
}

} // namespace
