// The face task: a face sequence blends the morph targets and the default
// face comes back when it ends.
#include <gtest/gtest.h>

#include "core/task.h"
#include "platform/kv/model.h"
#include "player/player_face.h"
#include "player_fixture.h"

namespace {

TEST(PlayerFaceTest, SequenceBlendsTheMorphTargetsThenShowsTheDefaultFace) {
    PlayerWorld world;
    ASSERT_NE(world.Spawn(0, 0, {0, 0, 0}), nullptr);
    Vec3 points[2] = {{0, 0, 0}, {0, 0, 0}};
    Model model{};
    model.points = points;
    model.vertexCount = 2;
    ObjectNode posed{};
    posed.model = &model;
    ObjectNode defaultFace{}, anchor{};
    static const Vec3 pose0[2] = {{0, 0, 0}, {0, 0, 0}};
    static const Vec3 pose1[2] = {{4, 0, 0}, {0, 8, 0}};
    static const Vec3* const targets[2] = {pose0, pose1};
    static const Vec3* const* const morphs[1] = {targets};
    static const FaceSequenceStep sequence[] = {{2, 1}, {0, 0}};
    static const FaceSequenceStep* const table[] = {sequence};
    FaceSequenceTable = table;
    FaceSequenceCount = 1;

    Task* t = CreateTask(kTaskWork | kTaskMotionWork, 3, PlayerHelperTaskExec);
    ASSERT_NE(t, nullptr);
    auto* f = t->motionWork->As<PlayerFaceRecord>();
    f->anchor = &anchor;
    f->defaultFace = &defaultFace;
    f->posedFace = &posed;
    f->morphs = morphs;
    RunAllTasks(); // set-up: registers the record, no sequence yet
    EXPECT_EQ(PlayerWorks[0]->face, f);
    EXPECT_EQ(anchor.sibling, &defaultFace);

    SetPlayerAuxParam(0, 0);
    SetPlayerAuxParam(0, 5); // out of the table: no sequence
    EXPECT_EQ(f->sequence, nullptr);
    SetPlayerAuxParam(0, 0);
    RunAllTasks(); // idle sees the sequence
    RunAllTasks(); // first step, half way
    EXPECT_EQ(anchor.sibling, &posed);
    EXPECT_FLOAT_EQ(points[0].x, 2.0f);
    EXPECT_FLOAT_EQ(points[1].y, 4.0f);
    RunAllTasks(); // the pose reached
    EXPECT_FLOAT_EQ(points[0].x, 4.0f);
    RunAllTasks(); // the sequence ends
    EXPECT_EQ(anchor.sibling, &defaultFace);
    EXPECT_EQ(f->sequence, nullptr);
    FaceSequenceTable = nullptr;
    FaceSequenceCount = 0;
}

} // namespace
