// The scenes' rows against the story steps that start them: every scene of
// every story is entered where its field starts and played on, the player
// taken to each place the story waits for, and each scene a step starts is
// checked against its row's place. A scene started where its row does not
// play, or started before the story reached the row's place, is a row and a
// step that disagree.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "events/scripts/event_index.h"
#include "tests/core/story_scene_fixture.h"

namespace {

// Where a story step started a scene, and whether the story had waited for
// another place before it.
struct StartSeen {
    int32_t level;
    int32_t act;
    bool afterAWait;
};

// How a story is played: the final story or a character's own; with every
// stage of the story cleared or none; the player going where the story
// waits for him, or staying where the scene's field starts.
struct Round {
    bool finalStory;
    bool everyStageCleared;
    bool goWhereItWaits;
    int32_t enterAct = -1; // the act of the field the scene is entered in; -1 its own
    int passes = 900;
};

// The acts of a field some story scene plays in.
std::set<int32_t> ActsOf(int32_t level) {
    std::set<int32_t> acts;
    for (const EventIndexRow& row : EventIndex) {
        if (row.start == EventStart::StoryStep && row.level == level && row.act != kAnyAct) acts.insert(row.act);
    }
    return acts;
}

struct StoryStepRowsTest : StorySceneFixture {
    // Plays scene `scene` of the character's story from its field's start:
    // the player goes wherever the story waits for him, as he would walk or
    // fly there. Records where each story-step scene started.
    void playScene(uint16_t character, int16_t scene, const Round& round, std::map<int32_t, StartSeen>& seen) {
        SetUp();
        FinalStorySwitch = round.finalStory ? 1 : 0;
        if (round.everyStageCleared) {
            for (uint8_t& count : StageClearCounts[character]) count = 1;
        }
        StoryState& s = enter(character, scene, round.enterAct);
        bool waited = false;
        for (int i = 0; i < round.passes && s.sceneIndex == scene; ++i) {
            play(1);
            for (const EventIndexRow& row : EventIndex) {
                const int32_t n = EventNumber(row.event);
                const bool asked = GetEventSeenFlag(n) != 0 ||
                                   (PendingStoryEvent == static_cast<uint32_t>(n) && StoryEventCountdown != 0);
                if (row.start != EventStart::StoryStep || seen.count(n) != 0 || !asked) continue;
                seen[n] = {CurrentLevel, CurrentAct, waited};
            }
            if (round.goWhereItWaits && s.target != 0xFFFF &&
                s.target != static_cast<uint16_t>(CurrentLevel << 8 | CurrentAct)) {
                at(s.target >> 8, s.target & 0xFF);
                waited = true;
            }
        }
    }

    // Plays every scene of every story the round's way.
    std::map<int32_t, StartSeen> playAll(bool everyStageCleared, bool goWhereItWaits) {
        std::map<int32_t, StartSeen> seen;
        forEachScene([&](uint16_t character, int16_t scene, bool finalStory) {
            playScene(character, scene, {finalStory, everyStageCleared, goWhereItWaits}, seen);
        });
        return seen;
    }
    template <class F>
    void forEachScene(F&& f) {
        for (uint16_t character = 0; character < kStoryStateCount; ++character) {
            FinalStorySwitch = 0;
            const int32_t length = GetStoryLength(character);
            for (int16_t scene = 0; scene < length; ++scene) f(character, scene, false);
        }
        FinalStorySwitch = 1;
        const int32_t finalLength = GetStoryLength(0);
        for (int16_t scene = 0; scene < finalLength; ++scene) f(0, scene, true);
    }
};

TEST_F(StoryStepRowsTest, EachStoryStepStartsItsSceneAtItsRowsPlaceAndNowhereElse) {
    const std::map<int32_t, StartSeen> uncleared = playAll(false, true);
    const std::map<int32_t, StartSeen> cleared = playAll(true, true);
    const std::map<int32_t, StartSeen> staying = playAll(true, false);

    int checked = 0, afterAWait = 0, afterAClear = 0;
    for (const EventIndexRow& row : EventIndex) {
        if (row.start != EventStart::StoryStep) continue;
        const int32_t n = EventNumber(row.event);
        const auto where = ::testing::Message() << "event 0x" << std::hex << n;
        for (const auto* seen : {&uncleared, &cleared}) {
            const auto it = seen->find(n);
            if (it == seen->end()) continue;
            ++checked;
            EXPECT_EQ(it->second.level, static_cast<int32_t>(row.level)) << where;
            if (row.act != kAnyAct) EXPECT_EQ(it->second.act, static_cast<int32_t>(row.act)) << where;
            // Where the story waited for the row's place, the scene does
            // not start while the player stays away from it.
            if (it->second.afterAWait) {
                ++afterAWait;
                EXPECT_EQ(staying.count(n), 0u) << where << " started away from its place";
            }
        }
        // A scene a clear unlocks does not start before the clear.
        if (cleared.count(n) != 0 && uncleared.count(n) == 0) ++afterAClear;
    }
    // Every scene reached with the player staying put was reached at its
    // place with him moving too.
    for (const auto& [n, start] : staying) EXPECT_EQ(cleared.count(n), 1u) << n;
    std::set<int32_t> unreached;
    for (const EventIndexRow& row : EventIndex) {
        const int32_t n = EventNumber(row.event);
        if (row.start == EventStart::StoryStep && uncleared.count(n) == 0 && cleared.count(n) == 0) unreached.insert(n);
    }
    std::printf("story-step rows checked %d times, %d after a wait, %d only after a clear; %zu wait on a walk\n",
                checked, afterAWait, afterAClear, unreached.size());
    EXPECT_GE(afterAWait, 1);
    EXPECT_GE(afterAClear, 1);
}

// A scene's field may be entered through any of its acts, and its steps run
// in every act of the field: entered anywhere, with the player staying
// there, no step starts a scene away from its row's place.
TEST_F(StoryStepRowsTest, AFieldEnteredThroughAnyActStartsNoSceneAwayFromItsRowsPlace) {
    int asked = 0;
    forEachScene([&](uint16_t character, int16_t scene, bool finalStory) {
        FinalStorySwitch = finalStory ? 1 : 0;
        const SequenceRecord record = GetStoryTable(character)[scene];
        for (int32_t act : ActsOf(record.level)) {
            std::map<int32_t, StartSeen> seen;
            playScene(character, scene, {finalStory, true, false, act, 300}, seen);
            for (const auto& [n, start] : seen) {
                ++asked;
                const auto row = FindEventRow(n);
                ASSERT_TRUE(row);
                const auto where = ::testing::Message() << "event 0x" << std::hex << n << std::dec << " scene "
                                                        << character << "/" << scene << " entered in act " << act;
                EXPECT_EQ(start.level, static_cast<int32_t>(row->level)) << where;
                if (row->act != kAnyAct) EXPECT_EQ(start.act, static_cast<int32_t>(row->act)) << where;
            }
        }
    });
    EXPECT_GE(asked, 1);
}

} // namespace
