/*
 * Runs timed effects on players as tasks that count their own passes and reach a PlayerWork
 * through its slot. The barrier and invincibility starters create a task, store the slot in it and
 * set an effect bit that blocks a second start. Those bits are the state the effects share, while
 * SpeedUpsRunning ties overlapping speed-ups together. The miss and player 0's count-down end
 * alike: after a fixed number of passes they ask for LevelChange::PlayerLost. The tasks look the
 * player up again as they run, so one that has gone is noticed.
 */
#include "player/player_effects.h"

#include <algorithm>

#include "core/draw/drawing.h"
#include "core/draw/stage_fog.h"
#include "core/flow/game_state.h"
#include "core/task.h"
#include "core/work.h"
#include "frontend/hud/hud.h"
#include "objects/effects/effect_tasks.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

uint8_t MissVoiceFlag;

// The count-down digit over the player: one glyph centred on its point,
// scaled by the count-down, white.
static HudNumberRecord PlayerCountdownNumber = {HudNumberFlagA::UseScale, 1, 9, 0, 0.0f, 0.0f, 2.0f, 0xFFFFFFFF};

namespace {

constexpr int32_t kMissVoice = 2046;
constexpr uint32_t kHurtInvulnerabilityEnd = 121;
constexpr uint32_t kCountdownDrown = 780;
// Comes 240 passes after the drowning at 780, which is the time the drowning has before the level
// change.
constexpr uint32_t kCountdownRestart = 1020;

// Effects aimed at a missing player go to player 0.
uint8_t effectSlot(uint8_t slot) {
    // Slot 0 comes back even when player 0 has no work, so callers still have to test the pointer
    // from workOf.
    if (slot >= kPlayerSlotCount || (slot != 0 && !PlayerTaskWorks[slot])) return 0;
    return slot;
}

PlayerWork* workOf(uint32_t slot) { return slot < kPlayerSlotCount ? PlayerWorks[slot] : nullptr; }

// Speed-up small work: word 0 slot, word 1 passes; the saved parameters
// 15, 4 and 26 follow.
struct SpeedUpWork {
    uint8_t slot;
    uint16_t frames;
    float saved[3];
};
constexpr int kSpeedUpParams[3] = {15, 4, 26};
// Speed-ups running per slot: one that starts while another runs leaves
// the parameters doubled once, and the last one to end puts back the
// character's own values.
uint8_t SpeedUpsRunning[kPlayerSlotCount];

SpeedUpWork* speedUpOf(Task* t) { return ViewOf<SpeedUpWork>(t->smallWork); }

// Sound-in-mode small work.
struct ModeSoundWork {
    uint32_t sound;
    uint8_t slot;
    uint16_t mode;
};

// The miss task's small work.
struct PlayerMissWork {
    uint32_t passes;
};

void startEffectTask(uint8_t slot, TaskFunc init, uint16_t testBit, uint16_t setBit, uint16_t clearBit) {
    slot = effectSlot(slot);
    PlayerWork* pw = workOf(slot);
    if (!pw || (pw->effectBits & testBit)) return;
    Task* t = CreateTask(kTaskWork, 2, init);
    if (!t) return;
    t->work->objectWord = slot;
    // The bits change only once the task exists, so a failed creation leaves the old barrier's bit
    // alone. Starting the thunder barrier over the plain one turns 0x0001 into 0x0002.
    pw->effectBits = static_cast<uint16_t>((pw->effectBits & ~clearBit) | setBit);
}

void playCharacterSound(int32_t sound) {
    if (sound) PlaySound(sound, nullptr, 1, 0);
}

} // namespace

// ---- speed-up ----

Task* StartSpeedUpEffect(uint8_t slot) {
    Task* t = CreateTask(kTaskSmallWork, 2, SpeedUpTaskInit);
    // The slot is stored after creation, so SpeedUpTaskInit relies on being run later and not
    // inside CreateTask.
    if (t) speedUpOf(t)->slot = effectSlot(slot);
    return t;
}

void SpeedUpTaskInit(Task* task) {
    SpeedUpWork* w = speedUpOf(task);
    PlayerWork* pw = workOf(w->slot);
    if (!pw) {
        // Leaves before the running count is raised and the destructor set, so the count stays
        // balanced.
        FreeTask(task);
        return;
    }
    for (int i = 0; i < 3; ++i) w->saved[i] = pw->physics[kSpeedUpParams[i]];
    // Only the first of several overlapping speed-ups doubles the values. With two running the
    // count is 2; the first to end lowers it to 1 and changes nothing, the second reaches 0 and
    // restores the parameters.
    if (SpeedUpsRunning[w->slot]++ == 0)
        for (const int k : kSpeedUpParams) pw->physics[k] *= 2.0f;
    task->exec = SpeedUpTaskExec;
    task->destructor = SpeedUpTaskDestructor;
    if (GetLevelAct() != 0x0401) PlayJingle(85);
}

void SpeedUpTaskExec(Task* task) {
    SpeedUpWork* w = speedUpOf(task);
    // The old count is compared: calls 1 to 600 see 0 to 599 and go on, and call 601 sees 600 and
    // ends the task.
    if (!workOf(w->slot) || w->frames++ == kSpeedUpPasses) FreeTask(task);
}

void SpeedUpTaskDestructor(Task* task) {
    const SpeedUpWork* w = speedUpOf(task);
    if (SpeedUpsRunning[w->slot]) --SpeedUpsRunning[w->slot];
    PlayerWork* pw = workOf(w->slot);
    if (!pw || SpeedUpsRunning[w->slot]) return;
    const uint32_t character = PlayerCharacterOf(PlayerTaskWorks[w->slot]);
    // Character numbers from 8 up fall back to row 0, which keeps the index inside the rows used
    // here.
    const PlayerPhysicsParams& row = PlayerPhysicsTable[character < 8 ? character : 0];
    // The table row starts at parameter 1, so parameter 15 is read from values[14].
    for (const int k : kSpeedUpParams) pw->physics[k] = row.values[k - 1];
}

// ---- barriers, invincibility ----

void StartBarrierEffect(uint8_t slot) {
    startEffectTask(slot, BarrierEffectTaskInit, kEffectThunderBarrier, kEffectThunderBarrier, kEffectBarrier);
}

void StartBarrier2Effect(uint8_t slot) {
    startEffectTask(slot, Barrier2EffectTaskInit, kEffectBarrier, kEffectBarrier, kEffectThunderBarrier);
}

void StartInvincibleEffect(uint8_t slot) {
    const uint8_t s = effectSlot(slot);
    const PlayerWork* pw = workOf(s);
    // Without this early return, a bit that was already set would pass the test below and play the
    // jingle again.
    if (!pw || (pw->effectBits & kEffectInvulnerable)) return;
    startEffectTask(s, InvincibleEffectTaskInit, kEffectInvulnerable, kEffectInvulnerable, 0);
    // startEffectTask returns nothing, so the bit tells whether the task was really created.
    if (pw->effectBits & kEffectInvulnerable) PlayJingle(55);
}

Task* StartHurtInvulnerability(uint8_t slot) {
    Task* t = CreateTask(kTaskWork, 0, HurtInvulnerabilityExec);
    if (t) t->work->objectWord = effectSlot(slot);
    return t;
}

void HurtInvulnerabilityExec(Task* task) {
    TaskWork* w = task->work;
    PlayerWork* pw = workOf(PlayerSlotOf(w));
    ++w->spareWord;
    // The count is raised first, so passes 1 to 120 set the bit again each time, even if something
    // else cleared it, and pass 121 clears it and ends the task.
    if (w->spareWord < kHurtInvulnerabilityEnd) {
        if (pw) pw->effectBits |= kEffectInvulnerable;
        return;
    }
    if (pw) pw->effectBits &= ~kEffectInvulnerable;
    FreeTask(task);
}

// ---- the miss ----

void StartPlayerMiss(uint8_t slot) {
    // Slot 1 is refused before effectSlot could redirect it, so a miss for an absent player 1
    // doesn't fall on player 0.
    if (slot == 1 || GetGlobalStopFlags()) return;
    slot = effectSlot(slot);
    if (!RequestPlayerAction(slot, kRequestMiss)) return;
    // Set only after the request was accepted. While it is set, StartMissCameraAndVoice moves the
    // camera but plays no sound.
    if (PlayerWork* pw = PlayerWorks[slot]) pw->effectBits |= kEffectMiss;
    CreateTask(kTaskSmallWork, 0, PlayerMissTaskExec);
}

uint32_t StartMissSequence(int32_t slot) {
    if (Task* t = CreateTask(kTaskSmallWork, 0, PlayerMissTaskExec)) t->destructor = NullFunction;
    return static_cast<uint32_t>(StartMissCameraAndVoice(static_cast<uint8_t>(slot)));
}

uint32_t StartMissSequenceChild(Task* parent, int32_t slot) {
    if (Task* t = CreateChildTask(kTaskSmallWork, PlayerMissTaskExec, parent)) t->destructor = NullFunction;
    return static_cast<uint32_t>(StartMissCameraAndVoice(static_cast<uint8_t>(slot)));
}

int32_t StartMissCameraAndVoice(uint8_t slot) {
    // The camera changes even when the miss bit then makes the function return 0; 1 means the
    // sound part was reached.
    SetCameraModeFunc(CameraModeWatchPlayer, 0, 0);
    const PlayerWork* pw = workOf(slot);
    if (pw && (pw->effectBits & kEffectMiss)) return 0;
    switch (GetPlayerCharacter(slot)) {
    case 0:
        if (MissVoiceFlag) PlayVoice(kMissVoice);
        else playCharacterSound(1503);
        break;
    case 2:
        playCharacterSound(1465);
        RequestPlayerAction(0, kRequestStop);
        break;
    case 3:
        playCharacterSound(1453);
        RequestPlayerAction(0, kRequestStop);
        break;
    case 5: playCharacterSound(1396); break;
    case 6: playCharacterSound(1433); break;
    case 7: playCharacterSound(1412); break;
    default: break;
    }
    return 1;
}

void PlayerMissTaskExec(Task* task) {
    const uint32_t before = task->smallWork->As<PlayerMissWork>()->passes++;
    // The old count is tested, so 121 passes wait and the next one asks for the level change. A
    // global stop during the wait drops the miss without a level change.
    if (before < kMissWaitPasses) {
        if (GetGlobalStopFlags()) FreeTask(task);
        return;
    }
    SetLevelChangeKind(LevelChange::PlayerLost);
    // Applies to a task made by StartMissSequenceChild, whose parent is marked as damaged.
    if (task->parent && task->parent->work) task->parent->work->flags |= kPlayerDamaged;
    StopAllSoundsForRestart();
    FreeTask(task);
}

// ---- the underwater count-down ----

void PlayerCountdownTask(Task* task) {
    PlayerCountdownWork* w = task->smallWork->As<PlayerCountdownWork>();
    const uint8_t slot = static_cast<uint8_t>(w->slot);
    const uint32_t t = w->passes++;
    PlayerWork* pw = workOf(slot);
    // Fewer than 60 underwater frames ends the count-down, but only before pass 780. After that,
    // coming up no longer cancels the drowning.
    if (t < kCountdownDrown && (!pw || pw->underwaterFrames < 60)) {
        FreeTask(task);
        return;
    }
    if (t == kCountdownDrown) {
        if (slot != 0) {
            // Other players are only marked damaged and their task ends here; the level change is
            // reached for player 0 alone.
            if (TaskWork* tw = PlayerTaskWorks[slot]) tw->flags |= kPlayerDamaged;
            FreeTask(task);
            return;
        }
        RequestPlayerAction(0, kRequestDrown);
        static constexpr int32_t kDrownSounds[8] = {1506, 0, 1468, 1452, 0, 1397, 0, 1417};
        const uint32_t character = GetPlayerCharacter(0);
        const int32_t sound = character < 8 ? kDrownSounds[character] : 0;
        if (MissVoiceFlag) PlayVoice(kMissVoice);
        else playCharacterSound(sound);
        StopMusic();
        // The task stays alive without drawing on this pass and goes on counting to
        // kCountdownRestart.
        return;
    }
    if (t == kCountdownRestart) {
        SetLevelChangeKind(LevelChange::PlayerLost);
        FreeTask(task);
        return;
    }
    if (GetGlobalStopFlags()) {
        // Clearing the frames makes the player build up underwater time again before a count-down
        // can pass the 60 frame test.
        if (pw) pw->underwaterFrames = 0;
        FreeTask(task);
        return;
    }
    if (t <= 1) {
        task->display = PlayerCountdownDisplay;
        task->destructor = PlayerCountdownDestructor;
        if (slot == 0) PlayJingle(96);
    }
    PlayerCountdownDisplay(task);
}

bool CountdownDigitAt(int32_t c, int32_t* digit, float* scale) {
    // Division truncates toward zero, so 361 to 419 give d = 0 with a negative r: the 5 grows from
    // about 0.03 to 2.0 before its own second begins. At 480, d is 1 and r is 0, giving digit 4 at
    // scale 2.0. From r = 18 the scale holds at 2.6, and at 720 d is 5 and nothing is drawn.
    const int32_t d = (c - 420) / 60, r = (c - 420) % 60;
    if (d < 0 || d > 4 || c < 361) return false;
    *digit = 5 - d;
    *scale = 2.0f * (1.0f + std::min(static_cast<float>(r) / 60.0f, 0.3f));
    return true;
}

void PlayerCountdownDisplay(Task* task) {
    const PlayerCountdownWork* w = task->smallWork->As<PlayerCountdownWork>();
    const TaskWork* tw = PlayerTaskWorks[w->slot & 7];
    int32_t digit = 0;
    float scale = 0.0f;
    if (!tw || !CountdownDigitAt(static_cast<int32_t>(w->passes), &digit, &scale)) return;
    Matrix view;
    kvGetMatrix(&view);
    float screen[2];
    kvProjectToScreen(&view, &tw->position, screen);
    screen[1] -= 96.0f;
    // The record is shared by every count-down, so all four changing fields are written before
    // each draw.
    PlayerCountdownNumber.value = static_cast<uint32_t>(digit);
    PlayerCountdownNumber.x = screen[0];
    PlayerCountdownNumber.y = screen[1];
    PlayerCountdownNumber.scale = scale;
    FogOff();
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    DrawHudNumberRecord(&PlayerCountdownNumber);
    FogOn();
}

void PlayerCountdownDestructor(Task*) { RestartMusic(); }

// ---- a sound while in a mode ----

void* PlayPlayerSoundWhileInMode(uint32_t sound, uint8_t slot, uint16_t mode) {
    Task* t = CreateTask(kTaskSmallWork, 6, PlayerModeSoundTaskExec);
    if (!t) return nullptr;
    auto* w = t->smallWork->As<ModeSoundWork>();
    w->sound = sound;
    w->slot = slot;
    w->mode = mode;
    // Points into the task's own small work, so it is good only while the task lives.
    return w;
}

void PlayerModeSoundTaskExec(Task* task) {
    const auto* w = task->smallWork->As<ModeSoundWork>();
    const TaskWork* tw = w->slot < kPlayerSlotCount ? PlayerTaskWorks[w->slot] : nullptr;
    // The sound task ends itself on the first pass that finds the player gone or in another mode;
    // nobody has to stop it.
    if (!tw || static_cast<uint16_t>(tw->mode) != w->mode) {
        FreeTask(task);
        return;
    }
    const auto sound = static_cast<int32_t>(w->sound);
    if (w->slot == 0) PlaySoundAt(sound, task, 1, 0, 2, tw->position.x, tw->position.y, tw->position.z);
    else PlaySoundAtTask(sound, task, 1, 0, 2, tw);
}
