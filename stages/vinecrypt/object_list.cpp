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
#include "objects/common_kinds.h"
#include "objects/object_lists.h"
#include "stages/vinecrypt/footholds.h"
#include "stages/vinecrypt/light_puzzle.h"
#include "stages/vinecrypt/phase_panels.h"
#include "stages/vinecrypt/switches.h"
#include "stages/vinecrypt/water_surface.h"

namespace {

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
    // pending: WaterfallMain()
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O TAKI"}, // 27
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, WaterSurfaceMain, "O Suimen"},                 // 28
    // pending: TapMain()
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O TAP"}, // 29
    // pending: SpikeStandUDMain()
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "TogedaiUD"}, // 30
    // pending: SpikeStandDMain()
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "TogedaiD"}, // 31
    // pending: MovingGateMain()
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "Gate"}, // 32
    // pending: SpikesMain()
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "Toge"}, // 33
    // pending: BurningBowMain()
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "BurningBow"}, // 34
    // pending: RisingBoxMain()
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O RNDBOX"}, // 35
    // pending: RisingDamageBoxMain()
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O R DBOX"}, // 36
    // pending: SpikedDrumMain()
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O RRAF"}, // 37
    // pending: VinecryptFireMain()
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O FIRE"}, // 38
    // pending: SnakeStatueMain()
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "HebiZou"}, // 39
    // pending: SnakeStatueLMain()
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "HebiZouL"}, // 40
    // pending: SnakeStatueRMain()
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "HebiZouR"}, // 41
    // pending: SnakeGateMain()
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "HebiGate"}, // 42
    // pending: BreakableBoxPileMain()
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O BROOBJ"}, // 43
    // pending: TouchBoxPileMain()
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "HakoAF"}, // 44
    // pending: TurnCubeMain()
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "TurnCube"}, // 45
    // pending: GrassAMain()
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "KusaA"}, // 46
    // pending: GrassBMain()
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "KusaB"}, // 47
    // pending: GrassCMain()
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "KusaC"}, // 48
    // pending: UnderGrassMain()
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "Shitakusa"}, // 49
    // pending: CliffGrassMain()
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "GakeKusa"}, // 50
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
    // pending: RingLineMain()
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O LINE RING"},                          // 63
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, EnemyUniCInit, "E UNI C"},     // 64
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, ClearMarkerExec, "O CLROBJ"}, // 65
    kUnplacedKind, kUnplacedKind, kUnplacedKind, kUnplacedKind, kUnplacedKind, // 66-70
    kUnplacedKind, kUnplacedKind, kUnplacedKind, kUnplacedKind, kUnplacedKind, // 71-75
    kUnplacedKind, kUnplacedKind, kUnplacedKind, kUnplacedKind, kUnplacedKind, // 76-80
    kUnplacedKind, kUnplacedKind, kUnplacedKind, kUnplacedKind, kUnplacedKind, // 81-85
};
static_assert(std::size(kKinds) == 86);
constinit const ObjectList kList = {std::size(kKinds), kKinds};
constexpr const ObjectList* kFallback = &HammerGameObjectList;

} // namespace

constinit const LevelObjectLists VinecryptObjectLists = {Level::Vinecrypt,
                                                         {&kList, &kList, &kList, kFallback, kFallback, nullptr}};
