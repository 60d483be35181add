#pragma once
// Small routines the front end and the mini-games share: an up-and-down
// menu cursor with its sounds, an act change with a music change, placing a
// player at the level's start, clearing a player's motion, shuffling a table
// of records and building a path from six-float control records.
#include <cstdint>

struct Task;

// Results of MenuCursorStep (the confirm routine may give others).
namespace CursorResult {
enum : int8_t { None = 0, Cancel = 3, Moved = 4 };
}

int8_t MenuCursorStep(Task* task, uint32_t* index, uint32_t count, int8_t (*confirm)(Task*));
void ChangeActWithMusic(int32_t delta, int32_t music);
void PlacePlayerAtStart(int8_t slot);
void GetPlayerMotionRecord(int8_t slot);
void ShuffleRecords(uint8_t* records, int32_t count, int32_t size);

// The path GenerateSplinePathFFFFFF builds: six floats a record.
constexpr int32_t kSplinePathCapacity = 2048;

// Exported for tests.
extern float SplinePathBuffer[kSplinePathCapacity][6];

extern int32_t SplinePathCount;
void GenerateSplinePathFFFFFF(const void* points, uint32_t count);

// The start of a full-screen mode (tutorial, summary, staff roll): no music,
// no textures, fresh heap, tasks and threads, one frame a pass, black
// clear colour, no fog, the screen fade black.
void ResetForScreenMode();
// A task that starts the track once the music manager has started again.
void StartScreenMusic(int32_t track);
