// One scene played by the game as its starter plays it. The game runs as
// its program does (menus, stage select, fields and stages, input from
// ZX_INPUT's script); this program looks in on each frame's input poll.
// Once the player has stood for a while at the place the scene's row names,
// it starts the scene the way the row's starter does: a story step's
// StartStoryEvent, the stage-start search (as the level fades in), a level change of kind 1 as a
// goal asks for one (the level-exit table then plays it; an act the
// character only passes through asks for it itself as it starts), an upgrade
// item's grant, or a level task's
// direct start (a story step that fades to black first has its fade counted
// down here, as the story's frame does in story mode); a scene module the story still plays a stand-in for is
// put at its number first. Given a frame, it presses the skip button (Return, the
// start button of controller port 0) on the first poll of that frame. The
// run ends 20 frames after the scene does.
//
//     scene_run --row EVENT     (prints the row the harness reads, no game)
//     scene_run EVENT [SKIP_FRAME]
//
// EVENT is the scene's number (0x006 or 6). The run prints "scene run:
// starting N at frame F" when it starts the scene. ZX_SCENE_SETTLE, when
// set, gives the polls at the place before the start, for a scene its story
// starts on the act's first frames.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/bind/startup_binding.h"
#include "core/flow/game_binding.h"
#include "core/flow/game_mode.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/flow/story/story.h"
#include "core/flow/story/story_state.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/thread.h"
#include "events/event_runtime.h"
#include "events/scripts/event_index.h"
#include "events/scripts/event_table.h"
#include "events/stage_select.h"
#include "host/env.h"
#include "host/gfx/recording_device.h"
#include "host/input/input.h"
#include "host/input/input_script.h"
#include "host/trace.h"
#include "objects/common/level_items.h"
#include "platform/kv/device.h"
#include "platform/kv/entry.h"

namespace {

namespace in = host::input;

constexpr int kSettlePolls = 60; // polls at the row's place before the start

// ZX_SCENE_BY_PLAY=1 leaves the start to the game: the input script plays
// the way to the scene (a fight won and its result left, or a story resumed
// from a save at the scene's step), and the run only watches for the
// scene's start.
bool ByPlay() {
    const char* text = std::getenv("ZX_SCENE_BY_PLAY");
    return text != nullptr && text[0] == '1';
}

int SettlePolls() {
    const char* text = std::getenv("ZX_SCENE_SETTLE");
    const long polls = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
    return polls > 0 ? static_cast<int>(polls) : kSettlePolls;
}
constexpr int kReturnUsage = 40; // the skip button's key
constexpr int kSkipHeldPolls = 2;
constexpr int kPressAgainPolls = 6; // a skip not taken is pressed again this many polls on
constexpr uint64_t kFramesAfterTheEnd = 20; // the scene's left line comes the frame after its end

const char* StartName(EventStart start) {
    switch (start) {
    case EventStart::StoryStep: return "story";
    case EventStart::StageStart: return "stage-start";
    case EventStart::LevelExit: return "level-exit";
    case EventStart::LevelTask: return "level-task";
    case EventStart::Item: return "item";
    case EventStart::None: return "none";
    }
    return "none";
}

// The stage select's entry of the row's place; where it offers none of
// the act, its first of the level (the run then asks for the act, as a
// story step going on to it does); -1 when it offers none of the level.
int EntryOf(const EventIndexRow& row) {
    const int act = row.act == kAnyAct ? 0 : row.act;
    for (int i = 0; i < kStageSelectEntryCount; ++i) {
        if (StageSelectEntries[i].level == row.level && StageSelectEntries[i].act == act) return i;
    }
    for (int i = 0; i < kStageSelectEntryCount; ++i) {
        if (StageSelectEntries[i].level == row.level) return i;
    }
    return -1;
}

// The stage select's choice of the story's character: 0 Zibex, 1 Torvy ...
int CharacterChoiceOf(const EventIndexRow& row) {
    int character = Character::Zibex;
    switch (row.story) {
    case EventStory::Torvy: character = Character::Torvy; break;
    case EventStory::Gub: character = Character::Gub; break;
    case EventStory::Ryn: character = Character::Ryn; break;
    case EventStory::Brakklod: character = Character::Brakklod; break;
    case EventStory::Q702: character = Character::Q702; break;
    default: break;
    }
    for (int i = 0; i < kStageSelectCharacterCount; ++i) {
        if (StageSelectCharacters[i] == character) return i;
    }
    return 0;
}

// "scene row: event N entry E start S level L act A control C character K music M1 M2 voices A-B C-D"
int PrintRow(const EventIndexRow& row) {
    std::string voices;
    for (const EventVoiceRun& run : row.voices) {
        if (run.first != kNone) voices += " " + std::to_string(run.first) + "-" + std::to_string(run.last);
    }
    std::printf("scene row: event %d entry %d start %s level %d act %d control %d character %d music %d %d voices%s\n",
                EventNumber(row.event), EntryOf(row), StartName(row.start), row.level, row.act,
                row.controlOff ? 0 : 1, CharacterChoiceOf(row), row.music[0], row.music[1], voices.c_str());
    return EntryOf(row) < 0 ? 1 : 0;
}

// The row as the run plays it. A note nothing in the game starts (a crash
// movie that was never made) is played, started directly, where the run
// plays the scene before it in its story's rows: the story's moment it
// stands for.
EventIndexRow PlayedRow(const EventIndexRow& row) {
    // A story step after a fight runs once the story is back in its field,
    // which steps poll only there: the scene plays where the story's scene
    // before it does.
    const bool afterAFight =
        row.start == EventStart::StoryStep && row.level >= Level::BossFirst && row.level <= Level::BossLast;
    if (row.start != EventStart::None && !afterAFight) return row;
    EventIndexRow played = row;
    const EventIndexRow* before = nullptr;
    for (const EventIndexRow& r : EventIndex) {
        if (r.event == row.event) break;
        if (r.story == row.story && r.start != EventStart::None) before = &r;
    }
    if (before == nullptr) return row;
    const EventIndexRow place = PlayedRow(*before);
    played.level = place.level;
    played.act = place.act;
    played.start = afterAFight ? EventStart::StoryStep : EventStart::LevelTask;
    return played;
}

class SceneBackend : public in::Backend {
public:
    SceneBackend(in::ScriptedBackend* script, const EventIndexRow& row, long skipFrame)
        : script_(script), row_(row), skipFrame_(skipFrame) {}
    bool keys(uint8_t down[in::kUsageCount]) override {
        const bool ok = script_->keys(down);
        forgetDrawing();
        watch();
        if (skipPolls_ > 0) {
            down[kReturnUsage] = skipPolls_ == kSkipHeldPolls ? 1 : 0;
            --skipPolls_;
        }
        return ok;
    }
    bool mouse(int64_t& x, int64_t& y, int64_t& wheel, uint32_t& buttons) override {
        return script_->mouse(x, y, wheel, buttons);
    }
    int joystickCount() override { return script_->joystickCount(); }
    bool joystickCaps(int index, in::JoystickCaps& caps) override { return script_->joystickCaps(index, caps); }
    bool joystick(int index, in::JoystickState& state) override { return script_->joystick(index, state); }
    bool rumble(int index, int32_t magnitude) override { return script_->rumble(index, magnitude); }
    in::Result acquireResult(in::DeviceKind kind) override { return script_->acquireResult(kind); }
    bool takeLost(in::DeviceKind kind) override { return script_->takeLost(kind); }

private:
    // Nothing reads back what a recorded run draws: keeping each call and a
    // copy of every draw's vertices was most of a played run's time.
    void forgetDrawing() {
        if (drawingForgotten_) return;
        auto* recording = dynamic_cast<host::gfx::RecordingDevice*>(kvGetDevice());
        if (kvGetDevice() != nullptr) drawingForgotten_ = true;
        if (recording == nullptr) return;
        recording->setKeepCalls(false);
        recording->setCopyDrawData(false);
        recording->clearCalls();
    }

    static bool SceneStillPlays() {
        const EventThreadSlot* running = EventRuntime.running;
        return running != nullptr && running->thread != nullptr &&
               GetThreadValue(running->thread) == EventPhase::Scene;
    }

    bool AtThePlace() const {
        if (CurrentLevel != row_.level || (row_.act != kAnyAct && CurrentAct != row_.act)) return false;
        if (row_.start == EventStart::StoryStep) return GameMode == GameModeId::StoryField;
        return true;
    }

    // Started in another act of the level (the stage select offers none of
    // the row's), the field asks for the row's act once, as the story's
    // step before the scene would.
    void GoOnToTheAct() {
        if (actAsked_ || row_.act == kAnyAct || CurrentLevel != row_.level || CurrentAct == row_.act) return;
        if (GameMode != GameModeId::StoryField) return;
        actAsked_ = true;
        RequestLevelAndAct(row_.level, row_.act);
    }

    void Starting(int32_t n) {
        std::printf("scene run: starting %d at frame %llu\n", n, static_cast<unsigned long long>(host::trace::frame()));
        std::fflush(stdout);
    }

    // An act the character only passes through is left as soon as it has
    // started, and its exit scene plays then. The tables play a scene not
    // yet seen, as on the story's first way through (the kit's save has
    // seen them all); true once the act has started the scene itself. The
    // stage's opening scene, which plays first at the same place, is not it.
    bool ExitSceneStartedByTheAct(int32_t n) {
        if (!EV_IsThreadActive() || EventRuntime.number != n) {
            EventSeenFlags[n] = 0;
            return false;
        }
        if (!AtThePlace()) return false;
        started_ = true;
        Starting(n);
        return true;
    }

    // A story resumed from a save at the scene's step plays the scene
    // itself: the run notes its start.
    void StorySceneStartedByTheGame(int32_t n) {
        if (!EV_IsThreadActive() || EventRuntime.number != n) return;
        started_ = true;
        Starting(n);
    }

    // A stage's opening scene plays as the level fades in, before the
    // level's own tasks have run a pass (a boss's opening waits for it).
    // The run keeps it unseen and its module in place until the level's
    // start plays it; true once it has. A level with two opening scenes
    // plays the second when the first has ended: the first is not it.
    bool StageSceneStartedByTheLevel(int32_t n, const EventHeader* module) {
        if (!EV_IsThreadActive() || EventRuntime.number != n) {
            EventSeenFlags[n] = 0;
            if (module != nullptr) EventTable[n] = module;
            return false;
        }
        if (!AtThePlace()) return false;
        started_ = true;
        Starting(n);
        return true;
    }

    // A story step that fades to black first leaves its scene to the story's
    // frame, which counts the fade down in story mode only; a field the
    // stage select started counts it down here, the same passes.
    void RunDeferredStart() {
        if (StoryModeFlag != 0 || StoryEventCountdown == 0 || IsEventRunning()) return;
        if (--StoryEventCountdown != 1) return;
        StoryEventCountdown = 0;
        EV_LoadEvent(static_cast<int32_t>(PendingStoryEvent));
        EV_StartEvent();
        SetPresentHold(0);
    }

    // The run ends soon after the scene does, however many frames its
    // limit allowed for it.
    void EndSoonAfterTheScene() {
        if (IsEventRunning()) {
            sceneRan_ = true;
            return;
        }
        if (!sceneRan_ || endAsked_) return;
        endAsked_ = true;
        const uint64_t end = host::trace::frame() + kFramesAfterTheEnd;
        const uint64_t limit = host::env::frameLimit();
        if (limit == 0 || end < limit) host::env::setFrameLimitForTest(end);
    }

    void watch() {
        if (started_) {
            EndSoonAfterTheScene();
            RunDeferredStart();
            if (!skipped_ && skipFrame_ >= 0 && static_cast<long>(host::trace::frame()) >= skipFrame_) {
                skipped_ = true;
                skipPolls_ = kSkipHeldPolls;
            } else if (skipped_ && skipPolls_ == 0 && ++sinceSkip_ % kPressAgainPolls == 0 && SceneStillPlays()) {
                // The scene reads the button only as it waits: a press
                // while a line's window opens goes unseen, as a player's
                // would, and the player presses again.
                skipPolls_ = kSkipHeldPolls;
            }
            return;
        }
        const int32_t n = EventNumber(row_.event);
        // A module the story does not play yet plays in its place. A stage's
        // opening scene gets it only as the run starts it: the level's own
        // start passed its empty row by, marking it seen.
        const EventHeader* module = SceneModuleHeader(row_.event);
        if (module != nullptr && row_.start != EventStart::StageStart) EventTable[n] = module;
        if (byPlay_ && row_.start == EventStart::StoryStep) {
            StorySceneStartedByTheGame(n);
            return;
        }
        GoOnToTheAct();
        if (row_.start == EventStart::LevelExit && ExitSceneStartedByTheAct(n)) return;
        // A fight's opening its level task plays on the story's first way
        // there is kept unseen for the task the same way.
        const bool levelStarts = row_.start == EventStart::StageStart || row_.start == EventStart::LevelTask;
        if (levelStarts && StageSceneStartedByTheLevel(n, module)) return;
        if (byPlay_) return;
        if (!AtThePlace() || IsEventRunning() || ++placePolls_ < settlePolls_) return;
        started_ = true;
        Starting(n);
        switch (row_.start) {
        case EventStart::StageStart:
            if (module != nullptr) EventTable[n] = module;
            EventSeenFlags[n] = 0;
            TryStartStageEntryEvent();
            break;
        case EventStart::LevelExit: SetLevelChangeKind(LevelChange::Cleared); break;
        case EventStart::LevelTask:
            EV_LoadEvent(n);
            EV_StartEvent();
            break;
        case EventStart::Item: {
            // The item's grant, as the player walking onto it gets it.
            const int32_t item = n - EventNumber(EventId::ItemCrystalRing);
            StartUpgradeItemEvent(item);
            SetLevelItemFlag(item);
            break;
        }
        default:
            // A story step plays its scene on the story's first way
            // through: the stage select's file has seen them all.
            EventSeenFlags[n] = 0;
            StartStoryEvent(n);
            break;
        }
    }

    in::ScriptedBackend* script_;
    EventIndexRow row_;
    long skipFrame_;
    int settlePolls_ = SettlePolls();
    bool byPlay_ = ByPlay();
    int placePolls_ = 0, skipPolls_ = 0, sinceSkip_ = 0;
    bool started_ = false, skipped_ = false, drawingForgotten_ = false, sceneRan_ = false, endAsked_ = false;
    bool actAsked_ = false;
};

} // namespace

int main(int argc, char** argv) {
    const bool rowOnly = argc >= 2 && std::string(argv[1]) == "--row";
    const int first = rowOnly ? 2 : 1;
    if (argc <= first) {
        std::fprintf(stderr, "usage: scene_run [--row] EVENT [SKIP_FRAME]\n");
        return 2;
    }
    const auto row = FindEventRow(static_cast<int32_t>(std::strtol(argv[first], nullptr, 0)));
    if (!row) {
        std::fprintf(stderr, "scene_run: no scene %s\n", argv[first]);
        return 2;
    }
    if (rowOnly) return PrintRow(PlayedRow(*row));
    const long skipFrame = argc > first + 1 ? std::strtol(argv[first + 1], nullptr, 0) : -1;
    InstallGameBinding();
    RunStartupInitialisers();
    in::ScriptedBackend* script = in::inputScriptBackend();
    if (script == nullptr) {
        std::fprintf(stderr, "scene_run: ZX_INPUT names no readable script\n");
        return 2;
    }
    static SceneBackend backend(script, PlayedRow(*row), skipFrame);
    in::setBackend(&backend);
    return WinMain(nullptr, nullptr, nullptr, 1);
}
