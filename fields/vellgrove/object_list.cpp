// Vellgrove's object list, one for all acts of levels 26-28: the common kinds
// up to the item box, then the field's own in their places (a kind not built
// yet keeps its place and name, and is never spawned).
#include "characters/brakklod/brakklod.h"
#include "core/ids.h"
#include "fields/people/pedestrians.h"
#include "fields/vellgrove/carried_items.h"
#include "fields/vellgrove/city_doors.h"
#include "fields/vellgrove/fences.h"
#include "fields/vellgrove/fittings.h"
#include "fields/vellgrove/clock.h"
#include "fields/vellgrove/hotel_doors.h"
#include "fields/vellgrove/lifts.h"
#include "fields/vellgrove/props.h"
#include "fields/vellgrove/scene_change.h"
#include "fields/vellgrove/signs_and_lamps.h"
#include "fields/vellgrove/story_gates.h"
#include "fields/vellgrove/train.h"
#include "frontend/progress/emblem_displays.h"
#include "objects/common/balloon.h"
#include "objects/common/goal_capsule.h"
#include "objects/common/grass.h"
#include "objects/common/iron_balls.h"
#include "objects/common/item_boxes.h"
#include "objects/common/level_items.h"
#include "objects/common/rings.h"
#include "objects/common/spikes.h"
#include "objects/common/springs.h"
#include "objects/common/switches.h"
#include "objects/object_lists.h"

#include <iterator>

namespace {

// The field's list runs to 107; the emblem's place after it is this
// program's choice.
constexpr size_t kEmblemIndex = 108;
// The hotel doors come within 1000 units.
constexpr float kHotelDoorRange = 1000000.0f;
// A row's position is its kind number, which the trailing comments count, so a row may be replaced
// where it stands but not moved, inserted or taken out without renumbering each row after it.
// kUnplacedKind fills the numbers with nothing built. Rows with kSpawnOwnRange carry a range,
// stored squared: the hotel doors' 1000 units are written 1000000. The others leave both the flag
// and the range at zero. The first field must name the work blocks a kind's code uses, which is
// why it differs from row to row. Rows 19 and 78 start the same code and differ only in name.
constinit const ObjectListEntry kVellgroveKinds[] = {
    kRingKind, // 0
    kSpringKind, // 1
    kSpringBKind, // 2
    kDashPanelKind, // 3
    kSwingingIronBallKind, // 4
    kBobbingIronBallKind, // 5
    kSpikesKind, // 6
    kEmeraldPieceKind, // 7
    kGoalCapsuleKind, // 8
    kSwitchKind, // 9
    kGrassKind, // 10
    kDashRingKind, // 11
    kBalloonKind, // 12
    kItemBoxKind, // 13
    kUnplacedKind, // 14
    kUnplacedKind, // 15
    kUnplacedKind, // 16
    kUnplacedKind, // 17
    kUnplacedKind, // 18
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, InitSceneChange, "SCENE CHANGE"}, // 19
    kUnplacedKind, // 20
    kUnplacedKind, // 21
    {kTaskWork, 3, 0, 0.0f, 0, InitTrain, "O TRAIN"}, // 22
    {kTaskWork, 3, 0, 0.0f, 0, InitPole, "O POLE"}, // 23
    {kTaskWork, 3, 0, 0.0f, 0, InitKartDoor, "O KARTDOOR"}, // 24
    {kTaskWork, 3, 0, 0.0f, 0, InitShop1Door, "O SHOP1DOOR"}, // 25
    {kTaskWork, 3, 0, 0.0f, 0, InitShop2Door, "O SHOP2DOOR"}, // 26
    {kTaskWork, 3, 0, 0.0f, 0, InitLumifairEntranceDoor, "O LFINDOOR"}, // 27
    {kTaskWork, 3, 0, 0.0f, 0, InitBackDoor, "O URADOOR"}, // 28
    {kTaskWork, 3, 0, 0.0f, 0, InitLumifairADoor, "O LFADOOR"}, // 29
    {kTaskWork, 3, 0, 0.0f, 0, InitLumifairBDoor, "O LFBDOOR"}, // 30
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, InitElevator, "O ELEVATOR"}, // 31
    {kTaskWork, 3, 0, 0.0f, 0, InitEleboxIn, "O ELEBOX IN"}, // 32
    {kTaskWork, 3, 0, 0.0f, 0, InitEleboxOut, "O ELEBOX OUT"}, // 33
    {kTaskWork, 3, 0, 0.0f, 0, InitEggStand, "O EGGSTAND"}, // 34
    {kTaskWork, 3, 0, 0.0f, 0, InitKomonoBin, "O KOMONOBIN"}, // 35
    {kTaskWork, 3, 0, 0.0f, 0, InitKomonoExit, "O KOMONOEXIT"}, // 36
    {kTaskWork, 3, 0, 0.0f, 0, InitKomonoIsuA, "O KOMONOISUA"}, // 37
    {kTaskWork, 3, 0, 0.0f, 0, InitKomonoIsuB, "O KOMONOISUB"}, // 38
    {kTaskWork, 3, 0, 0.0f, 0, InitKomonoKeikoto, "O KOMONOKEIKOTO"}, // 39
    {kTaskWork, 3, 0, 0.0f, 0, InitKomonoRmlt, "O KOMONORMLT"}, // 40
    {kTaskWork, 3, 0, 0.0f, 0, InitBigClock, "O BCLOCK"}, // 41
    {kTaskWork | kTaskMotionWork, 3, 0, 0.0f, 0, ObjStackFenceExec, "O S2SAKU"}, // 42
    {kTaskWork, 3, 0, 0.0f, 0, InitS1Dnto, "O S1DNTO"}, // 43
    {kTaskWork, 3, 0, 0.0f, 0, InitS1Solt, "O S1SOLT"}, // 44
    {kTaskWork, 3, 0, 0.0f, 0, InitS1Knbn, "O S1KNBN"}, // 45
    {kTaskWork, 3, 0, 0.0f, 0, InitSignal, "O SIGNAL"}, // 46
    {kTaskWork | kTaskMotionWork, 3, 0, 0.0f, 0, InitEmployeeCard, "O CARD"}, // 47
    {kTaskWork, 3, 0, 0.0f, 0, InitS1Chair, "O S1 CHAIR"}, // 48
    {kTaskWork, 3, 0, 0.0f, 0, InitS2Kaseki, "O S2 KASEKI"}, // 49
    {kTaskWork, 3, 0, 0.0f, 0, InitS2Radio, "O S2 RADIO"}, // 50
    {kTaskWork, 3, 0, 0.0f, 0, InitS2Robot, "O S2 ROBOT"}, // 51
    {kTaskWork, 3, 0, 0.0f, 0, InitS2Frame, "O S2 FRAME"}, // 52
    {kTaskWork, 3, 0, 0.0f, 0, InitEleKanban, "O ELEKANBAN"}, // 53
    {kTaskWork, 3, 0, 0.0f, 0, InitLfTesuri, "O LFTESURI"}, // 54
    {kTaskWork, 3, 0, 0.0f, 0, InitLfKanban, "O LFKANBAN"}, // 55
    {kTaskWork, 3, 0, 0.0f, 0, InitKartKanban, "O KARTKANBAN"}, // 56
    {kTaskWork | kTaskMotionWork, 3, 0, 0.0f, 0, InitBoat, "O BOAT"}, // 57
    {kTaskWork, 3, 0, 0.0f, 0, InitS2AoRobot, "O S2 AOROBOT"}, // 58
    {kTaskWork, 3, 0, 0.0f, 0, InitS2BoxFuta, "O S2 BOXFUTA"}, // 59
    {kTaskWork, 3, 0, 0.0f, 0, InitS2BoxMi, "O S2 BOXMI"}, // 60
    {kTaskWork, 3, 0, 0.0f, 0, InitStationDoor, "O STDOOR"}, // 61
    {kTaskWork, 3, 0, 0.0f, 0, InitSyoukaki, "O SYOUKAKI"}, // 62
    {kTaskWork, 3, 0, 0.0f, 0, InitGaitou, "O GAITOU"}, // 63
    {kTaskWork, 3, 0, 0.0f, 0, InitPoolChair, "O POOLCHAIR"}, // 64
    {kTaskWork, 3, 0, 0.0f, 0, InitParasol, "O PARASOL"}, // 65
    {kTaskWork, 3, 0, 0.0f, 0, InitRushvaneShutter, "O RVBSHUTTER"}, // 66
    {kTaskWork, 3, 0, 0.0f, 0, InitTargetFence, "O M SAKU"}, // 67
    {kTaskWork | kTaskMotionWork, 3, 0, 0.0f, 0, InitHeavyBlock, "O ROTYU"}, // 68
    {kTaskWork, 3, 0, 0.0f, 0, InitPlanet, "O WAKUSEI"}, // 69
    {kTaskWork, 3, 0, 0.0f, 0, InitHotelElevator, "O HOTEL ELE"}, // 70
    {kTaskWork, 3, 0, 0.0f, 0, InitViewElevator, "O TENBOU ELE"}, // 71
    {kTaskWork, 3, 0, 0.0f, 0, InitRushvaneElevator, "O RUSHVANE ELE"}, // 72
    {kTaskWork, 3, 0, 0.0f, 0, InitRouka, "O ROUKA"}, // 73
    {kTaskWork, 3, 0, 0.0f, 0, InitStreetBarricade, "O BARRICADDE"}, // 74
    // The hotel's doors: their places in the list are this program's choice.
    {kTaskWork, 3, kSpawnOwnRange, kHotelDoorRange, 0, InitHotelFrontDoor, "O HOTEL FRONT"}, // 75
    {kTaskWork, 3, kSpawnOwnRange, kHotelDoorRange, 0, InitHotelBackDoor, "O HOTEL BACK"}, // 76
    {kTaskWork, 3, kSpawnOwnRange, kHotelDoorRange, 0, InitHotelPoolDoor, "O HOTEL POOL"}, // 77
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, InitSceneChange, "SCENE CHANGE VG"}, // 78
    {kTaskWork, 3, 0, 0.0f, 0, InitStationBack, "O STATION BACK"}, // 79
    {kTaskWork, 3, 0, 0.0f, 0, InitJackorraDoor, "O JACKORRA DOOR"}, // 80
    {kTaskWork, 3, 0, 0.0f, 0, InitJackorraButton, "O JACKORRA BUTTON"}, // 81
    {kTaskWork | kTaskMotionWork, 3, 0, 0.0f, 0, InitIceKey, "O KEYICE"}, // 82
    {kTaskWork | kTaskMotionWork, 3, 0, 0.0f, 0, InitKartPass, "O KARTPASS"}, // 83
    {kTaskWork, 3, 0, 0.0f, 0, InitOfficeBarricade, "O OFFICE BARRICADE"}, // 84
    {kTaskWork, 3, 0, 0.0f, 0, InitOfficeDoor, "O OFFICE DOOR"}, // 85
    {kTaskWork | kTaskMotionWork, 3, 0, 0.0f, 0, InitContainer, "O CONTAINER"}, // 86
    {kTaskWork, 3, 0, 0.0f, 0, InitKeyBlock, "O KEYBLOCK"}, // 87
    kUnplacedKind, // 88
    kUnplacedKind, // 89
    kUnplacedKind, // 90
    kUnplacedKind, // 91
    kUnplacedKind, // 92
    kUnplacedKind, // 93
    kUnplacedKind, // 94
    kUnplacedKind, // 95
    kUnplacedKind, // 96
    kUnplacedKind, // 97
    {kTaskWork, 3, 0, 0.0f, 0, InitPowerBox, "O POWERBOX"}, // 98
    {kTaskWork | kTaskMotionWork, 3, 0, 0.0f, 0, InitRealEgg, "O REALEGG"}, // 99
    {kTaskWork | kTaskMotionWork, 3, 0, 0.0f, 0, InitFakeEgg, "O FAKEEGG"}, // 100
    {kTaskWork | kTaskMotionWork, 3, 0, 0.0f, 0, InitMopiCard, "O MOPICARD"}, // 101
    {kTaskWork, 3, 0, 0.0f, 0, InitHiddenDoor, "O HIDDENDOOR"}, // 102
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, InitLightChanger, "O LIGHTCHANGER"}, // 103
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, InitKartChanger, "O KARTCHANGER"}, // 104
    // 105, our place for the upgrade items found in the city
    {kTaskWork | kTaskMotionWork | kTaskExtWork | kTaskSmallWork, 3, 0, 0.0f, 0, InitLevelItem, "O LevelItem"},
    {kTaskWork, 3, 0, 0.0f, 0, InitPlacedPeople, "O PEOPLE"}, // 106, our place for the field's standing people
    {kTaskWork | kTaskMotionWork, 3, 0, 0.0f, 0, ObjMannequinExec, "O MANNEQUIN"}, // 107
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, InitEmblemObject, "O EMBLEM"}, // 108
};
// The emblem has to be the last row, at index 108, so the table must hold 109 rows. A row dropped
// or added by mistake would shift the kinds after it without any other complaint from the
// compiler, and this stops the build instead. It checks the count alone: two rows swapped, or one
// removed and another added elsewhere, still pass, so the numbers beside the rows have to be kept
// right by hand. Adding a kind after the emblem means changing this check too.
static_assert(std::size(kVellgroveKinds) == kEmblemIndex + 1);
// The count comes from the array itself, 109 at present, so it can't drift from the rows. The list
// only points at the table, which has static storage and so outlives each user of it. Being
// constinit, both are filled in before any code runs, and start-up code elsewhere can read them
// whatever order the program's files are initialised in. The names here are local to this file;
// other code reaches the list through the three level records below.
constinit const ObjectList kVellgrove = {std::size(kVellgroveKinds), kVellgroveKinds};

} // namespace

// One list for all acts of the field's three levels.
constinit const LevelObjectLists VellgroveObjectLists = {Level::VellgroveFirst, {&kVellgrove, &kVellgrove, &kVellgrove, &kVellgrove, &kVellgrove, &kVellgrove}};
// The second of the three levels, reached by adding one to the first, so it relies on the level
// numbers running on without a gap. Its six entries all point at the same list as the first
// level's, and nothing is copied: a row changed in the table changes for each act of all three
// levels at once. To give a single act its own kinds, point that one entry at another ObjectList
// and leave the shared table alone.
constinit const LevelObjectLists Vellgrove27ObjectLists = {Level::VellgroveFirst + 1, {&kVellgrove, &kVellgrove, &kVellgrove, &kVellgrove, &kVellgrove, &kVellgrove}};
// The last level is named by its own constant and not counted from the first. A const at namespace
// scope is private to its file unless an extern declaration has been seen before it, so a
// declaration of these three records must stay visible here for other files to link to them. The
// six entries again share the one list, so a kind number means the same thing in all three levels
// and a placement keeps its meaning if it is moved between them.
constinit const LevelObjectLists Vellgrove28ObjectLists = {Level::VellgroveLast, {&kVellgrove, &kVellgrove, &kVellgrove, &kVellgrove, &kVellgrove, &kVellgrove}};
