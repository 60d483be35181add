// The slots the factory's own kinds read, for the stage start's "unbound"
// line and the drawing checks: the program's own stand-ins (gates.cpp),
// built with the stage's land.
#include <vector>

#include "core/bind/slot_binding.h"
#include "core/ids.h"
#include "stages/common/debris.h"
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
#include "stages/forgemaw/forgemaw.h"
#include "stages/forgemaw/gates.h"
#include "stages/forgemaw/hall_gate.h"
#include "stages/forgemaw/hazards.h"
#include "stages/forgemaw/ladder.h"
#include "stages/forgemaw/lights.h"
#include "stages/forgemaw/pylon.h"
#include "stages/forgemaw/robot_shutter.h"
#include "stages/forgemaw/robot_wall.h"
#include "stages/forgemaw/targets.h"

// Ties each kind of the factory, by its name text, to the model slots it reads, the level it
// belongs to and, for some, a note. The table is one flat list, handed over in a single call. A
// kind with several parts lists a slot for each, so "O HAMMER" has the frame and the hammer, and
// "O MOVA_THORN" has mount, chain and ball. When a kind starts or stops reading a slot its row has
// to change with it, since nothing here works the slots out from the kind's own code, and a slot
// left out of its row goes unreported.
void RegisterForgemawKindSlots() {
    // The level every row carries, so the whole table belongs to the factory alone. Rows with an
    // empty slot list carry it too, as "COLLI GACHA" and "C RELEASE" do, and they add a fourth
    // value, a note that tells what the kind is although it has no model. A new invisible kind
    // needs the same two things, an empty list and a note; without the note its row would say
    // nothing about why there is no slot to bind.
    constexpr int factory = Level::Forgemaw;
    // Built on the first call and kept until the program ends, so a pointer or reference to a row
    // stays good after the function returns. One slot may stand in several rows: CapsuleModel
    // serves "E GACHA", "O GACHA" and "O GSHOOTER", and "O SIDE_ARM" and "O SIDE_ARM_FIX" list the
    // same three. Renaming or removing such a slot touches each of those rows. "O COLOR DOOR"
    // lists slots 0 to 5 but "O COLOR DOOR2" only 1 to 5. The names are plain data: three begin
    // with the digit zero, not the letter O, and their case and spacing vary, so copy them
    // exactly.
    static const std::vector<KindModelSlots> rows = {
        {"O DOUBLE_GATE",
         {ZX_MODEL_SLOT(GateModels.leaves[kDoubleGate][0]), ZX_MODEL_SLOT(GateModels.leaves[kDoubleGate][1])},
         factory},
        {"O GATE_A",
         {ZX_MODEL_SLOT(GateModels.leaves[kGateA][0]), ZX_MODEL_SLOT(GateModels.leaves[kGateA][1])},
         factory},
        {"O GATE_B",
         {ZX_MODEL_SLOT(GateModels.leaves[kGateB][0]), ZX_MODEL_SLOT(GateModels.leaves[kGateB][1])},
         factory},
        {"O GATE_C",
         {ZX_MODEL_SLOT(GateModels.leaves[kGateC][0]), ZX_MODEL_SLOT(GateModels.leaves[kGateC][1])},
         factory},
        {"O GATE_D",
         {ZX_MODEL_SLOT(GateModels.leaves[kGateD][0]), ZX_MODEL_SLOT(GateModels.leaves[kGateD][1])},
         factory},
        {"O GATE_E",
         {ZX_MODEL_SLOT(GateModels.leaves[kGateE][0]), ZX_MODEL_SLOT(GateModels.leaves[kGateE][1])},
         factory},
        {"O GATE_F",
         {ZX_MODEL_SLOT(GateModels.leaves[kGateF][0]), ZX_MODEL_SLOT(GateModels.leaves[kGateF][1])},
         factory},
        {"O GATE_G",
         {ZX_MODEL_SLOT(GateModels.leaves[kGateG][0]), ZX_MODEL_SLOT(GateModels.leaves[kGateG][1])},
         factory},
        {"O ROTDOOR", {ZX_MODEL_SLOT(GateModels.rotDoor)}, factory},
        {"O SHUTTER", {ZX_MODEL_SLOT(GateModels.shutter)}, factory},
        {"O COLOR DOOR", {ZX_MODEL_SLOT(ColourDoorModels[0]), ZX_MODEL_SLOT(ColourDoorModels[1]),
                          ZX_MODEL_SLOT(ColourDoorModels[2]), ZX_MODEL_SLOT(ColourDoorModels[3]),
                          ZX_MODEL_SLOT(ColourDoorModels[4]), ZX_MODEL_SLOT(ColourDoorModels[5])}, factory},
        {"O COLOR DOOR2", {ZX_MODEL_SLOT(ColourDoorModels[1]), ZX_MODEL_SLOT(ColourDoorModels[2]),
                           ZX_MODEL_SLOT(ColourDoorModels[3]), ZX_MODEL_SLOT(ColourDoorModels[4]),
                           ZX_MODEL_SLOT(ColourDoorModels[5])}, factory},
        {"O DRUM", {ZX_MODEL_SLOT(DrumModel), ZX_MODEL_SLOT(DebrisModelTable[0]), ZX_MODEL_SLOT(DebrisModelTable[1]),
                    ZX_MODEL_SLOT(DebrisModelTable[2]), ZX_MODEL_SLOT(DebrisModelTable[3])}, factory},
        {"O RYN DRUM", {ZX_MODEL_SLOT(DrumModel)}, factory},
        {"O UP TARGET1", {ZX_MODEL_SLOT(TargetModels.popUpFrame), ZX_MODEL_SLOT(TargetModels.patterns[0]),
                          ZX_MODEL_SLOT(TargetModels.patterns[1]), ZX_MODEL_SLOT(TargetModels.patterns[2])}, factory},
        {"0 UP TARGET2", {ZX_MODEL_SLOT(TargetModels.popUpFrame)}, factory},
        {"O Target", {ZX_MODEL_SLOT(TargetModels.stageFrame), ZX_MODEL_SLOT(TargetModels.patterns[0])}, factory},
        {"O Elevator1", {ZX_MODEL_SLOT(ElevatorModels.cage), ZX_MODEL_SLOT(ElevatorModels.bar)}, factory},
        {"O Elevator2", {ZX_MODEL_SLOT(ElevatorModels.lift)}, factory},
        {"O Hall Gate", {ZX_MODEL_SLOT(HallGateModels.frame), ZX_MODEL_SLOT(HallGateModels.parts[0]),
                         ZX_MODEL_SLOT(HallGateModels.parts[1]), ZX_MODEL_SLOT(HallGateModels.parts[2]),
                         ZX_MODEL_SLOT(HallGateModels.parts[3]), ZX_MODEL_SLOT(HallGateModels.parts[4])}, factory},
        {"E GACHA", {ZX_MODEL_SLOT(CapsuleModel), ZX_MODEL_SLOT(CapsuleShellModels[0]),
                     ZX_MODEL_SLOT(CapsuleShellModels[1]), ZX_MODEL_SLOT(CapsuleShellModels[2])}, factory},
        {"O GACHA", {ZX_MODEL_SLOT(CapsuleMachineModel), ZX_MODEL_SLOT(CapsuleMachineCrank),
                     ZX_MODEL_SLOT(CapsuleModel)}, factory},
        {"O GSHOOTER", {ZX_MODEL_SLOT(CapsuleGunModel), ZX_MODEL_SLOT(CapsuleModel)}, factory},
        {"COLLI GACHA", {}, factory, "an invisible wall: capsules stay on its front side; drawn as lines while stopped"},
        {"O CONV_BELT", {ZX_MODEL_SLOT(BeltModels.belt), ZX_MODEL_SLOT(BeltModels.side)}, factory},
        {"O CONV_STOP", {ZX_MODEL_SLOT(StopperModels.base), ZX_MODEL_SLOT(StopperModels.plate)}, factory},
        {"O SPIN_TUBES", {ZX_MODEL_SLOT(TubeModels.shell[kTubeSmall]), ZX_MODEL_SLOT(TubeModels.spin[kTubeSmall])},
         factory},
        {"O SPIN_TUBEM", {ZX_MODEL_SLOT(TubeModels.shell[kTubeMiddle]), ZX_MODEL_SLOT(TubeModels.spin[kTubeMiddle])},
         factory},
        {"O SPIN_TUBEB", {ZX_MODEL_SLOT(TubeModels.shell[kTubeBig]), ZX_MODEL_SLOT(TubeModels.spin[kTubeBig])},
         factory},
        {"O Fun", {ZX_MODEL_SLOT(FanModels.base), ZX_MODEL_SLOT(FanModels.blades)}, factory},
        {"O Light1", {ZX_MODEL_SLOT(LightFittingModels[0])}, factory},
        {"O Light2", {ZX_MODEL_SLOT(LightFittingModels[1])}, factory},
        {"C HANE", {ZX_MODEL_SLOT(FanBladeModel)}, factory},
        {"O Big Light", {ZX_MODEL_SLOT(LightModels.bigLight)}, factory},
        {"O Stand Light", {ZX_MODEL_SLOT(LightModels.standBody), ZX_MODEL_SLOT(LightModels.standHead)}, factory},
        {"O Pin Lamp", {ZX_MODEL_SLOT(LightModels.beacon[kPinLamp])}, factory},
        {"O Side Lamp", {ZX_MODEL_SLOT(LightModels.beacon[kSideLamp])}, factory},
        {"O Grax Kanban", {ZX_MODEL_SLOT(LightModels.signBody), ZX_MODEL_SLOT(LightModels.signPanel[0]),
                           ZX_MODEL_SLOT(LightModels.signPanel[1])}, factory},
        {"0 BLUE LIGHT", {ZX_MODEL_SLOT(LightModels.watcherBase[kBlueLight]),
                          ZX_MODEL_SLOT(LightModels.watcherHead[kBlueLight])}, factory},
        {"0 LIGHT CAMERA", {ZX_MODEL_SLOT(LightModels.watcherBase[kLightCamera]),
                            ZX_MODEL_SLOT(LightModels.watcherHead[kLightCamera])}, factory},
        {"O PURS_CAMERA", {ZX_MODEL_SLOT(LightModels.watcherBase[kPursuitCamera]),
                           ZX_MODEL_SLOT(LightModels.watcherHead[kPursuitCamera])}, factory},
        {"O Texture", {ZX_MODEL_SLOT(LightModels.sheet)}, factory},
        {"O Ukishima", {ZX_MODEL_SLOT(FanModels.platform)}, factory},
        {"O Suikomi", {ZX_MODEL_SLOT(FanModels.intake)}, factory},
        {"O Hakidashi", {ZX_MODEL_SLOT(FanModels.outlet)}, factory},
        {"O HAMMER", {ZX_MODEL_SLOT(HazardModels.hammerFrame), ZX_MODEL_SLOT(HazardModels.hammer)}, factory},
        {"O MOVA_THORN", {ZX_MODEL_SLOT(HazardModels.thornMount), ZX_MODEL_SLOT(HazardModels.thornChain),
                          ZX_MODEL_SLOT(HazardModels.thornBall)}, factory},
        {"O ROBO SHUTTER", {ZX_MODEL_SLOT(RobotShutterModels.closed), ZX_MODEL_SLOT(RobotShutterModels.broken),
                            ZX_MODEL_SLOT(RobotShutterModels.panels)}, factory},
        {"O ROBO WALL", {ZX_MODEL_SLOT(RobotWallModels.intact), ZX_MODEL_SLOT(RobotWallModels.broken),
                         ZX_MODEL_SLOT(RobotWallModels.pieces)}, factory},
        {"O ARM WALL", {ZX_MODEL_SLOT(ArmWallModels.wall), ZX_MODEL_SLOT(ArmWallModels.chunks)}, factory},
        {"O FSAKU", {ZX_MODEL_SLOT(FenceModels.posts), ZX_MODEL_SLOT(FenceModels.rest),
                     ZX_MODEL_SLOT(FenceModels.pulled)}, factory},
        {"O SIDE_ARM", {ZX_MODEL_SLOT(ArmModels.base[kSideArm]), ZX_MODEL_SLOT(ArmModels.node[kSideArm]),
                      ZX_MODEL_SLOT(ArmModels.hand[kSideArm])}, factory},
        {"O UP_ARM", {ZX_MODEL_SLOT(ArmModels.base[kUpArm]), ZX_MODEL_SLOT(ArmModels.node[kUpArm]),
                    ZX_MODEL_SLOT(ArmModels.hand[kUpArm])}, factory},
        {"O SIDE_ARM_FIX", {ZX_MODEL_SLOT(ArmModels.base[kSideArm]), ZX_MODEL_SLOT(ArmModels.node[kSideArm]),
                          ZX_MODEL_SLOT(ArmModels.hand[kSideArm])}, factory},
        {"O UP_ARM_FIX", {ZX_MODEL_SLOT(ArmModels.base[kUpArm]), ZX_MODEL_SLOT(ArmModels.node[kUpArm]),
                        ZX_MODEL_SLOT(ArmModels.hand[kUpArm])}, factory},
        {"O DSCHG_LAMP", {ZX_MODEL_SLOT(LampModels.body), ZX_MODEL_SLOT(LampModels.head),
                          ZX_MODEL_SLOT(LampModels.beam), ZX_MODEL_SLOT(LampModels.piece)}, factory},
        {"O CONTAINER", {ZX_MODEL_SLOT(HazardModels.container)}, factory},
        {"O SETSTEP", {ZX_MODEL_SLOT(HazardModels.step)}, factory},
        {"O HASIGO", {ZX_MODEL_SLOT(FactoryLadderModel)}, factory},
        {"O TATEKAN", {ZX_MODEL_SLOT(PylonModels.base), ZX_MODEL_SLOT(PylonModels.head),
                       ZX_MODEL_SLOT(PylonModels.beam), ZX_MODEL_SLOT(PylonModels.cap)}, factory},
        {"C FAKE RYN", {}, factory, "an invisible box: the chosen unit sends Ryn on to the high floor"},
        {"C RELEASE", {}, factory, "an invisible trigger: it clears the stage or places the end capsule"},
        {"C SCENECHANGER", {}, factory, "an invisible trigger: it asks for the scene change of its code"},
        {"C APP ZERO", {}, factory, "an invisible trigger: it calls the robot out; a faint box while stopped"},
        {"C KILL ZERO", {}, factory, "an invisible trigger: it removes the robot; a faint box while stopped"},
    };
    // Hands over the finished table. A second call of this function builds nothing anew: it passes
    // the same vector with the same contents, because the static is filled only once. The rows are
    // const, so a kind can't be added to this table while the program runs; it has to be written
    // into the list above. The gates show the shape to follow: eight kinds with two leaves each
    // give eight rows and sixteen slots, and each row indexes its leaves by its own gate constant.
    RegisterKindModelSlots(rows);
}
