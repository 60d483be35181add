// Graxol's taunt after the second water fight: the carrier that slides the
// beaten creature's body over to him (its pulse while it hovers, its travel,
// what the first drawn frame shows) and the scene's clean-up, played or
// skipped, with the carrier alive or gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "bosses/murko/murko.h"
#include "core/work.h"
#include "event_fixture.h"
#include "events/scripts/brakklod/ev0088.h"
#include "events/scripts/event_index.h"

namespace {

using evtest::BoundEventTest;
using evtest::PlayerSceneTest;

class MurkoBodyCarrierTest : public BoundEventTest {
protected:
    void TearDown() override {
        EV_FreeMurkoBody();
        BoundEventTest::TearDown();
    }
    Task* Carrier() { return Ev0088.carrier; }
    TaskWork* Body() {
        const MurkoBodyCarrierParams* p = MurkoBodyCarrierOf(Carrier());
        return p && p->body ? p->body->work : nullptr;
    }
    Vec3 BodyScale() {
        const MurkoBodyCarrierParams* p = MurkoBodyCarrierOf(Carrier());
        const MurkoBodyWork* w = p && p->body ? MurkoBodyWorkOf(p->body) : nullptr;
        return w ? w->bodyScale : Vec3{-1.0f, -1.0f, -1.0f};
    }
};

TEST_F(MurkoBodyCarrierTest, TheFirstDrawnFrameShowsTheBodyAtFourFifthsThenItPulsesAboutOne) {
    EV_CreateMurkoBody(12.00f, 0.0f, 65.00f, 0);
    ASSERT_NE(Carrier(), nullptr);
    ASSERT_NE(Body(), nullptr);
    Pass();
    EXPECT_FLOAT_EQ(BodyScale().x, 0.8f);
    EXPECT_FLOAT_EQ(BodyScale().y, 0.8f);
    EXPECT_FLOAT_EQ(BodyScale().z, 0.8f);
    EXPECT_FLOAT_EQ(Body()->position.z, 65.00f);
    // Hovering, 6 degrees a frame: a cycle of 60 frames, 0.125 either side of 1.
    float low = 2.0f, high = 0.0f;
    for (int k = 1; k <= 60; ++k) {
        Pass();
        const float c = std::cos(static_cast<float>(k) * 6.0f * 3.14159265f / 180.0f);
        const float s = std::sin(static_cast<float>(k) * 6.0f * 3.14159265f / 180.0f);
        EXPECT_NEAR(BodyScale().x, 1.0f + 0.125f * c, 2e-3f) << k;
        EXPECT_NEAR(BodyScale().y, 1.0f + 0.125f * c, 2e-3f) << k;
        EXPECT_NEAR(BodyScale().z, 1.0f + 0.125f * s, 2e-3f) << k;
        low = std::min(low, BodyScale().x);
        high = std::max(high, BodyScale().x);
    }
    EXPECT_NEAR(high, 1.125f, 1e-3f);
    EXPECT_NEAR(low, 0.875f, 1e-3f);
}

TEST_F(MurkoBodyCarrierTest, ATravelOf120FramesTakes121StepsAndEndsOneStepPastItsPoint) {
    EV_CreateMurkoBody(12.00f, 0.0f, 65.00f, 0);
    Passes(7);
    const Vec3 start = Carrier()->work->position;
    SendMurkoBody(Carrier(), kEv0088BodyTarget, kEv0088TravelFrames);
    const Vec3 v = MurkoBodyCarrierOf(Carrier())->velocity;
    EXPECT_FLOAT_EQ(v.x, (6.94f - 12.00f) / 120.0f);
    EXPECT_FLOAT_EQ(v.z, (42.53f - 65.00f) / 120.0f);
    int steps = 0;
    while (Carrier()->work->mode == kCarrierTravel && steps < 500) {
        Pass();
        ++steps;
        // Stretched up and down while it travels, never sideways.
        EXPECT_GE(BodyScale().y, 1.0f - 1e-4f);
        EXPECT_FLOAT_EQ(BodyScale().x, 1.0f);
        // The body goes where the carrier goes.
        EXPECT_FLOAT_EQ(Body()->position.x, Carrier()->work->position.x);
        EXPECT_FLOAT_EQ(Body()->position.z, Carrier()->work->position.z);
    }
    EXPECT_EQ(steps, 121);
    const Vec3 end = Carrier()->work->position;
    EXPECT_NEAR(end.x, start.x + 121.0f * v.x, 1e-3f);
    EXPECT_NEAR(end.z, start.z + 121.0f * v.z, 1e-3f);
    EXPECT_NEAR(end.x, kEv0088BodyTarget.x + v.x, 1e-3f);
    EXPECT_NEAR(end.y, kEv0088BodyTarget.y, 1e-3f);
    EXPECT_NEAR(end.z, kEv0088BodyTarget.z + v.z, 1e-3f);
    // Then it hovers where it stopped.
    Passes(5);
    EXPECT_FLOAT_EQ(Carrier()->work->position.x, end.x);
    EXPECT_FLOAT_EQ(Carrier()->work->position.z, end.z);
}

TEST_F(MurkoBodyCarrierTest, FreeingDestroysTheBodyAtOnceAndReturnsTheBlockWhenTheCarrierDies) {
    const int tasks = LiveTaskCount();
    const uint32_t room = LargestFreeBlock();
    EV_FreeMurkoBody(); // nothing made: nothing to do
    EV_CreateMurkoBody(12.00f, 0.0f, 65.00f, 0);
    EXPECT_EQ(LiveTaskCount(), tasks + 2);
    EV_FreeMurkoBody();
    EXPECT_EQ(Carrier(), nullptr);
    EV_FreeMurkoBody(); // a second call finds the word empty
    Pass();
    EXPECT_EQ(LiveTaskCount(), tasks);
    EXPECT_EQ(LargestFreeBlock(), room);
}

class GraxolTauntsBrakklodSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv0088();
        baseline = LiveTaskCount();
        room = LargestFreeBlock();
    }
    int Play(int skipAt) {
        player->work->position = {0.0f, 0.0f, 0.0f};
        DisableControl();
        StartScript(EventNumber(EventId::GraxolTauntsBrakklod), &Ev0088Header);
        int waited = 0;
        carrierAtSkip = false;
        while (EV_IsThreadActive() && waited < 6000) {
            ++waited;
            if (skipAt > 0 && waited == skipAt) carrierAtSkip = Ev0088.carrier.get() != nullptr;
            if (skipAt > 0 && waited >= skipAt) Press(kSkipButton);
            Pass();
            sawGraxol = sawGraxol || EV_GetPlayer(kEv0088GraxolSlot) != nullptr;
            sawCarrier = sawCarrier || Ev0088.carrier.get() != nullptr;
        }
        Passes(12);
        return waited;
    }
    int baseline = 0;
    uint32_t room = 0;
    bool sawGraxol = false, sawCarrier = false, carrierAtSkip = false;
};

TEST_F(GraxolTauntsBrakklodSceneTest, PlayedOrSkippedGraxolTheBodyAndTheFadeAreGoneAndControlIsBack) {
    const int length = Play(0);
    ASSERT_LT(length, 6000);
    EXPECT_GE(length, 649 + 560); // the fixed waits and the timed lines alone
    EXPECT_TRUE(sawGraxol);
    EXPECT_TRUE(sawCarrier);
    for (int skipAt : {0, 60, length / 2, length - 30}) {
        SCOPED_TRACE(skipAt);
        if (skipAt) EXPECT_LT(Play(skipAt), skipAt + 80);
        // A skip at 60 comes while the body still hovers by Graxol.
        if (skipAt == 60) EXPECT_TRUE(carrierAtSkip);
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_EQ(EV_GetPlayer(kEv0088GraxolSlot), nullptr);
        EXPECT_EQ(Ev0088.carrier.get(), nullptr);
        EXPECT_EQ(Ev0088.fade.get(), nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_EQ(LargestFreeBlock(), room);
        EXPECT_NE(IsControlEnabled(), 0);
    }
}

} // namespace
