// The end of Ryn's story: the three birds' ways into the sky cut short with
// each bird left in the air, the stunned bird's slow loop kept until its
// queue is cleared, the second model without an action until it is placed,
// the fades, and a skip that leaves nothing but the controls off.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "ryn_scene_fixture.h"
#include "events/objects/actors/ryn_scene_figures.h"
#include "events/player_control.h"
#include "events/scripts/event_index.h"
#include "events/scripts/ryn/ev0072.h"

namespace {

TEST(RynSetsTheBirdsFreeScene, NineLinesTheSameInEverySlotAndTheirVoices) {
    for (uint32_t slot = 1; slot < kTextLanguageCount; ++slot)
        for (std::size_t i = 0; i < 9; ++i) EXPECT_STREQ(Ev0072Lines.slots[slot][i], Ev0072Lines.slots[0][i]);
    const auto row = FindEventRow(EventId::RynEnding);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), 9);
    EXPECT_EQ(row->voices[0].first, 991);
    EXPECT_TRUE(row->controlOff);
}

const PlayerControlWork* Control(Task* t) { return t && t->work ? t->work->control : nullptr; }
const ControlMotionEntry* Queue(Task* t) {
    const PlayerControlWork* c = Control(t);
    return c ? c->motionQueue : nullptr;
}
float Alpha(Task* fade) { return fade && fade->work ? fade->work->scale.x : -1.0f; }

class RynSetsTheBirdsFreeTest : public evtest::RynSceneTest {
protected:
    RynSetsTheBirdsFreeTest() : RynSceneTest(EventId::RynEnding, &Ev0072Header, BindEv0072) {}
    void ExpectNothingLeftButTheControlsOff() {
        EXPECT_FALSE(EV_IsThreadActive());
        for (const EventTaskRef* r : {&Ev0072.bird, &Ev0072.second, &Ev0072.pink, &Ev0072.grey, &Ev0072.fade})
            EXPECT_EQ(r->get(), nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_EQ(player->work->control->motionQueue, nullptr);
        // Her story ends here; the game gives the controls back.
        EXPECT_EQ(IsControlEnabled(), 0);
    }
};

// Where a bird stops on its way: between the way's points `from` and
// `from` + 1 (its position along the way, in points, is speed x frames).
void ExpectBetween(const char* who, Vec3 at, const ActorPath& way, int from) {
    SCOPED_TRACE(who);
    const ActorPathPoint& a = way.points[from];
    const ActorPathPoint& b = way.points[from + 1];
    EXPECT_GE(at.y, std::min(a.y, b.y));
    EXPECT_LE(at.y, std::max(a.y, b.y));
    EXPECT_GE(at.x, std::min(a.x, b.x) - 0.01f);
    EXPECT_LE(at.x, std::max(a.x, b.x) + 0.01f);
}

// The blue bird goes 135 frames along its 12 points at 0.075 (10.1 of its
// 11 stretches), the family 95 at 0.09 (8.6 of 10); their ways are then
// cleared and each stays in the air where it is.
TEST_F(RynSetsTheBirdsFreeTest, TheWaysAreCutShortAndEachBirdStaysInTheAir) {
    EventTaskRef* birds[3] = {&Ev0072.bird, &Ev0072.pink, &Ev0072.grey};
    bool followed[3] = {}, stopped[3] = {};
    Vec3 at[3] = {}, later[3] = {};
    int frame = 0, stoppedAt = -1;
    const int length = Play(0, [&] {
        ++frame;
        for (int i = 0; i < 3; ++i) {
            Task* t = birds[i]->get();
            const PlayerControlWork* c = Control(t);
            if (!c) continue;
            if (c->pathQueue) followed[i] = true;
            if (followed[i] && !stopped[i] && !c->pathQueue) {
                stopped[i] = true;
                at[i] = t->work->position;
                if (i == 0) stoppedAt = frame;
            }
            if (stoppedAt > 0 && frame == stoppedAt + 4) later[i] = t->work->position;
        }
    });
    ASSERT_LT(length, 4000);
    ASSERT_TRUE(stopped[0] && stopped[1] && stopped[2]);
    ExpectBetween("blue", at[0], Ev0072BirdPath, 10);
    ExpectBetween("pink", at[1], Ev0072PinkPath, 8);
    ExpectBetween("grey", at[2], Ev0072GreyPath, 8);
    for (int i = 0; i < 3; ++i) {
        EXPECT_GT(at[i].y, 780.0f) << "in the air over the deck";
        EXPECT_EQ(later[i].x, at[i].x);
        EXPECT_EQ(later[i].y, at[i].y);
        EXPECT_EQ(later[i].z, at[i].z);
    }
}

// The fast loop queued behind the stunned bird's slow one (30 frames at
// 0.02: 1,500 frames a cycle) does not show while it flies its way: it
// shows when the slow cycle ends, or when the birds settle round Ryn and
// its queue is cleared, whichever comes first. The second model, made with
// the others, has no action until it is placed a frame later.
TEST_F(RynSetsTheBirdsFreeTest, TheSlowLoopHoldsItsCycleAndTheSecondModelWaitsToBePlaced) {
    int frame = 0, slowQueued = -1, wayStarts = -1, fastShows = -1, secondMade = -1;
    bool secondBareWhenMade = false, fastBehindSlow = false, cleared = false;
    Play(0, [&] {
        ++frame;
        Task* second = Ev0072.second.get();
        if (second && secondMade < 0) {
            secondMade = frame;
            secondBareWhenMade = Queue(second) == nullptr;
        }
        Task* bird = Ev0072.bird.get();
        const ControlMotionEntry* q = Queue(bird);
        const PlayerControlWork* c = Control(bird);
        if (slowQueued < 0 && q && q->speed == 0.02f) slowQueued = frame;
        if (wayStarts < 0 && c && c->pathQueue) {
            wayStarts = frame;
            fastBehindSlow = q && q->speed == 0.02f && q->next && q->next->speed == 1.0f;
        }
        if (wayStarts > 0 && fastShows < 0 && q && q->speed == 1.0f) {
            fastShows = frame;
            // The clear leaves the one loop it queues; the cycle's end the
            // fast loops queued behind the slow one.
            cleared = q->next == nullptr;
        }
    });
    ASSERT_GT(secondMade, 0);
    EXPECT_TRUE(secondBareWhenMade);
    ASSERT_GT(slowQueued, 0);
    ASSERT_GT(wayStarts, slowQueued);
    EXPECT_TRUE(fastBehindSlow);
    ASSERT_GT(fastShows, wayStarts);
    if (cleared) {
        EXPECT_LT(fastShows - slowQueued, 1500);
    } else {
        EXPECT_NEAR(fastShows - slowQueued, 1500, 1);
    }
}

// Black in 50 frames and clear again in the middle; the closing fade goes
// from 0.4 to black and stays so until the clean-up frees it.
TEST_F(RynSetsTheBirdsFreeTest, TheMiddleFadeDarkensAndClearsTheClosingOneStaysBlack) {
    Task* first = nullptr;
    Task* closing = nullptr;
    float firstMost = 0.0f, firstAfter = 1.0f, closingLast = 0.0f;
    bool closingSeen = false;
    Play(0, [&] {
        Task* fade = Ev0072.fade.get();
        if (!first && fade) first = fade;
        if (fade && fade == first) {
            firstMost = std::max(firstMost, Alpha(fade));
            if (firstMost >= 1.0f) firstAfter = Alpha(fade);
        }
        if (fade && fade != first) {
            closing = fade;
            closingSeen = true;
        }
        if (closing && ScenePlays()) closingLast = Alpha(closing);
    });
    EXPECT_GE(firstMost, 1.0f);
    EXPECT_LE(firstAfter, 0.0f);
    ASSERT_TRUE(closingSeen);
    EXPECT_GE(closingLast, 1.0f);
    ExpectNothingLeftButTheControlsOff();
}

TEST_F(RynSetsTheBirdsFreeTest, ASkipAnywhereLeavesNoBirdMoverOrFadeAndTheControlsOff) {
    const int length = Play(0);
    ASSERT_LT(length, 4000);
    ExpectNothingLeftButTheControlsOff();
    for (int skipAt : {1, length / 2, length - 30}) {
        SCOPED_TRACE(skipAt);
        EnableControl();
        Play(skipAt);
        ExpectNothingLeftButTheControlsOff();
    }
    // Skipped while the closing fade darkens.
    EnableControl();
    Task* first = nullptr;
    PlayWhen([&first] {
        Task* fade = Ev0072.fade.get();
        if (!first) first = fade;
        return fade != nullptr && fade != first;
    });
    ExpectNothingLeftButTheControlsOff();
}

} // namespace
