/*
 * Runs and draws the space tunnel's scenery, and holds the models and the zone test that the
 * moving props share. Most members go through RunMember: a check that the task still belongs here,
 * set-up on the first pass, a step unless the game is stopped, then the display. Bodies follow the
 * same order in ObjSpaceBody, and sub-arches run as children of their arch. The placed scale
 * values serve as speeds, angles or counts, depending on the member. Models are shared between
 * tasks, so a display that scrolls a model's texture must scroll it back after drawing.
 */
#include "stages/lumifair/space_zone.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_lights.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/level_state.h"
#include "core/load/texture_packs.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common_routines.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

SpaceZoneModels SpaceModels{};

namespace {

constexpr float kSceneryRange = 3010.0f, kPoleRange = 3510.0f;
constexpr int32_t kSubArchStep = 64;
constexpr float kPanelDarkest = -0.8f;
// 0x10000 is a whole turn, so a panel's blink repeats every 256 steps.
constexpr int32_t kPanelPhaseStep = 0x100;

// ---- shared work views ----

uint8_t& Direction(TaskWork* tw) { return tw->subMode; }
uint8_t& Kind(TaskWork* tw) { return tw->spareByteA; }
int32_t& WordA(TaskWork* tw) { return tw->workIntA; }
int32_t& WordB(TaskWork* tw) { return tw->workIntB; }
// Drops the fraction and keeps the low byte: 3.7 gives 3 and 256 gives 0. The pole uses the same
// value for its light's scroll and its beam's swing.
uint8_t ScrollSpeed(const TaskWork* tw) { return static_cast<uint8_t>(static_cast<int32_t>(std::floor(tw->scale.x))); }

bool Stopped() { return GetGlobalStopFlags() != 0; }

// The tunnel draws with the shared object pack ("OBJ_SHAREOBJ").
void UseShareTexlist() {
    if (SpaceModels.texlist != nullptr) SetTexlist(SpaceModels.texlist);
}

// The common start of every member's pass: false when it is gone (outside the
// tunnel's levels or beyond its range).
bool StillHere(Task* task, float range) {
    // On false the caller must neither step nor draw the task.
    if (!SpaceZoneActive()) {
        task->exec = DestroyTask; // gone at its next run
        return false;
    }
    return KillIfOutOfRangeSq(task, range * range) == 0;
}

void SetUp(Task* task, TaskFunc display) {
    task->work->mode = 1;
    task->display = display;
    task->destructor = FreeTaskThunk;
}

// Multiplies the current matrix, so the caller pushes first and pops after. The order z, x, y is
// part of the result: the same angles in another order give another pose.
void PlaceAndTurn(const TaskWork* tw) {
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
}

// Set once, in the set-up pass. A member set up while its model was null keeps null and draws
// nothing, even if the model is given later.
ObjectNode* ModelOf(const TaskWork* tw) { return static_cast<ObjectNode*>(tw->objectPtr); }

// Draws the model with its light scrolled on by one step; a pass that draws
// nothing scrolls nothing.
void DrawScrolled(Task* task, int pairs) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    int16_t& offset = SpaceScrollOffset(task);
    offset = static_cast<int16_t>(offset + ScrollSpeed(tw));
    // Starts again from 0 rather than keeping the rest: at speed 10 the offset goes 240, 250, then
    // 0.
    if (offset > 255) offset = 0;
    ScrollModelTexture(ModelOf(tw), pairs, 0, offset);
    SpaceSceneryDisplay(task);
    // Takes the shift back out, so another arch with the same model starts from the unshifted
    // coordinates.
    ScrollModelTexture(ModelOf(tw), pairs, 0, static_cast<int16_t>(-offset));
}

void Arch1Display(Task* task) { DrawScrolled(task, kArch1ScrollPairs); }
void Arch2Display(Task* task) { DrawScrolled(task, kArch2ScrollPairs); }

constexpr ChildTaskEntry kOneSubArch[] = {
    {SubArchMain, kTaskWork, 0, {0, 0, 0}, {0.0f, 17.5f, 0.0f}, 0},
    {nullptr, 0, 0, {0, 0, 0}, {0, 0, 0}, 0},
};
constexpr ChildTaskEntry kTwoSubArches[] = {
    {SubArchMain, kTaskWork, 1, {0, 0, 0}, {18.0f, 17.5f, 0.0f}, 0},
    {SubArchMain, kTaskWork, 2, {0, 0, 0}, {-18.0f, 17.5f, 0.0f}, 0},
    {nullptr, 0, 0, {0, 0, 0}, {0, 0, 0}, 0},
};

void SubArchDisplay(Task* task) {
    const TaskWork* tw = task->work;
    ObjectNode* body = SpaceModels.subArch;
    if (LogicPassesLeft != 0 || body == nullptr) return;
    UseShareTexlist();
    kvPushMatrix(nullptr);
    PlaceAndTurn(tw);
    DrawObject(body);
    // The light turns inside the body's matrix, so its swing adds to the sub-arch's own pose. The
    // lone kind 0 swings about z, the paired ones about x.
    if (ObjectNode* light = body->child) {
        if (Kind(const_cast<TaskWork*>(tw)) == 0) kvRotateZ(nullptr, WordB(const_cast<TaskWork*>(tw)));
        else kvRotateX(nullptr, WordB(const_cast<TaskWork*>(tw)));
        DrawObjectCulledSortedDefault(light, 0);
    }
    kvPopMatrix1();
}

void PoleDisplay(Task* task) {
    TaskWork* tw = task->work;
    ObjectNode* pole = ModelOf(tw);
    if (LogicPassesLeft != 0) return;
    int16_t& offset = SpaceScrollOffset(task);
    // Moved on before the null test, so the offset advances even without a model.
    offset = static_cast<int16_t>(offset + ScrollSpeed(tw));
    if (offset > 255) offset = 0;
    if (pole == nullptr) return;
    ScrollModelTexture(pole, kPoleScrollPairs, 0, offset);
    UseShareTexlist();
    kvPushMatrix(nullptr);
    PlaceAndTurn(tw);
    DrawObject(pole);
    if (ObjectNode* beam = pole->child) {
        // The beam's own offset comes before its turn, so it swings about the point where it sits
        // on the pole.
        kvTranslate(nullptr, beam->position.x, beam->position.y, beam->position.z);
        kvRotateX(nullptr, PoleBeamAngle(task));
        DrawObjectCulledSortedDefault(beam, 0);
    }
    kvPopMatrix1();
    ScrollModelTexture(pole, kPoleScrollPairs, 0, static_cast<int16_t>(-offset));
}

void BodyDisplay(Task* task) {
    const TaskWork* tw = task->work;
    ObjectNode* body = ModelOf(tw);
    if (LogicPassesLeft != 0 || body == nullptr) return;
    UseShareTexlist();
    kvPushMatrix(nullptr);
    PlaceAndTurn(tw);
    // Kinds 3 to 5, the planets, take the sorted path. The meteorites are drawn under light set 2,
    // and set 0 is put back for whatever is drawn next.
    if (Kind(const_cast<TaskWork*>(tw)) >= 3) {
        DrawObjectCulledSortedDefault(body, 0);
    } else {
        ApplyLightSet(2);
        DrawObject(body);
        ApplyLightSet(0);
    }
    kvPopMatrix1();
}

void PanelDisplay(Task* task) {
    const TaskWork* tw = task->work;
    ObjectNode* panel = ModelOf(tw);
    if (LogicPassesLeft != 0 || panel == nullptr) return;
    UseShareTexlist();
    // scale.x holds the blink value from Blink, or 0 while the game is stopped. ResetMaterial
    // below keeps it from reaching later draws.
    SetMaterial(tw->scale.x, 1.0f, 1.0f, 1.0f);
    kvPushMatrix(nullptr);
    PlaceAndTurn(tw);
    DrawObjectCulledSortedDefault(panel, 0);
    kvPopMatrix1();
    ResetMaterial();
}

// A member drawn by the shared display: set-up, then one step while the
// game runs, then its picture.
void RunMember(Task* task, ObjectNode* model, float range, TaskFunc display, void (*step)(TaskWork*)) {
    // The first pass sets up, steps and draws in one go. The model is taken only then; step may be
    // null for members that stand still.
    if (!StillHere(task, range)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        tw->objectPtr = model;
        SetUp(task, display);
    }
    if (!Stopped() && step != nullptr) step(tw);
    display(task);
}

// scale.y is in degrees a step: 3 gives 546 of 65536. The fraction is dropped each time, so very
// small speeds do not turn the lamp at all.
void SpinLamp(TaskWork* tw) { tw->rotation.y += static_cast<int32_t>(tw->scale.y * 65536.0f / 360.0f); }

// Swings the angle between -amplitude and +amplitude, in angle units and not degrees. With speed
// 100 and amplitude 250 it goes 100, 200, 250 (cut from 300), then 150, 50 and on down. The cut
// keeps the beam from passing its limit before it turns.
void SwingBeam(TaskWork* tw) {
    const int32_t speed = ScrollSpeed(tw);
    const auto amplitude = static_cast<int32_t>(tw->scale.y);
    int32_t& angle = WordA(tw);
    if (Direction(tw) == 0) {
        angle += speed;
        if (angle > amplitude) {
            angle = amplitude;
            Direction(tw) = 1;
        }
    } else {
        angle -= speed;
        if (angle < -amplitude) {
            angle = -amplitude;
            Direction(tw) = 0;
        }
    }
}

void Blink(TaskWork* tw) {
    WordA(tw) += kPanelPhaseStep;
    tw->scale.x = PanelBlink(WordA(tw));
}

void RunBody(Task* task, uint8_t kind) {
    TaskWork* tw = task->work;
    // The kind must be stored before ObjSpaceBody runs, since its set-up picks the model by it.
    if (tw->mode == 0) Kind(tw) = kind;
    ObjSpaceBody(task);
}

} // namespace

bool SpaceZoneActive() {
    return (CurrentLevel == Level::Lumifair && CurrentAct == 0) || CurrentLevel == Level::Lumitrack;
}

// Changes the coordinates in the model itself. The caller must pass no more pairs than the first
// mesh holds, as nothing here measures them. The 16-bit sums wrap, so a second call with the
// opposite shift restores the old values exactly.
void ScrollModelTexture(ObjectNode* node, int pairs, int16_t du, int16_t dv) {
    if (node == nullptr || node->model == nullptr || (du == 0 && dv == 0)) return;
    const Model* m = static_cast<const Model*>(node->model);
    if (m->meshes == nullptr || m->meshCount == 0 || m->meshes[0].uvs == nullptr) return;
    int16_t* uv = m->meshes[0].uvs;
    for (int i = 0; i < pairs; ++i) {
        uv[2 * i] = static_cast<int16_t>(uv[2 * i] + du);
        uv[2 * i + 1] = static_cast<int16_t>(uv[2 * i + 1] + dv);
    }
}

// 0 or less gives none, 5 and 10 give one, 10.5 gives two.
int ArchSubArchCount(float parameter2) { return parameter2 > 10.0f ? 2 : parameter2 > 0.0f ? 1 : 0; }
int16_t& SpaceScrollOffset(Task* task) { return task->work->spareHalf; }
int32_t& PoleBeamAngle(Task* task) { return WordA(task->work); }
// Follows the sine from 1 down to -0.8 and stays there while the sine is lower, so the panel rests
// a while at its darkest.
float PanelBlink(int32_t phase) { return std::max(kvSin(phase), kPanelDarkest); }

void SpaceSceneryDisplay(Task* task) {
    const TaskWork* tw = task->work;
    ObjectNode* model = ModelOf(tw);
    if (LogicPassesLeft != 0 || model == nullptr) return;
    UseShareTexlist();
    kvPushMatrix(nullptr);
    PlaceAndTurn(tw);
    // The lamps are told by their model pointer and go through the sorted draw; the other scenery
    // is drawn directly.
    if (model == SpaceModels.lamp1 || model == SpaceModels.lamp2) DrawObjectCulledSortedDefault(model, 0);
    else DrawObject(model);
    kvPopMatrix1();
}

void ObjArch1(Task* task) { RunMember(task, SpaceModels.arch1, kSceneryRange, Arch1Display, nullptr); }

void ObjArch2(Task* task) {
    TaskWork* tw = task->work;
    // The mode is still 0 only before RunMember's set-up, so the sub-arches are made once. The
    // zone test avoids making them for an arch that is about to go.
    if (tw->mode == 0 && SpaceZoneActive()) {
        const int n = ArchSubArchCount(tw->scale.y);
        if (n > 0) CreateTasksFromObjectList(n == 1 ? kOneSubArch : kTwoSubArches, task);
        // Set here already, because RunMember can find the arch out of range and return before its
        // own set-up, when the children exist.
        task->destructor = FreeTaskThunk;
    }
    RunMember(task, SpaceModels.arch2, kSceneryRange, Arch2Display, nullptr);
    // StillHere swaps exec when the tunnel is left, and the children must not run for an arch that
    // is going.
    if (task->exec == ObjArch2) RunChildTasks(task);
}

void SubArchMain(Task* task) {
    TaskWork* tw = task->work;
    if (task->parent == nullptr || task->parent->work == nullptr) return;
    if (tw->mode == 0) {
        // The kind comes in the low two bits of flags, so it must be read before flags is cleared.
        Kind(tw) = static_cast<uint8_t>(tw->flags & 3);
        tw->flags = 0;
        int32_t target = DegreesToAngle(task->parent->work->scale.z);
        // The second of a pair starts the other way, so the two swing as mirror images.
        if (Kind(tw) == 2) target = -target;
        WordA(tw) = target;
        WordB(tw) = 0;
        tw->mode = 1;
        task->display = SubArchDisplay;
    }
    if (!Stopped()) {
        int32_t& angle = WordB(tw);
        const int32_t target = WordA(tw);
        angle = static_cast<int16_t>(AngleApproach(angle, target, kSubArchStep));
        // Within one step of the target the target changes sign, so the light swings for ever.
        // With target 200 the angle goes 64, 128, 192; 8 short of the target it turns and heads
        // for -200. The 16-bit cast measures the difference the short way round.
        if (std::abs(static_cast<int16_t>(angle - target)) <= kSubArchStep) WordA(tw) = -target;
    }
    SubArchDisplay(task);
}

void ObjLight1(Task* task) { RunMember(task, SpaceModels.lamp1, kSceneryRange, SpaceSceneryDisplay, nullptr); }
void ObjLight2(Task* task) { RunMember(task, SpaceModels.lamp2, kSceneryRange, SpaceSceneryDisplay, SpinLamp); }
void ObjPole(Task* task) { RunMember(task, SpaceModels.pole, kPoleRange, PoleDisplay, SwingBeam); }

void ObjPanel(Task* task) {
    // Holds the panel's value at 0 while the game is stopped. The phase in WordA is left alone, so
    // the blink goes on from the same point afterwards.
    if (Stopped() && task->work->mode != 0) task->work->scale.x = 0.0f;
    RunMember(task, SpaceModels.panel, kSceneryRange, PanelDisplay, Blink);
}

void ObjMeteorite1(Task* task) { RunBody(task, 0); }
void ObjMeteorite2(Task* task) { RunBody(task, 1); }
void ObjMeteorite3(Task* task) { RunBody(task, 2); }
void ObjPlanet1(Task* task) { RunBody(task, 3); }
void ObjPlanet2(Task* task) { RunBody(task, 4); }
void ObjPlanet3(Task* task) { RunBody(task, 5); }

void ObjSpaceBody(Task* task) {
    if (!StillHere(task, kSceneryRange)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        // A kind above 5 takes the last body, which keeps the index inside the six entries.
        tw->objectPtr = SpaceModels.bodies[std::min<uint8_t>(Kind(tw), 5)];
        // scale.x is the turn in degrees a step, converted once here; later passes only add the
        // result to the heading.
        WordA(tw) = DegreesToAngle(tw->scale.x);
        SetUp(task, BodyDisplay);
    }
    if (!Stopped()) tw->rotation.y += WordA(tw);
    BodyDisplay(task);
}
