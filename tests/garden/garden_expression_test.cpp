// What a creature shows over its head: the expression queue (a symbol that
// grows in, holds while its time lasts, fades, and gives way to the next),
// the ball and symbol floating after the head on their springs, the hero's
// ring seen from any height, and which ball is drawn for which creature.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "creature_fixture.h"
#include "garden/creature/body.h"
#include "garden/creature/face.h"
#include "host/gfx/recording_device.h"
#include "platform/kv/device.h"
#include "platform/kv/math.h"
#include "platform/kv/polygon_buffers.h"
#include "platform/kv/texture_manager.h"

namespace {

class ExpressionTest : public CreatureTest {
protected:
    static MopiExpression& E(Task* c) { return AL_GetMopiWork(c)->expression; }
    // One frame of the expression as the creature's first frames run it.
    static void Step(Task* c) { AL_UpdateExpressionPlain(c); }
};

// What one expression does from being asked for to being over.
struct Trace {
    int growFrames = 0;   // frames in step 1
    int fadeFrames = 0;   // frames from the end of the hold until it gave way
    float topRise = 0, topShift = 0, topScaleX = 0, topScaleY = 0;
    float smallestBall = 1.0f;
    uint16_t texture = kNoSymbol;
};

Trace Follow(Task* c, int32_t index, int32_t frames) {
    MopiExpression& e = AL_GetMopiWork(c)->expression;
    Trace t;
    AL_SetExpression(c, index, frames);
    AL_UpdateExpressionPlain(c);   // expression 0 gives way at once
    EXPECT_EQ(e.current, index);
    AL_UpdateExpressionPlain(c);   // set-up: the symbol starts from nothing
    t.texture = e.symbol.texture;
    EXPECT_EQ(e.symbol.scale.x, 0.0f);
    EXPECT_EQ(e.symbol.offset.y, 0.0f);
    for (int n = 0; n < 5000 && e.current == index; ++n) {
        const bool fading = e.symbol.step == 2;
        AL_UpdateExpressionPlain(c);
        (fading ? t.fadeFrames : t.growFrames) += 1;
        t.topRise = std::max(t.topRise, e.symbol.offset.y);
        t.topShift = std::min(t.topShift, e.symbol.offset.x);
        t.topScaleX = std::max(t.topScaleX, e.symbol.scale.x);
        t.topScaleY = std::max(t.topScaleY, e.symbol.scale.y);
        t.smallestBall = std::min(t.smallestBall, e.ball.scale.x);
    }
    return t;
}

TEST_F(ExpressionTest, EachSymbolGrowsToItsLimitsHoldsItsTimeFadesAndGivesWay) {
    struct Case {
        int32_t index;
        uint16_t texture;
        float rise, shift, scaleX, scaleY;
        int fadeMin, fadeMax;   // frames of the fade: the rise over its fall, or the ball's regrowth
        bool ballShrinks;
    };
    // 1 and 3 end when the symbol has sunk back (3.0 / 0.22 -> 14 frames,
    // 3.5 / 0.2 -> 18); 4 and 5 when the shrunk ball is whole again (0.05 a
    // frame from 0: 20 or 21 frames by rounding).
    const Case cases[] = {
        {1, 1, 3.0f, 0.0f, 3.2f, 3.2f, 14, 14, false},
        {3, 2, 3.5f, 0.0f, 4.0f, 4.0f, 18, 18, false},
        {4, 3, 0.7f, 0.0f, 3.8f, 2.8f, 20, 21, true},
        {5, 4, 2.3f, -0.9f, 3.0f, 3.0f, 20, 21, true},
    };
    EnterWith({});
    Task* c = Standing();
    for (const Case& k : cases) {
        const Trace t = Follow(c, k.index, 60);
        EXPECT_EQ(t.texture, k.texture) << k.index;
        EXPECT_FLOAT_EQ(t.topRise, k.rise) << k.index;
        EXPECT_FLOAT_EQ(t.topShift, k.shift) << k.index;
        EXPECT_FLOAT_EQ(t.topScaleX, k.scaleX) << k.index;
        EXPECT_FLOAT_EQ(t.topScaleY, k.scaleY) << k.index;
        // The timer ran 60 frames, counted from the frame it was asked for.
        EXPECT_EQ(t.growFrames, 59) << k.index;
        EXPECT_GE(t.fadeFrames, k.fadeMin) << k.index;
        EXPECT_LE(t.fadeFrames, k.fadeMax) << k.index;
        EXPECT_EQ(t.smallestBall, k.ballShrinks ? 0.0f : 1.0f) << k.index;
        // Over: nothing queued, so no symbol, and the ball whole.
        const MopiExpression& e = E(c);
        EXPECT_EQ(e.current, 0) << k.index;
        Step(c);
        EXPECT_EQ(e.symbol.texture, kNoSymbol) << k.index;
        EXPECT_EQ(e.ball.scale.x, 1.0f) << k.index;
        EXPECT_EQ(e.ball.scale.y, 1.0f) << k.index;
    }
}

TEST_F(ExpressionTest, OnlyTheLastAskedFollowsAndTheHoldingExpressionNeverEnds) {
    EnterWith({});
    Task* c = Standing();
    MopiExpression& e = E(c);
    AL_SetExpression(c, 1, 500);
    for (int n = 0; n < 10; ++n) Step(c);
    ASSERT_EQ(e.current, 1);
    ASSERT_EQ(e.symbol.step, 1);
    // Two asked while 1 shows: 1 fades at once and only the second follows.
    AL_SetExpression(c, 3, 40);
    AL_SetExpression(c, 4, 40);
    Step(c);
    EXPECT_EQ(e.symbol.step, 2);
    for (int n = 0; n < 40 && e.current == 1; ++n) Step(c);
    EXPECT_EQ(e.current, 4);
    // Expression 2 keeps the symbol it finds and never reports an end.
    AL_SetExpression(c, 2, 0);
    for (int n = 0; n < 60 && e.current != 2; ++n) Step(c);
    ASSERT_EQ(e.current, 2);
    for (int n = 0; n < 2000; ++n) Step(c);
    EXPECT_EQ(e.current, 2);
    // Clearing asks for no symbol: the next one it gives way to is 0.
    AL_ClearExpression(c);
    EXPECT_EQ(e.queued, 0);
    EXPECT_EQ(e.timer, 0);
}

TEST_F(ExpressionTest, TheBallTrailsTheHeadOnItsSpringAndTheSymbolTheBall) {
    EnterWith({});
    Task* c = Standing();
    MopiWork* w = AL_GetMopiWork(c);
    MopiExpression& e = w->expression;
    AL_UpdateBodyNodes(c);
    Step(c);
    const Vec3 rest = w->points.expressionHead;
    EXPECT_FLOAT_EQ(e.ball.position.y, rest.y);
    EXPECT_FLOAT_EQ(e.symbol.position.y, rest.y);
    // The creature is thrown up 3: the ball is dragged to 0.8 below its
    // place and starts to rise at 0.095 x 0.8; the symbol, left 2.3 below
    // the ball, is dragged to 0.7 below it and rises at 0.08 x 0.7.
    w->head.position.y += 3.0f;
    AL_UpdateBodyNodes(c);
    const float head = w->points.expressionHead.y;
    ASSERT_NEAR(head, rest.y + 3.0f, 0.1f);   // the head's bob moves it a little
    const int32_t spin = e.spinAngle;
    const uint16_t frame = e.animationFrame;
    AL_UpdateExpressionWithEyes(c);
    EXPECT_NEAR(e.ball.position.y, head - 0.8f + 0.095f * 0.8f, 1e-4f);
    EXPECT_NEAR(e.ball.velocity.y, 0.076f, 1e-5f);
    EXPECT_NEAR(e.symbol.position.y, e.ball.position.y - 0.7f + 0.08f * 0.7f, 1e-4f);
    EXPECT_EQ(e.spinAngle, spin + 1920);
    // Sideways the ball closes about a tenth of the gap a frame, never
    // passing it; in 300 frames it has settled.
    w->head.position.x += 2.0f;
    AL_UpdateBodyNodes(c);
    const float target = w->points.expressionHead.x;
    float before = e.ball.position.x;
    AL_UpdateExpressionWithEyes(c);
    EXPECT_NEAR(e.ball.position.x - before, 0.099f * (target - before) + 0.9f * 0.0f, 1e-4f);
    for (int n = 0; n < 300; ++n) AL_UpdateExpressionWithEyes(c);
    EXPECT_NEAR(e.ball.position.x, target, 0.01f);
    EXPECT_NEAR(e.symbol.position.x, target, 0.01f);
    // The picture of the glowing ball steps every third frame and wraps at 16.
    EXPECT_EQ(e.animationFrame, (frame + 302 / 3) % 16);
}

TEST(HeroRing, ItsPicturesChangeSlowlySeenFromAboveOrBelowAndQuicklySideOn) {
    EXPECT_EQ(AL_RingFrame(0), 1);
    EXPECT_EQ(AL_RingFrame(14), 1);
    EXPECT_EQ(AL_RingFrame(15), 2);
    EXPECT_EQ(AL_RingFrame(26), 2);
    EXPECT_EQ(AL_RingFrame(27), 3);
    EXPECT_EQ(AL_RingFrame(90), 18);
    EXPECT_EQ(AL_RingFrame(166), 35);
    EXPECT_EQ(AL_RingFrame(180), 35);
    EXPECT_EQ(AL_RingFrame(-5), 1);
    EXPECT_EQ(AL_RingFrame(400), 35);
    std::vector<int> runs(36, 0);
    for (int d = 0; d <= 180; ++d) {
        // Seen from below, the same view as from above, mirrored.
        EXPECT_EQ(AL_RingFrame(d) + AL_RingFrame(180 - d), 36) << d;
        if (d > 0) EXPECT_LE(AL_RingFrame(d - 1), AL_RingFrame(d)) << d;
        ++runs[AL_RingFrame(d)];
    }
    for (int f = 1; f <= 35; ++f) EXPECT_GT(runs[f], 0) << f;
    EXPECT_EQ(runs[1], 15);
    EXPECT_GT(runs[1], runs[9]);
    EXPECT_GE(runs[9], runs[18]);
}

// The head symbol drawn on the recording device: each square's picture (the
// bound texture's place in the symbol pack) and its width.
class HeadSymbolDrawTest : public CreatureTest {
protected:
    static constexpr uint32_t kIcons = 58;
    void SetUp() override {
        CreatureTest::SetUp();
        kvSetDevice(&dev);
        kvDevCreatePolyBuffers(nullptr, 64);
    }
    // The symbol pack as the garden's build would leave it loaded, each
    // picture an image of its own. Made after the visit has started: the
    // build's own loads would take the table's places.
    void InstallIcons() {
        kvInitTextureManager(table, kIcons);
        kvUnbindTexture();   // a texture bound by an earlier test may sit where ours do
        for (uint32_t i = 0; i < kIcons; ++i) {
            images[i] = dev.createTexture(1, 1, 1, 0, host::gfx::Format::A8R8G8B8, 0);
            table[i].globalIndex = 7000 + static_cast<int32_t>(i);
            table[i].deviceTexture = images[i];
            table[i].referenceCount = 1;
            entries[i] = TexListEntry{"icon", 0, &table[i]};
        }
        icons = AL_GardenTexList("AL_ICON");
        saved = *icons;
        *icons = TexList{entries, kIcons};
    }
    void TearDown() override {
        if (icons != nullptr) *icons = saved;
        kvInitTextureManager(nullptr, 0);
        kvDevReleasePolyBuffers();
        kvSetDevice(nullptr);
        CreatureTest::TearDown();
    }
    struct Square {
        int texture;
        float width;
        uint32_t destBlend;
    };
    std::vector<Square> Draw(Task* c) {
        dev.clearCalls();
        AL_DrawHeadSymbol(c);
        std::vector<Square> out;
        // The device skips a texture or state already set: what was set
        // last, in an earlier draw too, holds.
        int& texture = bound;
        uint32_t& blend = destBlend;
        for (const host::gfx::RecordedCall& call : dev.calls()) {
            if (call.kind == host::gfx::CallKind::SetTexture && call.a[0] == 0) {
                texture = -1;
                for (uint32_t i = 0; i < kIcons; ++i)
                    if (call.object == images[i]) texture = static_cast<int>(i);
            }
            if (call.kind == host::gfx::CallKind::SetRenderState &&
                call.a[0] == static_cast<uint32_t>(host::gfx::RenderState::DestBlend))
                blend = call.a[1];
            if (call.kind != host::gfx::CallKind::DrawPrimitiveUP || call.vertices.size() < 2 * 24) continue;
            float v[2][3];
            for (int k = 0; k < 2; ++k) std::memcpy(v[k], call.vertices.data() + 24 * k, sizeof v[k]);
            out.push_back({texture, std::hypot(v[1][0] - v[0][0], v[1][1] - v[0][1]), blend});
        }
        return out;
    }
    static float Pulse(Task* c) { return (kvSin(AL_GetMopiWork(c)->expression.spinAngle + 16384) + 1.0f) * 0.08f + 0.92f; }

    host::gfx::RecordingDevice dev;
    int bound = -1;
    uint32_t destBlend = 0;
    host::gfx::Texture* images[kIcons] = {};
    ManagedTexture table[kIcons];
    TexListEntry entries[kIcons];
    TexList* icons = nullptr;
    TexList saved{};
};

TEST_F(HeadSymbolDrawTest, EachCreatureShowsItsOwnBallAndAHatOrAKindHidesIt) {
    struct Case {
        const char* what;
        Placed placed;
        int texture;      // -1: no ball; 42: the glowing ball's current frame
        float size;
        bool additive;
    };
    const Case cases[] = {
        {"a child: the plain ball", {2, -1, {0, 0, 0}, 0}, 0, 1.0f, false},
        {"a normal adult", {5, -1, {0, 0, 0}, 1}, 0, 1.0f, false},
        {"a dark adult: the dark ball, larger", {7, -1, {0, 0, -1}, 1}, 5, 1.5f, false},
        {"the last dark type: the glowing frames", {22, -1, {0, 0, -1}, 1}, 42, 1.5f, true},
        {"the last light type", {20, -1, {0, 0, 0}, 1}, 6, 1.5f, true},
        {"ball kind 1: the glowing frames", {5, -1, {0, 0, 0}, 1, 1}, 42, 1.0f, true},
        {"ball kind 2: none", {5, -1, {0, 0, 0}, 1, 2}, -1, 0, false},
        {"hat 12: none", {6, -1, {1, 0, 1}, 1, 0, 12}, -1, 0, false},
        {"hat 14: none", {5, -1, {0, 0, 0}, 1, 0, 14}, -1, 0, false},
        {"hat 11 leaves it", {5, -1, {0, 0, 0}, 1, 0, 11}, 0, 1.0f, false},
    };
    uint32_t plainBlend = 0;
    for (const Case& k : cases) {
        EnterWith({k.placed});
        InstallIcons();
        const std::vector<Task*> made = Creatures();
        ASSERT_EQ(made.size(), 1u) << k.what;
        Task* c = made[0];
        const std::vector<Square> drawn = Draw(c);
        // Expression 0 shows no symbol: what is drawn is the ball alone.
        if (k.texture < 0) {
            EXPECT_TRUE(drawn.empty()) << k.what;
        } else {
            ASSERT_EQ(drawn.size(), 1u) << k.what;
            const int expected = k.texture == 42 ? 42 + AL_GetMopiWork(c)->expression.animationFrame : k.texture;
            EXPECT_EQ(drawn[0].texture, expected) << k.what;
            EXPECT_NEAR(drawn[0].width, 1.1f * Pulse(c) * k.size, 1e-3f) << k.what;
            // The first case draws the plain way; the glowing ones add.
            if (&k == &cases[0]) plainBlend = drawn[0].destBlend;
            EXPECT_EQ(drawn[0].destBlend != plainBlend, k.additive) << k.what;
        }
        *icons = saved;
        DestroyAllTasks();
        MopiMainEpilog();
    }
}

TEST_F(HeadSymbolDrawTest, TheHeroSeesItsRingByTheAngleOfViewAndASymbolRidesAbove) {
    EnterWith({{6, -1, {1, 0, 1}, 1, 0, 0}});
    InstallIcons();
    Task* hero = Creatures().at(0);
    MopiWork* w = AL_GetMopiWork(hero);
    const Vec3 ball = w->expression.ball.position;
    // Looked at from straight below the ring is its first picture (texture
    // 7), from the side its middle one (24), from above its last (41); it is
    // drawn at double size.
    struct View {
        Vec3 eye;
        int texture;
    };
    for (const View& v : {View{{ball.x, ball.y - 50.0f, ball.z}, 7}, View{{ball.x + 50.0f, ball.y, ball.z}, 24},
                          View{{ball.x, ball.y + 50.0f, ball.z}, 41}}) {
        CameraView->position = v.eye;
        const std::vector<Square> drawn = Draw(hero);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].texture, v.texture);
        EXPECT_NEAR(drawn[0].width, 1.1f * Pulse(hero) * 2.0f, 1e-3f);
    }
    // A surprise symbol grown to its size shows above the ball.
    AL_SetExpression(hero, 1, 100);
    for (int n = 0; n < 30; ++n) AL_UpdateExpressionPlain(hero);
    const std::vector<Square> drawn = Draw(hero);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].texture, 1);
    EXPECT_NEAR(drawn[0].width, 1.1f * Pulse(hero) * 3.2f, 1e-3f);
}

} // namespace
