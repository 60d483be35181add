// Graxol calls up the water creature against Brakklod: played or skipped,
// the level's boss is given back where and as it stood, Graxol, the gem and
// the flash are gone, and control is left to the fight's start.
#include <gtest/gtest.h>

#include "bosses/common/boss_actions.h"
#include "core/math/angles.h"
#include "core/work.h"
#include "event_fixture.h"
#include "events/event_runtime.h"
#include "events/objects/actors/boss_pose_calls.h"
#include "events/scripts/brakklod/ev0087.h"
#include "events/scripts/event_index.h"
#include "platform/kv/texture_manager.h"

namespace {

using evtest::PlayerSceneTest;

TEST(GraxolCallsMurkoScene, SixteenLinesTheSameInEverySlotAndTheRowsVoices) {
    static_assert(Ev0087Lines.kLines == 16);
    for (uint32_t slot = 1; slot < kTextLanguageCount; ++slot) {
        for (std::size_t k = 0; k < Ev0087Lines.kLines; ++k)
            EXPECT_STREQ(Ev0087Lines.slots[slot][k], Ev0087Lines.slots[0][k]);
    }
    for (std::size_t k = 0; k < Ev0087Lines.kLines; ++k)
        EXPECT_EQ(Ev0087Lines.slots[1][k][0], k == 6 ? 0x09 : 0x07) << k;
    const auto row = FindEventRow(EventId::GraxolCallsMurkoOnBrakklod);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), 14);
    EXPECT_TRUE(row->StartsMusic(40));
}

// The gem's pack leads the scene's table, which ends at the first entry
// without a list: it has one, so every pack after it loads too.
TEST(GraxolCallsMurkoScene, TheWhiteGemsPackHasItsListAndThePacksAfterItLoad) {
    BindEv0087();
    const TexPackTableEntry* packs = Ev0087Header.texPacks;
    ASSERT_NE(packs, nullptr);
    ASSERT_NE(packs[0].packName, nullptr);
    EXPECT_STREQ(packs[0].packName, "GEM_WHITE");
    EXPECT_NE(packs[0].list, nullptr);
    int loaded = 0;
    while (packs[loaded].list != nullptr) ++loaded;
    EXPECT_GT(loaded, 1);
}

class GraxolCallsMurkoSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv0087();
        // The level's water creature, where its own start stood it.
        boss = CreateTask(kTaskWork, 2, NullFunction);
        boss->work->position = {12.0f, 3.0f, 40.0f};
        boss->work->rotation = {0x0100, 0x2345, 0};
        CurrentBossWork = boss->work;
        baseline = LiveTaskCount();
    }
    void TearDown() override {
        CurrentBossWork = nullptr;
        PlayerSceneTest::TearDown();
    }
    int Play(int skipAt) {
        player->work->position = {0.0f, 0.0f, -20.0f};
        StartScript(EventNumber(EventId::GraxolCallsMurkoOnBrakklod), &Ev0087Header);
        int waited = 0;
        while (EV_IsThreadActive() && waited < 5000) {
            ++waited;
            if (skipAt > 0 && waited >= skipAt) Press(kSkipButton);
            Pass();
            heldBoss = heldBoss || BossPoseTaskC != nullptr;
            sawGraxol = sawGraxol || EV_GetPlayer(kEv0087GraxolSlot) != nullptr;
        }
        Passes(12);
        return waited;
    }
    Task* boss = nullptr;
    int baseline = 0;
    bool heldBoss = false, sawGraxol = false;
};

TEST_F(GraxolCallsMurkoSceneTest, PlayedOrSkippedTheBossStandsWhereAndAsItStoodBefore) {
    const int length = Play(0);
    ASSERT_LT(length, 5000);
    EXPECT_GE(length, 1548); // the fixed waits alone
    EXPECT_TRUE(heldBoss);
    EXPECT_TRUE(sawGraxol);
    for (int skipAt : {0, 60, length / 2, length - 30}) {
        SCOPED_TRACE(skipAt);
        if (skipAt) EXPECT_LT(Play(skipAt), skipAt + 80);
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_EQ(BossPoseTaskC, nullptr);
        EXPECT_FLOAT_EQ(boss->work->position.x, 12.0f);
        EXPECT_FLOAT_EQ(boss->work->position.y, 3.0f);
        EXPECT_FLOAT_EQ(boss->work->position.z, 40.0f);
        EXPECT_EQ(boss->work->rotation.x, 0x0100);
        EXPECT_EQ(boss->work->rotation.y, 0x2345);
        EXPECT_EQ(boss->work->rotation.z, 0);
        EXPECT_EQ(EV_GetPlayer(kEv0087GraxolSlot), nullptr);
        // Brakklod is left where the set-up put him, for the fight's start.
        EXPECT_FLOAT_EQ(player->work->position.x, kEv0087AtX);
        EXPECT_FLOAT_EQ(player->work->position.y, kEv0087AtY);
        EXPECT_FLOAT_EQ(player->work->position.z, kEv0087AtZ);
        EXPECT_EQ(player->work->rotation.y & 0xFFFF, PlayerYaw::FromHeading(Heading(kEv0087Heading)).Units() & 0xFFFF);
        EXPECT_EQ(Ev0087.gem.get(), nullptr);
        EXPECT_EQ(Ev0087.flash.get(), nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        // The fight's start gives control back, not the scene.
        EXPECT_EQ(IsControlEnabled(), 0);
    }
}

} // namespace
