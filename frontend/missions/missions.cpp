/*
 * Runs missions from a touched objective to the end of the clear sequence, and draws the banners
 * and the card screen of the 60 missions. Objects report touches and collected items; these select
 * the current mission, advance its counters and, once enough are reached, call MissionGoalReached.
 * That creates a task which marks the mission cleared, saves, shows banner and message, then gives
 * control back and resets the counters. These steps share Missions and the flag byte each mission
 * has in MissionBytes. The card viewer is a separate state machine, stepped by MissionCardStep,
 * that reads the same bytes.
 */
#include "frontend/missions/missions.h"

#include <cstring>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/sprites.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/flow/save/save_file.h"
#include "core/flow/stage.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/load/texture_packs.h"
#include "core/message/fonts.h"
#include "core/task.h"
#include "frontend/hud/counters.h"
#include "frontend/missions/mission_display.h"
#include "frontend/missions/mission_texts.h"
#include "frontend/progress/emblems.h"
#include "platform/kv/primitives.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

// Holds the cleared, running and revealed bits of each mission. The spawner compares bit 0 with a
// placement's state, so a change here decides which objects may exist.
uint8_t MissionBytes[60];
// 1 from the moment a goal is reached until the clear sequence ends or its task is destroyed.
uint8_t MissionModeFlag;
MissionState Missions = {kNoMission, 0, 0, 0, 0, MissionBytes, 0, 0, 0};

namespace {

constexpr int32_t kClearFlagFrame = 20;
constexpr int32_t kClearSequenceFrame = 30;
constexpr int32_t kClearTextHold = 160;
constexpr int32_t kStartJingle = 110;
constexpr int32_t kClearJingle = 111;
constexpr int32_t kCardProjection = 12743;
constexpr int32_t kCardTextX = 58;
constexpr int32_t kCardTextY = 362;
constexpr uint32_t kCancelBit = 0x02;
constexpr uint32_t kUpBit = 0x10, kDownBit = 0x20, kLeftBit = 0x40, kRightBit = 0x80;
constexpr uint8_t kPlayerOnGround = 0x01;

// Clear task work: mode, frame counter, the mission and whether it was cleared before.
namespace ClearMode {
// Count must stay 0: MissionGoalReached sets no mode on the task it creates, so the sequence
// starts there. Unlock is entered only when a first clear brings up an unlock message.
enum : int8_t { Count = 0, Start = 1, Text = 2, Unlock = 3 };
}

uint8_t& Flag(int32_t mission) { return Missions.flags[mission]; }

const MissionParamEntry* ParamsOf(Task* task) {
    const MissionSetRecord* m = GetMissionSetRecord(task);
    return m != nullptr ? m->params : nullptr;
}

void ResetCounters() {
    Missions.orderedTouches = 0;
    Missions.touchCounter = 0;
    Missions.itemCounter = 0;
}

// An objective of another mission takes over: the old one's objects go and
// are placed anew, since it stays started; its time limit ends.
void SwitchMission(int32_t mission, uint8_t* counter) {
    // Further objectives of the running mission leave here, so their counter goes on. On a change
    // only the counter handed in restarts; ResetCounters is what clears all three.
    if (Missions.currentMission == mission) return;
    ClearMissionTimer();
    if (Missions.currentMission != kNoMission) KillMissionObjects(Missions.currentMission, 1);
    *counter = 0;
    Missions.currentMission = static_cast<uint8_t>(mission);
}

bool ActionStage() { return GetLevelKind() == kLevelKindStage; }

// Called again in every pass of the text mode, so a player who is in the air when the mission
// clears is held as soon as he lands. Gub is held without the ground test.
void HoldPlayer() {
    TaskWork* p0 = PlayerTaskWorks[0];
    if ((p0 != nullptr && (p0->flags & kPlayerOnGround)) || CurrentCharacter == Character::Gub) DisableControl();
}

// Undoes what the clear task's Start and Text modes stopped: stage timer, control and pause. With
// no current mission left, the next objective goes through SwitchMission as a new one. The task
// itself goes when its exec next runs, and its destructor MissionClearEnd follows.
void EndClear(Task* task) {
    if (ActionStage()) StartStageTimer();
    EnableControl();
    KillMissionObjects(task->work->spareByteA, 1);
    Missions.currentMission = kNoMission;
    ResetCounters();
    ClearPlayerLook(0);
    MissionModeFlag = 0;
    EnablePause();
    task->exec = DestroyTask;
}

// ---- banner sprites ----

constexpr int16_t kBannerAttr = 32;
constexpr SpriteFrame Frame(int16_t w, int16_t h, int16_t ox, int16_t oy, int16_t texture) {
    return {w, h, ox, oy, 0, 0, 256, 256, texture, kBannerAttr};
}
// "mis_p": p_start_00, p_start_01, p_mission, p_clear_00, p_clear_01, n_9 ... n_0.
const SpriteFrame BannerFrames[15] = {
    Frame(256, 128, 124, 48, 2), Frame(128, 64, 0, 28, 0), Frame(64, 64, 0, 28, 1), Frame(128, 64, 0, 28, 3),
    Frame(64, 64, 0, 28, 4),     Frame(32, 64, 16, 24, 14), Frame(32, 64, 16, 24, 13), Frame(32, 64, 16, 24, 12),
    Frame(32, 64, 16, 24, 11),   Frame(32, 64, 16, 24, 10), Frame(32, 64, 16, 24, 9),  Frame(32, 64, 16, 24, 8),
    Frame(32, 64, 16, 24, 7),    Frame(32, 64, 16, 24, 6),  Frame(32, 64, 16, 24, 5),
};
constexpr int32_t kBannerMission = 0;
// Indexed by the banner's form. Each word is two neighbouring frames, 1 and 2 for start, 3 and 4
// for clear.
constexpr int32_t kBannerWordFirst[2] = {1, 3};
// The frames run from digit 0 up while the pack stores the digits from 9 down: digit 7 is frame 5
// + 7 = 12, which uses texture 7, "n_7".
constexpr int32_t kBannerDigit0 = 5;
const SpriteFrame TimeOverFrame = {512, 128, 256, 64, 0, 0, 256, 256, 0, kBannerAttr};
constexpr float kBannerDepth = -1.0f;
constexpr uint32_t kBannerSpriteAttr = 0x22;

TexList BannerTexlist;
TexList TimeOverTexlist;
TexList CardTexlist;

void DrawMissionBannerSprite(TexList* list, const SpriteFrame* frames, int32_t frame, float dx, float dy, float scale,
                             float alpha) {
    // Nothing is drawn while logic passes remain, so a displayed frame that runs several passes
    // gets the sprite once, from the last of them. A texture list that is not loaded is skipped
    // too.
    if (LogicPassesLeft != 0 || IsTexlistNotLoaded(list)) return;
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    SetMaterial(alpha, 1.0f, 1.0f, 1.0f);
    Sprite s = {{320.0f * ScreenScaleX + dx, 240.0f * ScreenScaleY + dy, 0.0f}, scale, scale, 0, list, frames};
    LateDrawScreenSprite(&s, frame, kBannerDepth, kBannerSpriteAttr, kLateLightSet0);
    ResetMaterial();
}

// The banner's work: mode, alpha, offset, hold, number and form.
struct BannerWork {
    // The block is allocated zeroed, and the banner's modes rely on that: alpha serves the two
    // fade-ins, offset the slide and fade the way out, each counting up from 0.
    float alpha, offset, fade;
    int32_t hold;
};
BannerWork& Banner(Task* t) { return *static_cast<BannerWork*>(t->work->workPtrA); }

void DrawBanner(Task* t) {
    const TaskWork* tw = t->work;
    const BannerWork& b = Banner(t);
    const int32_t number = tw->spareByteA;
    const int32_t mode = tw->mode;
    // Mode 0 is still loading the textures and mode 5 is waiting to be destroyed, so neither has
    // anything to show.
    if (mode < 1 || mode > 4) return;
    // Pieces: MISSION, the number, the word; x relative to the centre.
    const float grow = 1.0f + b.fade, alpha = mode == 4 ? 1.0f - b.fade : 1.0f;
    auto put = [&](int32_t frame, float x, float scale, float a) {
        DrawMissionBannerSprite(&BannerTexlist, BannerFrames, frame, x * grow, 0.0f, scale * grow, a);
    };
    // The mission piece and the number slide left by the same amount as the word slides right, so
    // the row opens from the middle.
    const float shift = mode >= 3 ? -b.offset : 0.0f;
    put(kBannerMission, shift, mode == 1 ? b.alpha : 1.0f, mode == 1 ? b.alpha : alpha);
    if (mode < 2) return;
    const float digitAlpha = mode == 2 ? b.alpha : alpha;
    // Mission 37 draws frames 8 and 12 at 64 and 88; a single digit sits halfway between, at 76.
    if (number >= 10) {
        put(kBannerDigit0 + number / 10, 64.0f + shift, 1.0f, digitAlpha);
        put(kBannerDigit0 + number % 10, 88.0f + shift, 1.0f, digitAlpha);
    } else {
        put(kBannerDigit0 + number, 76.0f + shift, 1.0f, digitAlpha);
    }
    if (mode < 3) return;
    const int32_t word = kBannerWordFirst[tw->spareByteB & 1];
    put(word, b.offset - 24.0f, 1.0f, alpha);
    // The second piece starts 128 to the right of the first, the width of that first piece, so the
    // two join into one word.
    put(word + 1, b.offset + 104.0f, 1.0f, alpha);
}

// Runs as the task's destructor, so textures and work block are released however the banner ends,
// also when it is destroyed half way.
void MissionBannerEnd(Task* t) {
    ReleaseTexlistSafe(&BannerTexlist);
    FreeMemory(t->work->workPtrA);
    t->work->workPtrA = nullptr;
}

void TimeOverEnd(Task*) { ReleaseTexlistSafe(&TimeOverTexlist); }

// Grows in from twice its size, holds, fades out.
void DrawTimeOver(Task* t) {
    const TaskWork* tw = t->work;
    if (tw->mode == 0 || tw->mode == 4) return;
    // The scale is tied to the fade-in: at alpha 0.25 the sprite is 1.75 times its size, and at 1
    // it has reached it. The fade-out keeps the normal size.
    const float scale = tw->mode == 1 ? 2.0f - tw->workFloatA : 1.0f;
    DrawMissionBannerSprite(&TimeOverTexlist, &TimeOverFrame, 0, 0.0f, 0.0f, scale, tw->workFloatA);
}

// ---- card viewer ----

// Character mark per mission: 0 Zibex, 1 Torvy, 2 Brakklod, 3 Ryn, 4 Gub, 5 Q-702.
const uint8_t MissionCardCharacter[60] = {
    0, 0, 0, 1, 2, 3, 5, 4, 0, 1, 0, 2, 0, 4, 0, 1, 0, 3, 3, 0, 5, 4, 0, 1, 2, 2, 0, 0, 4, 0,
    1, 2, 0, 0, 4, 0, 1, 2, 5, 0, 0, 5, 3, 4, 0, 0, 1, 2, 0, 3, 5, 4, 0, 1, 0, 2, 0, 0, 2, 4,
};
constexpr uint32_t kCardMarkTexture = 0;
// Positions in the card pack: 1 to 8 are the background pieces, 9 to 18 the digits 0 to 9, 19 the
// cursor, and from 20 on the character marks.
constexpr uint32_t kCardStatusTexture = 1;
constexpr uint32_t kCardDigitTexture = 9;
constexpr uint32_t kCardCursorTexture = 19;
constexpr uint32_t kCardCharacterTexture = 20;
constexpr float kCardDepth = -1.0f;

// A mission not yet revealed shows the shared not-found text, so its briefing stays hidden.
int32_t CardText(int32_t mission) { return (Flag(mission) & kMissionRevealed) ? mission : kMissionNotFoundText; }

void CloseCardViewer() {
    kvSetPerspective(Missions.savedProjection);
    CloseMissionText();
    ReleaseTexlistSafe(&CardTexlist);
    Missions.cardState = MissionCardState::Closed;
}

uint32_t PadPressed() { return GamePortPointers[0] != nullptr ? GamePortPointers[0]->pressed : 0; }

} // namespace

// ---- state ----

int32_t CountClearedMissions() {
    Missions.flags = MissionBytes;
    int32_t n = 0;
    for (uint8_t f : MissionBytes) n += (f & kMissionClearedBit) != 0;
    Missions.clearedCount = static_cast<uint8_t>(n);
    return n;
}

void MissionFrameUpdate() {
    SpawnMissionObjects();
    MissionTimerStep();
    DrawMissionCount();
    MissionTextStep();
}

// Touches only the running attempt; the flag bytes and the placed objects stay as they are.
void ResetMissionProgress() {
    ResetCounters();
    ClearMissionTimer();
    Missions.currentMission = kNoMission;
    CloseMissionText();
}

void ClearMissionFlagTable() { std::memset(MissionBytes, 0, sizeof MissionBytes); }

void KillMissionObjects(int32_t mission, int32_t kill) {
    for (int i = 0; i < MissionSetRecordCount; ++i) {
        MissionSetRecord& m = MissionSetRecords[i];
        if (m.params == nullptr || m.params->mission != mission) continue;
        // The task is not destroyed on the spot but at its next turn, so an object may cause the
        // kill from within its own code.
        if (kill != 0 && m.status.task != nullptr && IsTaskLive(m.status.task)) m.status.task->exec = DestroyTask;
        // Done even when kill is 0: placements that wait for one of these records through a link
        // are then held back again.
        m.status.flags &= static_cast<uint16_t>(~(kMissionRecordKilledA | kMissionRecordLinkState));
    }
}

// ---- objectives ----

void MissionObjectTouched(Task* task) {
    const MissionParamEntry* p = ParamsOf(task);
    if (p == nullptr) return;
    const int32_t mission = p->mission;
    // Has to run before the counting below, as it zeroes the touch counter when the objective
    // belongs to another mission.
    SwitchMission(mission, &Missions.touchCounter);
    switch (p->argument[0]) {
    case MissionObjective::Immediate: MissionGoalReached(task); break;
    case MissionObjective::Count:
        ShowMissionCount(mission, ++Missions.touchCounter);
        // Tested for equality, so only the touch that reaches the number clears the mission; with
        // argument[1] at 3 that is the third, and a fourth does not start a second clear.
        if (Missions.touchCounter == p->argument[1]) MissionGoalReached(task);
        break;
    case MissionObjective::Ordered:
        // argument[1] is the object's place in the order, from 0. A wrong touch only resets: after
        // 0 and 1, touching 0 again sets the count back to 0 without counting that touch, so 0
        // must be touched once more. The object with argument[2] set ends the row.
        if (Missions.orderedTouches != p->argument[1]) {
            Missions.orderedTouches = 0;
            break;
        }
        ShowMissionCount(mission, ++Missions.orderedTouches);
        if (p->argument[2] != 0) MissionGoalReached(task);
        break;
    default: break;
    }
}

void MissionItemCollected(Task* task) {
    MissionSetRecord* m = GetMissionSetRecord(task);
    if (m == nullptr) return;
    const MissionParamEntry& p = *m->params;
    // Items whose first argument is 0 belong to no count; they skip this block and are just
    // removed, or set to come back.
    if (p.argument[0] != 0) {
        SwitchMission(p.mission, &Missions.itemCounter);
        if (++Missions.itemCounter >= p.argument[1]) {
            // Must come before the status is cleared below, because MissionGoalReached finds the
            // mission through task->status.
            MissionGoalReached(task);
            // The last item is taken for good: left alive, its object
            // would be collected (and clear the mission) again next pass.
            task->exec = DestroyTask;
            task->status = nullptr;
            m->status.task = nullptr;
            return;
        }
    }
    task->exec = DestroyTask;
    task->status = nullptr;
    m->status.task = nullptr;
    if (p.reappearDelay != 0) {
        m->status.userByte = p.reappearDelay;
        // Leaves only the loaded bit, so the spawner may place the item again in its next pass.
        // The new object is held back by userByte, which IsMissionObjectReady counts down.
        m->status.flags = kSetStatusLoaded;
    }
}

void MissionGoalReached(Task* task) {
    const MissionParamEntry* p = ParamsOf(task);
    if (p == nullptr) return;
    Task* t = CreateTask(kTaskWork | kTaskExtWork, 2, MissionClearTask);
    if (t == nullptr) return;
    t->destructor = MissionClearEnd;
    // Stops a running limit at the goal, so time cannot run out during the clear sequence. A timer
    // in any other state is left alone.
    if (MissionTime.state == MissionTimerState::Counting) MissionTime.state = MissionTimerState::Frozen;
    t->work->spareByteA = p->mission;
    // Noted now because the task sets the cleared bit itself at frame 20; read later, every clear
    // would look like a repeat.
    t->work->spareByteB = (Flag(p->mission) & kMissionClearedBit) ? 1 : 0;
    Missions.currentMission = p->mission;
    MissionModeFlag = 1;
}

// ---- clear sequence ----

void MissionClearTask(Task* task) {
    TaskWork* tw = task->work;
    const int32_t mission = tw->spareByteA;
    switch (tw->mode) {
    case ClearMode::Count:
        ++tw->spareWord;
        // Equality makes the flag change and the save happen once, although the counter runs on to
        // 31 before the next mode.
        if (tw->spareWord == kClearFlagFrame) {
            Flag(mission) = static_cast<uint8_t>((Flag(mission) & ~kMissionRunning) | kMissionClearedBit);
            WriteSaveFile();
        }
        if (tw->spareWord > kClearSequenceFrame) tw->mode = ClearMode::Start;
        break;
    case ClearMode::Start:
        DisablePause();
        if (ActionStage()) StopStageTimer();
        // Missions count from 0 inside the code and from 1 on screen.
        CreateMissionBanner(mission + 1, MissionBannerForm::Clear);
        HoldPlayer();
        OpenMissionMessage(kMissionClearText, kClearTextHold);
        tw->mode = ClearMode::Text;
        break;
    case ClearMode::Text:
        DisablePause();
        HoldPlayer();
        if (GetMissionTextState() != MissionTextState::Gone) break;
        ClearMissionTimer();
        // A repeated clear neither raises the count nor asks for an unlock. The count goes up
        // before the threshold is checked, so this clear is included.
        if (tw->spareByteB == 0) {
            ++Missions.clearedCount;
            if (CheckMissionUnlockThreshold() && StartUnlockMessage()) {
                tw->mode = ClearMode::Unlock;
                break;
            }
        }
        EndClear(task);
        break;
    case ClearMode::Unlock:
        if (IsUnlockMessageActive() == 0) EndClear(task);
        break;
    default: break;
    }
}

// Also covers a clear task that is destroyed before EndClear, which would otherwise leave its
// message open and the mode flag set.
void MissionClearEnd(Task*) {
    CloseMissionText();
    MissionModeFlag = 0;
}

// ---- banners ----

Task* CreateMissionBanner(int32_t number, int32_t form) {
    Task* t = CreateTask(kTaskWork, 2, MissionBannerTask);
    if (t == nullptr) return nullptr;
    auto* b = static_cast<BannerWork*>(AllocMemoryZero(1, sizeof(BannerWork)));
    if (b == nullptr) {
        // The destructor is not set yet, so destroying the task here does not run
        // MissionBannerEnd, which would go on to release a block that was never allocated.
        DestroyTask(t);
        return nullptr;
    }
    t->work->workPtrA = b;
    t->work->spareByteA = static_cast<uint8_t>(number);
    t->work->spareByteB = static_cast<uint8_t>(form);
    t->destructor = MissionBannerEnd;
    t->display = DrawBanner;
    return t;
}

// Fades in the mission piece, then the number, slides the row apart, holds it and fades it out.
// Each fade-in takes about 20 passes at 0.05, the slide about 40 at 1.6, the hold 100 or 120, and
// the fade-out 13 at 0.08.
void MissionBannerTask(Task* t) {
    TaskWork* tw = t->work;
    BannerWork& b = Banner(t);
    const bool clear = tw->spareByteB == MissionBannerForm::Clear;
    switch (tw->mode) {
    case 0:
        LoadPvm("mis_p", &BannerTexlist);
        tw->mode = 1;
        break;
    case 1:
        b.alpha += 0.05f;
        if (b.alpha >= 1.0f) {
            // Back to 0 because the next mode uses the same field to fade in the number.
            b.alpha = 0.0f;
            PlayJingle(clear ? kClearJingle : kStartJingle);
            b.hold = clear ? 100 : 120;
            tw->mode = 2;
        }
        break;
    case 2:
        b.alpha += 0.05f;
        if (b.alpha >= 1.0f) tw->mode = 3;
        break;
    case 3:
        if (b.offset < 64.0f) {
            b.offset += 1.6f;
        } else if (b.hold > 0) {
            --b.hold;
        } else {
            tw->mode = 4;
        }
        break;
    case 4:
        b.fade += 0.08f;
        if (b.fade >= 1.0f) tw->mode = 5;
        break;
    default:
        t->exec = DestroyTask; // the destructor releases "mis_p"
        return;
    }
    DrawBanner(t);
}

Task* StartMissionTimeOver() {
    Task* t = CreateTask(kTaskWork, 2, ShowMissionTimeOver);
    if (t == nullptr) return nullptr;
    t->destructor = TimeOverEnd;
    t->display = DrawTimeOver;
    return t;
}

// Fades in over about 20 passes, holds for 60 and fades out over about 50. Mode 4 draws nothing,
// which covers the time until the task is destroyed.
void ShowMissionTimeOver(Task* t) {
    TaskWork* tw = t->work;
    float& alpha = tw->workFloatA;
    switch (tw->mode) {
    case 0:
        LoadPvm("timeover", &TimeOverTexlist);
        alpha = 0.0f;
        tw->mode = 1;
        break;
    case 1:
        alpha += 0.05f;
        if (alpha >= 1.0f) {
            alpha = 1.0f;
            tw->spareWord = 60;
            tw->mode = 2;
        }
        break;
    case 2:
        if (--tw->spareWord == 0) tw->mode = 3;
        break;
    case 3:
        alpha -= 0.02f;
        if (alpha <= 0.0f) {
            alpha = 0.0f;
            tw->mode = 4;
            t->exec = DestroyTask; // the destructor releases "timeover"
        }
        break;
    default: break;
    }
    DrawTimeOver(t);
}

// ---- card viewer ----

void RequestMissionCard() {
    // A request while the viewer is opening, shown or closing is dropped, so it cannot restart the
    // viewer or save the projection a second time.
    if (Missions.cardState == MissionCardState::Closed) Missions.cardState = MissionCardState::OpenRequested;
}

int32_t IsMissionCardActive() { return Missions.cardState != MissionCardState::Closed ? 1 : 0; }
int32_t IsMissionCardShowing() { return Missions.cardState == MissionCardState::Shown ? 1 : 0; }

// Closes at once and without the sound, for callers that cannot wait for MissionCardStep to go
// through its Closing state.
void CloseMissionCard() {
    if (Missions.cardState != MissionCardState::Closed) CloseCardViewer();
}

// Returns 1 while the viewer has to be stepped again and 0 once it is closed, so a caller can use
// the result as its loop condition.
int32_t MissionCardStep() {
    const uint32_t pressed = PadPressed();
    switch (Missions.cardState) {
    case MissionCardState::OpenRequested:
        // Saved before the Shown state sets its own projection; both ways of closing put this
        // value back.
        Missions.savedProjection = GetPerspective();
        ResetDrawColor();
        LoadPvm(TextLanguage == 0 ? "mis_c_j" : "mis_c_en", &CardTexlist);
        Missions.cardCursor = 0;
        OpenMissionCardText(CardText(0), kCardTextX, kCardTextY);
        Missions.cardState = (pressed & kCancelBit) ? MissionCardState::Closing : MissionCardState::Shown;
        return 1;
    case MissionCardState::Shown: {
        int32_t c = Missions.cardCursor;
        const int32_t before = c;
        // The cursor moves on a grid of ten columns and six rows and stops at the edges: from 23,
        // up gives 13 and right 24, while 29 does not move right. Up and down win over left and
        // right in the same pass.
        if (pressed & kUpBit) {
            if (c >= 10) c -= 10;
        } else if (pressed & kDownBit) {
            if (c < 50) c += 10;
        } else if (pressed & kLeftBit) {
            if (c % 10 != 0) c -= 1;
        } else if (pressed & kRightBit) {
            if (c % 10 != 9) c += 1;
        }
        // The sound and the change of text are tied to a real move, so pressing against an edge
        // does nothing.
        if (c != before) {
            Missions.cardCursor = static_cast<uint8_t>(c);
            PlaySound(1, nullptr, 0, 0);
            SetMissionText(CardText(c));
        }
        kvSetPerspective(kCardProjection);
        DrawMissionCardScreen();
        MissionTextStep(); // the pause runs no logic pass: the briefing is drawn from here
        // Tested after drawing, so the card is still shown in this pass and closes on the next
        // call.
        if (pressed & kCancelBit) Missions.cardState = MissionCardState::Closing;
        return 1;
    }
    case MissionCardState::Closing:
        kvSetPerspective(Missions.savedProjection);
        PlaySound(3, nullptr, 0, 0);
        CloseMissionText();
        ReleaseTexlistSafe(&CardTexlist);
        Missions.cardState = MissionCardState::Closed;
        return 0;
    default: return 0;
    }
}

void DrawMissionCardScreen() {
    if (LogicPassesLeft != 0 || IsTexlistNotLoaded(&CardTexlist)) return;
    SetDefaultZCompare(7);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    SetTexlist(&CardTexlist);
    const float cx = 320.0f * ScreenScaleX, cy = 240.0f * ScreenScaleY;
    // The layout is a 640 x 480 area kept at its size and centred on the scaled screen.
    const float left = cx - 320.0f, top = cy - 240.0f;
    // The background: 512 wide on the left in four pieces, a 128-wide column on the right.
    SetDrawColor(0xFFFFFFFF);
    DrawTexture2DSized(kCardStatusTexture + 0, left, top, kCardDepth, 256.0f, 256.0f);
    DrawTexture2DSized(kCardStatusTexture + 1, left + 256.0f, top, kCardDepth, 256.0f, 256.0f);
    DrawTexture2DSized(kCardStatusTexture + 2, left, top + 256.0f, kCardDepth, 256.0f, 224.0f);
    DrawTexture2DSized(kCardStatusTexture + 3, left + 256.0f, top + 256.0f, kCardDepth, 256.0f, 224.0f);
    for (uint32_t i = 0; i < 4; ++i)
        DrawTexture2DSized(kCardStatusTexture + 4 + i, left + 512.0f, top + 128.0f * i, kCardDepth, 128.0f, 128.0f);
    const int32_t row = Missions.cardCursor / 10, col = Missions.cardCursor % 10;
    // Cursor 23 is row 2, column 3 and lands at cx - 109, cy - 62, just beside that mission's own
    // cell at cx - 112, cy - 60.
    DrawTexture2DSized(kCardCursorTexture, cx + 56.0f * col - 277.0f, cy + 44.0f * row - 150.0f, kCardDepth, 64.0f, 64.0f);
    for (int32_t m = 0; m < static_cast<int32_t>(kMissionCount); ++m) {
        const float x = cx + 56.0f * (m % 10) - 280.0f, y = cy + 44.0f * (m / 10) - 148.0f;
        SetDrawColor(0xFFFFFFFF);
        DrawTexture2DSized(kCardCharacterTexture + MissionCardCharacter[m], x, y - 4.0f, kCardDepth, 16.0f, 16.0f);
        // The top byte is the opacity: the cleared mark is fully transparent until the mission is
        // cleared, and the number below is dimmed to 0x6F until it is revealed.
        SetDrawColor((Flag(m) & kMissionClearedBit) ? 0xFFFFFFFF : 0x00FFFFFF);
        DrawTexture2DSized(kCardMarkTexture, x, y, kCardDepth, 64.0f, 32.0f);
        SetDrawColor((Flag(m) & kMissionRevealed) ? 0xFFFFFFFF : 0x6FFFFFFF);
        const int32_t n = m + 1;
        if (n >= 10) {
            // The two digits stand side by side, the second 19 further right, which is one digit's
            // width; number 24 uses textures 11 and 13. A single digit is centred over the same
            // space.
            DrawTexture2DSized(kCardDigitTexture + n / 10, x + 16.0f, y + 8.0f, kCardDepth, 19.0f, 32.0f);
            DrawTexture2DSized(kCardDigitTexture + n % 10, x + 35.0f, y + 8.0f, kCardDepth, 19.0f, 32.0f);
        } else {
            DrawTexture2DSized(kCardDigitTexture + n, x + 26.0f, y + 8.0f, kCardDepth, 19.0f, 32.0f);
        }
    }
    // Colour and depth comparison are put back so that later drawing does not inherit the card's
    // settings.
    ResetDrawColor();
    RestoreZCompare();
}
