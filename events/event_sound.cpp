/*
 * Plays a scene's sounds in two ways. Long sounds sit in numbered slots, each with a task that
 * owns the sound and moves volume, pan and pitch one step per pass toward targets set by slot
 * number. One-shots have no task; they take turns under 32 addresses at the start of the event
 * thread's area, which the runtime goes through when the scene ends. InitEventSoundSlots has to
 * make the table first, because calls on a missing table or a slot out of range do nothing.
 */
#include "events/event_sound.h"

#include <cstdint>

#include "core/heap.h"
#include "core/task.h"
#include "events/event_runtime.h"
#include "platform/sound/sound_effects.h"

EventSoundSlotTable EventSoundSlots = {0, nullptr};
int32_t EventOneShotIndex = 0;

namespace {

using ApplyByOwner = int32_t (*)(const void* owner, int32_t value);

Task* SlotTask(int32_t slot) {
    if (EventSoundSlots.slots == nullptr || slot < 0 || slot >= EventSoundSlots.count) return nullptr;
    return EventSoundSlots.slots[slot];
}

// One ramp step: after n steps the value is the target exactly.
void StepRamp(EventSoundRamp* r, const void* owner, ApplyByOwner apply) {
    if (r->framesLeft <= 0) return;
    // Closes an equal share of the remaining distance each step. From 80 to 20 in 3 frames: (2 *
    // 80 + 20) / 3 = 60, then (60 + 20) / 2 = 40, then 20. Integer division may round the steps
    // between, but the last one divides by 1.
    r->current = ((r->framesLeft - 1) * r->current + r->target) / r->framesLeft;
    apply(owner, r->current);
    --r->framesLeft;
}

// With frames above zero nothing is applied yet. The ramp goes on from the current value, so a new
// target given in mid-ramp causes no jump.
void SetRamp(EventSoundRamp* r, const void* owner, ApplyByOwner apply, int32_t value, int32_t frames) {
    r->target = value;
    r->framesLeft = frames;
    if (frames < 1) {
        r->framesLeft = 0;
        r->current = value;
        apply(owner, value);
    }
}

// The sound task: one ramp step of volume, pan and pitch each logic frame.
void EventSoundTask(Task* task) {
    EventSoundWork* w = GetEventSoundWork(task);
    if (w == nullptr) return;
    StepRamp(&w->volume, task, SetSoundVolumeByOwner);
    StepRamp(&w->pan, task, SetSoundPanByOwner);
    StepRamp(&w->pitch, task, SetSoundPitchByOwner);
}

void EventSoundDestructor(Task* task) { StopSoundByOwner(task); }

// The member pointer picks the ramp, so the three setters share this body. An empty slot gives a
// null task and then a null work block, and the call is ignored.
template <EventSoundRamp EventSoundWork::*Ramp>
void SetSlotRamp(int32_t slot, ApplyByOwner apply, int32_t value, int32_t frames) {
    Task* t = SlotTask(slot);
    EventSoundWork* w = GetEventSoundWork(t);
    if (w != nullptr) SetRamp(&(w->*Ramp), t, apply, value, frames);
}

} // namespace

EventSoundWork* GetEventSoundWork(Task* task) {
    if (task == nullptr || task->work == nullptr) return nullptr;
    return static_cast<EventSoundWork*>(task->work->extension);
}

// An existing table is kept even if n differs; free or clear it before asking for another size.
void InitEventSoundSlots(int32_t n) {
    if (EventSoundSlots.slots != nullptr || n <= 0) return;
    auto* slots = static_cast<Task**>(AllocMemoryZero(static_cast<uint32_t>(n), sizeof(Task*)));
    if (slots == nullptr) return;
    EventSoundSlots = {n, slots};
}

void FreeEventSoundSlots() {
    if (EventSoundSlots.slots == nullptr) return;
    for (int32_t i = 0; i < EventSoundSlots.count; ++i) {
        if (EventSoundSlots.slots[i] != nullptr) FreeTask(EventSoundSlots.slots[i]);
    }
    FreeMemory(EventSoundSlots.slots);
    EventSoundSlots = {0, nullptr};
}

void ClearEventSoundSlots() { EventSoundSlots = {0, nullptr}; }

void StartEventSound(int32_t slot, int32_t sound, int32_t frames) {
    if (EventSoundSlots.slots == nullptr || slot < 0 || slot >= EventSoundSlots.count) return;
    // An occupied slot keeps its sound; StopEventSound has to empty it before another can start
    // there.
    if (EventSoundSlots.slots[slot] != nullptr) return;
    EventSoundSlots.slots[slot] = CreateEventSoundTask(sound, frames);
}

void StopEventSound(int32_t slot) {
    Task* t = SlotTask(slot);
    if (t == nullptr) return;
    FreeTask(t);
    EventSoundSlots.slots[slot] = nullptr;
}

void SetEventSoundParamA(int32_t slot, int32_t volume, int32_t frames) {
    SetSlotRamp<&EventSoundWork::volume>(slot, SetSoundVolumeByOwner, volume, frames);
}

void SetEventSoundParamB(int32_t slot, int32_t pan, int32_t frames) {
    SetSlotRamp<&EventSoundWork::pan>(slot, SetSoundPanByOwner, pan, frames);
}

void SetEventSoundParamC(int32_t slot, int32_t pitch, int32_t frames) {
    SetSlotRamp<&EventSoundWork::pitch>(slot, SetSoundPitchByOwner, pitch, frames);
}

const void* EventOneShotOwner(int32_t index) {
    // Outside an event thread the owner is only the offset, which owns nothing.
    return reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(GetEventThreadArea()) +
                                         static_cast<uintptr_t>(index));
}

void PlayEventSoundOneShot(int32_t sound, int32_t volume, int32_t pan, int32_t pitch) {
    const void* owner = EventOneShotOwner(EventOneShotIndex);
    // The sound is started before the three setters, since they address it by its owner.
    PlaySound3D(sound, owner, 1, 0, kOneShotLifeFrames);
    SetSoundVolumeByOwner(owner, volume);
    SetSoundPanByOwner(owner, pan);
    SetSoundPitchByOwner(owner, pitch);
    // After 31 comes 0, so the thirty-third one-shot shares its owner address with the first.
    EventOneShotIndex = (EventOneShotIndex + 1) % kEventOneShotOwners;
}

Task* CreateEventSoundTask(int32_t sound, int32_t frames) {
    Task* t = CreateTask(kTaskWork, kEventSoundTaskList, EventSoundTask);
    if (t == nullptr) return nullptr;
    // The zeroed block makes every ramp begin at 0, whatever the sound starts with. Volume 100
    // over 4 frames on a fresh slot therefore applies 25, 50, 75 and 100.
    auto* w = static_cast<EventSoundWork*>(AllocMemoryZero(1, sizeof(EventSoundWork)));
    if (w == nullptr) {
        FreeTask(t);
        return nullptr;
    }
    w->owner = t;
    t->work->extension = w;
    t->destructor = EventSoundDestructor;
    PlaySound3D(sound, t, 1, 0, frames);
    return t;
}
