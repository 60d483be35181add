#pragma once
// The event runtime: events (scripted scenes) by number, loaded and started
// on a cooperative thread of their own, the script's frame wait with the
// skip button, the clean-up after a scene (ended or skipped), the tasks that
// hold the screen and bring the field music back, and the release of the
// event's textures on the frame after it ends.
//
// The screen hold the runtime sets while a scene sets up, ends or is skipped
// (PresentHoldCount in the event code's terms) is the main loop's PresentHold.
#include <cstdint>

#include "core/message/message_window.h"
#include "events/menu_dialog.h"

struct CooperativeThread;
struct TexPackTableEntry;

// The script's main function: mode 0 load-time set-up, 1 the scene, 2 clean-up.
using EventMainFunc = void (*)(int32_t mode);
namespace EventMode {
enum : int32_t { Load = 0, Play = 1, CleanUp = 2 };
}

struct EventHeader {
    EventMainFunc main;
    TexPackTableEntry* texPacks; // ends at an entry whose list is null; null: none
};

constexpr int32_t kEventCount = 512;
// One header per event number; null: no event of that number. Each script
// module fills its own entry.
extern const EventHeader* EventTable[kEventCount];

// The runtime's slot for the loaded event.
struct EventThreadSlot {
    EventMainFunc main;
    CooperativeThread* thread; // null while none exists
};

// The user area of an event thread: the slot that made it and the thread's
// own message window.
struct EventThreadArea {
    EventThreadSlot* slot;
    MessageWindow window;
};

// The thread's user value.
namespace EventPhase {
enum : uint32_t { Created = 0, Scene = 1, CleanUp = 2 };
}

struct EventRuntimeState {
    const EventHeader* header;
    int32_t number;
    EventThreadSlot* running;        // registered by EV_SetRunning; null: none
    int32_t skipRequest;
    TexPackTableEntry* pendingRelease;
    int32_t lastEvent;               // -1: none since the last reset
};
extern EventRuntimeState EventRuntime;
extern EventThreadSlot EventSlot;
extern int32_t SkipLockFrames;       // waiting frames before a skip is taken
extern int32_t EventEndWord;         // -1 from an event's end until 8 frames later
extern int8_t EventSeenFlags[kEventCount];
extern uint32_t EventThreadWord;     // kept in the save record
extern uint8_t HintSuppress;         // 0xFF keeps hint messages quiet

constexpr uint32_t kSkipButton = 0x8;
constexpr int32_t kSkipLockFrames = 60;
constexpr int32_t kEventPerspective = 12743; // 70 degrees
constexpr int32_t kEventReleaseKind = 5;

void EV_LoadEvent(int32_t n);
void EV_StartEvent();
int32_t IsEventRunning();
int32_t EV_IsThreadActive();
void EV_SetRunning();
int32_t GetEventSeenFlag(int32_t n);
void ResetEventState();
int32_t EV_LastEventIsNone();
void EV_LoadPvm(TexPackTableEntry* list);
void EV_ReleasePvm();
void EV_FlushPvmRelease();
void EV_Create(void (*function)(void*), EventThreadSlot* slot);
void EV_MainThread(void* main);
void EV_CanselThread(void* main);
void EV_ThreadExit();
void EV_Wait(int32_t frames);
void EndEventRestore();

// The calling event thread's area and slot; null outside an event thread
// (a child thread answers for its event thread).
EventThreadArea* GetEventThreadArea();
EventThreadSlot* GetEventThreadSlot();

// After-event tasks.
void EventStartHoldTask(struct Task* task);
void EventEndHoldTask(struct Task* task);
void RestoreFieldMusicTask(struct Task* task);
void RestartMusicAfterEventTask(struct Task* task);
