/*
 * Runs a scripted scene from loading to the return of play. EV_LoadEvent fills EventRuntime and
 * EventSlot and lets the script set itself up, EV_StartEvent puts EV_MainThread on a cooperative
 * thread, and the script passes its frames in EV_Wait. A skip noticed there restarts the same
 * thread on EV_CanselThread, so finished and skipped scenes share their clean-up functions.
 * EventSlot.thread marks the scene thread as alive until EV_ThreadExit clears it, while
 * EventRuntime.running, registered by EV_SetRunning, is what allows a skip. EndEventRestore leaves
 * short tasks behind that lift the screen hold and bring the music back.
 */
#include "core/ids.h"
#include "events/event_runtime.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/draw/late_draw.h"
#include "core/draw/sprites.h"
#include "core/flow/game_state.h"
#include "core/heap.h"
#include "core/input/game_input.h"
#include "core/load/files.h"
#include "core/load/texture_packs.h"
#include "core/flow/main_loop.h"
#include "core/frame.h"
#include "core/task.h"
#include "core/thread.h"
#include "core/draw/drawing.h"
#include "events/event_calls.h"
#include "events/event_camera.h"
#include "events/event_trace.h"
#include "events/message_boxes.h"
#include "frontend/screens/screens.h"
#include "host/trace.h"
#include "platform/kv/display.h"
#include "platform/kv/vibration.h"
#include "platform/sound/music.h"
#include "core/flow/sound_sets.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"

EventRuntimeState EventRuntime = {nullptr, 0, nullptr, 0, nullptr, -1};
EventThreadSlot EventSlot;
int32_t SkipLockFrames = 0;
int32_t EventEndWord = 0;
int8_t EventSeenFlags[kEventCount];
uint32_t EventThreadWord = 0;
uint8_t HintSuppress = 0;

namespace {

// After these events the field music is not restarted.
constexpr int32_t AfterEventNoMusicList[] = {0x1A, 0x4B, 0xC1, 0x28, 0x38, 0x8A, 0x166, -1};
constexpr int32_t kMusicManagerOnlyEvent = 0x166;

constexpr uint16_t kStartHoldFrames = 16;
constexpr uint16_t kEndHoldReleaseFrame = 7;
constexpr uint16_t kEndHoldFrames = 8;
constexpr uint16_t kMusicReturnFrame = 8;
constexpr int32_t kSkipHoldFrames = 10;
// Must match kEventOneShotOwners of the event sounds: one-shots play under the 32 addresses from
// the area's start, and StopAreaSounds walks the same range.
constexpr int32_t kSoundOwnersPerArea = 32;

void Trace(const std::string& text) {
    if (host::trace::enabled()) host::trace::event("event", text);
}

// A save is being written while its notice shows or its write waits for the frame.
int32_t IsSaveBeingWritten() { return SavingNoticeState != 0 || WriteAfterFrame != 0 ? 1 : 0; }

// Climbs to the thread that has no parent; null gives null.
CooperativeThread* TopThreadOf(CooperativeThread* t) {
    while (t && t->parent) t = t->parent;
    return t;
}

void StopAreaSounds(EventThreadArea* area) {
    const auto* base = reinterpret_cast<const uint8_t*>(area);
    for (int32_t i = 0; i < kSoundOwnersPerArea; ++i) StopSoundByOwner(base + i);
}

void RestoreProjection() {
    kvSetPerspective(kEventPerspective);
    CameraPerspective = kEventPerspective;
}

// The -1 that ends the list is tested before the comparison, so asking for -1 (no last event)
// gives false.
bool InNoMusicList(int32_t n) {
    for (const int32_t* p = AfterEventNoMusicList; *p != -1; ++p) {
        if (*p == n) return true;
    }
    return false;
}

uint16_t& FrameCounterOf(Task* task) { return task->work->spareWord; }

// Mode 0 starts the counter at 0; later passes count it up and return it.
uint16_t CountFrame(Task* task) {
    // The first pass returns 0 and the next one 1, so a task that waits for 8 acts on its ninth
    // pass.
    if (task->work->mode == 0) {
        task->work->mode = 1;
        FrameCounterOf(task) = 0;
        return 0;
    }
    return ++FrameCounterOf(task);
}

// The end of a scene shared by the finished and the skipped thread: the
// script's textures go on the next frame, its tasks and sounds now.
void ReleaseSceneResources(CooperativeThread* thread) {
    EV_ReleasePvm();
    deleteThreadTask(thread);
    NoteSceneReleased();
    SuspendLateDrawAlt();
    pdVibMxStop(0);
    StopAreaSounds(static_cast<EventThreadArea*>(GetThreadData(thread)));
}

void FinishScene() {
    ThreadYield();
    EndEventRestore();
    ThreadYield();
    RestoreProjection();
    RestorePartnerAfterEvent();
}

// Covers the cut: closes the message, holds the screen and lets ten frames pass before the
// clean-up starts. It yields directly instead of through EV_Wait, so it cannot take another skip
// while it waits.
void SkipEvent() {
    DestroyMusicTask();
    EV_MsgClose();
    SetPresentHold(1);
    for (int32_t i = 0; i < kSkipHoldFrames; ++i) ThreadYield();
    EventThreadSlot* slot = EventRuntime.running;
    // Ten frames have passed, so the scene may have ended by itself; without this second test of
    // thread and phase its clean-up could start twice.
    if (slot && slot->thread && GetThreadValue(slot->thread) == EventPhase::Scene) {
        Trace("skip " + std::to_string(EventRuntime.number));
        // The slot already has a thread, so EV_Create restarts that one on the clean-up function
        // and hands it the same script main.
        EV_Create(EV_CanselThread, slot);
    }
    EventRuntime.skipRequest = 0;
}

} // namespace

// ---- loading and starting ----

void EV_LoadEvent(int32_t n) {
    // A load while an older scene still runs would forget its thread.
    if (EventSlot.thread) return;
    if (n < 0 || n >= kEventCount || !EventTable[n]) {
        // A number without a scene in this program: refused like a module
        // that did not load, so nothing is taken from the player, the
        // field's music plays on and no earlier scene is started again.
        EventRuntime.number = n;
        EventRuntime.header = nullptr;
        EventSlot.main = nullptr;
        return;
    }
    char name[16];
    std::snprintf(name, sizeof name, "ev%04X.rel", static_cast<unsigned>(n));
    DestroyMusicTask();
    kvShowFrame();
    if (fcLoadFileModule(name) == -1) {
        InitMusic();
        return;
    }
    const EventHeader* header = EventTable[n];
    EventRuntime.number = n;
    EventRuntime.header = header;
    EventSlot.main = header->main;
    EventSlot.thread = nullptr;
    DisableControl();
    // The textures come before the script's Load call, which runs here on the caller's thread; the
    // event thread is created later, in EV_StartEvent.
    EV_LoadPvm(header->texPacks);
    if (EventSlot.main) EventSlot.main(EventMode::Load);
    InitMusic();
}

void EV_StartEvent() {
    // A scene thread still exists, so no second one is created and just the after-scene restore
    // runs.
    if (EventSlot.thread) {
        EndEventRestore();
        DemoInputIndex = 0;
        return;
    }
    const bool known = EventRuntime.number >= 0 && EventRuntime.number < kEventCount;
    if (!EventRuntime.header) {
        // Nothing was loaded: the scene counts as seen and is over at once.
        if (known) EventSeenFlags[EventRuntime.number] = 1;
        return;
    }
    // The hold is set here because EventStartHoldTask does nothing on its first pass and renews
    // the hold from the second on.
    SetPresentHold(1);
    CreateTask(kTaskWork, 0, EventStartHoldTask);
    EV_Create(EV_MainThread, &EventSlot);
    // Set at the start, so a scene that is skipped counts as seen too.
    if (known) EventSeenFlags[EventRuntime.number] = 1;
    DestroyMusicTask();
    InitMusic();
    SetFrameSkipMode(2, 1);
    FreeFieldNpcs();
    // With lastEvent no longer negative, a music task left over from an earlier scene ends without
    // restarting the field music.
    EventRuntime.lastEvent = EventRuntime.number;
    AbortMessage();
    DemoInputIndex = 0;
    TraceSceneStart(EventRuntime.number);
    Trace("start " + std::to_string(EventRuntime.number));
}

int32_t IsEventRunning() { return EventRuntime.running ? 1 : 0; }

int32_t EV_IsThreadActive() { return EventSlot.thread ? 1 : 0; }

// Has to be called on the event thread or a child of it; elsewhere GetEventThreadSlot gives null
// and nothing is registered. EV_Wait takes no skip while running is null.
void EV_SetRunning() {
    if (EventRuntime.running) return;
    EventRuntime.running = GetEventThreadSlot();
}

int32_t GetEventSeenFlag(int32_t n) { return n >= 0 && n < kEventCount ? EventSeenFlags[n] : 0; }

void ResetEventState() {
    std::memset(EventSeenFlags, 0, sizeof EventSeenFlags);
    EventRuntime.header = nullptr;
    EventRuntime.running = nullptr;
    EventWindowEnableFlag = 1;
    EventRuntime.lastEvent = -1;
}

int32_t EV_LastEventIsNone() { return EventRuntime.lastEvent < 0 ? 1 : 0; }

// ---- textures ----

void EV_LoadPvm(TexPackTableEntry* list) {
    if (!list) {
        DebugPrint("ERROR : EV_LoadPvm(NULL)\n");
        return;
    }
    for (TexPackTableEntry* e = list; e->list; ++e) {
        if (e->packName) LoadPvm(e->packName, e->list);
        else LoadTexlist(e->list);
    }
}

// Notes the list for EV_FlushPvmRelease. The pointer is taken from the header now, so a header
// replaced before the flush does not change what is released.
void EV_ReleasePvm() { EventRuntime.pendingRelease = EventRuntime.header ? EventRuntime.header->texPacks : nullptr; }

void EV_FlushPvmRelease() {
    TexPackTableEntry* list = EventRuntime.pendingRelease;
    if (!list) return;
    // Cleared before the loop, so one request is worked off once however often the flush is
    // called.
    EventRuntime.pendingRelease = nullptr;
    for (TexPackTableEntry* e = list; e->list; ++e) {
        // The first entry stands for the whole list: if its texture is null, the list counts as
        // not loaded and is left alone.
        if (e->list->entries && e->list->count > 0 && e->list->entries[0].texture) ReleaseTexlistSafe(e->list);
    }
}

// ---- the event thread ----

// Only the slot's own thread has an area laid out as ours: other threads
// (message boxes, sequences) keep their stack's bottom there.
EventThreadArea* GetEventThreadArea() {
    CooperativeThread* top = TopThreadOf(CurrentThread);
    if (!top || top == &ThreadListHead || top != EventSlot.thread) return nullptr;
    return static_cast<EventThreadArea*>(GetThreadData(top));
}

EventThreadSlot* GetEventThreadSlot() {
    EventThreadArea* area = GetEventThreadArea();
    return area ? area->slot : nullptr;
}

// Runs the function with the script's main as its argument. An existing thread is restarted and
// its area is not cleared here; a new one gets a zeroed area with the slot written into it, which
// GetEventThreadSlot and EV_ThreadExit depend on. A null slot does nothing, and a failed creation
// leaves slot->thread null.
void EV_Create(void (*function)(void*), EventThreadSlot* slot) {
    if (!slot) return;
    void* main = reinterpret_cast<void*>(slot->main);
    if (slot->thread) {
        RestartThread(slot->thread, function, main);
        return;
    }
    CooperativeThread* t = CreateThreadTask(function, main, 0);
    slot->thread = t;
    if (!t) return;
    auto* area = static_cast<EventThreadArea*>(GetThreadData(t));
    std::memset(static_cast<void*>(area), 0, sizeof(EventThreadArea));
    area->slot = slot;
    SetThreadExitFunc(t, EV_ThreadExit);
}

void EV_MainThread(void* arg) {
    const auto main = reinterpret_cast<EventMainFunc>(arg);
    // Drops a request left from an earlier scene; the lock below then refuses skips during the
    // first waited frames.
    EventRuntime.skipRequest = 0;
    SkipLockFrames = kSkipLockFrames;
    if (!main) {
        DebugPrint("\nERROR : EV_MainThread() func=NULL\n\n");
        return;
    }
    RemovePartnerForEvent();
    SetThreadValue(nullptr, EventPhase::Scene);
    main(EventMode::Play);
    // Skips are accepted in the Scene phase alone. Leaving it before the clean-up call keeps an
    // EV_Wait inside the clean-up from starting the clean-up again.
    SetThreadValue(nullptr, EventPhase::CleanUp);
    SetPresentHold(1);
    main(EventMode::CleanUp);
    TraceSceneState(EventRuntime.number);
    ResetCameraFrameCounter();
    ReturnAllSprites();
    EV_MsgClose();
    CooperativeThread* self = CurrentThread;
    ReleaseSceneResources(self);
    FinishScene();
    EventThreadSlot* slot = GetEventThreadSlot();
    if (EventRuntime.running == slot) EventRuntime.running = nullptr;
    ReleaseStageFiles(kEventReleaseKind);
    Trace("end " + std::to_string(EventRuntime.number));
    WatchWhatTheSceneLeft(EventRuntime.number, self);
}

// Takes the place of EV_MainThread on the restarted thread, so the script's Play call is not
// resumed. The script's CleanUp mode must therefore cope with a scene cut off at any of its waits.
void EV_CanselThread(void* arg) {
    const auto main = reinterpret_cast<EventMainFunc>(arg);
    SetPresentHold(1);
    QueueMessageWindow(nullptr);
    if (!main) {
        DebugPrint("\nERROR : EV_CanselThread() func=NULL\n\n");
        return;
    }
    SetThreadValue(nullptr, EventPhase::CleanUp);
    main(EventMode::CleanUp);
    TraceSceneState(EventRuntime.number);
    ReturnAllSprites();
    EV_MsgClose();
    EventThreadSlot* running = EventRuntime.running;
    // The sounds are stopped through the area of the thread passed in, so the registered scene
    // thread is preferred and the current one is the fallback.
    ReleaseSceneResources(running && running->thread ? running->thread : CurrentThread);
    ResetCameraFrameCounter();
    FinishScene();
    ReleaseStageFiles(kEventReleaseKind);
    // A scene cut off during the fade-in goes straight on to normal play.
    if (GameState == PlayState::FadeInPlay) GameState = PlayState::Play;
    SetPresentHold(1);
    Trace("end " + std::to_string(EventRuntime.number));
    WatchWhatTheSceneLeft(EventRuntime.number, TopThreadOf(CurrentThread));
}

// EV_Create sets this as the thread's exit function. The window and the slot are both reached
// through the area, so a thread without one returns early. Clearing slot->thread at the end is
// what lets EV_LoadEvent and EV_StartEvent take the next scene.
void EV_ThreadExit() {
    EventThreadArea* area = static_cast<EventThreadArea*>(GetThreadData(CurrentThread));
    if (!area || !area->slot) return;
    EventThreadSlot* slot = area->slot;
    if (area->window.pixels) CloseMessageWindow(&area->window);
    if (EventRuntime.running == slot) EventRuntime.running = nullptr;
    ReleaseEventCamera(slot);
    slot->thread = nullptr;
}

// Passes the given number of frames, one yield each; zero or less returns at once. A skip is
// noticed here, so time a script spends yielding by other means cannot be skipped. With a lock of
// 60 and one thread waiting, a press first counts after the 60th yield. A skip drops the rest of
// the wait.
void EV_Wait(int32_t frames) {
    for (int32_t i = 0; i < frames; ++i) {
        // A shown line stays on screen while the script waits.
        EventThreadArea* area = GetEventThreadArea();
        if (area && area->window.pixels) QueueMessageWindow(&area->window);
        ThreadYield();
        if (SkipLockFrames > 0) --SkipLockFrames;
        EventThreadSlot* running = EventRuntime.running;
        if (!running) continue;
        if (SkipLockFrames <= 0 && DemoStateWord == 0) TraceSceneSkippable(EventRuntime.number);
        // The skip is read from controller port 0 itself: player 0's record
        // is empty while controls are off, and recorded input must never skip.
        if ((GamePortPointers[0]->pressed & kSkipButton) && DemoStateWord == 0 && SkipLockFrames <= 0) {
            EventRuntime.skipRequest = 1;
        }
        // The request stays set while a save is being written, so a skip pressed then is carried
        // out on a later waited frame.
        if (EventRuntime.skipRequest && !IsSaveBeingWritten() && running->thread &&
            GetThreadValue(running->thread) == EventPhase::Scene) {
            SkipEvent();
            return;
        }
    }
}

// ---- the end of a scene ----

void EndEventRestore() {
    DestroyMusicTask();
    SetFrameSkipMode(2, 2);
    LoadCharacterSoundBank();
    CreateFieldNpcs();
    CreateTask(kTaskWork, 0, EventEndHoldTask);
    EventEndWord = -1;
    const int32_t last = EventRuntime.lastEvent;
    // Event 0x166 is on the no-music list as well, but still gets the music manager back without a
    // track; the other listed events get no music task.
    if (!InNoMusicList(last)) CreateTask(kTaskWork, 0, RestoreFieldMusicTask);
    else if (last == kMusicManagerOnlyEvent) CreateTask(kTaskWork, 0, RestartMusicAfterEventTask);
    // Reset after the choice above has used it. The music tasks test later that it is still
    // negative, so a scene started in between is not disturbed by the field music.
    EventRuntime.lastEvent = -1;
}

// Renews the hold on counts 1 to 15, releases it at 16 and frees itself.
void EventStartHoldTask(Task* task) {
    const uint16_t frame = CountFrame(task);
    if (frame == 0) return;
    if (frame < kStartHoldFrames) {
        SetPresentHold(1);
        return;
    }
    SetPresentHold(0);
    FreeTask(task);
}

// Releases the hold at count 7 and clears EventEndWord at 8, so the word still reports the end of
// the event for one pass after the hold is lifted.
void EventEndHoldTask(Task* task) {
    const uint16_t frame = CountFrame(task);
    if (frame == kEndHoldReleaseFrame) SetPresentHold(0);
    if (frame == kEndHoldFrames) {
        EventEndWord = 0;
        FreeTask(task);
    }
}

namespace {

// The field music of the current level, or nothing: level 26 track 76,
// 29-32 track 31, 33 track 67 (42 in act 3), 34 only the music manager.
void RestartFieldMusic() {
    const int32_t level = CurrentLevel;
    // Stays -1 for level 34, which gets InitMusic without SetMusic. Levels not named below return
    // before InitMusic, so their music is not touched.
    int32_t track = -1;
    if (level == Level::VellgroveFirst) track = 76;
    else if (level >= Level::SkarnholdOut && level <= Level::SkarnholdIn) track = 31;
    else if (level == Level::Orlumbra) track = CurrentAct == 3 ? 42 : 67;
    else if (level != Level::Past) return;
    InitMusic();
    if (track >= 0) SetMusic(track);
}

template <void (*Restart)()>
void MusicReturnTask(Task* task) {
    // Has to come before CountFrame, which moves mode off 0 on the first pass. The act noted here
    // is compared when the count reaches 8.
    if (task->work->mode == 0) task->work->workWordA = static_cast<uint32_t>(CurrentAct);
    if (CountFrame(task) != kMusicReturnFrame) return;
    // If a new scene has started or the act has changed since the first pass, the restart no
    // longer fits and the task just ends.
    if (EventRuntime.lastEvent < 0 && task->work->workWordA == static_cast<uint32_t>(CurrentAct)) Restart();
    FreeTask(task);
}

} // namespace

void RestoreFieldMusicTask(Task* task) { MusicReturnTask<RestartFieldMusic>(task); }
void RestartMusicAfterEventTask(Task* task) { MusicReturnTask<InitMusic>(task); }
