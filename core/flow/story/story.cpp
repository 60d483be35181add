/*
 * Runs the character stories: which scene a character is at, where play resumes, and which events
 * play. SelectCharacterStory points the shared state and scene table at one story and has to come
 * before SetStoryStartLevel; EnterStoryScene then picks the step table for a field, and StoryFrame
 * calls its step function from frame to frame. In the story state a sceneIndex of -1 means the
 * story is finished, a sceneStep of -1 means the scene has not begun, and target holds the steps
 * back until the player reaches a place. Stage entry and exit events work apart from this, from
 * two tables and a watcher task.
 */
#include "core/flow/story/story.h"

#include <algorithm>
#include <span>
#include <string>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/flow/game_mode.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/flow/save/save_file.h"
#include "core/flow/sound_sets.h"
#include "core/flow/stage.h"
#include "core/flow/story/stage_event_tables.h"
#include "core/flow/story/story_state.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/story_flags.h"
#include "core/task.h"
#include "events/event_runtime.h"
#include "frontend/hud/hud.h"
#include "frontend/screens/screens.h"
#include "host/trace.h"
#include "platform/sound/music.h"
#include "player/player_helpers.h"
#include "player/player_slots.h"

int16_t StageExitEventWord;

namespace {
// Gives TryStartStageEntryEvent the signature of a task destructor and drops its result.
void ChainStageEntryEvent(Task*) { TryStartStageEntryEvent(); }

// A stage event table's row: the level, act and character it plays for.
constexpr StageEventEntry StageEvent(int level, int act, int character, EventId event,
                                     void (*destructor)(Task*) = nullptr) {
    return {static_cast<int8_t>(level), static_cast<int8_t>(act), static_cast<int16_t>(character), 0, event,
            destructor};
}
} // namespace

using enum EventId;

// Order matters: FindStageEvent takes the first unseen row that fits, so the two PerfectMurko rows
// for Zibex play in the order they stand. The ListEnd row stops the search and must stay last.
static const StageEventEntry StageEntryEventTable[] = {
    StageEvent(Level::Jackorra, 1, Character::Torvy, TorvyJackorraBlackScreen),
    StageEvent(Level::Forgemaw, 0, Character::Ryn, RobotConfrontsRynInForgemaw),
    StageEvent(Level::Murko0, 0, Character::Zibex, PoliceSurroundTheCreature),
    StageEvent(Level::Murko2, 0, Character::Brakklod, GraxolCallsMurkoOnBrakklod),
    StageEvent(Level::Murko6, 0, Character::Zibex, ZibexBeforeMurko6),
    StageEvent(Level::Murko6, 1, Character::Brakklod, BrakklodBeforeMurko6),
    StageEvent(Level::Murko6, 0, Character::Gub, GubBeforeMurko6),
    // The final boss plays its second entry event when the first one's watcher dies.
    StageEvent(Level::PerfectMurko, 0, Character::Zibex, FinalFortressFalls, ChainStageEntryEvent),
    StageEvent(Level::PerfectMurko, 0, Character::Zibex, FinalGemsReturn),
    StageEvent(Level::Cindrel, 0, Character::Zibex, FortressOverCindrel),
    StageEvent(Level::ListEnd, 0, 0, EventId{}),
};

// These rows carry no destructor, since TryStartStageExitEvent does not read it: the exit
// watcher's own end looks for the next row.
static const StageEventEntry StageExitEventTable[] = {
    StageEvent(Level::Tidemarl, 1, Character::Torvy, ZibexFindsTorvyOnTheBeach),
    StageEvent(Level::Tidemarl, 2, Character::Gub, Q702CarriesTheFrogOff),
    StageEvent(Level::Tidemarl, 0, Character::Q702, Q702FrogAtTheBeach),
    StageEvent(Level::Cindrel, 1, Character::Zibex, ZibexBoardsTheVortalk),
    StageEvent(Level::Cindrel, 1, Character::Torvy, TorvyPicksUpZibexAtCindrel),
    StageEvent(Level::Vinecrypt, 2, Character::Zibex, ZibexFollowsTheLight),
    StageEvent(Level::Vinecrypt, 1, Character::Brakklod, BrakklodLightAtVinecrypt),
    StageEvent(Level::Aerolune, 2, Character::Brakklod, BrakklodGlowAtAerolune),
    StageEvent(Level::Jackorra, 0, Character::Brakklod, BrakklodLightAfterJackorra),
    StageEvent(Level::Steamvault, 1, Character::Ryn, RynFloatsAwayOnTheBalloon),
    StageEvent(Level::Steamvault, 0, Character::Gub, GubHasHisFrogAgain),
    StageEvent(Level::Murko0, 0, Character::Zibex, GraxolAfterFirstMurkoFight),
    StageEvent(Level::Murko2, 0, Character::Brakklod, GraxolTauntsBrakklod),
    StageEvent(Level::Murko6, 0, Character::Gub, GubAfterMurko6),
    StageEvent(Level::PerfectMurko, 0, Character::Zibex, FinalEnding),
    StageEvent(Level::Dunmarro, 0, Character::Torvy, TorvyWithTheFrogAfterDunmarro),
    StageEvent(Level::ListEnd, 0, 0, EventId{}),
};

std::span<const StageEventEntry> StageEntryEvents() {
    return {StageEntryEventTable, std::size(StageEntryEventTable) - 1};
}
std::span<const StageEventEntry> StageExitEvents() { return {StageExitEventTable, std::size(StageExitEventTable) - 1}; }

// The story events that a fade to black goes before, and those that come
// out of black.
static constexpr EventId FadeOutBeforeEventList[] = {
    GraxolArrivesInOrlumbra, BrakklodBlocksTheWay, RynHeadsForLumifair, TorvyVillainDemandsTheGem,
    BrakklodKnocksTorvyBack, TorvyTakesOffWithZibexOnTheWing, FrogTakesTheRedGem, OssrasSayingToTorvy,
    RynRidesUpToLumifair, RynSeesOssraCalmTheMopi, RynFindsTheBridge, OssraPleadsWithHerFather, BrakklodGoesForZibex,
    OssraBegsAtTheAltar, BrakklodFollowsQ702, OssraTellsBrakklod, Q702ShootingRangeDoor, Q702ShootingRangePraise,
    OssraAndTheLittleOnes, GubAndOssraAtTheGems, GubFindsSomethingToUse, FinalOssraAtTheAltar, FinalWreckedAeroplane,
    TorvysAircraftTakesOffWithZibex,
};

// Every event of the fade-out list stands here as well. One added there but not here would have
// the black screen let go at once instead of fading in.
static constexpr EventId FadeInAfterEventList[] = {
    GraxolArrivesInOrlumbra, BrakklodBlocksTheWay, MurkoTakesItsFourthForm, RynHeadsForLumifair,
    RynShieldsQ702FromZibex, TorvyVillainDemandsTheGem, BrakklodKnocksTorvyBack, TorvyMurkoTakesItsFourthForm,
    TorvyTakesOffWithZibexOnTheWing, FrogTakesTheRedGem, OssrasSayingToTorvy, RynShieldsQ702FromTorvy,
    RynRidesUpToLumifair, RynSeesOssraCalmTheMopi, RynFindsTheBridge, OssraPleadsWithHerFather, BrakklodGoesForZibex,
    BrakklodCaptureBeam, OssraBegsAtTheAltar, BrakklodFollowsQ702, OssraTellsBrakklod, Q702ShootingRangeDoor,
    Q702ShootingRangePraise, OssraAndTheLittleOnes, RynStandsUpForQ702, GubAndOssraAtTheGems, GubFindsSomethingToUse,
    FinalOssraAtTheAltar, FinalWreckedAeroplane, VillainFliesOffAfterMurko4, TorvyVillainLeavesForTheFortress,
    MissileComesDownOnTheCity, RynProtectsTheBird, RynBackWithThePendant, BrakklodOpening, BrakklodResolves,
    BrakklodFortressRises, BrakklodSensesTheGems, GreatGemMadeWhole, BrakklodEnding, GubSmellsHisFrog, GubEnding,
    FinalGraxolBeforeMurko, ZibexFallsIntoVellgrove, PlaneLandsOnSkarnhold, TorvysDream, TorvyLandsOnTheFortress,
    RynStandsBetweenZibexAndQ702, Q702MatchAnnounced, ItemCrystalRing, ItemLightSpeedShoes, ItemAncientLight,
    ItemJetAnklet, ItemRhythmBadge, ItemFightingGloves, ItemShovelClaw, ItemLongHammer, ItemWarriorFeather,
    ItemLaserBlaster, ItemJetBooster, ItemPowerRod, ItemLifeBelt, VellgroveViewA, VellgroveViewB, VellgroveViewC,
    VellgroveViewD, OrlumbraViewA, OrlumbraViewB, OrlumbraViewC, ZibexOpening, GraxolSnatchesTheGem,
    TorvysAircraftTakesOffWithZibex, ZibexLandsInTheJungle, TorvyVillainFeedsTheGem, GubInThePast,
    GubFeelsTheFortressShake,
};

// The final story's events, unseen again when the story restarts.
static constexpr EventId StoryRestartSeenList[] = {
    FinalWreckOfTheVortalk, FinalGraxolBeforeMurko, FinalBrakklodTakesTheGems, FinalSerapholmIsFalling,
    FinalNewsAtTheShrine, FinalNoDream, FinalChiefsCharge, FinalOssraAtTheAltar, FinalZibexWakes,
    FinalWreckedAeroplane, FinalOssraFound, FinalFortressFalls, FinalEnding, FinalGemsReturn, GemAltarInThePast,
};

// Each row pairs a character kind with the event flag set when its sequence is completed.
static const SceneSequenceEntry SceneSequenceTable[kSceneSequenceCount] = {
    {2, 165}, {4, 164}, {3, 224}, {5, 223}, {0, 286}, {1, 410},
};
// Runs parallel to the table above: sequence 1 uses row {4, 164} there and set 6 here.
static const int32_t SceneSequenceSetTable[kSceneSequenceCount] = {3, 6, 3, 6, 0, 0};

// The sequence that SceneSequenceSet waits for: a sequence that ends without
// completion runs again at the next entry of a scene field, while
// SceneSequenceIndex says -1 in between.
static int32_t PendingSceneSequence = -1;

namespace {

// A story state with this target has its steps run in whatever field the player is.
constexpr uint16_t kNoTarget = 0xFFFF;
constexpr int32_t kEventCount = 512;

bool IsValidEvent(int32_t n) { return n >= 0 && n < kEventCount; }

bool InList(std::span<const EventId> list, int32_t n) {
    return std::ranges::any_of(list, [n](EventId e) { return EventNumber(e) == n; });
}

uint16_t CurrentLevelAct() { return static_cast<uint16_t>(GetLevelAct()); }

// Packs a scene's place into the same 16 bits as CurrentLevelAct, so the two can be compared as a
// story target.
uint16_t PackScene(const SequenceRecord& s) { return static_cast<uint16_t>(PackLevelAct(s.level, s.act)); }

// The scene the current story state points at, or null when its index lies
// outside the selected story.
const SequenceRecord* CurrentScene() {
    // The length is looked up by StoryCharacter, so that variable, the state and the table have to
    // belong to the same story; SelectCharacterStory sets all three together.
    if (CurrentStoryState == nullptr || CurrentStoryTable == nullptr) return nullptr;
    const int32_t index = CurrentStoryState->sceneIndex;
    if (index < 0 || index >= GetStoryLength(StoryCharacter)) return nullptr;
    return &CurrentStoryTable[index];
}

// Story events of this list come out of black: the fade-in runs over the
// event's start, else the held screen is let go.
void RevealEvent(int32_t n) {
    if (InList(FadeInAfterEventList, n)) {
        // The screen hold is not dropped here. The fade task drops it on its second pass, when it
        // also draws its first, fully black quad, so the scene does not flash up in between.
        CreateTask(kTaskWork, 5, FadeFromBlackTask);
    } else {
        SetPresentHold(0);
    }
}

void StartEventNow(int32_t n) {
    EV_LoadEvent(n);
    EV_StartEvent();
}

// The first entry of a stage event table for the current level, act and
// character whose event has not been seen.
const StageEventEntry* FindStageEvent(const StageEventEntry* table) {
    // Rows whose event is already seen are passed over, so repeated calls walk through the events
    // of one place. That is what lets stage events follow one another.
    for (const StageEventEntry* e = table; e->level != Level::ListEnd; ++e) {
        if (e->level == CurrentLevel && e->act == CurrentAct && e->character == CurrentCharacter &&
            GetEventSeenFlag(EventNumber(e->event)) == 0) {
            return e;
        }
    }
    return nullptr;
}

struct CompletionFlags {
    uint16_t character;
    // A row with fewer than nine flags is filled up with -1, which SetStoryCompleteFlags skips.
    int16_t flags[9];
};
constexpr CompletionFlags kCompletionFlags[] = {
    {0,
     {StoryFlag::ZibexStoryComplete, 161, 162, 163, StoryFlag::ZibexGardensOpen, StoryFlag::ZibexGardenVisits,
      StoryFlag::ZibexGardenVisits + 1, StoryFlag::ZibexGardenVisits + 2, -1}},
    {2,
     {StoryFlag::TorvyStoryComplete, 220, 221, 222, StoryFlag::TorvyGardensOpen, StoryFlag::TorvyGardenVisits,
      StoryFlag::TorvyGardenVisits + 1, StoryFlag::TorvyGardenVisits + 2, -1}},
    {3,
     {StoryFlag::BrakklodKey, StoryFlag::BrakklodStoryComplete, 283, 284, 285, StoryFlag::BrakklodGardensOpen,
      StoryFlag::BrakklodGardenVisits, StoryFlag::BrakklodGardenVisits + 1,
      StoryFlag::BrakklodGardenVisits + 2}},
    {5,
     {StoryFlag::RynStoryComplete, 339, 340, 341, StoryFlag::RynGardensOpen, StoryFlag::RynGardenVisits,
      StoryFlag::RynGardenVisits + 1, StoryFlag::RynGardenVisits + 2, -1}},
    {6,
     {StoryFlag::Q702StoryComplete, 407, 408, 409, StoryFlag::Q702GardensOpen, StoryFlag::Q702GardenVisits,
      StoryFlag::Q702GardenVisits + 1, StoryFlag::Q702GardenVisits + 2, -1}},
    {7,
     {StoryFlag::GubKey, StoryFlag::GubStoryComplete, 466, 467, 468, StoryFlag::GubGardensOpen,
      StoryFlag::GubGardenVisits, StoryFlag::GubGardenVisits + 1, StoryFlag::GubGardenVisits + 2}},
};

// The fade tasks keep their alpha in work word B.
float& FadeAlpha(Task* t) { return t->work->workFloatB; }

// The story's place as the trace last showed it: a line each time the
// scene or its step changes.
struct TracedPlace {
    // Scene and step start at -2 because -1 is a real value for both, so the first place reached
    // is always traced.
    int32_t character = -1, scene = -2, step = -2;
};
TracedPlace LastTracedPlace;

void TraceStoryPlace() {
    if (!host::trace::enabled() || CurrentStoryState == nullptr) return;
    const TracedPlace now{static_cast<int32_t>(StoryCharacter), CurrentStoryState->sceneIndex,
                          CurrentStoryState->sceneStep};
    const TracedPlace& last = LastTracedPlace;
    if (now.character == last.character && now.scene == last.scene && now.step == last.step) return;
    LastTracedPlace = now;
    host::trace::event("story", "character " + std::to_string(now.character) + " scene " +
                                    std::to_string(now.scene) + " step " + std::to_string(now.step));
}

} // namespace

// ---- selection and resume ----

void SelectCharacterStory(uint16_t character) {
    if (!StoryModeFlag) return;
    uint16_t story = character;
    // The final story switch overrides the character asked for, and the event flag records which
    // kind of story was chosen.
    if (FinalStorySwitch) {
        SetEventFlag(StoryFlag::FinalStorySelected);
        story = kFinalStoryCharacter;
    } else {
        ClearEventFlag(StoryFlag::FinalStorySelected);
    }
    // A number without a story state leaves the earlier selection in place.
    if (story >= kStoryStateCount) return;
    StoryCharacter = story;
    CurrentStoryState = &StoryStates[story];
    CurrentStoryTable = GetStoryTable(story);
}

void SetStoryStartLevel() {
    if (!StoryModeFlag || CurrentStoryState == nullptr || CurrentStoryTable == nullptr) return;
    StoryState& s = *CurrentStoryState;
    // A story not yet begun takes its place from the first scene and fills in the resume point as
    // well, so that a later call, once the step has moved on, has somewhere to resume.
    if (s.sceneStep == 0 && s.sceneIndex == 0) {
        const SequenceRecord& first = CurrentStoryTable[0];
        SetEntrance(static_cast<int8_t>(first.entrance));
        SetLevelAndAct(first.level, first.act);
        s.resumePoint = PackScene(first);
        s.entrance = static_cast<uint16_t>(first.entrance | first.zero << 8);
        // Read back after SetLevelAndAct, so the target is the first scene's own place and the
        // steps may run there at once.
        s.target = CurrentLevelAct();
    } else if (s.sceneIndex >= 0) {
        // The level is the high byte and the act the low one: 0x1A02 resumes in level 26, act 2.
        SetLevelAndAct(static_cast<uint8_t>(s.resumePoint >> 8), static_cast<uint8_t>(s.resumePoint));
        SetEntrance(static_cast<int8_t>(s.entrance & 0xFF));
    } else if (StoryCharacter == kFinalStoryCharacter) {
        // A finished final story starts over, while the other finished stories put the player in a
        // fixed field below.
        RestartStory();
    } else {
        SetEntrance(0);
        SetLevelAndAct(Level::VellgroveFirst, 3);
    }
    // No character sequence is carried over into the resumed game; without this EnterStoryScene
    // could start an old one again.
    SceneSequenceSet = -1;
    SceneSequenceIndex = -1;
    PendingSceneSequence = -1;
    // This check and the next come last because they replace the level chosen above. They leave
    // the story's target as it is.
    if (CurrentCharacter == Character::Zibex && GetEventFlag(131) == 1 && GetEventFlag(132) == 0 &&
        GetEventFlag(StoryFlag::LightSpeedShoes) == 1) {
        SetEntrance(0);
        SetLevelAndAct(Level::VellgroveFirst, 2);
    }
    if (CurrentCharacter == Character::Q702 && GetEventFlag(391) == 0 &&
        GetEventFlag(StoryFlag::JetBooster) == 1) {
        SetEntrance(0);
        SetLevelAndAct(Level::SkarnholdIn, 0);
    }
}

void RestartStory() {
    if (CurrentStoryState == nullptr || CurrentStoryTable == nullptr) return;
    StoryState& s = *CurrentStoryState;
    s.sceneIndex = 0;
    s.sceneStep = 0;
    const SequenceRecord& first = CurrentStoryTable[0];
    SetEntrance(static_cast<int8_t>(first.entrance));
    SetLevelAndAct(first.level, first.act);
    // Has to follow SetLevelAndAct, since it reads the level and act just set.
    s.target = CurrentLevelAct();
    // StartStoryEvent and FindStageEvent pass over seen events, so without this the restarted
    // story would run without them.
    for (EventId e : StoryRestartSeenList) EventSeenFlags[EventNumber(e)] = 0;
}

// ---- scene bookkeeping ----

int32_t CheckSceneLevelAct(int32_t level, int32_t act) {
    // Returns 1 when the player is at the place. Otherwise the place becomes the story's target,
    // and RunStoryStep leaves the step function uncalled until he arrives, so a step can simply
    // ask again on its next call.
    if (CurrentLevel == level && CurrentAct == act) return 1;
    if (CurrentStoryState != nullptr) CurrentStoryState->target = static_cast<uint16_t>(PackLevelAct(level, act));
    return 0;
}

void AdvanceSceneStep() {
    if (CurrentStoryState == nullptr) return;
    // Does nothing once the scene is finished, or while a delayed event counts down; RunStoryStep
    // makes up for that when the event starts.
    if (CurrentStoryState->sceneStep >= 0 && StoryEventCountdown == 0) ++CurrentStoryState->sceneStep;
}

void SaveResumePoint() {
    if (CurrentStoryState == nullptr) return;
    CurrentStoryState->resumePoint = CurrentLevelAct();
    // Keeps a negative entrance intact: -1 is stored as 0xFFFF, and SetStoryStartLevel reads the
    // low byte back as -1.
    CurrentStoryState->entrance = static_cast<uint16_t>(static_cast<int16_t>(GetEntrance()));
    RequestSave();
}

void RequestLevelAndAct(int32_t level, int32_t act) {
    SetNextLevelAndAct(static_cast<uint8_t>(level), static_cast<uint8_t>(act));
}

int32_t IsLevelAct(int32_t level, int32_t act) {
    // Dropping the target lets the steps go on running wherever the player is, so the test can be
    // repeated while he is still on his way.
    if (CurrentStoryState != nullptr) CurrentStoryState->target = kNoTarget;
    // Tests the level and act that come next, not the current ones as CheckSceneLevelAct does.
    return (GetNextLevelAct() & 0xFFFF) == PackLevelAct(level, act) ? 1 : 0;
}

void FinishStoryScene() {
    // A scene cannot end while a delayed event is still waiting to start.
    if (StoryEventCountdown != 0 || CurrentStoryState == nullptr) return;
    StoryState& s = *CurrentStoryState;
    // Marks the next scene as not begun; EnterStoryScene turns this into step 0 when a field of
    // that scene is entered.
    s.sceneStep = -1;
    ++s.sceneIndex;
    // In a story of 10 scenes, finishing scene 9 makes the index 10. The completion flags are then
    // set, the index becomes -1 and the place is saved.
    if (s.sceneIndex >= GetStoryLength(StoryCharacter)) {
        SetStoryCompleteFlags();
        s.sceneIndex = -1;
        SaveResumePoint();
    }
}

void SetFieldTimeOfDay(uint8_t t) {
    if (CurrentStoryState != nullptr) CurrentStoryState->timeOfDay = static_cast<int8_t>(t);
}

int32_t GetFieldTimeOfDay() {
    if (CurrentStoryState != nullptr) return CurrentStoryState->timeOfDay;
    // The attract demo of Ryn catching up with Zibex shows the evening.
    return DemoEventWord == EventNumber(RynCatchesUpWithZibex) ? 1 : 0;
}

void SetStoryCompleteFlags() {
    for (const CompletionFlags& c : kCompletionFlags) {
        if (c.character != StoryCharacter) continue;
        for (int16_t f : c.flags) {
            if (f >= 0) SetEventFlag(f);
        }
    }
    // Tested after the character's own flags are set, so the last of the six stories to finish
    // also sets the common flag.
    if (GetEventFlag(StoryFlag::AllStoriesComplete) == 0 && GetEventFlag(StoryFlag::ZibexStoryComplete) &&
        GetEventFlag(StoryFlag::TorvyStoryComplete) && GetEventFlag(StoryFlag::BrakklodStoryComplete) &&
        GetEventFlag(StoryFlag::RynStoryComplete) && GetEventFlag(StoryFlag::GubStoryComplete) &&
        GetEventFlag(StoryFlag::Q702StoryComplete)) {
        SetEventFlag(StoryFlag::AllStoriesComplete);
    }
}

// ---- story events and sequences ----

void StartStoryEvent(int32_t n) {
    // A seen event, a number out of range, or a call while another event counts down is ignored,
    // so a step may call this repeatedly.
    if (!IsValidEvent(n) || GetEventSeenFlag(n) != 0 || StoryEventCountdown != 0) return;
    // These events do not start here. The number is put aside, control is taken away while the
    // screen darkens, and RunStoryStep starts the event when the countdown runs out.
    if (InList(FadeOutBeforeEventList, n)) {
        CreateTask(kTaskWork, 5, FadeToBlackTask);
        DisableControl();
        PendingStoryEvent = static_cast<uint32_t>(n);
        StoryEventCountdown = kStoryEventDelay;
        return;
    }
    StoryEventCountdown = 0;
    StartEventNow(n);
    // The event started here decides how the screen comes back.
    RevealEvent(n);
}

void StartSceneCharacterSequence(int32_t n) {
    if (n < 0 || n >= kSceneSequenceCount) return;
    SceneSequenceSet = SceneSequenceSetTable[n];
    SceneSequenceIndex = n;
    // Outlives SceneSequenceIndex, which is reset on each field entry, so EnterStoryScene knows
    // what to run again.
    PendingSceneSequence = n;
    CreateTask(kTaskWork, 1, SceneSequenceTask);
}

void SceneSequenceTask(Task* t) {
    TaskWork* w = t->work;
    // The clean-up is done once and the same call goes on to mode 1. If the player's task does not
    // exist yet, later calls retry from there without cleaning up again.
    if (w->mode == 0) {
        DestroyMusicTask();
        FreeFieldNpcs();
        LoadGameKindSoundBank();
        w->mode = 1;
    }
    switch (w->mode) {
    case 1: {
        Task* player = GetPlayerTask(0);
        if (player == nullptr) return;
        // An index outside the table falls back to row 0 instead of reading past its ends.
        const int32_t index = SceneSequenceIndex >= 0 && SceneSequenceIndex < kSceneSequenceCount ? SceneSequenceIndex : 0;
        // The record hands over SceneSequenceEnd, which settles the result and deletes the
        // character. This task does not wait for that: it passes once through mode 2 and then
        // frees itself.
        SceneSequence = {SceneSequenceTable[index].characterKind, player, nullptr, 0, SceneSequenceEnd};
        StoryCreateCharacter(&SceneSequence);
        StoryLoadCharacter(&SceneSequence);
        w->mode = 2;
        break;
    }
    case 2:
        w->mode = 3;
        break;
    default:
        FreeTask(t);
        break;
    }
}

void SceneSequenceEnd(SceneSequenceRecord* record) {
    DestroyMusicTask();
    // A result of 1 counts as completed: the flag is set and the sequence is forgotten. With
    // another result SceneSequenceSet and PendingSceneSequence keep their values, and the next
    // scene field entered starts it again.
    if (GetEventCharacterWord() == 1) {
        if (SceneSequenceIndex >= 0 && SceneSequenceIndex < kSceneSequenceCount) {
            SetEventFlag(SceneSequenceTable[SceneSequenceIndex].completionFlag);
        }
        SceneSequenceSet = -1;
        PendingSceneSequence = -1;
    }
    // Must come after the flag lookup above, which still needs the index.
    SceneSequenceIndex = -1;
    StoryDeleteCharacter(record);
    // Puts back the field's sounds in place of the bank SceneSequenceTask loaded.
    LoadFieldSoundBank();
}

// ---- frame driver ----

int32_t IsStoryFieldForCurrentScene() {
    const SequenceRecord* scene = CurrentScene();
    if (scene == nullptr) return 0;
    switch (CurrentLevel) {
    case Level::VellgroveFirst:
        return scene->level == Level::VellgroveFirst;
    case Level::SkarnholdOut:
    case Level::SkarnholdIn:
        // The two Skarnhold levels count as one field, so a scene set in either is active in both.
        // The other fields match their own level alone.
        return scene->level == Level::SkarnholdOut || scene->level == Level::SkarnholdIn;
    case Level::Orlumbra:
        return scene->level == Level::Orlumbra;
    case Level::Past:
        return scene->level == Level::Past;
    default: return 0;
    }
}

void EnterStoryScene() {
    // The first 64 event flags last for one field visit: they are cleared on every entry, even
    // when no story scene is active here.
    for (int32_t f = 0; f < 64; ++f) ClearEventFlag(f);
    StoryFrameCounter = 0;
    // Stays null if the function returns early, which keeps RunStoryStep idle in this field.
    CurrentStepTable = nullptr;
    // The field's tasks are new: no sequence runs unless it is started again below.
    SceneSequenceIndex = -1;
    if (!StoryModeFlag || CurrentStoryState == nullptr || CurrentStoryState->sceneIndex < 0 ||
        !IsStoryFieldForCurrentScene()) {
        return;
    }
    // Not null here: the field check above returns 0 when there is no current scene.
    const SequenceRecord* scene = CurrentScene();
    CurrentStepTable = scene->steps;
    // Done on the first entry of a scene. Coming back to the field later keeps the step reached.
    if (CurrentStoryState->sceneStep < 0) {
        CurrentStoryState->sceneStep = 0;
        CurrentStoryState->target = PackScene(*scene);
    }
    // The index is set before the task is created because SceneSequenceTask reads it to choose the
    // character.
    if (SceneSequenceSet != -1) {
        SceneSequenceIndex = PendingSceneSequence;
        CreateTask(kTaskWork, 1, SceneSequenceTask);
    }
    // Runs after step and target are settled, so the scene's init can read or change them.
    if (CurrentStepTable != nullptr && CurrentStepTable->init != nullptr) CurrentStepTable->init();
    TraceStoryPlace();
}

namespace {
void RunStoryStep() {
    StoryFinishedFlag = 0;
    const uint32_t n = StoryFrameCounter++;
    // The first two calls after a field is entered do nothing; the steps begin with the third.
    if (n < 2) return;
    if (!StoryModeFlag || CurrentStoryState == nullptr || CurrentStepTable == nullptr) return;
    if (GetUnlockAnnouncementFlag()) return;
    if (IsEventRunning()) return;
    StoryState& s = *CurrentStoryState;
    // Away from the target place nothing below runs, so a delayed event's countdown stands still
    // too.
    if (s.target != kNoTarget && s.target != CurrentLevelAct()) return;
    // Once reached, the target is dropped: leaving the place again does not stop the steps unless
    // a new target is set.
    s.target = kNoTarget;
    // The last scene's step table stays in use until another field is entered, so its step
    // function is still called after the story is finished and can tell by this flag.
    if (s.sceneIndex == -1) StoryFinishedFlag = 1;
    auto* const step = CurrentStepTable->step;
    if (StoryEventCountdown == 0) {
        if (step != nullptr) step(s.sceneStep);
        return;
    }
    // The event starts as the count reaches 1, not 0: a count of 10 starts it on the ninth call.
    // Being still nonzero, it keeps AdvanceSceneStep and StartStoryEvent shut while the event is
    // started.
    if (--StoryEventCountdown != 1) return;
    const auto event = static_cast<int32_t>(PendingStoryEvent);
    StartEventNow(event);
    RevealEvent(event);
    // Cleared before the step function runs, so that calls it makes to advance the step or finish
    // the scene take effect.
    StoryEventCountdown = 0;
    const int16_t before = s.sceneStep;
    if (step != nullptr) step(before);
    // Advances for a step function that did not do so itself: step 4 left at 4 becomes 5. A step
    // it has already changed stays as it is, and so does the -1 of a finished scene.
    if (s.sceneStep != -1 && s.sceneStep == before) AdvanceSceneStep();
}
} // namespace

void StoryFrame() {
    RunStoryStep();
    TraceStoryPlace();
}

// ---- stage events ----

int32_t TryStartStageEntryEvent() {
    // A demo with an event number plays that event and leaves the table alone; with a negative
    // number the normal search below goes on.
    if (AttractDemoFlag != 0) {
        DemoEndWord = 0;
        if (DemoEventWord >= 0) {
            CreateTask(0, 0, EventStarterTask);
            return 1;
        }
    }
    if (GameMode == GameModeId::Trial) return 0;
    const StageEventEntry* e = FindStageEvent(StageEntryEventTable);
    if (e == nullptr) return 0;
    Task* t = CreateTask(kTaskWork, 0, StageEventStartTask);
    if (t == nullptr) return 0;
    // The event is started later by the task, so its number travels in the task's work.
    t->work->spareWord = static_cast<uint16_t>(EventNumber(e->event));
    // When the watcher dies, this lets the final boss's first event look for the second, which is
    // found once the first is marked as seen.
    t->destructor = e->destructor;
    return 1;
}

void StageEventStartTask(Task* t) {
    DestroyMusicTask();
    StartEventNow(t->work->spareWord);
    // The same task turns into the watcher and so keeps the destructor set at its creation.
    t->exec = StageEventWatcher;
}

int32_t TryStartStageExitEvent() {
    if (GameMode == GameModeId::Trial) return 0;
    const StageEventEntry* e = FindStageEvent(StageExitEventTable);
    if (e == nullptr) return 0;
    DestroyMusicTask();
    // Unlike an entry event, an exit event starts within this call, and the task created next
    // merely waits for its end.
    StartEventNow(EventNumber(e->event));
    CreateTask(0, 0, StageExitWatcherInit);
    StageExitEventWord = -1;
    return 1;
}

void StageExitWatcherInit(Task* t) {
    t->exec = StageEventWatcher;
    // Ties the next exit event to this watcher's end, so the search is repeated after each event
    // that finishes.
    t->destructor = StageExitWatcherEnd;
}

void StageEventWatcher(Task* t) {
    if (IsEventRunning()) return;
    DestroyTask(t);
    EnableControl();
    // Pausing is not turned on in the final boss's level.
    if (CurrentLevel != Level::PerfectMurko) EnablePause();
    StartStageTimer();
}

// All the exit events of the place play one after another; the level is
// left after the last.
void StageExitWatcherEnd(Task*) {
    if (TryStartStageExitEvent() == 0) LevelChangeKind = LevelChange::Cleared;
}

// ---- fades ----

void DrawFadeQuad(Task* t) {
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    // The alpha must lie between 0 and 255, because it is shifted into the colour's top byte: 255
    // gives 0xFF000000, opaque black. The fade tasks clamp it for this reason.
    const auto alpha = static_cast<uint32_t>(static_cast<int32_t>(FadeAlpha(t)));
    LateDrawRect2D(0.0f, 0.0f, 640.0f * ScreenScaleX, 480.0f * ScreenScaleY, 22047.0f, alpha << 24, 4);
}

void FadeFromBlackTask(Task* t) {
    TaskWork* w = t->work;
    // A skipped event takes its fade-in with it.
    if (EventRuntime.skipRequest != 0) w->mode = 2;
    switch (w->mode) {
    case 0:
        t->display = DrawFadeQuad;
        t->destructor = NullFunction;
        FadeAlpha(t) = 255.0f;
        w->mode = 1;
        break;
    case 1:
        // By now the display function is set and the alpha is 255, so the screen is let go behind
        // an opaque quad.
        SetPresentHold(0);
        DrawFadeQuad(t);
        FadeAlpha(t) -= 16.0f;
        // From 255 in steps of 16 the sixteenth pass gives -1, which is clamped to 0 and ends the
        // fade.
        if (FadeAlpha(t) < 0.0f) {
            FadeAlpha(t) = 0.0f;
            w->mode = 2;
        }
        break;
    default:
        FreeTask(t);
        break;
    }
}

void FadeToBlackTask(Task* t) {
    TaskWork* w = t->work;
    if (w->mode == 0) {
        t->display = DrawFadeQuad;
        t->destructor = NullFunction;
        // Starting at 15 makes 15 steps of 16 land exactly on 255.
        FadeAlpha(t) = 15.0f;
        w->mode = 1;
    }
    if (w->mode == 1) {
        DrawFadeQuad(t);
        FadeAlpha(t) += 16.0f;
        if (FadeAlpha(t) >= 255.0f) {
            FadeAlpha(t) = 255.0f;
            w->mode = 2;
            // The hold keeps the screen black after this task and its quad are gone, until the
            // event's start lets it go through RevealEvent.
            SetPresentHold(1);
        }
        return;
    }
    // One last pass at full alpha before the task frees itself.
    DrawFadeQuad(t);
    FreeTask(t);
}
