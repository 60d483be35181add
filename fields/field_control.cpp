/*
 * Runs the level tasks of five fields through one state machine, RunFieldLevel, with a
 * FieldControl record supplying what differs: start, act set-up, optional frame work and music.
 * The first call starts the field, the next sets up the act, and later calls run it until
 * CurrentAct no longer matches the act remembered in the task's work. Set pieces live in the
 * shared FieldSetPieceSlots, which are destroyed before another act is set up. Music goes through
 * a short-lived task that counts down before it requests the track. FieldAreaTask watches
 * CurrentAct on its own and remakes the people and pedestrians without help from the level task.
 */
#include "fields/field_control.h"

#include "core/draw/drawing.h"
#include "core/draw/stage_lights.h"
#include "core/flow/story/story.h"
#include "core/flow/story/story_state.h"
#include "core/ids.h"
#include "core/level_state.h"
#include "core/message/fonts.h"
#include "core/task.h"
#include "events/event_runtime.h"
#include "events/message_boxes.h"
#include "fields/field_sky.h"
#include "fields/field_water.h"
#include "fields/message_files.h"
#include "fields/orlumbra/fixed_objects.h"
#include "fields/orlumbra/keys.h"
#include "fields/people/pedestrians.h"
#include "fields/people/people.h"
#include "fields/skarnhold/interior_fittings.h"
#include "fields/skarnhold/monorail.h"
#include "fields/vellgrove/city_scenery.h"
#include "fields/vellgrove/traffic.h"
#include "objects/common/switches.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

Task* FieldSetPieceSlots[kFieldSetPieceSlots];
int32_t SkarnholdKeyEventState;

namespace {

// What sets one field apart in the level task all five share.
struct FieldControl {
    int setPieceSlots;
    void (*start)(Task* task);
    void (*setUpAct)(Task* task, int act);
    void (*frame)(Task* task, int act);
    int32_t (*music)(int act); // -1: the act starts no music task
    bool vellgroveMusic;       // counts through scene sequences, voice in act 5
    bool changeActInPlace;     // Skarnhold outside: no pass through the act-ended mode
    bool keepsFog;             // Vellgrove: its background turns the fog off
};

// Compared with CurrentAct unmasked, while the per-field functions are handed only its low byte.
int16_t& RememberedAct(TaskWork* tw) { return tw->spareHalf; }

constexpr uint8_t kStandAction = 24;
constexpr int32_t kFieldCameraMode = 4;
// An address no real object has, passed as the owner of Vellgrove's loop sounds because no task's
// work stands behind them.
const void* const kNoOwner = reinterpret_cast<const void*>(static_cast<intptr_t>(-1));

// Only forgets the pointers and ends no task, so live set pieces must go through DestroySetPieces
// instead. The second bound keeps a large count inside the array.
void ClearSetPieces(int count) {
    for (int i = 0; i < count && i < kFieldSetPieceSlots; ++i) FieldSetPieceSlots[i] = nullptr;
}

// Each slot is nulled after its task ends, because this can run in ActEnded and again from the
// level task's destructor; a pointer left behind would be destroyed twice.
void DestroySetPieces() {
    for (Task*& slot : FieldSetPieceSlots) {
        if (slot != nullptr) DestroyTask(slot);
        slot = nullptr;
    }
}

void DestroySetPiecesAndFog(Task*) {
    DestroySetPieces();
    FogOff();
}

// Shared part of entering an act, used for the first act and for later ones. The player is put in
// the stand action with no velocity, so movement from the previous act does not carry over. The
// music task made here only starts counting, so the track is requested well after f.setUpAct has
// run, including the StopAllSounds in Vellgrove's.
void SetUpAct(Task* task, const FieldControl& f) {
    const int act = CurrentAct & 0xFF;
    RememberedAct(task->work) = CurrentAct;
    RequestPlayerAction(0, kStandAction);
    SetPlayerVelocity(0, 0.0f, 0.0f, 0.0f);
    const int32_t track = f.music(act);
    if (track >= 0) CreateFieldMusicStartTask(track, f.vellgroveMusic);
    f.setUpAct(task, act);
}

void RunFieldLevel(Task* task, const FieldControl& f) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case FieldMode::Start:
        RememberedAct(tw) = CurrentAct;
        // With keepsFog the destructor neither turns the fog off nor destroys set pieces. That
        // fits Vellgrove, whose start and set-up functions put nothing in the slots; a field that
        // fills them needs the other destructor.
        task->destructor = f.keepsFog ? static_cast<TaskFunc>(NullFunction) : DestroySetPiecesAndFog;
        SetInitialStageCameraMode(kFieldCameraMode);
        // Comes before f.start, so nothing a start function puts in the slots is lost and no
        // pointer from an earlier field is destroyed later.
        ClearSetPieces(kFieldSetPieceSlots);
        f.start(task);
        tw->mode = FieldMode::SetUpAct;
        break;
    case FieldMode::SetUpAct:
        SetUpAct(task, f);
        tw->mode = FieldMode::Run;
        break;
    case FieldMode::Run:
        if (RememberedAct(tw) == CurrentAct) {
            // Only fields with work to do on each frame supply this function; the others leave it
            // null.
            if (f.frame != nullptr) f.frame(task, CurrentAct & 0xFF);
        } else if (f.changeActInPlace) {
            DestroySetPieces();
            // SetUpAct also stores the new act in RememberedAct, which is what stops this branch
            // from running again on the next call.
            SetUpAct(task, f);
        } else {
            tw->mode = FieldMode::ActEnded;
        }
        break;
    case FieldMode::ActEnded:
        DestroySetPieces();
        tw->mode = FieldMode::SetUpAct;
        break;
    default: break;
    }
}

void InstallDefaultHints(Field field) { SetStageHintTable(FieldDefaultHintTable(static_cast<int>(field), TextLanguage)); }

// ---- Skarnhold inside ----

void SkarnholdInStart(Task*) {
    InstallDefaultHints(Field::SkarnholdIn);
    CreateFieldAreaTask();
}

void SkarnholdInSetUpAct(Task*, int act) {
    SetClearColor(0, 0, 0);
    switch (act) {
    case 0:
    case 2: SetCameraFlag4(0); break;
    case 1:
        CreateSkarnholdLamps();
        ClearEventFlag(39);
        break;
    case 4:
        CreateSkarnholdReservoir();
        SetCameraFlag4(0);
        break;
    default: break;
    }
}

int32_t SkarnholdInMusic(int) { return 31; }

// ---- Orlumbra ----

constexpr int32_t kCarryKindKey = 1;

// Decides what the player may still carry on entering the field. A key is handed back through
// GiveCarriedKeyBack before the key slots are cleared, kinds 2, 7, 8 and 9 are kept, and every
// other kind becomes 0; kind 3, for example, is dropped.
void OrlumbraStart(Task*) {
    ClearOrlumbraNpcTable();
    LoadOrlumbraMessages();
    const int32_t carried = GetPlayerCarryKind(0);
    if (carried == kCarryKindKey) {
        GiveCarriedKeyBack();
    } else if (carried != 2 && carried != 7 && carried != 8 && carried != 9) {
        SetPlayerCarryKind(0, 0);
    }
    ClearOrlumbraKeySlots();
}

void OrlumbraSetUpAct(Task*, int act) {
    FieldSetPieceSlots[0] = CreateOrlumbraTextureAnimator(act);
    // Slot 0 belongs to the texture animator, so the fixed objects are offered the remaining
    // seven, slots 1 to 7.
    CreateOrlumbraFixedObjects(act, FieldSetPieceSlots + 1, kFieldSetPieceSlots - 1);
}

int32_t OrlumbraMusic(int act) { return act == 3 ? 42 : 67; }

// ---- Skarnhold outside ----

// The field's own table of the characters' key event flags (-1: none).
constexpr int16_t kSkarnholdKeyFlags[8] = {147, -1, 210, 271, -1, 333, 396, 459};
constexpr int32_t kLiftStateFlag = 44, kGateStateFlag = 43;
constexpr int32_t kDepartureFrames = 400;

// Characters without a key event flag are left alone: 1 and 4 have -1 in the table. The character
// is read as unsigned, so a negative number also fails the bound of 8 instead of indexing before
// the table.
void SetCharacterKeyFlag(bool on) {
    const uint32_t c = CurrentCharacter;
    if (c >= 8 || kSkarnholdKeyFlags[c] < 0) return;
    if (on) {
        SetEventFlag(kSkarnholdKeyFlags[c]);
    } else {
        ClearEventFlag(kSkarnholdKeyFlags[c]);
    }
}
void ToggleCharacterKeyFlag() { SetCharacterKeyFlag(GetCharacterKeyEventFlag() == 0); }

// The level task's own words outside Skarnhold: the switch seen last frame
// and the departure countdown.
uint8_t& SwitchWasOn(TaskWork* tw) { return tw->spareByteA; }
int32_t& DepartureCountdown(TaskWork* tw) { return tw->workIntA; }
// Makes the arrival happen once, since act 6 can go on running for some frames after the new act
// is requested.
uint8_t& DepartureDone(TaskWork* tw) { return tw->spareByteB; }

// The NPC table is cleared first because CreateFieldAreaTask runs its task at once and so makes
// the act's people before it returns.
void SkarnholdStart(Task*) {
    ClearSkarnholdNpcTable();
    InstallDefaultHints(Field::SkarnholdOut);
    CreateFieldAreaTask();
    // Sampled here only. Later changes to the flag, in SkarnholdSetUpAct or by
    // ToggleCharacterKeyFlag, do not alter the sea, water strip or sounds until the field starts
    // again.
    SkarnholdKeyEventState = GetCharacterKeyEventFlag();
    ClearSetPieces(kSkarnholdOutSetPieceSlots);
}

// Brings fog, event flags, set pieces and lights into line with the act. Acts 0 to 2 share the sea
// and the stage lights, while acts 3, 4 and 6 each have their own preparation.
void SkarnholdSetUpAct(Task* task, int act) {
    TaskWork* tw = task->work;
    SetSkarnholdFog();
    if (act == 0 || act == 1) ClearEventFlag(39);
    // Here the act dictates the character's key event flag: act 0 clears it, acts 1 and 2 set it.
    // Other acts leave it as it was.
    if (act == 0) SetCharacterKeyFlag(false);
    if (act == 1 || act == 2) SetCharacterKeyFlag(true);
    if (act <= 2) {
        // Tests the state from the field's start, not the flag written just above. Without the key
        // event the sea surface and spray are made; with it the storm water strip is set up
        // further down.
        if (SkarnholdKeyEventState == 0) {
            FieldSetPieceSlots[0] = CreateSkarnholdSeaSurface(act == 0 ? 0 : 1);
            FieldSetPieceSlots[1] = CreateSkarnholdSprayLayers();
        }
        // Act 1 keeps whatever lift and gate states the event flags already hold.
        if (act != 1) {
            const bool liftInService = GetLiftFlagByCharacter() != 0;
            SetEventFlagByte(kLiftStateFlag, liftInService ? 5 : 0);
            SetEventFlagByte(kGateStateFlag, liftInService ? 2 : 1);
        }
    }
    switch (act) {
    case 3:
        // The flag and its remembered value are reset together, so a switch left on from before
        // does not count as a new press on the first frame.
        SetSwitchFlag(0, 0);
        SwitchWasOn(tw) = 0;
        break;
    case 4: FieldSetPieceSlots[2] = CreateSkarnholdDeckReturn(); break;
    case 6:
        FieldSetPieceSlots[2] = CreateSkarnholdDeparture();
        // SkarnholdFrame lowers this before testing for a negative value, so 400 runs out on the
        // 401st frame of the act.
        DepartureCountdown(tw) = kDepartureFrames;
        DepartureDone(tw) = 0;
        break;
    default: break;
    }
    if (act <= 2) {
        LoadStageLightsKeep(Level::SkarnholdOut, act);
        if (SkarnholdKeyEventState != 0) SetUpFieldWaterStrip(kStormWaterStrip);
    }
}

// Where the departure leads: by the stage the player came from.
void SkarnholdDepartureArrives() {
    const int prevAct = static_cast<int>(GetPrevLevelAct() & 0xFF);
    int act = 0;
    switch (prevAct) {
    case 0: act = CurrentCharacter == Character::Brakklod ? 2 : 1; break;
    case 3:
        SetEntrance(0);
        act = 3;
        break;
    default: act = 0; break;
    }
    RequestLevelAndAct(Level::SkarnholdOut, act);
    // For acts 0 to 2 SkarnholdSetUpAct writes the flag outright afterwards, but act 3 does not
    // touch it, so there this toggle decides its value.
    ToggleCharacterKeyFlag();
}

// Per-frame work outside Skarnhold: the switch in act 3, the departure countdown in act 6 and the
// act's ambient sound.
void SkarnholdFrame(Task* task, int act) {
    TaskWork* tw = task->work;
    if (act == 3) {
        const uint8_t on = GetSwitchFlag(0) != 0 ? 1 : 0;
        // Reacts only to the change from off to on, so a switch that stays on for many frames acts
        // once. Without the key event it requests the departure, act 6; with it, it only flips the
        // character's flag and no act is requested.
        if (on && !SwitchWasOn(tw)) {
            if (SkarnholdKeyEventState == 0) {
                RequestLevelAndAct(Level::SkarnholdOut, 6);
            } else {
                ToggleCharacterKeyFlag();
            }
        }
        SwitchWasOn(tw) = on;
    }
    // DepartureDone is tested first, so the countdown is no longer lowered once the arrival has
    // been requested.
    if (act == 6 && !DepartureDone(tw) && --DepartureCountdown(tw) < 0) {
        DepartureDone(tw) = 1;
        SkarnholdDepartureArrives();
    }
    // Stays -1 in act 5, which therefore plays nothing here. In the other acts the sound is
    // requested again on every frame, with the task's work as its source.
    int32_t sound = -1;
    if (act <= 2) sound = SkarnholdKeyEventState != 0 ? 1084 : 1080;
    if (act == 3 || act == 4) sound = 1082;
    if (act == 6) sound = 1083;
    if (sound >= 0) PlaySound3D(sound, tw, 1, 0, 2);
}

int32_t SkarnholdMusic(int act) { return act == 6 ? 97 : 31; }

// ---- Vellgrove ----

constexpr int32_t kStreetLoopSound = 547, kPoolLoopSound = 1071;

void VellgroveStart(Task*) {
    LoadVellgroveMessages();
    SetPlayerCarryKind(0, 0);
}

void VellgroveSetUpAct(Task*, int act) {
    ApplyVellgroveTimeOfDay();
    // Must come before the switch: it ends the loop that act 2 or act 4 left playing, and placed
    // later it would also cut off the one being started.
    StopAllSounds();
    switch (act) {
    case 0:
        StartVellgroveTraffic(0);
        break;
    case 1:
        StartJackorraNeon();
        break;
    case 2:
        StartTextureAssignment(0);
        // VellgroveMusic returns -1 for act 2, so no start task replaces the previous act's music;
        // it is taken down here and the street loop is played instead.
        DestroyMusicTask();
        InitMusic();
        PlaySoundVolume(kStreetLoopSound, kNoOwner, 8, 0);
        break;
    case 3:
        StartVellgroveTraffic(1);
        for (int n : {1, 2, 3}) StartTextureAssignment(n);
        SetupVellgroveWater();
        break;
    case 4:
        for (int n : {4, 5, 6}) StartTextureAssignment(n);
        PlaySoundVolume(kPoolLoopSound, kNoOwner, 8, 0);
        SetupVellgroveWater();
        break;
    case 5:
        SetCameraFlag4(0);
        StartSignLamps();
        break;
    default: break;
    }
}

int32_t VellgroveMusic(int act) { return act == 2 ? -1 : 76; }

// ---- the past ----

constexpr int32_t kVillageFireSound = 1108;

void PastStart(Task*) {
    LoadPastMessages();
    ClearSetPieces(kFieldSetPieceSlots);
}

void PastSetUpAct(Task*, int act) {
    // Repeated for each act, whereas RunFieldLevel sets the camera mode only when the field
    // starts.
    SetInitialStageCameraMode(kFieldCameraMode);
    if (act == 1 || act == 2) {
        FieldSetPieceSlots[0] = CreatePastWaterAnimation(act);
        SetUpFieldWaterStrip(kPastWaterStrip);
    }
}

void PastFrame(Task* task, int act) {
    if (act == 0) PlaySound3D(kVillageFireSound, task->work, 1, 0, 2);
}

// RunFieldLevel's set-up calls the music function without a null test, so a silent field needs
// this one rather than a null entry.
int32_t NoMusic(int) { return -1; }

constexpr FieldControl kVellgrove = {kFieldSetPieceSlots, VellgroveStart, VellgroveSetUpAct, nullptr,
                                     VellgroveMusic,      true,           false,             true};
constexpr FieldControl kSkarnholdOut = {kSkarnholdOutSetPieceSlots, SkarnholdStart, SkarnholdSetUpAct, SkarnholdFrame,
                                        SkarnholdMusic,             false,          true,              false};
constexpr FieldControl kSkarnholdIn = {kFieldSetPieceSlots, SkarnholdInStart, SkarnholdInSetUpAct, nullptr,
                                       SkarnholdInMusic,    false,            false,               false};
constexpr FieldControl kOrlumbra = {kFieldSetPieceSlots, OrlumbraStart, OrlumbraSetUpAct, nullptr,
                                    OrlumbraMusic,       false,         false,            false};
constexpr FieldControl kPast = {kFieldSetPieceSlots, PastStart, PastSetUpAct, PastFrame, NoMusic, false, false, false};

} // namespace

void VellgroveLevelMain(Task* task) { RunFieldLevel(task, kVellgrove); }
void SkarnholdLevelMain(Task* task) { RunFieldLevel(task, kSkarnholdOut); }
void SkarnholdInLevelTask(Task* task) { RunFieldLevel(task, kSkarnholdIn); }
void OrlumbraLevelMain(Task* task) { RunFieldLevel(task, kOrlumbra); }
void PastLevelTask(Task* task) { RunFieldLevel(task, kPast); }

// ---- the field music ----

namespace {
constexpr int32_t kVellgroveAct5Voice = 1575;
// The same half word as RememberedAct, but in the music task's own work, so the two do not
// collide.
int16_t& MusicCountdown(TaskWork* tw) { return tw->spareHalf; }

// Ends the task whether or not the track was requested: if the last event is not none, the request
// is dropped and not tried again.
void FireFieldMusic(Task* task) {
    if (EV_LastEventIsNone() == 1) SetMusicIfChanged(static_cast<uint8_t>(task->work->mode));
    DestroyTask(task);
}
} // namespace

Task* CreateFieldMusicStartTask(int32_t track, bool vellgrove) {
    Task* t = CreateTask(kTaskWork, 0, vellgrove ? VellgroveMusicStartTask : FieldMusicStartTask);
    if (t == nullptr || t->work == nullptr) return t;
    // In this task mode carries the track number, not a FieldMode. FireFieldMusic reads it back as
    // unsigned, so a track above 127 would survive the signed byte: 200 is stored as -56 and
    // returns as 200.
    t->work->mode = static_cast<int8_t>(track);
    MusicCountdown(t->work) = static_cast<int16_t>(kFieldMusicDelay);
    return t;
}

// Waits while a scene's character sequence runs: the sequence brings its own music.
void FieldMusicStartTask(Task* task) {
    // Returns before the decrement, so the countdown is held during the sequence and goes on from
    // the same value afterwards. With a delay of 10 the track is requested on the eleventh counted
    // call.
    if (SceneSequenceSet != -1) return;
    if (--MusicCountdown(task->work) < 0) FireFieldMusic(task);
}

void VellgroveMusicStartTask(Task* task) {
    if (--MusicCountdown(task->work) >= 0) return;
    // The act is read when the countdown ends, not when the task was made. The voice plays even if
    // FireFieldMusic then drops the track.
    if ((CurrentAct & 0xFF) == 5) PlayVoice(kVellgroveAct5Voice);
    FireFieldMusic(task);
}

// ---- the act's people ----

namespace {
// FieldAreaTask's words: whether the act's set is made, its pedestrians'
// root task and the act it was made for.
uint32_t& AreaCreated(TaskWork* tw) { return tw->objectWord; }
Task* AreaPedestrians(TaskWork* tw) { return static_cast<Task*>(tw->workPtrA); }
int32_t& AreaAct(TaskWork* tw) { return tw->workIntB; }

// Skarnhold, inside and out, has no paths here and gets null, which FieldAreaTask accepts as an
// act without pedestrians.
Task* LoadFieldPedestrians() {
    const int32_t act = CurrentAct & 0xFF;
    if (CurrentLevel >= Level::VellgroveFirst && CurrentLevel <= Level::VellgroveLast) return LoadVellgrovePaths(act);
    if (CurrentLevel == Level::Orlumbra) return LoadOrlumbraPaths(act);
    if (CurrentLevel == Level::Past) return LoadPastPaths(act);
    return nullptr;
}
} // namespace

// An act change takes two calls: the first frees the old people and clears AreaCreated, the second
// makes the new set. The old set is thus gone before the new one is built.
void FieldAreaTask(Task* task) {
    TaskWork* tw = task->work;
    if (AreaCreated(tw) == 0) {
        CreateFieldNpcs();
        tw->workPtrA = LoadFieldPedestrians();
        AreaAct(tw) = CurrentAct;
        AreaCreated(tw) = 1;
    } else if (AreaAct(tw) != CurrentAct) {
        FreeFieldNpcs();
        // The pedestrians' root task may have ended by itself, leaving a stale pointer, so it is
        // checked for life before it is destroyed.
        if (AreaPedestrians(tw) != nullptr && IsTaskLive(AreaPedestrians(tw))) DestroyTask(AreaPedestrians(tw));
        tw->workPtrA = nullptr;
        AreaCreated(tw) = 0;
    }
}

Task* CreateFieldAreaTask() {
    Task* t = CreateTask(kTaskWork, 1, FieldAreaTask);
    if (t == nullptr) return nullptr;
    // FieldAreaTask uses its work without a test, so a task that came without one is destroyed
    // instead of being left on the list.
    if (t->work == nullptr) {
        DestroyTask(t);
        return nullptr;
    }
    FieldAreaTask(t);
    return t;
}
