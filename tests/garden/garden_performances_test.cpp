// Songs, dances and instruments: the starters choose what a creature knows
// and place a marker 8 ahead of it; the others sense the marker through
// their collision and join in or sit down to listen; a marker that runs
// out ends the listening with motion 576; a marker replaced by a newer one
// leaves the owner's pointer to the newer one.
#include <cmath>

#include "creature_fixture.h"
#include "garden/creature/emotions.h"
#include "garden/creature/knowledge.h"
#include "garden/creature/markers.h"
#include "garden/creature/needs.h"
#include "garden/creature/eating.h"
#include "garden/creature/performances.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"

namespace {

// A game frame with its collision pass, as the main loop runs it.
class PerformancesTest : public CreatureTest {
protected:
    void SetUp() override {
        CreatureTest::SetUp();
        ResetCollisionLists();
    }
public:
    static void Frame() {
        RunAllTasks();
        ClearNearbyTargetLists();
        RunCollisionChecks();
        UpdateGroundCollisionCache();
    }
};

float MarkerRadius(Task* marker) { return marker->work->collision->entries[0].a; }
uint8_t MarkerClass(Task* marker) { return marker->work->collision->entries[0].classByte; }

// Runs frames until the routine is no longer the creature's, at most `most`.
int FramesWhile(Task* c, MopiBehavior routine, int most) {
    int n = 0;
    while (AL_GetCurrentBehavior(c) == routine && n < most) {
        PerformancesTest::Frame();
        ++n;
    }
    return n;
}

TEST_F(PerformancesTest, SingingChoosesTheLevelByTheCountOfSongsAndTheNoiseByAlignment) {
    EnterWith({{2, -1, {0, 0, 0}, 0}});
    Task* c = Creatures().at(0);
    MopiRecord* r = AL_GetMopiRecord(c);
    struct Case {
        uint8_t songs;
        uint32_t actions;
        float alignment;
        MopiBehavior routine;
        uint8_t classByte;
        int32_t lifeFrom, lifeTo;
    };
    // Songs 1, 3 and 4 known: three songs, the level-3 song.
    for (const Case& k : {Case{0x0D, 0, 0.0f, MopiSongs[2], 167, 1500, 3300},
                          Case{0x1F, 0, 0.0f, MopiSongs[4], 167, 1500, 3300},
                          Case{0x00, 1u << 10, -1.0f, AL_BehaviorPlayB, 168, 1800, 3600},
                          Case{0x00, 1u << 10, 0.0f, AL_BehaviorPlayA, 167, 1200, 2400}}) {
        AL_SetBehavior(c, AL_BehaviorThink);
        r->knowledge.songs = k.songs;
        r->oldAnimalFlags = k.actions;
        r->bodyValues[2] = k.alignment;
        c->work->rotation.y = 0x3000;
        ASSERT_EQ(AL_StartSinging(c), 1) << int(k.songs);
        EXPECT_EQ(AL_GetCurrentBehavior(c), k.routine) << int(k.songs);
        Task* marker = AL_GetMopiWork(c)->marker;
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(MarkerClass(marker), k.classByte);
        EXPECT_FLOAT_EQ(MarkerRadius(marker), 20.0f);
        EXPECT_GE(AL_GetMarkerLife(marker), k.lifeFrom);
        EXPECT_LE(AL_GetMarkerLife(marker), k.lifeTo);
        // 8 ahead along the creature's heading.
        const Vec3 d{marker->work->position.x - c->work->position.x, 0, marker->work->position.z - c->work->position.z};
        EXPECT_NEAR(d.x, 8.0f * std::sin(0x3000 * 6.2831853f / 65536.0f), 0.05f);
        EXPECT_NEAR(d.z, 8.0f * std::cos(0x3000 * 6.2831853f / 65536.0f), 0.05f);
        FreeTask(marker);
        Frame();
        EXPECT_EQ(AL_GetMopiWork(c)->marker, nullptr) << "the marker's end clears its owner's pointer";
    }
    // Nothing known: nothing starts and no marker is placed.
    AL_SetBehavior(c, AL_BehaviorThink);
    r->knowledge.songs = 0;
    r->oldAnimalFlags = 0;
    EXPECT_EQ(AL_StartSinging(c), 0);
    EXPECT_EQ(AL_StartDancing(c), 0);
    EXPECT_EQ(AL_StartInstrument(c), 0);
    EXPECT_EQ(AL_GetMopiWork(c)->marker, nullptr);
}

// Songs have levels 1-5: a song asked for at any other level has no sounds
// to choose among, so it sings nothing and ends on its first frame, where a
// song of a level starts its pose and goes on.
TEST_F(PerformancesTest, ASongOutsideLevelsOneToFiveSingsNothingAndEnds) {
    EnterWith({{2, -1, {0, 0, 0}, 0}});
    Task* c = Creatures().at(0);
    for (int32_t level = -1; level <= kSongLevels + 1; ++level) {
        AL_SetBehavior(c, AL_BehaviorThink);
        const bool sung = level >= 1 && level <= kSongLevels;
        EXPECT_EQ(AL_BehaviorSong(c, level), sung ? kBehaviorContinue : kBehaviorFinished) << level;
    }
}

TEST_F(PerformancesTest, AnOlderMarkerEndingLeavesTheNewerOneWithItsOwner) {
    EnterWith({{2, -1, {0, 0, 0}, 0}});
    Task* c = Creatures().at(0);
    Task* older = AL_CreateChildMarker(c, kMarkerSeat, c->work->position, 3.5f, 10);
    Task* newer = AL_CreateChildMarker(c, kMarkerSeat, c->work->position, 3.5f, 200);
    ASSERT_NE(older, nullptr);
    ASSERT_EQ(AL_GetMopiWork(c)->marker, newer);
    for (int i = 0; i < 20; ++i) Frame();
    // The older one ran out after 10 frames; the newer lives on as the marker.
    EXPECT_EQ(AL_GetMopiWork(c)->marker, newer);
    EXPECT_GT(AL_GetMarkerLife(newer), 150);
}

// A performer's marker reaches a second creature through the collision
// pass: one that knows the dance joins in, one that does not sits down to
// watch.
TEST_F(PerformancesTest, ACreatureTouchingADanceMarkerJoinsTheDanceItKnowsElseSitsToWatch) {
    EnterWith({{2, -1, {0, 0, 0}, 0}, {2, -1, {0, 0, 0}, 0}});
    Task* dancer = Creatures().at(0);
    Task* other = Creatures().at(1);
    AL_SetDanceFlag(dancer, 2);
    for (const bool knows : {true, false}) {
        if (knows) AL_SetDanceFlag(other, 2);
        else AL_ClearDanceFlag(other, 2);
        other->work->position = dancer->work->position;
        other->work->position.x += 6.0f;
        ASSERT_EQ(AL_StartDancing(dancer), 1);
        ASSERT_EQ(AL_GetCurrentBehavior(dancer), MopiDances[2]);
        Frame();
        Frame();
        ASSERT_NE(AL_GetHitTask(other, 1, kMarkerDance), nullptr) << "the marker is sensed through entry 1";
        AL_SetEmotion(other, kNeedTedious, 9000);
        AL_SetEmotion(other, kNeedLonely, 8000);
        AL_SetEmotion(dancer, kNeedLonely, 8000);
        float best = MopiTune.selectionFloor;
        MopiCandidates[6].score(other, &best);
        EXPECT_FLOAT_EQ(best, 0.99f);
        EXPECT_EQ(AL_GetEmotion(other, kNeedTedious), knows ? 5000 : 9000);
        EXPECT_EQ(AL_GetEmotion(other, kNeedLonely), knows ? 4000 : 8000);
        EXPECT_EQ(AL_GetEmotion(dancer, kNeedLonely), knows ? 5000 : 8000);
        AL_SetEmotion(other, kNeedTedious, 9000);
        AL_SelectBehavior(other);
        const MopiWork* w = AL_GetMopiWork(other);
        EXPECT_EQ(w->routines[0], AL_BehaviorTurnToTarget);
        if (knows) {
            EXPECT_EQ(w->routines[1], MopiDances[2]);
        } else {
            EXPECT_EQ(w->routines[1], AL_BehaviorSitDown);
            EXPECT_TRUE(w->routines[2] == AL_BehaviorDanceWatcherA || w->routines[2] == AL_BehaviorDanceWatcherB);
        }
        FreeTask(AL_GetMopiWork(dancer)->marker);
        AL_SetBehavior(dancer, AL_BehaviorThink);
        Frame();
    }
}

// The dancer dances inside its own marker until its life runs out; the
// listener then turns to motion 576 and ends 180..300 frames later.
TEST_F(PerformancesTest, APerformanceEndsWithItsMarkerAndTheListenerEndsWith576) {
    EnterWith({{2, -1, {0, 0, 0}, 0}, {2, -1, {0, 0, 0}, 0}});
    Task* singer = Creatures().at(0);
    Task* listener = Creatures().at(1);
    AL_SetSongFlag(singer, 0);
    ASSERT_EQ(AL_StartSinging(singer), 1);
    Task* marker = AL_GetMopiWork(singer)->marker;
    const int life = AL_GetMarkerLife(marker);
    // It stands beside the singer, well inside the song's sphere.
    listener->work->position = singer->work->position;
    listener->work->position.x += 3.0f;
    Frame();
    Frame();
    // Bored, it turns to the song, sits down and listens.
    AL_SetEmotion(listener, kNeedTedious, 9000);
    AL_SelectBehavior(listener);
    ASSERT_EQ(AL_GetMopiWork(listener)->routines[2], AL_BehaviorSongListener);
    int waited = 0;
    while (AL_GetCurrentBehavior(listener) != AL_BehaviorSongListener && waited < 600) {
        Frame();
        ++waited;
    }
    ASSERT_EQ(AL_GetCurrentBehavior(listener), AL_BehaviorSongListener);
    const int sung = 2 + waited + FramesWhile(singer, MopiSongs[0], 4000);
    EXPECT_GE(sung, life - 2);
    EXPECT_LE(sung, life + 4);
    EXPECT_EQ(AL_GetMopiWork(singer)->marker, nullptr);
    // The listener turns to 576 (shown once its blend is through) and ends
    // 180..300 frames after the song.
    int after = 0;
    bool shown576 = false;
    while (AL_GetCurrentBehavior(listener) == AL_BehaviorSongListener && after < 400) {
        Frame();
        ++after;
        shown576 = shown576 || AL_GetMotionNum(listener) == 576;
    }
    EXPECT_TRUE(shown576);
    EXPECT_GE(after, 180);
    EXPECT_LE(after, 302);
}

} // namespace
