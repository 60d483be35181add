// The transfer machine: step onto its plate and whatever the player holds
// goes with him to the going-out room; a creature lent there and not taken
// comes back out of it with a small jump. Also the going-out room's messages.
#include <string>

#include "core/draw/drawing.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/input/game_input.h"
#include "core/task.h"
#include "core/work.h"
#include "garden/core/card.h"
#include "garden/core/main_task.h"
#include "garden/core/save_file.h"
#include "garden/core/world_registry.h"
#include "garden/creature/genes.h"
#include "garden/creature/mopi_task.h"
#include "garden/creature/movement.h"
#include "garden/creature/sleep.h"
#include "garden/items/eggs.h"
#include "garden/items/fruit_hats.h"
#include "garden/objects/garden_places.h"
#include "garden/ui/ring_counter.h"
#include "core/message/fonts.h"
#include "garden/ui/text.h"
#include "host/trace.h"
#include "platform/kv/matrix_stack.h"
#include "player/collision/collision_info.h"
#include "player/collision/hit_queries.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

namespace {

enum MachineState : int8_t {
    kMachineStart = 0,
    kMachineWaiting = 1,
    kMachineSending = 5,
    kMachineSent = 6,
    kMachineOpening = 8,
    kMachineReturn = 9,
    kMachineReturned = 10,
    kMachineEgg = 11,
    kMachineEggMade = 12,
    kMachineRings = 13,
    kMachineRingsShown = 14,
    kMachineRingsAdded = 15,
    kMachineFruit = 16,
    kMachineFruitMade = 17,
    kMachineRest = 19,
    kMachineEnd = 20,
};

constexpr float kPlateDown = -0.49f;
constexpr float kLidStep = 0.024f;
constexpr uint8_t kStageObjectKind = 4;
constexpr int32_t kNoFruit = 0xF0;

// One record serves the whole program, so it fits one machine at a time. AL_CreateTransferMachine
// resets the machine, active and frames but leaves placePlayer, so a request made before the
// machine exists is still met on its first run.
struct MachineModule {
    Task* machine = nullptr;
    int32_t active = 0;
    int32_t placePlayer = 0;
    int32_t secondCamera = 0;
    int32_t frames = 0;  // in the current state
    int32_t linkCount = 0;
};
MachineModule Module;

GardenMessageFile* OdekakeMessages = nullptr;

// The plate, and the housing that stops a creature walking into it.
const CollisionEntry kMachineShapes[2] = {
    {0, kShapeUprightCylinder, 0x77, 0xE0, 0, {0, 2.0f, 0}, 6.0f, 2.0f, 0, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, 0x77, 0xE0, 0, {0, 6.0f, 0}, 6.5f, 6.0f, 0, 0, {0, 0, 0}},
};

// States are changed through here so that the frame count starts again from zero; writing mode
// directly would let the next Waited end too early.
void SetState(TaskWork* w, int8_t state) {
    w->mode = state;
    Module.frames = 0;
    host::trace::event("garden", "machine state " + std::to_string(state));
}

// Each call counts one run, so it must be called once a run in the state that waits. After
// SetState, Waited(30) is true on the thirtieth call.
bool Waited(int32_t frames) { return ++Module.frames >= frames; }

// The pressed flag changes only at the two ends of the plate's travel, not on the way. From the
// top the plate needs 13 runs to go down 0.49 in steps of 0.04, and 7 to come back up at 0.08.
void MovePlateAndLid(TransferMachineWork* m, bool onPlate) {
    if (onPlate) {
        m->plate -= 0.04f;
        if (m->plate <= kPlateDown) {
            m->plate = kPlateDown;
            m->pressed = 1;
        }
    } else {
        m->plate += 0.08f;
        if (m->plate >= 0.0f) {
            m->plate = 0.0f;
            m->pressed = 0;
        }
    }
    // The lid is a share from 0, closed, to 1, open; at 0.024 a run the whole way takes 42 runs.
    // It is clamped at the end as the state changes, so the drawn angle does not overshoot.
    if (m->lidState == kLidClosing) {
        m->lid -= kLidStep;
        if (m->lid <= 0.0f) m->lid = 0.0f, m->lidState = kLidClosed;
    } else if (m->lidState == kLidOpening) {
        m->lid += kLidStep;
        if (m->lid >= 1.0f) m->lid = 1.0f, m->lidState = kLidOpen;
    }
}

void PlacePlayer(const TaskWork* w) {
    TaskWork* player = PlayerTaskWorks[0];
    // The request is dropped before the player is looked up, so it is tried once and not kept for
    // a player who turns up later.
    Module.placePlayer = 0;
    if (player == nullptr) return;
    ClearPlayerLook(0);
    StopPlayer(0);
    player->position = {w->position.x, w->position.y + 5.0f, w->position.z};
    // He faces back out of the machine, against its local +x: toward the
    // spot where what comes back jumps out.
    PutPlayerYaw(player, PlayerYaw::AlongObjectX(ObjectYaw(w->rotation.y)).Reversed());
}

// What the player holds goes with him: a creature's record is lent, an
// item is carried.
void Send() {
    DisableControl();
    DisablePause();
    // Cleared before anything else is decided, so that with empty hands, or with a creature, no
    // item from an earlier trip is carried along.
    AL_ClearCarriedItem();
    PlayerWork* pw = GetPlayerWork(0);
    Task* held = pw != nullptr ? pw->heldObject : nullptr;
    if (held == nullptr) return;
    const int32_t kind = AL_GetWorldKind(held);
    if (kind == kWorldKindCreature) {
        // A creature without a world entry has no record to lend, so nothing is set for it. The
        // stage still changes afterwards, as it does when the player holds nothing.
        if (held->worldEntry != nullptr) AL_SetLentRecord(static_cast<MopiSaveRecord*>(held->worldEntry->saved));
    } else if (kind >= 0) {
        AL_SetCarriedItem(kind, AL_GetEntryPointer8(held));
    }
}

int32_t ReturnHeading(const TaskWork* w) {
    const float r = Random01();
    return static_cast<int32_t>(static_cast<float>(w->rotation.y + 16384) + (r * 10.0f - 5.0f) * 0.0054931640625f);
}

// The sideways speed is 0.5 whatever the heading, because the sine and cosine only share it out
// between x and z; the upward speed is fixed.
Vec3 JumpVelocity(int32_t h) { return {0.5f * kvSin(h), 1.5f, 0.5f * kvCos(h)}; }

bool ReturnLent(const TaskWork* w) {
    if (AL_IsRecordLent() == 0) return false;
    const Vec3 point = AL_MachineReturnPoint(w->position, w->rotation.y);
    const int32_t h = ReturnHeading(w);
    Task* creature = CreateMopi(AL_GetLentRecord(), 0, nullptr, &point, h);
    // Cleared only after CreateMopi has read the record, but before the result is tested.
    // kMachineReturn is entered again after each creature, and a record still lent would bring out
    // the same one a second time.
    AL_ClearLentRecord();
    if (creature == nullptr) return false;
    AL_SetBehavior(creature, AL_BehaviorPause60);
    AL_SetMoveVelocity(creature, JumpVelocity(h));
    host::trace::event("garden", "machine returned a creature");
    return true;
}

// An egg sent over the link; the link never sends one here.
bool ReceiveEgg(const TaskWork* w) {
    MopiGene gene{};
    AL_CreateGene(&gene);
    const int32_t code = AL_GetLinkEggCode();
    if (code < 0) return false;
    MopiSaveRecord* record = AL_AllocMopiSaveRecord();
    if (record == nullptr) return false;
    const Vec3 point = AL_MachineReturnPoint(w->position, w->rotation.y);
    // Code 0 passes 0, and a higher code is moved up by 53, so code 1 passes 54.
    Task* egg = AL_CreateEgg(&gene, record, 0, &point, code > 0 ? static_cast<uint32_t>(code + 53) : 0);
    if (egg == nullptr) return false;
    AL_SetMoveVelocity(egg, JumpVelocity(ReturnHeading(w)));
    return true;
}

bool ReceiveFruit(const TaskWork* w) {
    const int32_t f = AL_GetLinkFruitCode();
    // Seven codes, 0 to 6, are accepted and become item numbers 13 to 19; code 2, for example,
    // makes item 15.
    if (f < 0 || f > 6) return false;
    SavedItemEntry* entry = AL_FindFreeSavedItemSlot(kWorldKindFruit);
    if (entry == nullptr) return false;
    const Vec3 point = AL_MachineReturnPoint(w->position, w->rotation.y);
    const int32_t h = ReturnHeading(w);
    const Vec3 v = JumpVelocity(h);
    return AL_CreateItemKind3(f + 13, &point, h, &v, entry) != nullptr;
}

// Both the first state and the one that a finished return comes back to. Control and pause are
// given back here, and control is taken away again at once if a creature is still lent out.
void StepStart(TaskWork* w, TransferMachineWork* m) {
    DisableCollisionEntry(w, 1);
    EnableControl();
    EnablePause();
    m->lidState = kLidClosing;
    if (AL_IsRecordLent() != 0) {
        Module.active = 1;
        m->pressed = 0;
        // Overrides the closing set above: the lid has to be open before anything can come out.
        // With nothing lent it closes, and the machine waits for the player.
        m->lidState = kLidOpening;
        DisableControl();
        SetState(w, kMachineOpening);
    } else {
        Module.active = 0;
        SetState(w, kMachineWaiting);
    }
}

void StepLink(TaskWork* w) {
    switch (w->mode) {
    // After a return the order is egg, fruit, rings, rest. Each kind loops back to its own first
    // state after something has arrived, so several can come one after another, and moves on when
    // there is nothing left.
    case kMachineEgg: SetState(w, ReceiveEgg(w) ? kMachineEggMade : kMachineFruit); break;
    case kMachineEggMade:
        if (Waited(30)) SetState(w, kMachineEgg);
        break;
    case kMachineRings:
        Module.linkCount = AL_GetLinkEggCode();
        if (Module.linkCount >= 1) {
            AL_RingCounterCreate(48.0f, 32.0f, 0);
            SetState(w, kMachineRingsShown);
        } else {
            SetState(w, kMachineRest);
        }
        break;
    case kMachineRingsShown:
        // The counter is left on screen for 30 runs before the rings are added and for 180 after,
        // so that the player can see the number change.
        if (Waited(30)) {
            AL_RingCounterAdd(Module.linkCount);
            SetState(w, kMachineRingsAdded);
        }
        break;
    case kMachineRingsAdded:
        if (Waited(180)) {
            AL_RingCounterDestroy();
            SetState(w, kMachineRings);
        }
        break;
    case kMachineFruit:
        // The code for no fruit is tested before ReceiveFruit, because that function answers false
        // both for a code out of range and for a fruit it could not make, and only an empty link
        // should move on to the rings.
        if (AL_GetLinkFruitCode() == kNoFruit) {
            SetState(w, kMachineRings);
        } else if (ReceiveFruit(w)) {
            SetState(w, kMachineFruitMade);
        }
        break;
    case kMachineFruitMade:
        if (Waited(30)) SetState(w, kMachineFruit);
        break;
    default: break;
    }
}

void MachineExec(Task* task) {
    TaskWork* w = task->work;
    TransferMachineWork* m = AL_GetTransferMachineWork(task);
    ResetCollisionQueryCursor();
    const bool onPlate = GetHitWorkByKind(w, 0) != nullptr;
    // The plate moves before the state is looked at. That is harmless to the test in
    // kMachineWaiting, because one run lowers it by only 0.04 and pressed is still 0 on the run
    // the player steps on.
    MovePlateAndLid(m, onPlate);
    if (Module.placePlayer) PlacePlayer(w);
    ++m->phase;
    switch (w->mode) {
    case kMachineStart: StepStart(w, m); break;
    case kMachineWaiting:
        // The plate must have come all the way up first. A player who arrives standing on the
        // machine finds pressed at 1, so he has to step off and on again before he is sent.
        if (onPlate && m->pressed == 0) {
            Send();
            SetState(w, kMachineSending);
        }
        break;
    case kMachineSending: SetState(w, kMachineSent); break;
    // The state does not change here, so the request is repeated on each run until the stage ends.
    case kMachineSent: AL_ChangeStage(kStageOdekake); break;
    case kMachineOpening:
        // The count only starts once the lid is open, since Waited is not called before that: 30
        // runs of stillness follow the lid's own movement.
        if (m->lidState == kLidOpen && Waited(30)) SetState(w, kMachineReturn);
        break;
    case kMachineReturn: SetState(w, ReturnLent(w) ? kMachineReturned : kMachineEgg); break;
    case kMachineReturned:
        if (Waited(30)) SetState(w, kMachineReturn);
        break;
    case kMachineRest:
        if (Waited(90)) SetState(w, kMachineEnd);
        break;
    case kMachineEnd:
        // Going back to kMachineStart closes the lid and gives control back, which has been off
        // since the lid began to open.
        Module.active = 0;
        Module.secondCamera = 0;
        SetState(w, kMachineStart);
        break;
    default: StepLink(w); break;
    }
    // Registered last, so the hit that onPlate reads at the top comes from an earlier run.
    RegisterCollision(w);
    if (LogicPassesLeft == 0 && task->display != nullptr) task->display(task);
}

void MachineDisplay(Task* task) {
    const TaskWork* w = task->work;
    const TransferMachineWork* m = AL_GetTransferMachineWork(task);
    const GardenPlaceModels& models = AL_GardenPlaceModels();
    // The phase goes up by one a run, and 512 units a step make a breath last 128 runs.
    const float breath = 1.0f + 0.05f * kvSin(m->phase * 512);
    kvPushMatrixDup();
    kvTranslate(nullptr, w->position.x, w->position.y, w->position.z);
    kvRotateY(nullptr, w->rotation.y);
    kvPushMatrixDup();
    // The width shrinks as the height grows, so the body seems to keep its bulk: at a height of
    // 1.05 the width is 0.95. The scale has its own matrix so that the plate and lid do not
    // breathe with it.
    kvScale(nullptr, 2.0f - breath, breath, 2.0f - breath);
    DrawObjectTree(models.machineBody);
    kvPopMatrix1();
    kvPushMatrixDup();
    kvTranslate(nullptr, 0.0f, m->plate, 0.0f);
    DrawObjectTree(models.machinePlate);
    kvPopMatrix1();
    // Moves to the hinge before turning, so the lid swings about that edge, by up to 70 degrees
    // when m->lid is 1. It is drawn last and so can use up the machine's own matrix.
    kvTranslate(nullptr, 0.0f, 4.5f, -4.5f);
    kvRotateX(nullptr, static_cast<int32_t>(m->lid * -70.0f * 65536.0f / 360.0f));
    DrawObjectTree(models.machineLid);
    kvPopMatrix1();
}

void MachineDestructor(Task* task) {
    // The pointer is cleared only if it is still this machine, so that an old one going away does
    // not wipe out a newer one.
    if (Module.machine == task) Module.machine = nullptr;
    Module.active = 0;
}

} // namespace

TransferMachineWork* AL_GetTransferMachineWork(Task* machine) {
    return machine != nullptr && machine->motionWork != nullptr ? machine->motionWork->As<TransferMachineWork>()
                                                                : nullptr;
}

Vec3 AL_MachineReturnPoint(const Vec3& machine, int32_t heading) {
    // The point lies 13.3 from the machine, a quarter turn from its heading: with heading 0 the
    // sine is 1 and the cosine 0, which gives x - 13.3 and the same z.
    const int32_t a = heading + 16384;
    return {machine.x - 13.3f * kvSin(a), machine.y, machine.z - 13.3f * kvCos(a)};
}

Task* AL_CreateTransferMachine(const Vec3& position, int32_t heading) {
    Task* task = CreateTask(kTaskWork | kTaskMotionWork, 2, MachineExec);
    if (task == nullptr) return nullptr;
    task->work->position = position;
    task->work->rotation.y = heading;
    InitCollision(task, kMachineShapes, 2, kStageObjectKind);
    TransferMachineWork* m = AL_GetTransferMachineWork(task);
    *m = TransferMachineWork{};
    // Starts pressed and down so that a player set on the plate on arrival is not sent off again
    // at once. With nobody on it, the plate rises and clears the flag.
    m->plate = kPlateDown;
    m->pressed = 1;
    task->display = MachineDisplay;
    task->destructor = MachineDestructor;
    Module.machine = task;
    Module.active = 0;
    Module.frames = 0;
    return task;
}

Task* AL_GetTransferMachine() { return Module.machine; }
int32_t AL_IsMachineActive() { return Module.active; }
int32_t AL_IsSecondCameraFlag() { return Module.secondCamera; }
void AL_SetMachinePlacePlayer(int32_t on) { Module.placePlayer = on; }

void AL_CreateGardenTransferMachine(int32_t stage) {
    switch (stage) {
    case kStageGarden1: AL_CreateTransferMachine({160, 10, -116}, 0xA000); break;
    case kStageGarden2: AL_CreateTransferMachine({132, 0, -204}, 0x7000); break;
    case kStageGarden3: AL_CreateTransferMachine({258, 15.3f, -61}, 0xA4A8); break;
    default: break;
    }
}

void AL_LoadOdekakeMessages(const char* set) {
    // The old set goes first, or its file would be lost when the pointer is overwritten. On the
    // first load the pointer is still null.
    AL_FreeOdekakeMessages();
    OdekakeMessages = AL_LoadMessageFile(set, TextLanguage);
}

void AL_FreeOdekakeMessages() {
    AL_FreeMessageFile(OdekakeMessages);
    OdekakeMessages = nullptr;
}

const char* AL_GetMessageText(int32_t i) { return OdekakeMessages != nullptr ? AL_GetMessage(OdekakeMessages, i) : nullptr; }
