#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/flow/main_loop.h"
#include "frontend/hud/hud.h"
#include "platform/kv/texture_manager.h"
#include "support/late_draw_fixture.h"

namespace {

struct Queued {
    int32_t frame;
    float x, y, scale;
    float depth;
};

// Every screen sprite queued so far, in the order the queue holds them.
std::vector<Queued> QueuedSprites() {
    std::vector<Queued> out;
    for (int32_t b = 0; b < kLateBucketCount; ++b)
        for (const LateDrawEntry* e = LateBucketFirst(b); e; e = e->next)
            if (const Sprite* s = LateEntrySprite(e))
                out.push_back({e->countOrFrame & 0x7FFF, s->position.x, s->position.y, s->scaleX, e->depth});
    return out;
}

// The digits of the queued sprites read left to right.
std::string Digits(std::vector<Queued> q) {
    std::sort(q.begin(), q.end(), [](const Queued& a, const Queued& b) { return a.x < b.x; });
    std::string s;
    for (const Queued& e : q) s += e.frame == kHudSeparatorFrame ? ':' : e.frame < 10 ? char('0' + e.frame) : '?';
    return s;
}

class Hud : public test_support::LateDrawFixture {
protected:
    void SetUp() override {
        LateDrawFixture::SetUp();
        // The common HUD pack, as loaded: 74 textures.
        for (auto& e : entries) e = {"hud", 0, &texture};
        saved = *GetLevelSetTexlist(2);
        *GetLevelSetTexlist(2) = {entries, 74};
        HudHidden = 0;
        HudRingsRowFlag = HudLivesRowFlag = 0;
        SpecialHudSwitch = 0;
        CurrentLevel = Level::Tidemarl;
        CurrentAct = 0;
        SetCurrentCharacterOnly(Character::Zibex);
        GameMode = GameModeId::StoryStage;
        GameState = PlayState::Play;
    }
    void TearDown() override {
        *GetLevelSetTexlist(2) = saved;
        GameMode = GameModeId::Start;
        LateDrawFixture::TearDown();
    }
    ManagedTexture texture {};
    TexListEntry entries[74];
    TexList saved;
};

// flags A bit 3 clamps and takes the digit count from the maximum, bit 6
// keeps the leading zeros; the record's x is the centre of its digits.
TEST_F(Hud, NumberRecordsQueueTheirDigits) {
    struct Case {
        uint8_t flagsA;
        uint32_t maximum, value;
        std::string digits;
        std::vector<float> xs; // right to left, as queued
    };
    const Case cases[] = {
        {HudNumberFlagA::ClampToMaximum | HudNumberFlagA::LeadingZeros, 99, 7, "07", {108.0f, 92.0f}},
        {HudNumberFlagA::ClampToMaximum, 99, 7, "7", {108.0f}},
        {0, 0, 0, "0", {100.0f}},
        {HudNumberFlagA::ClampToMaximum | HudNumberFlagA::LeadingZeros, 99, 150, "99", {108.0f, 92.0f}},
        {HudNumberFlagA::AllSeparators | HudNumberFlagA::LeadingZeros, 0, 123, ":::", {116.0f, 100.0f, 84.0f}},
    };
    for (const Case& c : cases) {
        InitLateDraw();
        const HudNumberRecord r = {c.flagsA, 0, c.maximum, c.value, 100.0f, 50.0f, 2.0f, 0xFFFFFFFF};
        DrawHudNumberRecord(&r);
        const auto q = QueuedSprites();
        EXPECT_EQ(Digits(q), c.digits) << c.value;
        ASSERT_EQ(q.size(), c.xs.size()) << c.value;
        std::vector<float> xs;
        for (const Queued& e : q) {
            EXPECT_FLOAT_EQ(e.y, 42.0f); // y - 8
            EXPECT_FLOAT_EQ(e.scale, 1.0f); // the record's scale only with flags A bit 0
            xs.push_back(e.x);
        }
        std::sort(xs.rbegin(), xs.rend());
        EXPECT_EQ(xs, c.xs) << c.value;
    }
}

TEST_F(Hud, NumberRecordsPlaceAndScaleByTheirFlags) {
    // Left edge at x, scale 2, y offset -16 x scale.
    HudNumberRecord r = {HudNumberFlagA::UseScale, HudNumberFlagB::AlignLeft | HudNumberFlagB::HighYOffset, 0, 42,
                         100.0f, 200.0f, 2.0f, 0xFFFFFFFF};
    DrawHudNumberRecord(&r);
    auto q = QueuedSprites();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(Digits(q), "42");
    std::sort(q.begin(), q.end(), [](const Queued& a, const Queued& b) { return a.x < b.x; });
    EXPECT_FLOAT_EQ(q[0].x, 100.0f);
    EXPECT_FLOAT_EQ(q[1].x, 132.0f);
    EXPECT_FLOAT_EQ(q[0].y, 168.0f);
    EXPECT_FLOAT_EQ(q[0].scale, 2.0f);

    // Nothing in a logic pass that is not drawn.
    InitLateDraw();
    LogicPassesLeft = 1;
    DrawHudNumberRecord(&r);
    EXPECT_TRUE(QueuedSprites().empty());
}

TEST_F(Hud, TheDigitRowsShowAllPlaces) {
    struct Case {
        uint16_t rings;
        std::string shown;
    };
    for (const Case& c : {Case {1234, "999"}, Case {5, "005"}, Case {0, "000"}}) {
        InitLateDraw();
        RingCount = c.rings;
        HudLivesRowFlag = -1;
        HudRingsRowFlag = 0;
        UpdateHudFlags();
        std::vector<Queued> digits;
        for (const Queued& e : QueuedSprites())
            if (e.frame < 10 && e.y == 52.0f) digits.push_back(e);
        EXPECT_EQ(Digits(digits), c.shown) << c.rings;
    }
}

TEST_F(Hud, LivesShowTwoDigitsUpTo99) {
    for (auto [lives, shown] : {std::pair<int8_t, const char*> {127, "99"}, {4, "04"}}) {
        InitLateDraw();
        LifeCount = lives;
        HudRingsRowFlag = -1;
        HudLivesRowFlag = 0;
        UpdateHudFlags();
        std::vector<Queued> digits;
        bool icon = false;
        for (const Queued& e : QueuedSprites()) {
            if (e.frame < 10) digits.push_back(e);
            if (e.frame == kHudLifeIconFrame + Character::Zibex && e.y == 480.0f - 64.0f) icon = true;
        }
        EXPECT_EQ(Digits(digits), shown);
        EXPECT_TRUE(icon);
    }
}

TEST_F(Hud, TheTimeShowsMinutesSecondsAndHundredths) {
    SetTime(1, 5, 30); // 30 x 1.6666666 rounds to 50.0 in single precision
    DrawHud();
    EXPECT_EQ(Digits(QueuedSprites()), "01:05:50");
    InitLateDraw();
    SetTime(99, 59, 59);
    DrawHud();
    EXPECT_EQ(Digits(QueuedSprites()), "99:59:99");
}

// The time and the rows stay away in events, for Gub, in the cart race and
// the shooting stage, and for Torvy in Tidemarl.
TEST_F(Hud, NothingIsDrawnWhereTheHudIsOff) {
    struct Case {
        uint8_t hidden;
        int character, level;
    };
    const Case cases[] = {{0xFF, Character::Zibex, Level::Tidemarl}, {0, Character::Gub, Level::Tidemarl},
                          {0, Character::Zibex, Level::Lumitrack},  {0, Character::Zibex, Level::NimbrelA},
                          {0, Character::Zibex, Level::NimbrelB},   {0, Character::Torvy, Level::Tidemarl}};
    for (const Case& c : cases) {
        InitLateDraw();
        HudHidden = c.hidden;
        SetCurrentCharacterOnly(static_cast<uint16_t>(c.character));
        CurrentLevel = static_cast<int16_t>(c.level);
        HudRingsRowFlag = HudLivesRowFlag = 0;
        DrawHud();
        EXPECT_TRUE(QueuedSprites().empty()) << c.character << " " << c.level;
    }
    // Torvy in another stage has the time again.
    InitLateDraw();
    HudHidden = 0;
    HudRingsRowFlag = 0;
    CurrentLevel = Level::Gusteryn;
    DrawHud();
    EXPECT_EQ(QueuedSprites().size(), 8u);
}

// The special runs show the result points as five digits in place of the time.
TEST_F(Hud, SpecialRunsShowTheirPoints) {
    CurrentLevel = Level::Dunmarro;
    SpecialHudSwitch = 1;
    ResultPoints = 123456;
    DrawHud();
    EXPECT_EQ(Digits(QueuedSprites()), "99999");
    ResultPoints = 0;

    CurrentLevel = Level::Glacimor;
    CurrentAct = 2;
    EXPECT_EQ(IsLevelSpecialHud(), 0);
    GameMode = GameModeId::Trial;
    EXPECT_EQ(IsLevelSpecialHud(), 1);
}

} // namespace
