// Ryn's action class as the stage objects and the robot read it.
#include <gtest/gtest.h>

#include "core/work.h"
#include "characters/ryn/ryn.h"
#include "player/player_slots.h"

namespace {

// Checks the class GetRynActionClass gives for a slot by placing hand-made records in the global
// slot tables, with no task run, so the character, mode and requested motion are all that vary.
class RynActionClassTest : public ::testing::Test {
protected:
    void SetUp() override { ClearPlayerSlotTables(); }
    // The tables point into this fixture's own arrays, so leaving them filled would hand later
    // tests dangling pointers.
    void TearDown() override { ClearPlayerSlotTables(); }
    void Put(int32_t slot, uint8_t character, int8_t mode, uint16_t requested) {
        work_[slot] = TaskWork{};
        // The slot, 0 or 1 to fit the arrays, takes the low byte and the character the next: slot
        // 1 with character 5 gives 0x0501.
        work_[slot].objectWord = static_cast<uint32_t>(slot) | (uint32_t{character} << 8);
        work_[slot].mode = mode;
        player_[slot] = PlayerWork{};
        player_[slot].motion.requested = requested;
        PlayerTaskWorks[slot] = &work_[slot];
        PlayerWorks[slot] = &player_[slot];
    }
    TaskWork work_[2];
    PlayerWork player_[2];
};

TEST_F(RynActionClassTest, ClassByModeOnlyForRynWithTheCaughtMotionsFirst) {
    struct Case { uint8_t character; int8_t mode; uint16_t requested; int32_t want; };
    const Case cases[] = {
        {5, 11, 0, 3}, {5, 15, 0, 4}, {5, 16, 0, 6}, {5, 17, 0, 1}, {5, 18, 0, 2},
        {5, 20, 0, 5}, {5, 21, 0, 7}, {5, 22, 0, 8},
        {5, 0, 0, 0}, {5, 19, 0, 0}, {5, 45, 0, 0},
        {5, 20, 91, 9}, {5, 0, 92, 9}, {5, 20, 93, 5},  // the motions win over the mode
        {0, 20, 91, 0}, {2, 20, 0, 0}, {6, 16, 0, 0},    // other characters have no class
    };
    for (const Case& c : cases) {
        // Every row reuses slot 1; Put clears both records first, so no row inherits the last
        // one's mode or motion.
        Put(1, c.character, c.mode, c.requested);
        EXPECT_EQ(GetRynActionClass(1), c.want) << int(c.character) << " " << int(c.mode) << " " << c.requested;
    }
}

TEST_F(RynActionClassTest, EmptyOrInvalidSlotsHaveNoClass) {
    EXPECT_EQ(GetRynActionClass(0), 0);
    Put(0, 5, 20, 0);
    EXPECT_EQ(GetRynActionClass(0), 5);
    EXPECT_EQ(GetRynActionClass(1), 0);
    EXPECT_EQ(GetRynActionClass(-1), 0);
    EXPECT_EQ(GetRynActionClass(8), 0);
    // Without this record there is no requested motion to check, so mode 20 still gives 5.
    PlayerWorks[0] = nullptr; // the mode alone still tells
    EXPECT_EQ(GetRynActionClass(0), 5);
}

} // namespace
