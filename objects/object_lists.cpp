// The object lists of the levels: which kinds each level and act can place,
// under the kind indices its set files use.
#include "objects/set_manager.h"

#include <array>
#include <iterator>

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
#include "stages/tidemarl/dolphins.h"
#include "stages/tidemarl/drop_press.h"
#include "stages/tidemarl/sea_creature.h"
#include "stages/tidemarl/pier.h"
#include "stages/tidemarl/scenery.h"
#include "stages/tidemarl/sea_rocks.h"

namespace {

// Kinds whose routines are not in the game yet keep their row (placement
// records index by position) with no main, so they never spawn. Rows of a
// stage's own objects come with that stage.
constexpr float kCommonRange = 360000.0f;

// The kinds most action stages place under the same indices, with the
// values of the beach stage's list.
constexpr ObjectListEntry kCommonKinds[] = {
    {2, 3, kSpawnOwnRange, kCommonRange, 0, RingMain, "RING   "},
    {2, 2, kSpawnOwnRange, kCommonRange, 0, SpringMain, "SPRING "},
    {2, 2, kSpawnOwnRange, kCommonRange, 0, SpringBMain, "SPRINGB"},
    {3, 3, kSpawnOwnRange, kCommonRange, 0, DashPanelMain, "O AXPNL"},
    {6, 3, kSpawnOwnRange, kCommonRange, 0, InitSwingingIronBall, "O IRONB"},
    {2, 3, kSpawnOwnRange, kCommonRange, 0, InitBobbingIronBall, "O FeBJG"},
    {2, 3, kSpawnOwnRange, kCommonRange, 0, InitSpikes, "O TOGE"},
    {3, 3, kSpawnOwnRange, kCommonRange, 0, nullptr, "O EME P"},   // pending: EmeraldPieceMain()
    {2, 3, kSpawnOwnRange, kCommonRange, 0, GoalCapsuleMain, "O RELEASE"},
    {6, 3, kSpawnOwnRange, kCommonRange, 0, InitSwitchObject, "O SWITCH"},
    {6, 3, kSpawnOwnRange, 160000.0f, 0, GrassMain, "CMN KUSA"}, // its attack record holds a pointer
    {14, 3, kSpawnOwnRange, kCommonRange, 0, DashRingMain, "CMN_DRING"},
    {2, 3, kSpawnOwnRange, kCommonRange, 0, BalloonMain, "O BALOON"},
    {2, 3, kSpawnOwnRange, 160000.0f, 0, InitItemBox, "O ITEMBOX"},
    {14, 2, kSpawnOwnRange, kCommonRange, 0, RocketHMain, "Rocket H"},
    {14, 2, kSpawnOwnRange, kCommonRange, 0, RocketHSMain, "Rocket HS"},
    {14, 2, kSpawnOwnRange, kCommonRange, 0, RocketVMain, "Rocket V"},
    {14, 2, kSpawnOwnRange, kCommonRange, 0, RocketVSMain, "Rocket VS"},
    {2, 2, kSpawnOwnRange, 4000000.0f, 0, InitJumpPanel, "O JPanel"},
    {15, 6, kSpawnOwnRange, kCommonRange, 0, SavePointMain, "O Save Point"},
    {2, 3, kSpawnOwnRange, kCommonRange, 0, CollisionWallExec, "WALL   "},
};

// How many of the common kinds a level's list begins with.
constexpr ObjectList CommonPrefix(uint32_t count) { return {count, kCommonKinds}; }
constexpr ObjectList kCommon13 = CommonPrefix(13); // no item box
constexpr ObjectList kCommon14 = CommonPrefix(14);
constexpr ObjectList kCommon4 = CommonPrefix(4);
constexpr ObjectList kCommon3 = CommonPrefix(3);
constexpr ObjectList kRingOnly = CommonPrefix(1);

// The hammer game's level; its three kinds also serve the act slots that
// other levels leave unplayed.
constexpr ObjectListEntry kLevel0Kinds[] = {
    {2, 3, 0, 0.0f, 0, RingMain, "RING   "},
    {15, 3, kSpawnNoRangeTest, 0.0f, 0, nullptr, "Minigame Mogura"}, // the machine comes with its stage
    {2, 2, 0, 0.0f, 0, CollisionCubeExec, "C CUBE"},
};
constexpr ObjectList kLevel0List = {std::size(kLevel0Kinds), kLevel0Kinds};

constexpr ObjectListEntry kTidemarlKinds[] = {
    {2, 3, 1, kCommonRange, 0, RingMain, "RING   "},
    {2, 2, 1, kCommonRange, 0, SpringMain, "SPRING "},
    {2, 2, 1, kCommonRange, 0, SpringBMain, "SPRINGB"},
    {3, 3, 1, kCommonRange, 0, DashPanelMain, "O AXPNL"},
    {6, 3, 1, kCommonRange, 0, InitSwingingIronBall, "O IRONB"},
    {2, 3, 1, kCommonRange, 0, InitBobbingIronBall, "O FeBJG"},
    {2, 3, 1, kCommonRange, 0, InitSpikes, "O TOGE"},
    {2, 3, 0, 0.0f, 0, nullptr, "O EME P"}, // pending: EmeraldPieceMain()
    {2, 3, 1, kCommonRange, 0, GoalCapsuleMain, "O RELEASE"},
    {6, 3, 1, kCommonRange, 0, InitSwitchObject, "O SWITCH"},
    {6, 3, 1, 160000.0f, 0, GrassMain, "CMN KUSA"},
    {14, 3, 1, kCommonRange, 0, DashRingMain, "CMN_DRING"},
    {2, 3, 1, kCommonRange, 0, BalloonMain, "O BALOON"},
    {2, 3, 1, 160000.0f, 0, InitItemBox, "O ITEMBOX"},
    {14, 2, 1, kCommonRange, 0, RocketHMain, "Rocket H"},
    {14, 2, 1, kCommonRange, 0, RocketHSMain, "Rocket HS"},
    {14, 2, 1, kCommonRange, 0, RocketVMain, "Rocket V"},
    {14, 2, 1, kCommonRange, 0, RocketVSMain, "Rocket VS"},
    {2, 2, 1, 4000000.0f, 0, InitJumpPanel, "O JPanel"},
    {15, 6, 1, kCommonRange, 0, SavePointMain, "O Save Point"},
    {2, 3, 1, kCommonRange, 0, CollisionWallExec, "WALL   "},
    {2, 3, 0, 0.0f, 0, nullptr, "O_GRING"},
    {2, 3, 1, kCommonRange, 0, CollisionSphereExec, "C SPHERE"},
    {2, 3, 1, kCommonRange, 0, CollisionCylinderExec, "C CYLINDER"},
    {2, 3, 1, kCommonRange, 0, CollisionCubeExec, "C CUBE"},
    {2, 3, 1, kCommonRange, 0, OttottoExec, "OTTOTTO"},
    {2, 3, 1, kCommonRange, 0, HintOrbMain, "O OSSRA"},
    {2, 2, 1, 40000.0f, 0, OBubbleSetup, "O BUBBLE"},
    {2, 3, 1, kCommonRange, 0, BubbleEmitterMain, "O BUBBLES"},
    {2, 3, 0, 0.0f, 0, nullptr, "E SARU  "}, // pending: EnemySaruInit()
    {2, 3, 0, 0.0f, 0, nullptr, "E SAITO"},
    {2, 3, 0, 0.0f, 0, nullptr, "E AMEMB"}, // pending: EnemyAmembInit()
    {2, 3, 1, 360000.0f, 0, PalmExec<0>, "YASI0   "},
    {2, 3, 1, 360000.0f, 0, PalmExec<1>, "YASI1   "},
    {2, 3, 1, 360000.0f, 0, PalmExec<2>, "YASI2   "},
    {2, 3, 1, 360000.0f, 0, PalmExec<3>, "YASI3   "},
    {6, 3, 1, 360000.0f, 0, TidemarlSceneryMain<kSceneryBFloot>, "O BFLOOT   "},
    {6, 3, 1, 360000.0f, 0, TidemarlSceneryMain<kSceneryBunga>, "O BUNGA   "},
    {10, 3, 1, 160000.0f, 0, DropPressExec, "O BGIRO   "},
    {2, 3, 0, 0.0f, 0, nullptr, "O IWA   "},
    {2, 3, 0, 0.0f, 0, nullptr, "O JUMP   "},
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
    {2, 3, 0, 0.0f, 0, nullptr, "O KAMOME   "},
    {2, 3, 0, 0.0f, 0, nullptr, "O KAMOMEL   "},
    {2, 3, 1, 360000.0f, 0, TidemarlSceneryMain<kSceneryKomomo>, "O KOMOMO   "},
    {2, 3, 0, 0.0f, 0, nullptr, "O PARASOL"},
    {6, 3, 1, 250000.0f, 0, PierMain, "O PIER"},
    {2, 3, 0, 0.0f, 0, nullptr, "O GOMBAN"},
    {2, 3, 0, 0.0f, 0, nullptr, "O ASIATO"},
    {2, 3, 0, 0.0f, 0, nullptr, "O BKUSA"},
    {2, 3, 0, 0.0f, 0, nullptr, "O MKUSA"},
    {2, 3, 0, 0.0f, 0, nullptr, "O K2"},
    {2, 3, 0, 0.0f, 0, nullptr, "O SAKANA8K"},
    {3, 3, 1, 1000000.0f, 0, BigRockMain, "O BIGROCK"},
    {2, 3, 1, 160000.0f, 0, SeaCreatureSummonMain, "O AO SUMMON"},
    {2, 3, 1, 160000.0f, 0, SeaCreatureKillMain, "O AO KILL"},
    {2, 3, 1, 160000.0f, 0, SeaCreatureSummonOnPathMain, "O PO SUMMON"},
    {2, 3, 0, 0.0f, 0, nullptr, "O TAKI"},
    {2, 3, 1, 360000.0f, 0, TidemarlSceneryMain<kSceneryRock2>, "O Rock2"},
    {3, 3, 1, 1000000.0f, 0, ArchRockInit, "O ARCHROCK"},
    {2, 3, 1, 360000.0f, 0, BedMain, "O BED"},
    {2, 3, 1, 360000.0f, 0, KasaMain, "O KASA"},
    {2, 3, 1, 160000.0f, 0, DolphinSwitchMain, "O DOLSW"},
    {2, 3, 0, 0.0f, 0, nullptr, "S BASS "},
    {2, 3, 0, 0.0f, 0, nullptr, "S KAERU"},
    {2, 3, 0, 0.0f, 0, nullptr, "S GENE "},
    {2, 3, 0, 0.0f, 0, nullptr, "O BEWIND "},
    {2, 3, 0, 0.0f, 0, nullptr, "O FROG "},
    {2, 3, 0, 0.0f, 0, nullptr, "O BZ "},
    {15, 3, 1, kCommonRange, 0, InitItemBoxAir, "O ItemBoxAir"},
    {2, 3, 0, 0.0f, 0, nullptr, "BIGWJUMP"},
};

constexpr ObjectListEntry kLumifairKinds[] = {
    {2, 3, 1, kCommonRange, 0, RingMain, "O RING"},
    {2, 3, 0, 0.0f, 0, nullptr, "O GROUP RING"},
    {2, 3, 0, 0.0f, 0, nullptr, "O LINE RING V"},
    {2, 3, 0, 0.0f, 0, nullptr, "O LINE RING"},
    {2, 2, 1, kCommonRange, 0, SpringMain, "O SPRING"},
    {2, 2, 1, kCommonRange, 0, SpringBMain, "O SPRING B"},
    {2, 3, 0, 0.0f, 0, nullptr, "O SPRING H"},
    {3, 3, 1, kCommonRange, 0, DashPanelMain, "O DUSH PANEL"},
    {2, 2, 1, 4000000.0f, 0, InitJumpPanel, "O JUMP PANEL"},
    {6, 3, 1, kCommonRange, 0, InitSwingingIronBall, "O IRON BALL"},
    {2, 3, 1, kCommonRange, 0, InitBobbingIronBall, "O IRON BALL JG"},
    {2, 3, 1, kCommonRange, 0, InitSpikes, "O TOGE"},
    {2, 3, 1, kCommonRange, 0, GoalCapsuleMain, "O RELEASE BOX"},
    {6, 3, 1, kCommonRange, 0, InitSwitchObject, "O SWITCH"},
    {2, 3, 1, kCommonRange, 0, BalloonMain, "O BALOON"},
    {2, 3, 1, 160000.0f, 0, InitItemBox, "O ITEMBOX"},
    {15, 3, 1, kCommonRange, 0, InitItemBoxAir, "O ITEMBOX AIR"},
    {14, 2, 1, kCommonRange, 0, RocketHMain, "O ROCKET H"},
    {14, 2, 1, kCommonRange, 0, RocketHSMain, "O ROCKET HS"},
    {14, 2, 1, kCommonRange, 0, RocketVMain, "O ROCKET V"},
    {14, 2, 1, kCommonRange, 0, RocketVSMain, "O ROCKET VS"},
    {15, 6, 1, kCommonRange, 0, SavePointMain, "O SAVE POINT"},
    {2, 3, 1, kCommonRange, 0, CollisionWallExec, "C WALL"},
    {2, 3, 1, kCommonRange, 0, CollisionSphereExec, "C SPHERE"},
    {2, 3, 1, kCommonRange, 0, CollisionCylinderExec, "C CYLINDER"},
    {2, 3, 1, kCommonRange, 0, CollisionCubeExec, "C CUBE"},
    {2, 3, 1, kCommonRange, 0, OttottoExec, "C OTTOTTO"},
    {2, 3, 1, kCommonRange, 0, NoWaterExec, "C NOT UNDER WATER"},
    {2, 3, 1, kCommonRange, 0, HintOrbMain, "O OSSRA"},
    {2, 3, 1, kCommonRange, 0, InitHintBox, "O HINT"},
    {2, 3, 0, 0.0f, 0, nullptr, "E AMEMB"}, // pending: EnemyAmembInit()
    {2, 3, 0, 0.0f, 0, nullptr, "E CART"},
    {2, 3, 0, 0.0f, 0, nullptr, "E BUYON"},
    {2, 3, 0, 0.0f, 0, nullptr, "E SARU"}, // pending: EnemySaruInit()
    {2, 3, 0, 0.0f, 0, nullptr, nullptr},                // the robot trigger box, not named here
    {2, 3, 0, 0.0f, 0, nullptr, "O CART STOPPER"},
    {2, 3, 0, 0.0f, 0, nullptr, "O DASH PANEL 4 CART"},
    {2, 3, 0, 0.0f, 0, nullptr, "O JUMP PANEL 4 CART"},
    {2, 3, 0, 0.0f, 0, nullptr, "O ARCH 1"},
    {2, 3, 0, 0.0f, 0, nullptr, "O ARCH 2"},
    {2, 3, 0, 0.0f, 0, nullptr, "O LIGHT 1"},
    {2, 3, 0, 0.0f, 0, nullptr, "O LIGHT 2"},
    {2, 3, 0, 0.0f, 0, nullptr, "O METEORITE 1"},
    {2, 3, 0, 0.0f, 0, nullptr, "O METEORITE 2"},
    {2, 3, 0, 0.0f, 0, nullptr, "O METEORITE 3"},
    {2, 3, 0, 0.0f, 0, nullptr, "O MONITOR"},
    {2, 3, 0, 0.0f, 0, nullptr, "O PANEL"},
    {2, 3, 0, 0.0f, 0, nullptr, "O PLANET 1"},
    {2, 3, 0, 0.0f, 0, nullptr, "O PLANET 2"},
    {2, 3, 0, 0.0f, 0, nullptr, "O PLANET 3"},
    {2, 3, 0, 0.0f, 0, nullptr, "O POLE"},
    {2, 3, 0, 0.0f, 0, nullptr, "O ROCKET"},
    {2, 3, 0, 0.0f, 0, nullptr, "O SATELLITE"},
    {2, 3, 0, 0.0f, 0, nullptr, "O SHIP"},
    {2, 3, 0, 0.0f, 0, nullptr, "O SHUTTER"},
    {2, 3, 0, 0.0f, 0, nullptr, "O BALL"},
    {2, 3, 0, 0.0f, 0, nullptr, "O BARREL"},
    {2, 3, 0, 0.0f, 0, nullptr, "O BOW WINDOW"},
    {2, 3, 0, 0.0f, 0, nullptr, "O BOWLING"},
    {2, 3, 0, 0.0f, 0, nullptr, "O CANDLE 1"},
    {2, 3, 0, 0.0f, 0, nullptr, "O CANDLE 2"},
    {2, 3, 0, 0.0f, 0, nullptr, "O CATAPULT"},
    {2, 3, 0, 0.0f, 0, nullptr, "O COASTER"},
    {2, 3, 0, 0.0f, 0, nullptr, "O DOOR"},
    {2, 3, 0, 0.0f, 0, nullptr, "O DOOR B"},
    {2, 3, 0, 0.0f, 0, nullptr, "O DOUBLE DOOR"},
    {2, 3, 0, 0.0f, 0, nullptr, "O FENCE 1"},
    {2, 3, 0, 0.0f, 0, nullptr, "O FENCE 2"},
    {2, 3, 0, 0.0f, 0, nullptr, "O FLAG 1"},
    {2, 3, 0, 0.0f, 0, nullptr, "O FLAG 2"},
    {2, 3, 0, 0.0f, 0, nullptr, "O FLAG W LAMP"},
    {2, 3, 0, 0.0f, 0, nullptr, "O FLOAT"},
    {2, 3, 0, 0.0f, 0, nullptr, "O FLYER"},
    {2, 3, 0, 0.0f, 0, nullptr, "O FOOTHOLD"},
    {2, 3, 0, 0.0f, 0, nullptr, "O GO ROUND"},
    {2, 3, 0, 0.0f, 0, nullptr, "O GIRDER"},
    {2, 3, 0, 0.0f, 0, nullptr, "O LAMP"},
    {2, 3, 0, 0.0f, 0, nullptr, "O PIRATES"},
    {2, 3, 0, 0.0f, 0, nullptr, "O PIT"},
    {2, 3, 0, 0.0f, 0, nullptr, "O PLANT 1"},
    {2, 3, 0, 0.0f, 0, nullptr, "O PLANT 2"},
    {2, 3, 0, 0.0f, 0, nullptr, "O PLANT 3"},
    {2, 3, 0, 0.0f, 0, nullptr, "O PLANT 4"},
    {2, 3, 0, 0.0f, 0, nullptr, "O PLANT 5"},
    {2, 3, 0, 0.0f, 0, nullptr, "O PLANT 6"},
    {2, 3, 0, 0.0f, 0, nullptr, "O TP RING"},
    {2, 3, 0, 0.0f, 0, nullptr, "O ROOF"},
    {2, 3, 0, 0.0f, 0, nullptr, "S BASS"},
    {2, 3, 0, 0.0f, 0, nullptr, "S GUBKAERU"},
    {2, 3, 0, 0.0f, 0, nullptr, "S GENE"},
    {2, 2, 0, 0.0f, 0, OBubbleSetup, "O BUBBLE"},
    {2, 3, 1, kCommonRange, 0, BubbleEmitterMain, "O BUBBLES"},
    {2, 3, 0, 0.0f, 0, nullptr, "O DOOR MIRROR"},
};

constexpr ObjectListEntry kLumitrackKinds[] = {
    {2, 3, 1, kCommonRange, 0, RingMain, "RING"},
    {2, 3, 1, 160000.0f, 0, InitItemBox, "O ITEMBOX"},
    {15, 3, 1, kCommonRange, 0, InitItemBoxAir, "O ITEMBOX AIR"},
    {15, 6, 1, kCommonRange, 0, SavePointMain, "O Save Point"},
    {2, 3, 0, 0.0f, 0, nullptr, "DIAL"},
    {2, 3, 0, 0.0f, 0, nullptr, "START ROBOT"},
    {2, 3, 0, 0.0f, 0, nullptr, "GOAL ROBOT"},
    {2, 3, 0, 0.0f, 0, nullptr, "SIGNBOARD1"},
    {2, 3, 0, 0.0f, 0, nullptr, "SIGNBOARD2"},
    {2, 3, 0, 0.0f, 0, nullptr, "SIGNBOARD3"},
    {2, 3, 0, 0.0f, 0, nullptr, "SIGNBOARD4"},
    {2, 3, 0, 0.0f, 0, nullptr, "SIGNBOARD5"},
    {2, 3, 0, 0.0f, 0, nullptr, "ARROW"},
    {2, 3, 0, 0.0f, 0, nullptr, "O Jump Cart"},
    {2, 3, 0, 0.0f, 0, nullptr, "O Dash Cart"},
    {2, 3, 0, 0.0f, 0, nullptr, "E Cart"},
    {2, 3, 0, 0.0f, 0, nullptr, "GOAL ZONE"},
    {2, 3, 0, 0.0f, 0, nullptr, "PREVIOUS ZONE"},
    {2, 3, 0, 0.0f, 0, nullptr, "NEXT ZONE"},
    {2, 3, 0, 0.0f, 0, nullptr, "O ARCH 1"},
    {2, 3, 0, 0.0f, 0, nullptr, "O ARCH 2"},
    {2, 3, 0, 0.0f, 0, nullptr, "O LIGHT 1"},
    {2, 3, 0, 0.0f, 0, nullptr, "O LIGHT 2"},
    {2, 3, 0, 0.0f, 0, nullptr, "O METEORITE 1"},
    {2, 3, 0, 0.0f, 0, nullptr, "O METEORITE 2"},
    {2, 3, 0, 0.0f, 0, nullptr, "O METEORITE 3"},
    {2, 3, 0, 0.0f, 0, nullptr, "O PLANET 1"},
    {2, 3, 0, 0.0f, 0, nullptr, "O PLANET 2"},
    {2, 3, 0, 0.0f, 0, nullptr, "O PLANET 3"},
    {2, 3, 0, 0.0f, 0, nullptr, "O POLE"},
    {2, 3, 0, 0.0f, 0, nullptr, "O ROCKET"},
    {2, 3, 0, 0.0f, 0, nullptr, "O SATELLITE"},
    {2, 3, 0, 0.0f, 0, nullptr, "O SHIP"},
    {2, 3, 0, 0.0f, 0, nullptr, "E SARU"}, // pending: EnemySaruInit()
    {2, 3, 0, 0.0f, 0, nullptr, "SPINA A"}, // pending: EnemySpinnaAInit()
    {2, 3, 0, 0.0f, 0, nullptr, "SPINA B"}, // pending: EnemySpinnaBInit()
    {2, 3, 0, 0.0f, 0, nullptr, "SPINA C"}, // pending: EnemySpinnaCInit()
    {2, 3, 0, 0.0f, 0, nullptr, "E UNI A"},
    {2, 3, 0, 0.0f, 0, nullptr, "E UNI B"},
    {2, 3, 1, kCommonRange, 0, CollisionCubeExec, "C CUBE"},
    {2, 3, 0, 0.0f, 0, nullptr, "O_GRING"},
};


// The outside field of the castle: its first three kinds are the common ones
// and the standing item box of its numbered placements is kind 5; the
// field's own kinds come with the field.
constexpr ObjectListEntry kSkarnholdOutsideKinds[] = {
    kCommonKinds[0], kCommonKinds[1], kCommonKinds[2],
    {2, 3, 0, 0.0f, 0, nullptr, nullptr},
    {2, 3, 0, 0.0f, 0, nullptr, nullptr},
    {2, 3, kSpawnOwnRange, 160000.0f, 0, InitItemBox, "O ITEMBOX"},
};

constexpr ObjectList kTidemarlList = {std::size(kTidemarlKinds), kTidemarlKinds};
constexpr ObjectList kLumifairList = {std::size(kLumifairKinds), kLumifairKinds};
constexpr ObjectList kLumitrackList = {std::size(kLumitrackKinds), kLumitrackKinds};
constexpr ObjectList kSkarnholdOutsideList = {std::size(kSkarnholdOutsideKinds), kSkarnholdOutsideKinds};

// Levels by number.
enum : int {
    kTidemarl = 1, kGusteryn = 2, kLumifair = 3, kRushvane = 4, kCindrel = 5, kAerolune = 6, kVinecrypt = 7,
    kGlacimor = 8, kJackorra = 9, kForgemaw = 10, kSteamvault = 12, kZeroArena = 23, kVellgrove = 26,
    kSkarnholdOutside = 29, kSkarnholdInside = 32, kOrlumbra = 33, kPastField = 34, kLumitrack = 35,
};

struct LevelLists {
    int level;
    const ObjectList* acts[6]; // acts 0-5; acts 6 and 7 have no list
};

constexpr const ObjectList* k21 = &CommonObjectList;
constexpr const ObjectList* kFallback = &kLevel0List;

// Levels not named here place rings only in acts 0-4.
constexpr LevelLists kLevelLists[] = {
    {0, {kFallback, kFallback, kFallback, kFallback, kFallback, nullptr}},
    {kTidemarl, {&kTidemarlList, &kTidemarlList, &kTidemarlList, kFallback, kFallback, nullptr}},
    {kGusteryn, {k21, k21, k21, k21, k21, nullptr}},
    {kLumifair, {&kLumifairList, &kLumifairList, &kLumifairList, kFallback, kFallback, nullptr}},
    {kRushvane, {k21, k21, k21, kFallback, kFallback, nullptr}},
    {kCindrel, {k21, k21, k21, k21, k21, nullptr}},
    {kAerolune, {k21, k21, k21, k21, k21, nullptr}},
    {kVinecrypt, {&kCommon13, &kCommon13, &kCommon13, &kCommon13, &kCommon13, nullptr}},
    {kGlacimor, {&kCommon14, &kCommon14, &kCommon14, &kCommon14, &kCommon14, nullptr}},
    {kJackorra, {&kCommon14, &kCommon14, &kCommon14, &kCommon14, &kCommon14, nullptr}},
    {kForgemaw, {k21, k21, k21, k21, k21, k21}},
    {kSteamvault, {&kCommon13, k21, k21, k21, k21, nullptr}},
    {kZeroArena, {k21, k21, k21, k21, k21, nullptr}},
    {kVellgrove, {&kCommon14, &kCommon14, &kCommon14, &kCommon14, &kCommon14, &kCommon14}},
    {kSkarnholdOutside,
     {&kSkarnholdOutsideList, &kSkarnholdOutsideList, &kSkarnholdOutsideList, &kSkarnholdOutsideList,
      &kSkarnholdOutsideList, &kSkarnholdOutsideList}},
    {kSkarnholdInside, {&kCommon3, &kCommon3, &kCommon3, &kCommon3, &kCommon3, &kCommon3}},
    {kOrlumbra, {&kCommon3, &kCommon3, &kCommon3, &kCommon3, &kCommon3, nullptr}},
    {kPastField, {&kCommon4, &kCommon4, &kCommon4, &kCommon4, &kCommon4, nullptr}},
    {kLumitrack, {&kLumitrackList, &kLumitrackList, &kLumitrackList, &kLumitrackList, &kLumitrackList, &kLumitrackList}},
};

std::array<const ObjectList*, kLevelCount * kActCount> MakeListTable() {
    std::array<const ObjectList*, kLevelCount * kActCount> t{};
    for (int level = 0; level < kLevelCount; ++level) {
        for (int act = 0; act < 5; ++act) t[level * kActCount + act] = &kRingOnly;
    }
    for (const LevelLists& l : kLevelLists) {
        for (int act = 0; act < 6; ++act) t[l.level * kActCount + act] = l.acts[act];
    }
    return t;
}

} // namespace

const ObjectList CommonObjectList = {std::size(kCommonKinds), kCommonKinds};
const ObjectList* ObjectListTable[kLevelCount * kActCount];
static const bool kListTableFilled = [] {
    const auto t = MakeListTable();
    std::copy(t.begin(), t.end(), ObjectListTable);
    return true;
}();

void ResetObjectListTable() {
    const auto t = MakeListTable();
    std::copy(t.begin(), t.end(), ObjectListTable);
}
