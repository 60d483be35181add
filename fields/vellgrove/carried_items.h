#pragma once
// The city's small things a player picks up, carries and puts down: the
// mannequin, the membership card, the real and fake eggs, the kart pass,
// the ice key, the employee card and the key blocks' key; and the egg stand
// that holds the real egg. Carrying one sets player 0's carry kind; some
// are delivered by putting them down (or carrying them) to a place.
#include <cstdint>

struct ObjectNode;
struct Task;
struct TaskWork;

// The items' modes: lying where placed (0) or put down (1), carried (2),
// dormant while the player already carries the same kind (3). The kart pass
// and the employee card wait hidden in modes 6 and 5 until they are offered.
enum CarriedItemMode : int8_t {
    kItemLying = 0,
    kItemPutDown = 1,
    kItemCarried = 2,
    kItemDormant = 3,
    kItemCardHidden = 5,
    kItemPassHidden = 6,
};
// The block key lies in mode 2 and is held in mode 3.
enum BlockKeyMode : int8_t { kBlockKeyLying = 2, kBlockKeyHeld = 3 };

// Carry kinds.
constexpr uint8_t kCarryIceKey = 1, kCarryEmployeeCard = 3, kCarryKartPass = 4, kCarryRealEgg = 5, kCarryFakeEgg = 6,
                  kCarryMannequin = 12, kCarryMopiCard = 33;
// A put-down item goes after this many frames.
constexpr uint16_t kItemTimeout = 1800;
constexpr int32_t kEggInStandFlag = 3, kNoEggFlag = 79;
constexpr float kEggStandX = 428.5f, kEggStandZ = 677.5f;
constexpr int32_t kEggLandingSound = 533, kDeliveryJingle = 56;
constexpr float kEggStandSink = 2.8f, kEggStandStep = 0.2f;
// The stand's top lies over the stand, its plate over the top's node.
constexpr float kEggStandTopLift = 3.5f, kEggStandPlate = 3.5f;

// Set when the real egg runs out its time (the fake eggs go with it);
// cleared when a real egg starts.
extern int32_t RealEggGone;
// Only one ice key at a time.
extern uint8_t IceKeyPresent;

void ObjMannequinExec(Task* task);
void DrawMannequin(Task* task);
void InitMopiCard(Task* task);
void InitRealEgg(Task* task);
void InitFakeEgg(Task* task);
void InitEgg(Task* task);
void InitKartPass(Task* task);
void InitIceKey(Task* task);
void InitEmployeeCard(Task* task);
void InitEggStand(Task* task);
void ObjEggStandExec(Task* task);
void DrawFilledEggStand(Task* task);
void InitBlockKey(Task* task);
// The exec every item but the mannequin and the block key runs.
void ObjCarriedItemExec(Task* task);

bool IsKartPassAvailable();
bool IsIceKeyAvailable();
bool IsEmployeeCardAvailable();

// The frames an item has lain since it was put down; the in-stand mark.
uint16_t CarriedItemCounter(const TaskWork* tw);
bool EggInStand(const TaskWork* tw);
// How far the egg stand stands below its start.
float EggStandDepth(const TaskWork* tw);

// The stand-in trees of the items, the egg stand (its top the land a dynamic
// node carries) and its filled form.
struct VellgroveItemTrees {
    ObjectNode* card;
    ObjectNode* realEgg;
    ObjectNode* fakeEgg;
    ObjectNode* kartPass;
    ObjectNode* iceKey;
    ObjectNode* employeeCard;
    ObjectNode* eggStand;
    ObjectNode* eggStandTop;
};
const VellgroveItemTrees& ItemTrees();
