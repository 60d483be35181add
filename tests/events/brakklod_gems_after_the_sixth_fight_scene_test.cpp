// The six gems round Brakklod after the sixth water fight: made only once
// the scene is under way, set round him at their places, unseen until they
// spin, and all gone played or skipped; and the note where his crash movie
// would play.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/task.h"
#include "core/work.h"
#include "event_fixture.h"
#include "events/event_runtime.h"
#include "events/player_control.h"
#include "events/scripts/brakklod/ev009B.h"
#include "events/scripts/brakklod/ev009C.h"
#include "events/scripts/event_index.h"
#include "platform/kv/texture_manager.h"

namespace {

using evtest::EventTest;
using evtest::PlayerSceneTest;

class BrakklodGemsSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv009B();
        baseline = LiveTaskCount();
    }
    int Play(int skipAt) {
        player->work->position = {0.0f, 744.0f, -568.0f};
        sawGems = false;
        sawSpinning = false;
        placedRight = false;
        madeStill = false;
        return PlaySkippingFrom(EventNumber(EventId::BrakklodHasThePieces), &Ev009BHeader, skipAt, [&] { Watch(); });
    }
    void Watch() {
        const bool all = std::all_of(std::begin(Ev009B.gems), std::end(Ev009B.gems), [](const EventTaskRef& g) { return g.get() != nullptr; });
        if (!all) return;
        const bool spinning = std::all_of(std::begin(Ev009B.gems), std::end(Ev009B.gems), [](const EventTaskRef& g) {
            const PlayerControlWork* c = g.get()->work->control;
            return c && c->motionQueue;
        });
        if (!sawGems) madeStill = !spinning;
        sawGems = true;
        if (!spinning) return;
        if (sawSpinning) return;
        sawSpinning = true;
        placedRight = true;
        const Vec3 at = player->work->position;
        for (int k = 0; k < kEv009BGems; ++k) {
            const Vec3 p = Ev009B.gems[k].get()->work->position;
            const Vec3 o = kEv009BGemOffsets[static_cast<std::size_t>(k)];
            placedRight = placedRight && p.x == at.x + o.x && p.y == at.y + o.y && p.z == at.z + o.z;
        }
    }
    int baseline = 0;
    bool sawGems = false, sawSpinning = false, placedRight = false, madeStill = false;
};

// He is set among them: each at its place from him once they spin, none
// spinning as it is made.
TEST_F(BrakklodGemsSceneTest, TheSixGemsSpinAtTheirPlacesRoundHim) {
    const int length = Play(0);
    ASSERT_LT(length, 3000);
    EXPECT_TRUE(sawGems);
    EXPECT_TRUE(sawSpinning);
    EXPECT_TRUE(placedRight);
    // Made with nothing to play: nothing of them is drawn until they spin.
    EXPECT_TRUE(madeStill);
}

// No skip is taken before the scene's 60th frame, after the gems are made:
// a skip frees every gem and the black.
TEST_F(BrakklodGemsSceneTest, PlayedOrSkippedNoGemAndNoBlackIsLeft) {
    const int length = Play(0);
    for (int skipAt : {60, length / 2, length - 30, 0}) {
        SCOPED_TRACE(skipAt);
        const int frames = Play(skipAt);
        if (skipAt) EXPECT_LT(frames, skipAt + 80);
        EXPECT_TRUE(sawGems);
        EXPECT_FALSE(EV_IsThreadActive());
        for (const EventTaskRef& gem : Ev009B.gems) EXPECT_EQ(gem.get(), nullptr);
        EXPECT_EQ(Ev009B.fade.get(), nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_NE(IsControlEnabled(), 0);
    }
}

// A gem a pack, in the order of their colours: every pack has its list, so
// the table (which ends at the first entry without one) loads all six.
TEST(BrakklodGemsScene, EachGemsPackLoadsWithItsList) {
    BindEv009B();
    const char* colours[kEv009BGems] = {"GEM_WHITE", "GEM_BLUE", "GEM_GREEN", "GEM_PURPLE", "GEM_SKY", "GEM_YELLOW"};
    const TexPackTableEntry* packs = Ev009BHeader.texPacks;
    ASSERT_NE(packs, nullptr);
    for (int k = 0; k < kEv009BGems; ++k) {
        SCOPED_TRACE(k);
        ASSERT_NE(packs[k].packName, nullptr);
        EXPECT_STREQ(packs[k].packName, colours[k]);
        EXPECT_NE(packs[k].list, nullptr);
    }
    EXPECT_EQ(packs[kEv009BGems].list, nullptr);
}

TEST(BrakklodCrashNote, TheNoteNamesTheEventInShiftJisAndNothingStartsIt) {
    const std::string note = kEv009CNote;
    ASSERT_FALSE(note.empty());
    EXPECT_EQ(note[0], '\x07');
    EXPECT_EQ(note.compare(1, 7, "ev009C "), 0);
    EXPECT_EQ(std::count(note.begin(), note.end(), '\n'), 1);
    EXPECT_EQ(note.substr(note.size() - 2), std::string("\x81\x42"));
    const auto row = FindEventRow(EventId::BrakklodPlaceholder);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->start, EventStart::None);
    EXPECT_EQ(row->VoiceCount(), 0);
}

class BrakklodCrashNoteTest : public EventTest {};

TEST_F(BrakklodCrashNoteTest, ItShowsForNinetyFramesAndLeavesNothing) {
    const int baseline = LiveTaskCount();
    const int frames = PlaySkippingFrom(EventNumber(EventId::BrakklodPlaceholder), &Ev009CHeader, 0);
    EXPECT_GE(frames, kEv009CNoteFrames);
    EXPECT_LT(frames, kEv009CNoteFrames + 60);
    EXPECT_EQ(LiveTaskCount(), baseline);
    EXPECT_NE(IsControlEnabled(), 0);
}

} // namespace
