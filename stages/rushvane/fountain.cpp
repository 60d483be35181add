/*
 * Runs a water jet that cycles between a low and a high column and throws player 0 while they
 * stand inside it. FountainMain sets up on its first call; after that it draws the jet, tests the
 * player against the column, steps the height held in scale.y and runs three child parts. The
 * texture list picked at the end of each call stays in the fountain's workPtrA, where the parts
 * read it through their parent, so jet and parts show the same frame.
 */
#include "stages/rushvane/fountain.h"
#include "stages/common/address_word.h"

#include <algorithm>
#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/flow/main_loop.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/task.h"
#include "core/work.h"
#include "fields/field_destructors.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/common/dynamic_objects.h"

FountainModels RushvaneFountain{};

namespace {

constexpr float kRangeSq = 1020100.0f;
constexpr uint8_t kKind4 = 4;
constexpr CollisionEntry kJetShape = {0, kShapeSphere, 0x77, 0, 0, {0, 30.0f, 0}, 5.0f, 0, 0, 0, {0, 0, 0}};
constexpr float kJetReach = 15.0f, kJetTall = 100.0f, kAboveFountain = 20.0f;
constexpr uint16_t kPhaseFrames = 100;
constexpr uint32_t kWaterFirst = 89, kWaterLast = 104;

uint8_t& TextureFrame(TaskWork* tw) { return tw->spareByteB; }
uint16_t& Counter(TaskWork* tw) { return tw->spareWord; }
AddressWord<TexList> CurrentTexlist(TaskWork* tw) { return AddressWord<TexList>(tw->workPtrA); }
Vec3& Launch(Task* t) { return t->smallWork->As<FountainLaunchWork>()->velocity; }
const TaskWork* Fountain(const Task* part) { return part->parent != nullptr ? part->parent->work : nullptr; }

// The two parts start in opposite phases: the values 1 and 2 arrive in the low byte of each part's
// flags and become its first mode, growing or shrinking. The null row ends the list.
const ChildTaskEntry kPulseParts[3] = {
    {FountainPulsePartExec, 2, 1, {0, 0, 0}, {0, 0, 0}, 0},
    {FountainPulsePartExec, 2, 2, {0, 32768, 0}, {0, 0, 0}, 0},
    {nullptr, 0, 0, {0, 0, 0}, {0, 0, 0}, 0},
};

float MaxAbs(float a, float b, float c) { return std::max({std::fabs(a), std::fabs(b), std::fabs(c)}); }

void DrawPart(const Task* task, ObjectNode* tree, bool turned) {
    const TaskWork* tw = task->work;
    const TaskWork* f = Fountain(task);
    if (LogicPassesLeft != 0 || tree == nullptr) return;
    if (f != nullptr && f->workPtrA != nullptr) SetTexlist(static_cast<TexList*>(f->workPtrA));
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (turned && tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    kvScale(nullptr, tw->scale.x, tw->scale.y, tw->scale.z);
    DrawObjectCulledMesh(tree, 0, MaxAbs(tw->scale.x, tw->scale.y, tw->scale.z));
    kvPopMatrix1();
}

float Held(float v, float lo, float hi) { return std::clamp(v, lo, hi); }

} // namespace

void FountainMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kRangeSq)) return;
    TaskWork* tw = task->work;
    const TaskWork* p = PlayerTaskWorks[0];
    // With no player the distance becomes 1.0e9, whose square still fits a float, so the jet test
    // simply fails.
    const float dx = p != nullptr ? p->position.x - tw->position.x : 1.0e9f;
    const float dy = p != nullptr ? p->position.y - tw->position.y : 0.0f;
    const float dz = p != nullptr ? p->position.z - tw->position.z : 0.0f;
    // A cylinder of radius 15 whose top follows the jet: at scale.y 0.4 it reaches 40 units up, at
    // 1.0 it reaches 100. A player level with the base is outside, as dy must be above 0.
    const bool inJet = std::sqrt(dx * dx + dz * dz) <= kJetReach && dy > 0.0f && dy <= kJetTall * tw->scale.y;
    switch (tw->mode) {
    case 0:
        tw->objectPtr = RushvaneFountain.jet;
        // Must come before the next line: the object's scale holds the launch vector until the
        // jet's own size replaces it.
        ComputeFountainLaunch(task);
        tw->scale = {1.0f, 0.4f, 1.0f};
        tw->mode = 1;
        tw->subMode = kJetLow;
        InitCollision(task, &kJetShape, 1, kKind4);
        if (tw->collision != nullptr) {
            SetCollisionRadius(tw->collision, 5.0f);
            tw->collision->flags |= kCollisionAttackable;
        }
        task->destructor = ReleaseDynamicObjectAndChildren2;
        task->display = DrawFountainJet;
        CreateTasksFromObjectList(kPulseParts, task);
        CreateChildTask(kTaskWork, FountainWobblePartExec, task);
        break;
    case 1:
        DrawFountainJet(task);
        PlaySoundAt(kFountainSound, task, 1, 0, 30, tw->position.x, tw->position.y, tw->position.z);
        if (inJet) {
            LaunchPlayerFromFountain(task);
            // Mode 2 doesn't register the collision, so the jet has none while the player is
            // inside.
            tw->mode = 2;
            Counter(tw) = 0;
        }
        CycleFountainJet(tw);
        WobbleFountainJet(tw);
        RunChildTasks(task);
        if (tw->collision != nullptr) RegisterCollision(tw);
        break;
    case 2:
        DrawFountainJet(task);
        PlaySoundAtTask(kFountainSound, task, 1, 0, 30, tw);
        if (!inJet) {
            tw->mode = 1;
            Counter(tw) = 0;
        } else {
            LaunchPlayerFromFountain(task);
            // Set again on each call, which drives the jet up to full height for as long as the
            // player stays in it.
            tw->subMode = kJetRising;
        }
        CycleFountainJet(tw);
        WobbleFountainJet(tw);
        RunChildTasks(task);
        break;
    default: FreeTask(task); break;
    }
    TextureFrame(tw) = static_cast<uint8_t>((TextureFrame(tw) + 1) & 3);
    CurrentTexlist(tw) = RushvaneFountain.texlists[TextureFrame(tw)];
}

// Turns the launch vector by the object's rotation and keeps it in the small work. An all-zero
// vector is replaced by 6 up and 6 towards local -Z, so an object with only a yaw of 32768 (half a
// turn) launches by about (0, 6, 6).
void ComputeFountainLaunch(Task* task) {
    TaskWork* tw = task->work;
    if (task->smallWork == nullptr) return;
    Vec3 v = tw->scale;
    if (v.x == 0.0f && v.y == 0.0f && v.z == 0.0f) v = {0.0f, 6.0f, -6.0f};
    Matrix m;
    kvLoadIdentity(&m);
    if (tw->rotation.z) kvRotateZ(&m, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(&m, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(&m, tw->rotation.y);
    kvTransformVector(&m, &v, &Launch(task));
}

// Faces the player against the object's Z axis, the way the default launch goes, and centres them
// on the jet so each throw starts from the same line.
void LaunchPlayerFromFountain(Task* task) {
    TaskWork* tw = task->work;
    TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr || task->smallWork == nullptr) return;
    PlaySound3D(kFountainLaunchSound, task, 1, 0, 30);
    const Vec3& v = Launch(task);
    RequestPlayerBounce(0, v.x, v.y, v.z);
    SetPlayerAngle(0, 0, PlayerYaw::FromHeading(Heading::OfObjectZ(ObjectYaw(tw->rotation.y)).Reversed()), 0);
    p->position.x = tw->position.x;
    p->position.z = tw->position.z;
    if (p->position.y < tw->position.y + kAboveFountain) p->position.y = tw->position.y + kAboveFountain;
}

// The wait is tested before the increment, so the low and high phases each jitter for 100 calls
// and change on the 101st. Rising from 0.4 to 1.0 takes about 12 calls, falling back about 60.
void CycleFountainJet(TaskWork* tw) {
    float& h = tw->scale.y;
    switch (tw->subMode) {
    case kJetLow:
        if (Counter(tw)++ >= kPhaseFrames) {
            Counter(tw) = 0;
            tw->subMode = kJetRising;
        } else {
            // Moves by at most 0.005 either way; the clamp also lifts the height back to 0.4 after
            // the falling phase, which ends just below it.
            h = Held(h + 0.01f * Random01() - 0.005f, 0.4f, 0.5f);
        }
        break;
    case kJetRising:
        if (h <= 1.0f) h += 0.05f;
        else tw->subMode = kJetHigh;
        break;
    case kJetHigh:
        if (Counter(tw)++ >= kPhaseFrames) {
            Counter(tw) = 0;
            tw->subMode = kJetFalling;
        } else {
            h = Held(h + 0.01f * Random01() - 0.005f, 0.9f, 1.0f);
        }
        break;
    default:
        if (h >= 0.4f) h -= 0.01f;
        else tw->subMode = kJetLow;
        break;
    }
}

void WobbleFountainJet(TaskWork* tw) {
    tw->scale.x = Held(tw->scale.x + 0.02f * Random01() - 0.01f, 0.99f, 1.01f);
    tw->scale.z = Held(tw->scale.z + 0.02f * Random01() - 0.01f, 0.99f, 1.01f);
}

void DrawFountainJet(Task* task) {
    TaskWork* tw = task->work;
    if (LogicPassesLeft == 0) {
        ObjectNode* jet = RushvaneFountain.jet;
        const float h = tw->scale.y;
        // A height of zero is refused because the pieces below are scaled by 1/h.
        if (jet != nullptr && jet->model != nullptr && h != 0.0f) {
            if (CurrentTexlist(tw) != nullptr) SetTexlist(CurrentTexlist(tw));
            kvPushMatrix(nullptr);
            kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
            if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
            kvScale(nullptr, tw->scale.x, h, tw->scale.z);
            DrawModelCulledMesh(static_cast<Model*>(jet->model), 0, MaxAbs(tw->scale.x, h, tw->scale.z));
            // The two pieces widen with the jet: k is 0.64 at height 0.4 and 1.0 at height 1.0.
            // Their 1/h undoes the vertical scale inherited from the jet, so they keep their own
            // height while their offset still moves with it.
            const float k = 0.6f * h + 0.4f;
            const ObjectNode* first = jet->child;
            const ObjectNode* pieces[2] = {first, first != nullptr ? first->sibling : nullptr};
            for (const ObjectNode* piece : pieces) {
                if (piece == nullptr || piece->model == nullptr) continue;
                kvPushMatrix(nullptr);
                kvTranslate(nullptr, piece->position.x, piece->position.y, piece->position.z);
                kvScale(nullptr, k, 1.0f / h, k);
                DrawModelCulledMesh(static_cast<Model*>(piece->model), 0, std::max(std::fabs(k), std::fabs(1.0f / h)));
                kvPopMatrix1();
            }
            kvPopMatrix1();
        }
    }
    // Outside the draw check, so the water also advances on passes that draw nothing, though not
    // in a pause. Sixteen textures at four frames each make a loop of 64 frames.
    if (GameState != PlayState::Pause && FrameCount % 4 == 0 && RushvaneFountain.water != nullptr) {
        uint32_t& t = RushvaneFountain.water->texture;
        t = t >= kWaterLast ? kWaterFirst : t + 1;
    }
}

void FountainWobblePartExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        tw->mode = 1;
        // This part isn't made from the rows, so it takes its place from the parent itself.
        if (const TaskWork* f = Fountain(task)) tw->position = f->position;
        task->destructor = ReleaseDynamicObject2;
        task->display = DrawFountainWobblePart;
        tw->scale = {1.0f, 1.0f, 1.0f};
        return;
    }
    if (tw->mode != 1) {
        FreeTask(task);
        return;
    }
    WobbleFountainJet(tw);
    DrawFountainWobblePart(task);
}

void DrawFountainWobblePart(Task* task) { DrawPart(task, RushvaneFountain.wobble, false); }

void FountainPulsePartExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        task->destructor = ReleaseDynamicObject2;
        task->display = DrawFountainPulsePart;
        tw->scale = {1.0f, 0.75f, 1.0f};
        tw->mode = static_cast<int8_t>(tw->flags & 0xFF); // the row value
        return;
    }
    if (tw->mode == 1) {
        // From 0.75 a part needs about 50 calls to reach its first limit, then about 100 for each
        // sweep between 0.65 and 0.85. Yaw grows in both modes, so the spin never reverses.
        if (tw->scale.y >= 0.85f) {
            tw->mode = 2;
        } else {
            tw->scale.y += 0.002f;
            tw->rotation.y += 32;
        }
    } else if (tw->mode == 2) {
        if (tw->scale.y <= 0.65f) {
            tw->mode = 1;
        } else {
            tw->scale.y -= 0.002f;
            tw->rotation.y += 32;
        }
    } else {
        FreeTask(task);
        return;
    }
    WobbleFountainJet(tw);
    DrawFountainPulsePart(task);
}

void DrawFountainPulsePart(Task* task) { DrawPart(task, RushvaneFountain.pulse, true); }
