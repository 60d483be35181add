#pragma once
// What a scene's trace says about it beyond its start, skip and end: the
// waited frame from which a skip is taken, the world its clean-up leaves
// (player 0, the event flags its row writes, the fog, the effect draw
// mode), and on the frame after its end what it left behind (its thread's
// tasks, its texture packs, its sound slots, its sprites, the controls).
// Each line goes to the trace only while tracing is on.
#include <cstdint>

struct CooperativeThread;

// At the scene's start: forgets the last scene's skippable line and counts
// the sprites in use.
void TraceSceneStart();
// From a waited frame: once per scene, the first frame a skip is taken.
void TraceSceneSkippable(int32_t number);
// After the clean-up (mode 2), on both roads.
void TraceSceneState(int32_t number);
// When the runtime has deleted the scene's tasks: what its own end steps
// make from here on is not the scene's.
void NoteSceneReleased();
// At the end: a task that on the next frame writes what the scene left.
void WatchWhatTheSceneLeft(int32_t number, CooperativeThread* thread);
