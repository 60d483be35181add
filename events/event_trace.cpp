// The scene trace lines beyond start, skip and end.
#include "events/event_trace.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "characters/effects/character_effects.h"
#include "characters/frame/character_frame.h"
#include "core/draw/late_draw.h"
#include "core/frame.h"
#include "core/draw/sprite_owners.h"
#include "core/draw/sprites.h"
#include "core/draw/stage_fog.h"
#include "core/flow/game_state.h"
#include "core/input/game_input.h"
#include "core/task.h"
#include "core/task_serial.h"
#include "events/event_runtime.h"
#include "events/event_sound.h"
#include "events/scripts/event_index.h"
#include "host/env.h"
#include "host/shot.h"
#include "host/trace.h"
#include "platform/kv/callbacks.h"
#include "platform/kv/draw_count.h"
#include "player/player_slots.h"

namespace {

bool SkippableSaid = false;
CooperativeThread* LeftThread = nullptr;
int32_t LeftNumber = -1;
int32_t LeftRuns = 0;
uint32_t SerialAtRelease = 0;

void Trace(const std::string& text) { host::trace::event("event", text); }

template <class Visit>
void ForEachLiveSprite(Visit visit) {
    for (SpriteGroup* group = FirstSpriteGroup(); group != nullptr; group = group->next) {
        for (SpriteNode* node = group->nodes; node != nullptr; node = node->next) {
            if (node->update != nullptr) visit(*node);
        }
    }
}

// Live sprites the scene's thread made, itself or through a task it owns.
// The field's own (the spray over Orlumbra's squares, made before, during or
// after the scene) are not its.
int32_t SpritesOfTheScene() {
    int32_t n = 0;
    ForEachLiveSprite([&n](const SpriteNode& node) { n += SpriteOwner(&node) == LeftThread ? 1 : 0; });
    return n;
}

// ---- what the scene made, and which of it drew on a saved frame ----

struct Made {
    Task* task;
    uint32_t serial;
    std::string name;
    bool drew; // its exec drew in this frame's drawing pass
};

std::vector<Made> MadeTasks;
int32_t MadeNumber = -1;
int32_t ActorsMade = 0;
int32_t PropsMade = 0;

// The characters by their row of the character table.
constexpr const char* kCharacterNames[] = {"zibex", "torvy", "brakklod", "ryn", "gub", "q702"};

Made* FindMade(Task* t) {
    for (Made& m : MadeTasks) {
        if (m.task == t && TaskSerial(t) == m.serial) return &m;
    }
    return nullptr;
}

// Draws handed to the device or queued late so far.
uint64_t DrawMark() { return kvDrawCallCount + reinterpret_cast<uintptr_t>(LateQueueTop()); }

// Runs every exec while a traced scene saves frames: a made task whose exec
// drew on the frame's drawing pass (its last) is noted.
void WatchMadeExec(Task* t, TaskFunc exec) {
    Made* made = LogicPassesLeft == 0 ? FindMade(t) : nullptr;
    if (made == nullptr) {
        exec(t);
        return;
    }
    const uint64_t before = DrawMark();
    exec(t);
    if (DrawMark() != before) {
        // The exec may have made tasks: the record may have moved.
        if (Made* m = FindMade(t)) m->drew = true;
    }
}

// At each frame's end: on a frame the host saves, the made tasks that drew.
// Saved frames count presented ones (a frame held over a load is not one);
// runs whose shots still name passes read the line of the pass too.
void TraceMadeDrawn() {
    const bool held = PresentHold == 1 || PresentHold == 2;
    const bool saved = !held && host::shot::wanted(kvPresentedFrameCount + 1);
    if (saved || host::shot::wanted(host::trace::frame() + 1)) {
        std::string text = "drawn " + std::to_string(MadeNumber);
        for (const Made& m : MadeTasks) {
            if (m.drew) text += " " + m.name;
        }
        Trace(text);
    }
    for (Made& m : MadeTasks) m.drew = false;
}

// Installed only by a traced run that saves frames (the exec hook is the
// checkers' otherwise).
bool WatchingDrawn = false;

void StartWatchingDrawn(int32_t number) {
    MadeTasks.clear();
    MadeNumber = number;
    ActorsMade = PropsMade = 0;
    if (WatchingDrawn || !host::trace::enabled() || host::env::shotFrames().empty()) return;
    WatchingDrawn = true;
    SetTaskExecHook(WatchMadeExec);
    kvRegisterFrameCallback2(TraceMadeDrawn);
}

void StopWatchingDrawn() {
    if (!WatchingDrawn) return;
    WatchingDrawn = false;
    SetTaskExecHook(nullptr);
    kvUnregisterFrameCallback2(TraceMadeDrawn);
}

std::string MadeName(SceneMade kind, TaskFunc main, const char* name) {
    switch (kind) {
    case SceneMade::Player:
        for (int i = 0; i < static_cast<int>(std::size(kCharacterNames)); ++i) {
            if (main != nullptr && CharacterMainTable[i].mainExec == main) return kCharacterNames[i];
        }
        return "player";
    case SceneMade::Actor: return "actor" + std::to_string(++ActorsMade);
    case SceneMade::Prop: return "prop" + std::to_string(++PropsMade);
    case SceneMade::Named: break;
    }
    return name != nullptr ? name : "object";
}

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
    const int32_t sprites = SpritesOfTheScene();
    char line[160];
    std::snprintf(line, sizeof line, "left %d tasks %d packs %d slots %d sprites %d control %d", LeftNumber, tasks,
                  EventRuntime.pendingRelease ? 1 : 0, slots, sprites, IsControlEnabled() ? 1 : 0);
    Trace(line);
    FreeTask(task);
}

} // namespace

void TraceSceneStart(int32_t number) {
    SkippableSaid = false;
    StartWatchingDrawn(number);
}

void TraceSceneMade(Task* task, SceneMade kind, TaskFunc main, const char* name) {
    // A create function that named its task before its caller did.
    if (task == nullptr || !host::trace::enabled() || FindMade(task) != nullptr) return;
    std::string made = MadeName(kind, main, name);
    Trace("made " + std::to_string(EventRuntime.number) + " " + made);
    MadeTasks.push_back({task, TaskSerial(task), std::move(made), false});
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
    StopWatchingDrawn();
    MadeTasks.clear();
    if (!host::trace::enabled()) return;
    LeftThread = thread;
    LeftNumber = number;
    LeftRuns = 0;
    if (Task* task = CreateTask(0, kTaskLevelTop, SceneLeftTask)) task->owner = nullptr;
}
