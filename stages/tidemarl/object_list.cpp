// Tidemarl's object list: the common kinds, then the beach's own.
#include "characters/brakklod/brakklod.h"
#include "characters/gub/fishing/fish.h"
#include "characters/gub/fishing/frog.h"
#include "core/ids.h"
#include "enemies/kinds/amemb.h"
#include "enemies/kinds/saru.h"
#include "objects/common/balloon.h"
#include "objects/common/bubbles.h"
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
#include "stages/tidemarl/band_launcher.h"
#include "stages/tidemarl/clear_target.h"
#include "stages/tidemarl/beach_rocks.h"
#include "stages/tidemarl/dolphins.h"
#include "stages/tidemarl/drop_press.h"
#include "stages/tidemarl/fish_school.h"
#include "stages/tidemarl/footprints.h"
#include "stages/tidemarl/gulls.h"
#include "stages/tidemarl/parasol.h"
#include "stages/tidemarl/pier.h"
#include "stages/tidemarl/plants.h"
#include "stages/tidemarl/scenery.h"
#include "stages/tidemarl/sea_creature.h"
#include "stages/tidemarl/sea_rocks.h"

#include <iterator>

namespace {

constinit const ObjectListEntry kKinds[] = {
    {2, 3, 1, kCommonObjectRange, 0, RingMain, "RING   "},
    {2, 2, 1, kCommonObjectRange, 0, SpringMain, "SPRING "},
    {2, 2, 1, kCommonObjectRange, 0, SpringBMain, "SPRINGB"},
    {3, 3, 1, kCommonObjectRange, 0, DashPanelMain, "O AXPNL"},
    {6, 3, 1, kCommonObjectRange, 0, InitSwingingIronBall, "O IRONB"},
    {2, 3, 1, kCommonObjectRange, 0, InitBobbingIronBall, "O FeBJG"},
    {2, 3, 1, kCommonObjectRange, 0, InitSpikes, "O TOGE"},
    {3, 3, 1, kCommonObjectRange, 0, EmeraldPieceMain, "O EME P"},
    {2, 3, 1, kCommonObjectRange, 0, GoalCapsuleMain, "O RELEASE"},
    {6, 3, 1, kCommonObjectRange, 0, InitSwitchObject, "O SWITCH"},
    {6, 3, 1, 160000.0f, 0, GrassMain, "CMN KUSA"}, // its attack record holds a pointer: the ext block
    {14, 3, 1, kCommonObjectRange, 0, DashRingMain, "CMN_DRING"},
    {2, 3, 1, kCommonObjectRange, 0, BalloonMain, "O BALOON"},
    {2, 3, 1, 160000.0f, 0, InitItemBox, "O ITEMBOX"},
    {14, 2, 1, kCommonObjectRange, 0, RocketHMain, "Rocket H"},
    {14, 2, 1, kCommonObjectRange, 0, RocketHSMain, "Rocket HS"},
    {14, 2, 1, kCommonObjectRange, 0, RocketVMain, "Rocket V"},
    {14, 2, 1, kCommonObjectRange, 0, RocketVSMain, "Rocket VS"},
    {2, 2, 1, 4000000.0f, 0, InitJumpPanel, "O JPanel"},
    {15, 6, 1, kCommonObjectRange, 0, SavePointMain, "O Save Point"},
    {2, 3, 1, kCommonObjectRange, 0, CollisionWallExec, "WALL   "},
    {2, 3, 1, kCommonObjectRange, 0, nullptr, "O_GRING"},
    {2, 2, 1, kCommonObjectRange, 0, CollisionSphereExec, "C SPHERE"},
    {2, 2, 1, kCommonObjectRange, 0, CollisionCylinderExec, "C CYLINDER"},
    {2, 2, 1, kCommonObjectRange, 0, CollisionCubeExec, "C CUBE"},
    {2, 2, 1, kCommonObjectRange, 0, OttottoExec, "OTTOTTO"},
    {2, 2, 1, kCommonObjectRange, 0, HintOrbMain, "O OSSRA"},
    {2, 2, 1, 40000.0f, 0, BubbleSourceInit, "O BUBBLE"},
    {2, 4, 1, 40000.0f, 0, BubbleEmitterMain, "O BUBBLES"},
    {2, 3, 1, kCommonObjectRange, 0, EnemySaruInit, "E SARU  "},
    {2, 3, 1, 160000.0f, 0, nullptr, "E SAITO"},
    {2, 3, 1, kCommonObjectRange, 0, EnemyAmembInit, "E AMEMB"},
    {2, 3, 1, 360000.0f, 0, PalmExec<0>, "YASI0   "},
    {2, 3, 1, 360000.0f, 0, PalmExec<1>, "YASI1   "},
    {2, 3, 1, 360000.0f, 0, PalmExec<2>, "YASI2   "},
    {2, 3, 1, 360000.0f, 0, PalmExec<3>, "YASI3   "},
    {6, 3, 1, 360000.0f, 0, TidemarlSceneryMain<kSceneryBFloot>, "O BFLOOT   "},
    {6, 3, 1, 360000.0f, 0, TidemarlSceneryMain<kSceneryBunga>, "O BUNGA   "},
    {10, 3, 1, 160000.0f, 0, DropPressExec, "O BGIRO   "},
    {15, 3, 1, 360000.0f, 0, FloatRockExec, "O IWA   "},
    {6, 3, 1, 360000.0f, 0, JumpRockExec, "O JUMP   "},
    {6, 3, 1, 360000.0f, 0, TidemarlSceneryMain<kSceneryIwapo>, "O IWAPO   "},
    {6, 3, 1, 360000.0f, 0, TidemarlSceneryMain<kSceneryRock>, "O ROCK   "},
    {2, 3, 1, 360000.0f, 0, TidemarlSceneryMain<kSceneryFenA>, "O FENA   "},
    {2, 3, 1, 360000.0f, 0, TidemarlSceneryMain<kSceneryFenB>, "O FENB   "},
    {2, 3, 1, 422500.0f, 0, TidemarlSceneryMain<kSceneryFenC>, "O FENC   "},
    {2, 3, 1, 360000.0f, 0, TidemarlSceneryMain<kSceneryFenD>, "O FEND   "},
    {2, 3, 1, 360000.0f, 0, TidemarlSceneryMain<kSceneryCorA>, "O CORA   "},
    {2, 3, 1, 360000.0f, 0, TidemarlSceneryMain<kSceneryCorB>, "O CORB   "},
    {2, 3, 1, 360000.0f, 0, TidemarlSceneryMain<kSceneryGrasA>, "O GRASA   "},
    {2, 3, 1, 360000.0f, 0, TidemarlSceneryMain<kSceneryGrasB>, "O GRASB   "},
    {2, 3, 1, 360000.0f, 0, TidemarlSceneryMain<kSceneryGrasC>, "O GRASC   "},
    {2, 3, 1, 360000.0f, 0, TidemarlSceneryMain<kSceneryGrasD>, "O GRASD   "},
    {10, 3, 1, 3240000.0f, 0, DolphinMain, "O DOLPHIN   "},
    {2, 3, 1, 360000.0f, 0, TidemarlSceneryMain<kScenerySekityu>, "O SEKITYU   "},
    {11, 3, 1, 360000.0f, 0, GullExec, "O KAMOME   "},
    {11, 3, 1, 360000.0f, 0, WingedGullExec, "O KAMOMEL   "},
    {2, 3, 1, 360000.0f, 0, TidemarlSceneryMain<kSceneryKomomo>, "O KOMOMO   "},
    {2, 3, 1, 360000.0f, 0, ParasolMain, "O PARASOL"},
    {6, 3, 1, 250000.0f, 0, PierMain, "O PIER"},
    {2, 3, 1, 160000.0f, 0, BandMain, "O GOMBAN"},
    {2, 3, 1, 160000.0f, 0, FootprintMain, "O ASIATO"},
    {10, 3, 1, 160000.0f, 0, BKusaMain, "O BKUSA"},
    {10, 3, 1, 360000.0f, 0, MKusaMain, "O MKUSA"},
    {2, 3, 1, 160000.0f, 0, K2Main, "O K2"},
    {2, 3, 1, 160000.0f, 0, FishSchoolInit, "O SAKANA8K"},
    {3, 3, 1, 1000000.0f, 0, BigRockMain, "O BIGROCK"},
    {2, 3, 1, 160000.0f, 0, SeaCreatureSummonMain, "O AO SUMMON"},
    {2, 3, 1, 160000.0f, 0, SeaCreatureKillMain, "O AO KILL"},
    {2, 3, 1, 160000.0f, 0, SeaCreatureSummonOnPathMain, "O PO SUMMON"},
    {2, 3, 1, 1000000.0f, 0, WaterfallInit, "O TAKI"},
    {2, 3, 1, 360000.0f, 0, TidemarlSceneryMain<kSceneryRock2>, "O Rock2"},
    {3, 3, 1, 1000000.0f, 0, ArchRockInit, "O ARCHROCK"},
    {2, 3, 1, 360000.0f, 0, BedMain, "O BED"},
    {2, 3, 1, 360000.0f, 0, KasaMain, "O KASA"},
    {2, 3, 1, 160000.0f, 0, DolphinSwitchMain, "O DOLSW"},
    {3, 3, 1, 160000.0f, 0, FishGeneratorMain, "S BASS "},
    {3, 3, 1, 160000.0f, 0, FrogMain, "S KAERU"},
    {3, 3, 1, 90000.0f, 0, FishGeneratorMain, "S GENE "},
    {2, 3, 1, 360000.0f, 0, BeachWindBoxExec, "O BEWIND "},
    {2, 3, 1, 160000.0f, 0, TidemarlFrogExec, "O FROG "},
    {2, 3, 1, 160000.0f, 0, ClearTargetExec, "O BZ "},
    {15, 3, 1, 160000.0f, 0, InitItemBoxAir, "O ItemBoxAir"},
    {2, 0, 1, 1000000.0f, 0, nullptr, "BIGWJUMP"},
};
constinit const ObjectList kList = {std::size(kKinds), kKinds};
constexpr const ObjectList* kFallback = &HammerGameObjectList;

} // namespace

constinit const LevelObjectLists TidemarlObjectLists = {Level::Tidemarl, {&kList, &kList, &kList, kFallback, kFallback, nullptr}};
