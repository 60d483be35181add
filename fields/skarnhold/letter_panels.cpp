/*
 * Runs a floor puzzle in which the player presses six lettered panels in a set order, and a
 * washbasin falls on the player's head after a wrong one. The puzzle task steps its own state
 * first and then runs its children, so what a panel or basin writes into the puzzle's work is
 * acted on at the next step. Panels report through the score and miss counters, and the basin
 * through the puzzle's mode. A miss leads through the basin's fall to a new deal and back to play,
 * while six right presses set the solved flag. The dealt symbols are shared by all the panels,
 * which find theirs by index.
 */
#include "fields/skarnhold/letter_panels.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_runtime.h"
#include "fields/field_destructors.h"
#include "fields/skarnhold/field_objects.h"
#include "host/trace.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

// The symbols in the order they must be pressed. Symbol 1 is wanted twice running, and since
// panels are judged by symbol and not by index, either of the two panels showing it will do for
// either turn.
const uint8_t kLetterPanelSequence[kLetterPanelCount] = {0, 1, 1, 2, 3, 4};
uint8_t LetterPanelSymbols[kLetterPanelCount];

namespace {

// Texture of each symbol in the puzzle's pack, and of the rim.
constexpr uint32_t kSymbolTextures[5] = {14, 15, 16, 3, 17};
constexpr uint32_t kRimUp = 2, kRimDown = 13;
constexpr const char* kPackName = "SK_TARAI";

// The panels' places about the puzzle's centre: an outer and an inner
// triangle, turned with the puzzle.
constexpr Vec3 kPanelOffsets[kLetterPanelCount] = {
    {0.0f, 5.0f, 38.56f},  {33.39f, 5.0f, -19.28f}, {-33.39f, 5.0f, -19.28f},
    {0.0f, 5.0f, 19.14f},  {16.57f, 5.0f, -9.57f},  {-16.57f, 5.0f, -9.57f},
};
constexpr float kPanelTravel = 3.0f, kPressSpeed = 0.2f;
constexpr float kFaceLift = 2.0283f;
// A cylinder's height in the rows is its b, as the ball's and the egg's read.
constexpr CollisionEntry kPanelRow = {0x00, kShapeUprightCylinder, 0x77, 0, 0, {0.0f, 0.0f, 0.0f},
                                      9.0f, 3.0f, 0.0f, 0, {0, 0, 0}};
constexpr uint16_t kPanelHit = kWorkCarrying;
constexpr uint32_t kPuzzleRegisterFlags = 0x20000001;
constexpr int32_t kActionHitOnHead = 12, kActionShakeOff = 24;

// The draw functions are reached from the step functions too, so each asks here first and draws
// only when no logic pass is left. Movement and timers stay outside this test.
bool Drawing() { return LogicPassesLeft == 0; }

TexList* PuzzleTexlist() { return LevelPackTexlist(kPackName); }

Model* ModelOf(const ObjectNode* node) { return node != nullptr ? static_cast<Model*>(node->model) : nullptr; }

// ---- the puzzle ----

namespace Puzzle {
// BasinFalling and Finished have no case in PuzzleExec. The first waits until the basin task
// writes BasinDone, the second is the resting state after the solve, where the children still run.
enum : int8_t { Playing = 1, DropBasin = 2, BasinFalling = 3, BasinDone = 4, Deal = 5, Restart = 6, Solved = 7,
                Finished = 21 };
}
uint16_t& Counter(TaskWork* tw) { return tw->spareWord; }
int32_t& Score(TaskWork* tw) { return tw->workIntA; }
int32_t& Miss(TaskWork* tw) { return tw->workIntB; }

// ---- the panels ----

namespace Panel {
enum : int8_t { Up = 0, Pressing = 9, Rising = 10, Released = 11, DoneDown = 12, Down = 13 };
}
uint8_t& PanelIndex(TaskWork* tw) { return tw->spareByteA; }
float& RestHeight(TaskWork* tw) { return tw->scale.x; }
float& LowestHeight(TaskWork* tw) { return tw->scale.y; }
float& PressSpeed(TaskWork* tw) { return tw->scale.z; }

// Reading the hit also clears it, so the next call sees one only if the flag has been set again in
// between. Call it once per step at most, or the second call reports that the player has left.
bool TakeHit(TaskWork* tw) {
    if ((tw->flags & kPanelHit) == 0) return false;
    tw->flags &= static_cast<uint16_t>(~kPanelHit);
    return true;
}

void CreateGlow(const Vec3& at);

// Compares the panel's symbol with the one wanted at the current score. With the score at 2 the
// sequence wants symbol 1, so a panel showing 1 raises the score to 3 and any other sets the miss
// to -1. Neither changes the puzzle's mode here; PuzzleExec does that on its next step.
void JudgePanel(Task* panel) {
    TaskWork* tw = panel->work;
    TaskWork* puzzle = panel->parent != nullptr ? panel->parent->work : nullptr;
    if (puzzle == nullptr) return;
    const int32_t score = Score(puzzle);
    const uint8_t symbol = LetterPanelSymbols[PanelIndex(tw) % kLetterPanelCount];
    char text[96];
    std::snprintf(text, sizeof text, "letter panel %d shows %d, %d wanted", PanelIndex(tw), symbol,
                  score >= 0 && score < kLetterPanelCount ? kLetterPanelSequence[score] : -1);
    host::trace::event("field", text);
    if (score >= 0 && score < kLetterPanelCount && symbol == kLetterPanelSequence[score]) {
        ++Score(puzzle);
        PlaySound(568, nullptr, 0, 0);
        CreateGlow(tw->position);
    } else {
        PlaySound(554, nullptr, 0, 0);
        Miss(puzzle) = -1;
    }
}

void DrawPanel(Task* task) {
    if (!Drawing()) return;
    TaskWork* tw = task->work;
    if (TexList* list = PuzzleTexlist()) SetTexlist(list);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    // The texture goes into the library's own material, which all six panels share, so it has to
    // be set again at each panel's draw.
    Model* face = ModelOf(SkInsideObject(7));
    if (face != nullptr && face->materials != nullptr && face->materialCount > 0)
        face->materials[0].texture = kSymbolTextures[LetterPanelSymbols[PanelIndex(tw) % kLetterPanelCount] % 5];
    if (Model* letter = SkInsideModel(27)) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, 0.0f, kFaceLift, 0.0f);
        DrawModelCulled(letter, 1.0f);
        kvPopMatrix1();
    }
    // The rim takes the frame's own copy of its material, so each panel
    // shows its own state.
    if (const Model* rim = SkInsideModel(28); rim != nullptr && rim->materials != nullptr && rim->materialCount > 0) {
        // One block holds the model with its materials right behind it. Copying the model also
        // copies its pointer to the shared materials, so that pointer must be turned to the copy,
        // or the rim would show the library's texture. The block comes from late_alloca because
        // the sorted draw may read it after this function has returned.
        const uint32_t bytes = sizeof(Model) + sizeof(ModelMaterial) * rim->materialCount;
        if (auto* copy = static_cast<Model*>(late_alloca(bytes))) {
            *copy = *rim;
            auto* materials = reinterpret_cast<ModelMaterial*>(copy + 1);
            std::memcpy(materials, rim->materials, sizeof(ModelMaterial) * rim->materialCount);
            const bool down = tw->mode == Panel::Down || tw->mode == Panel::DoneDown;
            materials[0].texture = down ? kRimDown : kRimUp;
            copy->materials = materials;
            DrawModelCulledSorted(copy, 0, 1.0f);
        }
    }
    kvPopMatrix1();
}

// A panel needs six steps with a hit before it starts to sink; steps without one don't reset the
// count. It then sinks 0.2 a step over a travel of 3, about 15 steps, and must be stood on
// throughout. Only the bottom judges it. Once left it stays down until the puzzle sets it rising,
// and after rising it waits in Released until the player is off, so one stay can't start a second
// press.
void PanelExec(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case Panel::Up:
        if (TakeHit(tw) && ++tw->spareWord > 5) {
            tw->mode = Panel::Pressing;
            tw->spareWord = 0;
        }
        break;
    case Panel::Pressing:
        if (!TakeHit(tw)) {
            // Left before the bottom: it rises unjudged.
            tw->mode = Panel::Rising;
            break;
        }
        tw->position.y -= PressSpeed(tw);
        if (tw->position.y <= LowestHeight(tw)) {
            tw->position.y = LowestHeight(tw);
            tw->mode = Panel::Down;
            JudgePanel(task);
        }
        break;
    case Panel::Rising:
        tw->position.y += PressSpeed(tw);
        if (tw->position.y >= RestHeight(tw)) {
            tw->position.y = RestHeight(tw);
            tw->mode = Panel::Released;
        }
        break;
    case Panel::Released:
        if (!TakeHit(tw)) tw->mode = Panel::Up;
        break;
    case Panel::Down:
        if (!TakeHit(tw)) tw->mode = Panel::DoneDown;
        break;
    default: break;
    }
    // A judged panel that the player has left drops out of collision, so it can't be pressed again
    // before the next deal.
    if (tw->mode != Panel::DoneDown && tw->collision != nullptr) RegisterCollision(tw);
    DrawPanel(task);
}

void CreatePanels(Task* puzzle) {
    const TaskWork* pw = puzzle->work;
    for (int i = 0; i < kLetterPanelCount; ++i) {
        Task* panel = CreateChildTask(kTaskWork, PanelExec, puzzle);
        if (panel == nullptr) return;
        TaskWork* tw = panel->work;
        const Vec3& o = kPanelOffsets[i];
        // Turns the offset with the puzzle about the vertical axis, 65536 units to a full turn. At
        // 16384 the cosine is 0 and the sine 1, so the offset (0, 5, 38.56) becomes (38.56, 5, 0).
        const float c = kvCos(pw->rotation.y), s = kvSin(pw->rotation.y);
        tw->position = {pw->position.x + o.x * c + o.z * s, pw->position.y + o.y, pw->position.z - o.x * s + o.z * c};
        tw->rotation = {0, pw->rotation.y, 0};
        PanelIndex(tw) = static_cast<uint8_t>(i);
        RestHeight(tw) = tw->position.y;
        LowestHeight(tw) = tw->position.y - kPanelTravel;
        PressSpeed(tw) = kPressSpeed;
        tw->mode = Panel::Up;
        InitCollision(panel, &kPanelRow, 1, 4);
        panel->display = DrawPanel;
    }
}

// ---- the glow of a right panel ----

float& GlowFade(TaskWork* tw) { return tw->workFloatA; }
float& GlowSpeed(TaskWork* tw) { return tw->workFloatB; }

// Fades in from -1 to 0 in steps of 0.05 and back out again, about 40 steps in all, then frees
// itself. It is made with CreateTask and not as the puzzle's child, so SetChildrenMode doesn't
// reach it.
void GlowExec(Task* task) {
    TaskWork* tw = task->work;
    GlowFade(tw) += GlowSpeed(tw);
    if (GlowSpeed(tw) > 0.0f && GlowFade(tw) >= 0.0f) {
        GlowFade(tw) = 0.0f;
        GlowSpeed(tw) = -GlowSpeed(tw);
    } else if (GlowSpeed(tw) < 0.0f && GlowFade(tw) <= -1.0f) {
        FreeTask(task);
        return;
    }
    if (!Drawing()) return;
    ObjectNode* glow = SkInsideObject(10);
    if (glow == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    SetMaterial(GlowFade(tw), 0.0f, 0.0f, 0.0f);
    LateDrawObjectCulled(glow, 4, 1.0f);
    ResetMaterial();
    kvPopMatrix1();
}

void CreateGlow(const Vec3& at) {
    Task* t = CreateTask(kTaskWork, 3, GlowExec);
    if (t == nullptr) return;
    t->work->position = at;
    GlowFade(t->work) = -1.0f;
    GlowSpeed(t->work) = 0.05f;
}

// ---- the washbasins ----

struct BasinWork {
    Vec3 velocity;
    float dirX, dirZ;      // the tumbling basin's bounce direction
    float headY, floorY;
    float alpha;           // material alpha offset: 0 opaque, -1 gone
    float tumble;          // the tumbling basin's pitch parameter
    int32_t phase;         // the rocking basin's swing
    int32_t rock;          // its rock angle; the large basin's tilt
    int32_t tiltSpeed;
    int32_t frames;
    int32_t soundOn;
};
BasinWork* BasinOf(Task* t) { return ViewOf<BasinWork>(t->motionWork); }

namespace Basin {
enum : int8_t { Waiting = 0, Falling = 1, Landed = 2, Away = 3 };
}
constexpr int32_t kBasinWait = 21;
constexpr float kDropHeight = 195.0f, kGravity = 0.1f, kFade = 0.08f;
constexpr int32_t kBasinSound = 569, kLargeBasinSound = 740;

// Every finished basin leaves through here, since the puzzle sits in BasinFalling until the mode
// is written. The sound flag matters because the rocking and large basins have usually stopped
// their sound earlier, while the tumbling one leaves it to this call.
void EndBasin(Task* task) {
    BasinWork* b = BasinOf(task);
    if (b->soundOn != 0) StopSoundById(kBasinSound);
    b->soundOn = 0;
    if (task->parent != nullptr && task->parent->work != nullptr) task->parent->work->mode = Puzzle::BasinDone;
    FreeTask(task);
}

void StartBasin(Task* task) {
    TaskWork* tw = task->work;
    BasinWork* b = BasinOf(task);
    Vec3 target = tw->position;
    Vec3 recorded{};
    if (GetPlayerHistory(0, 0, &recorded, nullptr) != 0) target = recorded;
    const PlayerWork* pw = PlayerWorks[0];
    b->headY = BasinHeadHeight(target.y, GetPlayerCharacter(0), pw != nullptr ? pw->physics[29] : 0.0f);
    b->floorY = task->parent != nullptr && task->parent->work != nullptr ? task->parent->work->position.y : target.y;
    // The fall starts 195 above the head at speed -1 and gains 0.1 a step before each move, so 52
    // steps cover 189.8 and the 53rd reaches 196.1. Land then sets the height back to the head
    // exactly.
    tw->position = {target.x, b->headY + kDropHeight, target.z};
    // The tumbling basin comes down up to 4 units off centre. Land reuses the same direction for
    // the bounce, so it leaves on the side where it struck.
    if (static_cast<BasinKind>(tw->subMode) == BasinKind::Tumbling) {
        const float length = Random01() * 4.0f;
        const Angle a = static_cast<Angle>(Random01() * 65536.0f);
        b->dirX = kvSin(a);
        b->dirZ = kvCos(a);
        tw->position.x += b->dirX * length;
        tw->position.z += b->dirZ * length;
    }
    b->velocity = {0.0f, -1.0f, 0.0f};
    PlaySound(kBasinSound, nullptr, 0, 0);
    b->soundOn = 1;
    tw->mode = Basin::Falling;
}

void Land(Task* task) {
    TaskWork* tw = task->work;
    BasinWork* b = BasinOf(task);
    tw->position.y = b->headY;
    b->frames = 0;
    switch (static_cast<BasinKind>(tw->subMode)) {
    case BasinKind::Tumbling:
        b->velocity = {b->dirX * 0.6f, 0.8f, b->dirZ * 0.6f};
        tw->mode = Basin::Away;
        break;
    case BasinKind::Rocking:
        tw->rotation.y = static_cast<Angle>(Random01() * 65536.0f);
        tw->mode = Basin::Landed;
        break;
    case BasinKind::Large:
        StopSoundById(kBasinSound);
        b->soundOn = 0;
        PlaySound(kLargeBasinSound, nullptr, 0, 0);
        tw->rotation.y = static_cast<Angle>(Random01() * 65536.0f);
        tw->mode = Basin::Landed;
        break;
    }
}

void StepFall(TaskWork* tw, BasinWork* b) {
    b->velocity.y -= kGravity;
    tw->position.x += b->velocity.x;
    tw->position.y += b->velocity.y;
    tw->position.z += b->velocity.z;
}

// Returns true once the basin is done.
bool StepLanded(Task* task) {
    TaskWork* tw = task->work;
    BasinWork* b = BasinOf(task);
    ++b->frames;
    if (static_cast<BasinKind>(tw->subMode) == BasinKind::Rocking) {
        b->phase += 100;
        // The swing feeds itself: the further the basin leans and the longer it rocks, the bigger
        // the step. The constant 10 gets it going, because the sine of a zero angle would hold it
        // upright for good.
        b->rock += static_cast<int32_t>(kvSin(b->rock) * static_cast<float>(b->phase)) + 10;
        if (b->frames == 10 && b->soundOn != 0) {
            StopSoundById(kBasinSound);
            b->soundOn = 0;
        }
        if (b->rock >= 24576) {
            // Turns the last angular step into a linear speed at 5 units from the pivot, the same
            // arm DrawBasin uses. A step of 4096 gives 4096 * 5 / 65536 * 6.283184, about 1.96.
            const float up = (kvSin(b->rock) * static_cast<float>(b->phase) + 10.0f) * 5.0f / 65536.0f * 6.283184f;
            // Tips off sideways, along its own x axis.
            b->velocity = {-0.8f * kvCos(tw->rotation.y), up, 0.8f * kvSin(tw->rotation.y)};
            tw->mode = Basin::Away;
        }
        return false;
    }
    // The large basin sits, then tilts off and fades.
    if (b->frames > 9) {
        // Counting from zero, the tilt after k steps is k * (k + 1), so it passes 3639, about 20
        // degrees, at the 60th step with 3660. The fade starts on that step and ends the basin 12
        // steps later, when the alpha reaches -1.04.
        b->tiltSpeed += 2;
        if (b->tiltSpeed > 300) b->tiltSpeed = 300;
        b->rock += b->tiltSpeed;
        if (b->rock > 3639) {
            b->alpha -= kFade;
            if (b->alpha < -1.0f) return true;
        }
    }
    return false;
}

bool StepAway(Task* task) {
    TaskWork* tw = task->work;
    BasinWork* b = BasinOf(task);
    StepFall(tw, b);
    b->alpha -= kFade;
    if (static_cast<BasinKind>(tw->subMode) == BasinKind::Tumbling) {
        tw->rotation.y += 10000;
        tw->rotation.z += 2000;
        // The arctangent lets the pitch approach a quarter turn without passing it; a tumble of 10
        // gives about -8192, an eighth of a turn.
        tw->rotation.x = static_cast<Angle>(-std::atan(0.1f * b->tumble) * 65536.0f / 6.283184f);
        b->tumble += 0.6f;
    } else {
        // The rock angle is no longer stepped once the basin is away. DrawBasin adds this roll to
        // it, so the turning carries on from where the rocking ended.
        tw->rotation.z += 1024;
    }
    return tw->position.y < b->floorY;
}

void DrawBasin(Task* task) {
    if (!Drawing()) return;
    TaskWork* tw = task->work;
    const BasinWork* b = BasinOf(task);
    ObjectNode* basin = SkInsideObject(6);
    if (basin == nullptr || tw->mode == Basin::Waiting) return;
    SetStageObjectTexlist();
    SetMaterial(b->alpha, 0.0f, 0.0f, 0.0f);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    switch (static_cast<BasinKind>(tw->subMode)) {
    case BasinKind::Tumbling:
        if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
        if (tw->rotation.x != 0) kvRotateX(nullptr, tw->rotation.x);
        if (tw->rotation.z != 0) kvRotateZ(nullptr, tw->rotation.z);
        DrawObjectCulledSorted(basin, 1, 1.0f);
        break;
    case BasinKind::Rocking:
        if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
        // The matrix calls take effect on the model in reverse: a quarter turn onto its side, 5
        // down, the rock, then 5 up and 1.5 across. The basin thus swings about a point 5 above
        // its own position.
        kvTranslate(nullptr, 1.5f, 5.0f, 0.0f);
        kvRotateZ(nullptr, b->rock + tw->rotation.z);
        kvTranslate(nullptr, 0.0f, -5.0f, 0.0f);
        kvRotateZ(nullptr, -16384);
        LateDrawObjectCulled(basin, 0, 1.0f);
        break;
    case BasinKind::Large:
        if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
        kvRotateZ(nullptr, b->rock);
        kvScale(nullptr, 4.0f, 1.8f, 4.0f);
        LateDrawObjectCulled(basin, 0, 4.0f);
        break;
    }
    kvPopMatrix1();
    ResetMaterial();
}

void BasinExec(Task* task) {
    TaskWork* tw = task->work;
    BasinWork* b = BasinOf(task);
    if (b == nullptr) {
        EndBasin(task);
        return;
    }
    switch (tw->mode) {
    case Basin::Waiting:
        if (++b->frames >= kBasinWait) StartBasin(task);
        break;
    case Basin::Falling:
        StepFall(tw, b);
        if (tw->position.y <= b->headY) Land(task);
        break;
    case Basin::Landed:
        if (StepLanded(task)) {
            EndBasin(task);
            return;
        }
        break;
    case Basin::Away:
        if (StepAway(task)) {
            EndBasin(task);
            return;
        }
        break;
    default: break;
    }
    DrawBasin(task);
}

void DropBasin(Task* puzzle) {
    Task* t = CreateChildTask(kTaskWork | kTaskMotionWork, BasinExec, puzzle);
    if (t == nullptr) {
        // No basin to wait for: the deal goes on.
        puzzle->work->mode = Puzzle::BasinDone;
        return;
    }
    t->work->subMode = static_cast<uint8_t>(BasinKindFor(Random01()));
    t->work->mode = Basin::Waiting;
    t->display = DrawBasin;
}

// ---- the puzzle ----

void DrawPuzzle(Task* task) {
    if (!Drawing()) return;
    ObjectNode* frame = SkInsideObject(8);
    if (frame == nullptr) return;
    TaskWork* tw = task->work;
    if (TexList* list = PuzzleTexlist()) SetTexlist(list);
    SetDefaultZCompare(3);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    DrawObjectCulled(frame, 1.0f);
    kvPopMatrix1();
    RestoreZCompare();
}

// Writes to every child whatever its kind. The Deal step is the one caller, and it comes after the
// basin has ended itself, so the panels are what it reaches. Panels still up pass through Rising
// as well and are clamped at once to their rest height.
void SetChildrenMode(Task* task, int8_t mode) {
    for (Task* c = task->firstChild; c != nullptr; c = c->next)
        if (c->work != nullptr) c->work->mode = mode;
}

void PuzzleExec(Task* task) {
    // The children run from this function, so an event freezes the panels and a falling basin
    // along with the puzzle.
    if (IsEventRunning()) return;
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case Puzzle::Playing:
        if (Score(tw) >= kLetterPanelCount) {
            tw->mode = Puzzle::Solved;
            Counter(tw) = 0;
            SetEventFlag(kLetterPanelsSolvedFlag);
            host::trace::event("field", "letter panels solved");
        } else if (Miss(tw) < 0) {
            Score(tw) = 0;
            Miss(tw) = 0;
            RequestPlayerAction(0, kActionHitOnHead);
            tw->mode = Puzzle::DropBasin;
        }
        break;
    case Puzzle::DropBasin:
        // Set before the call, because DropBasin writes BasinDone itself when no task can be had.
        // The other way round, that would be overwritten and the puzzle would wait for a basin
        // that doesn't exist.
        tw->mode = Puzzle::BasinFalling;
        DropBasin(task);
        host::trace::event("field", "washbasin drops");
        break;
    case Puzzle::BasinDone:
        host::trace::event("field", "washbasin done, letters dealt anew");
        RequestPlayerAction(0, kActionShakeOff);
        tw->mode = Puzzle::Deal;
        break;
    case Puzzle::Deal:
        ShuffleLetterPanels();
        SetChildrenMode(task, Panel::Rising);
        tw->mode = Puzzle::Restart;
        break;
    // The score was already cleared at the miss, but the panels go on running while the basin
    // falls, and a right press in that time raises it. Clearing it again starts the new deal at
    // the first symbol.
    case Puzzle::Restart:
        Score(tw) = 0;
        tw->mode = Puzzle::Playing;
        break;
    case Puzzle::Solved:
        if (++Counter(tw) >= 40) {
            PlaySound(12, nullptr, 0, 0);
            tw->mode = Puzzle::Finished;
        }
        break;
    default: break;
    }
    RunChildTasks(task);
    const ObjectNode* node = static_cast<const ObjectNode*>(tw->objectPtr);
    const Model* model = ModelOf(node);
    tw->flags &= static_cast<uint16_t>(~kFieldLive);
    if (model != nullptr && FindPlayerInSphere(&tw->position, model->radius + 20.0f) != 0) tw->flags |= kFieldLive;
    DrawPuzzle(task);
}

// The letter face's corners in the pack's texture.
void SetLetterFaceCorners() {
    Model* face = ModelOf(SkInsideObject(7));
    if (face == nullptr || face->meshCount == 0 || face->meshes == nullptr) return;
    ModelMesh& mesh = face->meshes[0];
    const uint32_t type = meshPolygonType(&mesh);
    const uint32_t corners = type == kMeshQuads ? 4u * mesh.polygonCount
                             : type == kMeshTriangles ? 3u * mesh.polygonCount : 0u;
    // The copy below writes four corners of two coordinates each, so the mesh must have at least
    // that many. One quad gives 4 and two triangles give 6, while a single triangle gives 3 and is
    // left alone, as is any other polygon type.
    if (mesh.uvs == nullptr || corners < 4) return;
    const int16_t uv[8] = {255, 254, 255, 0, 0, 254, 0, 0};
    std::memcpy(mesh.uvs, uv, sizeof uv);
}

} // namespace

// Gives each symbol a random key and sorts by it, moving the symbols along. Keys 0.1, 0.7, 0.4,
// 0.9, 0.3, 0.6 deal 2 1 4 1 3 0. It always starts from the wanted sequence and only swaps, so
// every deal holds exactly the symbols needed to solve it.
void ShuffleLetterPanels() {
    float keys[kLetterPanelCount];
    uint8_t symbols[kLetterPanelCount];
    for (int i = 0; i < kLetterPanelCount; ++i) {
        keys[i] = Random01();
        symbols[i] = kLetterPanelSequence[i];
    }
    // Largest key first.
    for (int i = 1; i < kLetterPanelCount; ++i) {
        for (int j = i; j > 0 && keys[j] > keys[j - 1]; --j) {
            std::swap(keys[j], keys[j - 1]);
            std::swap(symbols[j], symbols[j - 1]);
        }
    }
    std::memcpy(LetterPanelSymbols, symbols, sizeof symbols);
    char text[64];
    std::snprintf(text, sizeof text, "letter panels dealt %d %d %d %d %d %d", symbols[0], symbols[1], symbols[2],
                  symbols[3], symbols[4], symbols[5]);
    host::trace::event("field", text);
}

// Splits the range from 0 to 1 into 70, 25 and 5 percent. The bounds belong to the upper kind, so
// 0.7 itself is already Rocking.
BasinKind BasinKindFor(float r) {
    if (r < 0.7f) return BasinKind::Tumbling;
    if (r < 0.95f) return BasinKind::Rocking;
    return BasinKind::Large;
}

// The height at which the fall ends. With feet at 10 and a body height of 9 it is 19.2 for the
// first group and 21 for the second; a character not named here is struck at foot level.
float BasinHeadHeight(float feetY, uint32_t character, float bodyHeight) {
    switch (character) {
    case Character::Zibex:
    case Character::Torvy:
    case Character::Brakklod:
    case Character::Ryn: return feetY + bodyHeight + 0.2f;
    case Character::Q702:
    case Character::Gub: return feetY + bodyHeight + 2.0f;
    default: return feetY;
    }
}

// Sets the puzzle up once and then hands the task to PuzzleExec. The node is attached before the
// panels are made, because CreatePanels takes their places from the puzzle's position and
// rotation.
void ObjTaraiMain(Task* task) {
    TaskWork* tw = task->work;
    tw->mode = Puzzle::Playing;
    Counter(tw) = 0;
    Score(tw) = 0;
    Miss(tw) = 0;
    tw->scale = {0.0f, 0.0f, 0.0f};
    if (task->extWork != nullptr) task->extWork->Carries()[0] = task->extWork->Carries()[1] = PlayerCarryRecord{};
    static constexpr uint8_t kDealt[kLetterPanelCount] = {4, 3, 2, 1, 1, 0};
    std::memcpy(LetterPanelSymbols, kDealt, sizeof kDealt);
    ShuffleLetterPanels();
    AttachFieldNode(task, SkInsideObject(9), 0x10, kPuzzleRegisterFlags, tw->position, tw->rotation.y);
    CreatePanels(task);
    SetLetterFaceCorners();
    task->exec = PuzzleExec;
    task->display = DrawPuzzle;
    task->destructor = FreeDynColAndDelete;
}
