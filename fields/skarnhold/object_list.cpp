// The object lists of the castle's two fields; the fields' own kinds come
// with the fields.
#include "core/ids.h"
#include "fields/skarnhold/deck_cannon.h"
#include "fields/skarnhold/deck_machinery.h"
#include "fields/skarnhold/decor.h"
#include "fields/skarnhold/exits.h"
#include "fields/skarnhold/interior_mechanisms.h"
#include "fields/skarnhold/interior_fittings.h"
#include "fields/skarnhold/interior_robots.h"
#include "fields/skarnhold/interior_transport.h"
#include "fields/skarnhold/letter_panels.h"
#include "fields/skarnhold/lightning.h"
#include "fields/skarnhold/monorail.h"
#include "fields/skarnhold/outside_lift.h"
#include "fields/skarnhold/quarters.h"
#include "fields/skarnhold/quarters_rides.h"
#include "objects/common/item_boxes.h"
#include "objects/common/level_items.h"
#include "objects/common/rings.h"
#include "objects/common/springs.h"
#include "frontend/progress/emblem_displays.h"
#include "objects/object_lists.h"
#include "stages/hammer/hammer.h"

namespace {

// Outside: its first three kinds are the common ones and the standing item
// box of its numbered placements is kind 5.
// The list runs to 59 entries; the emblem's place after them is this
// program's choice.
constexpr size_t kOutsideEmblemIndex = 59;
constexpr auto kOutsideKinds = KindsAt<kOutsideEmblemIndex + 1>({
    {0, kRingKind},
    {1, kSpringKind},
    {2, kSpringBKind},
    {5, kItemBoxKind},
    // The field's own kinds from 8 on; only the scene changer's place is the
    // field's, the order of the others is this program's.
    {8, {kTaskWork, 2, 0, 0.0f, 0, ObjSkarnholdSceneChange, "SCENE CHANGE"}},
    {9, {kTaskWork, 3, 0, 0.0f, 0, ObjBoatMain, "O BOAT"}},
    {10, {kTaskWork, 3, 0, 0.0f, 0, ObjRaftMain, "O IKADA"}},
    {11, {kTaskWork, 3, 0, 0.0f, 0, ObjPierMain, "O PIER"}},
    {12, {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, ObjDeckHatchMain, "O AEROLUNE"}},
    {13, {kTaskWork, 3, 0, 0.0f, 0, ObjPalmMain, "O PALM"}},
    {14, {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, ObjPalmBaseMain, "O PALMBASE"}},
    {15, {kTaskWork, 3, 0, 0.0f, 0, ObjParasolMain, "O PARASOL"}},
    {16, {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, ObjBeachChairMain, "O BCHAIR"}},
    {17, {kTaskWork | kTaskExtWork, 3, kSpawnNoRangeTest, 0.0f, 0, ObjPoolWaterMain, "O POOLWATER"}},
    {18, {kTaskWork, 3, 0, 0.0f, 0, ObjPoolDoorMain, "O POOL DOOR"}},
    {19, {kTaskWork, 3, 0, 0.0f, 0, ObjPropellerMain, "O PROPELLER"}},
    {20, {kTaskWork, 3, 0, 0.0f, 0, ObjBook1Main, "O BOOK1"}},
    {21, {kTaskWork, 3, 0, 0.0f, 0, ObjBook2Main, "O BOOK2"}},
    {22, {kTaskWork, 3, 0, 0.0f, 0, ObjBook3Main, "O BOOK3"}},
    {23, {kTaskWork | kTaskExtWork, 3, kSpawnNoRangeTest, 0.0f, 0, ObjMastMain, "O MAST"}},
    {24, {kTaskWork, 3, 0, 0.0f, 0, ObjLivingLightMain, "O LIVINGLIGHT"}},
    {25, {kTaskWork, 3, 0, 0.0f, 0, ObjDoseiMain, "O DOSEI"}},
    {26, {kTaskWork, 3, kSpawnNoRangeTest, 0.0f, 0, ObjMonorailOutMain, "O MONORAIL"}},
    {27, {kTaskWork | kTaskExtWork, 3, kSpawnNoRangeTest, 0.0f, 0, ObjStationOutMain, "O STATION"}},
    {30, {kTaskWork, 3, 0, 0.0f, 0, ObjBedMain, "O GRAXOLBED"}},
    {31, {kTaskWork, 3, 0, 0.0f, 0, ObjMoveSeatMain, "O MOVESEAT"}},
    {32, {kTaskWork, 3, 0, 0.0f, 0, ObjElevatorMain, "O ELEVATOR"}},
    {33, {kTaskWork, 3, 0, 0.0f, 0, ObjSlotMain, "O SLOT"}},
    // The deck machinery: its places in the list are this program's.
    {34, {kTaskWork, 3, kSpawnOwnRange, 1000000.0f, 0, ObjSkDoorMain, "O SK DOOR"}},
    {35, {kTaskWork, 3, 0, 0.0f, 0, ObjSkDoorMain, "O SK DOOR"}},
    {36, {kTaskWork, 3, kSpawnOwnRange, 1000000.0f, 0, ObjSkDoorsMain, "O SK DOORS"}},
    {37, {kTaskMotionWork | kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, ObjSideLiftMain, "O SIDELIFT"}},
    {38, {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 250000.0f, 0, ObjVortalkMain, "O VORTALK2"}},
    {39, {kTaskWork, 3, kSpawnOwnRange, 250000.0f, 0, ObjTaihouMain, "O TAIHOU"}},
    {40, {kTaskMotionWork | kTaskWork, 3, kSpawnOwnRange, 250000.0f, 0, ObjSLightMain, "O S LIGHT"}},
    {41, {kTaskWork, 3, 0, 0.0f, 0, ObjHBoxMain, "O HBOX"}},
    // The villain's lift down into the castle and the gate over its shaft.
    {42, {kTaskWork | kTaskExtWork, 3, kSpawnNoRangeTest, 0.0f, 0, ObjOutsideGraxLiftMain, "O GRAXLIFT"}},
    {43, {kTaskWork, 3, kSpawnOwnRange, 1000000.0f, 0, ObjAGateMain, "O A GATE"}},
    {44, {kTaskWork, 3, 0, 0.0f, 0, ObjGraxCapMain, "O GRAXCAP"}},
    {45, {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, ObjGraxSeatMain, "O GRAXSEAT"}},
    {47, {kTaskWork, 3, 0, 0.0f, 0, ObjWasherMain, "O WASHER"}},
    {48, {kTaskWork, 3, 0, 0.0f, 0, ObjGunSightMain, "O GUNSIGHT"}},
    {46, {kTaskWork, 3, 0, 0.0f, 0, ObjLightningMain, "O LIGHTNING"}},
    // our place for the upgrade items found in the castle
    {58, {kTaskWork | kTaskMotionWork | kTaskExtWork | kTaskSmallWork, 3, 0, 0.0f, 0, InitLevelItem, "O LevelItem"}},
    {kOutsideEmblemIndex, {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, InitEmblemObject, "O EMBLEM"}},
});
constinit const ObjectList kOutside = {kOutsideKinds.size(), kOutsideKinds.data()};

// Inside: rings and springs, then the hammer game's machine in its field
// form (its own high score and rewards), which stands for as long as the
// field is played.
// The emblem's place, past the interior's own kinds, is this program's choice.
constexpr size_t kInsideEmblemIndex = 64;
constexpr auto kInsideKinds = KindsAt<kInsideEmblemIndex + 1>({
    {0, kRingKind},
    {1, kSpringKind},
    {2, kSpringBKind},
    {3, {kTaskMotionWork | kTaskWork | kTaskExtWork | kTaskSmallWork, 3, kSpawnNoRangeTest, 0.0f, 0, MinigameMoguraFieldMain, "Minigame Mogura"}},
    {7, {kTaskWork, 2, 0, 0.0f, 0, ObjSkarnholdInSceneChange, "SCENE CHANGE"}},
    {8, {kTaskWork, 3, 0, 0.0f, 0, ObjCleanerMain, "O OSOUJI"}},
    {9, {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 1000000.0f, 0, ObjTaraiMain, "O TARAI"}},
    {10, {kTaskWork, 3, kSpawnOwnRange, 1000000.0f, 0, ObjGraxDoorMain, "O GRAXDOOR"}},
    {11, {kTaskWork, 3, kSpawnOwnRange, 250000.0f, 0, ObjBattenMain, "O BATTEN"}},
    {12, {kTaskMotionWork | kTaskWork, 3, 0, 0.0f, 0, ObjWorkRobotMain, "O W ROBO"}},
    {13, {kTaskWork, 3, kSpawnNoRangeTest, 0.0f, 0, ObjHallDuctMain, "O HALLDUCT"}},
    {16, {kTaskWork, 3, kSpawnNoRangeTest, 0.0f, 0, ObjRotaryMain, "O ROTARY"}},
    {19, {kTaskWork, 3, 0, 0.0f, 0, ObjHammerSwMain, "O HAMMERSW"}},
    {21, {kTaskWork, 3, kSpawnNoRangeTest, 0.0f, 0, ObjJDoorMain, "O JDOOR"}},
    {22, {kTaskWork, 3, kSpawnNoRangeTest, 0.0f, 0, ObjJSwitchMain, "O JSWITCH"}},
    {23, {kTaskWork | kTaskExtWork, 3, kSpawnNoRangeTest, 0.0f, 0, ObjReservoirMain, "O RESERVOIR"}},
    {24, {kTaskWork, 3, kSpawnNoRangeTest, 0.0f, 0, ObjGraxDoorMain, "O GRAXDOOR"}},
    {25, {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, ObjBLiftMain, "O BLIFT"}},
    {26, {kTaskWork, 3, 0, 0.0f, 0, ObjContainerMain, "O CONTAINER"}},
    {27, {kTaskWork, 3, 0, 0.0f, 0, ObjBoosterMain, "O BOOSTER"}},
    {35, {kTaskWork, 3, 0, 0.0f, 0, ObjGraxWarpMain, "O GRAXWARP"}},
    {36, {kTaskMotionWork | kTaskWork, 3, 0, 0.0f, 0, ObjKurotamaMain, "O KUROTAMA"}},
    // The train, its pillar, the bridge and the villain's lift: their places
    // in the list are this program's.
    {37, {kTaskWork, 3, kSpawnNoRangeTest, 0.0f, 0, ObjMonorailInMain, "MONORAIL"}},
    {38, {kTaskWork | kTaskExtWork, 3, kSpawnNoRangeTest, 0.0f, 0, ObjStationInMain, "O STATION"}},
    {39, {kTaskWork, 3, kSpawnNoRangeTest, 0.0f, 0, ObjBridgeMain, "O BRIDGE"}},
    {40, {kTaskWork | kTaskExtWork, 3, kSpawnNoRangeTest, 0.0f, 0, ObjGraxLiftMain, "O GRAXLIFT"}},
    // our place for the upgrade items found in the castle
    {63, {kTaskWork | kTaskMotionWork | kTaskExtWork | kTaskSmallWork, 3, 0, 0.0f, 0, InitLevelItem, "O LevelItem"}},
    {kInsideEmblemIndex, {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, InitEmblemObject, "O EMBLEM"}},
});
constinit const ObjectList kInside = {kInsideKinds.size(), kInsideKinds.data()};

} // namespace

constinit const LevelObjectLists SkarnholdOutObjectLists = {
    Level::SkarnholdOut, {&kOutside, &kOutside, &kOutside, &kOutside, &kOutside, &kOutside}};
constinit const LevelObjectLists SkarnholdInObjectLists = {
    Level::SkarnholdIn, {&kInside, &kInside, &kInside, &kInside, &kInside, &kInside}};
