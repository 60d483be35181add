// The confetti pool and the paper streamers on their own: bursts, the pool
// limit, the pieces' rise and fall, removal by swap, and the streamer's life.
#include <gtest/gtest.h>

#include <set>

#include "core/task.h"
#include "garden/objects/race_effects.h"
#include "garden_fixture.h"

namespace {

class ConfettiTest : public GardenTest {
protected:
    void SetUp() override {
        GardenTest::SetUp();
        AL_CreateConfettiPool();
        ASSERT_NE(Confetti, nullptr);
    }
    static ConfettiPiece& Live(int slot) { return Confetti->pieces[Confetti->liveIndices[slot]]; }
};

// A burst adds exactly its count; a second pool request keeps the first.
TEST_F(ConfettiTest, ABurstAddsItsCountAndThePoolIsMadeOnce) {
    ConfettiPool* pool = Confetti;
    Task* task = ConfettiTask;
    const struct {
        int32_t count;
        int16_t live;
    } rows[] = {{15, 15}, {1, 16}, {0, 16}, {-3, 16}, {7, 23}};
    for (const auto& row : rows) {
        AL_ConfettiBurst({0, 100, 0}, {0, 1, 0}, row.count);
        EXPECT_EQ(Confetti->liveCount, row.live) << row.count;
    }
    AL_CreateConfettiPool();
    EXPECT_EQ(Confetti, pool);
    EXPECT_EQ(ConfettiTask, task);
    EXPECT_EQ(Confetti->liveCount, 23);
}

// The pool holds 1024 pieces, each its own; bursts into a full pool add
// nothing until pieces come down.
TEST_F(ConfettiTest, AFullPoolTakesNothingUntilPiecesLand) {
    for (int i = 0; i < 69; ++i) AL_ConfettiBurst({0, 100, 0}, {0, 1, 0}, 15);
    ASSERT_EQ(Confetti->liveCount, kConfettiCapacity);
    std::set<int16_t> indices(Confetti->liveIndices, Confetti->liveIndices + kConfettiCapacity);
    EXPECT_EQ(indices.size(), static_cast<size_t>(kConfettiCapacity));
    AL_ConfettiBurst({0, 100, 0}, {0, 1, 0}, 15);
    AL_AddConfetti({0, 100, 0}, {0, 1, 0});
    EXPECT_EQ(Confetti->liveCount, kConfettiCapacity);
    // One piece just above the ground, thrown down: it starts, drops below
    // 4.0 and turns to falling, and is gone on its third frame; a new piece
    // takes its place.
    Live(5).position = {0.0f, 4.1f, 0.0f};
    Live(5).velocity = {0.0f, -0.5f, 0.0f};
    RunAllTasks();
    RunAllTasks();
    EXPECT_EQ(Confetti->liveCount, kConfettiCapacity);
    RunAllTasks();
    EXPECT_EQ(Confetti->liveCount, kConfettiCapacity - 1);
    AL_AddConfetti({0, 100, 0}, {0, 1, 0});
    EXPECT_EQ(Confetti->liveCount, kConfettiCapacity);
}

// A piece rises while its y speed is above zero and then falls, never
// faster than 0.2 a frame once falling; one launched downward falls from
// its second frame. A falling piece at 4.0 or lower is removed: the last
// live piece takes its slot and its index serves the next piece.
TEST_F(ConfettiTest, PiecesRiseFallAndAreSwappedOutWhenTheyLand) {
    AL_AddConfetti({0, 50, 0}, {0, -1, 0});
    AL_AddConfetti({0, 4.2f, 0}, {0, -0.3f, 0});
    AL_AddConfetti({0, 50, 0}, {0, 0.5f, 0});
    const int16_t down = Confetti->liveIndices[0];
    const int16_t landing = Confetti->liveIndices[1];
    const int16_t up = Confetti->liveIndices[2];
    const ConfettiPiece& d = Confetti->pieces[down];
    const ConfettiPiece& u = Confetti->pieces[up];
    RunAllTasks();
    for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(Live(slot).state, 1) << slot;
    EXPECT_FLOAT_EQ(d.position.y, 50.0f);  // the first frame only starts it
    RunAllTasks();
    EXPECT_EQ(d.state, 2);
    EXPECT_FLOAT_EQ(d.position.y, 50.0f - 1.005f);
    EXPECT_FLOAT_EQ(d.velocity.y, -1.005f * 0.97f);
    EXPECT_EQ(u.state, 1);
    EXPECT_FLOAT_EQ(u.position.y, 50.0f + 0.495f);
    EXPECT_FLOAT_EQ(u.velocity.y, 0.495f * 0.97f);
    EXPECT_EQ(Confetti->liveCount, 3);  // the landing one is below 4.0 but was still rising
    RunAllTasks();
    EXPECT_FLOAT_EQ(d.velocity.y, -0.2f);  // held at the fastest fall
    ASSERT_EQ(Confetti->liveCount, 2);
    EXPECT_EQ(Confetti->liveIndices[0], down);
    EXPECT_EQ(Confetti->liveIndices[1], up);
    AL_AddConfetti({0, 50, 0}, {0, 1, 0});
    EXPECT_EQ(Confetti->liveIndices[2], landing);
    int frames = 0;
    while (u.state == 1 && frames++ < 200) RunAllTasks();
    EXPECT_LE(u.velocity.y, 0.0f);
    EXPECT_GT(frames, 40);
}

class StreamerTest : public GardenTest {};

// A streamer launched where head and tail are below 10.0 ends on its first
// frame; one launched high flies, its first link on the head and its last
// held at the launch point for 20 frames, in one of the four colours.
TEST_F(StreamerTest, AStreamerLowAtLaunchEndsAtOnceAndAHighOneFlies) {
    Task* low = AL_LaunchStreamer({0, 9.5f, 0}, {0, 1, 0});
    Task* high = AL_LaunchStreamer({10, 40, 20}, {1, 1.5f, 0});
    ASSERT_NE(low, nullptr);
    ASSERT_NE(high, nullptr);
    RunAllTasks();
    EXPECT_EQ(low->exec, DestroyTask);  // marked on its first frame
    ASSERT_EQ(high->exec, AL_StreamerExec);
    const Streamer* s = AL_StreamerOf(high);
    const std::set<uint32_t> colours = {0xFFC02020, 0xFF20C020, 0xFF2020C0, 0xFFC0C020};
    EXPECT_TRUE(colours.count(AL_StreamerColour(s->colour)));
    for (int i = 1; i < 20; ++i) RunAllTasks();
    EXPECT_EQ(s->frame, 20);
    EXPECT_FLOAT_EQ(s->links[0].position.x, s->headPosition.x);
    EXPECT_FLOAT_EQ(s->links[0].position.y, s->headPosition.y);
    EXPECT_FLOAT_EQ(s->links[kStreamerLinks - 1].position.y, 40.0f);
    EXPECT_GT(s->headPosition.x, 10.0f + 10.0f);  // flown along its direction
    RunAllTasks();
    EXPECT_NE(s->links[kStreamerLinks - 1].position.y, 40.0f);  // let go after 20
    // Its side vector lies across the direction it was launched along (x).
    EXPECT_NEAR(s->links[3].side.x, 0.3f, 1e-5f);
    EXPECT_NEAR(s->links[3].side.z, 0.0f, 1e-5f);
    int frames = 21;
    while (IsTaskLive(high) && high->exec == AL_StreamerExec && frames++ < 1100) RunAllTasks();
    EXPECT_EQ(high->exec, DestroyTask);
    EXPECT_LE(frames, 1000);
}

} // namespace
