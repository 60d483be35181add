// Cindrel's object list: one list of 97 kinds for acts 0-2, the common kinds
// first, then the volcano's own. Rows the stage leaves free hold no kind; the
// clear marker "O CLROBJ" takes the first of them (83). Row 89 is the robot
// Q-704, whose fight comes with the bosses. The pulley rides are not here:
// the cable paths of act 0 start them.
#include "bosses/robots/q704/q704.h"
#include "characters/brakklod/brakklod.h"
#include "core/ids.h"
#include "enemies/misc/markers.h"
#include "objects/common/balloon.h"
#include "objects/common/goal_capsule.h"
#include "objects/common/grass.h"
#include "objects/common/hints.h"
#include "objects/common/invisible_colliders.h"
#include "objects/common/iron_balls.h"
#include "objects/common/item_boxes.h"
#include "objects/common/jump_panels.h"
#include "objects/common/rings.h"
#include "objects/common/rockets.h"
#include "objects/common/save_point.h"
#include "objects/common/spikes.h"
#include "objects/common/springs.h"
#include "objects/common/switches.h"
#include "objects/object_lists.h"
#include "stages/cindrel/breaking_steps.h"
#include "stages/cindrel/creatures.h"
#include "stages/cindrel/eruption.h"
#include "stages/cindrel/fires.h"
#include "stages/cindrel/ladders.h"
#include "stages/cindrel/lava.h"
#include "stages/cindrel/lights.h"
#include "stages/cindrel/mechanisms.h"
#include "stages/cindrel/propeller.h"
#include "stages/cindrel/rocks.h"
#include "stages/cindrel/scenery.h"
#include "stages/cindrel/swinging.h"

#include <iterator>

namespace {

// A row's place in this array is its kind number, so rows must not be moved or removed:
// CommonKindsThen puts 21 kinds in front, and the first row here becomes 21. Rows without
// kSpawnOwnRange leave their range at 0. The ranges written out as figures are squares, which fits
// a test against a squared distance: 1440000 is 1200 x 1200, 638401 is 799 x 799 and 62500 is 250
// x 250. One routine may serve several rows: 52 and 53 both run BreakStepMain, and the plain props
// share the CindrelPropMain template, told apart by its argument alone.
constexpr auto kKinds = CommonKindsThen({
    {kTaskWork, 3, kSpawnOwnRange, 1440000.0f, 0, InitDynamite, "O DYNAMITE"}, // 21
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, FlameJetMain, "o_honoo"}, // 22
    {kTaskWork, 3, 0, 0.0f, 0, CindrelPropMain<kPropKomokosu>, "o_komokosu"}, // 23
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 25000000.0f, 0, LavaSeaMain, "o_yougan"}, // 24
    {kTaskWork, 3, 0, 0.0f, 0, Untei1Main, "o_untei1"}, // 25
    {kTaskWork, 3, 0, 0.0f, 0, Untei2Main, "o_untei2"}, // 26
    {kTaskWork, 3, 0, 0.0f, 0, Untei3Main, "o_untei3"}, // 27
    {kTaskWork, 3, 0, 0.0f, 0, Untei6Main, "o_untei6"}, // 28
    {kTaskWork, 3, 0, 0.0f, 0, CindrelPropMain<kPropHaka>, "O HAKA"}, // 29
    {kTaskWork, 3, 0, 0.0f, 0, CindrelPropMain<kPropChair>, "O CHAIR"}, // 30
    {kTaskWork, 3, 0, 0.0f, 0, BoneHeadMain, "O BONEHEAD"}, // 31
    {kTaskWork, 3, 0, 0.0f, 0, BoneStickMain, "O BONESTICK"}, // 32
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 638401.0f, 0, LavaRaftMain, "O MASIBA"}, // 33
    {kTaskWork, 3, 0, 0.0f, 0, GraveMain, "O GRAVE"}, // 34
    {kTaskWork, 3, 0, 0.0f, 0, LightMain, "O LIGHT"}, // 35
    {kTaskWork, 3, 0, 0.0f, 0, CindrelPropMain<kPropPipeI>, "O PIPEI"}, // 36
    {kTaskWork, 3, 0, 0.0f, 0, CindrelPropMain<kPropPipeL>, "O PIPEL"}, // 37
    {kTaskWork, 3, 0, 0.0f, 0, CindrelPropMain<kPropPipeBox>, "O PIPEBOX"}, // 38
    {kTaskWork, 3, 0, 0.0f, 0, SmokingVentMain, "O VENT"}, // 39
    {kTaskMotionWork | kTaskWork, 3, kSpawnOwnRange, 998001.0f, 0, HammerMain, "O HANMA"}, // 40
    {kTaskWork, 3, kSpawnOwnRange, 249001.0f, 0, CindrelPropMain<kPropSaku>, "O SAKU"}, // 41
    {kTaskWork, 6, kSpawnOwnRange, 249001.0f, 0, CindrelPropMain<kPropSaku2>, "O SAKU2"}, // 42
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, CindrelPropMain<kPropRouya>, "O ROUYA"}, // 43
    {kTaskWork, 3, 0, 0.0f, 0, LightBMain, "O LIGHTB"}, // 44
    {kTaskWork, 3, 0, 0.0f, 0, OglMain, "OGL"}, // 45
    {kTaskWork, 3, 0, 0.0f, 0, ExRockMain, "Ex Rock"}, // 46
    {kTaskMotionWork | kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, EruptMain, "O Erupt"}, // 47
    {kTaskWork, 3, kSpawnOwnRange, 1000000.0f, 0, GearMain, "O GEAR"}, // 48
    {kTaskWork, 3, 0, 0.0f, 0, RelayPostMain, "O RELAY P"}, // 49
    {kTaskWork, 3, 0, 0.0f, 0, CindrelPropMain<kPropSignboard>, "O SIGNBOARD"}, // 50
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 998001.0f, 0, PropellerMain, "O PROPELLER"}, // 51
    {kTaskWork, 3, kSpawnOwnRange, 638401.0f, 0, BreakStepMain, "O BREAKSTEP"}, // 52
    {kTaskWork, 3, kSpawnOwnRange, 638401.0f, 0, BreakStepMain, "O BREAKSTEP2"}, // 53
    {kTaskWork | kTaskSmallWork, 3, 0, 0.0f, 0, ThreadSpiderMain, "Mtn SpiderA"}, // 54
    {kTaskMotionWork | kTaskWork, 3, 0, 0.0f, 0, CrawlingSpiderMain, "Mtn SpiderB"}, // 55
    {kTaskWork, 3, 0, 0.0f, 0, CindrelPropMain<kPropTree1>, "O TREE1"}, // 56
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, LidMain, "O Futa"}, // 57
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, MagmaCntMain, "MagmaCnt"}, // 58
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 62500.0f, 0, SyuujinMain<kSyuujinB>, "Syuujin b"}, // 59
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 62500.0f, 0, SyuujinMain<kSyuujinR>, "Syuujin r"}, // 60
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 62500.0f, 0, SyuujinMain<kSyuujinG>, "Syuujin g"}, // 61
    {kTaskMotionWork | kTaskWork, 3, kSpawnOwnRange, 10000.0f, 0, MountainGrassMain, "O MT KUSA"}, // 62
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 640000.0f, 0, SuspensionBridgeMain<0>, "O TURI1"}, // 63
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 640000.0f, 0, SuspensionBridgeMain<1>, "O TURI2"}, // 64
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 640000.0f, 0, SuspensionBridgeMain<2>, "O TURI3"}, // 65
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 640000.0f, 0, SuspensionBridgeMain<3>, "O TURI4"}, // 66
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, FootholdMain, "O ASIBA1"}, // 67
    {kTaskWork, 3, 0, 0.0f, 0, CindrelPropMain<kPropTree2>, "O TREE2"}, // 68
    {kTaskMotionWork | kTaskWork | kTaskExtWork | kTaskSmallWork, 3, kSpawnOwnRange, 40000.0f, 0, BatMain, "O Bat"}, // 69
    {kTaskWork, 3, 0, 0.0f, 0, CindrelPropMain<kPropSoto>, "MT_SOTO"}, // 70
    {kTaskWork, 3, 0, 0.0f, 0, CindrelPropMain<kPropTbox>, "MT_TBOX"}, // 71
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, HagoMain, "O HAGO"}, // 72
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 638401.0f, 0, ZakoMain, "O ZAKO"}, // 73
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 638401.0f, 0, ZakoBMain, "O ZAKO_B"}, // 74
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 810000.0f, 0, DekaMain, "O DEKA"}, // 75
    {kTaskWork, 3, 0, 0.0f, 0, LampMain<0>, "O LAMP1"}, // 76
    {kTaskWork, 3, 0, 0.0f, 0, LampMain<1>, "O LAMP2"}, // 77
    {kTaskMotionWork | kTaskWork, 3, kSpawnOwnRange, 1000000.0f, 0, PaddleMain, "O HATAKI"}, // 78
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 998001.0f, 0, LavaPoolMain, "O MYOUGAN"}, // 79
    {kTaskWork, 3, 0, 0.0f, 0, CindrelPropMain<kPropTsaku>, "MT_TSAKU"}, // 80
    {kTaskWork, 3, kSpawnOwnRange, 10000.0f, 0, BlowMain, "O BLOW"}, // 81
    {kTaskWork, 3, kSpawnOwnRange, 10000.0f, 0, Blow2Main, "O BLOW2"}, // 82
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, ClearMarkerExec, "O CLROBJ"}, // 83
    kUnplacedKind, // 84
    kUnplacedKind, // 85
    kUnplacedKind, // 86
    kUnplacedKind, // 87
    {kTaskWork, 3, kSpawnOwnRange, 25000000.0f, 0, Q702LavaMain, "O YQ702"}, // 88
    {kTaskWork | kTaskSmallWork, 3, 0, 0.0f, 0, Q704Main, "E Q_704"}, // 89
    kUnplacedKind, // 90
    kUnplacedKind, // 91
    kUnplacedKind, // 92
    kUnplacedKind, // 93
    kUnplacedKind, // 94
    kUnplacedKind, // 95
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 250000.0f, 0, RockPoleMain, "O BPOLE"}, // 96
});
// The list must end at kind 96: the 21 common kinds and the 76 rows above make 97. A row added or
// dropped stops the build here, and so does a change in the number of common kinds, which would
// shift the stage's own numbers. Only the count is checked, so two swapped rows still compile and
// exchange their kind numbers. To use a free slot, replace a kUnplacedKind where it stands; 84 to
// 87 and 90 to 95 are held open.
static_assert(std::size(kKinds) == 97);
// This holds the row count and a pointer to the rows, not a copy of them. kKinds sits at namespace
// scope, so the pointer stays good for the whole run, and taking the count from kKinds.size()
// keeps the two in step when rows change. constinit makes the compiler reject an initialiser that
// would have to run at start-up, so the list is ready before any dynamic initialisation in other
// source files.
constinit const ObjectList kList = {kKinds.size(), kKinds.data()};
// Only the address of HammerGameObjectList is needed here, which is a constant even though its
// contents are defined elsewhere. A kind number looked up through this pointer means whatever that
// list holds at that place, not the row of the same number above.
constexpr const ObjectList* kFallback = &HammerGameObjectList;

} // namespace

// Slots 0 to 2 point at the same kList, so kind 51 is the propeller in each of those acts and an
// edit to one row reaches all three at once. An act that needs a different row needs an array and
// an ObjectList of its own. Slots 3 and 4 take the fallback list. Slot 5 is null, so a reader of
// this table has to test the pointer before following it.
constinit const LevelObjectLists CindrelObjectLists = {Level::Cindrel, {&kList, &kList, &kList, kFallback, kFallback, nullptr}};
