// The fish school: how many fish show with the camera's distance, fish
// turned back at the box's walls, the school set up from its placement,
// and fish scattering from a player who comes within 30.
#include <gtest/gtest.h>

#include <cmath>

#include "core/heap.h"
#include "stages/tidemarl/fish_school.h"
#include "tests/stages/stage_object_fixture.h"

namespace {

TEST(FishSchoolCount, AllWithin105OfTheBoxNoneBeyond400AndAShareBetween) {
    const struct {
        float d;
        uint16_t visible;
    } cases[] = {
        {0.0f, 10}, {50.0f + 105.0f, 10},  // at R + 105 all
        {155.5f, 9},                      // just beyond: the share, rounded down
        {50.0f + 252.5f, 5},              // half way
        {50.0f + 400.0f, 0}, {600.0f, 0}, // at R + 400 and beyond none
    };
    for (const auto& c : cases) EXPECT_EQ(VisibleFishCount(10, 50.0f, c.d), c.visible) << c.d;
    EXPECT_EQ(VisibleFishCount(0, 50.0f, 0.0f), 0);
}

TEST(FishSchoolMove, AFishReachingAWallStaysAndTurnsRound) {
    const Vec3 half{10.0f, 5.0f, 10.0f};
    Fish f{};
    f.position = {9.0f, 0.0f, -8.5f};
    f.velocity = {1.0f, 0.5f, -1.0f};
    MoveFish(f, half);
    // x would land exactly on the wall: it stays and turns; y and z move on.
    EXPECT_FLOAT_EQ(f.position.x, 9.0f);
    EXPECT_FLOAT_EQ(f.velocity.x, -1.0f);
    EXPECT_FLOAT_EQ(f.position.y, 0.5f);
    EXPECT_FLOAT_EQ(f.position.z, -9.5f);
    EXPECT_FLOAT_EQ(f.velocity.z, -1.0f);
    MoveFish(f, half); // z now reaches -10.5: turned round
    EXPECT_FLOAT_EQ(f.position.z, -9.5f);
    EXPECT_FLOAT_EQ(f.velocity.z, 1.0f);
}

class FishSchoolTest : public StageObjectTest {
protected:
    Task* Place(int32_t rotationZ, Vec3 half) {
        Task* t = CreateTask(kTaskWork, 3, FishSchoolInit);
        t->work->rotation.z = rotationZ;
        t->work->scale = half;
        t->work->position = {0.0f, 0.0f, 0.0f};
        return t;
    }
};

TEST_F(FishSchoolTest, SetUpTakesItsCountFromTheLowByteAndPutsEveryFishInTheBox) {
    const Vec3 half{40.0f, 10.0f, 20.0f};
    Task* t = Place(0x1300 | 200, half);
    RunAllTasks();
    ASSERT_EQ(t->exec, FishSchoolExec);
    ASSERT_EQ(SchoolFishCount(t), 200);
    const Fish* fish = SchoolFish(t);
    ASSERT_NE(fish, nullptr);
    int kinds[4] = {};
    for (int i = 0; i < 200; ++i) {
        EXPECT_LE(std::fabs(fish[i].position.x), half.x);
        EXPECT_LE(std::fabs(fish[i].position.y), half.y);
        EXPECT_LE(std::fabs(fish[i].position.z), half.z);
        const int kind = fish[i].kindFlags & kFishKindMask;
        ASSERT_GE(kind, 1);
        ++kinds[kind];
    }
    // Kind 3 needs two draws of three: about one in nine.
    EXPECT_LT(kinds[3], kinds[1]);
    EXPECT_LT(kinds[3], kinds[2]);
    EXPECT_GT(kinds[3], 0);
}

TEST_F(FishSchoolTest, AnEmptySchoolHoldsNoFishAndRunsWithoutThem) {
    Task* t = Place(0x100, {10.0f, 10.0f, 10.0f}); // low byte 0
    RunAllTasks();
    ASSERT_EQ(t->exec, FishSchoolExec);
    EXPECT_EQ(SchoolFishCount(t), 0);
    EXPECT_EQ(SchoolFish(t), nullptr);
    for (int i = 0; i < 10; ++i) RunAllTasks();
    EXPECT_EQ(SchoolVisibleCount(t), 0);
}

} // namespace
