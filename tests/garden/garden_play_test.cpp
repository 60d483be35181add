// Pictures, flower rings, music spots, toy skills and mimicry: a picture
// builds up only under the drawing creature's marker; no creature starts a
// drawing once 100 pictures lie in the garden; the portrait falls back to
// the creature's own variant; a flower ring stops at 10 and wilts when no
// longer kept; with the music slots empty the spot candidates end the
// selection at 0.99; starters with nothing known start nothing; a bubble
// is gone after 1800 frames.
#include <vector>

#include "core/frame.h"
#include "creature_fixture.h"
#include "core/game_random.h"
#include "garden/creature/emotions.h"
#include "garden/creature/knowledge.h"
#include "garden/creature/markers.h"
#include "garden/creature/performances.h"
#include "garden/creature/pictures.h"
#include "garden/creature/play.h"
#include "garden/creature/body.h"
#include "garden/creature/stand_ins.h"
#include "support/colour_recorder.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"

namespace {

class PlayTest : public CreatureTest {
protected:
    void SetUp() override {
        CreatureTest::SetUp();
        ResetCollisionLists();
    }
    static void Frame() {
        RunAllTasks();
        ClearNearbyTargetLists();
        RunCollisionChecks();
        UpdateGroundCollisionCache();
    }
};

// The drawing creature's marker touches the picture at the 580-frame
// checks: one stroke each, three at most; a picture no marker touches stays
// at 0 and is not drawn.
TEST_F(PlayTest, APictureBuildsUpOnlyUnderTheDrawersMarker) {
    EnterWith({{2, -1, {0, 0, 0}, 0}});
    Task* c = Creatures().at(0);
    const Vec3 at = c->work->position;
    Task* lone = AL_CreatePicture(9, 0, {at.x + 60.0f, at.y, at.z});
    Task* drawn = AL_CreatePicture(9, 0, at);
    AL_CreateChildMarker(c, kMarkerPicture, at, 2.0f, 1800);
    std::vector<int> strokes;
    for (int f = 1; f <= 1800; ++f) {
        Frame();
        if (f == 579 || f == 582 || f == 1159 || f == 1162 || f == 1742) strokes.push_back(AL_GetPictureStrokes(drawn));
    }
    // Checks at 0 (nothing registered yet), 580, 1160 and 1740.
    EXPECT_EQ(strokes, (std::vector<int>{0, 1, 1, 2, 3}));
    EXPECT_EQ(AL_GetPictureStrokes(lone), 0);
}

TEST_F(PlayTest, AHundredPicturesStopDrawingAndThePortraitFallsBackToTheVariant) {
    EnterWith({{2, -1, {0, 0, 0}, 0}});
    Task* c = Creatures().at(0);
    MopiRecord* r = AL_GetMopiRecord(c);
    AL_SetToyFlag(c, 8);
    const int before = AL_GetPictureCount();
    std::vector<Task*> made;
    while (AL_GetPictureCount() < kMaxPictures) made.push_back(AL_CreatePicture(6, 0, c->work->position));
    for (int i = 0; i < 20; ++i) EXPECT_EQ(AL_ChoosePlayBehavior(c), 0);
    FreeTask(made.back());
    Frame();
    EXPECT_EQ(AL_GetPictureCount(), kMaxPictures - 1);
    EXPECT_EQ(AL_ChoosePlayBehavior(c), 1);
    EXPECT_EQ(AL_GetCurrentBehavior(c), AL_BehaviorDrawPicture);
    for (Task* t : made) FreeTask(t);
    Frame();
    EXPECT_EQ(AL_GetPictureCount(), before);
    // No liked character: the creature's own variant, 6 neutral, 7 hero (type 6), 8 dark (type 7).
    for (auto [type, kind] : {std::pair{2, 6}, std::pair{6, 7}, std::pair{7, 8}}) {
        r->type = static_cast<uint8_t>(type);
        for (int i = 0; i < 10; ++i) EXPECT_EQ(AL_ChoosePortrait(c), kind) << type;
    }
    // A liked character is drawn most times, never another one.
    r->type = 2;
    r->characters[3].affection = 50;
    int liked = 0;
    for (int i = 0; i < 200; ++i) {
        const int k = AL_ChoosePortrait(c);
        EXPECT_TRUE(k == 3 || k == 6);
        liked += k == 3;
    }
    EXPECT_GT(liked, 120);
    EXPECT_LT(liked, 200);
}

// Art skill 1 draws the hero, dark or neutral piece by the variant.
TEST_F(PlayTest, ArtSkillOneDrawsThePieceOfTheVariant) {
    EnterWith({{2, -1, {0, 0, 0}, 0}});
    Task* c = Creatures().at(0);
    MopiRecord* r = AL_GetMopiRecord(c);
    AL_SetArtFlag(c, 1);
    for (auto [type, piece] : {std::pair{2, 13u}, std::pair{6, 16u}, std::pair{7, 15u}}) {
        r->type = static_cast<uint8_t>(type);
        int tries = 0;
        while (AL_ChoosePlayBehavior(c) == 0 && tries < 100) ++tries;
        ASSERT_EQ(AL_GetCurrentBehavior(c), AL_BehaviorDrawPicture);
        EXPECT_EQ(AL_GetBehaviorWord(c), piece) << type;
        AL_SetBehavior(c, AL_BehaviorThink);
    }
}

TEST_F(PlayTest, AFlowerRingStopsAtTenAndWiltsWhenNoLongerKept) {
    EnterWith({{2, -1, {0, 0, 0}, 0}});
    Task* c = Creatures().at(0);
    Task* ring = AL_StartFlowerRing(c);
    ASSERT_NE(ring, nullptr);
    for (int f = 0; f < 200; ++f) {
        AL_KeepFlowerRing(c);
        Frame();
    }
    EXPECT_EQ(AL_GetFlowerCount(ring), kFlowersPerRing);
    int flowers = 0;
    for (Task* t = ring->firstChild; t != nullptr; t = t->next) ++flowers;
    EXPECT_EQ(flowers, kFlowersPerRing);
    // Unkept: each flower wilts by 0.03 a frame from full, then the ring goes.
    int frames = 0;
    while (c->firstChild != nullptr && frames < 100) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(c->firstChild, nullptr);
    EXPECT_GE(frames, 33);
}

TEST_F(PlayTest, EmptyMusicSlotsEndTheSelectionAtTheSpotCandidates) {
    EnterWith({{2, -1, {0, 0, 0}, 0}});
    Task* c = Creatures().at(0);
    Vec3 spot{};
    EXPECT_EQ(AL_FindMusicSpotA(&spot), 0);
    EXPECT_EQ(AL_FindMusicSpotB(&spot), 0);
    for (int candidate : {9, 10}) {
        Task* probe = AL_CreateHitProbeAt(static_cast<uint8_t>(201 + candidate - 9), c->work->position, 10.0f, 5);
        Frame();
        Frame();
        AL_SetEmotion(c, kNeedTedious, 9000);
        float best = MopiTune.selectionFloor;
        MopiCandidates[candidate].score(c, &best);
        EXPECT_FLOAT_EQ(best, 0.99f) << candidate;
        AL_SelectBehavior(c);
        EXPECT_EQ(AL_GetMopiWork(c)->queueCount, 1) << "no chain starts";
        FreeTask(probe);
        Frame();
    }
}

TEST_F(PlayTest, StartersWithNothingKnownStartNothing) {
    EnterWith({{2, -1, {0, 0, 0}, 0}});
    Task* c = Creatures().at(0);
    MopiRecord* r = AL_GetMopiRecord(c);
    r->knowledge.toys = 0;
    r->oldAnimalFlags = 0;
    r->animalFlags = 0;
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(AL_StartToySkill(c), 0);
        EXPECT_EQ(AL_StartMimicry(c), 0);
    }
    // Only empty slots known: still nothing.
    r->knowledge.toys = (1u << 3) | (1u << 8) | (1u << 10) | (1u << 11);
    r->oldAnimalFlags = (1u << 2) | (1u << 10);
    EXPECT_EQ(AL_StartToySkill(c), 0);
    // Animals only: the half that draws actions starts nothing.
    r->oldAnimalFlags = 0;
    r->animalFlags = 1u << 8;
    int started = 0;
    for (int i = 0; i < 100; ++i) {
        AL_SetBehavior(c, AL_BehaviorThink);
        if (AL_StartMimicry(c) == 1) {
            ++started;
            EXPECT_EQ(AL_GetCurrentBehavior(c), MopiAnimalMimicry[8]);
        }
    }
    EXPECT_GT(started, 25);
    EXPECT_LT(started, 75);
    // A toy skill known starts it.
    r->knowledge.toys = 1u << 5;
    EXPECT_EQ(AL_StartToySkill(c), 1);
    EXPECT_EQ(AL_GetCurrentBehavior(c), MopiToySkills[5]);
}

// The bubble wand's bubbles: each is gone 1800 frames after it was blown.
TEST_F(PlayTest, BubblesFromTheWandLastAtMost1800Frames) {
    EnterWith({{2, -1, {0, 0, 0}, 0}});
    Task* c = Creatures().at(0);
    AL_SetToyFlag(c, 9);
    ASSERT_EQ(AL_StartToySkill(c), 1);
    ASSERT_EQ(AL_GetCurrentBehavior(c), MopiToySkills[9]);
    const int before = AL_GetBubbleCount();
    int frames = 0;
    while (AL_GetBubbleCount() == before && frames < 400) {
        Frame();
        ++frames;
    }
    ASSERT_GT(AL_GetBubbleCount(), before) << "blown from frame 61";
    EXPECT_GE(frames, 60);
    AL_SetBehavior(c, AL_BehaviorThink);
    for (int f = 0; f < 1801; ++f) Frame();
    EXPECT_EQ(AL_GetBubbleCount(), before);
}

// The play candidate's starters: one that starts something takes 5000 off
// TEDIOUS and leaves the best at 0.99; one that finds nothing known leaves
// both as they were.
TEST_F(PlayTest, ThePlayCandidateStartsWhatTheCreatureKnows) {
    EnterWith({{2, -1, {0, 0, 0}, 0}});
    Task* c = Creatures().at(0);
    AL_SetSongFlag(c, 0);
    int sang = 0, unchanged = 0;
    for (int i = 0; i < 200; ++i) {
        AL_SetBehavior(c, AL_BehaviorThink);
        if (Task* m = AL_GetMopiWork(c)->marker) FreeTask(m);
        Frame();
        AL_SetEmotion(c, kNeedTedious, 9000);
        float best = MopiTune.selectionFloor;
        MopiCandidates[12].score(c, &best);
        if (AL_GetCurrentBehavior(c) == MopiSongs[0]) {
            ++sang;
            EXPECT_FLOAT_EQ(best, 0.99f);
            EXPECT_EQ(AL_GetEmotion(c, kNeedTedious), 4000);
        } else {
            ++unchanged;
            EXPECT_FLOAT_EQ(best, MopiTune.selectionFloor);
            EXPECT_EQ(AL_GetEmotion(c, kNeedTedious), 9000);
        }
    }
    // Singing is one starter in ten (r < 0.4, then a quarter).
    EXPECT_GT(sang, 5);
    EXPECT_LT(sang, 50);
    EXPECT_GT(unchanged, 100);
}

// What a creature plays or draws with is in its hands: horn 6 and toy 1's
// toy are drawn with it, growing in as the play starts, and gone within
// ten frames of its turning to something else; the drawing puts the brush
// on its left hand, then the palette on its right. (The hands' parts are
// drawn in the body's own walk, which waits for the body's pictures that
// no test loads.)
TEST_F(PlayTest, PropsAreInTheCreaturesHandsWhileItPlaysWithThem) {
    EnterWith({{2, -1, {0, 0, 0}, 0}});
    Task* c = Creatures().at(0);
    for (int n = 0; n < 10; ++n) Frame();
    // Every frame draws into the recorder; each look draws the creature
    // once more, alone.
    test_support::ColourRecorder r;
    auto drawn = [c, &r](MopiProp prop) {
        r.dev.clearCalls();
        AL_DrawMopi(c);
        return r.drew(kMopiPropColours[prop]);
    };
    struct Case {
        const char* what;
        bool (*start)(Task*);
        MopiProp prop;
    };
    const Case held[] = {
        {"horn 6", [](Task* t) { AL_SetInstrumentFlag(t, 6); return AL_StartInstrument(t) == 1; }, kPropInstrument},
        {"toy 1", [](Task* t) { AL_SetToyFlag(t, 1); return AL_StartToySkill(t) == 1; }, kPropToy},
    };
    for (const Case& k : held) {
        SCOPED_TRACE(k.what);
        AL_SetBehavior(c, AL_BehaviorThink);
        for (int n = 0; n < 12; ++n) Frame();
        EXPECT_FALSE(drawn(k.prop));
        ASSERT_TRUE(k.start(c));
        int frames = 0;
        while (!drawn(k.prop) && frames < 5) Frame(), ++frames;
        EXPECT_TRUE(drawn(k.prop));
        AL_SetBehavior(c, AL_BehaviorThink);
        for (int n = 0; n < 11; ++n) Frame();
        EXPECT_FALSE(drawn(k.prop));
    }
    // The drawing: the brush first, the palette once its first motion ends.
    AL_SetArtFlag(c, 1);
    int tries = 0;
    while (!(AL_ChoosePlayBehavior(c) != 0 && AL_GetCurrentBehavior(c) == AL_BehaviorDrawPicture) && tries < 100) ++tries;
    ASSERT_EQ(AL_GetCurrentBehavior(c), AL_BehaviorDrawPicture);
    const MopiBodyNode* hands[2] = {&AL_GetMopiWork(c)->body->nodes[kNodeHandL], &AL_GetMopiWork(c)->body->nodes[kNodeHandR]};
    Frame();
    EXPECT_EQ(hands[0]->attached, AL_GetMopiPropModel(kPropBrush));
    EXPECT_EQ(hands[1]->attached, nullptr);
    int frames = 0;
    while (hands[1]->attached == nullptr && frames < 400) Frame(), ++frames;
    EXPECT_EQ(hands[1]->attached, AL_GetMopiPropModel(kPropPalette));
    EXPECT_FLOAT_EQ(hands[0]->attachedScale, 1.0f);
    // Turned to something else, both shrink away within ten frames.
    AL_SetBehavior(c, AL_BehaviorThink);
    for (int n = 0; n < 11; ++n) Frame();
    EXPECT_EQ(hands[0]->attached, nullptr);
    EXPECT_EQ(hands[1]->attached, nullptr);
}

} // namespace
