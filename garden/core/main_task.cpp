/*
 * Runs a visit to the garden as a chain of states in one level task, MopiMainExec, from loading
 * the save through building and running a stage to saving and handing back to the game. The state
 * shared by these functions sits in Main, where a current stage that differs from next means a
 * change is pending. A change is asked for in one frame, applied from the run state by storing the
 * garden and restarting the level, and finished when AL_BuildStage makes next the current stage.
 * Creature records are not copied here: the code works on pointers into the live save image, among
 * them the one record that the player carries between stages.
 */
#include "garden/core/main_task.h"

#include <algorithm>
#include <cstring>

#include "core/draw/late_draw.h"
#include "core/flow/game_state.h"
#include "core/flow/stage.h"
#include "core/ids.h"
#include "core/game_random.h"
#include "core/input/game_input.h"
#include "core/level_state.h"
#include "core/load/files.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "garden/core/card.h"
#include "garden/core/save_file.h"
#include "garden/creature/emotions.h"
#include "garden/creature/genes.h"
#include "garden/creature/mopi_record.h"
#include "garden/creature/mopi_task.h"
#include "garden/creature/sleep.h"
#include "garden/items/eggs.h"
#include "garden/core/stages.h"
#include "garden/core/world_registry.h"
#include "garden/ui/save_dialogs.h"
#include "host/trace.h"
#include "platform/kv/chunk_direct.h"
#include "platform/kv/debug_text.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/random.h"
#include "platform/kv/texture_manager.h"
#include "platform/kv/timer.h"
#include "platform/sound/music.h"
#include "player/land/ground_cache.h"
#include "player/land/land_table.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

// Filled by MopiMainConstructor and then lent to the chunk drawer, which keeps using it until
// MopiMainEpilog takes it back.
TexList BodyTexList;

// The first index is the stage number less kStageGarden1, so stage 5 uses row 1. Callers must pass
// only stages 4 to 6. Saved items use these points too, when their own position cannot be kept.
const Vec3 GardenMopiStartPoints[3][16] = {
    {{178, 1.75f, 58.4f}, {123, 1.75f, 38}, {76, 1.75f, 36}, {103, 0, 56}, {141, 6.7f, 80}, {55, 0, -104},
     {47, 0, -58}, {-4, 0, 4.36f}, {-34, 0, 52}, {-100, 0, 100}, {-47, 0, -109}, {-100, 0, -88}, {-217, 0, -67},
     {-165, -0.5f, -6.3f}, {-219, 0, 76}, {-140, -1, 100}},
    {{102, 16.5f, 29.5f}, {205, 0, 113}, {180, 6, -22.6f}, {132, 0, 206}, {-37, 9.2f, 135}, {-145, 5.6f, 129},
     {-258, 0, 83}, {-120, 16.5f, -102}, {-83, 4.3f, -232.5f}, {71, 0, -254}, {103, 6.2f, -137}, {4, 13.5f, -115},
     {278, 0, -76}, {31, 0, 250}, {-272, 4.5f, -61}, {-195, 0, -207}},
    {{264, 15.4f, 10}, {245, 19.5f, 92}, {235, 14.4f, -24}, {133, 2.8f, 90.3f}, {80, 9.2f, -35}, {-12, 0, -18},
     {18.5f, 10.2f, 14}, {-101, 35, -74}, {-139, 33, 14}, {-213, 21, 18}, {-277, 14.4f, 178}, {-207, 2, 232},
     {-146, 20.7f, 202.5f}, {-158, 20.4f, 226.4f}, {-36, 4.6f, 141}, {6.7f, 29, 271}},
};

namespace {

// Arrival points: A for the stages that are not gardens 5 and 6, B for the
// second garden, C for the third.
constexpr GardenArrivalPoint kArrivalA[5] = {{0, 0, 120, 0xC000},
                                             {151.2f, 1.8f, 106, 0xA000},
                                             {145, 10, -100, 0x5DA3},
                                             {-2.2f, 0, -120, 0x4000},
                                             {2.38f, 0, 119, 0xC354}};
// In this table and the next, entry 0 is the default, entry 1 is for coming from another garden
// and entry 2 for coming from kStageOdekake.
constexpr GardenArrivalPoint kArrivalB[3] = {
    {-270.3f, 4.5f, -110, 0x0250}, {100, 16, -34.5f, 0xD511}, {111.3f, 0, -200, 0x9800}};
constexpr GardenArrivalPoint kArrivalC[3] = {
    {161, 15.5f, -132.6f, 0x6000}, {200.2f, 15.4f, -80.9f, 0x6000}, {247.5f, 15.5f, -47, 0x6000}};

// Outlives the level task, so it carries the visit across the level restarts that stage changes
// cause. MopiMainEpilog puts the stage numbers and exit fields back to their starting values.
struct MainState {
    int32_t current = kStageNone, previous = kStageNone, next = kStageNone;
    // Negative means leaving without naming a level; kMopiMainHandBack tests the sign.
    int32_t exitDestination = -1;
    uint8_t exitAct = 0;
    int32_t changeRequested = 0;
    int32_t constructed = 0;
    // Set when the load dialog is first due. A later restart of the level task sees it and goes
    // straight to building, because the save image is already in memory.
    int32_t visitStarted = 0;
    int32_t playerFrozen = 0;
    Task* mainTask = nullptr;
    uint32_t savedDrawControl = 0;
    MopiSaveRecord* carriedRecord = nullptr;
    // Tells a creature taken from a garden from a newly delivered egg; AL_CreateCarriedMopi picks
    // the facing by it.
    int32_t mopiWasCarried = 0;
    // Packed: entries 0 to gardenTaskCount - 1 are in use, in the order they were added, and the
    // main task puts itself first.
    Task* gardenTasks[kGardenTaskListSize] = {};
    int32_t gardenTaskCount = 0;
    MopiSaveRecord* recordSlots[kRecordSlotCount] = {};
    Task* arrivalTask = nullptr;
};
MainState Main;

// The mode byte is left alone, since the caller sets the next state itself.
void ZeroStateBytes(TaskWork* w) {
    w->subMode = 0;
    w->spareByteB = 0;
    w->spareWord = 0;
}

// Runs as the task's destructor. Without it AL_CreateArrivalPlacement would write to a task that
// is gone instead of making a new one.
void ArrivalPlacementFree(Task*) { Main.arrivalTask = nullptr; }

// Places the player on three runs, modes 0, 1 and 2, then idles at mode 3. The task stays alive so
// that setting its mode back to 0 starts the placing again. The stages are read afresh on each
// run.
void ArrivalPlacementExec(Task* task) {
    TaskWork* w = task->work;
    if (w->mode > 2) return;
    TaskWork* player = PlayerTaskWorks[0];
    if (player != nullptr) {
        const GardenArrivalPoint& p = AL_GetArrivalPoint(Main.current, Main.previous);
        player->position = {p.x, p.y, p.z};
        PutPlayerYaw(player, PlayerYaw(static_cast<int32_t>(p.heading)));
    }
    ++w->mode;
}

// These are the records of the live save image, so a change made through this pointer is part of
// the next save.
MopiSaveRecord* Records() { return AL_GetSaveBuffer()->records; }

// A lent record is the one the link manager holds; AL_CreateGardenMopi must not also place it in
// the garden.
bool IsLent(const MopiSaveRecord* r) { return r != nullptr && AL_GetLentRecord() == r; }

// The task player 1 holds, or null.
Task* PlayerHeldTask() {
    PlayerWork* pw = GetPlayerWork(0);
    return pw != nullptr ? pw->heldObject : nullptr;
}

// Empties the hand before a carried object is created, as the new one is then handed over with
// RequestPlayerAction37.
void ReleasePlayerHold() {
    ReleasePlayerHeldObject(0);
    if (PlayerWork* pw = GetPlayerWork(0)) pw->heldObject = nullptr;
}

} // namespace

// ---- entry points of the game core ----

void MopiMainProlog() {
    // The draw control word is kept here so that MopiMainEpilog can put it back when the visit
    // ends.
    SaveDrawControl();
    Main.savedDrawControl = kvDrawControl;
    AL_ClearCarriedRecord();
    Main.constructed = 0;
    Main.visitStarted = 0;
    ClearLandTableSlot(CurrentLevel, CurrentAct);
    // Registers the matching teardown, which undoes both this function and MopiMainConstructor.
    PendingStageRelease = MopiMainEpilog;
}

// The teardown in the block runs only if MopiMainConstructor ran, while the stage reset and the
// draw control are handled in either case.
void MopiMainEpilog() {
    if (Main.constructed) {
        AL_MemoryCardExit();
        AL_DestroyLinkTask();
        AL_ReleaseAllTexturePacks();
        // The chunk drawer must let go of BodyTexList here, because its texture pack has just been
        // released.
        kvSetChunkBodyTexList(nullptr);
        AL_FreeStageDll(2);
        AL_FreeStageDll(1);
        AL_RemoveGardenTask(Main.mainTask);
        Main.mainTask = nullptr;
        Main.constructed = 0;
    }
    // With all three equal no change counts as pending, so the next visit starts from a settled
    // state.
    Main.previous = Main.current = Main.next = kStageNone;
    Main.exitDestination = -1;
    Main.changeRequested = 0;
    Main.exitAct = 0;
    kvSetDrawControl(Main.savedDrawControl);
}

// Runs once per visit, from the start state, and not again when a stage change restarts the level.
void MopiMainConstructor() {
    kvSetRandomSeed(kvGetMicroseconds());
    AL_ClearTexturePackTable();
    AL_ClearStageDllTable();
    for (const char* pack : {"AL_DX_PARTS_TEX", "AL_BODY", "AL_jewel", "AL_ICON", "AL_EYE", "AL_MOUTH"}) {
        // The body pack goes into this unit's own list because the chunk drawer needs a direct
        // pointer to it; the others go into lists looked up by pack name.
        AL_LoadTexturePack(pack, std::strcmp(pack, "AL_BODY") == 0 ? &BodyTexList : AL_GardenTexList(pack), 0);
    }
    // The creatures' body surfaces draw from it.
    kvSetChunkBodyTexList(&BodyTexList);
    AL_LoadMopiPalettes();
    kvSetDebugTextSize(12);
    // Picks the first stage from the level being entered: GardenFirst + 1 gives stage 5, and a
    // level not named here gives stage 4.
    const int32_t first = CurrentLevel == Level::GardenFirst + 1 ? kStageGarden2
                          : CurrentLevel == Level::GardenFirst + 2 ? kStageGarden3
                          : CurrentLevel == Level::GardenRace ? kStageRace
                                               : kStageGarden1;
    // Only next is set. The current stage stays as it was until AL_BuildStage, and the previous
    // one is then usually kStageNone, which selects the default arrival point.
    if (Main.current != first) {
        Main.next = first;
        Main.previous = Main.current;
    }
    AL_ClearCarriedItem();
    GBAManagerCreate();
    AL_MemoryCardInit();
}

// One state is handled per call. The normal path is start, load, load wait, build, run, leave,
// save wait, hand back, idle; a restart within the visit goes from start to build.
void MopiMainExec(Task* task) {
    TaskWork* w = task->work;
    switch (w->mode) {
    case kMopiMainStart:
        if (!Main.constructed) {
            Main.constructed = 1;
            MopiMainConstructor();
        }
        DisablePause();
        AL_CreateArrivalPlacement();
        ZeroStateBytes(w);
        Main.gardenTasks[0] = task;
        Main.gardenTaskCount = 1;
        // While next still differs from current, the module in slot 1 belongs to the stage being
        // left.
        if (Main.current != Main.next) AL_FreeStageDll(1);
        if (Main.visitStarted) {
            crt_srand(kvGetMicroseconds());
            crt_rand();
            crt_rand();
            w->mode = kMopiMainBuild;
        } else {
            w->mode = kMopiMainLoad;
        }
        break;
    case kMopiMainLoad:
        DisablePause();
        AL_FreezePlayer();
        Main.visitStarted = 1;
        AL_StartLoadDialog();
        w->mode = kMopiMainLoadWait;
        break;
    case kMopiMainLoadWait:
        DisablePause();
        // The three steps below copy from or write into the save image, so they have to wait until
        // the dialog has finished with it.
        if (AL_IsLoadDialogRunning()) break;
        AL_UnfreezePlayer();
        AL_ResetVisitBlock();
        AL_LoadShopBlock();
        AL_DeliverSpecialEgg();
        SuspendLateDraw();
        w->mode = kMopiMainBuild;
        break;
    case kMopiMainBuild:
        EnablePause();
        if (AL_IsCardMounted(0)) AL_UnmountCard(0);
        Main.mainTask = task;
        AL_BuildStage();
        // Armed a second time because the current stage has only now changed; the placing begun in
        // the start state used the old pair of stages.
        AL_CreateArrivalPlacement();
        ZeroStateBytes(w);
        SuspendLateDraw();
        w->mode = kMopiMainRun;
        break;
    case kMopiMainRun:
        AL_CheckStageChangeRequest();
        break;
    case kMopiMainLeave:
        StopMusic();
        StopVoice();
        DisablePause();
        DisableControl();
        AL_HidePrompts(1);
        // Without a loaded garden file there is nothing to write back, so the save dialog is
        // skipped.
        if (AL_IsGardenFileLoaded()) {
            AL_StartSaveDialog();
            w->mode = kMopiMainSaveWait;
        } else {
            w->mode = kMopiMainHandBack;
        }
        break;
    case kMopiMainSaveWait:
        DisablePause();
        DisableControl();
        if (!AL_IsSaveDialogRunning()) w->mode = kMopiMainHandBack;
        break;
    case kMopiMainHandBack:
        if (AL_IsCardMounted(0)) AL_UnmountCard(0);
        AL_UnfreezePlayer();
        // A negative destination asks for a plain leave, any other value names the level and act
        // to enter. The idle state that follows keeps the request from being made twice.
        if (Main.exitDestination < 0) {
            SetLevelChangeKind(LevelChange::Leave);
        } else {
            SetNextLevelAndAct(static_cast<uint8_t>(Main.exitDestination), Main.exitAct);
        }
        w->mode = kMopiMainIdle;
        break;
    default:
        break;
    }
    SetGroundCacheDirty();
}

// ---- stages ----

int32_t AL_GetCurrentStage() { return Main.current; }
int32_t AL_GetPrevStage() { return Main.previous; }
int32_t AL_GetNextStage() { return Main.next; }
int32_t AL_IsChangeRequested() { return Main.changeRequested; }
int32_t AL_GetExitDestination() { return Main.exitDestination; }
int32_t AL_IsGardenConstructed() { return Main.constructed; }
Task* AL_GetMainTask() { return Main.mainTask; }

// Only records the wish; the run state applies it through AL_CheckStageChangeRequest. Asking for
// the current stage leaves the stage numbers alone but still restarts the level.
void AL_ChangeStage(int32_t stage) {
    if (Main.current != Main.next) return; // a change is pending
    if (stage != Main.current) {
        Main.previous = Main.current;
        Main.next = stage;
    }
    Main.changeRequested = 1;
}

// Does nothing while a change is pending. The garden is stored while the current stage is still
// the one being left, because AL_StoreGardenState decides by that number what to save. Setting the
// mode directly skips the run state, so an open change request is not applied.
void AL_ExitGarden(int32_t level, int32_t act) {
    if (Main.current != Main.next) return;
    if (Main.current != kStageLeave) Main.previous = Main.current;
    Main.next = kStageLeave;
    Main.exitDestination = level;
    Main.exitAct = static_cast<uint8_t>(act);
    host::trace::event("garden", "leave for level " + std::to_string(level) + " act " + std::to_string(act));
    AL_StoreGardenState();
    if (Main.mainTask != nullptr && Main.mainTask->work != nullptr) Main.mainTask->work->mode = kMopiMainLeave;
}

void AL_LeaveGarden() { AL_ExitGarden(-1, 0); }

// Leaving a garden proper, what the player holds decides what is carried, and an empty hand
// carries nothing. The race, entrance and black market stages pass on a record already carried;
// the remaining stages drop it.
void AL_ApplyStageChange(int32_t stage) {
    StopVoice();
    if (IsGardenProper(Main.current)) {
        Main.carriedRecord = nullptr;
        AL_ClearCarriedItem();
        if (Task* held = PlayerHeldTask()) {
            const int32_t kind = AL_GetWorldKind(held);
            if (kind == kWorldKindCreature) {
                AL_CarryMopiRecord(held);
            } else if (kind == kWorldKindEgg) {
                AL_CarryEggRecord(held);
            } else {
                // An item is remembered by its world kind and its entry in the save image;
                // AL_CreateCarriedItem makes it again from these.
                AL_SetCarriedItem(kind, AL_GetEntryPointer8(held));
            }
        }
    } else if (Main.current != kStageRace && Main.current != kStageEntrance && Main.current != kStageBlackmarket) {
        Main.carriedRecord = nullptr;
    }
    // Must run before AL_BuildStage changes the current stage, or the objects would be saved under
    // the wrong garden.
    AL_StoreGardenState();
    if (Main.current != stage) {
        Main.previous = Main.current;
        Main.next = stage;
    }
    host::trace::event("garden", "stage change " + std::to_string(Main.current) + " -> " + std::to_string(stage));
    RequestLevelChangeKind4();
    if (Main.playerFrozen) {
        RestorePlayerTaskFunctions(0);
        Main.playerFrozen = 0;
    }
}

// Applies at once, without a request. The stage being left becomes the previous one, so a later
// second call leads back to it.
void AL_ReturnToPrevStage() { AL_ApplyStageChange(Main.previous); }

void AL_CheckStageChangeRequest() {
    if (!Main.changeRequested) return;
    // Cleared before the change is applied, so one request restarts the level once.
    Main.changeRequested = 0;
    AL_ApplyStageChange(Main.next);
}

void AL_BuildStage() {
    // The pending change ends here. Everything below, the stage's own prolog included, sees the
    // new stage number.
    Main.current = Main.next;
    StopMusic();
    StopVoice();
    AL_BuildAreaCellLists();
    AL_RunStageProlog(Main.current);
}

// ---- creature records ----

int32_t AL_CountMopiInStage(int32_t garden) {
    int32_t n = 0;
    for (int i = 0; i < kMopiRecordCount; ++i) {
        const MopiSaveRecord& r = Records()[i];
        // Type 0 marks a free record. Eggs are type 1 and count towards the garden as hatched
        // creatures do.
        if (r.type != 0 && r.garden == garden) ++n;
    }
    return n;
}

int32_t AL_CountMopiInCurrentStage() { return AL_CountMopiInStage(Main.current); }

int32_t AL_CountUsedMopiRecords() {
    int32_t n = 0;
    for (int i = 0; i < kMopiRecordCount; ++i) n += Records()[i].type != 0;
    return n;
}

// Hands out the first free record, wiped, or null when all are taken. Its type is still 0, so the
// caller must set it, or the next call returns the same record.
MopiSaveRecord* AL_AllocMopiSaveRecord() {
    for (int i = 0; i < kMopiRecordCount; ++i) {
        MopiSaveRecord& r = Records()[i];
        if (r.type != 0) continue;
        r = MopiSaveRecord{};
        return &r;
    }
    return nullptr;
}

// Gives nothing while a record is already carried. The gene is made first and its creation code
// then replaced by the one asked for.
MopiSaveRecord* AL_NewCarriedEgg(int32_t code) {
    if (Main.carriedRecord != nullptr) return nullptr;
    MopiSaveRecord* r = AL_AllocMopiSaveRecord();
    if (r != nullptr) {
        AL_CreateGene(&r->gene);
        r->gene.creationCode = static_cast<uint8_t>(code);
        r->type = 1;
    }
    Main.carriedRecord = r;
    return r;
}

MopiSaveRecord* AL_GetCarriedRecord() { return Main.carriedRecord; }

namespace {

// The garden file's record a creature or egg task works on; null for a
// record of the task's own (a copy dies with the task, so it cannot be
// carried into the next stage).
MopiSaveRecord* SavedRecordOf(const MopiRecord* record) {
    // Compares addresses, not contents, so a copy with equal values is not taken for the saved
    // record.
    for (int i = 0; i < kMopiRecordCount; ++i) {
        if (static_cast<const MopiRecord*>(&Records()[i]) == record) return &Records()[i];
    }
    return nullptr;
}

} // namespace

void AL_CarryMopiRecord(Task* creature) {
    const MopiWork* w = creature != nullptr ? AL_GetMopiWork(creature) : nullptr;
    Main.carriedRecord = w != nullptr && w->recordOwned == 0 ? SavedRecordOf(w->record) : nullptr;
    if (Main.carriedRecord != nullptr) Main.mopiWasCarried = 1;
}

void AL_CarryEggRecord(Task* egg) {
    const GardenEggWork* w = egg != nullptr ? AL_GetEggWork(egg) : nullptr;
    Main.carriedRecord = w != nullptr && w->recordOwned == 0 ? SavedRecordOf(w->record) : nullptr;
}
void AL_ClearCarriedRecord() {
    Main.carriedRecord = nullptr;
    Main.mopiWasCarried = 0;
}

void AL_DeliverSpecialEgg() {
    struct Delivery {
        int32_t carryKind, flag, code;
    };
    // Each row is a carry kind, the event flag that marks it as delivered, and the egg's creation
    // code. Carry kind 10, for example, uses flag 80 and gives code 55.
    static constexpr Delivery kDeliveries[] = {{5, 79, 54}, {10, 80, 55}, {11, 81, 13}};
    const int32_t kind = GetPlayerCarryKind(0);
    for (const Delivery& d : kDeliveries) {
        if (d.carryKind != kind) continue;
        if (GetEventFlag(d.flag) != 0) return;
        SetPlayerCarryKind(0, 0);
        // The flag is raised only when the egg got a record, so a failed attempt is not marked as
        // a delivery.
        if (AL_NewCarriedEgg(d.code) != nullptr) SetEventFlag(d.flag);
        return;
    }
}

GardenMoveOut AL_ChooseMoveOut(int32_t garden) {
    GardenMoveOut out{-1, -1};
    const MopiSaveRecord* carried = Main.carriedRecord;
    // A garden counts as full at 8 records. Nobody moves when nothing is carried, when the carried
    // one already belongs here, or when there is room. The garden must be 4 to 6, as it indexes
    // the table below.
    if (carried == nullptr || carried->garden == garden || AL_CountMopiInStage(garden) < 8) return out;
    static constexpr int32_t kOthers[3][2] = {{5, 6}, {6, 4}, {4, 5}};
    const int32_t* others = kOthers[garden - kStageGarden1];
    // The factor keeps the result within 0 to 7, even for a random value of 1.
    out.index = static_cast<int32_t>(Random01() * 7.9999f);
    if (AL_CountMopiInStage(others[0]) < 8) out.target = others[0];
    if (AL_CountMopiInStage(others[1]) < 8) {
        // With room in both other gardens this is an even draw; with room in only one, that one is
        // taken.
        if (out.target < 0 || Random01() < 0.5f) out.target = others[1];
    }
    // Both others are full, so the one moving out takes the place the carried one leaves in its
    // old garden.
    if (out.target < 0) out.target = carried->garden;
    return out;
}

// Must run before AL_CreateCarriedMopi, which clears the carried pointer that this loop uses to
// leave that record out.
void AL_CreateGardenMopi() {
    const int32_t g = Main.current;
    if (!IsGardenProper(g)) return;
    const GardenMoveOut move = AL_ChooseMoveOut(g);
    int32_t n = 0;
    for (int i = 0; i < kMopiRecordCount; ++i) {
        MopiSaveRecord& r = Records()[i];
        if (r.garden != g || &r == Main.carriedRecord || IsLent(&r)) continue;
        const auto index = static_cast<int32_t>(Random01() * 15.9f);
        if (move.index >= 0 && n == move.index) {
            // Only the record's garden changes. The creature is not made here and appears when its
            // new garden is built.
            r.garden = static_cast<uint8_t>(move.target);
            ++n;
            continue;
        }
        ++n;
        if (r.type == 0) continue;
        // A hatched creature is placed only when its away byte is 255, which is -1 in a signed
        // byte; eggs skip this test.
        if (r.type >= 2 && static_cast<uint8_t>(r.away) != 255) continue;
        const Vec3& start = GardenMopiStartPoints[g - kStageGarden1][index];
        // The factors of 360 cancel out, leaving a heading from 0 to 65536 for a full turn: a
        // random value of 0.25 gives 16384.
        const auto heading = static_cast<int32_t>(Random01() * 360.0f * 65536.0f * (1.0f / 360.0f));
        Task* creature = CreateMopi(&r, 0, nullptr, &start, heading);
        // One that was still sleeping when the garden was left naps on.
        if (r.type >= 2 && creature != nullptr && AL_GetEmotion(creature, kNeedSleepDepth) > 0)
            AL_SetBehavior(creature, AL_BehaviorStateMachine17);
    }
}

void AL_CreateCarriedMopi() {
    Task* player = GetPlayerTask(0);
    // A quarter turn less the player's yaw. It serves both to offset the new creature 3 units from
    // the player and to set its facing.
    const int32_t h = 16384 - (player != nullptr && player->work != nullptr ? player->work->rotation.y : 0);
    ReleasePlayerHold();
    if (Main.carriedRecord == nullptr) return;
    Vec3 at = player != nullptr && player->work != nullptr ? player->work->position : Vec3{0, 0, 0};
    at.x += 3.0f * kvSin(h);
    at.z += 3.0f * kvCos(h);
    Task* creature = CreateMopi(Main.carriedRecord, 0, nullptr, &at, 0);
    // Forgotten even when creation failed; the record itself stays in the save image.
    Main.carriedRecord = nullptr;
    if (creature == nullptr) return;
    creature->work->rotation.y = Main.mopiWasCarried ? h : h + 32768;
    RequestPlayerAction37(0, creature);
}

// ---- the player ----

void AL_FreezePlayer() {
    // Refused while a change is pending, except before the first stage is built: then next is
    // already set, but the load dialog still needs the player held.
    if (Main.playerFrozen || !(Main.current == Main.next || Main.current == kStageNone)) return;
    SavePlayerTaskFunctions(0);
    Main.playerFrozen = 1;
}

// Acts only after a freeze, so task functions that were not saved are never restored.
void AL_UnfreezePlayer() {
    if (!Main.playerFrozen) return;
    RestorePlayerTaskFunctions(0);
    Main.playerFrozen = 0;
}

int32_t AL_IsPlayerFrozen() { return Main.playerFrozen; }

// Stages other than gardens 5 and 6 share the first table, chosen by the previous stage. Going
// from stage 4 to 5 gives kArrivalB[1], at 100, 16, -34.5.
const GardenArrivalPoint& AL_GetArrivalPoint(int32_t current, int32_t previous) {
    if (current == kStageGarden2) {
        if (previous == kStageGarden1 || previous == kStageGarden3) return kArrivalB[1];
        if (previous == kStageOdekake) return kArrivalB[2];
        return kArrivalB[0];
    }
    if (current == kStageGarden3) {
        if (previous == kStageGarden1 || previous == kStageGarden2) return kArrivalC[1];
        if (previous == kStageOdekake) return kArrivalC[2];
        return kArrivalC[0];
    }
    switch (previous) {
    case kStageGarden2:
    case kStageGarden3:
        return kArrivalA[1];
    case kStageOdekake:
        return kArrivalA[2];
    case kStageEntrance:
        return kArrivalA[3];
    case kStageBlackmarket:
        return kArrivalA[4];
    default:
        return kArrivalA[0];
    }
}

void AL_CreateArrivalPlacement() {
    if (Main.arrivalTask == nullptr) {
        Main.arrivalTask = CreateTask(kTaskWork, 2, ArrivalPlacementExec);
        if (Main.arrivalTask != nullptr) Main.arrivalTask->destructor = ArrivalPlacementFree;
    } else {
        // The task already exists, so its count is simply started again.
        Main.arrivalTask->work->mode = 0;
    }
}

// ---- garden task list and record slots ----

void AL_AddGardenTask(Task* task) {
    // A null task, or one that comes when all 16 places are taken, is dropped without notice.
    if (task == nullptr || Main.gardenTaskCount >= kGardenTaskListSize) return;
    Main.gardenTasks[Main.gardenTaskCount++] = task;
}

void AL_RemoveGardenTask(Task* task) {
    Task** end = Main.gardenTasks + Main.gardenTaskCount;
    Task** it = std::find(Main.gardenTasks, end, task);
    if (task == nullptr || it == end) return;
    // The later entries move down one place, which keeps the list packed and in order.
    std::copy(it + 1, end, it);
    Main.gardenTasks[--Main.gardenTaskCount] = nullptr;
}

int32_t AL_GetGardenTaskCount() { return Main.gardenTaskCount; }
Task* AL_GetGardenTask(int32_t i) { return i >= 0 && i < Main.gardenTaskCount ? Main.gardenTasks[i] : nullptr; }

// The slots hold pointers and not copies. An index out of range is ignored here and reads back as
// null.
void AL_SetRecordSlot(int32_t i, MopiSaveRecord* record) {
    if (i >= 0 && i < kRecordSlotCount) Main.recordSlots[i] = record;
}
MopiSaveRecord* AL_GetRecordSlot(int32_t i) { return i >= 0 && i < kRecordSlotCount ? Main.recordSlots[i] : nullptr; }
void AL_ClearRecordSlots() { std::fill(std::begin(Main.recordSlots), std::end(Main.recordSlots), nullptr); }
