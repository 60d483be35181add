#pragma once
// The harness event scripts run in: a fresh game heap, task system and
// thread list, the virtual clock, and logic passes run as the main loop runs
// them during a scene (threads first, then the tasks, then the end of the
// frame that empties the message-window list and releases the scene's
// textures). A script is a plain main function put into the event table and
// started with EV_LoadEvent and EV_StartEvent, as game code starts one.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/bind/slot_binding.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/flow/game_binding.h"
#include "core/flow/game_state.h"
#include "core/heap.h"
#include "core/input/game_input.h"
#include "core/flow/main_loop.h"
#include "core/message/message_window.h"
#include "core/task.h"
#include "core/thread.h"
#include "events/event_api.h"
#include "host/os/clock.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_device.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/player_slots.h"
#include "support/fresh_game.h"
#include "tests/player/land_fixture.h"

namespace evtest {

// A flat solid floor at `height`, 200 across about the origin, with player 0
// standing on it at (x, height, z): the land the ground queries read.
class FlatFloor {
public:
    FlatFloor(float height, float x, float z) {
        land_.Piece(land_.Node(land_.FloorQuad(-100, -100, 100, 100, height)), kLandSolid);
        world_.Use(land_.Table());
        world_.PlayerAt({x, height, z});
        world_.Update();
    }

private:
    LandWorld world_;
    LandBuilder land_;
};

// Notes the mouth string a scene has just started on `speaker` (its first
// letter not yet read), from a fixture's afterThreads. A speaker whose own
// pass never reads his mouth keeps a string just started: `seen` holds the
// one noted the pass before, so it is noted once.
inline void NoteFaceStarted(Task* speaker, std::vector<std::string>& faces, const char*& seen) {
    const PlayerControlWork* c = speaker && speaker->work ? speaker->work->control : nullptr;
    const bool started = c && c->faceLetters && c->faceDuration == 1 && c->faceCounter == 0 && !c->facePairs;
    if (started && c->faceLetters != seen) faces.emplace_back(c->faceLetters);
    seen = started ? c->faceLetters : nullptr;
}

// Notes the voice a scene asked for in the pass just run, once for each
// voice in a row (a voice asked for over several passes is one voice).
inline void NoteRequestedVoice(std::vector<int32_t>& voices) {
    if (RequestedVoice >= 0 && (voices.empty() || voices.back() != RequestedVoice)) voices.push_back(RequestedVoice);
}

inline Matrix TestMatrices[32];

class EventTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::os::useVirtualClockForTest(true);
        StartFreshGame();
        ResetThreadList();
        kvInitMatrixStack(TestMatrices, 32, 0);
        kvLoadIdentity(nullptr);
        ClearPlayerSlotTables();
        std::copy(std::begin(EventTable), std::end(EventTable), std::begin(savedTable));
        EventRuntime = {nullptr, 0, nullptr, 0, nullptr, -1};
        EventSlot = {};
        ResetEventState();
        MessageBoxData = {};
        EventCamera = {};
        SkipLockFrames = 0;
        EventEndWord = 0;
        SetPresentHold(0);
        LogicPassesLeft = 0;
        LogicPassCount = 1;
        GameState = PlayState::Play;
        CurrentLevel = 1;
        CurrentAct = 0;
        cameraView = {};
        CameraCtrl = {};
        CameraView = &cameraView;
        InitMusic();
        EnableControl();
    }

    void TearDown() override {
        GamePorts[0] = PadState{};
        PlayerPads[0] = PadState{};
        KillAllThreads();
        DestroyAllTasks();
        ResetThreadList();
        ClearPlayerSlotTables();
        CameraView = nullptr;
        QueueMessageWindow(nullptr);
        std::copy(std::begin(savedTable), std::end(savedTable), std::begin(EventTable));
        host::os::useVirtualClockForTest(false);
    }

    // One logic pass of a frame that draws, as the main loop runs it: the
    // press lands on controller port 0 and the game's input step hands the
    // ports to the players (nothing while controls are off), then the
    // threads and the tasks run.
    void Pass() {
        LogicPassesLeft = 0;
        LogicPassCount = 1;
        GamePorts[0].pressed = pendingPress;
        GamePorts[0].held = pendingPress | pendingHold;
        pendingPress = 0;
        UpdatePlayerInput();
        ThreadYield();
        if (afterThreads) afterThreads();
        RunAllTasks();
        GamePorts[0].pressed = 0;
        GamePorts[0].previous = GamePorts[0].held;
        GamePorts[0].held = 0;
        QueueMessageWindow(nullptr);
        EV_FlushPvmRelease();
        ReleaseClosedMessageWindows();
        ++FrameCount;
        ++passes;
    }
    void Passes(int n) {
        for (int i = 0; i < n; ++i) Pass();
    }
    // Runs passes until the condition holds; false when the limit came first.
    bool PassUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Pass();
        }
        return done();
    }
    // The buttons newly pressed on controller port 0 in the next pass.
    void Press(uint32_t buttons) { pendingPress = buttons; }
    // Buttons held on controller port 0 from now on.
    void Hold(uint32_t buttons) { pendingHold = buttons; }

    // Puts a script at event number n and starts it as game code does.
    void StartScript(int32_t n, const EventHeader* header) {
        EventTable[n] = header;
        EV_LoadEvent(n);
        EV_StartEvent();
    }
    // Plays the script at event number n with the skip pressed on every
    // waited frame from `skipAt` on (0: none), calling `each` after every
    // pass, then lets the after-event tasks run out; the frames waited.
    int PlaySkippingFrom(int32_t n, const EventHeader* header, int skipAt, const std::function<void()>& each = {}) {
        StartScript(n, header);
        int waited = 0;
        while (EV_IsThreadActive() && waited < 6000) {
            if (++waited >= skipAt && skipAt > 0) Press(kSkipButton);
            Pass();
            if (each) each();
        }
        Passes(12);
        return waited;
    }
    // The same with the skip held from the first frame `skipWhen` holds.
    int PlaySkippingWhen(int32_t n, const EventHeader* header, const std::function<bool()>& skipWhen,
                         const std::function<void()>& each = {}) {
        StartScript(n, header);
        int waited = 0;
        bool skipping = false;
        while (EV_IsThreadActive() && waited < 6000) {
            ++waited;
            skipping = skipping || skipWhen();
            if (skipping) Press(kSkipButton);
            Pass();
            if (each) each();
        }
        Passes(12);
        return waited;
    }
    // Passes until the scene's thread has ended and the after-event tasks
    // (the end hold, the field music) have run out.
    bool FinishScene(int limit = 2000) {
        if (!PassUntil([] { return EV_IsThreadActive() == 0; }, limit)) return false;
        Passes(12);
        return true;
    }

    // True while the running scene plays its scene (not its clean-up).
    static bool ScenePlays() {
        const EventThreadSlot* running = EventRuntime.running;
        return running != nullptr && running->thread != nullptr &&
               GetThreadValue(running->thread) == EventPhase::Scene;
    }

    static int LiveTaskCount() {
        int n = 0;
        std::function<void(Task*)> count = [&](Task* t) {
            for (; t; t = t->next) {
                ++n;
                count(t->firstChild);
            }
        };
        for (Task* head : TaskListHeads) count(head);
        return n;
    }
    // The largest block the game heap can still serve.
    static uint32_t LargestFreeBlock() {
        uint32_t lo = 0, hi = kGameHeapSize;
        while (lo + 32 < hi) {
            const uint32_t mid = lo + (hi - lo) / 2;
            if (void* p = AllocMemory(mid)) {
                FreeMemory(p);
                lo = mid;
            } else {
                hi = mid;
            }
        }
        return lo;
    }

    // Called in each pass after the scene's thread has run and before the
    // tasks do (a mouth string the scene has just started is whole there).
    std::function<void()> afterThreads;
    TaskWork cameraView{};
    uint32_t pendingPress = 0;
    uint32_t pendingHold = 0;
    int passes = 0;
    const EventHeader* savedTable[kEventCount] = {};
};

// The harness with the game's bindings and stand-in models in place and an
// empty late draw queue: for tests that look at what the actors queue.
class BoundEventTest : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        InstallGameBinding();
        RunStandInSlotBinders();
        InitLateDraw();
    }
    void TearDown() override {
        ResetLateDraw();
        EventTest::TearDown();
    }
};

// The bound harness with a player 0 that does nothing of itself (the scene
// moves and turns it), for the scenes that place the player. A scene's
// sounds turn the slot search on: the next test starts with the sound as the
// program starts it, and with no sound device left running (its stream
// thread must not outlive the test process).
class PlayerSceneTest : public BoundEventTest {
protected:
    void SetUp() override {
        BoundEventTest::SetUp();
        player = CreateTask(kTaskWork, 1, NullFunction);
        PlayerTasks[0] = player;
        PlayerTaskWorks[0] = player->work;
    }
    void TearDown() override {
        StopAllSounds();
        InitSound();
        ShutdownSound();
        BoundEventTest::TearDown();
    }

    Task* player = nullptr;
};

} // namespace evtest
