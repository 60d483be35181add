/*
 * Steps and draws a group of small pinball table pieces: a field of lamps, a sliding door, a timed
 * kicker, a tumbling die, three kinds of decoration and an egg that can be knocked loose. A Main
 * function sets up each piece; its exec then moves it on, while a display function draws it
 * without moving it. The lamps have no display of their own and learn from a flag on their parent
 * whether to move on. Per-piece state sits in reused TaskWork fields, so one field means different
 * things in different pieces. Models come from global tables that the Build functions fill.
 */
#include "stages/jackorra/table_lamps.h"

#include <algorithm>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "platform/kv/matrix_stack.h"
#include "objects/range_out.h"
#include "platform/kv/model.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/jackorra/jackorra.h"
#include "stages/jackorra/table_hits.h"

// The pointers stay null until BuildTableLampModels fills them. The drawing code tests for that,
// so a piece without a model still steps and collides.
TableLampModels JackorraTableLamps{};

namespace {

constexpr uint8_t kKindCollision = 4;
// Carried by the field's task, not by the lamps: it is how a lamp tells a logic pass from a pass
// that only draws.
constexpr uint16_t kRunning = 0x0100;
// Angles count 65536 to a full turn. A lamp's phase climbs to 49152, where the sine is -1, then
// returns to 16384, where it is 1. That gives the values 16384 + 512 * n for n from 0 to 64, a
// cycle of 65 running passes.
constexpr int32_t kPhaseStep = 512, kPhaseTop = 49152, kPhaseRestart = 16384;

// Positions are offsets from the field's own position. The two scales stretch the model in x and
// z, and y keeps a scale of 1.
struct FieldLamp {
    Vec3 position;
    float scaleX, scaleZ;
    int32_t yaw, phase;
};
// The row number is the lamp's index, which also picks its model and its rule for lighting, so
// rows can't be reordered freely. The starting phases spread lamps over the cycle: 10922 and 21845
// are about 21 and 43 passes ahead of 0, and 16384 is 32 passes ahead, about half a cycle.
const FieldLamp kFieldLampRows[kFieldLamps] = {
    {{25.5f, 63.0f, -168.5f}, 1.0f, 1.0f, 1729, 0},      {{46.0f, 63.0f, -166.0f}, 1.0f, 1.0f, -3185, 21845},
    {{64.0f, 63.0f, -156.5f}, 1.0f, 1.0f, -8100, 10922}, {{9.0f, 0.5f, 139.0f}, 38.0f, 38.0f, 0, 0},
    {{-83.5f, 0.5f, 48.0f}, 17.4f, 28.0f, 0, 0},         {{102.0f, 0.5f, 48.0f}, 17.4f, 28.0f, 0, 0},
    {{-11.5f, 0.5f, -45.0f}, 28.0f, 28.0f, 34588, 0},    {{36.0f, 0.5f, -10.5f}, 28.0f, 28.0f, 27488, 0},
    {{1.5f, 0.5f, -84.0f}, 22.0f, 22.0f, 33860, 0},      {{38.5f, 0.5f, -50.0f}, 22.0f, 22.0f, 28763, 0},
    {{-66.0f, 0.5f, 48.0f}, 17.4f, 23.0f, 0, 0},         {{84.5f, 0.5f, 48.0f}, 17.4f, 23.0f, 0, 0},
    {{86.5f, 0.5f, 11.0f}, 14.0f, 19.0f, 19296, 0},      {{83.0f, 0.5f, -2.0f}, 14.0f, 19.0f, 19296, 21845},
    {{79.5f, 0.5f, -15.0f}, 14.0f, 19.0f, 19296, 10922}, {{50.0f, 0.5f, -36.0f}, 28.0f, 28.0f, 27488, 16384},
    {{-15.0f, 0.5f, -73.5f}, 28.0f, 28.0f, 34588, 16384}, {{4.0f, 0.5f, -50.0f}, 22.0f, 22.0f, 33860, 16384},
    {{29.0f, 0.5f, -26.5f}, 22.0f, 22.0f, 28763, 16384},
};
// Lamps 3-5 light on their bit's rising edge.
constexpr uint32_t kEdgeBits[3] = {JackorraFlag::CentrePostRaised, JackorraFlag::LeftKickerArmed,
                                   JackorraFlag::RightKickerArmed};

const CollisionEntry kDoorBox = {0, kShapeBox, 0x77, 0, 0, {0, 40.0f, 10.0f}, 30.0f, 42.0f, 1.0f, 0, {0, 0, 0}};
// The die uses this as it stands; the kicker changes the radius in a copy of its own.
const CollisionEntry kDieSphere = {0, kShapeSphere, 0, 0, 0, {0, 0, 0}, 10.0f, 0, 0, 0, {0, 0, 0}};

// A lamp's index in its mode, its edge timer in the spare word, its phase
// in word B. The kicker's contact frames in the object word. The die's
// face in the sub-mode and its four counters in the object word's bytes.
uint16_t& EdgeFrames(TaskWork* tw) { return tw->spareWord; }
int32_t& Phase(TaskWork* tw) { return tw->workIntB; }
float& ContactFrames(TaskWork* tw) { return tw->objectFloat; }
uint8_t& DieCounter(TaskWork* tw, int which) { return tw->objectBytes[which]; }

// Lamps 0 to 2 share the first model, 3 to 9 the second and 10 to 18 the third.
ObjectNode* LampModel(int index) {
    return JackorraTableLamps.lamps[index <= 2 ? 0 : index >= 10 ? 2 : 1];
}

bool ParentRunning(const Task* task) {
    return task->parent != nullptr && (task->parent->work->flags & kRunning) != 0;
}

void DrawLamp(TaskWork* tw) {
    const ObjectNode* node = LampModel(tw->mode);
    if (LogicPassesLeft != 0 || node == nullptr) return;
    GetJackorraTexlist(kTableTexlistId);
    // Between phases 16384 and 49152 the sine falls from 1 to -1, which is what makes a lit lamp
    // fade instead of shining evenly.
    SetMaterial(kvSin(Phase(tw)), 1.0f, 1.0f, 1.0f);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    kvScale(nullptr, tw->scale.x, tw->scale.y, tw->scale.z);
    // The culling scale is the largest of the three, because lamps are stretched unevenly: one
    // scaled 17.4 by 28 passes 28, so its long side is not cut off early.
    DrawModelCulled(static_cast<Model*>(node->model), std::max({tw->scale.x, tw->scale.y, tw->scale.z}));
    kvPopMatrix1();
    // Without this the next thing drawn would keep the lamp's faded material.
    ResetMaterial();
}

void Advance(TaskWork* die) { die->subMode = static_cast<uint8_t>((die->subMode + 1) % 6); }

} // namespace

// Lamps 6 and 16 are the opposite of 8 and 17 on bit 0x40, and 7 and 15 the opposite of 9 and 18
// on bit 0x80, so one pair of each set is lit at any time. With flags 0x48, lamps 6, 16, 9, 18 and
// 12 are lit, besides 0 to 2, 10 and 11, which need no flag.
bool FieldLampLitByFlags(int index, uint32_t flags) {
    switch (index) {
    case 6: case 16: return (flags & 0x40) != 0;
    case 7: case 15: return (flags & 0x80) != 0;
    case 8: case 17: return (flags & 0x40) == 0;
    case 9: case 18: return (flags & 0x80) == 0;
    case 12: return (flags & 0x08) != 0;
    case 13: return (flags & 0x10) != 0;
    case 14: return (flags & 0x20) != 0;
    case 3: case 4: case 5: return false;
    default: return true;
    }
}

bool FieldLampLit(const TaskWork* lamp) {
    const int index = lamp->mode;
    // These three go by their countdown, for which the flag function can only answer false.
    if (index >= 3 && index <= 5) return lamp->spareWord != 0;
    return FieldLampLitByFlags(index, JackorraState.flags);
}
int32_t FieldLampPhase(const TaskWork* lamp) { return lamp->workIntB; }
uint8_t DieFace(const TaskWork* die) { return die->subMode; }

// Lamp positions are worked out once, here, so moving the field's task later does not carry the
// lamps along.
void LampFieldMain(Task* task) {
    const TaskWork* tw = task->work;
    for (int i = 0; i < kFieldLamps; ++i) {
        Task* lamp = CreateChildTask(2, FieldLampExec, task);
        // A lamp that can't be created is left out, and the others keep their own index.
        if (lamp == nullptr) continue;
        const FieldLamp& f = kFieldLampRows[i];
        lamp->work->mode = static_cast<int8_t>(i);
        lamp->work->position = {tw->position.x + f.position.x, tw->position.y + f.position.y,
                                tw->position.z + f.position.z};
        lamp->work->scale = {f.scaleX, 1.0f, f.scaleZ};
        lamp->work->rotation.y = f.yaw;
        Phase(lamp->work) = f.phase;
    }
    task->exec = LampFieldExec;
    task->display = LampFieldDisplay;
    task->destructor = DestroyChildTasks;
}

// The lamps move on only while the logic runs.
void LampFieldExec(Task* task) {
    // This has to come before the children run, since each lamp reads the flag during its own
    // exec.
    task->work->flags |= kRunning;
    RunChildTasks(task);
}

// The same lamps run as in the exec, but with the flag cleared: they draw with their phases and
// countdowns held.
void LampFieldDisplay(Task* task) {
    task->work->flags &= static_cast<uint16_t>(~kRunning);
    RunChildTasks(task);
}

void FieldLampExec(Task* task) {
    TaskWork* tw = task->work;
    const bool running = ParentRunning(task);
    if (running && tw->mode >= 3 && tw->mode <= 5) {
        const uint32_t bit = kEdgeBits[tw->mode - 3];
        if ((JackorraState.flags & bit) == 0) {
            // Once the bit drops the latch opens, so the next rise counts as a new edge. While the
            // bit stays set, the latch keeps the countdown from starting over.
            tw->flags &= static_cast<uint16_t>(~kTableHitLatch);
        } else if ((tw->flags & kTableHitLatch) == 0) {
            EdgeFrames(tw) = kLampEdgeFrames;
            // The fade begins at its peak each time; otherwise a lamp could light up in the middle
            // of its cycle.
            Phase(tw) = kPhaseRestart;
            tw->flags |= kTableHitLatch;
        }
    }
    // Taken before the countdown is lowered, so the pass that brings it from 1 to 0 still draws
    // and the lamp shows for the full 128 passes.
    const bool lit = FieldLampLit(tw);
    if (running) {
        if (EdgeFrames(tw) != 0) --EdgeFrames(tw);
        // The phase also moves on while a lamp is dark, which keeps the spacing between lamps set
        // by their starting phases.
        Phase(tw) += kPhaseStep;
        if (Phase(tw) > kPhaseTop) Phase(tw) = kPhaseRestart;
    }
    if (lit) DrawLamp(tw);
}

void GateDoorMain(Task* task) {
    InitCollision(task, &kDoorBox, 1, kKindCollision);
    // The door starts open whatever state the flag was left in.
    JackorraState.flags &= ~JackorraFlag::GateDoorClosed;
    task->exec = GateDoorExec;
    task->destructor = NullFunction;
}

// Closed it sinks into the deck, open it rises again; halfway it turns at
// once when the card bonuses change their mind.
void GateDoorExec(Task* task) {
    TaskWork* tw = task->work;
    // The clamps set both ends of the travel: from -240 to -330 at 5 a pass takes 18 passes. As
    // only the current height and the flag matter, a change halfway needs no extra state.
    if (JackorraState.flags & JackorraFlag::GateDoorClosed) tw->position.y = std::max(tw->position.y - kDoorStep, kDoorDown);
    else tw->position.y = std::min(tw->position.y + kDoorStep, kDoorUp);
    if (LogicPassesLeft == 0 && JackorraTableLamps.door != nullptr) {
        GetJackorraTexlist(kTableTexlistId);
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
        if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
        DrawModelCulledSorted(static_cast<Model*>(JackorraTableLamps.door->model), 1, 1.0f);
        kvPopMatrix1();
    }
    // Registered after the move, so the collision box is at the height just drawn.
    RegisterTableShapes(tw);
}

void EmergencyKickerMain(Task* task) {
    CollisionEntry sphere = kDieSphere;
    // The first placement parameter is the radius, so each kicker can have its own reach.
    sphere.a = task->work->scale.x;
    InitCollision(task, &sphere, 1, kKindCollision);
    ContactFrames(task->work) = 0.0f;
    task->exec = EmergencyKickerExec;
    task->destructor = NullFunction;
}

// Held against it for its third parameter's frames, the ball is kicked
// along the kicker's own z at its second parameter's speed.
void EmergencyKickerExec(Task* task) {
    TaskWork* tw = task->work;
    // A single pass without contact puts the count back to 0, so only unbroken contact leads to a
    // kick.
    if (!TableHitThisFrame(tw)) {
        ContactFrames(tw) = 0.0f;
    } else if (ContactFrames(tw) < tw->scale.z) {
        // With a third parameter of 3, the count goes 1, 2, 3 on the first three passes of contact
        // and the kick comes on the fourth. At 0 the first contact kicks.
        ContactFrames(tw) += 1.0f;
    } else {
        const Vec3 speed{tw->scale.y, 0.0f, 0.0f};
        SetPlayerSpeedAndAngle(0, &speed, PlayerTurn{0, Heading::OfObjectZ(ObjectYaw(tw->rotation.y)), 0}, 0);
        // Starting over means a ball that is still touching after the kick has to wait the full
        // time again.
        ContactFrames(tw) = 0.0f;
    }
    RegisterTableShapes(tw);
}

// Mode 0 is at rest, 1 tumbling and 2 slowing. The face in the sub-mode is not reset here or by a
// hit, so each roll goes on from the face last shown.
void DieMain(Task* task) {
    InitCollision(task, &kDieSphere, 1, kKindCollision);
    task->work->mode = 0;
    task->exec = DieExec;
    task->display = DieDisplay;
    task->destructor = NullFunction;
}

// Hit, the die tumbles 25 to 29 faces, then slows over 19 more with
// pauses of 1, 2, 3 ... frames and stops on the twentieth step.
void DieExec(Task* task) {
    TaskWork* tw = task->work;
    {
        uint8_t &a = DieCounter(tw, 0), &b = DieCounter(tw, 1), &c = DieCounter(tw, 2), &d = DieCounter(tw, 3);
        if (tw->mode == 0) {
            // Only a die at rest looks at hits, so touching it during a roll changes nothing.
            // There is no latch: a ball still touching when it stops starts another roll.
            if (TableHitThisFrame(tw)) {
                d = 0;
                c = static_cast<uint8_t>(Random01() * 5.0f + 25.0f);
                tw->mode = 1;
            }
        } else if (tw->mode == 1) {
            ++d;
            Advance(tw);
            // Counter d runs on through both stages and c is the count at which the current one
            // ends. A roll of 25 tumbles 25 faces, then c becomes 45. Nineteen more faces follow,
            // 44 in all, which leaves the die 44 mod 6 = 2 faces on from where it began.
            if (d >= c) {
                a = b = 0;
                c = static_cast<uint8_t>(c + 20);
                tw->mode = 2;
            }
        } else if (b >= a) {
            // Here b has waited out the pause a. The last step ends the roll without turning the
            // die, so the face reached on the nineteenth stays up.
            if (++d >= c) {
                tw->mode = 0;
            } else {
                // Each pause is one pass longer than the one before. The slowing stage lasts 20
                // steps plus 1 + 2 + ... + 19 = 190 passes of waiting, 210 in all.
                ++a;
                b = 0;
                Advance(tw);
            }
        } else {
            ++b;
        }
    }
    DieDisplay(task);
    // Comes last because it clears the hit flags that the test for a hit reads.
    RegisterTableShapes(tw);
}

void DieDisplay(Task* task) {
    const TaskWork* tw = task->work;
    const ObjectNode* face = JackorraTableLamps.dieFaces[tw->subMode % 6];
    if (face == nullptr || LogicPassesLeft != 0) return;
    GetJackorraTexlist(kTableTexlistId);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    DrawModelCulledSorted(static_cast<Model*>(face->model), 1, 1.0f);
    kvPopMatrix1();
}

// The door's box repeats the numbers of kDoorBox, so change the two together or the ball will meet
// something other than what is drawn.
void BuildTableLampModels() {
    JackorraTableLamps.lamps[0] = stand_in::BoxNode({{0, 2.0f, 0}, {3.0f, 2.0f, 3.0f}}, 0xFFFF4040);
    JackorraTableLamps.lamps[1] = stand_in::BoxNode({{0, 0.05f, 0}, {0.5f, 0.05f, 0.5f}}, 0xFF40A0FF);
    JackorraTableLamps.lamps[2] = stand_in::BoxNode({{0, 0.05f, 0}, {0.5f, 0.05f, 0.5f}}, 0xFF40FF60);
    JackorraTableLamps.door = stand_in::BoxNode({{0, 40.0f, 10.0f}, {30.0f, 42.0f, 1.0f}}, 0xFF806040);
    // Each face takes 0x20 off two of the colour bytes, so the six can be told apart; face 5 comes
    // to 0xFF5F5FFF.
    for (int f = 0; f < 6; ++f)
        JackorraTableLamps.dieFaces[f] =
            stand_in::BoxNode({{0, 0, 0}, {10.0f, 10.0f, 10.0f}}, 0xFFFFFFFF - static_cast<uint32_t>(f) * 0x00202000);
}

TableDecorModels JackorraTableDecor{};

namespace {

struct NeonPlace {
    Vec3 at;
    int32_t yaw;
};
// Offsets are in the neon's own frame: DrawNode turns by the piece's yaw before it applies them,
// so the three places swing round with the piece.
const NeonPlace kNeonPlaces[3] = {{{-9.8377f, 0.0f, -2.053f}, 1729}, {{9.2365f, 0.0f, 3.961f}, 57435}, {{0, 0, 0}, 62351}};

// The neon keeps how far its models have passed round in the sub-mode (the
// first place shows model (place + it) mod 3) and its frame count in byte
// B; a figure its kind in the mode and its frame in word B.
uint8_t& NeonFrames(TaskWork* tw) { return tw->spareByteB; }
float& FigureFrame_(TaskWork* tw) { return tw->workFloatB; }

// The order of the transforms matters: the piece's position and yaw, then the place's offset and
// yaw. Swapping the last two would turn the offset as well.
void DrawNode(const TaskWork* tw, const ObjectNode* node, const NeonPlace& place) {
    if (node == nullptr) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    kvTranslate(nullptr, place.at.x, place.at.y, place.at.z);
    if (place.yaw) kvRotateY(nullptr, place.yaw);
    DrawModelCulledSorted(static_cast<Model*>(node->model), 1, 1.0f);
    kvPopMatrix1();
}

} // namespace

// With a sub-mode of 1, places 0, 1 and 2 show models 1, 2 and 0.
const ObjectNode* ChasingNeonModel(const TaskWork* tw, int place) {
    return JackorraTableDecor.neon[(place + tw->subMode) % 3];
}
float FigureFrame(const TaskWork* tw) { return tw->workFloatB; }

void ChasingNeonMain(Task* task) {
    task->work->subMode = 0;
    NeonFrames(task->work) = 0;
    task->exec = ChasingNeonExec;
    task->display = ChasingNeonDisplay;
    task->destructor = DestroyChildTasks;
}

// Every sixth frame each place takes the model of the next.
void ChasingNeonExec(Task* task) {
    TaskWork* tw = task->work;
    if (++NeonFrames(tw) >= kNeonFrames) {
        NeonFrames(tw) = 0;
        tw->subMode = static_cast<uint8_t>((tw->subMode + 1) % 3);
    }
    ChasingNeonDisplay(task);
}

void ChasingNeonDisplay(Task* task) {
    const TaskWork* tw = task->work;
    if (LogicPassesLeft != 0) return;
    GetJackorraTexlist(kTableTexlistId);
    for (int place = 0; place < 3; ++place) DrawNode(tw, ChasingNeonModel(tw, place), kNeonPlaces[place]);
}

// The template parameter becomes the mode, which picks the model, so one exec and one display
// serve all the figures.
template <int Figure>
void FigureMain(Task* task) {
    task->work->mode = Figure;
    FigureFrame_(task->work) = 0.0f;
    task->exec = FigureExec;
    task->display = FigureDisplay;
    task->destructor = NullFunction;
}
// The template's body is visible only here, so other source files can link only to the versions
// instantiated below. A new figure needs a line of its own.
template void FigureMain<0>(Task*);
template void FigureMain<1>(Task*);
template void FigureMain<2>(Task*);
template void FigureMain<3>(Task*);

void FigureExec(Task* task) {
    // Nothing after this may touch the task once the call reports that it ended it.
    if (KillIfOutOfRangeSq(task, kFigureRangeSq)) return;
    TaskWork* tw = task->work;
    FigureFrame_(tw) += kFigureFrameStep;
    // Steps of 0.1 up to 15 make a cycle of about 150 passes.
    if (FigureFrame_(tw) >= kFigureFrames) FigureFrame_(tw) = 0.0f;
    FigureDisplay(task);
}

void FigureDisplay(Task* task) {
    const TaskWork* tw = task->work;
    if (LogicPassesLeft != 0) return;
    GetJackorraTexlist(kTableTexlistId);
    DrawNode(tw, JackorraTableDecor.figures[static_cast<uint8_t>(tw->mode) % 4], {{0, 0, 0}, 0});
}

void BuildTableDecorModels() {
    const uint32_t neon[3] = {0xFFFF40C0, 0xFF40FFC0, 0xFFC0C0FF};
    for (int i = 0; i < 3; ++i) JackorraTableDecor.neon[i] = stand_in::BoxNode({{0, 3.0f, 0}, {4.0f, 3.0f, 0.5f}}, neon[i]);
    const uint32_t figures[4] = {0xFFFFA040, 0xFF80C0FF, 0xFF40A0A0, 0xFFC080FF};
    for (int i = 0; i < 4; ++i)
        JackorraTableDecor.figures[i] = stand_in::BoxNode({{0, 6.0f, 0}, {4.0f, 6.0f, 3.0f}}, figures[i]);
}

HoppingEggModels JackorraHoppingEgg{};

namespace {

// The hop covers three quarters of a turn in 49152 / 512 = 96 passes. The end value fits in the
// 16-bit angle, so the angle can't wrap before the test sees it.
constexpr int32_t kHopEnd = 49152, kHopStep = 512;
constexpr float kHopDrift = 0.2f, kHopHeight = 10.0f, kHopBase = 8.0f, kFloatRise = 0.4f, kFloatAbove = 200.0f;

const CollisionEntry kEggSphere = {0, kShapeSphere, 0x77, 0, 0, {0, 0, 0}, 5.0f, 0, 0, 0, {0, 0, 0}};

// The egg's offset from its place in its scale, its hop angle in the spare
// word, its drift in the object word and word A, its frame in word B.
uint16_t& HopAngle(TaskWork* tw) { return tw->spareWord; }
float& DriftX(TaskWork* tw) { return tw->objectFloat; }
float& DriftZ(TaskWork* tw) { return tw->workFloatA; }
float& EggFrame(TaskWork* tw) { return tw->workFloatB; }

void StepEggFrame(TaskWork* tw) {
    EggFrame(tw) += 0.1f;
    if (EggFrame(tw) >= 15.0f) EggFrame(tw) = 0.0f;
}

// Hit, it sets off away from the ball.
void StartHop(TaskWork* tw, const TaskWork* p) {
    // The direction comes from the two positions at the moment of the hit and is not worked out
    // again during the hop.
    const int32_t b = -AngleOfAtan2(tw->position.z - p->position.z, p->position.x - tw->position.x);
    const Vec3 away = Heading((-16384 - b) & 0xFFFF).Direction();
    tw->scale = {0.0f, kHopBase, 0.0f};
    // At 0.2 a pass, the 96 passes of a hop carry the egg about 19 units from its place.
    DriftX(tw) = away.x * kHopDrift;
    DriftZ(tw) = away.z * kHopDrift;
    HopAngle(tw) = 0;
    tw->mode = EggMode::Hopping;
}

void Hop(TaskWork* tw) {
    if (HopAngle(tw) < kHopEnd) {
        tw->scale.x += DriftX(tw);
        tw->scale.z += DriftZ(tw);
        // The height starts at 8, reaches 18 after 32 passes, is back at 8 after 64 and ends near
        // -2.
        tw->scale.y = kvSin(HopAngle(tw)) * kHopHeight + kHopBase;
        HopAngle(tw) = static_cast<uint16_t>(HopAngle(tw) + kHopStep);
        return;
    }
    // The float begins 4 above the egg's own place, not where the hop ended, with a new drift of
    // up to 0.5 a pass in x and z.
    tw->scale = {0.0f, 4.0f, 0.0f};
    DriftX(tw) = 0.5f * Random01();
    DriftZ(tw) = 0.5f * Random01();
    tw->mode = EggMode::Floating;
}

} // namespace

void DrawTablePieceAt(const TaskWork* tw, const ObjectNode* node, const Vec3& offset) {
    if (node == nullptr) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x + offset.x, tw->position.y + offset.y, tw->position.z + offset.z);
    DrawModelCulledSorted(static_cast<Model*>(node->model), 1, 1.0f);
    kvPopMatrix1();
}

// Holds an offset only from the first hit on; before that, nothing here has written one to the
// scale.
Vec3 EggOffset(const TaskWork* tw) { return tw->scale; }

void HoppingEggMain(Task* task) {
    InitCollision(task, &kEggSphere, 1, kKindCollision);
    task->work->mode = EggMode::Resting;
    EggFrame(task->work) = 0.0f;
    task->exec = HoppingEggExec;
    task->display = HoppingEggDisplay;
    task->destructor = NullFunction;
}

void HoppingEggExec(Task* task) {
    TaskWork* tw = task->work;
    const TaskWork* p = PlayerTaskWorks[0];
    if (tw->mode == EggMode::Resting) {
        StepEggFrame(tw);
        // Without a player there is no direction to hop in, so the egg stays at rest.
        if (TableHitThisFrame(tw) && p != nullptr) StartHop(tw, p);
    } else if (tw->mode == EggMode::Hopping) {
        Hop(tw);
    } else if (tw->mode == EggMode::Floating) {
        tw->scale.x += DriftX(tw);
        tw->scale.z += DriftZ(tw);
        tw->scale.y += kFloatRise;
        StepEggFrame(tw);
        if (tw->scale.y > tw->position.y + kFloatAbove) tw->mode = EggMode::Gone;
    }
    HoppingEggDisplay(task);
    RegisterTableShapes(tw);
}

// Resting, the egg sits in its base; hopping or floating it leaves it; gone,
// the base stands empty.
void HoppingEggDisplay(Task* task) {
    const TaskWork* tw = task->work;
    if (LogicPassesLeft != 0) return;
    GetJackorraTexlist(kTableTexlistId);
    DrawTablePieceAt(tw, JackorraHoppingEgg.base, {0, 0, 0});
    // At rest the height is given as a constant, because the scale does not hold an offset until
    // StartHop sets it.
    if (tw->mode == EggMode::Resting) DrawTablePieceAt(tw, JackorraHoppingEgg.egg, {0, kHopBase, 0});
    else if (tw->mode != EggMode::Gone) DrawTablePieceAt(tw, JackorraHoppingEgg.egg, tw->scale);
}

void BuildHoppingEggModels() {
    JackorraHoppingEgg.base = stand_in::BoxNode({{0, 1.0f, 0}, {6.0f, 1.0f, 6.0f}}, 0xFF606060);
    JackorraHoppingEgg.egg = stand_in::BoxNode(stand_in::Sphere({0, 0, 0}, 4.0f), 0xFFFFF0E0);
}

ObjectNode* FlipPictureModels[kFlipPictures] = {};

uint8_t FlipPicture(const TaskWork* tw) { return static_cast<uint8_t>(tw->mode); }

// The picture in the mode, the frames to the next in byte B.
void FlipPictureMain(Task* task) {
    task->work->mode = 0;
    // Has to start above 0: the exec lowers it before testing, and a byte of 0 would wrap to 255.
    task->work->spareByteB = kFlipFrames;
    task->exec = FlipPictureExec;
    task->display = FlipPictureDisplay;
    task->destructor = NullFunction;
}

void FlipPictureExec(Task* task) {
    TaskWork* tw = task->work;
    if (--tw->spareByteB == 0) {
        tw->spareByteB = kFlipFrames;
        // All 22 pictures take 22 * 31 = 682 passes.
        tw->mode = static_cast<int8_t>((tw->mode + 1) % kFlipPictures);
    }
    FlipPictureDisplay(task);
}

// Drawn sorted with the see-through things, after the solid ones.
void FlipPictureDisplay(Task* task) {
    const TaskWork* tw = task->work;
    const ObjectNode* picture = FlipPictureModels[static_cast<uint8_t>(tw->mode) % kFlipPictures];
    if (LogicPassesLeft != 0 || picture == nullptr) return;
    GetJackorraTexlist(kTableTexlistId);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    DrawModelCulledSorted(static_cast<Model*>(picture->model), 1, 1.0f);
    kvPopMatrix1();
}

void BuildFlipPictureModels() {
    // The product is cut to 24 bits so that it can't reach the top byte. The last OR keeps each
    // lower byte at 0x20 or more, so picture 0 comes out as 0xFF202020 and not black.
    for (int i = 0; i < kFlipPictures; ++i)
        FlipPictureModels[i] = stand_in::BoxNode({{0, 10.0f, 0}, {10.0f, 10.0f, 0.5f}},
                                                 0xFF000000 | (static_cast<uint32_t>(i) * 0x0B0713u & 0xFFFFFFu) | 0x202020u);
}
