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
#include "objects/common/ring_line.h"
#include "objects/common/robot_trigger.h"
#include "objects/common/rings.h"
#include "objects/common/rockets.h"
#include "objects/common/save_point.h"
#include "objects/common/spikes.h"
#include "objects/common/spring_h.h"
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

// A row holds no index of its own, so inserting or moving one shifts the index of every row after
// it: the robot trigger is at 34 only because 34 rows precede it. Its name is null, so code that
// reads names has to allow for that. Rows with kSpawnOwnRange carry a range and the others carry
// 0. The literal ranges are squares of round numbers, such as 9000000 for 3000 and 90000 for 300,
// so write a new one on that scale. Keep names like "E CART" spelled as in the model binding's
// rows, which use the same strings.
constinit const ObjectListEntry kKinds[] = {
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, RingMain, "O RING"},
    {kTaskWork, 3, 0, 0.0f, 0, RingGroupMain, "O GROUP RING"},
    {kTaskWork | kTaskMotionWork, 3, 0, 0.0f, 0, RingLoopMain, "O LINE RING V"},
    {kTaskWork | kTaskMotionWork, 3, 0, 0.0f, 0, RingLineMain, "O LINE RING"},
    {kTaskWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, SpringMain, "O SPRING"},
    {kTaskWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, SpringBMain, "O SPRING B"},
    {kTaskWork, 3, 0, 0.0f, 0, SpringHMain, "O SPRING H"},
    {kTaskMotionWork | kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, DashPanelMain, "O DUSH PANEL"},
    {kTaskWork, 2, kSpawnOwnRange, 4000000.0f, 0, InitJumpPanel, "O JUMP PANEL"},
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, InitSwingingIronBall, "O IRON BALL"},
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, InitBobbingIronBall, "O IRON BALL JG"},
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, InitSpikes, "O TOGE"},
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, GoalCapsuleMain, "O RELEASE BOX"},
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, InitSwitchObject, "O SWITCH"},
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, BalloonMain, "O BALOON"},
    {kTaskWork, 3, kSpawnOwnRange, 160000.0f, 0, InitItemBox, "O ITEMBOX"},
    {kTaskMotionWork | kTaskWork | kTaskExtWork | kTaskSmallWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, InitItemBoxAir, "O ITEMBOX AIR"},
    {kTaskWork | kTaskExtWork | kTaskSmallWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, RocketHMain, "O ROCKET H"},
    {kTaskWork | kTaskExtWork | kTaskSmallWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, RocketHSMain, "O ROCKET HS"},
    {kTaskWork | kTaskExtWork | kTaskSmallWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, RocketVMain, "O ROCKET V"},
    {kTaskWork | kTaskExtWork | kTaskSmallWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, RocketVSMain, "O ROCKET VS"},
    {kTaskMotionWork | kTaskWork | kTaskExtWork | kTaskSmallWork, 6, kSpawnOwnRange, kCommonObjectRange, 0, SavePointMain, "O SAVE POINT"},
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, CollisionWallExec, "C WALL"},
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, CollisionSphereExec, "C SPHERE"},
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, CollisionCylinderExec, "C CYLINDER"},
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, CollisionCubeExec, "C CUBE"},
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, OttottoExec, "C OTTOTTO"},
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, NoWaterExec, "C NOT UNDER WATER"},
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, HintOrbMain, "O OSSRA"},
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, InitHintBox, "O HINT"},
    {kTaskWork, 3, 0, 0.0f, 0, EnemyAmembInit, "E AMEMB"},
    {kTaskMotionWork | kTaskWork | kTaskExtWork | kTaskSmallWork, 3, kSpawnOwnRange, 4000000.0f, 0, CartMain, "E CART"},
    {kTaskWork, 3, 0, 0.0f, 0, BuyonMain, "E BUYON"},
    {kTaskWork, 3, 0, 0.0f, 0, EnemySaruInit, "E SARU"},
    {kTaskWork, 3, 0, 0.0f, 0, RobotTriggerMain, nullptr},       // the robot trigger box, not named here
    {kTaskMotionWork | kTaskWork | kTaskExtWork, 3, kSpawnNoRangeTest, 0.0f, 0, CartStopperEntry, "O CART STOPPER"},
    {kTaskWork | kTaskSmallWork, 3, kSpawnOwnRange, 9000000.0f, 0, DashCartPanelMain, "O DASH PANEL 4 CART"},
    {kTaskWork | kTaskSmallWork, 3, kSpawnOwnRange, 9000000.0f, 0, JumpCartPanelMain, "O JUMP PANEL 4 CART"},
    {kTaskWork, 3, kSpawnOwnRange, 9000000.0f, 0, ObjArch1, "O ARCH 1"},
    {kTaskWork, 3, kSpawnOwnRange, 9000000.0f, 0, ObjArch2, "O ARCH 2"},
    {kTaskWork, 3, kSpawnOwnRange, 9000000.0f, 0, ObjLight1, "O LIGHT 1"},
    {kTaskWork, 3, kSpawnOwnRange, 9000000.0f, 0, ObjLight2, "O LIGHT 2"},
    {kTaskWork, 3, kSpawnOwnRange, 9000000.0f, 0, ObjMeteorite1, "O METEORITE 1"},
    {kTaskWork, 3, kSpawnOwnRange, 9000000.0f, 0, ObjMeteorite2, "O METEORITE 2"},
    {kTaskWork, 3, kSpawnOwnRange, 9000000.0f, 0, ObjMeteorite3, "O METEORITE 3"},
    {kTaskWork, 3, kSpawnOwnRange, 1000000.0f, 0, LumifairMonitorMain, "O MONITOR"},
    {kTaskWork, 3, kSpawnOwnRange, 9000000.0f, 0, ObjPanel, "O PANEL"},
    {kTaskWork, 3, kSpawnOwnRange, 9000000.0f, 0, ObjPlanet1, "O PLANET 1"},
    {kTaskWork, 3, kSpawnOwnRange, 9000000.0f, 0, ObjPlanet2, "O PLANET 2"},
    {kTaskWork, 3, kSpawnOwnRange, 9000000.0f, 0, ObjPlanet3, "O PLANET 3"},
    {kTaskWork, 3, kSpawnOwnRange, 12250000.0f, 0, ObjPole, "O POLE"},
    {kTaskWork | kTaskSmallWork, 3, kSpawnOwnRange, 1000000.0f, 0, ObjRocket, "O ROCKET"},
    {kTaskWork, 3, kSpawnOwnRange, 1000000.0f, 0, ObjSatellite, "O SATELLITE"},
    {kTaskWork, 3, kSpawnOwnRange, 9000000.0f, 0, ObjShip, "O SHIP"},
    {kTaskWork, 3, kSpawnOwnRange, 1000000.0f, 0, LumifairShutterMain, "O SHUTTER"},
    {kTaskWork, 3, kSpawnOwnRange, 1000000.0f, 0, LumifairBallMain, "O BALL"},
    {kTaskMotionWork | kTaskWork, 3, kSpawnOwnRange, 90000.0f, 0, LumifairBarrelMain, "O BARREL"},
    {kTaskWork, 3, kSpawnOwnRange, 1000000.0f, 0, LumifairBowWindowMain, "O BOW WINDOW"},
    {kTaskWork, 3, kSpawnOwnRange, 1000000.0f, 0, LumifairBowlingMain, "O BOWLING"},
    {kTaskWork, 3, 0, 0.0f, 0, LumifairCandleMain, "O CANDLE 1"},
    {kTaskWork, 3, 0, 0.0f, 0, LumifairCandleMainB, "O CANDLE 2"},
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 360000.0f, 0, LumifairCatapultMain, "O CATAPULT"},
    {kTaskWork, 3, kSpawnNoRangeTest, 0.0f, 0, CoasterMain, "O COASTER"},
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, LumifairDoorMain, "O DOOR"},
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, LumifairDoorBMain, "O DOOR B"},
    {kTaskWork, 3, kSpawnOwnRange, 1000000.0f, 0, LumifairDoubleDoorMain, "O DOUBLE DOOR"},
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, LumifairFence1Main, "O FENCE 1"},
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, LumifairFence2Main, "O FENCE 2"},
    {kTaskWork, 3, kSpawnOwnRange, 2250000.0f, 0, LumifairFlagMain, "O FLAG 1"},
    {kTaskWork, 3, kSpawnOwnRange, 2250000.0f, 0, LumifairFlagMainB, "O FLAG 2"},
    {kTaskWork, 3, kSpawnOwnRange, 2250000.0f, 0, LumifairLampFlagMain, "O FLAG W LAMP"},
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, LumifairFloatMain, "O FLOAT"},
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, LumifairFlyerMain, "O FLYER"},
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 1000000.0f, 0, LumifairFootholdMain, "O FOOTHOLD"},
    {kTaskWork, 3, kSpawnOwnRange, 490000.0f, 0, LumifairGoRoundMain, "O GO ROUND"},
    {kTaskWork, 3, 0, 0.0f, 0, LumifairGirderMain, "O GIRDER"},
    {kTaskWork, 3, kSpawnOwnRange, 640000.0f, 0, LumifairLampMain, "O LAMP"},
    {kTaskWork, 3, kSpawnOwnRange, 2250000.0f, 0, LumifairPiratesMain, "O PIRATES"},
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, LumifairPitMain, "O PIT"},
    {kTaskWork, 3, kSpawnOwnRange, 160000.0f, 0, LumifairPlant1Main, "O PLANT 1"},
    {kTaskWork, 3, kSpawnOwnRange, 160000.0f, 0, LumifairPlant2Main, "O PLANT 2"},
    {kTaskWork, 3, kSpawnOwnRange, 160000.0f, 0, LumifairPlant3Main, "O PLANT 3"},
    {kTaskWork, 3, kSpawnOwnRange, 160000.0f, 0, LumifairPlant4Main, "O PLANT 4"},
    {kTaskWork, 3, kSpawnOwnRange, 160000.0f, 0, LumifairPlant5Main, "O PLANT 5"},
    {kTaskWork, 3, kSpawnOwnRange, 160000.0f, 0, LumifairPlant6Main, "O PLANT 6"},
    {kTaskWork, 3, 0, 0.0f, 0, LumifairFloorRingMain, "O TP RING"},
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 1000000.0f, 0, LumifairRoofMain, "O ROOF"},
    {kTaskMotionWork | kTaskWork, 3, 0, 0.0f, 0, FishGeneratorMain, "S BASS"},
    {kTaskMotionWork | kTaskWork, 3, 0, 0.0f, 0, FrogMain, "S GUBKAERU"},
    {kTaskMotionWork | kTaskWork, 3, 0, 0.0f, 0, FishGeneratorMain, "S GENE"},
    {kTaskWork, 2, 0, 0.0f, 0, BubbleSourceInit, "O BUBBLE"},
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, BubbleEmitterMain, "O BUBBLES"},
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, LumifairMirrorDoorMain, "O DOOR MIRROR"},
};
// The count is taken from the array itself, 93 rows at present, so adding or removing a row needs
// no second edit. std::size works here because kKinds is still an array; through a pointer it
// would not compile. The list stores the address of the rows rather than a copy, which holds good
// because both have static storage and live as long as the program. With constinit, both are
// filled in at compile time, so other start-up code may read them whatever order the source files
// initialise in; a row that needed a run-time value would be refused by the compiler.
constinit const ObjectList kList = {std::size(kKinds), kKinds};
// Only the address of the other list is taken, and an address is a constant even when the object
// is defined in another source file. That lets the constinit table below use it without depending
// on that list being initialised first. The rows behind it are not this table's, so an index into
// kKinds has no meaning there.
constexpr const ObjectList* kFallback = &HammerGameObjectList;

} // namespace

// Entries 0 to 2 are the park's three acts and share one list, so an index names the same kind in
// each act, and a row added for one act is there for the others as well. Entries 3 and 4 use the
// fallback list, which keeps them non-null though the park has no such acts. Entry 5 is null, so
// whoever picks a list by position has to test the pointer before reading its count. To give one
// act its own kinds, define a second list and replace that act's pointer alone.
constinit const LevelObjectLists LumifairObjectLists = {Level::Lumifair, {&kList, &kList, &kList, kFallback, kFallback, nullptr}};
