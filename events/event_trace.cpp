// The scene trace lines beyond start, skip and end.
#include "events/event_trace.h"

#include <cstdio>
#include <string>

#include "characters/effects/character_effects.h"
#include "core/draw/sprites.h"
#include "core/draw/stage_fog.h"
#include "core/flow/game_state.h"
#include "core/input/game_input.h"
#include "core/task.h"
#include "core/task_serial.h"
#include "events/event_runtime.h"
#include "events/event_sound.h"
#include "events/scripts/event_index.h"
#include "host/trace.h"
#include "player/player_slots.h"

namespace {

bool SkippableSaid = false;
uint32_t SpritesFreeAtStart = 0;
CooperativeThread* LeftThread = nullptr;
int32_t LeftNumber = -1;
int32_t LeftRuns = 0;
uint32_t SerialAtRelease = 0;

void Trace(const std::string& text) { host::trace::event("event", text); }

int32_t CountOwnedTasks(Task* t, const CooperativeThread* owner) {
    int32_t n = 0;
    for (; t; t = t->next) {
        if (t->owner == owner && t->exec != DestroyTask && TaskSerial(t) <= SerialAtRelease) ++n;
        n += CountOwnedTasks(t->firstChild, owner);
    }
    return n;
}

std::string FlagsOfRow(int32_t number) {
    std::string out;
    const auto row = FindEventRow(number);
    if (!row) return out;
    for (int16_t flag : row->flags) {
        if (flag == kNone) continue;
        out += " flag " + std::to_string(flag) + "=" + std::to_string(EventFlags[flag]);
    }
    return out;
}

// Runs first in the pass the scene ended in, when its tasks are only marked
// and its packs wait for the frame's end: it looks on the next pass.
void SceneLeftTask(Task* task) {
    if (LeftRuns++ == 0) return;
    int32_t tasks = 0;
    for (Task* head : TaskListHeads) tasks += CountOwnedTasks(head, LeftThread);
    int32_t slots = 0;
    for (int32_t i = 0; EventSoundSlots.slots && i < EventSoundSlots.count; ++i) slots += EventSoundSlots.slots[i] ? 1 : 0;
    const int32_t sprites = static_cast<int32_t>(SpritesFreeAtStart) - static_cast<int32_t>(SpriteFreeCount);
    char line[160];
    std::snprintf(line, sizeof line, "left %d tasks %d packs %d slots %d sprites %d control %d", LeftNumber, tasks,
                  EventRuntime.pendingRelease ? 1 : 0, slots, sprites > 0 ? sprites : 0, IsControlEnabled() ? 1 : 0);
    Trace(line);
    FreeTask(task);
}

} // namespace

void TraceSceneStart() {
    SkippableSaid = false;
    SpritesFreeAtStart = SpriteFreeCount;
}

void NoteSceneReleased() { SerialAtRelease = LastTaskSerial(); }

void TraceSceneSkippable(int32_t number) {
    if (SkippableSaid || !host::trace::enabled()) return;
    SkippableSaid = true;
    Trace("skippable " + std::to_string(number));
}

void TraceSceneState(int32_t number) {
    if (!host::trace::enabled()) return;
    char line[200];
    const TaskWork* player = PlayerTaskWorks[0];
    if (player) {
        std::snprintf(line, sizeof line, "state %d player %.2f %.2f %.2f ry %d", number, player->position.x,
                      player->position.y, player->position.z, player->rotation.y & 0xFFFF);
    } else {
        std::snprintf(line, sizeof line, "state %d player none", number);
    }
    std::string text = line;
    text += FlagsOfRow(number);
    text += " fog " + std::to_string(CurrentStageFog.mode & 0xFF) + " draw " + std::to_string(EffectDrawMode);
    Trace(text);
}

void WatchWhatTheSceneLeft(int32_t number, CooperativeThread* thread) {
    if (!host::trace::enabled()) return;
    LeftThread = thread;
    LeftNumber = number;
    LeftRuns = 0;
    if (Task* task = CreateTask(0, kTaskLevelTop, SceneLeftTask)) task->owner = nullptr;
}
