/*
 * Gives event scripts their calls on players, actors, messages, voices and pad input. The look,
 * move and queue calls store a request in the task's control record or hand it to the control
 * functions; a script that needs the outcome follows with a wait, which checks the record and
 * gives up one pass at a time. Tasks are created into a caller's reference, whose old task is
 * freed first. Messages go to the window in the calling thread's own area, and recorded pad input
 * is played by a child thread beside the script.
 */
#include "events/event_calls.h"

#include <string>

#include "core/input/game_input.h"
#include "core/frame.h"
#include "core/message/message_window.h"
#include "core/task.h"
#include "core/thread.h"
#include "core/work.h"
#include "events/event_runtime.h"
#include "events/event_trace.h"
#include "events/player_control.h"
#include "host/trace.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "player/collision/collision_info.h"
#include "player/player_move_steps.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

namespace {

constexpr uint8_t kRequestNormalPlay = kRequestStop;
constexpr uint16_t kHeldObjectFlag = 0x1000;
constexpr uint16_t kPlayerControlFlag = 0x0200;
constexpr int32_t kVoiceFinished = 5;
constexpr uint8_t kPlayerTaskList = 1;
constexpr uint8_t kPlayerCollisionKind = 0;

TaskWork* WorkOf(Task* task) { return task ? task->work : nullptr; }
// The task's control record, or null when its word holds another kind's
// block: a record made by AllocPlayerControlWork points at itself.
PlayerControlWork* ControlOf(Task* task) {
    // Each pointer on the way is checked, so a null task, or one without a work block, simply
    // gives null.
    PlayerControlWork* c = task && task->work ? task->work->control : nullptr;
    return c != nullptr && c->self == c ? c : nullptr;
}

void SetRotation(TaskWork* tw, int32_t x, int32_t y, int32_t z) {
    tw->rotation.x = x;
    tw->rotation.y = y;
    tw->rotation.z = z;
}

// A player's motion stops before a script places it.
void StopTaskMotion(Task* task) {
    // Tasks without motion work, or whose motion has no player, pass through untouched.
    if (task->motionWork && PlayerMotion(task->motionWork)->player) {
        ClearObjectMotion(task->motionWork, PlayerMotion(task->motionWork)->player);
    }
}

// Status 0 and kVoiceFinished both count as ended; any other value keeps the voice waits going.
int32_t VoiceStillPlaying() {
    const int32_t status = GetVoiceStatus();
    return status != 0 && status != kVoiceFinished;
}

void Trace(const std::string& text) {
    if (host::trace::enabled()) host::trace::event("event", text);
}

// The block EV_PlayPadInput fills in the child thread's data for PadInputThread. It holds the list
// by address, so the list and its records must stay alive until playback ends.
struct PadInputArea {
    uint8_t slot;
    const PadInputList* list;
};

} // namespace

// ---- scene frame and tasks ----

void EV_EnableControl() { EnableControl(); }
void EV_DisableControl() { DisableControl(); }

Task* EV_GetPlayer(int32_t slot) { return GetPlayerTask(slot); }

// Clears the reference after the free, so a second call on the same reference does nothing.
void FreeTaskRef(Task** ref) {
    if (!ref) return;
    if (*ref) FreeTask(*ref);
    *ref = nullptr;
}

void EV_CreatePlayer(uint8_t slot, EventCharacterMain main, float x, float y, float z, int32_t angleX,
                     int32_t heading, int32_t angleZ) {
    // An occupied slot is left as it is: its player must be removed before another can be made
    // there.
    if (slot >= kPlayerSlotCount || GetPlayerTask(slot) || !main) return;
    Task* task = CreateTask(kTaskMotionWork | kTaskWork | kTaskExtWork, kPlayerTaskList, main);
    if (!task) return;
    TaskWork* tw = task->work;
    // The slot replaces the low byte and the other bits are kept: 0x1200 with slot 1 becomes
    // 0x1201.
    tw->objectWord = (tw->objectWord & ~0xFFu) | slot;
    tw->position = {x, y, z};
    // Headings are mirrored and shifted a quarter turn on the way in: heading 0 is stored as
    // 16384, heading 4096 as 12288.
    SetRotation(tw, angleX, 16384 - heading, angleZ);
    TraceSceneMade(task, SceneMade::Player, main);
}

void EV_RemovePlayer(int32_t slot) {
    if (Task* t = GetPlayerTask(slot)) FreeTask(t);
}

void EV_StopPlayer(int32_t slot) {
    Task* player = GetPlayerTask(slot);
    if (!player) return;
    const auto s = static_cast<uint8_t>(slot);
    // Control goes first, so that what the script had queued is gone by the time the stop action
    // is requested and the velocity zeroed.
    EV_ClearActorControl(player);
    RequestPlayerAction(s, kRequestNormalPlay);
    SetPlayerVelocity(s, 0.0f, 0.0f, 0.0f);
    TaskWork* tw = player->work;
    if (tw->flags & kPlayerHolding) {
        tw->flags &= ~kPlayerHolding;
        PlayerWork* pw = GetPlayerWork(slot);
        // A held object is let go on both sides: its own flag is cleared and the player's pointer
        // to it is dropped. The object's task is not freed.
        if (pw && pw->heldObject) {
            if (pw->heldObject->work) pw->heldObject->work->flags &= ~kHeldObjectFlag;
            pw->heldObject = nullptr;
        }
    }
    if (PlayerSlotOf(tw) == 0 && PlayerTaskWorks[0]) PlayerTaskWorks[0]->flags &= ~kPlayerControlFlag;
}

// The reference must hold null or a live task on entry, since whatever it holds is freed first. If
// creation fails it is left null. Angles are stored as given, without the heading conversion that
// EV_CreatePlayer makes.
void EV_CreateEffect(Task** ref, float x, float y, float z, int32_t angleX, int32_t angleY, int32_t angleZ) {
    if (!ref) return;
    FreeTaskRef(ref);
    Task* task = CreateEventActorTask();
    *ref = task;
    if (!task) return;
    task->work->position = {x, y, z};
    SetRotation(task->work, angleX, angleY, angleZ);
    TraceSceneMade(task, SceneMade::Actor);
}

// The old task is freed even when the creator is null, which leaves the reference null. A created
// task without a work block stays in the reference but is not placed.
void EV_CreateObjectFunc(Task** ref, EventTaskCreator creator, float x, float y, float z, int32_t angleX,
                         int32_t angleY, int32_t angleZ) {
    if (!ref) return;
    FreeTaskRef(ref);
    if (!creator) {
        DebugPrint("\nERROR : EV_CreateObjectFunc() func=NULL\n\n");
        return;
    }
    Task* task = creator();
    *ref = task;
    TraceSceneMade(task, SceneMade::Prop);
    if (!task || !task->work) return;
    task->work->position = {x, y, z};
    SetRotation(task->work, angleX, angleY, angleZ);
}

// ---- placement and appearance ----

void EV_SetPosition(Task* task, float x, float y, float z) {
    TaskWork* tw = WorkOf(task);
    if (!tw) return;
    StopTaskMotion(task);
    tw->position = {x, y, z};
    // The slot read from the work block picks whose history is rewritten, so this must not run for
    // objects that are not players.
    if (tw->collision && tw->collision->kind == kPlayerCollisionKind) {
        // The whole trail starts over here, so nothing follows the old one.
        const Vec3 at{x, y, z};
        for (int32_t framesAgo = 0; framesAgo < kPlayerHistoryLength; ++framesAgo) {
            SetPlayerHistory(PlayerSlotOf(tw), static_cast<uint8_t>(framesAgo), &at, nullptr);
        }
    }
}

void EV_SetAngle(Task* task, int32_t angleX, int32_t heading, int32_t angleZ) {
    TaskWork* tw = WorkOf(task);
    if (!tw) return;
    StopTaskMotion(task);
    SetRotation(tw, angleX, 16384 - heading, angleZ);
}

// Replaces the record's flags as a whole: bits missing from the argument are cleared, not kept.
void EV_SetGroundFlags(Task* task, uint8_t flags) {
    if (PlayerControlWork* c = ControlOf(task)) c->flags = flags;
}

void EV_SetShadowScale(Task* task, float size) {
    if (PlayerControlWork* c = ControlOf(task)) c->shadowSize = size;
}

// Changes the first collision entry alone; further entries keep their values.
void EV_SetCollisionSize(Task* task, float size) {
    TaskWork* tw = WorkOf(task);
    if (tw && tw->collision && tw->collision->entries && tw->collision->entryCount > 0) {
        tw->collision->entries[0].a = size;
    }
}

// ---- motion and path queues ----

void EV_QueueAction(Task* task, const Action* action, TexList* texlist, float speed, uint8_t modeFlags,
                    uint8_t blendFrames) {
    if (task) QueueControlMotion(task->work, action, texlist, speed, modeFlags, blendFrames);
}

void EV_QueueMotion(Task* task, ObjectNode* object, Motion* motion, TexList* texlist, float speed,
                    uint8_t modeFlags, uint8_t blendFrames) {
    if (task) QueueControlObjectMotion(task->work, object, motion, texlist, speed, modeFlags, blendFrames);
}

void EV_ClearMotionQueue(Task* task) {
    if (task) FreeControlMotionQueue(task->work);
}

void EV_MoveAlongPath(Task* task, const ActorPath* path, float speed, uint8_t flags) {
    if (task) QueueControlPath(task->work, path, speed, flags);
}

void EV_ClearPathQueue(Task* task) {
    if (task) FreeControlPathQueue(task->work);
}

// The record is fetched again after each wait, because other code runs in between and the record
// may be gone, which also ends the wait. A queue that is already empty costs no pass. The task
// itself must stay alive until the return, as its pointer is read on every round.
void EV_WaitMotionQueue(Task* task) {
    while (PlayerControlWork* c = ControlOf(task)) {
        if (!c->motionQueue) return;
        EV_Wait(1);
    }
}

void EV_WaitPathQueue(Task* task) {
    while (PlayerControlWork* c = ControlOf(task)) {
        if (!c->pathQueue) return;
        EV_Wait(1);
    }
}

// ---- look, move and face ----

void EV_LookAtPoint(Task* task, float x, float y, float z) {
    if (PlayerControlWork* c = ControlOf(task)) {
        c->lookPoint = {x, y, z};
        c->lookMode = 1;
    }
}

void EV_LookAlong(Task* task, float x, float y, float z) {
    if (PlayerControlWork* c = ControlOf(task)) {
        c->lookDirection = {x, y, z};
        c->lookMode = 2;
    }
}

// The offset goes into the field EV_LookAlong uses for its direction, so the later of the two
// calls decides its value. The target is kept as a pointer, not as a position.
void EV_LookAtTaskPoint(Task* task, Task* target, float dx, float dy, float dz) {
    if (PlayerControlWork* c = ControlOf(task)) {
        c->lookTarget = target;
        c->lookDirection = {dx, dy, dz};
        c->lookMode = 3;
    }
}

// Clears the mode alone; the stored point, direction and target stay until a later look call
// replaces them.
void EV_LookOff(Task* task) {
    if (PlayerControlWork* c = ControlOf(task)) c->lookMode = 0;
}

// Replaces an automatic move or turn already under way, as both share autoMoveMode. The two limits
// stay in the record until another move call or EV_MoveOff writes them.
void EV_MoveToPointEx(Task* task, float x, float y, float z, float a, float b) {
    PlayerControlWork* c = ControlOf(task);
    if (!c) return;
    StopTaskMotion(task);
    c->moveTargetX = x;
    c->moveTargetY = y;
    c->moveTargetZ = z;
    c->speedLimit = a;
    c->accelerationLimit = b;
    c->autoMoveMode = 2;
}

void EV_MoveToPoint(Task* task, float x, float y, float z) { EV_MoveToPointEx(task, x, y, z, 0.0f, 0.0f); }

// Takes autoMoveMode over from a move in progress, so a script that wants the move finished first
// must call EV_WaitMoveEnd in between. Limits left by that move are not touched.
void EV_TurnTo(Task* task, int32_t angleX, int32_t angleY, int32_t angleZ) {
    PlayerControlWork* c = ControlOf(task);
    if (!c) return;
    c->turnAngles[0] = angleX;
    c->turnAngles[1] = angleY;
    c->turnAngles[2] = angleZ;
    c->autoMoveMode = 5;
}

void EV_MoveOff(Task* task) {
    PlayerControlWork* c = ControlOf(task);
    if (!c) return;
    c->autoMoveMode = 0;
    c->speedLimit = 0.0f;
    c->accelerationLimit = 0.0f;
}

// Waits for autoMoveMode to return to 0, so it serves moves and turns alike, and EV_MoveOff
// releases it too.
void EV_WaitMoveEnd(Task* task) {
    while (PlayerControlWork* c = ControlOf(task)) {
        if (c->autoMoveMode == 0) return;
        EV_Wait(1);
    }
}

void EV_SetFaceAnim(Task* task, const char* letters) {
    if (task) StartControlCommandList(task->work, letters);
}

void EV_ClearFaceAnim(Task* task) {
    if (task) ClearControlCommandList(task->work);
}

void EV_ClearActorControl(Task* task) {
    if (!ControlOf(task)) return;
    FreeControlMotionQueue(task->work);
    FreeControlPathQueue(task->work);
    EV_LookOff(task);
    EV_MoveOff(task);
    ClearControlCommandList(task->work);
}

// ---- text and voice ----

void EV_MsgShow(const char* text) {
    EventThreadArea* area = GetEventThreadArea();
    if (!text || !area) return;
    MessageWindow* w = &area->window;
    // Pixels mark the window as open, so this runs for the first message. Clearing the top byte of
    // both colours makes the test below skip the fade out, as there is no earlier text to remove.
    if (!w->pixels) {
        OpenEventMessageWindow(w);
        w->kind = MessageWindowKind::Event;
        w->windowColor &= 0x00FFFFFFu;
        w->panelColor &= 0x00FFFFFFu;
        if (!w->pixels) return;
    }
    // Text still visible fades out here, before the window is cleared for the new message.
    if (w->windowColor >> 24) MessageWindowFadeOut(w);
    std::string shown = "message ";
    // Line breaks and other control codes become spaces in the trace; the window gets the text
    // unchanged. Without the unsigned cast, a byte such as 0xE3 could count as negative and be
    // blanked too.
    for (const char* p = text; *p; ++p) shown += static_cast<unsigned char>(*p) < 0x20 ? ' ' : *p;
    Trace(shown);
    ClearMessageWindow(w);
    SetMessageWindowText(w, text);
    RequestMessageWindowUpload(w);
    // A panel whose top byte is 0 is not showing yet and gets the opening animation; otherwise the
    // panel stays and the text fades in.
    if ((w->panelColor >> 24) == 0) MessageWindowOpenAnim(w);
    else MessageWindowFadeIn(w);
}

void EV_MsgShowTimed(int32_t frames, const char* text) {
    const uint32_t start = FrameCount;
    EV_MsgShow(text);
    // Frames used up by showing the message count towards the total: of 60 frames with 12 spent,
    // 48 are waited, and with 70 spent none are. The unsigned subtraction stays right when the
    // counter wraps.
    const int32_t spent = static_cast<int32_t>(FrameCount - start);
    if (spent < frames) EV_Wait(frames - spent);
}

void EV_MsgFadeOut() {
    EventThreadArea* area = GetEventThreadArea();
    if (area && area->window.pixels) MessageWindowFadeOut(&area->window);
}

void EV_MsgClose() {
    EventThreadArea* area = GetEventThreadArea();
    DebugPrint("EV_MsgClose 1\n");
    if (area && area->window.pixels) {
        DebugPrint("EV_MsgClose 2\n");
        MessageWindowCloseAnim(&area->window);
        DebugPrint("EV_MsgClose 3\n");
        CloseMessageWindow(&area->window);
        DebugPrint("EV_MsgClose 4\n");
    }
    // Runs with or without a window, so the call gives way to other threads in both cases.
    ThreadYield();
    DebugPrint("EV_MsgClose 5\n");
}

void EV_PlayVoiceAfter(int32_t voice) {
    while (VoiceStillPlaying()) EV_Wait(1);
    PlayVoice(voice);
}

// Returns the status after the wait, so a script can tell 0 from kVoiceFinished.
int32_t EV_WaitVoiceEnd() {
    while (VoiceStillPlaying()) EV_Wait(1);
    return GetVoiceStatus();
}

void EV_StopVoice() { StopVoice(); }

// ---- scripted pad input ----

void SetPadInputRecord(uint8_t slot, const PadInputRecord* record) {
    if (slot >= kPlayerSlotCount || !record) return;
    PadState& pad = PlayerPads[slot];
    // The slot's previous held word: the input step of this pass may have
    // emptied the held word already.
    const uint32_t previous = pad.previous;
    // The skip button counts as held in every record, whatever was recorded, so playback does not
    // take it away.
    const uint32_t held = record->buttons | kSkipButton;
    pad.held = held;
    pad.heldNot = ~held;
    // Edges come from comparing the two words. Leaving the skip button aside, previous 0x05 and
    // buttons 0x03 give pressed 0x02 and released 0x04.
    pad.pressed = held & ~previous;
    pad.released = previous & ~held;
    pad.previous = previous;
    // The signed byte becomes the high byte of the angle: 64 gives 16384, a quarter turn, and -64
    // gives the same turn the other way.
    GatedAnalogTable[slot].angle = static_cast<uint32_t>(static_cast<int32_t>(record->direction) * 256);
    GatedAnalogTable[slot].magnitude = static_cast<float>(record->strength) / 255.0f;
}

void PadInputThread(void*) {
    const auto* area = static_cast<const PadInputArea*>(GetThreadData(nullptr));
    const PadInputList* list = area->list;
    const uint8_t slot = area->slot;
    // One record is applied per turn of the thread. A null list or null records end the thread at
    // once.
    for (uint32_t i = 0; list && list->records && i < list->count; ++i) {
        SetPadInputRecord(slot, &list->records[i]);
        ThreadYield();
    }
}

// Returns while the child is still playing, so the script can go on with other calls during the
// input.
void EV_PlayPadInput(uint8_t slot, const PadInputList* list) {
    EV_Wait(1);
    if (CooperativeThread* t = CreateChildThread(nullptr, PadInputThread, nullptr, 0)) {
        // The data is filled in after creation, which relies on the child not running before this
        // thread gives way in the wait below.
        auto* area = static_cast<PadInputArea*>(GetThreadData(t));
        area->slot = slot;
        area->list = list;
    }
    // Centres the stick and releases the buttons, except skip, so that input from before the call
    // does not carry over into the playback.
    const PadInputRecord neutral{0, 0, 0};
    SetPadInputRecord(slot, &neutral);
    EV_Wait(1);
}
