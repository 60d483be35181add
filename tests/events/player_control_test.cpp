// The actor control record: its motion queue with blending, its path queue,
// the face letters, and the event actor that runs both queues.
#include <cstring>
#include <vector>

#include "event_fixture.h"
#include "platform/kv/model.h"
#include "player/collision/collision_info.h"

namespace {

using evtest::EventTest;

class PlayerControlTest : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        actor = CreateEventActorTask();
        ASSERT_NE(actor, nullptr);
        tw = actor->work;
        c = tw->control;
        ASSERT_NE(c, nullptr);
    }
    Task* actor = nullptr;
    TaskWork* tw = nullptr;
    PlayerControlWork* c = nullptr;
    Motion walk{nullptr, 10, 0, 0};
    Motion run{nullptr, 20, 0, 0};
};

TEST_F(PlayerControlTest, ANewRecordSnapsToTheGroundAndTakesItsAngles) {
    EXPECT_EQ(c->flags, kControlSnapToGround | kControlGroundAngles);
    ASSERT_NE(tw->collision, nullptr);
    EXPECT_EQ(tw->collision->kind, 4);
    EXPECT_EQ(tw->collision->entries[0].a, 0.0f);
}

TEST_F(PlayerControlTest, ABlendOfBFramesDrawsBPlusOneWeightsEndingAtOne) {
    for (uint8_t b : {uint8_t{1}, uint8_t{4}, uint8_t{8}}) {
        SCOPED_TRACE(static_cast<int>(b));
        FreeControlMotionQueue(tw);
        QueueControlObjectMotion(tw, nullptr, &walk, nullptr, 1.0f, 0, 0);
        QueueControlObjectMotion(tw, nullptr, &run, nullptr, 1.0f, 0, b);
        // The one-shot walk plays to its last frame and hands over.
        for (int i = 0; i < 9; ++i) PlayControlMotionDefault(tw);
        ASSERT_EQ(c->motionQueue->motion, &run);
        ASSERT_NE(c->previousMotion, nullptr);
        std::vector<float> weights;
        while (c->previousMotion) {
            weights.push_back((c->motionFrame + 1.0f) / (b + 1.0f)); // the weight this draw uses
            PlayControlMotionDefault(tw);
            ASSERT_LE(weights.size(), 20u);
        }
        ASSERT_EQ(weights.size(), b + 1u);
        for (size_t k = 0; k < weights.size(); ++k) EXPECT_FLOAT_EQ(weights[k], (k + 1.0f) / (b + 1.0f));
        EXPECT_EQ(c->motionFrame, 0.0f); // the new motion starts at frame 0
        PlayControlMotionDefault(tw);
        EXPECT_EQ(c->motionFrame, 1.0f);
    }
}

TEST_F(PlayerControlTest, LoopingAndOneShotEntriesHandOver) {
    // A looping last entry repeats for ever.
    QueueControlObjectMotion(tw, nullptr, &walk, nullptr, 3.0f, kControlMotionLoop, 0);
    for (int i = 0; i < 40; ++i) PlayControlMotionDefault(tw);
    ASSERT_NE(c->motionQueue, nullptr);
    EXPECT_FLOAT_EQ(c->motionFrame, 0.0f); // 120 frames of a 10-frame loop
    // A looping entry followed by another plays to its end once, then hands over.
    QueueControlObjectMotion(tw, nullptr, &run, nullptr, 1.0f, 0, 0);
    int drawn = 0;
    while (c->motionQueue && c->motionQueue->motion == &walk) {
        PlayControlMotionDefault(tw);
        ASSERT_LT(++drawn, 10);
    }
    EXPECT_EQ(drawn, 4); // frames 0, 3, 6, 9
    // The one-shot last entry ends at its frame count - 1 and empties the queue.
    for (int i = 0; i < 19; ++i) PlayControlMotionDefault(tw);
    EXPECT_EQ(c->motionQueue, nullptr);
}

TEST_F(PlayerControlTest, NoMotionStepInAPassThatDoesNotDraw) {
    QueueControlObjectMotion(tw, nullptr, &walk, nullptr, 1.0f, 0, 0);
    LogicPassesLeft = 1;
    PlayControlMotionDefault(tw);
    EXPECT_EQ(c->motionFrame, 0.0f);
    LogicPassesLeft = 0;
    LogicPassCount = 2; // a drawn frame standing for two passes
    PlayControlMotionDefault(tw);
    EXPECT_EQ(c->motionFrame, 2.0f);
}

TEST_F(PlayerControlTest, RelativePathsChainFromWhereTheLastEnded) {
    static const ActorPathPoint kPoints[] = {
        {0, 0, 0, 0, 0.0f, 0.0f, 0.0f}, {0, 0, 0, 0, 10.0f, 0.0f, 0.0f}, {0, 0, 0, 0, 20.0f, 0.0f, 0.0f}};
    static const ActorPath kPath = {3, kPoints};
    c->flags = 0;
    tw->position = {5.0f, 1.0f, 0.0f};
    QueueControlPath(tw, &kPath, 1.0f, kControlPathRelative);
    QueueControlPath(tw, &kPath, 1.0f, kControlPathRelative);
    std::vector<float> xs;
    while (c->pathQueue) {
        FollowControlPath(tw);
        xs.push_back(tw->position.x);
        ASSERT_LT(xs.size(), 10u);
    }
    // Each path stops as its position reaches count - 1: points 0 and 1.
    EXPECT_EQ(xs, (std::vector<float>{5.0f, 15.0f, 15.0f, 25.0f}));
    EXPECT_EQ(tw->position.y, 1.0f);
    // A path that is not relative is walked where it lies.
    QueueControlPath(tw, &kPath, 0.5f, 0);
    FollowControlPath(tw);
    FollowControlPath(tw);
    EXPECT_FLOAT_EQ(tw->position.x, 5.0f);
}

TEST_F(PlayerControlTest, PathHeadingsAreStoredAs32768MinusY) {
    // 64 x 256 = 16384: a quarter turn about y, nothing about x and z.
    static const ActorPathPoint kPoints[] = {{0, 64, 0, 0, 0.0f, 0.0f, 0.0f}, {0, 64, 0, 0, 1.0f, 0.0f, 0.0f}};
    static const ActorPath kPath = {2, kPoints};
    c->flags = 0;
    QueueControlPath(tw, &kPath, 0.25f, 0);
    FollowControlPath(tw);
    EXPECT_NEAR(static_cast<int16_t>(tw->rotation.y), static_cast<int16_t>(32768 - 16384), 2);
    EXPECT_NEAR(static_cast<int16_t>(tw->rotation.x), 0, 2);
    EXPECT_NEAR(static_cast<int16_t>(tw->rotation.z), 0, 2);
}

TEST_F(PlayerControlTest, FaceLettersMapToLists) {
    struct Row {
        const char* letters;
        std::vector<int32_t> indices;
    };
    const Row rows[] = {
        {"AZae", {0, 25, 26, 30}}, {"0", {-1}}, {"?x", {0, 49}}, {"", {}},
    };
    for (const Row& r : rows) {
        StartControlCommandList(tw, r.letters);
        std::vector<int32_t> got;
        for (size_t i = 0; i < r.indices.size(); ++i) got.push_back(NextFaceLetter(tw));
        EXPECT_EQ(got, r.indices) << r.letters;
        EXPECT_EQ(NextFaceLetter(tw), 0) << "past the end";
        EXPECT_EQ(c->faceLetters, nullptr);
        ClearControlCommandList(tw);
    }
}

TEST_F(PlayerControlTest, FaceShapesChangeOnePairLate) {
    // 'V' is (16, 3): its shape shows once its 16 frames have run, and the
    // '0' after it then stops the sequence with that shape kept.
    StartControlCommandList(tw, "V0");
    std::vector<uint8_t> shapes;
    for (int i = 0; i < 20; ++i) {
        UpdateControlCommandList(tw);
        shapes.push_back(c->faceCommand);
    }
    EXPECT_EQ(shapes[15], 0);
    EXPECT_EQ(shapes[16], 3);
    EXPECT_EQ(c->faceDuration, 0);
    EXPECT_EQ(shapes[19], 3);
    // Letters that are not letters, and a used-up string, idle on lists A and B.
    StartControlCommandList(tw, "?");
    for (int i = 0; i < 200; ++i) {
        UpdateControlCommandList(tw);
        ASSERT_NE(c->faceDuration, 0);
        ASSERT_LE(c->nextFaceCommand, 3);
    }
}

TEST_F(PlayerControlTest, TheActorRunsItsPathAndDropsItsQueuesWithTheTask) {
    static const ActorPathPoint kPoints[] = {{0, 0, 0, 0, 0.0f, 0.0f, 0.0f}, {0, 0, 0, 0, 4.0f, 0.0f, 0.0f}};
    static const ActorPath kPath = {2, kPoints};
    c->flags = 0;
    const uint32_t before = LargestFreeBlock();
    QueueControlPath(tw, &kPath, 0.25f, kControlPathLoop);
    QueueControlObjectMotion(tw, nullptr, &walk, nullptr, 1.0f, kControlMotionLoop, 0);
    Passes(3);
    EXPECT_FLOAT_EQ(tw->position.x, 2.0f);
    EXPECT_FLOAT_EQ(c->motionFrame, 3.0f);
    FreeTask(actor);
    Pass();
    EXPECT_EQ(IsTaskLive(actor), 0);
    EXPECT_GE(LargestFreeBlock(), before); // the queue entries went with the record
}

// Objects keep a block of their own in the task's control word; when the task
// dies that block goes back to the heap as it is, never walked as queues.
TEST_F(PlayerControlTest, AnotherKindsBlockInTheControlWordIsFreedWithoutWalkingIt) {
    Task* object = CreateTask(kTaskWork, 1, nullptr);
    ASSERT_NE(object, nullptr);
    const uint32_t before = LargestFreeBlock();
    auto* block = static_cast<unsigned char*>(AllocMemory(sizeof(PlayerControlWork)));
    ASSERT_NE(block, nullptr);
    std::memset(block, 0xA5, sizeof(PlayerControlWork)); // queue words that point nowhere
    object->work->extension = block;
    FreeTask(object);
    Pass();
    EXPECT_EQ(IsTaskLive(object), 0);
    EXPECT_GE(LargestFreeBlock(), before);
}

} // namespace
