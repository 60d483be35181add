#pragma once
// The objects every garden shares, and the first garden's own: the
// transporter pads, the transfer machine to the going-out room, the water,
// the garden camera, the first garden's doors, the market's door and sign,
// the shop's fixed camera and the going-out room's message set.
//
//   transporters.cpp     pads, their ring effect, which gardens are open
//   transfer_machine.cpp the machine, its lid and plate and what it returns;
//                        the going-out message set
//   garden_camera.cpp    the garden camera and its override; the shop camera
//   garden_water.cpp     the water surface and its drawing; the first
//                        garden's flowing scenery
//   garden_doors.cpp     the first garden's doors, market door and sign
//   place_stand_ins.cpp  the program's own models of all of these, and of the
//                        black market's decorations
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct Model;
struct ObjectNode;
struct GardenMessageFile;

// ---- transporters.cpp ----

// A pad's record in its task's motion-work slot.
struct TransporterWork {
    int32_t destination;  // garden stage 4, 5, 6, or 8 (out of the garden)
    uint8_t enabled;      // bit 1: the pad may be used
    uint8_t countdown;
    uint16_t frames;
    int32_t spin;
    int32_t wobble;
    ObjectNode* model;
    ObjectNode* glow;
};
constexpr uint8_t kTransporterEnabled = 0x02;

// Pad modes (the task's TaskWork mode).
enum TransporterMode : int8_t {
    kTransporterIdle = 0,
    kTransporterStarting = 1,
    kTransporterRings = 2,
    kTransporterGo = 3,
    kTransporterDone = 4,
};

TransporterWork* AL_GetTransporterWork(Task* pad);
Task* AL_CreateTransporter(Task* parent, int32_t destination, float x, float y, float z, int32_t heading);
void AL_TransporterDisp(Task* pad);
int32_t AL_IsTransporterOpen(int32_t destination);
void AL_SetGardenVisitFlag();
// 0-5 for the six characters the garden knows, else -1.
int32_t AL_GetCharacterIndex();
int32_t AL_GardensOpenFlag(int32_t characterIndex);
int32_t AL_GardenVisitFlag(int32_t characterIndex, int32_t garden);
// The pads and gardens each garden builds.
void AL_CreateGardenTransporters(Task* parent, int32_t stage);

// ---- transfer_machine.cpp ----

enum MachineLid : int32_t { kLidClosing = 0, kLidClosed = 1, kLidOpening = 2, kLidOpen = 3 };

// The machine's record in its task's motion-work slot.
struct TransferMachineWork {
    int32_t pressed;
    int32_t lidState;  // MachineLid
    float lid;         // 0 closed .. 1 open
    float plate;       // 0 up .. -0.49 down
    int32_t spare[2];
    int32_t received;
    int32_t phase;     // the body's breathing
};

TransferMachineWork* AL_GetTransferMachineWork(Task* machine);
Task* AL_CreateTransferMachine(const Vec3& position, int32_t heading);
Task* AL_GetTransferMachine();
int32_t AL_IsMachineActive();
int32_t AL_IsSecondCameraFlag();
void AL_SetMachinePlacePlayer(int32_t on);
void AL_CreateGardenTransferMachine(int32_t stage);
// Where the machine puts what comes back, and the heading it leaves along.
Vec3 AL_MachineReturnPoint(const Vec3& machine, int32_t heading);

void AL_LoadOdekakeMessages(const char* set);
void AL_FreeOdekakeMessages();
const char* AL_GetMessageText(int32_t i);

// ---- garden_camera.cpp ----

struct GardenCameraWork {
    int32_t mode;
    Vec3 position;
    Vec3 desired;
    Vec3 target;
    float eyeHeight;
    float targetHeight;
    float startHeight;
    float rate;
    int32_t settled;
    int32_t started;
};

void AL_CreateGardenCamera();
void AL_InstallGardenCamera();
void AL_ResetCameraTarget();
// The going-out room's fixed camera.
void AL_SetOdekakeCamera();
Task* AL_GetGardenCamera();
GardenCameraWork* AL_GetGardenCameraWork();
void AL_SetSignNear(int32_t near);
int32_t AL_IsSignNear();
void AL_SetShopCamera();
Task* AL_IsPlayerHolding();

// ---- garden_water.cpp ----

void AL_SetWaterSurface(float height, float x, float ignoredY, float z, float ignoredW);
void AL_DrawWater();
// The gardens' surfaces: false for a garden without water.
bool AL_SetGardenWater(int32_t stage);
// The first garden's flowing scenery, a child of its stage task: its two
// models' pictures scroll every frame, and it draws the garden's water.
Task* AL_CreateGardenScroller(Task* stageTask);
Model* AL_GetGardenScrollerModel(int32_t k);

// ---- garden_doors.cpp ----

struct GardenDoorWork {
    float frame;     // the motion's frame
    int32_t held;    // frames held open
    float opening;   // the market door's opening 0..3
};

void AL_CreateGardenDoors(Task* parent);
// The first garden's own: its object pack, the three talking hint boxes,
// the sign, the market door and the two doors.
void AL_CreateFirstGardenPlaces(Task* parent);
Task* AL_CreateGardenSign(Task* parent);
GardenDoorWork* AL_GetDoorWork(Task* door);
// The door leaves' offsets at a frame.
float AL_DoorLeafOffset(float frame);

// ---- place_stand_ins.cpp ----

// The program's own models of the places, one colour each.
struct GardenPlaceModels {
    ObjectNode* pad[3];        // destinations 4, 5, 6 (and 8 takes the first)
    ObjectNode* padGlow[3];
    ObjectNode* ring;
    ObjectNode* machineBody;
    ObjectNode* machinePlate;
    ObjectNode* machineLid;
    ObjectNode* doorLeaf;
    ObjectNode* marketDoor;
    ObjectNode* sign;
    ObjectNode* marketDeco[3];  // the black market's three decorations
};
const GardenPlaceModels& AL_GardenPlaceModels();
// Their colours, for telling them apart on a frame.
namespace garden_place_colour {
inline constexpr uint32_t kPad = 0xFF30C0C0;
inline constexpr uint32_t kPadGlow = 0xFFA0FFFF;
inline constexpr uint32_t kRing = 0xFFE0FFA0;
inline constexpr uint32_t kMachine = 0xFFB07030;
inline constexpr uint32_t kMachinePlate = 0xFF707070;
inline constexpr uint32_t kMachineLid = 0xFFD0A060;
inline constexpr uint32_t kDoor = 0xFF806040;
inline constexpr uint32_t kMarketDoor = 0xFF402060;
inline constexpr uint32_t kSign = 0xFFC0A020;
inline constexpr uint32_t kWater = 0x8040A0E0;
inline constexpr uint32_t kMarketDeco[3] = {0xFFE08030, 0xFF30A050, 0xFFD0D0F0};
} // namespace garden_place_colour
