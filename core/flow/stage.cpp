#include "core/flow/stage.h"

#include "characters/q702/q702.h"
#include "characters/brakklod/brakklod.h"
#include "characters/gub/fishing/fishing_state.h"
#include "characters/gub/gub.h"
#include "characters/race/race.h"
#include "characters/ryn/ryn.h"
#include "characters/torvy/partner.h"
#include "characters/torvy/torvy.h"
#include "bosses/murko/form0/murko0_level.h"
#include "bosses/murko/form2/murko2_level.h"
#include "bosses/murko/form4/murko4.h"
#include "bosses/murko/form6/murko6_level.h"
#include "bosses/murko/final/perfect_murko.h"
#include "bosses/robots/q701/q701.h"
#include "bosses/machines/stompax/stompax.h"
#include "bosses/machines/coilrax/coilrax.h"
#include "bosses/machines/stingrax/stingrax.h"
#include "bosses/robots/zero/zero.h"
#include "bosses/robots/q701r/q701r.h"
#include "characters/zibex/zibex.h"
#include "core/bind/slot_binding.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/sprites.h"
#include "core/draw/stage_lights.h"
#include "core/flow/game_mode.h"
#include "core/flow/game_state.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/load/files.h"
#include "core/load/texture_packs.h"
#include "core/flow/main_loop.h"
#include "core/flow/save/save_file.h"
#include "core/flow/story/story.h"
#include "core/flow/story/story_state.h"
#include "core/thread.h"
#include "host/trace.h"
#include "events/event_runtime.h"
#include "events/message_boxes.h"
#include "fields/field_control.h"
#include "frontend/hud/hud.h"
#include "garden/core/main_task.h"
#include "frontend/menus/menus.h"
#include "frontend/missions/missions.h"
#include "frontend/screens/pause_menu.h"
#include "frontend/screens/result.h"
#include "frontend/screens/screens.h"
#include "objects/common/common_object_models.h"
#include "objects/common/mission_box.h"
#include "objects/common/pickup_queue.h"
#include "objects/common/race_companion.h"
#include "objects/common/save_point.h"
#include "objects/interact_points.h"
#include "objects/level_rows.h"
#include "objects/object_system.h"
#include "objects/range_out.h"
#include "objects/set_manager.h"
#include "platform/kv/vibration.h"
#include "platform/sound/music.h"
#include "core/flow/sound_sets.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/gravity.h"
#include "player/land/ground_cache.h"
#include "player/land/land_table.h"
#include "player/player_helpers.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/aerolune/aerolune.h"
#include "stages/dunmarro/dunmarro.h"
#include "stages/cindrel/cindrel.h"
#include "stages/vinecrypt/vinecrypt.h"
#include "stages/glacimor/glacimor.h"
#include "stages/gusteryn/gusteryn.h"
#include "stages/hammer/hammer.h"
#include "stages/lumifair/lumifair.h"
#include "stages/lumitrack/lumitrack.h"
#include "stages/nimbrel/nimbrel.h"
#include "stages/rushvane/rushvane.h"
#include "stages/tidemarl/tidemarl.h"

#include <string>
#include <string_view>
#include <vector>

// The level control task and the sky and fog task of every level, by level
// number, filled from the level rows (objects/level_rows.cpp); levels without
// one are 0.
TaskFunc LevelTaskTable[kLevelCount];
TaskFunc LevelBgTaskTable[kLevelCount];

namespace {

uint16_t PauseAllowed;

bool IsFieldOrGarden(int level) {
    return (level >= Level::VellgroveFirst && level <= Level::Past) || level >= Level::GardenFirst;
}

int16_t ActGroupId() { return static_cast<int16_t>(CurrentLevel * 256 + CurrentAct); }

// Character of a player slot; the current character while the slot is empty.
uint32_t PlayerCharacter(int slot) {
    const TaskWork* w = PlayerTaskWorks[slot];
    return w ? (w->objectWord >> 8) & 0xFF : CurrentCharacter;
}

const StartPositionRecord* FindStartPosition(uint32_t character, int level, int act) {
    if (character >= kCharacterCount) return nullptr;
    for (const StartPositionRecord* r = StartPositionTables[character]; r && r->level != kLevelListEnd; ++r) {
        if (r->level == level && r->act == act) return r;
    }
    return nullptr;
}

void CreateLandManagerTask() { CreateTask(kTaskWork, 1, LandManagerTask); }

// The main task of a character. Until the characters run, the player is a
// task without behaviour that holds its start position.
TaskFunc PlayerMainFor(uint32_t character, int level) {
    if ((level == Level::NimbrelA || level == Level::NimbrelB) &&
        (character == Character::Zibex || character == Character::Torvy)) {
        return NimbrelPlayerMain;
    }
    switch (character) {
    case Character::Zibex:
        return ZibexMain;
    case Character::Torvy:
        return TorvyMain;
    case Character::Brakklod:
        return BrakklodMain;
    case Character::Ryn:
        return RynMain;
    case Character::Q702:
        return Q702Main;
    case Character::Gub:
        return GubMain;
    default:
        break;
    }
    return nullptr;
}

// The clear-sequence parts shared by the characters.
void StartClearPose() {
    RequestPlayerAction(0, kRequestStageClear);
}

void ShowClearHud() {
    pdVibMxStop(0);
    CreateResultTask(HudTaskDisplay);
}

// A delayed sound's small work.
struct DelayedSoundWork {
    uint32_t passes;    // left before it plays
    uint32_t number;
    uint32_t kind;      // kDelayedMusic or kDelayedSoundEffect
};

Task* CreateDelayedSound(uint32_t number, uint32_t kind) {
    Task* t = CreateTask(kTaskSmallWork, 1, DelayedSoundTask);
    if (t == nullptr) return nullptr;
    *t->smallWork->As<DelayedSoundWork>() = {kSoundDelayPasses, number, kind};
    return t;
}

constexpr uint32_t kDelayedMusic = 0;
constexpr uint32_t kDelayedSoundEffect = 1;
constexpr uint32_t kClearMusic = 75;

void GoToNext(bool fromField) {
    if (NextLevel != CurrentLevel) {
        if (fromField) {
            StopStage();
        } else {
            DestroyMusicTask();
            LeaveStage();
        }
        LevelChangeKind = LevelChange::None;
        GameState = PlayState::GoToNext;
        return;
    }
    const auto delta = static_cast<int16_t>(NextAct - CurrentAct);
    GameState = PlayState::FadeInPlay;
    ChangeLandAct(static_cast<int8_t>(delta));
    RequestActAdvance(static_cast<uint8_t>(delta));
    ChangeCameraAct(delta);
    if (fromField) {
        PreviousLevel = CurrentLevel;
        PreviousAct = CurrentAct;
    }
    ChangeAct(delta);
    SetStartPosition(PlayerTaskWorks[0]);
    RequestPlayerAction(0, kRequestStop); // the act-change entry
    LevelChangeKind = LevelChange::None;
    // The fade from black runs to its end within this frame: its start delay
    // (where a step answers nonzero) included.
    StartFadeFromBlack();
    for (int step = 0; step < 600 && ScreenFade.active != 0; ++step) StepFadeFromBlack();
}

} // namespace

// Filled from the level rows' start points (objects/level_rows.cpp).
const StartPositionRecord* StartPositionTables[kCharacterCount] = {};
// Where a cleared stage leads in a story, by character: the field, act and
// entrance nearest the stage's return point (the place an uncleared stage
// sends the player back to), the same on every clear. Aerolune's return
// point lies on Skarnhold's deck, whose act is not known: it leads to the
// pier (29-0, entrance 0), as do the two flights, which have none. Stages
// still to be built get their rows with them.
constexpr NextFieldRecord kBeachToVellgrove = {0, Level::Tidemarl, Level::VellgroveFirst, 4, 2, 0, 0, 0};
constexpr NextFieldRecord kGusterynToOrlumbra = {0, Level::Gusteryn, Level::Orlumbra, 0, 3, 0, 0, 0};
constexpr NextFieldRecord kLumifairToVellgrove = {0, Level::Lumifair, Level::VellgroveFirst, 5, 1, 0, 0, 0};
constexpr NextFieldRecord kRushvaneToVellgrove = {0, Level::Rushvane, Level::VellgroveFirst, 3, 5, 0, 0, 0};
constexpr NextFieldRecord kCindrelToOrlumbra = {0, Level::Cindrel, Level::Orlumbra, 1, 1, 0, 0, 0};
constexpr NextFieldRecord kAeroluneToPier = {0, Level::Aerolune, Level::SkarnholdOut, 0, 0, 0, 0, 0};
constexpr NextFieldRecord kDunmarroToOrlumbra = {0, Level::Dunmarro, Level::Orlumbra, 2, 3, 0, 0, 0};
constexpr NextFieldRecord kFirstFlightToPier = {0, Level::NimbrelA, Level::SkarnholdOut, 0, 0, 0, 0, 0};
constexpr NextFieldRecord kSecondFlightToPier = {0, Level::NimbrelB, Level::SkarnholdOut, 0, 0, 0, 0, 0};
constexpr NextFieldRecord kForgemawToOrlumbra = {0, Level::Forgemaw, Level::Orlumbra, 0, 0, 0, 0, 0};
constexpr NextFieldRecord kForgemawToOrlumbraAct3 = {0, Level::Forgemaw, Level::Orlumbra, 3, 0, 0, 0, 0};
// The storage plant's first clear leads to where each story goes on: Ryn's
// and Gub's balloons carry them into the past (its acts 0 and 1), Q-702
// back to the pier. Its return point lies on Skarnhold's deck (field 29,
// whose act is not known), so later clears lead to the pier too.
constexpr NextFieldRecord kSteamvaultToPast = {0, Level::Steamvault, Level::Past, 0, 0, Level::SkarnholdOut, 0, 0};
constexpr NextFieldRecord kSteamvaultToPastAct1 = {0, Level::Steamvault, Level::Past, 1, 0, Level::SkarnholdOut, 0, 0};
constexpr NextFieldRecord kSteamvaultToPier = {0, Level::Steamvault, Level::SkarnholdOut, 0, 0, 0, 0, 0};
constexpr NextFieldRecord kNextFieldEnd = {0, kNextFieldListEnd, 0, 0, 0, 0, 0, 0};
// The first water fight has no return point: its clear leads Zibex to the
// field and entrance of his next scene (act 4, entrance 1).
constexpr NextFieldRecord kFirstWaterFightToVellgrove = {0, Level::Murko0, Level::VellgroveFirst, 4, 1, 0, 0, 0};
// The machine over the sea has none either: the scene that sends Zibex and
// Torvy into it waits for its clear where they left, at Orlumbra's entrance 0.
constexpr NextFieldRecord kStingraxToOrlumbra = {0, Level::Stingrax, Level::Orlumbra, 0, 0, 0, 0, 0};
constexpr NextFieldRecord kNextFields0[] = {kBeachToVellgrove,  kLumifairToVellgrove, kRushvaneToVellgrove,
                                            kGusterynToOrlumbra, kCindrelToOrlumbra,  kAeroluneToPier,
                                            kDunmarroToOrlumbra, kFirstFlightToPier,  kSecondFlightToPier,
                                            kFirstWaterFightToVellgrove, kStingraxToOrlumbra, kForgemawToOrlumbra,
                                            kNextFieldEnd};
constexpr NextFieldRecord kNextFields2[] = {kRushvaneToVellgrove, kGusterynToOrlumbra, kAeroluneToPier,
                                            kDunmarroToOrlumbra,  kBeachToVellgrove,   kCindrelToOrlumbra,
                                            kFirstFlightToPier,   kSecondFlightToPier, kStingraxToOrlumbra,
                                            kNextFieldEnd};
// Brakklod's Rushvane sends him back to the first act, by its first entrance.
constexpr NextFieldRecord kNextFields3[] = {{0, Level::Rushvane, Level::VellgroveFirst, 0, 0, 0, 0, 0},
                                            kCindrelToOrlumbra, kAeroluneToPier, kNextFieldEnd};
constexpr NextFieldRecord kNextFields5[] = {kLumifairToVellgrove, kForgemawToOrlumbraAct3, kSteamvaultToPast,
                                            kNextFieldEnd};
constexpr NextFieldRecord kNextFields6[] = {kBeachToVellgrove, kGusterynToOrlumbra, kCindrelToOrlumbra,
                                            kForgemawToOrlumbraAct3, kSteamvaultToPier, kNextFieldEnd};
constexpr NextFieldRecord kNextFields7[] = {kBeachToVellgrove, kLumifairToVellgrove, kSteamvaultToPastAct1,
                                            kNextFieldEnd};
const NextFieldRecord* NextFieldTables[kCharacterCount] = {kNextFields0, nullptr,      kNextFields2, kNextFields3,
                                                           nullptr,      kNextFields5, kNextFields6, kNextFields7};
// The fights of a character's boss row in trial play, in the order of the
// character's story: Zibex meets the first water fight, the machine over the
// sea, the fourth and sixth forms and Coilrax; Torvy the machine over the
// sea, the fourth form and Stompax; Brakklod the second and fourth forms and
// the sixth in its act 1; Q-702 the first Q-701 fight, then Q701R. Ryn's
// and Gub's rows are one fight each and need no table.
constexpr TrialSequenceRecord kTrialSequence0[] = {{Level::Murko0, 0}, {Level::Stingrax, 0}, {Level::Murko4, 0},
                                                   {Level::Murko6, 0}, {Level::Coilrax, 0},  {kLevelListEnd, 0}};
constexpr TrialSequenceRecord kTrialSequence2[] = {
    {Level::Stingrax, 0}, {Level::Murko4, 0}, {Level::Stompax, 0}, {kLevelListEnd, 0}};
constexpr TrialSequenceRecord kTrialSequence3[] = {
    {Level::Murko2, 0}, {Level::Murko4, 0}, {Level::Murko6, 1}, {kLevelListEnd, 0}};
constexpr TrialSequenceRecord kTrialSequence6[] = {{Level::Q701, 0}, {Level::Q701R, 0}, {kLevelListEnd, 0}};
const TrialSequenceRecord* TrialSequenceTables[kCharacterCount] = {
    kTrialSequence0, nullptr, kTrialSequence2, kTrialSequence3, nullptr, nullptr, kTrialSequence6, nullptr};

int16_t LoadedLevel, LoadedAct;
Task* LevelTask;
StageSoundServices StageSoundHooks;

// ---- loading and starting a level ----

namespace {

// "<frame> unbound <slot>...": the model, motion, action and texture-list
// slots that the kinds of the level's object list and the kinds the event
// scenes make read and that nothing has filled (an empty text when every one
// is bound).
void TraceUnboundModelSlots() {
    if (!host::trace::enabled()) return;
    const int level = CurrentLevel, act = CurrentAct;
    if (level < 0 || level >= kLevelCount || act < 0 || act >= kActCount) return;
    const ObjectList* list = ObjectListTable[level * kActCount + act];
    if (list == nullptr) list = ObjectListTable[level * kActCount];
    std::vector<std::string_view> kinds;
    for (uint32_t i = 0; list != nullptr && i < list->count; ++i) {
        if (list->entries[i].name != nullptr) kinds.emplace_back(list->entries[i].name);
    }
    const auto& scene = SceneKindNames();
    kinds.insert(kinds.end(), scene.begin(), scene.end());
    host::trace::event("unbound", UnboundModelSlotText(kinds, level));
}

} // namespace

void LoadStageResources() {
    LoadedLevel = CurrentLevel;
    LoadedAct = CurrentAct;
    SetClampPreset(0);
    for (uint32_t kind : {4u, 0u, 5u, 7u, 6u, 8u}) ReleaseStageFiles(kind);
    // A mission keeps its own release over the stage's loads.
    if (GameMode != GameModeId::Mission) ReleaseStageFiles(9);
    FreeFieldMessageBuffer();

    ReleaseLevelTexlists();
    ReleaseAllTexlistSets();
    ReleaseAllTexturesSafe();
    LoadLevelSoundBanks();
    LoadStageFiles();
    LoadStageHintTable();
    LoadCharacterMotionModule(CurrentCharacter);
    LoadTexlistSet(CurrentCharacter);
    if (CurrentLevel == Level::NimbrelA || CurrentLevel == Level::NimbrelB) {
        LoadLevelTexlists(2);
    } else {
        if (ZibexSecondFormFlag) LoadTexlistSet(8);
        LoadLevelTexlists(0);
    }
    LoadCommonTexlists();
    LoadStageObjectTexlists();
    LoadTexlistGroup(ActGroupId());
    LoadLandTable(CurrentLevel, CurrentAct);

    StageRetryCount = 0;
    ClearRestartPoint();
    ResetGravityVector();
    if (CurrentLevel == Level::Lumitrack ||
        (CurrentLevel == Level::Jackorra && PlayerCharacter(0) == Character::Zibex))
        ResetRings();
    DisablePause();
    ResetStageTimer();
    StopStageTimer();
    if (GameMode == GameModeId::Trial) ResetLives();
    ResetLevelTaskPool();
    TraceUnboundModelSlots();
    pdVibMxStop(0);
}

void StartLevel() {
    if (IsFieldOrGarden(CurrentLevel)) EnterStoryScene();
    StartStageTasks();
    CountClearedMissions();
    InitMusic();
}

void StartStageTasks() {
    if (host::trace::enabled()) {
        host::trace::event("stage", std::to_string(CurrentLevel) + "-" + std::to_string(CurrentAct) + " entrance " +
                                        std::to_string(GetEntrance()));
    }
    SetFrameSkipMode(1, 1);
    ResetStageStartState();
    ResetThreadList();
    CreateCameraTask();
    CreateTask(kTaskWork, 0, StageLightsTask);
    // Two levels open on their sky: the background task goes first.
    if ((CurrentLevel == Level::Cindrel || CurrentLevel == Level::Steamvault) && CurrentAct == 0) {
        CreateLevelBgTask();
        CreateLevelTask();
        CreateLandManagerTask();
    } else {
        CreateLevelTask();
        CreateLandManagerTask();
        CreateLevelBgTask();
    }
    CreateStagePlayers();
    CreateTask(kTaskWork, 1, PlayerStageZoneCheck);
    InitStageObjectSystem();
    CreatePickupQueueDisplay();
    CreateInteractPointTask();
    ResetGroundCollisionCache();
    CreateActTaskSpawner();
    ResetCollisionQueryState();
    InitSpritePool(SpritePool, kSpritePoolSize);
    CreateStageSpriteGroups();
    ResetStageRecords();
    StageExitEventWord = 0;
    if (AttractDemoFlag != 0) {
        ShowPressStartPrompt();
    }
}

void CreateLevelTask() {
    LevelTask = nullptr;
    if (CurrentLevel < 0 || CurrentLevel >= kLevelCount) return;
    const TaskFunc f = LevelTaskTable[CurrentLevel];
    if (f == nullptr) return;
    LevelTask = CreateTask(kTaskWork, CurrentLevel == Level::PerfectMurko ? 1 : 0, f);
}

void CreateLevelBgTask() {
    if (CurrentLevel < 0 || CurrentLevel >= kLevelCount) return;
    const LevelRow* row = LevelRowFor(CurrentLevel);
    const uint32_t none[3] = {};
    const uint32_t* c = row != nullptr ? row->clearColor : none;
    SetClearColor(c[0], c[1], c[2]);
    if (LevelBgTaskTable[CurrentLevel]) CreateTask(kTaskWork, 1, LevelBgTaskTable[CurrentLevel]);
}

void CreateStagePlayers() {
    ClearPlayerSlotTables();
    const uint32_t character = CurrentCharacter;
    Task* t = CreateTask(kTaskMotionWork | kTaskWork | kTaskExtWork, 1, PlayerMainFor(character, CurrentLevel));
    if (t != nullptr) {
        t->work->objectWord = (character & 0xFF) << 8; // slot 0
        PlayerTasks[0] = t;
        PlayerTaskWorks[0] = t->work;
        PlayerMotionWorks[0] = t->motionWork;
        SetStartPosition(t->work);
    }
    if (character == Character::Zibex && GameMode != GameModeId::Mission && !ZibexSecondFormFlag) {
        CreatePartner(t);
    }
    for (int32_t slot = 0; slot < 2; ++slot) RaceSetup(character, slot, CurrentLevel);
}

void SetStartPosition(TaskWork* tw) {
    if (tw == nullptr) return;
    // A restart point of this act wins over the level's start.
    const bool restart = GetRestartPointIfSameAct() != 0;
    const int level = CurrentLevel;
    const uint32_t character = (tw->objectWord >> 8) & 0xFF;
    // The first character's second and third acts of Glacimor start where the
    // level puts him, but restart at the table's place (the trial flag of the
    // front end is not kept yet). That holds only when he walked there from
    // the act before; a stage begun in one of those acts (the stage select,
    // a continue) has nobody to keep in place and starts at the table's.
    bool levelEightEntry = false;
    Vec3 restartPosition {};
    int32_t restartYaw = 0;
    if (!restart && CurrentAct == LoadedAct && level != Level::Jackorra) {
        ResetStageTimer();
        if (character == Character::Q702) SetTimeMinSec(3, 0);
    }
    if (restart) {
        int32_t angles[3];
        GetRestartPoint(&tw->position, angles);
        tw->rotation = {angles[0], angles[1], angles[2]};
    } else if (FieldReturnPointer != nullptr) {
        tw->position = {FieldReturnPointer->x, FieldReturnPointer->y, FieldReturnPointer->z};
        tw->rotation.y = FieldReturnPointer->yaw;
        FieldReturnPointer = nullptr;
    } else if (level >= Level::VellgroveFirst && level <= Level::VellgroveLast) {
        GetVellgroveStartPosition(tw);
    } else if (level == Level::SkarnholdOut || level == Level::SkarnholdIn) {
        SetEntrancePosition(tw);
    } else if (level == Level::Orlumbra) {
        GetOrlumbraStartPosition(tw);
    } else if (level == Level::Past) {
        SetPastStartPosition(tw);
    } else {
        levelEightEntry = level == Level::Glacimor && (CurrentAct == 1 || CurrentAct == 2) &&
                          character == Character::Zibex && CurrentAct != LoadedAct;
        const StartPositionRecord* r = FindStartPosition(character, level, CurrentAct);
        restartPosition = r ? Vec3{r->x, r->y, r->z} : Vec3{0.0f, 0.0f, 0.0f};
        restartYaw = r ? r->yaw : 0;
        if (!levelEightEntry) {
            tw->position = restartPosition;
            tw->rotation.y = restartYaw;
        }
    }
    if (level != Level::Glacimor && level != Level::Jackorra) {
        SetPlayerHistory(static_cast<int32_t>(tw->objectWord & 0xFF), 0, &tw->position, nullptr);
        // Put on his start, he was not carried there: the body tests, which
        // step along the way since last pass, must not sweep him across what
        // stands between (a fight's opening puts him back on his spot past
        // the boss from where a scene left him).
        SetPlayerHistory(static_cast<int32_t>(tw->objectWord & 0xFF), 1, &tw->position, nullptr);
    }
    if (character == Character::Q702 && StageTimer.minutes == 0) SetTimeMinSec(1, 0);
    if ((tw->objectWord & 0xFF) == 0 && level >= 0 && level <= Level::LastStage) {
        if (levelEightEntry) {
            const int32_t angles[3] = {tw->rotation.x, restartYaw, tw->rotation.z};
            SetRestartPoint(&restartPosition, angles);
        } else {
            const int32_t angles[3] = {tw->rotation.x, tw->rotation.y, tw->rotation.z};
            SetRestartPoint(&tw->position, angles);
        }
    }
}

// ---- acts ----

void ChangeAct(int16_t delta) {
    StopAllSoundsForRestart();
    if (GameMode == GameModeId::Mission) FreeMissionSet();
    ReleaseTexlistGroup(ActGroupId());
    ReleaseLandTable(CurrentLevel, CurrentAct);
    KillStageHelperTask();
    // Acts run 0..7: past the last comes the first, and nothing goes below 0
    // (every per-act table is indexed by it).
    const int act = CurrentAct + delta;
    CurrentAct = static_cast<int16_t>(act >= 0 && act < kActCount ? act : 0);
    if (CurrentLevel >= Level::GardenFirst && CurrentLevel <= Level::GardenLast) {
        ClearLandTableSlot(CurrentLevel, CurrentAct);
    }
    if (CurrentLevel != Level::Orlumbra && CurrentLevel != Level::Past) {
        LoadCurrentStageLights();
    }
    LoadTexlistGroup(ActGroupId());
    LoadLandTable(CurrentLevel, CurrentAct);
    ResetStageRecords();
    StoryFrameCounter = 0;
    if (GameMode == GameModeId::Mission) {
        ReloadMissionSet();
        ResetMissionProgress();
    }
}

void ChangeActIfActive(int16_t delta) {
    if (IsGameStateActive()) ChangeAct(delta);
}

// ---- where a cleared stage leads ----

void SetNextFieldAfterStage(int32_t level, int32_t act) {
    (void)act; // the destination depends on the stage alone
    NextLevel = Level::VellgroveFirst;
    if (level == Level::Lumitrack) {
        NextAct = 5;
        SetEntrance(2);
        return;
    }
    const uint32_t character = CurrentCharacter;
    const NextFieldRecord* r = character < kCharacterCount ? NextFieldTables[character] : nullptr;
    const bool movieSeen = character < kCharacterCount && MovieSeenFlags[FoldCharacter(character)] != 0;
    while (r != nullptr && r->stageLevel != kNextFieldListEnd && r->stageLevel != level) {
        ++r;
        if (r->stageLevel != kNextFieldListEnd) PendingMovie = movieSeen ? 0 : r->movie;
    }
    if (r != nullptr && r->stageLevel == level) {
        const bool second = StageClearCounts[character][level] != 1 && r->secondLevel != 0;
        NextLevel = second ? r->secondLevel : r->nextLevel;
        NextAct = second ? r->secondAct : r->nextAct;
        SetEntrance(static_cast<int8_t>(second ? r->secondEntrance : r->entrance));
    } else {
        // A stage without a row leads to the first act of the first field.
        NextAct = 0;
        SetEntrance(0);
    }
    if (CurrentStoryState != nullptr) {
        CurrentStoryState->resumePoint = static_cast<uint16_t>(PackLevelAct(NextLevel, NextAct));
        CurrentStoryState->entrance = static_cast<uint16_t>(static_cast<int16_t>(GetEntrance()));
        RequestSave();
    }
}

void SetNextFieldForCurrentStage() { SetNextFieldAfterStage(CurrentLevel, CurrentAct); }

int32_t SetNextTrialLevel() {
    if (CurrentLevel < Level::BossFirst || CurrentLevel > Level::BossLast) {
        NextLevel = Level::VellgroveFirst;
        NextAct = 0;
        return 0;
    }
    const uint32_t character = CurrentCharacter;
    const TrialSequenceRecord* r = character < kCharacterCount ? TrialSequenceTables[character] : nullptr;
    for (; r != nullptr && r->level != kLevelListEnd; ++r) {
        if (r->level != CurrentLevel) continue;
        const TrialSequenceRecord& next = r[1];
        if (next.level == kLevelListEnd) return 0;
        NextLevel = static_cast<int16_t>(next.level);
        NextAct = static_cast<int16_t>(next.act);
        return 1;
    }
    return 0;
}

int32_t IsGameState16Or25() {
    return GameState == PlayState::Pause || GameState == PlayState::HeldDisplay ? 1 : 0;
}

int32_t IsGameStateActive() {
    return GameState == PlayState::Restart || GameState == PlayState::FadeInPlay || GameState == PlayState::Play ? 1
                                                                                                                 : 0;
}

int32_t IsMissionModeFlag() { return GameMode == GameModeId::Mission && MissionModeFlag != 0 ? 1 : 0; }

// ---- leaving a level ----

void CountStageClear(int32_t character, int32_t level) {
    if (character < 0 || character >= kCharacterCount || level < 0 || level >= kLevelCount) return;
    auto& counts = StageClearCounts;
    if (counts[character][level] < 255) ++counts[character][level];
    if (level == Level::Lumifair) {
        // Lumifair opens the cart race.
        using namespace Character;
        constexpr int kRace = Level::Lumitrack;
        if (counts[character][kRace] == 0) counts[character][kRace] = 1;
        // Zibex, Ryn and Gub all past it open it for Q-702, Torvy and Brakklod.
        if (counts[Zibex][level] && counts[Ryn][level] && counts[Gub][level]) {
            counts[Q702][kRace] = counts[Torvy][kRace] = counts[Brakklod][kRace] = 1;
        }
    } else if (level == Level::Dunmarro && counts[Character::Zibex][level] == 0 &&
               counts[Character::Torvy][level] == 1) {
        // Torvy's first clear of the sandboard run opens it for Zibex.
        counts[Character::Zibex][level] = 1;
    }
}

void LeaveStage() {
    StopStage();
    const bool cleared = GameState == PlayState::StageCleared || GameState == PlayState::FinalBossBeaten;
    const int level = CurrentLevel;
    if (cleared && ((level >= 0 && level <= Level::BossLast) ||
                    (level >= Level::Lumitrack && level <= Level::Dunmarro))) {
        CountStageClear(CurrentCharacter, level);
        LastLevelCleared = static_cast<uint16_t>(level);
        SetTrialLives();
    }
}

void StopStage() {
    StopAllSounds();
    KillAllThreads();
    DestroyTasksExceptTop();
    ResetSpritePool();
    pdVibMxStop(0);
}

void StopStageForExit() {
    StopStage();
    FreeMissionSet();
}

void ResetLevelTaskPool() {
    if (CurrentCharacter == Character::Brakklod) {
        SetupHuntTargets();
    } else if (CurrentCharacter == Character::Gub) {
        ResetGubFishing();
    }
    InitGameHeap();
    InitTaskSystem();
    CreateTask(kTaskWork, kTaskLevelTop, SetManagerTask);
}

void CleanUpStage() {
    DestroyAllTasks();
    ReleasePauseMenuTextures();
    SetTrialLives();
    ReleaseStageObjectTexlists();
    ReleaseTexlistGroup(ActGroupId());
    ReleaseLandTable(CurrentLevel, CurrentAct);
    KillStageHelperTask();
    if (CurrentLevel == Level::NimbrelA || CurrentLevel == Level::NimbrelB) {
        ReleaseLevelTexlists();
        LoadLevelTexlists(0);
    }
    EventRuntime.number = -1; // no event is current in the next stage
    pdVibMxStop(0);
}

void FinishStage() {
    LeaveStage();
    LevelChangeKind = LevelChange::None;
    SetStageClearEventFlag(CurrentLevel);
    if (GameMode == GameModeId::Trial) {
        SetNextTrialLevel();
    } else {
        SetNextFieldForCurrentStage();
    }
    GameState = PlayState::GoToNext;
}

void GoToNextFromStage() { GoToNext(false); }
void GoToNextFromField() { GoToNext(true); }

// ---- stage clear ----

void StageClear() {
    ClearPlayerInputFlag(0);
    DisablePause();
    StopStageTimer();
    if (GameMode == GameModeId::Mission) ResetMissionProgress();
    // Boss levels (15 and above) count from code 0xF00.
    const bool boss = static_cast<int>(GetLevelAct()) >= 0xF00;
    bool stopMusic = true;
    switch (CurrentCharacter) {
    case Character::Torvy:
        if (GetRaceState() == 1) {
            stopMusic = false;
            break;
        }
        StartClearPose();
        TorvyStageFinish(); // the stage clear's TorvyRaceSetup
        ShowClearHud();
        return;
    case Character::Brakklod:
        StartClearPose();
        StartCameraPathMode(GetClearCameraPath(), 3, 720);
        ShowClearHud();
        DestroyMusicTask();
        PlaySoundDelayed(boss ? 1448 : 1445);
        SetMusicDelayed(kClearMusic);
        return;
    case Character::Ryn:
        if (boss) {
            stopMusic = false;
            break;
        }
        StartClearPose();
        ShowClearHud();
        DestroyMusicTask();
        PlaySoundDelayed(1388);
        SetMusicDelayed(kClearMusic);
        return;
    case Character::Gub:
        StartClearPose();
        // The clear camera stands at (-36.0729, 5.7132, -1.5176) turned by
        // player 0's matrix and looks at the centre of its first collision
        // shape; the camera function that drives it is the character's own.
        SetCameraModeFunc(GubClearCameraFunc, 0, 3);
        ShowClearHud();
        if (!boss) {
            DestroyMusicTask();
        }
        SetMusicDelayed(kClearMusic);
        return;
    default:
        break;
    }
    CreateTask(0, 3, StageClearWaitTask);
    if (stopMusic) {
        DestroyMusicTask();
    }
}

void StageClearWaitTask(Task* t) {
    // Waits for the player (or a race companion that finished) to land.
    const TaskWork* w = PlayerTaskWorks[GetRaceCompanionTask() != nullptr && GetRaceCompanionTaskByte() == 1 ? 1 : 0];
    if (w == nullptr || (w->flags & 0x3) == 0) return;
    StartClearPose();
    switch (CurrentCharacter) {
    case Character::Zibex:
        StartCameraPathMode(GetClearCameraPath(), 3, 720);
        if (ZibexSecondFormFlag) {
            PlayVoice(2044);
        } else {
            PlaySoundDelayed(CurrentLevel > Level::LastStage ? 1498 : 1495);
        }
        break;
    case Character::Torvy:
        TorvyStageFinish();
        break;
    case Character::Q702: {
        StartCameraPathMode(GetClearCameraPath(), 3, 720);
        const int level = CurrentLevel;
        PlaySoundDelayed(level == Level::Tidemarl     ? 1427
                         : level == Level::Gusteryn   ? 1430
                         : level == Level::Cindrel    ? 1429
                         : level == Level::Steamvault ? 1428
                                                      : 1425);
        break;
    }
    case 5:
        StartCameraPathMode(GetClearCameraPath(), 3, 720);
        PlaySoundDelayed(1390);
        break;
    default:
        break;
    }
    ShowClearHud();
    SetMusicDelayed(kClearMusic);
    FreeTask(t);
}

// ---- delayed sounds ----

Task* PlaySoundDelayed(uint32_t number) { return CreateDelayedSound(number, kDelayedSoundEffect); }
Task* SetMusicDelayed(uint32_t number) { return CreateDelayedSound(number, kDelayedMusic); }

void DelayedSoundTask(Task* t) {
    DelayedSoundWork* w = t->smallWork->As<DelayedSoundWork>();
    if (w->passes > 0) --w->passes;
    if (w->passes != 0) return;
    if (w->kind == kDelayedSoundEffect) {
        PlaySound(static_cast<int32_t>(w->number), nullptr, 0, 0);
    } else {
        if (StageSoundHooks.setMusic) {
            StageSoundHooks.setMusic(w->number);
        } else {
            SetMusic(static_cast<int32_t>(w->number));
        }
    }
    FreeTask(t);
}

// ---- pause ----

void EnablePause() { PauseAllowed = 1; }
void DisablePause() { PauseAllowed = 0; }
bool IsPauseAllowed() { return PauseAllowed == 1; }
