// Lumifair's object list, in an order of its own.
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
#include "objects/set_manager.h"
#include "stages/lumifair/attractions/attractions.h"
#include "stages/lumifair/buyon.h"
#include "stages/lumifair/cart/cart.h"
#include "stages/lumifair/coaster.h"
#include "stages/lumifair/space_zone.h"

#include <iterator>

namespace {

constinit const ObjectListEntry kKinds[] = {
    {2, 3, 1, kCommonObjectRange, 0, RingMain, "O RING"},
    {2, 3, 0, 0.0f, 0, nullptr, "O GROUP RING"},
    {2, 3, 0, 0.0f, 0, nullptr, "O LINE RING V"},
    {2, 3, 0, 0.0f, 0, nullptr, "O LINE RING"},
    {2, 2, 1, kCommonObjectRange, 0, SpringMain, "O SPRING"},
    {2, 2, 1, kCommonObjectRange, 0, SpringBMain, "O SPRING B"},
    {2, 3, 0, 0.0f, 0, nullptr, "O SPRING H"},
    {3, 3, 1, kCommonObjectRange, 0, DashPanelMain, "O DUSH PANEL"},
    {2, 2, 1, 4000000.0f, 0, InitJumpPanel, "O JUMP PANEL"},
    {6, 3, 1, kCommonObjectRange, 0, InitSwingingIronBall, "O IRON BALL"},
    {2, 3, 1, kCommonObjectRange, 0, InitBobbingIronBall, "O IRON BALL JG"},
    {2, 3, 1, kCommonObjectRange, 0, InitSpikes, "O TOGE"},
    {2, 3, 1, kCommonObjectRange, 0, GoalCapsuleMain, "O RELEASE BOX"},
    {6, 3, 1, kCommonObjectRange, 0, InitSwitchObject, "O SWITCH"},
    {2, 3, 1, kCommonObjectRange, 0, BalloonMain, "O BALOON"},
    {2, 3, 1, 160000.0f, 0, InitItemBox, "O ITEMBOX"},
    {15, 3, 1, kCommonObjectRange, 0, InitItemBoxAir, "O ITEMBOX AIR"},
    {14, 2, 1, kCommonObjectRange, 0, RocketHMain, "O ROCKET H"},
    {14, 2, 1, kCommonObjectRange, 0, RocketHSMain, "O ROCKET HS"},
    {14, 2, 1, kCommonObjectRange, 0, RocketVMain, "O ROCKET V"},
    {14, 2, 1, kCommonObjectRange, 0, RocketVSMain, "O ROCKET VS"},
    {15, 6, 1, kCommonObjectRange, 0, SavePointMain, "O SAVE POINT"},
    {2, 3, 1, kCommonObjectRange, 0, CollisionWallExec, "C WALL"},
    {2, 3, 1, kCommonObjectRange, 0, CollisionSphereExec, "C SPHERE"},
    {2, 3, 1, kCommonObjectRange, 0, CollisionCylinderExec, "C CYLINDER"},
    {2, 3, 1, kCommonObjectRange, 0, CollisionCubeExec, "C CUBE"},
    {2, 3, 1, kCommonObjectRange, 0, OttottoExec, "C OTTOTTO"},
    {2, 3, 1, kCommonObjectRange, 0, NoWaterExec, "C NOT UNDER WATER"},
    {2, 3, 1, kCommonObjectRange, 0, HintOrbMain, "O OSSRA"},
    {2, 3, 1, kCommonObjectRange, 0, InitHintBox, "O HINT"},
    {2, 3, 0, 0.0f, 0, EnemyAmembInit, "E AMEMB"},
    {15, 3, 1, 4000000.0f, 0, CartMain, "E CART"},
    {2, 3, 0, 0.0f, 0, BuyonMain, "E BUYON"},
    {2, 3, 0, 0.0f, 0, EnemySaruInit, "E SARU"},
    {2, 3, 0, 0.0f, 0, nullptr, nullptr},                // the robot trigger box, not named here
    {7, 3, 2, 0.0f, 0, CartStopperEntry, "O CART STOPPER"},
    {10, 3, 1, 9000000.0f, 0, DashCartPanelMain, "O DASH PANEL 4 CART"},
    {10, 3, 1, 9000000.0f, 0, JumpCartPanelMain, "O JUMP PANEL 4 CART"},
    {2, 3, kSpawnOwnRange, 9000000.0f, 0, ObjArch1, "O ARCH 1"},
    {2, 3, kSpawnOwnRange, 9000000.0f, 0, ObjArch2, "O ARCH 2"},
    {2, 3, kSpawnOwnRange, 9000000.0f, 0, ObjLight1, "O LIGHT 1"},
    {2, 3, kSpawnOwnRange, 9000000.0f, 0, ObjLight2, "O LIGHT 2"},
    {2, 3, kSpawnOwnRange, 9000000.0f, 0, ObjMeteorite1, "O METEORITE 1"},
    {2, 3, kSpawnOwnRange, 9000000.0f, 0, ObjMeteorite2, "O METEORITE 2"},
    {2, 3, kSpawnOwnRange, 9000000.0f, 0, ObjMeteorite3, "O METEORITE 3"},
    {2, 3, 1, 1000000.0f, 0, LumifairMonitorMain, "O MONITOR"},
    {2, 3, kSpawnOwnRange, 9000000.0f, 0, ObjPanel, "O PANEL"},
    {2, 3, kSpawnOwnRange, 9000000.0f, 0, ObjPlanet1, "O PLANET 1"},
    {2, 3, kSpawnOwnRange, 9000000.0f, 0, ObjPlanet2, "O PLANET 2"},
    {2, 3, kSpawnOwnRange, 9000000.0f, 0, ObjPlanet3, "O PLANET 3"},
    {2, 3, kSpawnOwnRange, 12250000.0f, 0, ObjPole, "O POLE"},
    {10, 3, kSpawnOwnRange, 1000000.0f, 0, ObjRocket, "O ROCKET"},
    {2, 3, kSpawnOwnRange, 1000000.0f, 0, ObjSatellite, "O SATELLITE"},
    {2, 3, kSpawnOwnRange, 9000000.0f, 0, ObjShip, "O SHIP"},
    {2, 3, 1, 1000000.0f, 0, LumifairShutterMain, "O SHUTTER"},
    {2, 3, 1, 1000000.0f, 0, LumifairBallMain, "O BALL"},
    {3, 3, 1, 90000.0f, 0, LumifairBarrelMain, "O BARREL"},
    {2, 3, 1, 1000000.0f, 0, LumifairBowWindowMain, "O BOW WINDOW"},
    {2, 3, 1, 1000000.0f, 0, LumifairBowlingMain, "O BOWLING"},
    {2, 3, 0, 0.0f, 0, LumifairCandleMain, "O CANDLE 1"},
    {2, 3, 0, 0.0f, 0, LumifairCandleMainB, "O CANDLE 2"},
    {6, 3, 1, 360000.0f, 0, LumifairCatapultMain, "O CATAPULT"},
    {2, 3, kSpawnNoRangeTest, 0.0f, 0, CoasterMain, "O COASTER"},
    {2, 3, 1, 360000.0f, 0, LumifairDoorMain, "O DOOR"},
    {2, 3, 1, 360000.0f, 0, LumifairDoorBMain, "O DOOR B"},
    {2, 3, 1, 1000000.0f, 0, LumifairDoubleDoorMain, "O DOUBLE DOOR"},
    {2, 3, 1, 360000.0f, 0, LumifairFence1Main, "O FENCE 1"},
    {2, 3, 1, 360000.0f, 0, LumifairFence2Main, "O FENCE 2"},
    {2, 3, 1, 2250000.0f, 0, LumifairFlagMain, "O FLAG 1"},
    {2, 3, 1, 2250000.0f, 0, LumifairFlagMainB, "O FLAG 2"},
    {2, 3, 1, 2250000.0f, 0, LumifairLampFlagMain, "O FLAG W LAMP"},
    {6, 3, 0, 0.0f, 0, LumifairFloatMain, "O FLOAT"},
    {6, 3, 0, 0.0f, 0, LumifairFlyerMain, "O FLYER"},
    {6, 3, 1, 1000000.0f, 0, LumifairFootholdMain, "O FOOTHOLD"},
    {2, 3, 1, 490000.0f, 0, LumifairGoRoundMain, "O GO ROUND"},
    {2, 3, 0, 0.0f, 0, LumifairGirderMain, "O GIRDER"},
    {2, 3, 1, 640000.0f, 0, LumifairLampMain, "O LAMP"},
    {2, 3, 1, 2250000.0f, 0, LumifairPiratesMain, "O PIRATES"},
    {6, 3, 0, 0.0f, 0, LumifairPitMain, "O PIT"},
    {2, 3, 1, 160000.0f, 0, LumifairPlant1Main, "O PLANT 1"},
    {2, 3, 1, 160000.0f, 0, LumifairPlant2Main, "O PLANT 2"},
    {2, 3, 1, 160000.0f, 0, LumifairPlant3Main, "O PLANT 3"},
    {2, 3, 1, 160000.0f, 0, LumifairPlant4Main, "O PLANT 4"},
    {2, 3, 1, 160000.0f, 0, LumifairPlant5Main, "O PLANT 5"},
    {2, 3, 1, 160000.0f, 0, LumifairPlant6Main, "O PLANT 6"},
    {2, 3, 0, 0.0f, 0, LumifairFloorRingMain, "O TP RING"},
    {6, 3, 1, 1000000.0f, 0, LumifairRoofMain, "O ROOF"},
    {3, 3, 0, 0.0f, 0, FishGeneratorMain, "S BASS"},
    {3, 3, 0, 0.0f, 0, FrogMain, "S GUBKAERU"},
    {3, 3, 0, 0.0f, 0, FishGeneratorMain, "S GENE"},
    {2, 2, 0, 0.0f, 0, BubbleSourceInit, "O BUBBLE"},
    {2, 3, 1, kCommonObjectRange, 0, BubbleEmitterMain, "O BUBBLES"},
    {2, 3, 1, 360000.0f, 0, LumifairMirrorDoorMain, "O DOOR MIRROR"},
};
constinit const ObjectList kList = {std::size(kKinds), kKinds};
constexpr const ObjectList* kFallback = &HammerGameObjectList;

} // namespace

constinit const LevelObjectLists LumifairObjectLists = {Level::Lumifair, {&kList, &kList, &kList, kFallback, kFallback, nullptr}};
