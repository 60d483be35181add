/*
 * Menu screens call MenuCursorStep once a frame: it reads port 0, moves a wrapping index or calls
 * the owner's confirm routine, and plays the sound that belongs to the result. The player routines
 * check the slot against the player tables before they touch a player, and the act change ends by
 * placing slot 0 through one of them. The path builder fills one shared buffer, so a new path
 * replaces the last. ResetForScreenMode clears the ground for a mode, and StartScreenMusic passes
 * its track to a task through a file-level variable.
 */
#include "frontend/screens/front_helpers.h"

#include <utility>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/sprites.h"
#include "core/draw/stage_fog.h"
#include "core/flow/main_loop.h"
#include "core/flow/stage.h"
#include "core/heap.h"
#include "core/load/texture_packs.h"
#include "core/thread.h"
#include "core/game_random.h"
#include "core/input/game_input.h"
#include "core/task.h"
#include "objects/object_descriptors.h"
#include "objects/range_out.h"
#include "objects/spline_path.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/land/land_table.h"
#include "player/player_move_steps.h"
#include "player/player_slots.h"

float SplinePathBuffer[kSplinePathCapacity][6];
int32_t SplinePathCount = 0;

namespace {
constexpr uint32_t kCancelButton = 0x2;
constexpr uint32_t kConfirmButton = 0x4;
constexpr uint32_t kRepeatDown = 0x20;
constexpr uint32_t kRepeatUp = 0x10;
// Indexed by the cursor result, with -1 for silence: Cancel (3) plays 22 and Moved (4) plays 1.
constexpr int32_t kCursorSounds[6] = {-1, 16, 2, 22, 1, 21};
} // namespace

// Cancel goes before confirm, and confirm before movement, so one call gives one result. A count
// of 0 blocks movement, which also keeps count - 1 from wrapping round.
int8_t MenuCursorStep(Task* task, uint32_t* index, uint32_t count, int8_t (*confirm)(Task*)) {
    const uint32_t pressed = GamePortPointers[0] != nullptr ? GamePortPointers[0]->pressed : 0;
    const uint32_t repeat = PortRepeatPressed[0];
    int8_t result = CursorResult::None;
    uint32_t next = *index;
    if (pressed & kCancelButton) {
        result = CursorResult::Cancel;
    } else if (pressed & kConfirmButton) {
        result = confirm != nullptr ? confirm(task) : static_cast<int8_t>(CursorResult::None);
    } else if (count > 0 && (repeat & kRepeatDown)) {
        next = *index + 1 >= count ? 0 : *index + 1;
    } else if (count > 0 && (repeat & kRepeatUp)) {
        next = *index == 0 ? count - 1 : *index - 1;
    }
    // With a single item both directions lead back to the same index, so nothing is reported as
    // moved and no sound plays.
    if (next != *index) {
        *index = next;
        result = CursorResult::Moved;
    }
    // A confirm routine may return a value outside the table; it goes back to the caller without a
    // sound.
    if (result >= 0 && result <= 5 && kCursorSounds[result] >= 0) PlaySound(kCursorSounds[result], nullptr, 0, 0);
    return result;
}

void ChangeActWithMusic(int32_t delta, int32_t music) {
    StopMiniGameSound();
    ChangeLandAct(static_cast<int8_t>(delta));
    RequestActAdvance(static_cast<uint8_t>(delta));
    ChangeCameraAct(delta);
    ChangeActIfActive(static_cast<int16_t>(delta));
    PlacePlayerAtStart(0);
    // A negative number leaves the mini-game sound stopped and starts nothing in its place.
    if (music >= 0) StopMiniGameSoundAndPlay(static_cast<uint32_t>(music));
}

void PlacePlayerAtStart(int8_t slot) {
    if (slot < 0 || slot >= kPlayerSlotCount || PlayerTasks[slot] == nullptr) return;
    SetStartPosition(PlayerTaskWorks[slot]);
}

void GetPlayerMotionRecord(int8_t slot) {
    if (slot < 0 || slot >= kPlayerSlotCount) return;
    ClearPlayerInputFlag(slot);
    if (PlayerMotionWorks[slot] != nullptr && PlayerWorks[slot] != nullptr)
        ClearObjectMotion(PlayerMotionWorks[slot], PlayerWorks[slot]);
}

// Shuffles from the end: each pass swaps record k - 1 with one picked from 0 to k - 1, then leaves
// it alone. A draw of 16384 with k = 4 picks record 2. Fewer than two records stay as they are.
void ShuffleRecords(uint8_t* records, int32_t count, int32_t size) {
    if (records == nullptr || size <= 0) return;
    for (int32_t k = count; k >= 2; --k) {
        const auto j = static_cast<int32_t>(static_cast<float>(crt_rand()) * (1.0f / 32768.0f) * static_cast<float>(k));
        if (j == k - 1) continue;
        uint8_t* a = records + static_cast<size_t>(j) * size;
        uint8_t* b = records + static_cast<size_t>(k - 1) * size;
        for (int32_t i = 0; i < size; ++i) std::swap(a[i], b[i]);
    }
}

void GenerateSplinePathFFFFFF(const void* points, uint32_t count) {
    const SplineRequest request = {points, static_cast<int32_t>(count), "ffffff", 0.05f, SplinePathBuffer,
                                   kSplinePathCapacity, 1};
    SplinePathCount = GenerateSplinePath(&request);
}

// Call this before the mode creates its own tasks or heap blocks, since the heap and the task
// system start again here.
void ResetForScreenMode() {
    DestroyMusicTask();
    ReleaseAllTexlistSets();
    ReleaseAllTexturesSafe();
    InitGameHeap();
    InitTaskSystem();
    ResetThreadList();
    SetFrameSkipMode(1, 1);
    SetClearColor(0xFF000000, 0xFF000000, 0xFF000000);
    FogOff();
    ResetDrawColor();
    SetScreenFadeColor(0xFF000000);
}

namespace {

int32_t ScreenMusicTrack = 0;

void ScreenMusicExec(Task* t) {
    SetMusic(ScreenMusicTrack);
    FreeTask(t);
}

} // namespace

// The track is read when the task runs, not when it is created, so a second call before then
// changes what both tasks play.
void StartScreenMusic(int32_t track) {
    InitMusic();
    ScreenMusicTrack = track;
    CreateTask(0, 5, ScreenMusicExec);
}
