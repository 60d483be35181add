#pragma once
// What a scene's trace says about it beyond its start, skip and end: the
// waited frame from which a skip is taken, the world its clean-up leaves
// (player 0, the event flags its row writes, the fog, the effect draw
// mode), and on the frame after its end what it left behind (its thread's
// tasks, its texture packs, its sound slots, its sprites, the controls).
// Each line goes to the trace only while tracing is on. What the scene
// makes (players, actors, props) is named as it is made, and a saved frame
// names those of them that drew in it.
#include <cstdint>

struct CooperativeThread;
struct Task;
using TaskFunc = void (*)(Task*);

// What a scene made: a character in a player slot, a generic event actor,
// a prop of a create function, a special object by its own name.
enum class SceneMade : uint8_t { Player, Actor, Prop, Named };

// At the scene's start: forgets the last scene's skippable line and what
// it made, and counts the sprites in use.
void TraceSceneStart(int32_t number);
// From a waited frame: once per scene, the first frame a skip is taken.
void TraceSceneSkippable(int32_t number);
// After the clean-up (mode 2), on both roads.
void TraceSceneState(int32_t number);
// When the runtime has deleted the scene's tasks: what its own end steps
// make from here on is not the scene's.
void NoteSceneReleased();
// At the end: a task that on the next frame writes what the scene left.
void WatchWhatTheSceneLeft(int32_t number, CooperativeThread* thread);
// "made N name" for a task the scene made: a player by its character
// (`main`), an actor or a prop by its count in the scene ("actor2"), a
// named object by `name`. On each saved frame while the scene runs,
// "drawn N names" lists those whose exec drew in that frame.
void TraceSceneMade(Task* task, SceneMade kind, TaskFunc main = nullptr, const char* name = nullptr);
