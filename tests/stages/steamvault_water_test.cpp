// The drained basin of the storage plant's first act.
#include <gtest/gtest.h>

#include "core/flow/game_state.h"
#include "stages/steamvault/steamvault_water.h"

namespace {

TEST(SteamvaultWaterTest, OnlyTheLowBasinOfTheFirstActWaitsWhileDrained) {
    struct Case {
        int16_t level, act;
        uint16_t character;
        float water, x, y;
        bool waits;
    };
    // Each false row breaks a single condition and keeps the others true, so a failure points at
    // one comparison. The -200 row shows that the water test is a limit and not a match on -80,
    // while 500.5 and -49.5 sit just inside the strict x and y bounds.
    const Case cases[] = {
        {12, 0, 7, -80.0f, 500.5f, -49.5f, true},
        {12, 0, 7, -200.0f, 900.0f, -300.0f, true},
        {12, 0, 7, -79.9f, 900.0f, -300.0f, false}, // water in the basin
        {12, 0, 7, -80.0f, 500.0f, -300.0f, false}, // x not above 500
        {12, 0, 7, -80.0f, 900.0f, -49.0f, false},  // y not below -49
        {12, 0, 0, -80.0f, 900.0f, -300.0f, false}, // another character
        {12, 1, 7, -80.0f, 900.0f, -300.0f, false}, // another act
        {11, 0, 7, -80.0f, 900.0f, -300.0f, false}, // another level
    };
    // The loop overwrites these globals, which outlive the test.
    const int16_t level = CurrentLevel, act = CurrentAct;
    const uint16_t character = CurrentCharacter;
    for (const Case& c : cases) {
        CurrentLevel = c.level;
        CurrentAct = c.act;
        SetCurrentCharacterOnly(c.character);
        SteamvaultWaterHeight = c.water;
        // EXPECT rather than ASSERT: a failed row must not return early and skip the restore
        // below.
        EXPECT_EQ(IsInDrainedSteamvaultBasin(c.x, c.y), c.waits)
            << c.level << "/" << c.act << " ch " << c.character << " water " << c.water << " at " << c.x << ","
            << c.y;
    }
    CurrentLevel = level;
    CurrentAct = act;
    SetCurrentCharacterOnly(character);
    // Water height is reset to zero, not to its earlier value.
    SteamvaultWaterHeight = 0.0f;
}

} // namespace
