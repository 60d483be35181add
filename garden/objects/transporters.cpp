// Transporter pads: stand on one for a little under a second and five rings
// rise from it, then it carries the player to another garden or out of the
// garden. A pad to a garden opens only once the character may use the
// gardens and has been to that garden before.
#include <string>

#include "core/draw/drawing.h"
#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/flow/main_loop.h"
#include "core/frame.h"
#include "core/input/game_input.h"
#include "core/task.h"
#include "core/work.h"
#include "garden/core/main_task.h"
#include "garden/objects/garden_places.h"
#include "host/trace.h"
#include "platform/kv/matrix_stack.h"
#include "player/collision/collision_info.h"
#include "player/collision/hit_queries.h"

namespace {

// The idle count must exceed 50, so the pad fires on the 51st call in a row with someone on it.
constexpr int32_t kStandFrames = 50;
constexpr int32_t kStartFrames = 2;
constexpr int32_t kRingFrames = 20;
// The countdown starts at 60 and loses 10 with each ring: 50, 40, 30, 20, 10. Only 10 is below
// kLastCountdown, so five rings rise. Changing any of the three values changes the number of
// rings.
constexpr uint8_t kFirstCountdown = 60;
constexpr uint8_t kCountdownStep = 10;
constexpr uint8_t kLastCountdown = 20;
constexpr int32_t kTriggerEntry = 2;
constexpr uint8_t kStageObjectKind = 4;
constexpr int32_t kLeaveLevel = Level::SkarnholdIn, kLeaveAct = 5;

// The pad lies flush with the ground round it: base, core and the trigger
// above them push nothing; the trigger reports who stands there.
const CollisionEntry kPadShapes[3] = {
    {0, kShapeUprightCylinder, 0xF0, 0xE0, 0, {0, 0.75f, 0}, 8.0f, 0.75f, 0, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, 0xF0, 0xE0, 0, {0, 2.0f, 0}, 3.0f, 0.5f, 0, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, 0xF0, 0xE0, 0, {0, 4.0f, 0}, 6.0f, 3.0f, 0, 0, {0, 0, 0}},
};

// Event flags: who may use the gardens, and who has seen each of them.
constexpr int32_t kGardensOpen[6] = {82, 83, 84, 85, 86, 87};
// One row per character, in the order AL_GetCharacterIndex numbers them, and one column per
// garden. Character 1 in the third garden reads 240.
constexpr int32_t kVisited[6][3] = {{183, 184, 185}, {238, 239, 240}, {295, 296, 297},
                                    {347, 348, 349}, {418, 419, 420}, {474, 475, 476}};

// Garden stages must be numbered consecutively from kStageGarden1, because the result picks a
// column of kVisited. Other stages give -1.
int32_t GardenIndex(int32_t stage) { return IsGardenProper(stage) ? stage - kStageGarden1 : -1; }

struct RingWork {
    float base;
    float radius;
    int32_t angle;
    float colour;
    int32_t spin;
};

// Runs one ring without further help from its pad. The angle gains 546 a call: call 60 reaches
// 32760 and still shows the ring, call 61 passes 32768 and frees the task.
void RingExec(Task* task) {
    RingWork* r = task->motionWork->As<RingWork>();
    r->radius -= 0.002f;
    r->angle += 546;
    r->colour -= 1.0f / 55.0f;
    r->spin += 384;
    if (r->angle > 32768) {
        FreeTask(task);
        return;
    }
    const float s = kvSin(r->angle);
    // The sine climbs to 1 at 16384 and returns to 0 at 32768. Taking 2 - s in the second half
    // keeps the ring rising, from base + 9 at the peak to almost base + 18 at the end.
    task->work->position.y = r->angle < 16384 ? r->base + 9.0f * s : r->base + 9.0f * (2.0f - s);
    // Movement above runs on every logic pass; drawing waits for the last, so the ring's speed
    // does not depend on how many passes share a picture.
    if (LogicPassesLeft != 0) return;
    const Vec3& p = task->work->position;
    kvPushMatrixDup();
    kvTranslate(nullptr, p.x, p.y, p.z);
    kvRotateY(nullptr, r->spin);
    // Height follows the sine, so the ring starts flat, is tallest halfway up and flattens again
    // before it goes.
    kvScale(nullptr, 0.7f * r->radius, 4.5f * s, 0.7f * r->radius);
    SetMaterial(r->colour, r->colour, r->colour, r->colour);
    DrawObjectTree(AL_GardenPlaceModels().ring);
    ResetMaterial();
    kvPopMatrix1();
}

void StartRing(const Vec3& at) {
    Task* task = CreateTask(kTaskWork | kTaskMotionWork, 4, RingExec);
    // Without a free task the ring is just skipped; the pad's countdown goes on and the trip still
    // happens.
    if (task == nullptr) return;
    task->work->position = at;
    *task->motionWork->As<RingWork>() = RingWork{at.y, 1.0f, 0, 0.0f, 0};
}

// Each mode counts its frames from zero, so mode changes go through here. The countdown is left
// alone because it spans several rings.
void SetMode(TaskWork* w, TransporterWork* p, int8_t mode) {
    w->mode = mode;
    p->frames = 0;
}

// Any destination that is not a garden proper leads out to the one fixed level and act. The
// entrance is set before either change of place is requested.
void Go(const TransporterWork* p) {
    SetEntrance(1);
    host::trace::event("garden", "transporter to " + std::to_string(p->destination));
    if (IsGardenProper(p->destination)) {
        AL_ChangeStage(p->destination);
    } else {
        AL_ExitGarden(kLeaveLevel, kLeaveAct);
    }
}

// Steps the pad through idle, starting, rings, go and done. Once idle ends, nothing tests whether
// the player still stands there, so stepping off no longer cancels the trip.
void TransporterExec(Task* task) {
    TaskWork* w = task->work;
    TransporterWork* p = AL_GetTransporterWork(task);
    ResetCollisionQueryCursor();
    // A closed pad keeps its shapes and is still drawn, but never counts as stood on, so it stays
    // idle.
    const bool stood = (p->enabled & kTransporterEnabled) && GetHitWorkByKind(w, kTriggerEntry) != nullptr;
    switch (w->mode) {
    case kTransporterIdle:
        if (!stood) {
            // Stepping off throws away the time gathered so far; the stand must be unbroken.
            p->frames = 0;
        } else if (p->frames == 0) {
            ++p->frames;
            host::trace::event("garden", "transporter to " + std::to_string(p->destination) + " stood on");
        } else if (++p->frames > kStandFrames) {
            SetMode(w, p, kTransporterStarting);
            p->countdown = kFirstCountdown;
            ClearPlayerInputFlag(0);
        }
        break;
    case kTransporterStarting:
        if (++p->frames >= kStartFrames) SetMode(w, p, kTransporterRings);
        break;
    case kTransporterRings:
        p->spin += 8192;
        p->wobble += 4608;
        // Each ring takes 21 calls, the first included, so this mode lasts 105 calls for five
        // rings.
        if (++p->frames > kRingFrames) {
            StartRing({w->position.x, w->position.y + 2.0f, w->position.z});
            p->frames = 0;
            p->countdown = static_cast<uint8_t>(p->countdown - kCountdownStep);
            if (p->countdown < kLastCountdown) SetMode(w, p, kTransporterGo);
        }
        break;
    case kTransporterGo:
        // The trip is held back while a saving notice is active. Moving to done right after Go
        // makes the request happen once, since done falls to the default case.
        if (SavingNoticeState == 0) {
            Go(p);
            SetMode(w, p, kTransporterDone);
        }
        break;
    default:
        break;
    }
    RegisterCollision(w);
    if (LogicPassesLeft == 0) AL_TransporterDisp(task);
}

} // namespace

TransporterWork* AL_GetTransporterWork(Task* pad) {
    return pad != nullptr && pad->motionWork != nullptr ? pad->motionWork->As<TransporterWork>() : nullptr;
}

// These numbers are the row order of kGardensOpen and kVisited, so the three must change together.
// Any other character gives -1, which the flag lookups pass on.
int32_t AL_GetCharacterIndex() {
    switch (GetCurrentCharacter()) {
    case Character::Zibex: return 0;
    case Character::Torvy: return 1;
    case Character::Brakklod: return 2;
    case Character::Ryn: return 3;
    case Character::Q702: return 4;
    case Character::Gub: return 5;
    default: return -1;
    }
}

int32_t AL_GardensOpenFlag(int32_t c) { return c >= 0 && c < 6 ? kGardensOpen[c] : -1; }

int32_t AL_GardenVisitFlag(int32_t c, int32_t garden) {
    const int32_t g = GardenIndex(garden);
    return c >= 0 && c < 6 && g >= 0 ? kVisited[c][g] : -1;
}

// A destination outside the gardens has no visit flag and gives 0 here, so callers must treat the
// way out separately.
int32_t AL_IsTransporterOpen(int32_t destination) {
    const int32_t c = AL_GetCharacterIndex();
    const int32_t open = AL_GardensOpenFlag(c), visited = AL_GardenVisitFlag(c, destination);
    if (open < 0 || visited < 0) return 0;
    return GetEventFlag(open) != 0 && GetEventFlag(visited) != 0 ? 1 : 0;
}

void AL_SetGardenVisitFlag() {
    const int32_t flag = AL_GardenVisitFlag(AL_GetCharacterIndex(), AL_GetCurrentStage());
    if (flag >= 0) SetEventFlag(flag);
}

void AL_TransporterDisp(Task* pad) {
    const TransporterWork* p = AL_GetTransporterWork(pad);
    const Vec3& at = pad->work->position;
    kvPushMatrixDup();
    kvTranslate(nullptr, at.x, at.y, at.z);
    kvRotateY(nullptr, pad->work->rotation.y);
    DrawObjectTree(p->model);
    if (p->enabled & kTransporterEnabled) {
        // The glow moves on top of the pad's own transform, bobbing up to 0.3 either way. Its
        // angles advance only in the rings mode, so it hangs still before that.
        kvTranslate(nullptr, 0.0f, 0.3f * kvSin(p->wobble), 0.0f);
        kvRotateY(nullptr, p->spin);
        DrawObjectTree(p->glow);
    }
    kvPopMatrix1();
}

Task* AL_CreateTransporter(Task* parent, int32_t destination, float x, float y, float z, int32_t heading) {
    Task* task = CreateChildTask(kTaskWork | kTaskMotionWork, TransporterExec, parent);
    if (task == nullptr) return nullptr;
    task->display = AL_TransporterDisp;
    task->work->position = {x, y, z};
    task->work->rotation.y = heading;
    InitCollision(task, kPadShapes, 3, kStageObjectKind);
    TransporterWork* p = AL_GetTransporterWork(task);
    *p = TransporterWork{};
    p->destination = destination;
    p->enabled = kTransporterEnabled;
    const GardenPlaceModels& m = AL_GardenPlaceModels();
    // The way out has no models of its own and borrows those of the first garden.
    const int32_t g = IsGardenProper(destination) ? destination - kStageGarden1 : 0;
    p->model = m.pad[g];
    p->glow = m.padGlow[g];
    // Openness is settled once, at creation. A flag set later does not open a pad that already
    // stands; the pad must be made again.
    if (IsGardenProper(destination) && AL_IsTransporterOpen(destination) == 0) p->enabled &= ~kTransporterEnabled;
    host::trace::event("garden", "transporter to " + std::to_string(destination) +
                                     ((p->enabled & kTransporterEnabled) ? " open" : " closed"));
    return task;
}

// A stage without rows gets no pads. Only the second garden has one that leads out.
void AL_CreateGardenTransporters(Task* parent, int32_t stage) {
    struct Row {
        int32_t stage, destination;
        float x, y, z;
        int32_t heading;
    };
    static const Row kRows[] = {
        {kStageGarden1, kStageGarden3, 148, 1.75f, 124, 0x9D92}, {kStageGarden1, kStageGarden2, 170, 1.75f, 108, 0x9D92},
        {kStageGarden2, kStageGarden3, 80, 16.5f, -42, 0x58DB},  {kStageGarden2, kStageGarden1, 93, 16.2f, -11, 0x53DB},
        {kStageGarden2, kStageLeave, -288, 4.53f, -99, 0x4000},  {kStageGarden3, kStageGarden2, 234, 15.3f, -90, 0xE4A8},
        {kStageGarden3, kStageGarden1, 207, 15.3f, -112, 0xE4A8},
    };
    for (const Row& r : kRows)
        if (r.stage == stage) AL_CreateTransporter(parent, r.destination, r.x, r.y, r.z, r.heading);
}
