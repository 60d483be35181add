// Q-702's time warning is drawn while the last seconds run: the number of
// seconds left and the sign, each a picture of his first texture list.
#include <gtest/gtest.h>

#include <vector>

#include "characters/q702/q702.h"
#include "characters/q702/q702_local.h"
#include "core/draw/late_draw.h"
#include "core/heap.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "frontend/hud/counters.h"
#include "support/late_draw_fixture.h"

namespace {

constexpr int32_t kSign = 13;

struct Shown {
    int32_t frame;
    int32_t texture;
};

class Q702TimeWarning : public test_support::LateDrawFixture {
protected:
    void SetUp() override {
        LateDrawFixture::SetUp();
        for (auto& e : entries) e = {"q702", 0, &texture};
        list = {entries, 14};
        packs[0] = {nullptr, &list};
        saved = CharacterTexSetTable[q702::kTexlistSet];
        CharacterTexSetTable[q702::kTexlistSet] = packs;
        InitGameHeap();
        InitTaskSystem();
        parent = CreateTask(kTaskWork, 1, NullFunction);
        warning = CreateChildTask(kTaskWork, Q702TimeWarningTask, parent);
    }
    void TearDown() override {
        DestroyAllTasks();
        CharacterTexSetTable[q702::kTexlistSet] = saved;
        LateDrawFixture::TearDown();
    }

    // One pass of the warning; what it queued from his list.
    std::vector<Shown> Pass() {
        InitLateDraw();
        Q702TimeWarningTask(warning);
        std::vector<Shown> out;
        for (int32_t b = 0; b < kLateBucketCount; ++b)
            for (const LateDrawEntry* e = LateBucketFirst(b); e; e = e->next)
                if (const Sprite* s = LateEntrySprite(e); s && s->texlist == &list) {
                    const int32_t frame = e->countOrFrame & 0x7FFF;
                    // Without a frame table the sprite draws nothing.
                    EXPECT_NE(s->frames, nullptr);
                    out.push_back({frame, s->frames ? s->frames[frame].texture : -1});
                }
        return out;
    }

    ManagedTexture texture {};
    TexListEntry entries[14] {};
    TexList list {};
    TexPackTableEntry packs[1] {};
    TexPackTableEntry* saved = nullptr;
    Task* parent = nullptr;
    Task* warning = nullptr;
};

TEST_F(Q702TimeWarning, TheSecondsLeftAndTheSignAreDrawnFromHisList) {
    SetTime(0, 30, 0);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(Pass().empty()) << "no warning with 30 seconds left";
    for (int seconds : {4, 0}) {
        SetTime(0, static_cast<uint8_t>(seconds), 0);
        Pass(); // the warning starts
        for (int i = 0; i < 10; ++i) {
            const std::vector<Shown> shown = Pass();
            ASSERT_EQ(shown.size(), 2u) << seconds << " pass " << i;
            // Picture n of the list shows the number n.
            EXPECT_EQ(shown[0].frame + shown[1].frame, seconds + kSign);
            for (const Shown& s : shown) {
                EXPECT_TRUE(s.frame == seconds || s.frame == kSign) << s.frame;
                EXPECT_EQ(s.texture, s.frame);
            }
        }
        // The timer refilled: the warning fades out, then stops.
        SetTime(1, 30, 0);
        int fading = 0;
        for (std::vector<Shown> shown = Pass(); !shown.empty() && fading < 20; shown = Pass(), ++fading) {
            // Ninety seconds have no picture: only the sign is drawn, never a
            // frame past the list's.
            for (const Shown& s : shown) EXPECT_LT(s.frame, 14);
        }
        EXPECT_GT(fading, 0);
        EXPECT_LT(fading, 20);
    }
}

} // namespace
