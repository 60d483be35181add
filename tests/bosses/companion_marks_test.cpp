// The robot companion's alert ("!") and search ("?") marks, its pack loaded
// as its level loads it: each mark lands on the screen over the robot's head,
// wherever the robot stands.
#include <gtest/gtest.h>

#include <vector>

#include "bosses/machines/stompax/stompax.h"
#include "bosses/robots/companion/companion.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "player/camera/camera.h"
#include "player_fixture.h"
#include "support/late_queue_view.h"
#include "support/pack_folder.h"

namespace {

class CompanionMarks : public ::testing::Test {
protected:
    // The spawn succeeds only for Ryn with a player in slot 0, so both are set up here; without
    // either, SpawnGraxrob makes no robot.
    void SetUp() override {
        StartBossTest(Level::Stompax, 0, Character::Ryn);
        BindStompaxStageData();
        BindGraxrobData();
        GraxrobHandle = nullptr;
        InitLateDraw();
        AddTestPlayer({0.0f, 0.0f, 0.0f});
        CameraView = &view;
    }
    void TearDown() override {
        ResetLateDraw();
        EndBossTest();
        // The texture list is global and would otherwise stay loaded after this test.
        ReleaseTexlistSafe(&GraxrobTexlist);
        GraxrobHandle = nullptr;
        // CameraView points at the fixture's own view member, which dies with the fixture.
        CameraView = nullptr;
    }
    PackFolder packs;
    late_view::SavedCamera camera;
    TaskWork view{};
};

TEST_F(CompanionMarks, BothMarksAreDrawnOverTheRobotsHeadWhereverItStands) {
    packs.WritePack("GRAXROB", 23);
    LoadGraxrobTextures();
    ASSERT_EQ(IsTexlistNotLoaded(&GraxrobTexlist), 0);
    // The player stays at the origin; the farthest place, (-160, 0, -90), is about 184 from her,
    // well inside the 400 at which the robot is deleted.
    for (const Vec3 at : {Vec3{120.0f, 10.0f, -40.0f}, Vec3{-90.0f, 30.0f, 60.0f}, Vec3{10.0f, -20.0f, -150.0f},
                          Vec3{-160.0f, 0.0f, -90.0f}}) {
        SCOPED_TRACE(at.x);
        late_view::LookFrom({0.0f, 80.0f, 260.0f}, {0.0f, 0.0f, 0.0f});
        const GraxrobSpawnRecord r{1, at, {}};
        ASSERT_EQ(SpawnGraxrob(&r), 1);
        ASSERT_NE(GraxrobHandle, nullptr);
        Task* robot = GraxrobHandle;
        // The expected point is 15 above the robot's position: at the first place, y 10 gives 25.
        const Vec3 head{robot->work->position.x, robot->work->position.y + 15.0f, robot->work->position.z};
        Task* alert = CreateAlertMark(robot);
        Task* sight = CreateSightMark(head);
        ASSERT_NE(alert, nullptr);
        ASSERT_NE(sight, nullptr);
        // Emptied so that the two entries counted below come from these marks alone.
        ResetLateDraw();
        // Zero makes this a drawn pass. Running only the two marks by hand keeps the robot where
        // head was measured.
        LogicPassesLeft = 0;
        alert->exec(alert);
        sight->exec(sight);
        const std::vector<const LateDrawEntry*> marks = late_view::Queued(kLateWorldSprite);
        // Without this count, an empty queue would skip the loop below and pass.
        ASSERT_EQ(marks.size(), 2u);
        const late_view::Pixel want = late_view::WorldPixel(head);
        ASSERT_TRUE(want.ahead);
        for (const LateDrawEntry* e : marks) {
            const late_view::Pixel got = late_view::SpritePixel(e);
            ASSERT_TRUE(got.ahead);
            EXPECT_LE(late_view::PixelDistance(got, want), 1.0f)
                << "mark at (" << got.x << ", " << got.y << "), head at (" << want.x << ", " << want.y << ")";
        }
        // Both marks go before the pass below runs the tasks, so none is left for the next place.
        FreeTask(alert);
        FreeTask(sight);
        LogicPassesLeft = 1;
        RunBossPass();
    }
}

} // namespace
