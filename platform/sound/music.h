#pragma once
// The music manager: game code posts a track or a voice request and reads
// the status words; the music task starts tracks and voices from the data
// folder or the sound-data drive, restarts looping tracks, plays jingles
// that return to the track that was playing, and reports a voice as
// playing for its recorded length, with or without sound.
#include <array>
#include <cstdint>

struct Task;
using MusicTaskFunc = void (*)(Task*);

// The task services the manager runs on, handed over by the game.
struct MusicTaskLink {
    Task* (*createTask)(int32_t list, MusicTaskFunc exec) = nullptr;
    Task* (*createChildTask)(MusicTaskFunc exec, Task* parent) = nullptr;
    void (*setExec)(Task* task, MusicTaskFunc exec) = nullptr;
    void (*setDestructor)(Task* task, MusicTaskFunc destructor) = nullptr;
    void (*runChildTasks)(Task* task) = nullptr;
    void (*freeTask)(Task* task) = nullptr;
};
void SetMusicTaskLink(const MusicTaskLink& link);

constexpr int32_t kMusicTrackCount = 125;
constexpr int32_t kVoiceCount = 2052;

struct MusicTrack {
    const char* stem; // file stem under SoundData\BGM\WMA; null: no file
    uint32_t loop;
};

// Exported for tests.
extern std::array<MusicTrack, kMusicTrackCount> MusicTrackTable;

// Manager state.
// Exported for tests.
extern int32_t RequestedTrack;
extern int32_t CurrentTrack;
extern int32_t StartedTrack;

extern int32_t RequestedVoice;
extern int32_t VoiceStatusWord;
extern Task* MusicTaskPointer;

// Exported for tests.
extern int32_t JingleFlag;

// Every track has a name of its own from the start; a data set with other
// file names sets them here (null: the track has no file and stays silent).
void SetMusicTrackStem(int32_t track, const char* stem);

void InitMusic();
void MusicTaskStart(Task* task);
void MusicTask(Task* task);
void MusicTaskDestructor(Task* task);
void DestroyMusicTask();
void SetMusic(int32_t n);
void SetMusicIfChanged(int32_t n);
void StopMusic();
int32_t RestartMusic();
int32_t GetMusicStatus();
void PlayJingle(int32_t n);
void JingleTask(Task* task);
void JingleTaskDestructor(Task* task);
void PlayVoice(int32_t n);
void StopVoice();
int32_t GetVoiceStatus();
void ResetMusicState();
void ResetVoiceState();
int32_t GetGlobalStopFlags();

// The millisecond timer the voice lengths are measured on (the host's
// counter, which tests can drive).
uint32_t MusicMilliseconds();
