/*
 * Shows a panel with a creature's skill levels, pips and points, and animates the rows when its
 * record changes. Each frame AL_SkillGaugeExec runs the panel's state, checks that the creature is
 * still in view, steps the counters and then draws. Only one gauge is current, and the open, keep
 * and close calls act on that one; a replaced gauge fades out in its own task. The gauge reads the
 * creature's record in place, so AL_ForgetSkillGaugeCreature has to run before that record goes.
 */
#include "garden/creature/skill_gauge.h"

#include <cstdio>
#include <string>

#include "core/frame.h"
#include "core/heap.h"
#include "core/task.h"
#include "frontend/missions/missions.h"
#include "garden/core/main_task.h"
#include "garden/creature/mopi_record.h"
#include "garden/creature/mopi_task.h"
#include "garden/creature/stand_ins.h"
#include "garden/core/world_registry.h"
#include "garden/ui/draw_2d.h"
#include "host/trace.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/music.h"

namespace {

constexpr int32_t kGaugeTaskLevel = 3;
constexpr float kHomeX = 120.0f, kHomeY = 216.0f;
// All in frames: how long a kept gauge stays, the grace before an off-screen creature closes it,
// and the gap between jingles.
constexpr int32_t kKeepFrames = 300, kTrackFrames = 100, kSoundLock = 240;
// The first step comes 60 frames after a change is noticed, the following ones 20 apart. A popup
// counter restarts at 0 after 1023.
constexpr int32_t kFirstStep = 60, kNextStep = 20, kPopupWrap = 1023;
constexpr int32_t kLevelUpJingle = 112;

// Null as soon as the gauge begins to close, though its task lives on until the panel has shrunk.
Task* Current = nullptr;
// Every gauge alive, the closing ones too: a creature that goes takes the
// gauges that read its record with it.
constexpr int32_t kLiveGauges = 4;
Task* Live[kLiveGauges] = {};

// Restarts the frame count along with the state, which is how AL_KeepSkillGauge renews the wait.
void setState(SkillGaugeWork* g, uint8_t s) {
    g->state = s;
    g->frames = 0;
}

// Clears Current without a check, so it must be given the current gauge's work.
void close(SkillGaugeWork* g) {
    g->state = kGaugeFadingOut;
    Current = nullptr;
}

// The panel slides in, fades in, is shown, fades out and shrinks away.
void runStates(Task* gauge, SkillGaugeWork* g) {
    switch (g->state) {
    case kGaugeOpening:
        setState(g, kGaugeGrowing);
        // The first frame already counts as growth: size is 1 here and reaches 5 four frames
        // later.
        if (++g->size >= 5) g->state = kGaugeFadingIn;
        break;
    case kGaugeGrowing:
        if (++g->size >= 5) {
            g->size = 5;
            setState(g, kGaugeFadingIn);
        }
        break;
    case kGaugeFadingIn:
        g->alpha += 0.1f;
        if (g->alpha >= 1.0f) {
            g->alpha = 1.0f;
            g->state = kGaugeShown;
        }
        break;
    case kGaugeKept5:
    case kGaugeKept:
        if (++g->frames > kKeepFrames) {
            setState(g, kGaugeFadingOut);
            // The check keeps a gauge that times out from clearing a newer one.
            if (Current == gauge) Current = nullptr;
        }
        break;
    case kGaugeFadingOut:
        g->alpha -= 0.1f;
        if (g->alpha < 0.0f) {
            g->alpha = 0.0f;
            g->state = kGaugeShrinking;
        }
        break;
    case kGaugeShrinking:
        if (g->size <= 1) {
            g->size = 0;
            g->state = kGaugeGone;
        } else {
            --g->size;
        }
        break;
    case kGaugeGone: FreeTask(gauge); break;
    default: break;
    }
}

// While shown: a creature gone off the screen (behind the camera, or beyond
// x 640) takes its gauge with it. Where it stands on the screen is taken as
// the scene is drawn.
void track(SkillGaugeWork* g) {
    if (g->state != kGaugeShown && g->state != kGaugeKept) return;
    // The point tested was stored by the last draw. The first 100 frames are exempt, so a creature
    // still coming into view keeps its gauge.
    if (++g->trackingFrames > kTrackFrames && (g->screenPoint.z <= 0.0f || g->screenPoint.x > 640.0f)) close(g);
    if (g->trackingReset == 1) {
        g->targetX = kHomeX;
        g->trackingFrames = g->trackingReset = 0;
    }
}

// The creature's point on the screen and its depth in the view (positive
// in front of the camera), under the scene's view.
void project(SkillGaugeWork* g) {
    // With no creature to read, the last point stands.
    if (g->creature == nullptr || g->creature->work == nullptr) return;
    Matrix view;
    kvGetMatrix(&view);
    Vec3 eye{};
    kvTransformPoint(&view, &g->creature->work->position, &eye);
    float at[2] = {0, 0};
    kvProjectToScreen(&view, &g->creature->work->position, at);
    g->screenPoint = {at[0], at[1], eye.z};
}

void countRows(SkillGaugeWork* g) {
    for (int32_t k = 0; k < kSkillGaugeRows; ++k) {
        SkillGaugeRow& row = g->rows[k];
        // 0 means no popup. advanceRows sets 1 to start one, and drawRow shows it through frame
        // 120; the rest of the count passes unseen.
        if (row.popupFrames != 0) row.popupFrames = row.popupFrames >= kPopupWrap ? 0 : row.popupFrames + 1;
        const uint16_t points = g->record->statPoints[k];
        // Points climb by one every eighth frame but fall by one each frame: ten points take about
        // 80 frames up and ten down.
        if (row.points < points && FrameCount % 8 == 0) ++row.points;
        else if (row.points > points) --row.points;
    }
}

// One advance of every row toward the record: pips walk up through the
// levels still to show (a level-up at the eleventh pip), or down to the
// record's pips once the level is reached.
bool advanceRows(SkillGaugeWork* g) {
    bool changed = false;
    for (int32_t k = 0; k < kSkillGaugeRows; ++k) {
        SkillGaugeRow& row = g->rows[k];
        // The shown level has caught up, so the pips can only come down from here.
        if (row.level >= g->record->statLevel[k]) {
            if (row.pips > AL_RecordPips(g->record, k)) {
                --row.pips;
                changed = true;
            }
            continue;
        }
        changed = true;
        // Example: at level 3 with 8 pips and a record at level 4, the pips go to 9, to 10, and
        // the third step makes it level 4 with 0 pips.
        if (++row.pips < 11) continue;
        row.pips = 0;
        ++row.level;
        row.popupFrames = 1;
        row.popupLevel = row.level;
        // Rows that level up within 240 frames of a jingle still get their popup but ring no
        // second one.
        if (g->soundLock == 0) {
            PlayJingle(kLevelUpJingle);
            g->soundLock = kSoundLock;
        }
    }
    return changed;
}

// While idle, compares the rows with the record and starts the first wait on any difference. While
// pending, it takes a step whenever the countdown runs out.
void advance(SkillGaugeWork* g) {
    if (!g->pending) {
        for (int32_t k = 0; k < kSkillGaugeRows; ++k) {
            const SkillGaugeRow& row = g->rows[k];
            if (row.level != g->record->statLevel[k] || row.pips != AL_RecordPips(g->record, k)) {
                g->pending = 1;
                g->stepCountdown = kFirstStep;
                break;
            }
        }
        return;
    }
    if (--g->stepCountdown > 0) return;
    // A step that changes nothing ends the run; the comparison above is made again from the next
    // frame.
    if (advanceRows(g)) g->stepCountdown = kNextStep;
    else g->pending = 0;
}

void drawRow(const SkillGaugeWork* g, int32_t k) {
    const SkillGaugeRow& row = g->rows[k];
    const float x = g->x - 72.0f, y = g->y - 96.0f + 40.0f * static_cast<float>(k);
    AL_DrawSkillGaugeStandIn(kGaugeLabel0 + k, x, y, g->alpha);
    // Two digits with a leading zero: level 7 reads 07.
    AL_DrawSkillGaugeStandIn(kGaugeDigit0 + row.level / 10 % 10, x + 24.0f, y, g->alpha);
    AL_DrawSkillGaugeStandIn(kGaugeDigit0 + row.level % 10, x + 36.0f, y, g->alpha);
    AL_Draw2DSpriteEx(row.points, x + 86.0f, y + 5.0f, -1, -1, g->alpha);
    AL_Draw2DPanel(row.points, x + 49.0f, y + 20.0f, 92.0f, 8.0f, -1, -1, g->alpha);
    // While levels are still to be gained the second bar stands full at 10, since the row must
    // first run through the whole bar.
    const int32_t second = row.level < g->record->statLevel[k] ? 10 : AL_RecordPips(g->record, k);
    AL_DrawAnchoredRect(row.pips, second, x + 49.0f, y + 26.0f, 92.0f, 4.0f, -1, -1, g->alpha);
    // Two halves of 60 frames: the level-up sign, then the new level's digits. Each climbs half a
    // unit a frame, is solid for 30 frames and fades over the next 30, so at frame 45 the sign is
    // 22.5 up at half strength.
    const int32_t f = row.popupFrames;
    if (f >= 1 && f <= 60) {
        const float a = f <= 30 ? 1.0f : 1.0f - static_cast<float>(f - 30) / 30.0f;
        AL_DrawSkillGaugeStandIn(kGaugeLevelUp, x + 201.0f, y - 0.5f * static_cast<float>(f), a * g->alpha);
    } else if (f >= 61 && f <= 120) {
        const float a = f <= 90 ? 1.0f : 1.0f - static_cast<float>(f - 90) / 30.0f;
        const float up = y - 0.5f * static_cast<float>(f - 60);
        AL_DrawSkillGaugeStandIn(kGaugeDigit0 + row.popupLevel / 10 % 10, x + 201.0f, up, a * g->alpha);
        AL_DrawSkillGaugeStandIn(kGaugeDigit0 + row.popupLevel % 10, x + 213.0f, up, a * g->alpha);
    }
}

} // namespace

// Rounds to the nearest ten: 44 gives 4, 45 gives 5, and 95 gives 10.
int32_t AL_RecordPips(const MopiRecord* record, int32_t skill) { return (record->statProgress[skill] + 5) / 10; }

Task* AL_GetSkillGauge() { return Current; }

// Takes null and returns null, so callers can pass Current without testing it.
SkillGaugeWork* AL_GetSkillGaugeWork(Task* gauge) {
    // The head is the record's first member: the task's work is the record.
    return gauge != nullptr && gauge->work != nullptr ? reinterpret_cast<SkillGaugeWork*>(gauge->work) : nullptr;
}

void AL_OpenSkillGauge(Task* creature) {
    if (creature == nullptr || AL_GetMopiRecord(creature) == nullptr) return;
    // The old gauge fades from whatever alpha it has while the new one opens.
    if (SkillGaugeWork* old = AL_GetSkillGaugeWork(Current)) close(old);
    Current = nullptr;
    Task* task = CreateTask(0, kGaugeTaskLevel, AL_SkillGaugeExec);
    if (task == nullptr) return;
    auto* g = static_cast<SkillGaugeWork*>(AllocMemoryZero(1, sizeof(SkillGaugeWork)));
    if (g == nullptr) {
        FreeTask(task);
        return;
    }
    task->work = &g->head;
    task->display = AL_SkillGaugeDisplay;
    task->destructor = AL_SkillGaugeRelease;
    g->frames = 10;
    g->x = g->targetX = kHomeX;
    g->y = g->targetY = kHomeY;
    g->creature = creature;
    g->record = AL_GetMopiRecord(creature);
    // Counts as on screen until the first draw stores the real point.
    g->screenPoint = {kHomeX, kHomeY, 1.0f};
    // Rows start equal to the record, so only changes made while the gauge is open are animated.
    for (int32_t k = 0; k < kSkillGaugeRows; ++k)
        g->rows[k] = {g->record->statLevel[k], static_cast<int8_t>(AL_RecordPips(g->record, k)),
                      g->record->statPoints[k], 0, 0};
    Current = task;
    if (host::trace::enabled()) {
        const int32_t slot = creature->worldEntry != nullptr ? creature->worldEntry->slot : -1;
        host::trace::event("garden", "gauge " + std::to_string(slot));
    }
    for (Task*& slot : Live)
        if (slot == nullptr) {
            slot = task;
            break;
        }
}

void AL_OpenSkillGaugeInGarden(Task* creature) {
    if (!IsGardenProper(AL_GetCurrentStage())) return;
    AL_OpenSkillGauge(creature);
    if (SkillGaugeWork* g = AL_GetSkillGaugeWork(Current)) {
        g->targetX = g->x = kHomeX;
        g->trackingReset = 0;
    }
}

// A null creature closes whichever gauge is current; otherwise it must be that creature's.
void AL_CloseSkillGauge(Task* creature) {
    SkillGaugeWork* g = AL_GetSkillGaugeWork(Current);
    if (g != nullptr && (creature == nullptr || g->creature == creature)) close(g);
}

// Each call restarts the 300-frame wait, so the gauge stays for as long as the calls keep coming.
void AL_KeepSkillGauge(Task* creature) {
    SkillGaugeWork* g = AL_GetSkillGaugeWork(Current);
    if (g != nullptr && g->creature == creature) setState(g, kGaugeKept);
}

void AL_SkillGaugeExec(Task* gauge) {
    SkillGaugeWork* g = AL_GetSkillGaugeWork(gauge);
    if (g == nullptr || g->record == nullptr) return;
    runStates(gauge, g);
    if (g->state == kGaugeGone) return;
    track(g);
    // Covers 4 percent of the remaining distance each frame: 100 away becomes 96.
    g->x += (g->targetX - g->x) * 0.04f;
    if (g->soundLock > 0) --g->soundLock;
    countRows(g);
    advance(g);
    // Drawn from its own frame: the task lists draw by themselves only
    // while the game is paused.
    if (gauge->display != nullptr) gauge->display(gauge);
}

void AL_SkillGaugeDisplay(Task* gauge) {
    SkillGaugeWork* g = AL_GetSkillGaugeWork(gauge);
    if (g == nullptr || g->record == nullptr) return;
    // Goes before the early return, so track gets a fresh point even in frames where the panel is
    // not drawn.
    project(g);
    if (IsMissionCardShowing() || g->state == kGaugeOpening || LogicPassesLeft != 0) return;
    AL_Begin2DSprites();
    // Each size step adds 20 to the height, so full size 5 gives 100. The middle piece is then
    // drawn at 0, 40 and 80.
    const float height = static_cast<float>(g->size / 2) * 40.0f + (g->size % 2 != 0 ? 20.0f : 0.0f);
    AL_DrawSkillGaugeStandIn(kGaugePanelTop, g->x, g->y - height * 0.5f - 12.0f, 0.4f);
    for (float dy = 0.0f; dy < height; dy += 40.0f)
        AL_DrawSkillGaugeStandIn(kGaugePanelMiddle, g->x, g->y - height * 0.5f + dy, 0.4f);
    AL_DrawSkillGaugeStandIn(kGaugePanelBottom, g->x, g->y + height * 0.5f, 0.4f);
    if (g->alpha > 0.01f) {
        for (int32_t k = 0; k < kSkillGaugeRows; ++k) drawRow(g, k);
        // The ninth byte stays zero and ends a name that fills all eight.
        char name[9] = {};
        for (int32_t i = 0; i < 8; ++i) name[i] = static_cast<char>(g->record->name[i]);
        // The gauge's alpha goes in the top byte, over white.
        const uint32_t a = static_cast<uint32_t>(g->alpha * 255.0f) << 24;
        AL_Draw2DSprite(name, g->x, g->y - 124.0f, 21.0f, 21.0f, 0, 0, a | 0xFFFFFF, 0);
    }
    AL_End2DSprites();
}

// Drops both kinds of pointer to the task, so later calls and the Live walk cannot reach a freed
// gauge.
void AL_SkillGaugeRelease(Task* gauge) {
    if (Current == gauge) Current = nullptr;
    for (Task*& slot : Live)
        if (slot == gauge) slot = nullptr;
}

void AL_ForgetSkillGaugeCreature(Task* creature) {
    for (Task* gauge : Live) {
        SkillGaugeWork* g = AL_GetSkillGaugeWork(gauge);
        if (g == nullptr || g->creature != creature) continue;
        // Both pointers are cleared before the free, so exec and display return early if they are
        // still called for this gauge.
        g->creature = nullptr;
        g->record = nullptr;
        FreeTask(gauge);
    }
}
