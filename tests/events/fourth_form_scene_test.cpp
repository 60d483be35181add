// The gems taken for the creature's fourth form: what the scene frees and
// gives back played or skipped, the gems unseen until they fall, Zibex's
// turn to the pod and Brakklod's mouth by the voices playing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/flow/game_state.h"
#include "core/math/angles.h"
#include "core/work.h"
#include "event_fixture.h"
#include "events/objects/actors/hover_pod.h"
#include "events/objects/actors/murko_forms.h"
#include "events/objects/effects/movers.h"
#include "events/player_control.h"
#include "events/scripts/event_index.h"
#include "events/scripts/zibex/ev000B.h"
#include "platform/sound/music.h"
#include "player/collision/collision_info.h"

namespace {

using evtest::NoteFaceStarted;
using evtest::PlayerSceneTest;
using Rotation = decltype(TaskWork::rotation);

TEST(FourthFormScene, FifteenLinesEighteenVoicesAndTheTwoTracks) {
    static_assert(Ev000BLines.kLines == 15);
    const auto row = FindEventRow(EventId::MurkoTakesItsFourthForm);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), 18); // three of them with no line
    EXPECT_TRUE(row->StartsMusic(33));
    EXPECT_TRUE(row->StartsMusic(37));
    EXPECT_EQ(row->placing, EventPlacing::None);
}

class FourthFormSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv000B();
        AllocPlayerControlWork(player->work);
        // Zibex's two collision entries, the second with a bit of his own.
        static const CollisionEntry shapes[2] = {};
        ASSERT_NE(InitCollision(player, shapes, 2, 0), 0u);
        player->work->collision->entries[1].push = kOwnBit;
        baseline = LiveTaskCount();
    }
    void TearDown() override {
        FreeTaskCollision(player);
        PlayerSceneTest::TearDown();
    }

    uint8_t EntryBits(int k) const { return player->work->collision->entries[k].push; }

    // Plays the scene, the skip pressed on every waited frame from `skipAt` on (0: none),
    // calling `each` after every pass; notes Brakklod's mouth strings as
    // the scene starts them. The frames waited.
    template <class Each>
    int Play(int skipAt, Each each) {
        player->work->position = {73.0f, 72.0f, 170.0f};
        player->work->rotation = {};
        brakklodFaces.clear();
        afterThreads = [this] { NoteFaceStarted(EV_GetPlayer(kEv000BBrakklodSlot), brakklodFaces, faceSeen); };
        return PlaySkippingFrom(EventNumber(EventId::MurkoTakesItsFourthForm), &Ev000BHeader, skipAt, each);
    }
    int Play(int skipAt) {
        return Play(skipAt, [] {});
    }

    static constexpr uint8_t kOwnBit = 0x01;
    int baseline = 0;
    std::vector<std::string> brakklodFaces;
    const char* faceSeen = nullptr;
};

// Played, or skipped as soon as it can be, while the beam lifts the gems,
// half-way and in the white flash: nothing it made is left, the scene's
// two collision bits are gone from Zibex (his own stays), and the fourth
// form's music plays on.
TEST_F(FourthFormSceneTest, FreesAllItMadeAndLeavesZibexNeitherSceneBitPlayedOrSkipped) {
    uint8_t bitsSeen = 0;
    bool formTwo = false, formFour = false;
    const int length = Play(0, [&] {
        bitsSeen |= EntryBits(0) | EntryBits(1);
        formTwo = formTwo || Murko2Task != nullptr;
        formFour = formFour || Murko4Task != nullptr;
    });
    ASSERT_LT(length, 6000);
    EXPECT_GT(length, 2100); // the beats' own waits, voices aside
    EXPECT_EQ(bitsSeen & kSceneCollisionBits, kSceneCollisionBits) << "the scene gave them";
    EXPECT_TRUE(formTwo);
    EXPECT_TRUE(formFour);
    for (int from : {0, 61, 420, length / 2, length - 250}) {
        SCOPED_TRACE(from);
        if (from) EXPECT_LT(Play(from), from + 120);
        for (const EventTaskRef* ref : {&Ev000B.blueGem, &Ev000B.greenGem, &Ev000B.sparklesA, &Ev000B.sparklesB,
                                        &Ev000B.beam, &Ev000B.flash, &Ev000B.endFade})
            EXPECT_EQ(ref->get(), nullptr);
        for (Task* global : {HoverPodTask, Murko2Task, Murko4Task, MurkoBitEmitterTask}) EXPECT_EQ(global, nullptr);
        EXPECT_EQ(EntryBits(0), 0);
        EXPECT_EQ(EntryBits(1), kOwnBit);
        EXPECT_EQ(EV_GetPlayer(kEv000BBrakklodSlot), nullptr);
        EXPECT_EQ(EV_GetPlayer(kEv000BTorvySlot), nullptr);
        for (Task* mover : MoverSlots) EXPECT_EQ(mover, nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_TRUE(IsControlEnabled());
        if (from == 0 || from > length / 2) EXPECT_EQ(CurrentTrack, 37);
    }
}

// The gem actors are there from the start but queue nothing, and so draw
// nothing, until each starts its fall: the blue one 15 frames before the
// green one, each from 3 above the ground.
TEST_F(FourthFormSceneTest, TheGemsStayUnseenUntilEachStartsItsFall) {
    int pass = 0, blueMade = 0, greenMade = 0, blueFalls = 0, greenFalls = 0;
    float blueFrom = 0.0f, greenFrom = 0.0f;
    const auto note = [&](Task* gem, int& made, int& falls, float& from) {
        if (gem == nullptr) return;
        if (made == 0) made = pass;
        const PlayerControlWork* c = gem->work->control;
        if (falls == 0 && c && c->motionQueue) {
            falls = pass;
            from = gem->work->position.y;
        }
    };
    Play(0, [&] {
        ++pass;
        note(Ev000B.blueGem, blueMade, blueFalls, blueFrom);
        note(Ev000B.greenGem, greenMade, greenFalls, greenFrom);
    });
    ASSERT_GT(blueMade, 0);
    ASSERT_GT(blueFalls, 0);
    ASSERT_GT(greenFalls, 0);
    EXPECT_EQ(greenMade, blueMade);
    EXPECT_GE(blueFalls - blueMade, 60) << "made at the start, falling after the clash";
    EXPECT_EQ(greenFalls - blueFalls, 15);
    EXPECT_NEAR(blueFrom, 75.0f, 0.5f);
    EXPECT_NEAR(greenFrom, 75.0f, 0.5f);
}

// As Graxol gloats, Zibex turns about to the pod behind him (his stored
// yaw half a turn on, his forward reversed) and the two gems hang under
// the pod turned as the pod is.
TEST_F(FourthFormSceneTest, ZibexTurnsAboutAndTheGemsHangTurnedAsThePod) {
    int32_t before = 0, after = 0, last = 0;
    bool seen = false;
    Vec3 podAt{}, blueAt{}, greenAt{};
    Rotation podTurn{}, blueTurn{}, greenTurn{};
    Play(0, [&] {
        Task* torvy = EV_GetPlayer(kEv000BTorvySlot);
        // Torvy is put by Zibex's side in the same step.
        const bool placed = torvy && torvy->work->position.x < 40.0f && torvy->work->position.x > 0.0f;
        if (placed && !seen) {
            seen = true;
            before = last;
            after = player->work->rotation.y;
            podAt = HoverPodTask->work->position;
            podTurn = HoverPodTask->work->rotation;
            blueAt = static_cast<Task*>(Ev000B.blueGem)->work->position;
            greenAt = static_cast<Task*>(Ev000B.greenGem)->work->position;
            blueTurn = static_cast<Task*>(Ev000B.blueGem)->work->rotation;
            greenTurn = static_cast<Task*>(Ev000B.greenGem)->work->rotation;
        }
        last = player->work->rotation.y;
    });
    ASSERT_TRUE(seen);
    EXPECT_EQ((after - before) & 0xFFFF, 0x8000);
    EXPECT_NEAR(blueAt.y, podAt.y - 9.2f, 0.01f);
    EXPECT_NEAR(greenAt.x, podAt.x + 1.0f, 0.01f);
    for (const Rotation& gem : {blueTurn, greenTurn}) {
        EXPECT_EQ(gem.x, podTurn.x);
        EXPECT_EQ(gem.y, podTurn.y);
        EXPECT_EQ(gem.z, podTurn.z);
    }
}

// Brakklod snaps back at Zibex with the mouth of the voices playing: after
// his first line's "F", the Japanese run "F", "F", "I" and the English "C",
// "F"; other voices the English lines' waits with no mouth of their own.
TEST_F(FourthFormSceneTest, BrakklodsMouthRunsByTheVoicesPlaying) {
    const struct {
        uint32_t voices;
        std::vector<std::string> faces;
    } cases[] = {{0, {"F", "F", "F", "I"}}, {1, {"F", "C", "F"}}, {2, {"F", "F"}}};
    const uint32_t saved = SpeechLanguage;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.voices);
        SpeechLanguage = c.voices;
        Play(0);
        EXPECT_EQ(brakklodFaces, c.faces);
    }
    SpeechLanguage = saved;
}

} // namespace
