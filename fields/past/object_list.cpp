// The past field's object list, one for all acts: rings, springs and the
// dash panel, then the village's own kinds in their places (a kind not built
// yet keeps its place and name, and is never spawned).
#include "core/ids.h"
#include "fields/past/past.h"
#include "fields/people/past_people.h"
#include "objects/object_lists.h"

namespace {

constexpr uint8_t kWork = kTaskWork;
// Goes with the rows that do not set kSpawnOwnRange; a row that sets the flag gives its own number
// instead. Those numbers are squares of round distances: 360000 is 600 squared, 490000 is 700
// squared, 640000 is 800 squared and 1000000 is 1000 squared.
constexpr float kDefault = 0.0f;

// The leading number is the kind's index, so rows must not be renumbered to close the gaps at 4-11
// and 32-37. The size of 39 covers indices 0-38; a kind at 39 or above needs a larger size.
constexpr auto kPastKinds = KindsAt<39>({
    {0, kRingKind},
    {1, kSpringKind},
    {2, kSpringBKind},
    {3, kDashPanelKind},
    {12, {kWork, 3, kSpawnOwnRange, 640000.0f, 0, PastPalmMain, "O PALM"}},
    {13, {kWork, 3, 0, kDefault, 0, PastTreeMain, "O TREE"}},
    {14, {kWork, 3, 0, kDefault, 0, PastSnakeMain, "O SNAKE"}},
    {15, {kWork, 3, 0, kDefault, 0, FallTreeMain, "O FALL TREE"}},
    {16, {kWork, 3, 0, kDefault, 0, PastWellMain, "O WELL"}},
    {17, {kWork, 3, 0, kDefault, 0, PastSceneChangeMain, "C SCENECHG"}},
    {18, {kWork, 3, kSpawnOwnRange, 1000000.0f, 0, BrokenTreeMain, "O BRKTREE"}},
    {19, {kWork, 3, kSpawnNoRangeTest, kDefault, 0, PyramidStairsMain, "O PYSTAIRS"}},
    {20, {kWork, 3, kSpawnNoRangeTest, kDefault, 0, BigStairsMain, "O BIGSTAIRS"}},
    {21, {kWork, 3, kSpawnOwnRange, 360000.0f, 0, BrokenDoorMain, "O BRKDOOR"}},
    {22, {kWork, 3, 0, kDefault, 0, FernMain, "O SHIDA"}},
    {23, {kWork, 3, 0, kDefault, 0, CycadMain, "O SOTETSU"}},
    {24, {kWork, 3, kSpawnNoRangeTest, kDefault, 0, PastSmokeMain, "O SMOKE"}},
    {25, {kWork, 3, kSpawnOwnRange, 640000.0f, 0, PastSoundMain, "O SOUND"}},
    {26, {kWork, 3, kSpawnOwnRange, 490000.0f, 0, BrokenLampMain, "O BRKLAMP"}},
    {27, {kWork, 3, kSpawnOwnRange, 1000000.0f, 0, PastMasterGemMain, "O M EMERALD"}},
    {28, {kWork, 3, kSpawnOwnRange, 1000000.0f, 0, PastColourGemMain, "O C EMERALD"}},
    {29, {kWork, 3, kSpawnOwnRange, 1000000.0f, 0, PastFireMain, "O FIRE"}},
    {30, {kWork, 3, kSpawnOwnRange, 1000000.0f, 0, BurningMain, "O BURNING"}},
    {31, {kWork, 3, kSpawnOwnRange, 1000000.0f, 0, FireSmokeMain, "O FIRESMOKE"}},
    {38, {kWork, 3, 0, kDefault, 0, PastPeopleMain, "O PEOPLE"}},
});
// Size and data come from the same table, so the count follows when the table grows.
constinit const ObjectList kPast = {kPastKinds.size(), kPastKinds.data()};

} // namespace

// Five places share the one list, so a change to a row shows in all of them; the last place is
// null.
constinit const LevelObjectLists PastObjectLists = {Level::Past, {&kPast, &kPast, &kPast, &kPast, &kPast, nullptr}};
