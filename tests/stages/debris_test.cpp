// The pieces a broken object flies apart into: thrown, dragged, bounced,
// clamped to their floor and at rest after their fourth landing.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <set>

#include "core/game_random.h"
#include "core/task.h"
#include "core/work.h"
#include "platform/kv/model.h"
#include "stages/common/debris.h"
#include "tests/objects/object_fixture.h"

namespace {

// The draw callback is a plain function with no state of its own, so the count sits in a global
// that SetUp resets.
int Draws = 0;
void CountDraw(Task*) { ++Draws; }
// These wrappers fix the spin mode and the draw function, giving CreateTask a function that takes
// just the task.
void FlyAsScrap(Task* task) { RunDebrisPiece(task, DebrisSpin::ZOnly, CountDraw); }
void FlyAsPart(Task* task) { RunDebrisPiece(task, DebrisSpin::XZ, CountDraw); }

class DebrisTest : public objtest::ObjectTest {
  protected:
    void SetUp() override {
        ObjectTest::SetUp();
        Draws = 0;
    }
    // A piece as its breaking object makes one: start place, speed and floor.
    Task* Throw(TaskFunc exec, Vec3 at, Vec3 velocity, float floor) {
        // No params are set here; after its first pass a piece is found using DefaultDebrisParams.
        Task* t = CreateTask(kTaskWork | kTaskMotionWork, 3, exec);
        t->work->position = at;
        DebrisPiece* p = DebrisPieceOf(t);
        p->velocity = velocity;
        p->floorHeight = floor;
        return t;
    }
};

TEST_F(DebrisTest, ThrownUpAtFourItRisesAboutAHundredAndRestsStillButDrawnAfterItsFourthLanding) {
    Task* t = Throw(FlyAsPart, {0.0f, 0.0f, 0.0f}, {0.0f, 4.0f, 0.0f}, 0.0f);
    DebrisPieceOf(t)->spinX = 1000;
    DebrisPieceOf(t)->spinZ = -1000;
    float top = 0.0f;
    int pass = 0;
    // The cap of 2000 passes ends the loop for a piece that keeps bouncing, and the resting check
    // below then fails.
    for (; pass < 2000 && !DebrisPieceResting(t->work); ++pass) {
        RunAllTasks();
        top = std::max(top, t->work->position.y);
        ASSERT_GE(t->work->position.y, 0.0f) << "below its floor";
    }
    // 4 / 0.08 passes up: 4 x 50 - 0.08 x 50 x 51 / 2 = 98.
    EXPECT_NEAR(top, 98.0f, 1.0f);
    ASSERT_TRUE(DebrisPieceResting(t->work));
    EXPECT_EQ(DebrisLandingsOf(t->work), kDebrisLandingsToRest);
    const Vec3 lying = t->work->position;
    const Angle rx = t->work->rotation.x, rz = t->work->rotation.z;
    // A piece lies 0.1 above its floor, the same gap that puts a piece with its floor at 30 at
    // 30.1.
    EXPECT_FLOAT_EQ(lying.y, 0.1f);
    // Taking the count here means that the difference covers just the thirty resting passes.
    const int drawn = Draws;
    for (int i = 0; i < 30; ++i)
        RunAllTasks();
    EXPECT_EQ(t->work->position.y, lying.y);
    EXPECT_EQ(t->work->rotation.x, rx);
    EXPECT_EQ(t->work->rotation.z, rz);
    EXPECT_EQ(DebrisPieceOf(t)->spinX, 0);
    EXPECT_EQ(Draws - drawn, 30) << "a resting piece is still drawn every pass";
}

// Falling from 20 at 0.08 more each pass, the piece has dropped 20.24 after 22 passes and lands at
// a speed of -1.76. The next pass turns that into 1.056 and takes off gravity, leaving 0.976.
TEST_F(DebrisTest, EachBounceKeepsSixTenthsOfTheFallAndOfTheSpin) {
    Task* t = Throw(FlyAsPart, {0.0f, 20.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.0f);
    DebrisPieceOf(t)->spinX = 1000;
    DebrisPieceOf(t)->spinZ = -999;
    for (int i = 0; i < 100 && (t->work->flags & kDebrisLandedFlag) == 0; ++i)
        RunAllTasks();
    ASSERT_NE(t->work->flags & kDebrisLandedFlag, 0);
    // The landing pass sets the flag but leaves the falling speed in place, so it can still be
    // read here.
    const float fall = DebrisPieceOf(t)->velocity.y;
    ASSERT_LT(fall, -1.0f);
    RunAllTasks(); // the pass after the landing bounces, then falls 0.08
    EXPECT_NEAR(DebrisPieceOf(t)->velocity.y, -0.6f * fall - kDebrisGravity, 1e-4f);
    EXPECT_EQ(DebrisPieceOf(t)->spinX, 600);
    // Six tenths of -999 is -599.4, which becomes -599; rounding down would give -600.
    EXPECT_EQ(DebrisPieceOf(t)->spinZ, -599) << "truncated toward zero";
    EXPECT_EQ(DebrisLandingsOf(t->work), 1);
}

// One pass keeps 98 hundredths of the horizontal speed, so 10 becomes 9.8 and -5 becomes -4.9.
TEST_F(DebrisTest, DragSlowsOnlyTheHorizontalSpeedAndASmallScrapSpinsOnlyAboutZ) {
    Task* t = Throw(FlyAsScrap, {0.0f, 50.0f, 0.0f}, {10.0f, 1.0f, -5.0f}, 0.0f);
    DebrisPieceOf(t)->spinX = 700;
    DebrisPieceOf(t)->spinZ = 300;
    RunAllTasks();
    const DebrisPiece* p = DebrisPieceOf(t);
    EXPECT_EQ(p->params, &DefaultDebrisParams);
    EXPECT_FLOAT_EQ(p->velocity.x, 9.8f);
    EXPECT_FLOAT_EQ(p->velocity.z, -4.9f);
    EXPECT_FLOAT_EQ(p->velocity.y, 1.0f - kDebrisGravity);
    EXPECT_FLOAT_EQ(t->work->position.x, 9.8f);
    // The speed changes before the piece moves: 1 less 0.08 is 0.92, and that new speed carries it
    // from 50 to 50.92.
    EXPECT_FLOAT_EQ(t->work->position.y, 50.92f);
    // The spin of 700 about x is set on purpose, to show that ZOnly leaves that rotation alone.
    EXPECT_EQ(t->work->rotation.x, 0);
    EXPECT_EQ(t->work->rotation.z, 300);
}

TEST_F(DebrisTest, APieceBelowItsFloorIsLiftedOnItsFirstPassAndCountsALanding) {
    Task* t = Throw(FlyAsScrap, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 30.0f);
    RunAllTasks();
    EXPECT_FLOAT_EQ(t->work->position.y, 30.1f);
    EXPECT_NE(t->work->flags & kDebrisLandedFlag, 0);
    // The landing count is read after a second pass, the one that handles the landing flagged by
    // the first.
    RunAllTasks();
    EXPECT_EQ(DebrisLandingsOf(t->work), 1);
}

// Scraps take a random debris model and a colour of the broken object's
// model; a model with nothing to give leaves the scrap without either.
TEST_F(DebrisTest, PickDebrisModelTakesATableModelAndOneOfTheSourcesMaterials) {
    // These models live on the test's stack while the global table points at them, so the table is
    // cleared before the test ends.
    Model debris[kDebrisModelCount] = {};
    for (int i = 0; i < kDebrisModelCount; ++i)
        DebrisModelTable[i] = &debris[i];
    ModelMaterial colours[3] = {{0xFFFF0000, 0, 0, 0, 0}, {0xFF00FF00, 0, 0, 0, 0}, {0xFF0000FF, 0, 0, 0, 0}};
    Model three{};
    three.materials = colours;
    three.materialCount = 3;
    Model one{};
    // Starting at the second colour shows that the pick comes from the source's own array and
    // count.
    one.materials = colours + 1;
    one.materialCount = 1;
    Model none{};
    Model emptyArray{};
    // Here the array exists but the count is zero, so a check of the pointer alone would not be
    // enough.
    emptyArray.materials = colours;
    emptyArray.materialCount = 0;

    std::set<const void*> models, picked;
    // With even odds, 200 draws make it all but certain that each of the four models and three
    // materials turns up. Comparing whole sets also rejects any pointer from elsewhere.
    for (int i = 0; i < 200; ++i) {
        TaskWork tw{};
        PickDebrisModel(&tw, &three);
        models.insert(DebrisModelOf(&tw));
        picked.insert(DebrisMaterialOf(&tw));
        TaskWork single{};
        PickDebrisModel(&single, &one);
        ASSERT_EQ(DebrisMaterialOf(&single), colours + 1);
    }
    EXPECT_EQ(models, (std::set<const void*>{&debris[0], &debris[1], &debris[2], &debris[3]}));
    EXPECT_EQ(picked, (std::set<const void*>{&colours[0], &colours[1], &colours[2]}));

    // The list's type is spelled out because nullptr and the model pointers would not deduce to
    // one element type.
    for (const Model* source : std::initializer_list<const Model*>{nullptr, &none, &emptyArray}) {
        TaskWork tw{};
        PickDebrisModel(&tw, source);
        EXPECT_EQ(DebrisModelOf(&tw), nullptr);
        EXPECT_EQ(DebrisMaterialOf(&tw), nullptr);
        DrawDebrisPiece(&tw); // draws nothing and touches no model
    }
    for (Model*& m : DebrisModelTable)
        m = nullptr;
}

} // namespace
