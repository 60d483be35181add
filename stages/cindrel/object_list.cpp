// Cindrel's object list: one list of 97 kinds for acts 0-2, the common kinds
// first, then the volcano's own. Rows the stage leaves free hold no kind; the
// clear marker "O CLROBJ" takes the first of them (83). Row 89 is the robot
// Q-704, whose fight comes with the bosses.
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
#include "stages/cindrel/eruption.h"
#include "stages/cindrel/fires.h"
#include "stages/cindrel/ladders.h"
#include "stages/cindrel/lava.h"
#include "stages/cindrel/mechanisms.h"
#include "stages/cindrel/propeller.h"
#include "stages/cindrel/rocks.h"

#include <iterator>

namespace {

constexpr auto kKinds = CommonKindsThen({
    {kTaskWork, 3, kSpawnOwnRange, 1440000.0f, 0, InitDynamite, "O DYNAMITE"}, // 21
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, FlameJetMain, "o_honoo"}, // 22
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "o_komokosu"}, // 23
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 25000000.0f, 0, LavaSeaMain, "o_yougan"}, // 24
    {kTaskWork, 3, 0, 0.0f, 0, Untei1Main, "o_untei1"}, // 25
    {kTaskWork, 3, 0, 0.0f, 0, Untei2Main, "o_untei2"}, // 26
    {kTaskWork, 3, 0, 0.0f, 0, Untei3Main, "o_untei3"}, // 27
    {kTaskWork, 3, 0, 0.0f, 0, Untei6Main, "o_untei6"}, // 28
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O HAKA"}, // 29
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O CHAIR"}, // 30
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O BONEHEAD"}, // 31
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O BONESTICK"}, // 32
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 638401.0f, 0, LavaRaftMain, "O MASIBA"}, // 33
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O GRAVE"}, // 34
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O LIGHT"}, // 35
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O PIPEI"}, // 36
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O PIPEL"}, // 37
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O PIPEBOX"}, // 38
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O VENT"}, // 39
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O HANMA"}, // 40
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O SAKU"}, // 41
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O SAKU2"}, // 42
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O ROUYA"}, // 43
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O LIGHTB"}, // 44
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "OGL"}, // 45
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "Ex Rock"}, // 46
    {kTaskMotionWork | kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, EruptMain, "O Erupt"}, // 47
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O GEAR"}, // 48
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O RELAY P"}, // 49
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O SIGNBOARD"}, // 50
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 998001.0f, 0, PropellerMain, "O PROPELLER"}, // 51
    {kTaskWork, 3, kSpawnOwnRange, 638401.0f, 0, BreakStepMain, "O BREAKSTEP"}, // 52
    {kTaskWork, 3, kSpawnOwnRange, 638401.0f, 0, BreakStepMain, "O BREAKSTEP2"}, // 53
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "Mtn SpiderA"}, // 54
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "Mtn SpiderB"}, // 55
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O TREE1"}, // 56
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O Futa"}, // 57
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, MagmaCntMain, "MagmaCnt"}, // 58
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "Syuujin b"}, // 59
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "Syuujin r"}, // 60
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "Syuujin g"}, // 61
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O MT KUSA"}, // 62
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O TURI1"}, // 63
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O TURI2"}, // 64
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O TURI3"}, // 65
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O TURI4"}, // 66
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, FootholdMain, "O ASIBA1"}, // 67
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O TREE2"}, // 68
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O Bat"}, // 69
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "MT_SOTO"}, // 70
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "MT_TBOX"}, // 71
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O HAGO"}, // 72
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 638401.0f, 0, ZakoMain, "O ZAKO"}, // 73
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 638401.0f, 0, ZakoBMain, "O ZAKO_B"}, // 74
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O DEKA"}, // 75
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O LAMP1"}, // 76
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O LAMP2"}, // 77
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O HATAKI"}, // 78
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 998001.0f, 0, LavaPoolMain, "O MYOUGAN"}, // 79
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "MT_TSAKU"}, // 80
    {kTaskWork, 3, kSpawnOwnRange, 10000.0f, 0, BlowMain, "O BLOW"}, // 81
    {kTaskWork, 3, kSpawnOwnRange, 10000.0f, 0, Blow2Main, "O BLOW2"}, // 82
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, ClearMarkerExec, "O CLROBJ"}, // 83
    kUnplacedKind, // 84
    kUnplacedKind, // 85
    kUnplacedKind, // 86
    kUnplacedKind, // 87
    {kTaskWork, 3, kSpawnOwnRange, 25000000.0f, 0, Q702LavaMain, "O YQ702"}, // 88
    // pending: Q704Main()
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "E Q_704"}, // 89
    kUnplacedKind, // 90
    kUnplacedKind, // 91
    kUnplacedKind, // 92
    kUnplacedKind, // 93
    kUnplacedKind, // 94
    kUnplacedKind, // 95
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 250000.0f, 0, RockPoleMain, "O BPOLE"}, // 96
});
static_assert(std::size(kKinds) == 97);
constinit const ObjectList kList = {kKinds.size(), kKinds.data()};
constexpr const ObjectList* kFallback = &HammerGameObjectList;

} // namespace

constinit const LevelObjectLists CindrelObjectLists = {Level::Cindrel, {&kList, &kList, &kList, kFallback, kFallback, nullptr}};
