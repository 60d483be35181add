// Level 21's level and background tasks, the arena box that keeps the
// player on the floor, the two hints, the machine's hum and voices, and the
// arena's decoration with its chasing lamps.
#include "bosses/machines/stompax/stompax.h"

#include <algorithm>

#include "bosses/common/life_gauge.h"
#include "bosses/machines/stompax/material_flags.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_fog.h"
#include "core/draw/stage_lights.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/math/game_math.h"
#include "core/message/fonts.h"
#include "core/settings.h"
#include "core/task.h"
#include "enemies/misc/boss_title.h"
#include "fields/field_destructors.h"
#include "fields/scroll_uv.h"
#include "frontend/hud/counters.h"
#include "objects/common/hints.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/player_slots.h"

// Runs Level 21 around the Stompax fight: the level task goes from a halted timer to music,
// machine and title, then clamps the player's place on each fight pass. The machine's task drives
// the hum and the hints, whose counters live in the two records below and so last from call to
// call. Both hints share one cooldown and one count of falls. The decoration task works apart from
// these, with the lamp task as its child; both advance on each logic pass but draw only when no
// more passes are left in the frame.
StompaxHintState StompaxHints;
static StompaxHumState StompaxHum;

namespace {

// StompaxLevelTask moves itself through the first three values in order and spends one pass on
// each of the first two.
enum LevelMode : int8_t { kLevelStart, kLevelSetUp, kLevelFight, kLevelFogOff };

constexpr int32_t kFightMusic = 34;
constexpr int32_t kHumSound = 478;
// How many updates the hum lasts after the latest StartStompaxHum.
constexpr int8_t kHumPasses = 60;
// The place in this list is the index PlayStompaxVoice takes; the sound numbers are not in rising
// order, so index 2 plays 172.
constexpr int32_t kVoices[5] = {174, 175, 172, 173, 176};
constexpr int32_t kHintAVoice = 1578, kHintBVoice = 1937;
// Counted down by UpdateStompaxHintA, one per call, in the single cooldown that both hints obey.
constexpr int32_t kHintCooldown = 300;
constexpr int32_t kHintATime = 9000; // hundredths of the stage timer: 90 seconds
// Masked out of the decoration and lamp models at set-up, so that DrawLit alone decides for each
// draw whether it is on.
constexpr uint32_t kLitBit = 0x2000000u;
constexpr float kDecorationRange = 1000000.0f;

// The arena box that holds player 0.
constexpr float kBoxX0 = -515.0f, kBoxX1 = -375.0f;
// The lower bound lies under the machine's floor height of -1.36, so a player standing on the
// floor is not lifted by the clamp.
constexpr float kBoxY0 = -3.0f, kBoxY1 = 45.0f;
constexpr float kBoxZ0 = 930.0f, kBoxZ1 = 1480.0f;

// The view rows of the level's one act, by clip level: fog, the sky's and
// the stage's view ranges.
struct StompaxFogRow {
    StageFog fog;
    float skyNear, skyFar, stageNear, stageFar;
};
// The rows differ only in the stage's far range, which shrinks from 3000 to 1800 to 1000 as the
// clip level rises. The ranges are negative numbers.
constexpr StompaxFogRow kFogRows[3] = {
    {{-1206.0f, 3444.0f, 0xFF3B3862, 1}, -1.0f, -10000.0f, -1.0f, -3000.0f},
    {{-1206.0f, 3444.0f, 0xFF3B3862, 1}, -1.0f, -10000.0f, -1.0f, -1800.0f},
    {{-1206.0f, 3444.0f, 0xFF3B3862, 1}, -1.0f, -10000.0f, -1.0f, -1000.0f},
};

// One list per hint and text language: Korean (EUC-KR), English, French,
// Spanish and German (Latin-1).
const HintPage kHintAKorean[] = {{"\x07\xB4\xD9\xB8\xAE\xB8\xA6 \xB3\xEB\xB7\xC1\xBC\xAD\n\xB1\xD5\xC7\xFC\xC0\xBB \xB9\xAB\xB3\xCA\xB6\xDF\xB7\xC1!", 120}, {nullptr, 0}};
// The literal is split after \x07 because a hex escape takes in every hex digit that follows:
// joined to "Aim" it would read as \x07A. The same goes for the other texts here that begin with A
// or D. A null text ends each list.
const HintPage kHintAEnglish[] = {{"\x07" "Aim for the legs\nand make it lose its balance.", 120}, {nullptr, 0}};
const HintPage kHintAFrench[] = {{"\x07Vise les jambes\npour lui faire perdre l'\xE9quilibre.", 120}, {nullptr, 0}};
const HintPage kHintASpanish[] = {{"\x07\xA1" "Apunta a las patas\ny hazle perder el equilibrio!", 120}, {nullptr, 0}};
const HintPage kHintAGerman[] = {{"\x07Ziele auf die Beine\nund bring es aus dem Gleichgewicht.", 120}, {nullptr, 0}};
// The order must match the values of TextLanguage, which indexes this table and kHintB; entry 1,
// English, also serves for a language out of range.
const HintPage* const kHintA[kTextLanguageCount] = {kHintAKorean, kHintAEnglish, kHintAFrench, kHintASpanish, kHintAGerman};
const HintPage kHintBKorean[] = {{"\x07\xB4\xD9\xB8\xAE\xB8\xB8 \xB3\xEB\xB8\xAE\xC1\xF6 \xB8\xB6.\n\xC1\xB6\xC1\xBE\xBC\xAE\xC0\xBB \xB3\xEB\xB7\xC1!", 120}, {nullptr, 0}};
const HintPage kHintBEnglish[] = {{"\x07" "Don't just aim for the legs.\nAim for the cockpit!", 120}, {nullptr, 0}};
const HintPage kHintBFrench[] = {{"\x07Ne vise pas que les jambes.\nVise le cockpit !", 120}, {nullptr, 0}};
const HintPage kHintBSpanish[] = {{"\x07No apuntes solo a las patas.\n\xA1" "Apunta a la cabina!", 120}, {nullptr, 0}};
const HintPage kHintBGerman[] = {{"\x07Ziele nicht nur auf die Beine.\nZiele auf das Cockpit!", 120}, {nullptr, 0}};
const HintPage* const kHintB[kTextLanguageCount] = {kHintBKorean, kHintBEnglish, kHintBFrench, kHintBSpanish, kHintBGerman};

void SetStompaxViewRows() {
    // The clamp keeps an odd clip level setting inside the three rows: a value of 5 uses row 2.
    const StompaxFogRow& r = kFogRows[std::clamp(static_cast<int>(GetClipLevelSetting()), 0, 2)];
    CurrentStageFog = r.fog;
    FogEmulationRangeB[0] = r.skyNear;
    // The sky's far range is pushed 1000 further out than the row says, from -10000 to -11000; the
    // stage's range is used as it stands.
    FogEmulationRangeB[1] = r.skyFar - 1000.0f;
    FogEmulationRangeA[0] = r.stageNear;
    FogEmulationRangeA[1] = r.stageFar;
    SetLightColor(0, 1.0f, 1.0f, 1.0f);
}

// The decoration keeps its counter in work word A and its phase, blink
// flag, level and act in the bytes of word B.
enum DecorationByte { kDecorationPhase, kDecorationBlink, kDecorationLevel, kDecorationAct };

constexpr int kLampCount = 10;
// Laid over the lamp task's motion work with ViewOf, so it must fit in that block. The lit bytes
// are written by StompaxDecorationLampExec and read by LampDisplay.
struct LampWork {
    int32_t counter;
    // In phase 0 the number of shifts made by the chase, in phase 1 a place from 0 to 39 in the
    // one-lamp sequence.
    int32_t step;
    uint8_t phase;
    uint8_t lit[kLampCount];
};

void DecorationDisplay(Task* task);
void LampDisplay(Task* task);

} // namespace

// ---- the level ----

void StompaxLevelTask(Task* task) {
    TaskWork* tw = task->work;
    SetCameraFlag4(0);
    switch (tw->mode) {
    case kLevelStart:
        tw->mode = kLevelSetUp;
        // The timer stays halted through set-up and the opening; StompaxIntroAction starts it when
        // the fight begins.
        StopStageTimer();
        break;
    case kLevelSetUp:
        InitMusic();
        SetMusic(kFightMusic);
        StopStageTimer();
        // This only makes the task. The machine sets itself up in the first pass of StompaxExec.
        CreateStompax();
        CreateBossTitle("STOMPAX", -1, 240, 120);
        tw->mode = kLevelFight;
        // On a retry the hints keep their done flags and fall count from the try before, so a hint
        // already shown does not come again.
        if (GetStageRetryCount() == 0) {
            UpdateStompaxHintA(1);
            UpdateStompaxHintB(1);
        }
        break;
    case kLevelFight:
        KeepPlayerInStompaxArena();
        break;
    case kLevelFogOff:
        FogOff();
        break;
    default:
        break;
    }
}

void KeepPlayerInStompaxArena() {
    TaskWork* p = PlayerTaskWorks[0];
    // Player 0 may have no task at the moment, and then there is nothing to hold.
    if (p == nullptr) return;
    // Only the position is changed, not any speed: a player at x -520 is put back to -515 on each
    // pass that finds him outside.
    p->position.z = std::clamp(p->position.z, kBoxZ0, kBoxZ1);
    p->position.x = std::clamp(p->position.x, kBoxX0, kBoxX1);
    p->position.y = std::clamp(p->position.y, kBoxY0, kBoxY1);
}

void StompaxBgTask(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case 0:
        SetClearColor(30, 30, 30);
        SetStompaxViewRows();
        tw->mode = 1;
        break;
    case 1:
        break;
    case 2:
        // A reload takes two passes: this one only returns to mode 0, and the next sets the clear
        // colour and view rows again, with the clip level then in force.
        tw->mode = 0;
        break;
    default:
        FreeTask(task);
        break;
    }
}

// ---- hum, voices and hints ----

void StartStompaxHum() { StompaxHum.countdown = kHumPasses; }

// The sound starts on the first update after StartStompaxHum and stops once 60 more updates pass
// without a new call. A caller that repeats the call while its action lasts therefore keeps one
// unbroken hum, since each call sets the countdown back to 60.
void UpdateStompaxHum() {
    if (StompaxHum.playing) {
        // The countdown is at zero when the sound stops, so the branch below does not start it
        // again by itself.
        if (--StompaxHum.countdown <= 0) {
            StopSoundById(kHumSound);
            StompaxHum.playing = 0;
        }
    } else if (StompaxHum.countdown > 0) {
        PlaySoundVolume(kHumSound, nullptr, 1, 0);
        StompaxHum.playing = 1;
    }
}

void ResetStompaxHum() { StompaxHum = {}; }

void PlayStompaxVoice(int32_t index) {
    if (index < 0 || index >= 5) return;
    PlayVoice(kVoices[index]);
}

// A nonzero argument clears the shared cooldown and fall count as well as this hint's own flag.
// Otherwise one call is one pass of waiting or a try at showing the hint.
void UpdateStompaxHintA(int32_t reset) {
    StompaxHintState& h = StompaxHints;
    if (reset != 0) {
        h.cooldown = 0;
        h.hintADone = 0;
        h.legHitCount = 0;
        return;
    }
    // The cooldown runs down here and not in UpdateStompaxHintB, so hint B depends on this
    // function being called too, even after hint A is done.
    if (h.cooldown > 0) {
        --h.cooldown;
        return;
    }
    if (h.hintADone) return;
    // A fall before the hint makes it needless; the pass still runs on.
    if (h.legHitCount != 0) h.hintADone = 1;
    // Only the first try waits for the timer; on a retry a hint not yet done shows straight away.
    if (GetStageRetryCount() == 0) {
        uint8_t minutes = 0, seconds = 0, hundredths = 0;
        GetTime(&minutes, &seconds, &hundredths);
        // A timer of 1:30.00 gives (60 + 30) * 100 = 9000 and still waits, 1:30.01 gives 9001 and
        // passes. If a fall has just set hintADone, returning here means the hint is never shown.
        if ((minutes * 60 + seconds) * 100 + hundredths <= kHintATime) return;
    }
    ShowHintMessages(kHintA[TextLanguage < kTextLanguageCount ? TextLanguage : 1], kHintAVoice);
    h.hintADone = 1;
    h.cooldown = kHintCooldown;
}

// The reset leaves the fall count alone; UpdateStompaxHintA clears that.
void UpdateStompaxHintB(int32_t reset) {
    StompaxHintState& h = StompaxHints;
    if (reset != 0) {
        h.cooldown = 0;
        h.hintBDone = 0;
        return;
    }
    if (h.cooldown > 0 || h.hintBDone) return;
    // Once the machine has lost any of its 5 points the hint is marked done, yet this pass goes on
    // and can still show it if enough falls are counted.
    if (BossHitPoints < 5.0f) h.hintBDone = 1;
    // The third counted fall is the first that passes, as 2 > 2 fails and 3 > 2 holds.
    if (h.legHitCount > 2) {
        ShowHintMessages(kHintB[TextLanguage < kTextLanguageCount ? TextLanguage : 1], kHintBVoice);
        h.hintBDone = 1;
        h.cooldown = kHintCooldown;
    }
}

void CountStompaxFall() { ++StompaxHints.legHitCount; }

// ---- the decoration ----

void StompaxArenaDecoration(Task* task) {
    TaskWork* tw = task->work;
    uint8_t* bytes = tw->workBytesB;
    if (tw->mode == 0) {
        tw->rotation.x = tw->rotation.y = tw->rotation.z = 0;
        bytes[kDecorationLevel] = static_cast<uint8_t>(CurrentLevel);
        bytes[kDecorationAct] = static_cast<uint8_t>(CurrentAct);
        // The lit bit is taken off the shared models themselves; without this they would stay lit
        // when DrawLit adds nothing.
        MaskModelMaterialFlags(StompaxData.decoration, ~kLitBit);
        MaskModelMaterialFlags(StompaxData.lamp, ~kLitBit);
        // Made once, in the set-up pass. The lamps take their place from this task and run through
        // RunChildTasks below.
        CreateChildTask(kTaskWork | kTaskMotionWork, StompaxDecorationLampExec, task);
        task->display = DecorationDisplay;
        task->destructor = DeleteTaskNow;
        tw->mode = 1;
    }
    // Once the range check has removed the task nothing of it may be touched, so the pass ends
    // before the counter and the children.
    if (KillIfOutOfRangeSq(task, kDecorationRange)) return;
    // The phase flips each time 360 passes are full: one stretch of blinking, then one of
    // scrolling.
    if (++tw->workIntA >= 360) {
        tw->workIntA = 0;
        bytes[kDecorationPhase] ^= 1;
    }
    if (bytes[kDecorationPhase] == 0) {
        // Dark for counts 0 to 29 of each 60 and lit for 30 to 59, so six blinks fill the 360
        // passes.
        bytes[kDecorationBlink] = (tw->workIntA % 60) >= 30;
    } else {
        bytes[kDecorationBlink] = 0;
        for (int s = 0; s < 2; ++s)
            if (StompaxData.scrolls[s] != nullptr) ScrollModelUV(StompaxData.scrolls[s]);
    }
    // This surface scrolls in both phases, unlike the two above.
    if (StompaxData.scrolls[2] != nullptr) ScrollModelUV(StompaxData.scrolls[2]);
    DecorationDisplay(task);
    RunChildTasks(task);
}

void StompaxDecorationLampExec(Task* task) {
    auto* w = ViewOf<LampWork>(task->motionWork);
    if (w == nullptr) return;
    ++w->counter;
    if (w->phase == 0) {
        // A chase: every third lamp, shifted by one each step.
        if (w->counter % 10 == 0) {
            // With step 1 lamps 2, 5 and 8 are lit, with step 2 lamps 1, 4 and 7, with step 3
            // lamps 0, 3, 6 and 9: the lights run toward lower numbers.
            ++w->step;
            for (int l = 0; l < kLampCount; ++l) w->lit[l] = (l + w->step) % 3 == 0;
        }
        // After 80 shifts the lamps are all cleared, because the next phase changes one lamp at a
        // time and counts on a dark start.
        if (w->counter >= 800) {
            w->phase = 1;
            w->counter = w->step = 0;
            std::fill(std::begin(w->lit), std::end(w->lit), 0);
        }
    } else if (w->counter % 6 == 0) {
        // One lamp at a time: 0-9 on, 0-9 off, 9-0 on, 9-0 off.
        const int round = w->step / kLampCount, k = w->step % kLampCount;
        // Step 25 is round 2 with k = 5, so lamp 9 - 5 = 4; step 5 is round 0 and lamp 5.
        const int lamp = round < 2 ? k : kLampCount - 1 - k;
        // Even rounds light lamps and odd rounds put them out.
        w->lit[lamp] = round % 2 == 0;
        // Forty steps of 6 passes make 240. The last round has put out each lamp, so the chase
        // starts from dark again.
        if (++w->step >= 4 * kLampCount) {
            w->phase = 0;
            w->counter = w->step = 0;
        }
    }
    LampDisplay(task);
}

namespace {

// The masks are saved and restored around a lit draw so that the bit does not carry over to
// whatever is drawn next.
void DrawLit(ObjectNode* node, bool lit) {
    if (node == nullptr) return;
    if (lit) {
        SaveAttrMasks();
        SetAttrMaskBits(0, kLitBit);
    }
    DrawObject(node);
    if (lit) RestoreAttrMasks();
}

void DecorationDisplay(Task* task) {
    if (LogicPassesLeft != 0 || StompaxData.decoration == nullptr) return;
    const TaskWork* tw = task->work;
    const Vec3& origin = StompaxData.decoration->position;
    SetTexlist(StompaxData.texlist);
    kvPushMatrix(nullptr);
    // The node's own position is taken off first, since DrawObject adds it again: with the task at
    // x -430 and the node at 100, the shift is -530 and the model lands on -430.
    kvTranslate(nullptr, tw->position.x - origin.x, tw->position.y - origin.y, tw->position.z - origin.z);
    DrawLit(StompaxData.decoration, tw->workBytesB[kDecorationBlink] != 0);
    kvPopMatrix1();
    // Drawn after the pop, so these stand at the places held in their own nodes and not at the
    // task's.
    for (ObjectNode* tree : StompaxData.arenaTrees)
        if (tree != nullptr) DrawObject(tree);
}

void LampDisplay(Task* task) {
    // The parent is needed because the lamps have no place of their own; they are drawn around its
    // position.
    if (LogicPassesLeft != 0 || StompaxData.lamp == nullptr || task->parent == nullptr) return;
    const auto* w = ViewOf<LampWork>(task->motionWork);
    const Vec3& at = task->parent->work->position;
    SetTexlist(StompaxData.texlist);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, at.x, at.y, at.z);
    if (StompaxData.lampBase != nullptr) DrawObject(StompaxData.lampBase);
    for (int l = 0; l < kLampCount; ++l) {
        // One lamp model serves all ten places. The push and pop in each round keep each place
        // measured from the parent and not from the lamp before.
        kvPushMatrix(nullptr);
        const Vec3& p = StompaxData.lampPlaces[l];
        kvTranslate(nullptr, p.x, p.y, p.z);
        kvRotateY(nullptr, StompaxData.lampTurns[l]);
        DrawLit(StompaxData.lamp, w != nullptr && w->lit[l]);
        kvPopMatrix1();
    }
    kvPopMatrix1();
}

} // namespace
