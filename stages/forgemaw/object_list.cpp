// Forgemaw's object list: one list for acts 0-5. The common kinds come first
// (0-20; the balloon, 12, is Ryn's goal); then the stage's own, our order:
// the sliding gates, the revolving door and the shutter (21-30), the release
// trigger (31), the scene changer (32), the capsule machine, the capsule, its
// wall and the capsule gun (33-36), the colour doors and fake units (37-39),
// the drums (45-46), the targets (47-49), the cage and the sinking lift
// (50-51), the hall gate (52), the conveyor belt, the stopper and the
// spinning tubes (53-57), the fan, the floating platform, the intake and the
// outlet (58-61), the ladder and the pylon (68-69), the hammer, the thorns,
// the container and the step (82-85), the light fittings (70-71) and the fan
// blade (77), the lights, lamps, watchers and the effect sheet (72-76,
// 78-81), the robot's appear and remove triggers, its shutter and wall
// (40-43), the arm wall (44), the robot arms and the discharge lamp
// (62-66), the rubber fence (67) and, last, the robot trigger box of Ryn's
// chase (86).
#include "core/ids.h"
#include "objects/common/robot_trigger.h"
#include "objects/common/scene_changer.h"
#include "objects/object_lists.h"
#include "stages/forgemaw/arm_wall.h"
#include "stages/forgemaw/arms.h"
#include "stages/forgemaw/belts.h"
#include "stages/forgemaw/capsule_machines.h"
#include "stages/forgemaw/capsules.h"
#include "stages/forgemaw/colour_doors.h"
#include "stages/forgemaw/discharge_lamp.h"
#include "stages/forgemaw/drums.h"
#include "stages/forgemaw/elevators.h"
#include "stages/forgemaw/fans.h"
#include "stages/forgemaw/fence.h"
#include "stages/forgemaw/gates.h"
#include "stages/forgemaw/hall_gate.h"
#include "stages/forgemaw/hazards.h"
#include "stages/forgemaw/ladder.h"
#include "stages/forgemaw/lights.h"
#include "stages/forgemaw/pylon.h"
#include "stages/forgemaw/release_touch.h"
#include "stages/forgemaw/robot_shutter.h"
#include "stages/forgemaw/robot_triggers.h"
#include "stages/forgemaw/robot_wall.h"
#include "stages/forgemaw/targets.h"

namespace {

// A kind's number is its place in the joined array, and nothing checks the numbers written at the
// row ends. With 21 common kinds in front, the first row here is 21 and the 66th is 86, so a row
// put in, taken out or moved shifts the number of the rows after it, and placed objects that name
// a kind by number would then make another one. New rows go at the end. Rows that share a
// template, such as the eight sliding gates or the three watchers, differ by the template
// argument, so the kind is fixed by the row that was picked. Rows 59 and 60 carry 0 and 0.0f where
// the others give kSpawnOwnRange and a distance, and row 86 has a null name, so code that prints
// names must allow for that.
constexpr auto kKinds = CommonKindsThen({
    {kTaskWork, 3, kSpawnOwnRange, kGateRangeSq, 0, SlidingGateMain<kDoubleGate>, "O DOUBLE_GATE"}, // 21
    {kTaskWork, 3, kSpawnOwnRange, kGateRangeSq, 0, SlidingGateMain<kGateA>, "O GATE_A"},           // 22
    {kTaskWork, 3, kSpawnOwnRange, kGateRangeSq, 0, SlidingGateMain<kGateB>, "O GATE_B"},           // 23
    {kTaskWork, 3, kSpawnOwnRange, kGateRangeSq, 0, SlidingGateMain<kGateC>, "O GATE_C"},           // 24
    {kTaskWork, 3, kSpawnOwnRange, kGateRangeSq, 0, SlidingGateMain<kGateD>, "O GATE_D"},           // 25
    {kTaskWork, 3, kSpawnOwnRange, kGateRangeSq, 0, SlidingGateMain<kGateE>, "O GATE_E"},           // 26
    {kTaskWork, 3, kSpawnOwnRange, kGateRangeSq, 0, SlidingGateMain<kGateF>, "O GATE_F"},           // 27
    {kTaskWork, 3, kSpawnOwnRange, kGateRangeSq, 0, SlidingGateMain<kGateG>, "O GATE_G"},           // 28
    {kTaskWork, 3, kSpawnOwnRange, kGateRangeSq, 0, RotDoorMain, "O ROTDOOR"},                      // 29
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, ShutterMain, "O SHUTTER"},                // 30
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, ReleaseTouchMain, "C RELEASE"},           // 31
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, InitSceneChanger, "C SCENECHANGER"},      // 32
    {kTaskWork | kTaskSmallWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, CapsuleMachineMain, "O GACHA"}, // 33
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, CapsuleMain, "E GACHA"},                  // 34
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, CapsuleWallMain, "COLLI GACHA"},          // 35
    {kTaskWork | kTaskSmallWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, CapsuleGunMain, "O GSHOOTER"}, // 36
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, ColourDoorMain, "O COLOR DOOR"},          // 37
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, SignDoorMain, "O COLOR DOOR2"},           // 38
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, FakeRynMain, "C FAKE RYN"},               // 39
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, RobotAppearTriggerMain, "C APP ZERO"},    // 40
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, RobotKillTriggerMain, "C KILL ZERO"},     // 41
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, RobotShutterMain, "O ROBO SHUTTER"},      // 42
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, RobotWallMain, "O ROBO WALL"},            // 43
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, ArmWallMain, "O ARM WALL"},               // 44
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, DrumMain, "O DRUM"},                      // 45
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, RynDrumMain, "O RYN DRUM"},               // 46
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, PopUpTargetMain, "O UP TARGET1"},         // 47
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, PopUpTargetBaseMain, "0 UP TARGET2"},     // 48
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, StageTargetMain, "O Target"},             // 49
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, kGateRangeSq, 0, Elevator1Main, "O Elevator1"},  // 50
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, kGateRangeSq, 0, Elevator2Main, "O Elevator2"},  // 51
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, HallGateMain, "O Hall Gate"},            // 52
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, kGateRangeSq, 0, ConveyorBeltMain, "O CONV_BELT"}, // 53
    {kTaskWork, 3, kSpawnOwnRange, kGateRangeSq, 0, ConveyorStopperMain, "O CONV_STOP"},            // 54
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, kTubeRangeSq, 0, SpinTubeMain<kTubeSmall>, "O SPIN_TUBES"}, // 55
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, kTubeRangeSq, 0, SpinTubeMain<kTubeMiddle>, "O SPIN_TUBEM"}, // 56
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, kTubeRangeSq, 0, SpinTubeMain<kTubeBig>, "O SPIN_TUBEB"}, // 57
    {kTaskWork, 3, kSpawnOwnRange, kGateRangeSq, 0, FactoryFanMain, "O Fun"},                              // 58
    {kTaskWork | kTaskExtWork | kTaskSmallWork, 3, 0, 0.0f, 0, FactoryFloatingPlatformMain, "O Ukishima"}, // 59
    {kTaskWork, 3, 0, 0.0f, 0, IntakeMain, "O Suikomi"},                                            // 60
    {kTaskWork, 3, kSpawnOwnRange, kGateRangeSq, 0, OutletMain, "O Hakidashi"},                     // 61
    {kTaskWork, 3, kSpawnOwnRange, kGateRangeSq, 0, ArmMain<kSideArm>, "O SIDE_ARM"}, // 62
    {kTaskWork, 3, kSpawnOwnRange, kGateRangeSq, 0, ArmMain<kUpArm>, "O UP_ARM"}, // 63
    {kTaskWork, 3, kSpawnOwnRange, kGateRangeSq, 0, FixedArmMain<kSideArm>, "O SIDE_ARM_FIX"}, // 64
    {kTaskWork, 3, kSpawnOwnRange, kGateRangeSq, 0, FixedArmMain<kUpArm>, "O UP_ARM_FIX"}, // 65
    {kTaskWork, 3, kSpawnOwnRange, kGateRangeSq, 0, DischargeLampMain, "O DSCHG_LAMP"}, // 66
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, FenceMain, "O FSAKU"},                    // 67
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, FactoryLadderMain, "O HASIGO"},           // 68
    {kTaskWork, 3, kSpawnOwnRange, kGateRangeSq, 0, PylonMain, "O TATEKAN"},                        // 69
    {kTaskWork, 3, kSpawnOwnRange, kGateRangeSq, 0, LightFittingMain, "O Light1"},                  // 70
    {kTaskWork, 3, kSpawnOwnRange, kGateRangeSq, 0, BoxedLightFittingMain, "O Light2"},             // 71
    {kTaskWork, 3, kSpawnOwnRange, kGateRangeSq, 0, BigLightMain, "O Big Light"},                                             // 72
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, StandLightMain, "O Stand Light"},                                           // 73
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, BeaconMain<kPinLamp>, "O Pin Lamp"},                                              // 74
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, BeaconMain<kSideLamp>, "O Side Lamp"},                                             // 75
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, SignMain, "O Grax Kanban"},                                           // 76
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, FanBladeMain, "C HANE"},                  // 77
    {kTaskWork, 3, kSpawnOwnRange, kGateRangeSq, 0, WatcherMain<kBlueLight>, "0 BLUE LIGHT"},                                            // 78
    {kTaskWork, 3, kSpawnOwnRange, kGateRangeSq, 0, WatcherMain<kLightCamera>, "0 LIGHT CAMERA"},                                          // 79
    {kTaskWork, 3, kSpawnOwnRange, kGateRangeSq, 0, WatcherMain<kPursuitCamera>, "O PURS_CAMERA"},                                           // 80
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, EffectSheetMain, "O Texture"},                                               // 81
    {kTaskWork, 3, kSpawnOwnRange, kGateRangeSq, 0, FactoryHammerMain, "O HAMMER"},                 // 82
    {kTaskWork, 3, kSpawnOwnRange, kGateRangeSq, 0, HangingThornMain, "O MOVA_THORN"},              // 83
    {kTaskWork, 3, kSpawnOwnRange, kGateRangeSq, 0, FactoryContainerMain, "O CONTAINER"},           // 84
    {kTaskWork, 3, kSpawnOwnRange, kGateRangeSq, 0, FactoryStepMain, "O SETSTEP"},                  // 85
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, RobotTriggerMain, nullptr},               // 86, the robot trigger box
});

// Count and pointer come from the same array, so a row added above is counted without a second
// edit; with 21 common kinds and 66 rows the size is 87. The list holds only a pointer, which
// stays good because kKinds has static storage. With constinit the compiler refuses any
// initialiser that needs code at start-up, so the list is ready before dynamic initialisers in
// other files run.
constinit const ObjectList kList = {kKinds.size(), kKinds.data()};

} // namespace

// The six entries, one per act from 0 to 5, point to the same list, so a kind number means the
// same object in each act and a change to a row reaches all six. An act that needs its own objects
// needs a second ObjectList and its pointer in that act's place; the shared rows must then keep
// their order in both lists if numbers are to agree. A const at namespace scope is visible to
// other files only when an extern declaration comes before it, so the header that declares this
// table has to stay included here.
constinit const LevelObjectLists ForgemawObjectLists = {Level::Forgemaw,
                                                        {&kList, &kList, &kList, &kList, &kList, &kList}};
