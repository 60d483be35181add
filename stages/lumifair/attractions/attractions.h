#pragma once
// The park's attractions: doors (doors.cpp), rides and platforms players
// stand on (rides.cpp), the catapult, bowling alley and rolling ball
// (games.cpp), the barrel, shutter, monitor and floor ring (props.cpp), and
// the decorations (decorations.cpp). Their models are built once by
// BindLumifairAttractionModels (models.cpp).
#include <cstdint>

#include "core/work.h"
#include "stages/common/task_display.h"

struct Action;
struct Motion;
struct ObjectNode;
struct Task;
struct TexList;

// ---- models ----
struct LumifairAttractionModelSet {
    ObjectNode* doorSlats[2];   // slat A (O DOOR), slat B (O DOOR B, O DOOR MIRROR)
    ObjectNode* doubleDoor;     // the frame; its child is the first leaf, whose sibling is the second
    ObjectNode* carouselPlatform;
    ObjectNode* carouselColumn; // its third material carries the lamp
    ObjectNode* carouselHorse;
    ObjectNode* pirateShip;     // frame; child arm; the arm's child and its sibling: the two seat parts
    ObjectNode* roof;
    ObjectNode* floatBody;
    ObjectNode* flyer;
    ObjectNode* foothold;
    ObjectNode* pitFrame;
    ObjectNode* pitLid;
    Action* catapult;           // frame; child seat A (child arrow), its sibling seat B (child arrow)
    ObjectNode* pin;
    ObjectNode* gate;
    ObjectNode* board;          // six lamp materials, then the blinking one
    ObjectNode* ball;
    ObjectNode* barrel;
    ObjectNode* debris[5];
    ObjectNode* shutter;        // its first mesh is the striped one
    ObjectNode* monitor;        // its child is the speaker
    ObjectNode* plants[8];      // fences 1-2, plants 1-6
    ObjectNode* bowWindow;
    ObjectNode* girder;
    ObjectNode* lamp;           // the post; its child and the child's sibling are the light nodes
    ObjectNode* lampGlow;
    ObjectNode* candles[2];
    ObjectNode* candleGlow;
    TexList* candleFlames;      // "candle01" .. "candle16"
    Action* flags[3];
    Motion* flagShapes[3];
    ObjectNode* flagLamp;
};
extern LumifairAttractionModelSet LumifairAttractionModels;
void BindLumifairAttractionModels();

// ---- shared by the attractions' files ----
constexpr uint16_t kPlayerPresent = 0x0100;
// Whether player 0 is nearer than reach.
bool Player0Within(const TaskWork* tw, float reach);
// The heading of the direction from a point to another: atan2(dx, dz).
int32_t HeadingTo(const Vec3& from, const Vec3& to);
// (x, z) turned by a about y.
void TurnAboutY(float& x, float& z, int32_t a);

// ---- doors ----
enum : int8_t { kDoorClosed = 1, kDoorOpen = 2, kDoorBlocked = 3 };
void LumifairDoorMain(Task* task);
void LumifairDoorBMain(Task* task);
void LumifairMirrorDoorMain(Task* task);
void LumifairDoubleDoorMain(Task* task);
void LumifairDoorSlat(Task* task);
void LumifairDoorSlatB(Task* task);
void LumifairMirrorDoorSlat(Task* task);

// ---- rides and platforms ----
enum : uint8_t { kCycleStopped = 0, kCycleStarting = 1, kCycleRunning = 2, kCycleStopping = 3 };
enum : int8_t { kPitWaiting = 1, kPitShaking = 2, kPitOpen = 3 };
void LumifairGoRoundMain(Task* task);
void LumifairGoRoundPlatform(Task* task);
void LumifairGoRoundHorses(Task* task);
void LumifairGoRoundDestructor(Task* task);
void LumifairPiratesMain(Task* task);
void LumifairPirateShip(Task* task);
void LumifairRoofMain(Task* task);
void LumifairFloatMain(Task* task);
void LumifairFlyerMain(Task* task);
void LumifairFootholdMain(Task* task);
void LumifairPitMain(Task* task);
void DisplayTaskMotionZXY(Task* task);
void FreeDynamicPlatform(Task* task);

// ---- catapult, bowling, ball ----
enum : int8_t { kCatapultIdle = 1, kCatapultNear = 2, kCatapultPulling = 3, kCatapultReady = 4, kCatapultLaunching = 5 };
enum : int8_t { kBowlingWaiting = 1, kBowlingRolling = 2, kBowlingDone = 3 };
enum : int8_t { kBallWaiting = 1, kBallRolling = 2, kBallStopped = 3 };
void LumifairCatapultMain(Task* task);
void LumifairBowlingMain(Task* task);
void LumifairBowlingPin(Task* task);
void LumifairBowlingGate(Task* task);
void LumifairPrizeBoard(Task* task);
void LumifairBallMain(Task* task);
void LumifairBall(Task* task);
// Rings the prize board pays out for the fallen-pin bits: bursts of 8.
int32_t LumifairPrizePayout(uint32_t pins);

// ---- barrel, shutter, monitor, floor ring ----
enum : int8_t { kBarrelWaiting = 1, kBarrelBurning = 2, kBarrelExploding = 4, kBarrelGone = 5 };
enum : int8_t { kShutterNear = 1, kShutterAction = 2, kShutterOpening = 3, kShutterClosing = 4 };
void LumifairBarrelMain(Task* task);
void LumifairBarrelDebris(Task* task);
void LumifairShutterMain(Task* task);
void LumifairMonitorMain(Task* task);
void LumifairFloorRingMain(Task* task);

// ---- decorations ----
void LumifairPlantMain(Task* task);
void LumifairFence1Main(Task* task);
void LumifairFence2Main(Task* task);
void LumifairPlant1Main(Task* task);
void LumifairPlant2Main(Task* task);
void LumifairPlant3Main(Task* task);
void LumifairPlant4Main(Task* task);
void LumifairPlant5Main(Task* task);
void LumifairPlant6Main(Task* task);
void LumifairBowWindowMain(Task* task);
void LumifairGirderMain(Task* task);
void LumifairLampMain(Task* task);
void LumifairCandleMain(Task* task);
void LumifairCandleMainB(Task* task);
void LumifairFlagMain(Task* task);
void LumifairFlagMainB(Task* task);
void LumifairLampFlagMain(Task* task);
