/*
 * Runs the attract demos, the movie screen and the reset before the title. StartDemo takes the
 * next table row, resets the progress, sets a few story flags and chooses level, act and
 * character. EventStarterTask then starts the row's event and turns into EventDemoWaitTask, which
 * sets DemoEndWord to -1 when the event is over. ResetGameForTitle clears the demo words but
 * leaves DemoIndex, so the next demo carries on in the table.
 */
#include "frontend/screens/demo.h"
#include "frontend/screens/demo_table.h"

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_fog.h"
#include "core/draw/stage_lights.h"
#include "core/flow/game_mode.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/flow/save/save_file.h"
#include "core/flow/startup.h"
#include "core/flow/story/story_state.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/load/texture_packs.h"
#include "core/story_flags.h"
#include "core/task.h"
#include "core/thread.h"
#include "events/event_runtime.h"
#include "frontend/hud/counters.h"
#include "frontend/hud/fades.h"
#include "frontend/hud/hud.h"
#include "frontend/screens/movie_casts.h"
#include "frontend/screens/screens.h"
#include "objects/common/mission_box.h"
#include "platform/kv/display.h"
#include "platform/kv/timer.h"
#include "platform/sound/music.h"
#include "platform/sound/music_player.h"
#include "platform/video/movie.h"

// Every demo is a scene of the event system, played where its story plays it.
static const DemoTableEntry DemoTable[kDemoCount] = {
    {Level::SkarnholdOut, 2, Character::Zibex, EventId::RynShieldsQ702FromZibex},
    {Level::Orlumbra, 0, Character::Zibex, EventId::TorvysAircraftTakesOffWithZibex},
    {Level::Orlumbra, 0, Character::Zibex, EventId::BrakklodBlocksTheWay},
    {Level::VellgroveFirst, 1, Character::Zibex, EventId::RynCatchesUpWithZibex},
    {Level::SkarnholdIn, 1, Character::Q702, EventId::Q702CrewBriefing},
    {Level::Tidemarl, 2, Character::Gub, EventId::Q702CarriesTheFrogOff},
};

std::span<const DemoTableEntry> DemoEvents() { return DemoTable; }

uint32_t DemoIndex = 0;
int32_t AttractDemoFlag = 0;
int32_t DemoStateWord = 0;
int32_t DemoEventWord = -1;
int32_t DemoEndWord = 0;

namespace {
constexpr int32_t kDemoUnderWay = 2;
constexpr uint8_t kHudHiddenAll = 0xFF;
constexpr uint32_t kTransparent = 0;
} // namespace

void StartDemo() {
    // An index outside the table plays row 0.
    const DemoTableEntry& e = DemoTable[DemoIndex < kDemoCount ? DemoIndex : 0];
    DemoEventWord = EventNumber(e.event);
    AttractDemoFlag = 1;
    ResetRingsAndCounter();
    ResetGameProgress();
    // The flags are set after ResetGameProgress, so that the reset cannot take them away.
    SetEventFlag(StoryFlag::ZibexClearedTidemarl);
    SetEventFlag(StoryFlag::ShovelClaw);
    SetEventFlag(StoryFlag::LifeBelt);
    DemoStateWord = kDemoUnderWay;
    // Moves on already at the start, so DemoIndex is 0 while the last row, 5, is playing;
    // PlayMovieAfterDemoCycle relies on this.
    DemoIndex = DemoIndex + 1 >= kDemoCount ? 0 : DemoIndex + 1;
    SetLevelAndAct(static_cast<uint8_t>(e.level), static_cast<uint8_t>(e.act));
    SetCurrentCharacter(e.character);
    HudHidden = kHudHiddenAll;
}

void EventStarterTask(Task* t) {
    // Replacing exec makes this a one-time step: from its next pass on, the task only waits.
    t->exec = EventDemoWaitTask;
    DestroyMusicTask();
    EV_LoadEvent(DemoEventWord);
    EV_StartEvent();
}

void EventDemoWaitTask(Task* t) {
    if (IsEventRunning()) return;
    FreeTask(t);
    DemoEndWord = -1;
}

int32_t PlayMovieAfterDemoCycle() {
    // DemoIndex is also 0 before the first demo, so DemoStateWord must show that one is under way.
    // Call this before ResetGameForTitle, which clears that word.
    if (DemoStateWord == kDemoUnderWay && DemoIndex == 0) PlayMovieScreen(0);
    return 0;
}

// Returns PlayMovie's result once the movie is over. Textures are released before and after it, so
// the screen that follows has to load its own again.
int32_t PlayMovieScreen(uint32_t movie) {
    kvShowFrame();
    ReleaseAllTexturesSafe();
    FogEmulationRangeB[0] = -1.0f;
    FogEmulationRangeB[1] = -2000.0f;
    kvSetFrameInterval(1);
    // The link has to be set before PlayMovie, which reaches the game through these functions. The
    // lambdas read their globals when called, so the movie gets current values and not those of
    // this moment.
    SetMovieGameLink({.enableControl = EnableControl,
                      .updateInput = UpdateInput,
                      .updatePlayerInput = UpdatePlayerInput,
                      .consumeResetRequest = ConsumeResetRequest,
                      .altF4Down = [] { return int32_t{(GetKeyModifiers() & 0x44) != 0 && IsKeyDown(0x3D)}; },
                      .port0Pressed = [] { return GamePorts[0].pressed; },
                      .quitRequested = IsQuitRequested,
                      .requestQuit = RequestQuit,
                      .releaseTexturesAndResetFrame =
                          [] {
                              ReleaseAllTextures();
                              ResetFrameState();
                          },
                      .countFrame = [] { ++FrameCount; },
                      .frameCount = [] { return FrameCount; },
                      .setBlendMode = SetBlendMode,
                      .drawOverlay = DrawPolygon2DOverlay,
                      .screenScaleX = [] { return ScreenScaleX; },
                      .screenScaleY = [] { return ScreenScaleY; },
                      .musicVolume = [] { return MusicVolume; },
                      .setPerspective = kvSetPerspective,
                      .setPaletteLight = SetPaletteLight,
                      .overlayCast = [] { return MovieOverlayCastFor(GetCurrentCharacter()); },
                      .loadTexturePack = LoadPvmMEM2,
                      .setTexlist = SetTexlist,
                      .drawAction = DrawAction,
                      .logicPassesLeft = [] { return LogicPassesLeft; },
                      .setLogicPassesLeft = [](int32_t passes) { LogicPassesLeft = passes; }});
    const int32_t r = PlayMovie(static_cast<int32_t>(movie));
    // Cleared whatever PlayMovie returned, so the request is not left standing.
    PendingMovie = 0;
    ReleaseAllTexturesSafe();
    kvShowFrame();
    return r;
}

void ResetGameForTitle() {
    // Tasks are destroyed while the heap that holds them still exists; rebuilding it first would
    // leave the task list pointing into memory given out anew.
    DestroyAllTasks();
    InitGameHeap();
    // The task pool and the threads lived in the heap just rebuilt.
    InitTaskSystem();
    ResetThreadList();
    AttractDemoFlag = 0;
    DemoEventWord = 0;
    DemoEndWord = 0;
    DemoStateWord = 0;
    DemoInputFlag = 0;
    ResetStageCounters();
    HudHidden = 0;
    SetStoryModeOff();
    // Brings back the saved progress, as StartDemo may have replaced it with a demo's.
    LoadProgressFromSave();
    SetFadeColor(&kTransparent);
    SetLevelAndAct(0, 0);
}
