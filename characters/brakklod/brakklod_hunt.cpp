// The hunt for three targets: the per-stage table, the set-up at the stage
// start, what carriers report and hand over, the radar with its beeps and
// icons, and the wait before the stage clears. Also the placed hunt object.
#include <algorithm>
#include <cmath>

#include "characters/brakklod/brakklod_local.h"
#include "core/level_state.h"
#include "characters/effects/character_effects.h"
#include "core/draw/drawing.h"
#include "core/flow/game_mode.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/task.h"
#include "events/event_runtime.h"
#include "frontend/hud/counters.h"
#include "frontend/hud/hud.h"
#include "frontend/screens/demo.h"
#include "objects/common/save_point.h"
#include "objects/effects/draw_helpers.h"
#include "objects/ground_query.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"

// Each row holds four choice counts and a key of level x 256 + act. The 0xFFFF row ends the search
// and must stay last. SetupHuntTargets puts a choice into the low four bits of an id, so a group
// drawn from one count must not exceed 16.
const HuntTableRow HuntTable[] = {
    {6, 6, 6, 3, static_cast<uint16_t>(Level::Cindrel * 256 + 2)},
    {6, 0, 12, 3, static_cast<uint16_t>(Level::Rushvane * 256 + 2)},
    {6, 0, 5, 3, static_cast<uint16_t>(Level::Jackorra * 256 + 0)},
    {3, 4, 8, 6, static_cast<uint16_t>(Level::Aerolune * 256 + 2)},
    {6, 6, 6, 3, static_cast<uint16_t>(Level::Vinecrypt * 256 + 1)},
    {0, 0, 0, 0, 0xFFFF},
};
// The index matters: slot 0 takes ids from 0x10, slot 1 from 0x20 or 0x30, slot 2 from 0x40, and
// the same index places the icon on the radar.
HuntTargetRecord HuntTargets[3];
// Set only when all three targets are chosen. While it is 0, reports and pick-ups are refused and
// the radar task ends itself.
uint32_t HuntActive;
uint32_t HuntFoundCount;
// Where player 0 is put just before the stage clears; each pick-up overwrites it, so the last one
// counts.
Vec3 HuntClearPoint;

namespace {

using brakklod::Rand01;
using brakklod::StartDelayedSound;

// Only with this event flag set can slot 1 draw an id from the 0x20 group, the ones got by
// digging.
constexpr uint32_t kDigUpgradeFlag = 281;

// Null means the id was not drawn for this hunt, which is how carriers of other ids learn that
// they are not needed.
HuntTargetRecord* recordOf(uint32_t id) {
    for (HuntTargetRecord& r : HuntTargets)
        if (r.id == id) return &r;
    return nullptr;
}

// 16 to 79 is 0x10 to 0x4F, the four id groups.
bool hunting(uint32_t id) {
    return GetPlayerCharacter(0) == Character::Brakklod && HuntActive && id >= 16 && id <= 79;
}

// A choice below n: floor(u x n x 0.99).
uint32_t choiceBelow(int32_t n) { return static_cast<uint32_t>(Rand01() * static_cast<float>(n) * 0.99f); }

float distance(const Vec3& a, const Vec3& b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return std::sqrt(x * x + y * y + z * z);
}

// Three slots 35 apart around the middle: 285, 320 and 355 at a screen scale of 1.
float slotX(int i) { return 320.0f * ScreenScaleX - 35.0f + 35.0f * static_cast<float>(i); }
float slotY() { return 480.0f * ScreenScaleY - 62.0f; }

bool hudShown() { return !HudHidden && !IsEventRunning(); }

// The radar task: the beep counter in work word A, one flash byte per slot
// in work word B, the clear-wait count in the spare word.
int8_t* flashBytes(TaskWork* tw) { return tw->workSignedBytesB; }

// Waits 60 passes, then moves the player before clearing the stage. In a mission it returns first,
// so from here the stage never clears.
void clearWait(Task* task) {
    if (GameMode == GameModeId::Mission) return;
    DisablePause();
    TaskWork* tw = task->work;
    if (++tw->spareWord < 60) return;
    if (TaskWork* p0 = PlayerTaskWorks[0]) p0->position = HuntClearPoint;
    HuntActive = 0;
    StageClear();
    FreeTask(task);
}

void radarExec(Task* task) {
    if (GetGlobalStopFlags()) return;
    TaskWork* tw = task->work;
    TaskWork* p0 = PlayerTaskWorks[0];
    if (p0 == nullptr || GetPlayerCharacter(0) != Character::Brakklod || !HuntActive) {
        FreeTask(task);
        return;
    }
    // All three are found: the player is kept from harm by a long blink timer, and the pause and
    // stage timer stop before the task turns into the clear wait.
    if (HuntFoundCount >= 3 && BrakklodHuntAllowed) {
        if (CollisionInfo* c = p0->collision)
            for (uint32_t i = 0; i < c->entryCount; ++i) c->entries[i].push = 0x70;
        PlayerBlinkTimer(p0) = 0x7FF0;
        DisablePause();
        StopStageTimer();
        // clearWait counts in this word, so it has to start at 0.
        tw->spareWord = 0;
        task->exec = clearWait;
        return;
    }
    int8_t* flash = flashBytes(tw);
    int nearest = -1;
    float nearestDistance = 400.0f;
    for (int i = 0; i < 3; ++i) {
        const HuntTargetRecord& r = HuntTargets[i];
        if (r.found) continue;
        // A target that has reported no position gets a huge distance, which leaves its icon
        // small, dim and silent.
        const float d = r.positionSet ? distance(p0->position, r.position) : 1e9f;
        int32_t frame = 2;
        float alpha = 0.2f;
        if (d <= 400.0f) {
            // At exactly 400 the icon still lights up, but the strict comparison keeps it from
            // being the nearest, so it doesn't beep.
            if (d < nearestDistance) {
                nearest = i;
                nearestDistance = d;
            }
            frame = HuntIconFrame(d);
            alpha = 1.0f;
        }
        if (hudShown()) DrawBrakklodEffectA(slotX(i), slotY(), frame, 0.5f + flash[i] * 0.005f, alpha);
    }
    if (nearest >= 0 && nearestDistance < 400.0f) {
        const int32_t interval = HuntBeepInterval(nearestDistance);
        // The counter must pass the interval, so an interval of 9 beeps on every tenth pass. It is
        // kept when the nearest target changes.
        if (static_cast<int32_t>(++tw->workWordA) > interval) {
            // Intervals run from 9 to 60, so the flash is 67 down to 16 and fits a signed byte.
            // Nearer targets flash larger.
            flash[nearest] = static_cast<int8_t>(76 - interval);
            tw->workWordA = 0;
            PlaySound(788, nullptr, 0, 0);
        }
    }
    for (int i = 0; i < 3; ++i) {
        const int f = flash[i];
        // Loses a sixteenth plus one per pass, 67 to 62 to 58, so it drops fast at first and still
        // reaches 0.
        flash[i] = static_cast<int8_t>(std::max(f - (f >> 4) - 1, 0));
    }
}

// A found icon flying to its place at the top right.
void foundIconTask(Task* task) {
    TaskWork* tw = task->work;
    // The scale holds no size here: x is the icon's present place on screen, y the place it is
    // going to.
    float& x = tw->scale.x;
    const float target = tw->scale.y;
    // Hidden for 18 passes, just as long as flyIconTask needs to bring its icon up from the radar.
    if (tw->spareWord < 18) {
        ++tw->spareWord;
    } else if (tw->mode == 0) {
        float step = (target - x) * 0.3f;
        // Each pass closes 30 percent of the gap, capped at 15. From 100 away the raw step of 30
        // is cut to 15; at 50 the two agree, so the icon slows down without a jerk.
        if (target - x < -50.0f && step < -15.0f) step = -15.0f;
        x += step;
        tw->rotation.y += 0x800;
        if (step >= -0.01f) tw->mode = 1;
    } else if (tw->mode == 1) {
        tw->rotation.y += 0x800;
        // 0x30000 is three full turns. The cosine is 1 there, so the alpha doesn't jump when it
        // becomes fixed.
        if (tw->rotation.y >= 0x30000) tw->mode = 2;
    }
    const float alpha = tw->mode == 2 ? 1.0f : std::fabs(kvCos(tw->rotation.y));
    if (tw->spareWord >= 18 && hudShown()) DrawBrakklodEffectA(x, 70.0f, 3, 1.0f, alpha);
}

void iconSpawner(Task* task) {
    TaskWork* tw = task->work;
    // Catches up with the found count, one icon for each target, and is done after the third. The
    // number goes up even when no task could be made, so the loop always ends.
    while (tw->workWordA < HuntFoundCount && tw->workWordA < 3) {
        if (Task* icon = CreateTask(kTaskWork, 3, foundIconTask)) {
            // Places run leftward, 70 apart: 588, 518 and 448 at a screen scale of 1. Each icon
            // starts 100 to the right of its own.
            icon->work->scale.y = 640.0f * ScreenScaleX - 52.0f - 70.0f * static_cast<float>(tw->workWordA);
            icon->work->scale.x = icon->work->scale.y + 100.0f;
        }
        ++tw->workWordA;
    }
    if (tw->workWordA >= 3) FreeTask(task);
}

// The icon that flies from a radar slot to the top right over 18 passes.
void flyIconTask(Task* task) {
    TaskWork* tw = task->work;
    const float t = static_cast<float>(++tw->spareWord) / 18.0f;
    const float x0 = tw->scale.x, y0 = tw->scale.y;
    const float x1 = 640.0f * ScreenScaleX - 52.0f + 100.0f, y1 = 70.0f;
    // x moves evenly but y with the square of t, which bends the path: halfway through, the icon
    // has gone half the way across and only a quarter of the way up.
    if (hudShown()) DrawBrakklodEffectA(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t * t, 3, 0.5f, 0.5f);
    if (tw->spareWord >= 18) FreeTask(task);
}

void timeDisplayTask(Task* task) {
    TaskWork* tw = task->work;
    const uint16_t count = tw->spareWord++;
    // Bits 8, 16 and 128: in each 32 passes the time is off for the first 8 and on for 24, and
    // from pass 128 it stays on.
    if ((count & 0x98) && hudShown()) {
        const NumberLayout layout{640.0f * ScreenScaleX - 190.0f, 480.0f * ScreenScaleY - 80.0f, 16.0f, 16.0f,
                                  16.0f, 0.0f};
        DrawNumberDigitsB(&layout, static_cast<int32_t>(tw->workWordA), static_cast<int32_t>(tw->workWordB));
    }
    if (count >= 180) FreeTask(task);
}

void radarFirstPass(Task* task) {
    if (FindHuntRow(CurrentLevel, CurrentAct) == nullptr) {
        FreeTask(task);
        return;
    }
    CreateTask(kTaskWork, 3, iconSpawner);
    // Swapped after the first pass, so the icon spawner is made only once per stage.
    task->exec = radarExec;
}

} // namespace

const HuntTableRow* FindHuntRow(int32_t level, int32_t act) {
    const uint16_t key = static_cast<uint16_t>(level * 256 + act);
    for (const HuntTableRow* r = HuntTable; r->key != 0xFFFF; ++r)
        if (r->key == key) return r;
    return nullptr;
}

// Distance is scaled so that 400 becomes 1. Below half, 180 gives floor(16.2) = 16, and the result
// never drops under 9; above half, 320 gives floor(43.2) = 43. Both halves meet at 18.
int32_t HuntBeepInterval(float d) {
    const float v = d * 0.0025f;
    if (v < 0.5f) return std::max(static_cast<int32_t>(std::floor(36.0f * v)), 9);
    return static_cast<int32_t>(std::floor(((std::min(v, 1.0f) - 0.5f) * 1.4f + 0.3f) * 60.0f));
}

// The results are indices into the sprite frames and follow no order of nearness. Bounds are
// strict: exactly 30 already gives 7.
int32_t HuntIconFrame(float d) {
    if (d < 30.0f) return 0;
    if (d < 50.0f) return 7;
    if (d < 100.0f) return 1;
    if (d < 300.0f) return 4;
    return 5;
}

// Clears the active flag first and sets it last, so every early return leaves the hunt off,
// whatever ids were already written.
uint32_t SetupHuntTargets() {
    HuntActive = 0;
    HuntFoundCount = 0;
    if (CurrentCharacter != Character::Brakklod) return 0;
    const HuntTableRow* row = FindHuntRow(CurrentLevel, CurrentAct);
    if (row == nullptr) return 0;
    // The demo takes fixed targets and skips the random draws.
    if (AttractDemoFlag && CurrentLevel == Level::Cindrel && CurrentAct == 2) {
        HuntTargets[0].id = 0x13;
        HuntTargets[1].id = 0x24;
        HuntTargets[2].id = 0x40;
    } else {
        for (uint32_t i = 0; i < (FrameCount & 15); ++i) crt_rand();
        if (row->count0 < 1) return 0;
        HuntTargets[0].id = 0x10 | choiceBelow(row->count0);
        if (row->count1 < 0 || row->count2 < 0 || row->count1 + row->count2 < 1) return 0;
        if (GetEventFlag(kDigUpgradeFlag) && row->count1 != 0) {
            // One draw over both groups gives each target the same chance. With counts 6 and 6, a
            // 4 becomes 0x24 and an 8 becomes 0x32.
            const uint32_t c = choiceBelow(row->count1 + row->count2);
            HuntTargets[1].id = c < static_cast<uint32_t>(row->count1) ? 0x20 | c : 0x30 | (c - row->count1);
        } else {
            HuntTargets[1].id = 0x30 | choiceBelow(row->count2);
        }
        if (row->count3 < 1) return 0;
        HuntTargets[2].id = 0x40 | choiceBelow(row->count3);
    }
    // The records outlive a stage, so the marks of the last hunt have to go before carriers
    // report.
    for (HuntTargetRecord& r : HuntTargets) {
        r.found = 0;
        r.positionSet = 0;
        r.secondPositionSet = 0;
    }
    HuntActive = 1;
    return 1;
}

// May be called again and again: each report replaces the last, so the radar can follow a moving
// carrier. 0 means the id isn't wanted or is already found.
uint32_t ReportHuntTargetPosition(uint32_t id, const Vec3* position) {
    id &= 0xFF;
    if (!hunting(id)) return 0;
    HuntTargetRecord* r = recordOf(id);
    if (r == nullptr || r->found) return 0;
    r->positionSet = 1;
    r->position = *position;
    return 1;
}

// Here the first report stands and later ones are refused. CollectHuntTarget prefers this place to
// the target's own as the restart point.
uint32_t ReportHuntTargetPositionB(uint32_t id, const Vec3* position) {
    id &= 0xFF;
    if (!hunting(id)) return 0;
    HuntTargetRecord* r = recordOf(id);
    if (r == nullptr || r->found || r->secondPositionSet) return 0;
    r->secondPositionSet = 1;
    r->secondPosition = *position;
    return 1;
}

// The found mark makes a second call for the same id return 0, so the count can't pass three. The
// count is raised first because the time display and the voice below depend on the new value.
uint32_t CollectHuntTarget(uint32_t id, const Vec3* position) {
    id &= 0xFF;
    if (!hunting(id)) return 0;
    HuntTargetRecord* r = recordOf(id);
    if (r == nullptr || r->found) return 0;
    ++HuntFoundCount;
    r->found = 1;
    PlaySound(787, nullptr, 0, 0);
    TaskWork* p0 = PlayerTaskWorks[0];
    if (Task* fx = CreateTask(kTaskWork, 6, FadingFlashTask))
        fx->work->position = ((id & 0xF0) == 0x20 && p0) ? p0->position : *position;
    // The record's index in the array is its radar slot, so the icon leaves from where it was
    // shown.
    const int slot = static_cast<int>(r - HuntTargets);
    if (Task* fly = CreateTask(kTaskWork, 6, flyIconTask)) {
        fly->work->scale.x = slotX(slot);
        fly->work->scale.y = slotY();
    }
    const Vec3 restart = r->secondPositionSet ? r->secondPosition : r->position;
    int32_t angles[3] = {0, 0, 0};
    if (p0) {
        angles[0] = p0->rotation.x;
        angles[1] = p0->rotation.y;
        angles[2] = p0->rotation.z;
    }
    SetRestartPoint(&restart, angles);
    HuntClearPoint = restart;
    // Looked for from 2.5 above the point. A height of -10000 or less is taken as no ground, and
    // the point keeps its own height.
    const float ground = GetGroundHeightAt(restart.x, restart.y + 2.5f, restart.z, nullptr);
    if (ground > -10000.0f) HuntClearPoint.y = ground;
    if (HuntFoundCount < 3) {
        if (Task* t = CreateTask(kTaskWork, 6, timeDisplayTask)) {
            uint8_t minutes = 0, seconds = 0;
            GetTimeMinSec(&minutes, &seconds);
            t->work->workWordA = minutes;
            t->work->workWordB = seconds;
        }
    }
    // The count gives sounds 1268, 1269 and 1270. The third starts after 12 passes instead of 60,
    // so that it begins within the clear wait.
    StartDelayedSound(static_cast<int32_t>(1267 + HuntFoundCount), HuntFoundCount >= 3 ? 12 : 60, 3);
    return 1;
}

// Considers only targets not yet found whose position is known. Both outputs may be null, and
// neither is written when the result is 0.
uint32_t NearestHuntTarget(const Vec3* point, Vec3* outPosition, float* outDistance) {
    if (GetPlayerCharacter(0) != Character::Brakklod || !HuntActive || HuntFoundCount >= 3) return 0;
    float best = 100000.0f;
    const HuntTargetRecord* nearest = nullptr;
    for (const HuntTargetRecord& r : HuntTargets) {
        if (r.found || !r.positionSet) continue;
        const float d = distance(*point, r.position);
        if (d < best) {
            best = d;
            nearest = &r;
        }
    }
    if (nearest == nullptr || best >= 99999.0f) return 0;
    if (outPosition) *outPosition = nearest->position;
    if (outDistance) *outDistance = best;
    return 1;
}

uint32_t IsDigNearBuriedTarget(const Vec3* point) {
    if (!HuntActive || HuntFoundCount >= 3) return 0;
    // Only slot 1 can hold an id of the 0x20 group, so the other two need no look.
    const HuntTargetRecord& r = HuntTargets[1];
    if ((r.id & 0xF0) != 0x20 || r.found || !r.positionSet) return 0;
    return distance(*point, r.position) <= 30.0f ? 1 : 0;
}

void HuntRadarTask(Task* task) {
    task->display = nullptr;
    task->exec = radarFirstPass;
    // Runs the first pass at once, so a stage without a hunt row frees the task within this same
    // call.
    radarFirstPass(task);
}

namespace brakklod {

void DelayedSoundTask(Task* task) {
    TaskWork* tw = task->work;
    // Guarded so that a start value of 0 can't wrap around: both 0 and 1 play on the first run, 60
    // on the sixtieth.
    if (tw->spareWord > 0) --tw->spareWord;
    if (tw->spareWord == 0) {
        PlaySound(static_cast<int32_t>(tw->workWordA), nullptr, 0, 0);
        FreeTask(task);
    }
}

Task* StartDelayedSound(int32_t sound, uint16_t passes, int32_t list) {
    Task* t = CreateTask(kTaskWork, list, DelayedSoundTask);
    if (t == nullptr) return nullptr;
    t->work->spareWord = passes;
    t->work->workWordA = static_cast<uint32_t>(sound);
    return t;
}

} // namespace brakklod

// ---- the placed hunt object ----

ObjectNode* EmeraldPieceModel;

namespace {

void huntObjectNoDestructor(Task*) {}

// The piece turning at twice its size, in a glow that swells and fades
// once every 32 passes with its turn.
void drawHuntObject(const TaskWork* tw) {
    // Draws only on the last logic pass of a frame, so catching up doesn't draw the piece twice.
    if (LogicPassesLeft != 0) return;
    if (EmeraldPieceModel != nullptr) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
        kvRotateY(nullptr, tw->rotation.y);
        kvScale(nullptr, kEmeraldPieceScale, kEmeraldPieceScale, kEmeraldPieceScale);
        DrawObjectTree(EmeraldPieceModel);
        kvPopMatrix1();
    }
    const float pulse = (kvSin(tw->rotation.y * 8) + 1.0f) * 0.5f;
    DrawBrakklodGlow(&tw->position, 1.5f + 0.5f * pulse, 0.4f + 0.4f * pulse);
}

void huntObjectExec(Task* task) {
    // The task is gone when this returns true, so nothing of it may be read afterwards.
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    const uint32_t id = static_cast<uint32_t>(tw->rotation.z) & 0xFF;
    // Only the 0x20 group is picked up here, by an action of class 2 less than 30 away. With other
    // ids the piece just turns and is drawn.
    if (GetPlayerCharacter(0) == Character::Brakklod && (id & 0xF0) == 0x20 && PlayerTaskWorks[0]) {
        if (distance(PlayerTaskWorks[0]->position, tw->position) < 30.0f && GetBrakklodActionClass(0) == 2) {
            CollectHuntTarget(id, &tw->position);
            FreeTask(task);
            return;
        }
    }
    tw->rotation.y += kEmeraldPieceTurn;
    drawHuntObject(tw);
}

} // namespace

void EmeraldPieceMain(Task* task) {
    TaskWork* tw = task->work;
    // While the game is stopped nothing is reported; the task stays as it is and tries again on
    // its next run.
    if (GetGlobalStopFlags()) return;
    // The target id is the low byte of the placement's third rotation word,
    // as the enemies that carry one keep it.
    const uint32_t id = static_cast<uint32_t>(tw->rotation.z) & 0xFF;
    // The placement's low-nibble flag (its first rotation word) marks a
    // second position of its target.
    if (tw->rotation.x & 0x0F) {
        // Such a placement is only a marker: it hands over its position and goes, whether or not
        // the report was taken.
        ReportHuntTargetPositionB(id, &tw->position);
        FreeTask(task);
        return;
    }
    // The report is also the test for being chosen: a piece whose id wasn't drawn, or was found
    // before, removes itself.
    if (!ReportHuntTargetPosition(id, &tw->position)) {
        FreeTask(task);
        return;
    }
    task->exec = huntObjectExec;
    task->destructor = huntObjectNoDestructor;
}
