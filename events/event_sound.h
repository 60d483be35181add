#pragma once
// Event sound slots: numbered slots of long or looping sounds, each owned by
// a small task that ramps its volume, pan and pitch toward targets, and the
// event's one-shot sounds, owned by addresses inside the event thread's area
// so that the event's end stops whatever still sounds.
#include <cstdint>

struct Task;

// One parameter moving toward its target over the frames left.
struct EventSoundRamp {
    int32_t current;
    int32_t target;
    int32_t framesLeft;
};

// The sound task's block: the owner its sound plays under, then the ramps.
struct EventSoundWork {
    Task* owner;
    EventSoundRamp volume, pan, pitch;
};

inline constexpr int32_t kEventOneShotOwners = 32;
inline constexpr int32_t kEventSoundTaskList = 5;
inline constexpr int32_t kOneShotLifeFrames = 120;

struct EventSoundSlotTable {
    int32_t count;
    Task** slots;  // null = none
};
extern EventSoundSlotTable EventSoundSlots;
extern int32_t EventOneShotIndex;  // the next one-shot owner offset, 0-31

void InitEventSoundSlots(int32_t n);
void FreeEventSoundSlots();
// Forgets the table (the heap it lives in is being rebuilt).
void ClearEventSoundSlots();
void StartEventSound(int32_t slot, int32_t sound, int32_t frames);
void StopEventSound(int32_t slot);
void SetEventSoundParamA(int32_t slot, int32_t volume, int32_t frames);
void SetEventSoundParamB(int32_t slot, int32_t pan, int32_t frames);
void SetEventSoundParamC(int32_t slot, int32_t pitch, int32_t frames);
void PlayEventSoundOneShot(int32_t sound, int32_t volume, int32_t pan, int32_t pitch);
Task* CreateEventSoundTask(int32_t sound, int32_t frames);
// The owner the next one-shot of the calling event thread plays under.
const void* EventOneShotOwner(int32_t index);
EventSoundWork* GetEventSoundWork(Task* task);
