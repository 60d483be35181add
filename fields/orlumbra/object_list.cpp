// Orlumbra's object list, one for all acts: rings and springs, the field's
// own kinds in their places (every kind at the index the field's set files name), and the field emblem.
#include "core/ids.h"
#include "fields/orlumbra/orlumbra.h"
#include "fields/people/pedestrians.h"
#include "frontend/progress/emblem_displays.h"
#include "objects/common/level_items.h"
#include "objects/common/rings.h"
#include "objects/common/springs.h"
#include "objects/object_lists.h"

namespace {

// The masks say which work blocks a kind asks for besides its main function. A main that reaches
// for the extended or motion block needs the matching mask in its row. kWork alone asks for the
// task work and nothing more.
constexpr uint8_t kWork = kTaskWork, kWorkExt = kTaskWork | kTaskExtWork, kWorkMotion = kTaskWork | kTaskMotionWork;
// Fills the range field of rows that set no range of their own. Rows flagged kSpawnOwnRange carry
// a number there instead, so the flag and the number have to be changed together.
constexpr float kDefault = 0.0f;

// The handy key's and the kill switch's places, and the emblem's after the
// field's kinds, are this program's choice.
constexpr size_t kHandyKeyIndex = 60, kKillSwitchIndex = 61;
// The highest index in use, and so the one that sizes the table: kEmblemIndex + 1 gives 129
// places, 0 to 128. A kind placed above 128 needs a larger size here.
constexpr size_t kEmblemIndex = 128;

// Each row names its own index, so rows may stand in any order and gaps are allowed: 3 to 6, 10,
// 21, 35 to 46, 57, 62, 63 and 65 to 125 have no row. Moving a kind to another index changes what
// the set files call up. The name strings matter too, odd spellings included:
// RegisterOrlumbraBinding lists model slots under the same names, so a renamed kind must be
// renamed in both places.
constexpr auto kOrlumbraKinds = KindsAt<kEmblemIndex + 1>({
    {0, kRingKind},
    {1, kSpringKind},
    {2, kSpringBKind},
    {7, {kWorkExt, 3, 0, kDefault, 0, ItemStandMain, "O ITEM STAND"}},
    {8, {kWorkExt, 3, 0, kDefault, 0, DigPlace1Main, "O DIG PLACE1"}},
    {9, {kWorkExt, 3, 0, kDefault, 0, DigPlace2Main, "O DIG PLACE2"}},
    {11, {kWork, 3, 0, kDefault, 0, MonkeyCageMain, "O MONKEY CAGE"}},
    {12, {kWorkExt, 3, 0, kDefault, 0, IslandDoorMain, "O ISLAND DOOR"}},
    {13, {kWork, 3, kSpawnOwnRange, 250000.0f, 0, GraxolDoorMain, "O GRAXOL DOOR"}},
    {14, {kWork, 3, 0, kDefault, 0, SandSwitchMain, "O SAND SWITCH"}},
    {15, {kWorkExt, 3, 0, kDefault, 0, CindrelDoorMain, "O CINDREL DOOR"}},
    {16, {kWorkExt, 3, 0, kDefault, 0, GlacimorDoorMain, "O GLACIMOR DOOR"}},
    {17, {kWorkExt, 3, kSpawnOwnRange, 360000.0f, 0, MineCartMain, "O TOROKKO"}},
    {18, {kWorkExt, 3, kSpawnOwnRange, 360000.0f, 0, MineCartDoorMain, "O TOROKKO DOOR"}},
    {19, {kWorkExt, 3, 0, kDefault, 0, MurkoGemMain, "O MURKO EMERALD"}},
    {20, {kWorkExt, 3, kSpawnOwnRange, 2250000.0f, 0, MasterGemMain, "O VUVODU ZEDOZAD"}},
    {22, {kWorkExt, 3, 0, kDefault, 0, LockMain, "O LOCK"}},
    {23, {kWorkExt, 3, 0, kDefault, 0, HiddenGateMain, "O HIDDEN GATE"}},
    {24, {kWork, 3, 0, kDefault, 0, RockBlockMain, "O BLOCK ENTRY"}},
    {25, {kWorkExt, 3, 0, kDefault, 0, BrakklodStatueMain, "O BRAKKLOD STUTUE"}},
    {26, {kWork, 3, 0, kDefault, 0, LadderMain, "O LADDER"}},
    {27, {kWork, 3, 0, kDefault, 0, ButterflyMain, "O BUTTERFLY"}},
    {28, {kWorkExt, 3, kSpawnNoRangeTest, kDefault, 0, TrainMain, "O TRAIN"}},
    {29, {kWork, 3, 0, kDefault, 0, RaftMain, "O IKADA"}},
    {30, {kWork, 3, 0, kDefault, 0, WhirlwindEntranceMain, "O CHG GUSTERYN"}},
    {31, {kWork, 3, 0, kDefault, 0, UpdraftToAct1Main, "O CHG CAVE"}},
    {32, {kWork, 3, 0, kDefault, 0, UpdraftToAct0Main, "O CHG CAVE2"}},
    {33, {kWork, 3, 0, kDefault, 0, SceneChangeMain, "O SCENECHG"}},
    {34, {kWork, 3, kSpawnNoRangeTest, kDefault, 0, ForgemawEntranceMain, "O FORGEMAW"}},
    {47, {kWorkMotion, 3, 0, kDefault, 0, BigBedMain, "O BIG BED"}},
    {48, {kWork, 3, 0, kDefault, 0, SandEntryMain, "O SAND ENTRY"}},
    {49, {kWork, 3, kSpawnOwnRange, 1960000.0f, 0, EggStandMain, "O EGG STAND"}},
    {50, {kWork, 3, kSpawnOwnRange, 1440000.0f, 0, OrlumbraPalmMain, "O PALM"}},
    {51, {kWork, 3, kSpawnOwnRange, 422500.0f, 0, OrlumbraTreeMain, "O TREE"}},
    {52, {kWork, 3, 0, kDefault, 0, AmbientSoundMain, "O SE"}},
    {53, {kWorkExt, 3, 0, kDefault, 0, ForgeWayMain, "O FORGEWAY"}},
    {54, {kWork, 3, 0, kDefault, 0, OrlumbraGrassMain, "O GRASS"}},
    {55, {kWork, 3, 0, kDefault, 0, OrlumbraBigGrassMain, "O BIG GRASS"}},
    {56, {kWork, 3, 0, kDefault, 0, FloatingLeafMain, "O W LEAF1"}},
    {58, {kWork, 3, 0, kDefault, 0, FloatingBoardMain, "O W BOARD"}},
    {59, {kWork, 3, 0, kDefault, 0, LongLadderMain, "O LONG LADDER"}},
    {kHandyKeyIndex, {kWorkMotion, 3, 0, kDefault, 0, HandyKeyMain, "O HANDY KEY"}},
    {kKillSwitchIndex, {kWorkMotion, 3, 0, kDefault, 0, KillSwitchMain, "O KILL SWITCH"}},
    {64, {kWorkMotion, 3, 0, kDefault, 0, ParkedPlaneMain, "O VORTALK2"}},
    // our place for the upgrade items found in the field and in the past
    {126, {kTaskWork | kTaskMotionWork | kTaskExtWork | kTaskSmallWork, 3, 0, kDefault, 0, InitLevelItem, "O LevelItem"}},
    {127, {kWork, 3, 0, kDefault, 0, InitPlacedPeople, "O PEOPLE"}}, // our place for the field's standing people
    {kEmblemIndex, {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, InitEmblemObject, "O EMBLEM"}},
});
// The size counts the whole table, gaps included, so a set file's index can be used on it
// directly. constinit refuses to compile if this would need code at startup, so the list is ready
// before other static objects are built.
constinit const ObjectList kOrlumbra = {kOrlumbraKinds.size(), kOrlumbraKinds.data()};

} // namespace

// Five entries point at the one list and the sixth has none, so an edit to a row above shows in
// all five at once.
constinit const LevelObjectLists OrlumbraObjectLists = {Level::Orlumbra, {&kOrlumbra, &kOrlumbra, &kOrlumbra, &kOrlumbra, &kOrlumbra, nullptr}};
