// Vinecrypt's object list: one list of 86 kinds for acts 0-2. The common
// kinds come first, all but the item box (0-12); then the ruin's own, the
// light puzzle (13-19), the switches and doors (20-24), the panels, water,
// traps, boxes, statues, grass and footholds (25-61); the water snake, the
// switch-started line of rings and the spiked orb of Brakklod's hunt (62-64)
// and the clear marker (65). Rows 66-85 hold no kind. The giant snake, the
// path cameras and the slides are not here: the acts' paths start them.
#include <iterator>

#include "core/ids.h"
#include "enemies/kinds/hevy.h"
#include "enemies/kinds/uni.h"
#include "enemies/misc/markers.h"
#include "objects/common/ring_line.h"
#include "objects/common_kinds.h"
#include "objects/object_lists.h"
#include "stages/vinecrypt/box_piles.h"
#include "stages/vinecrypt/footholds.h"
#include "stages/vinecrypt/light_puzzle.h"
#include "stages/vinecrypt/phase_panels.h"
#include "stages/vinecrypt/rising_boxes.h"
#include "stages/vinecrypt/ruin_grass.h"
#include "stages/vinecrypt/snake_statues.h"
#include "stages/vinecrypt/switches.h"
#include "stages/vinecrypt/traps.h"
#include "stages/vinecrypt/water_surface.h"
#include "stages/vinecrypt/waterfall.h"

namespace {

// A row's place in the array is its kind number, so a row put in or taken out renumbers those
// after it; a kind is dropped by putting kUnplacedKind in its row. Of the rows written out here,
// those with kSpawnOwnRange give a range in the next field and the others leave both at 0. The
// ranges given as numbers are squares: 160000 is 400 x 400, 360000 is 600 x 600, 4000000 is 2000 x
// 2000. Rows 20, 26, 57 and 63 ask for a second work block besides kTaskWork.
constexpr ObjectListEntry kKinds[] = {
    kRingKind, kSpringKind, kSpringBKind, kDashPanelKind, kSwingingIronBallKind, kBobbingIronBallKind, kSpikesKind,
    kEmeraldPieceKind, kGoalCapsuleKind, kSwitchKind, kGrassKind, kDashRingKind, kBalloonKind, // 0-12
    {kTaskWork, 3, 0, 0.0f, 0, HandMirrorMain, "O RMIRROR"},                                      // 13
    {kTaskWork, 3, 0, 0.0f, 0, BeamTorchMain, "O_MRSNA"},                                          // 14
    {kTaskWork, 3, 0, 0.0f, 0, BigMirrorMain, "O BIGMR"},                                          // 15
    {kTaskWork, 3, kSpawnOwnRange, 1000000.0f, 0, BeamPillarMain, "O HOGHASIRA"},                  // 16
    {kTaskWork, 3, kSpawnOwnRange, 1000000.0f, 0, BeamLightConeMain, "O FOG_LI"},                  // 17
    {kTaskWork, 3, 0, 0.0f, 0, FogSwitchMain, "O FOG_SW"},                                         // 18
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, RuinLightMain, "O RLIGHT"},                       // 19
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 360000.0f, 0, AokiSwitchMain, "AokiSwitch"},    // 20
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, TripleSwitchDoorMain, "O SW DOOR"},              // 21
    {kTaskWork, 3, 0, 0.0f, 0, SideDoorMain, "O SW DOOR X"},                                       // 22
    {kTaskWork, 3, 0, 0.0f, 0, DoorMarkerMain, "O Dou1"},                                          // 23
    {kTaskWork, 3, 0, 0.0f, 0, DoorMarker2Main, "O Dou2"},                                         // 24
    {kTaskWork, 3, 0, 0.0f, 0, PhaseSwitchMain, "O TSWITCH"},                                     // 25
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, PhasePanelMain, "O TPANEL"},                         // 26
    {kTaskWork, 3, 0, 0.0f, 0, WaterfallMain, "O TAKI"}, // 27
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, WaterSurfaceMain, "O Suimen"},                 // 28
    {kTaskWork, 3, 0, 0.0f, 0, TapMain, "O TAP"}, // 29
    {kTaskWork, 3, 0, 0.0f, 0, SpikeStandUDMain, "TogedaiUD"}, // 30
    {kTaskWork, 3, 0, 0.0f, 0, SpikeStandDMain, "TogedaiD"}, // 31
    {kTaskWork, 3, 0, 0.0f, 0, MovingGateMain, "Gate"}, // 32
    {kTaskWork, 3, 0, 0.0f, 0, SpikesMain, "Toge"}, // 33
    {kTaskWork, 3, 0, 0.0f, 0, BurningBowMain, "BurningBow"}, // 34
    {kTaskWork, 3, 0, 0.0f, 0, RisingBoxMain, "O RNDBOX"}, // 35
    {kTaskWork, 3, 0, 0.0f, 0, RisingDamageBoxMain, "O R DBOX"}, // 36
    {kTaskWork, 3, 0, 0.0f, 0, SpikedDrumMain, "O RRAF"}, // 37
    {kTaskWork, 3, 0, 0.0f, 0, VinecryptFireMain, "O FIRE"}, // 38
    {kTaskWork, 3, 0, 0.0f, 0, vinecrypt::SnakeStatueMain, "HebiZou"}, // 39
    {kTaskWork, 3, 0, 0.0f, 0, SnakeStatueLMain, "HebiZouL"}, // 40
    {kTaskWork, 3, 0, 0.0f, 0, SnakeStatueRMain, "HebiZouR"}, // 41
    {kTaskWork, 3, 0, 0.0f, 0, SnakeGateMain, "HebiGate"}, // 42
    {kTaskWork, 3, 0, 0.0f, 0, BreakableBoxPileMain, "O BROOBJ"}, // 43
    {kTaskWork, 3, 0, 0.0f, 0, TouchBoxPileMain, "HakoAF"}, // 44
    {kTaskWork, 3, 0, 0.0f, 0, TurnCubeMain, "TurnCube"}, // 45
    {kTaskWork, 3, 0, 0.0f, 0, GrassAMain, "KusaA"}, // 46
    {kTaskWork, 3, 0, 0.0f, 0, GrassBMain, "KusaB"}, // 47
    {kTaskWork, 3, 0, 0.0f, 0, GrassCMain, "KusaC"}, // 48
    {kTaskWork, 3, 0, 0.0f, 0, UnderGrassMain, "Shitakusa"}, // 49
    {kTaskWork, 3, 0, 0.0f, 0, CliffGrassMain, "GakeKusa"}, // 50
    {kTaskWork, 3, kSpawnOwnRange, 160000.0f, 0, Ashiba01Main, "Ashiba01"},                         // 51
    {kTaskWork, 3, kSpawnOwnRange, 160000.0f, 0, Ashiba02Main, "Ashiba02"},                         // 52
    {kTaskWork, 3, kSpawnOwnRange, 160000.0f, 0, Ashiba03Main, "Ashiba03"},                         // 53
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, Ashikabe01Main, "Ashikabe01"},                     // 54
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, Ashikabe02Main, "Ashikabe02"},                     // 55
    {kTaskWork, 3, 0, 0.0f, 0, UkiUkiMain, "UkiUki"},                                               // 56
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, JumpBoardMain, "VinecryptJumpdai"},                   // 57
    {kTaskWork, 3, 0, 0.0f, 0, Hasira1Main, "Hasira1"},                                             // 58
    {kTaskWork, 3, 0, 0.0f, 0, Hasira2Main, "Hasira2"},                                             // 59
    {kTaskWork, 3, 0, 0.0f, 0, SekicyuuMain, "Sekicyuu"},                                           // 60
    {kTaskWork, 3, 0, 0.0f, 0, TerasuMain, "Terasu"},                                               // 61
    {kTaskWork, 3, 0, 0.0f, 0, EnemyHevyExec, "E HEVY"}, // 62
    {kTaskWork | kTaskMotionWork, 3, 0, 0.0f, 0, RingLineMain, "O LINE RING"}, // 63
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, EnemyUniCInit, "E UNI C"},     // 64
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, ClearMarkerExec, "O CLROBJ"}, // 65
    kUnplacedKind, kUnplacedKind, kUnplacedKind, kUnplacedKind, kUnplacedKind, // 66-70
    kUnplacedKind, kUnplacedKind, kUnplacedKind, kUnplacedKind, kUnplacedKind, // 71-75
    kUnplacedKind, kUnplacedKind, kUnplacedKind, kUnplacedKind, kUnplacedKind, // 76-80
    kUnplacedKind, kUnplacedKind, kUnplacedKind, kUnplacedKind, kUnplacedKind, // 81-85
};
// The 13 common rows, the 53 written out (13 to 65) and the 20 of kUnplacedKind add up to 86. A
// lost or doubled row stops the build here; otherwise it would shift the later kinds unnoticed, as
// the numbers at the line ends are just comments. Two swapped rows still pass.
static_assert(std::size(kKinds) == 86);
// The count comes from the array, so a change of length needs no second edit here. constinit makes
// the compiler refuse an initialiser that runs at start-up, so the list is complete before another
// file's constructors could read it. It points to kKinds and copies nothing, which holds because
// both last as long as the program.
constinit const ObjectList kList = {std::size(kKinds), kKinds};
// Just the address is needed at compile time, so the list itself may be defined elsewhere. Where
// this pointer is used, a kind number means a row of HammerGameObjectList and not of kKinds.
constexpr const ObjectList* kFallback = &HammerGameObjectList;

} // namespace

// The slots go by act, counted from 0. Slots 0 to 2 share one list, so an edit to a row of kKinds
// reaches all three acts, and a kind that differs in one act would need a second list. Slots 3 and
// 4 take the fallback. Slot 5 is null, so code that picks a slot has to allow for having no list.
constinit const LevelObjectLists VinecryptObjectLists = {Level::Vinecrypt,
                                                         {&kList, &kList, &kList, kFallback, kFallback, nullptr}};
