// Ossra begging Brakklod at the altar: its lines and row, her people and
// where her eyes go as they come up, and all it made gone, played or
// skipped at any point (the rings on the water among them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/task.h"
#include "core/work.h"
#include "event_fixture.h"
#include "events/objects/effects/screen_effects.h"
#include "events/objects/effects/water_effects.h"
#include "events/player_control.h"
#include "events/scripts/brakklod/ev008F.h"
#include "events/scripts/event_index.h"

namespace {

using evtest::PlayerSceneTest;

TEST(BrakklodAltarScene, TenLinesOfOssrasInEverySlotAndTheRowsVoices) {
    static_assert(Ev008FLines.kLines == 10);
    for (uint32_t slot = 1; slot < kTextLanguageCount; ++slot) {
        for (std::size_t k = 0; k < 10; ++k) EXPECT_STREQ(Ev008FLines.slots[slot][k], Ev008FLines.slots[0][k]);
    }
    const auto row = FindEventRow(EventId::OssraBegsAtTheAltar);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), 10);
    EXPECT_TRUE(row->StartsMusic(95));
    EXPECT_EQ(row->slots, 1);
}

class BrakklodAltarSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv008F();
        baseline = LiveTaskCount();
    }
    // Plays the scene, skipped from `skipAt` when above 0.
    int Play(int skipAt) {
        player->work->position = {0.0f, 90.0f, 60.0f};
        int frame = 0;
        return PlaySkippingFrom(EventNumber(EventId::OssraBegsAtTheAltar), &Ev008FHeader, skipAt, [&] {
            ++frame;
            Watch(frame);
        });
    }
    void Watch(int frame) {
        const int people = static_cast<int>(
            std::count_if(std::begin(Ev008F.people), std::end(Ev008F.people), [](const EventTaskRef& p) { return p.get(); }));
        mostPeople = std::max(mostPeople, people);
        if (WaveEmitterSlots[1] && ringsFrom < 0) ringsFrom = frame;
        const Task* ossra = EV_GetPlayer(kEv008FOssraSlot);
        const PlayerControlWork* c = ossra && ossra->work ? ossra->work->control : nullptr;
        if (people == kEv008FPeople && c && c->lookMode == 1) {
            looked = true;
            lookedAt = c->lookPoint;
        }
    }
    int baseline = 0, mostPeople = 0, ringsFrom = -1;
    bool looked = false;
    Vec3 lookedAt{};
};

// Her eyes go among her people as they come up: a point within the ground
// they stand on and above their feet (the look point is a real one).
TEST_F(BrakklodAltarSceneTest, AsHerPeopleComeUpSheLooksAmongThem) {
    const int length = Play(0);
    ASSERT_LT(length, 4000);
    EXPECT_GE(length, 1320);
    EXPECT_EQ(mostPeople, kEv008FPeople);
    ASSERT_TRUE(looked);
    float lowX = 1e9f, highX = -1e9f, lowZ = 1e9f, highZ = -1e9f;
    for (const Vec3& p : kEv008FPeopleAt) {
        lowX = std::min(lowX, p.x), highX = std::max(highX, p.x);
        lowZ = std::min(lowZ, p.z), highZ = std::max(highZ, p.z);
    }
    ASSERT_TRUE(std::isfinite(lookedAt.x) && std::isfinite(lookedAt.y) && std::isfinite(lookedAt.z));
    EXPECT_GE(lookedAt.x, lowX);
    EXPECT_LE(lookedAt.x, highX);
    EXPECT_GE(lookedAt.z, lowZ);
    EXPECT_LE(lookedAt.z, highZ);
    EXPECT_GT(lookedAt.y, kEv008FPeopleAt[0].y);
    EXPECT_LT(lookedAt.y, kEv008FPeopleAt[0].y + 10.0f);
}

// Played, or skipped at its first skippable frame, while the rings spread,
// half-way and near its end: Ossra, her people, the rings and the white are
// gone, Brakklod keeps the spot the scene gave him and has the controls.
TEST_F(BrakklodAltarSceneTest, PlayedOrSkippedAllItMadeIsGone) {
    const int length = Play(0);
    ASSERT_LT(length, 4000);
    ASSERT_GT(ringsFrom, 60);
    for (int skipAt : {0, 60, ringsFrom + 5, length / 2, length - 30}) {
        SCOPED_TRACE(skipAt);
        if (skipAt) EXPECT_LT(Play(skipAt), skipAt + 80);
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_EQ(EV_GetPlayer(kEv008FOssraSlot), nullptr);
        for (const EventTaskRef& p : Ev008F.people) EXPECT_EQ(p.get(), nullptr);
        EXPECT_EQ(WaveEmitterSlots[1], nullptr);
        EXPECT_EQ(WaveEmitterSlots[2], nullptr);
        EXPECT_EQ(WhiteFlashTask, nullptr);
        EXPECT_FLOAT_EQ(player->work->position.x, kEv008FBrakklodAt.x);
        EXPECT_FLOAT_EQ(player->work->position.z, kEv008FBrakklodAt.z);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_NE(IsControlEnabled(), 0);
    }
}

} // namespace
