// Ossra's account in the ruined past and Brakklod's waking on the fortress:
// each played or skipped at any point leaves nothing of what it made, and
// the waking leaves him where he came to.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "event_fixture.h"
#include "events/objects/effects/movers.h"
#include "events/scripts/brakklod/ev0097.h"
#include "events/scripts/brakklod/ev0098.h"
#include "events/scripts/event_index.h"

namespace {

using evtest::PlayerSceneTest;

class BrakklodOssrasAccountSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv0097();
        BindEv0098();
        baseline = LiveTaskCount();
    }
    int Play(EventId event, const EventHeader* header, int skipAt) {
        player->work->position = {-15.8f, -4.2f, 470.0f};
        sawOssra = false;
        return PlaySkippingFrom(EventNumber(event), header, skipAt, [&] {
            sawOssra = sawOssra || EV_GetPlayer(kEv0097OssraSlot) != nullptr;
        });
    }
    template <typename Check> void PlayedOrSkipped(EventId event, const EventHeader* header, Check check) {
        const int length = Play(event, header, 0);
        ASSERT_LT(length, 3000);
        for (int skipAt : {0, 10, 60, length / 2, length - 30}) {
            SCOPED_TRACE(skipAt);
            if (skipAt) EXPECT_LT(Play(event, header, skipAt), std::max(skipAt, 60) + 80);
            EXPECT_FALSE(EV_IsThreadActive());
            check();
            EXPECT_EQ(LiveTaskCount(), baseline);
            EXPECT_NE(IsControlEnabled(), 0);
        }
    }
    int baseline = 0;
    bool sawOssra = false;
};

TEST_F(BrakklodOssrasAccountSceneTest, TheAccountLeavesNoOssraNoMoverAndNoWhite) {
    PlayedOrSkipped(EventId::OssraTellsBrakklod, &Ev0097Header, [&] {
        EXPECT_EQ(EV_GetPlayer(kEv0097OssraSlot), nullptr);
        EXPECT_TRUE(std::all_of(std::begin(MoverSlots), std::end(MoverSlots), [](Task* t) { return t == nullptr; }));
        EXPECT_EQ(Ev0097.fade.get(), nullptr);
    });
    EXPECT_TRUE(sawOssra);
}

TEST_F(BrakklodOssrasAccountSceneTest, WakingOnTheFortressHeIsLeftWhereHeCameToWithNoWhite) {
    PlayedOrSkipped(EventId::BrakklodWakesOnSkarnhold, &Ev0098Header, [&] {
        EXPECT_EQ(Ev0098.fade.get(), nullptr);
        EXPECT_FLOAT_EQ(player->work->position.x, kEv0098At.x);
        EXPECT_FLOAT_EQ(player->work->position.y, kEv0098At.y);
        EXPECT_FLOAT_EQ(player->work->position.z, kEv0098At.z);
        EXPECT_EQ(player->work->rotation.y & 0xFFFF,
                  PlayerYaw::FromHeading(Heading(kEv0098Heading)).Units() & 0xFFFF);
    });
}

} // namespace
