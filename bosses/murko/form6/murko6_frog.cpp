// The frog that lives inside the sixth form, which Gub hooks with his lure
// and lands to win the fight; and two of the boss's small effects: the
// shield shown where a hit is shrugged off and the streams of its suction.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "bosses/common/boss_actions.h"
#include "bosses/common/life_gauge.h"
#include "bosses/murko/form6/murko6.h"
#include "platform/sound/music.h"
#include "objects/common/object_helpers.h"
#include "bosses/common/boss_helpers.h"
#include "bosses/murko/murko_players.h"
#include "characters/gub/fishing/fishing_state.h"
#include "characters/gub/fishing/lure.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/math/game_math.h"
#include "core/math/morph.h"
#include "objects/node_matrices.h"
#include "core/task.h"
#include "host/trace.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/land/land_line.h"
#include "player/player_slots.h"

// Set to 1 when the frog is landed. Nothing in the frog's own steps clears it.
uint8_t Murko6FrogCaught = 0;
// Passes for moods 0 to 3. The timer has to drop below 0 before the mood moves on, so an entry of
// 120 lasts 121 passes.
const int16_t Murko6FrogMoodTimes[4] = {120, 60, 120, 60};
// The frog's size for interest 0, 1 and 2. The same number widens the reach in which a lure draws
// its interest.
const float Murko6FrogScales[3] = {1.0f, 1.5f, 2.0f};
// There is one shared state, not one per task, so only one frog can be alive at a time.
Murko6FrogState Murko6FrogNow;

namespace {

enum FrogMode : int8_t { kFrogStart, kFrogInside, kFrogHooked, kFrogLanded };
enum FrogAction : int8_t { kFrogSwim, kFrogStruggle, kFrogOut };
constexpr int32_t kCastingAction = 35;
// Set in the work's flags while the frog is inside the boss. The marker is drawn only while it is
// set.
constexpr uint16_t kInside = 0x0100;

float& FrogFrame(TaskWork* tw) { return tw->workFloatA; }
int8_t& FrogAction(TaskWork* tw) { return tw->spareSignedBytes[0]; }
int16_t& PauseTimer(TaskWork* tw) { return tw->spareHalf; }

// The clamp keeps a bad action number inside the table's three entries.
const Action* ActionOf(TaskWork* tw) { return Murko6Drawing.frogActions[std::clamp<int>(FrogAction(tw), 0, 2)]; }

// With no motion the length is 1, so the exec's counter wraps at once and the frame stays at 0.
float FrogFrames(TaskWork* tw) {
    const Action* a = ActionOf(tw);
    return a != nullptr && a->motion != nullptr ? static_cast<float>(a->motion->frameCount) : 1.0f;
}

// Player 0's action: the mode of his work (Gub waits on a cast line in 35).
int32_t PlayerAction() {
    const TaskWork* tw = PlayerTaskWorks[0];
    return tw != nullptr ? tw->mode : -1;
}

// The inhale's alpha and the two scroll offsets.
struct InhaleWork {
    // Kept in the inhale task's motion work and cleared on its first pass.
    float alpha;
    int16_t offset[2];
};
// The streams' original coordinates. The scroll overwrites those in the models, so it needs an
// untouched copy to count from.
int16_t savedUvs[2][kMurko6InhaleCoords][2];
bool uvsSaved;

// For a trace reader, every 8th pass while the frog is inside: where Gub,
// the frog and the lure of a cast line (or none) are, and the frog's mood.
void TraceFrog(const TaskWork* frog, const Vec3* lure) {
    if (!host::trace::enabled() || (Murko6FrogNow.moodTimer & 7) != 0) return;
    const TaskWork* p = MurkoPlayerWork(0);
    const Vec3 pp = p != nullptr ? p->position : Vec3{};
    char text[200], line[64] = "none";
    if (lure != nullptr)
        std::snprintf(line, sizeof line, "%.1f %.1f %.1f", static_cast<double>(lure->x), static_cast<double>(lure->y),
                      static_cast<double>(lure->z));
    std::snprintf(text, sizeof text, "murko6frog mood %d frog %.1f %.1f %.1f player %.1f %.1f %.1f action %d lure %s",
                  Murko6FrogNow.mood, static_cast<double>(frog->position.x), static_cast<double>(frog->position.y),
                  static_cast<double>(frog->position.z), static_cast<double>(pp.x), static_cast<double>(pp.y),
                  static_cast<double>(pp.z), p != nullptr ? p->mode : -1, line);
    host::trace::event("boss", text);
}

} // namespace

// ---- the frog ----

Task* CreateMurko6Frog() {
    // Only places the frog at its point of the boss's body. The rest of the setup is done by the
    // exec's first pass.
    Task* t = CreateTask(kTaskMotionWork | kTaskWork, 2, Murko6FrogExec);
    if (t != nullptr && t->work != nullptr) t->work->position = MurkoPartPoints[kMurko6FrogPoint].position;
    return t;
}

// Moves the moods round 0, 1, 2, 3 and back to 0. Mood 0 ignores the lure; in the other three the
// frog can be hooked.
void StepMurko6FrogMood() {
    Murko6FrogState& f = Murko6FrogNow;
    if (--f.moodTimer >= 0) return;
    f.mood = static_cast<int8_t>((f.mood + 1) & 3);
    f.moodTimer = Murko6FrogMoodTimes[f.mood];
}

// Called on each pass while the frog is inside, so that it moves with the boss's body.
void PlaceMurko6Frog(Task* task) { task->work->position = MurkoPartPoints[kMurko6FrogPoint].position; }

// Returns true only when the lure is close enough to hook the frog. Otherwise a lure within the
// wider reach may raise its interest. The exec calls it only while a line is cast, so the cooldown
// stands still at other times and in mood 0.
bool Murko6FrogLureCheck(Task* task, const Vec3& lure) {
    TaskWork* tw = task->work;
    Murko6FrogState& f = Murko6FrogNow;
    if (f.mood == 0) return false;
    // The hook test comes before the cooldown, so the frog can be hooked while its interest is
    // resting. The lure must be within 10 in height and 5 across.
    if (std::fabs(lure.y - tw->position.y) <= 10.0f && GetDistanceXZ(&lure, &tw->position) <= 5.0f) {
        RequestBossAction(kMurko6FrogIdle);
        StartRumbleTimed(0, 4);
        return true;
    }
    // After a rise in interest, 120 checks pass before the next one can count.
    if (f.cooldown >= 1) {
        --f.cooldown;
        return false;
    }
    // The reach is 10, 15 or 20 for interest 0, 1 or 2, so each rise makes the next easier. Both
    // sides are squared to save a root.
    const float reach = 10.0f * f.scale;
    if (DistanceSquared3(&lure, &tw->position) < reach * reach) {
        f.interest = static_cast<int8_t>(std::min(f.interest + 1, 2));
        f.scale = Murko6FrogScales[f.interest];
        f.cooldown = 120;
        StartRumbleTimed(0, 0);
    }
    return false;
}

// Ends the fight: turns the frog a quarter on its side, marks the catch and clears the stage. In
// mode kFrogLanded the exec finishes this pass with a last drawing and frees the task on the next.
void Murko6FrogLanded(Task* task) {
    TaskWork* tw = task->work;
    tw->rotation = {0, 0, 0x4000};
    FishingState.flags |= FishingFlag::StageCatch;
    FrogAction(tw) = kFrogOut;
    StageClear();
    Murko6FrogCaught = 1;
    tw->mode = kFrogLanded;
    TraceBossState("murko6frog", kFrogLanded, 0.0f);
}

// Turns the hooked frog to and fro. The timer is 0 when the frog is hooked, so the first call
// already picks a side; after that it happens every 120 passes.
void Murko6FrogSplash(Task* task) {
    TaskWork* tw = task->work;
    Murko6FrogState& f = Murko6FrogNow;
    if (--f.struggleTimer < 1) {
        f.struggleTimer = 120;
        // Adds half a turn and keeps the result within one, so the wanted yaw switches between
        // 0x8000 and 0.
        f.wantedYaw = (f.wantedYaw + 0x8000) & 0xFFFF;
        // Three times in ten the change of side also starts a struggle, with its sound, its action
        // and the Running flag for the fishing code. FollowLure ends it when the pause runs out.
        if (Random01() < 0.3f) {
            PlaySound(853, tw, 0, 0);
            PauseTimer(tw) = 120;
            FishingState.flags |= FishingFlag::Running;
            FrogAction(tw) = kFrogStruggle;
        }
    }
    // At 0x100 a pass a half turn takes 128 passes, longer than the 120 between changes, so the
    // frog is still turning when the side changes again.
    tw->rotation.y = static_cast<int32_t>(AngleApproach(tw->rotation.y, f.wantedYaw, 0x100));
}

// Carries the hooked frog with the tip of the rod and ends a struggle. It runs after
// Murko6FrogSplash, so a pause set there is counted from the same pass.
void Murko6FrogFollowLure(Task* task) {
    TaskWork* tw = task->work;
    Murko6FrogState& f = Murko6FrogNow;
    const float frame = FrogFrame(tw);
    const Vec3 last{tw->position.x - f.lastPosition.x, tw->position.y - f.lastPosition.y,
                    tw->position.z - f.lastPosition.z};
    const float moved = std::sqrt(last.x * last.x + last.y * last.y + last.z * last.z);
    const float v = frame > 25.0f && frame < 45.0f ? 0.2f : moved > 0.05f ? moved - 0.004f : 0.1f;
    Vec3 velocity{-v * kvCos(tw->rotation.y), 0.0f, -v * kvSin(tw->rotation.y)};
    Vec3 from = tw->position;
    int32_t angles[3] = {0, 0, 0};
    CheckLineHitsLand(&from, &velocity, angles, 1.0f);
    // Kept before the rod's tip is asked for, so that the next pass can measure how far the frog
    // was moved by it.
    f.lastPosition = tw->position;
    GubRodTipPosition(&tw->position);
    // A pause of 120 reaches 0 just before the next change of side. If Splash then starts another
    // struggle, it renews the pause first and the action goes on without a break.
    if (PauseTimer(tw) > 0) {
        --PauseTimer(tw);
    } else {
        FishingState.flags &= ~FishingFlag::Running;
        FrogAction(tw) = kFrogSwim;
    }
}

// The modes run from start to inside, hooked and landed. Start, inside and hooked all go on to
// advance the motion frame and draw; the landed mode frees the task and returns.
void Murko6FrogExec(Task* task) {
    TaskWork* tw = task->work;
    Murko6FrogState& f = Murko6FrogNow;
    switch (tw->mode) {
    case kFrogStart:
        task->display = DrawMurko6Frog;
        FrogAction(tw) = kFrogSwim;
        FrogFrame(tw) = 0.0f;
        tw->flags |= kInside;
        Murko6Fight.frog = task;
        // Clears what an earlier frog left in the shared state. The scale has to be set again
        // after it, because a scale of 0 would give the frog no size and the lure no reach.
        f = {};
        f.scale = Murko6FrogScales[0];
        // The first spell of mood 0 is longer than the table's: the lure is ignored until the
        // 601st pass inside.
        f.moodTimer = 600;
        tw->mode = kFrogInside;
        break;
    case kFrogInside: {
        // Mood and place are brought up to date before the lure is checked, so the check uses this
        // pass's position.
        StepMurko6FrogMood();
        PlaceMurko6Frog(task);
        // The line's lure, while it is out.
        const Task* rod = FishingState.lureTask;
        const bool cast = rod != nullptr && rod->work != nullptr && PlayerAction() == kCastingAction;
        TraceFrog(tw, cast ? &rod->work->position : nullptr);
        if (cast && Murko6FrogLureCheck(task, rod->work->position)) {
            tw->mode = kFrogHooked;
            TraceBossState("murko6frog", kFrogHooked, static_cast<float>(Murko6FrogNow.mood));
            PlaySound(1414, tw, 0, 0);
            CreateGubFishingHud();
            tw->flags &= static_cast<uint16_t>(~kInside);
            f.lastPosition = tw->position;
        }
        break;
    }
    case kFrogHooked:
        // The frog counts as landed within 25 of player 0, compared squared. With no player it
        // stays on the line.
        if (const TaskWork* p = MurkoPlayerWork(0);
            p != nullptr && DistanceSquared3(&tw->position, &p->position) < 25.0f * 25.0f) {
            Murko6FrogLanded(task);
        } else {
            Murko6FrogSplash(task);
            Murko6FrogFollowLure(task);
        }
        break;
    default:
        // Landed: it ends on the pass after.
        if (Murko6Fight.frog == task) Murko6Fight.frog = nullptr;
        FreeTask(task);
        return;
    }
    // The frame loops. The test also catches a change to a shorter action, whose last frame the
    // counter may already have passed.
    FrogFrame(tw) += 1.0f;
    if (FrogFrame(tw) >= FrogFrames(tw)) FrogFrame(tw) = 0.0f;
    DrawMurko6Frog(task);
}

void DrawMurko6Frog(Task* task) {
    if (LogicPassesLeft != 0 || Murko6Drawing.frog == nullptr) return;
    TaskWork* tw = task->work;
    SetTexlist(Murko6Data.bodyTexlist);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateZ(nullptr, tw->rotation.z);
    kvRotateX(nullptr, tw->rotation.x);
    kvRotateY(nullptr, tw->rotation.y);
    // This shift comes before the scale, so it stays 2 units however large the frog grows.
    kvTranslate(nullptr, 2.0f, 0.0f, 0.0f);
    const float s = Murko6FrogNow.scale;
    kvScale(nullptr, s, s, s);
    const Action* action = ActionOf(tw);
    if (action != nullptr) {
        if (Murko6Drawing.frogPairs != nullptr)
            JoinMotionVertexes(Murko6Drawing.frog, action->motion, FrogFrame(tw), Murko6Drawing.frogPairs);
        DrawAction(action, FrogFrame(tw));
    }
    kvPopMatrix1();
    const Murko6FrogState& f = Murko6FrogNow;
    // The marker tells the player when the lure can work: steady in mood 2, blinking two passes on
    // and two off in moods 1 and 3, and hidden in mood 0.
    const bool shown = f.mood == 2 || ((f.mood == 1 || f.mood == 3) && !(f.moodTimer & 2));
    if ((tw->flags & kInside) && f.mood != 0 && shown && Murko6Drawing.marker != nullptr) {
        // The marker 30 in front of it, toward the camera.
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
        kvRotateY(nullptr, CameraData.angleY);
        kvRotateX(nullptr, CameraData.angleX);
        kvTranslate(nullptr, 0.0f, 0.0f, 30.0f);
        kvScale(nullptr, 2.0f, 2.0f, 2.0f);
        DrawObject(Murko6Drawing.marker);
        kvPopMatrix1();
    }
}

// ---- the repel ----

Task* Murko6RepelInit(const Vec3& at) {
    // The shield starts at the point of the hit, and the yaw keeps the bearing from the boss's
    // axis to that point. The exec needs this bearing to hold the shield at his side.
    Task* t = CreateTask(kTaskWork, 2, Murko6RepelExec);
    if (t == nullptr || t->work == nullptr || CurrentBossWork == nullptr) return t;
    TaskWork* tw = t->work;
    tw->position = at;
    tw->rotation.y = Murko6AngleOf(at.z - CurrentBossWork->position.z, at.x - CurrentBossWork->position.x);
    tw->workFloatA = 0.0f;
    // The model is shared, so this bit is set on it for good and setting it again does no harm.
    if (auto* m = Murko6Drawing.repel != nullptr ? static_cast<Model*>(Murko6Drawing.repel->model) : nullptr;
        m != nullptr && m->materialCount > 0)
        m->materials[0].attributes |= 0x100000;
    t->display = DrawMurko6Repel;
    return t;
}

// Fades in over about 20 passes, plays its frames, then fades out over about 20 and frees itself.
void Murko6RepelExec(Task* task) {
    TaskWork* tw = task->work;
    float& alpha = tw->workFloatA;
    int16_t& held = tw->workSignedHalvesB[0];
    int16_t& frame = tw->workSignedHalvesB[1];
    switch (tw->mode) {
    case 0:
        alpha = std::min(alpha + 0.05f, 1.0f);
        if (alpha >= 1.0f) tw->mode = 1;
        break;
    case 1:
        // The first pass only holds; each later one moves a frame on. The frame reaches 11 on the
        // twelfth pass, and that starts the fade.
        if (++held > 1) ++frame;
        if (frame > 10) tw->mode = 2;
        break;
    default:
        alpha -= 0.05f;
        if (alpha <= 0.0f) {
            FreeTask(task);
            return;
        }
        break;
    }
    // Keeps the shield 38 from the boss's axis as he moves, always on the side that was hit. The
    // height stays that of the hit.
    if (const TaskWork* boss = CurrentBossWork) {
        tw->position.x = boss->position.x + 38.0f * kvCos(tw->rotation.y);
        tw->position.z = boss->position.z + 38.0f * kvSin(tw->rotation.y);
    }
    DrawMurko6Repel(task);
}

void DrawMurko6Repel(Task* task) {
    if (LogicPassesLeft != 0 || Murko6Drawing.repel == nullptr) return;
    TaskWork* tw = task->work;
    auto* m = static_cast<Model*>(Murko6Drawing.repel->model);
    SaveDrawControl();
    // Adds the bit to the current control, while the inhale's drawing sets that bit alone. Both
    // restore the saved control at the end.
    kvSetDrawControl(kvDrawControl | 0x10u);
    SetTexlist(&MurkoEffectTexlist);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, 0x8000 - tw->rotation.y);
    kvTranslate(nullptr, -8.0f, 5.0f, 0.0f);
    kvScale(nullptr, 1.5f, 1.5f, 1.5f);
    // Frame 0 to 10 picks texture 20 to 30, held to the last of the list. The clamp covers the
    // counter's final 11, and the texture is set at each drawing because the model is shared.
    if (m != nullptr && m->materialCount > 0)
        m->materials[0].texture = static_cast<uint32_t>(std::min(20 + std::clamp<int>(tw->workSignedHalvesB[1], 0, 10), kMurkoEffectTextures - 1));
    const ColorF colour{tw->workFloatA, 0.0f, 0.0f, 0.0f};
    ApplyMaterialColor(&colour);
    LateDrawObjectCulled(Murko6Drawing.repel, 4, 1.5f);
    kvPopMatrix1();
    ResetMaterial();
    RestoreDrawControl();
}

// ---- the inhale ----

void SaveMurko6InhaleCoords() {
    // The copy is taken once only. A second one, made after the scroll had run, would keep moved
    // coordinates as the originals.
    if (uvsSaved) return;
    for (int s = 0; s < 2; ++s) {
        const int16_t* uv = Murko6Drawing.streamUvs[s];
        // If a stream's coordinates are missing, uvsSaved stays false, so the scroll is held off
        // and a later call can try again.
        if (uv == nullptr) return;
        for (int i = 0; i < kMurko6InhaleCoords; ++i) {
            savedUvs[s][i][0] = uv[2 * i];
            savedUvs[s][i][1] = uv[2 * i + 1];
        }
    }
    uvsSaved = true;
}

// The sum wraps round in 16 bits instead of stopping at the limit: 32760 + 25 gives -32751.
int16_t StepMurko6InhaleScroll(int16_t offset, int16_t step) {
    return static_cast<int16_t>(static_cast<uint16_t>(offset) + static_cast<uint16_t>(step));
}

Task* CreateMurko6Inhale(Task* boss) { return CreateChildTask(kTaskMotionWork | kTaskWork, Murko6InhaleExec, boss); }

// The alpha rises to 0.75 in about 30 passes, holds while the boss's motion is number 12, then
// falls at the same rate until the task frees itself.
void Murko6InhaleExec(Task* task) {
    TaskWork* tw = task->work;
    auto* w = ViewOf<InhaleWork>(task->motionWork);
    if (w == nullptr) return;
    if (tw->mode == 0) {
        task->display = DrawMurko6Inhale;
        *w = {};
        tw->mode = 1;
    }
    const bool sucking = CurrentBossMotionControl != nullptr && CurrentBossMotionControl->current == 12;
    if (tw->mode == 1) {
        w->alpha = std::min(w->alpha + 0.025f, 0.75f);
        if (w->alpha >= 0.75f) tw->mode = 2;
    } else if (tw->mode == 2) {
        // The motion is looked at only in this mode. If it ends during the rise, the streams still
        // reach full alpha before they fade.
        if (!sucking) tw->mode = 3;
    } else {
        w->alpha -= 0.025f;
        if (w->alpha <= 0.0f) {
            FreeTask(task);
            return;
        }
    }
    // The two streams scroll at different speeds, 25 and 15 a pass.
    static constexpr int16_t kSteps[2] = {25, 15};
    for (int s = 0; s < 2; ++s) {
        w->offset[s] = StepMurko6InhaleScroll(w->offset[s], kSteps[s]);
        // Each coordinate is the saved one plus the whole offset, so no error builds up. Without
        // the saved copy the zeros in savedUvs would flatten the texture, hence the test. Only the
        // second of each pair moves.
        if (int16_t* uv = Murko6Drawing.streamUvs[s]; uv != nullptr && uvsSaved)
            for (int i = 0; i < kMurko6InhaleCoords; ++i)
                uv[2 * i + 1] = StepMurko6InhaleScroll(savedUvs[s][i][1], w->offset[s]);
    }
    DrawMurko6Inhale(task);
}

void DrawMurko6Inhale(Task* task) {
    if (LogicPassesLeft != 0 || CurrentBossWork == nullptr) return;
    const auto* w = ViewOf<InhaleWork>(task->motionWork);
    if (w == nullptr || Murko6Drawing.streams[0] == nullptr) return;
    const Vec3 mouth = Murko6MouthPoint();
    SaveDrawControl();
    kvSetDrawControl(0x10u);
    SetTexlist(Murko6Data.bodyTexlist);
    const ColorF colour{w->alpha, 1.0f, 1.0f, 1.0f};
    ApplyMaterialColor(&colour);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, mouth.x, mouth.y, mouth.z);
    // Turns the streams with the boss. The 910 in the next turn is a tilt of about 5 degrees.
    kvRotateY(nullptr, 0x4000 - CurrentBossWork->rotation.y);
    kvRotateX(nullptr, 910);
    kvScale(nullptr, 1.6667f, 1.6667f, 1.6667f);
    kvTranslate(nullptr, 0.0f, -5.0f, 0.0f);
    LateDrawObjectCulled(Murko6Drawing.streams[0], 4, 1.6667f);
    // Adds to the shift of -5 above, so the second stream lies at -15 before the scale, which is
    // about 25 units from the mouth point.
    kvTranslate(nullptr, 0.0f, -10.0f, 0.0f);
    if (Murko6Drawing.streams[1] != nullptr) LateDrawObjectCulled(Murko6Drawing.streams[1], 4, 1.6667f);
    kvPopMatrix1();
    ResetMaterial();
    RestoreDrawControl();
}
