#include <gtest/gtest.h>

#include <vector>

#include "core/game_random.h"
#include "core/input/game_input.h"
#include "frontend/screens/front_helpers.h"
#include "objects/spline_path.h"

namespace {

// The runtime generator's first draws from the game's seed are 381, 6838,
// 4475 and 20368: j = 0, 0, 0 and 1 for k = 5, 4, 3 and 2.
TEST(ShuffleRecords, FisherYatesOnTheGameRandomSource) {
    crt_srand(kGameRandomSeed);
    std::vector<uint8_t> records = {0, 10, 1, 11, 2, 12, 3, 13, 4, 14};
    ShuffleRecords(records.data(), 5, 2);
    // k = 5 swaps 0 and 4, k = 4 swaps 0 and 3, k = 3 swaps 0 and 2, k = 2
    // draws j = 1 = k - 1 and swaps nothing; records move whole.
    EXPECT_EQ(records, (std::vector<uint8_t> {2, 12, 1, 11, 3, 13, 4, 14, 0, 10}));
}

TEST(ShuffleRecords, NoneOrOneRecordChangesNothingAndDrawsNothing) {
    for (int32_t count : {0, 1}) {
        crt_srand(kGameRandomSeed);
        std::vector<uint8_t> records = {7, 8, 9};
        ShuffleRecords(records.data(), count, 3);
        EXPECT_EQ(records, (std::vector<uint8_t> {7, 8, 9})) << count;
        EXPECT_EQ(crt_rand(), 381) << count;
    }
}

int8_t ConfirmGivesTwo(Task*) { return 2; }

TEST(MenuCursorStep, MovesWrapsCancelsAndConfirms) {
    struct Case {
        uint32_t pressed, repeat, count, index;
        int8_t result;
        uint32_t after;
    };
    const Case cases[] = {
        {0, 0x20, 3, 0, 4, 1},   // down
        {0, 0x20, 3, 2, 4, 0},   // down wraps to the top
        {0, 0x10, 3, 0, 4, 2},   // up wraps to the bottom
        {0, 0x10, 1, 0, 0, 0},   // one entry: nothing moves
        {0, 0x20, 1, 0, 0, 0},
        {0x2, 0x20, 3, 1, 3, 1}, // cancel wins over a move
        {0x4, 0x20, 3, 1, 2, 1}, // confirm: the routine's result
        {0, 0, 3, 1, 0, 1},
    };
    GamePortPointers[0] = &GamePorts[0];
    for (const Case& c : cases) {
        GamePorts[0] = {};
        GamePorts[0].pressed = c.pressed;
        PortRepeatPressed[0] = c.repeat;
        uint32_t index = c.index;
        EXPECT_EQ(MenuCursorStep(nullptr, &index, c.count, ConfirmGivesTwo), c.result)
            << c.pressed << "/" << c.repeat << "/" << c.count;
        EXPECT_EQ(index, c.after) << c.pressed << "/" << c.repeat << "/" << c.count;
    }
    GamePorts[0] = {};
    PortRepeatPressed[0] = 0;
}

TEST(SplinePath, SixFloatControlsMakeABSplinePathInTheFixedBuffer) {
    const float controls[4][6] = {{0, 0, 0, 1, 0, 0}, {100, 0, 0, 1, 0, 0}, {100, 0, 100, 1, 0, 0}, {0, 0, 100, 1, 0, 0}};
    GenerateSplinePathFFFFFF(controls, 4);
    // The same path asked for directly: a uniform B-spline of six floats at
    // a step of 0.05.
    static float expected[kSplinePathCapacity][6];
    const SplineRequest request = {controls, 4, "FFFFFF", 0.05f, expected, kSplinePathCapacity, 1};
    const int32_t n = GenerateSplinePath(&request);
    ASSERT_GT(n, 4);
    ASSERT_EQ(SplinePathCount, n);
    for (int32_t i = 0; i < n; ++i)
        for (int32_t f = 0; f < 6; ++f) EXPECT_FLOAT_EQ(SplinePathBuffer[i][f], expected[i][f]) << i << "/" << f;
    // A B-spline stays inside its controls' hull.
    for (int32_t i = 0; i < n; ++i) {
        EXPECT_GE(SplinePathBuffer[i][0], 0.0f);
        EXPECT_LE(SplinePathBuffer[i][0], 100.0f);
    }
}

} // namespace
