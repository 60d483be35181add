/*
 * Plays the two sequences a creature spends inside a cocoon: changing type, and dying, which ends
 * in an egg or in removal. Each is a behaviour called repeatedly that steps through sub-states on
 * a frame count. The cocoon is a child task with its own states; it grows and fills by itself,
 * then waits closed until the creature's behaviour opens it. The two sides share no handshake
 * beyond that, so they stay in step through the common CocoonTune timings. Drawing works on copies
 * queued for a late callback.
 */
#include "garden/creature/evolution.h"

#include <string>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/heap.h"
#include "core/task.h"
#include "garden/core/save_file.h"
#include "garden/core/world_registry.h"
#include "garden/creature/body.h"
#include "garden/creature/emotions.h"
#include "garden/creature/face.h"
#include "garden/creature/genes.h"
#include "garden/creature/mopi_record.h"
#include "garden/creature/mopi_task.h"
#include "garden/creature/motion.h"
#include "garden/creature/stand_ins.h"
#include "garden/items/eggs.h"
#include "host/trace.h"
#include "platform/kv/chunk_direct.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/music.h"

const CocoonTiming CocoonTune{};

namespace {

constexpr float kNeutralReach = 0.5f, kAlignmentReach = 0.5f;
// Fifteen low bits, as many as the animal gain table has rows.
constexpr uint32_t kAllAnimals = (1u << 15) - 1;
constexpr uint32_t kHeroProgressBit = 16, kDarkProgressBit = 64;
constexpr int32_t kRebornAffection = 30, kRebornStress = 700;

MopiBehaviorState& state(Task* c) { return AL_GetMopiWork(c)->behaviour; }

// Waits more than `frames` in the sub-state, then steps on.
bool after(MopiBehaviorState& b, int32_t frames) {
    // Passes on call frames + 1. The timer is cleared and the sub-state already advanced when this
    // returns true, so a caller that wants another sub-state sets it afterwards.
    if (++b.timerA <= frames) return false;
    b.timerA = 0;
    ++b.subState;
    return true;
}

void settle(Task* c, const uint32_t (&motions)[4], const uint32_t (&blends)[4]) {
    AL_SetCollisionEntry1Attr70(c);
    AL_DisableBodyCollision(c);
    // Postures from 3 upwards share the last entry of both tables.
    const uint16_t p = std::min<uint16_t>(AL_GetMotionPosture(c), 3);
    AL_SetMotionBlend(c, motions[p], blends[p]);
}

void traceEvolve(Task* c, int32_t type) {
    if (!host::trace::enabled()) return;
    const int32_t slot = c->worldEntry != nullptr ? c->worldEntry->slot : -1;
    host::trace::event("garden", "evolve " + std::to_string(slot) + " " + std::to_string(type));
}

// The cocoons queued this frame, copied as they are queued.
struct CocoonDraw {
    uint8_t kind;
    int32_t heading;
    Vec3 position;
    float scale, opacity;
};
constexpr uint32_t kQueuedCocoons = 8;
// A ring of eight: a ninth cocoon queued before the late draw runs would overwrite the first.
CocoonDraw QueuedCocoons[kQueuedCocoons];
uint32_t QueuedNext = 0;

// Draws one queued copy. The draw control and attribute masks are saved first and put back at the
// end, so the translucent settings do not leak into later draws.
void drawCocoon(uint32_t index) {
    const CocoonDraw& d = QueuedCocoons[index % kQueuedCocoons];
    const uint32_t control = kvDrawControl, andMask = kvAttrAndMask, orMask = kvAttrOrMask;
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    ResetMaterial();
    if (d.opacity < 1.0f) {
        kvSetDrawControl(control | 2048);
        kvSetAttrMasks(andMask & ~30464u, orMask | 2048);
        // The alpha is given as an offset from opaque: an opacity of 0.4 becomes -0.6.
        SetMaterial(d.opacity - 1.0f, 0.0f, 0.0f, 0.0f);
        kvSetChunkAlphaOffset(d.opacity - 1.0f);
    }
    kvPushMatrixDup();
    kvTranslate(nullptr, d.position.x, d.position.y, d.position.z);
    kvRotateY(nullptr, d.heading);
    const float s = 1.4f * d.scale;
    kvScale(nullptr, s, s, s);
    DrawModelDirect(AL_GetCocoonModel(d.kind));
    kvPopMatrix1();
    ResetMaterial();
    kvSetChunkAlphaOffset(0.0f);
    kvSetAttrMasks(andMask, orMask);
    kvSetDrawControl(control);
}

} // namespace

// Picks the new type and also commits it: it writes the record, resets the axes and growth, and
// may set a save flag and play a jingle. Call it once per evolution.
int32_t AL_ChooseEvolutionType(Task* c) {
    MopiRecord* r = AL_GetMopiRecord(c);
    const float a = r->bodyValues[0], b = r->bodyValues[1], alignment = r->bodyValues[2];
    int32_t type;
    if (-kNeutralReach < a && a < kNeutralReach && -kNeutralReach < b && b < kNeutralReach) {
        type = 5;
        // Type 20 is reachable only from the neutral middle, with all animal bits set, affection
        // of 81 or more and at least two rebirths counted.
        if ((r->animalFlags & kAllAnimals) == kAllAnimals && r->affection >= 81 && r->succeed >= 2) type = 20;
    } else if (b <= a) {
        // The two diagonals split the plane by the stronger axis. With a = 0.7 and b = -0.2, b is
        // below a but above -a, giving 17; a = -0.6 and b = 0.1 gives 14.
        type = b <= -a ? 8 : 17;
    } else {
        type = b <= -a ? 14 : 11;
    }
    // Base types lie three apart to leave room for this step: 5 stays 5, or becomes 6 for positive
    // and 7 for negative alignment. Exactly 0.5 either way already counts.
    if (alignment <= -kAlignmentReach || alignment >= kAlignmentReach) {
        if (alignment <= 0.0f) {
            type += 2;
            AL_SetSaveFlagBits(kDarkProgressBit);
            PlayJingle(118);
        } else {
            type += 1;
            AL_SetSaveFlagBits(kHeroProgressBit);
            PlayJingle(117);
        }
    }
    r->type = static_cast<uint8_t>(type);
    r->bodyValues[6] = 0.0f;
    // The third axis, alignment, is kept; the two that chose the type start again from the middle.
    r->bodyValues[0] = r->bodyValues[1] = 0.0f;
    AL_RaiseGradeForType(&r->gene, r);
    return type;
}

int32_t AL_CanBeReborn(Task* c) {
    return AL_GetMopiRecord(c)->affection > kRebornAffection && AL_GetEmotion(c, kNeedStress) < kRebornStress ? 1 : 0;
}

void AL_RebornAsEgg(Task* c) {
    MopiWork* w = AL_GetMopiWork(c);
    MopiRecord* r = w->record;
    // Counted before the rebirth call, which therefore receives the record with the new total.
    ++r->succeed;
    AL_RebirthMopiRecord(&r->gene, r);
    AL_RemoveWorldEntry(c);
    Task* egg = AL_CreateEgg(nullptr, r, 0, &w->head.position, kEggRebirth);
    // A record the creature owned goes with the egg, which lives on.
    if (egg != nullptr && w->recordOwned) {
        // Ownership moves in one step, so creature and egg are not both marked as owner. If no egg
        // was made, the creature keeps it.
        AL_GetEggWork(egg)->recordOwned = 1;
        w->recordOwned = 0;
    }
}

// Sub-states run from settling through closing and opening to the finish, where the collision that
// settle switched off comes back.
int32_t AL_BehaviorEvolve(Task* c) {
    MopiBehaviorState& b = state(c);
    switch (b.subState) {
    case 0:
        settle(c, {47, 62, 42, 42}, {15, 15, 15, 35});
        b.timerA = b.timerB = 0;
        b.subState = 1;
        break;
    case 1:
        if (after(b, CocoonTune.settle)) AL_CreateCocoon(c, kCocoonEvolution);
        break;
    case 2:
        if (after(b, CocoonTune.closing)) {
            const int32_t type = AL_ChooseEvolutionType(c);
            // The type change starts the creature's behaviours afresh; the
            // cocoon still has to open, so the evolution goes on where it was.
            AL_ChangeMopiType(c, type);
            AL_SetBehavior(c, AL_BehaviorEvolve);
            AL_SetCollisionEntry1Attr70(c);
            AL_DisableBodyCollision(c);
            // Skips the settling and cocoon steps, which a restart from 0 would play again.
            state(c).subState = 3;
            traceEvolve(c, type);
        }
        break;
    case 3:
        if (after(b, CocoonTune.open)) {
            AL_OpenCocoon(c);
            const int32_t type = AL_GetMopiRecord(c)->type;
            // The first match decides the tune, so 20 to 22 come before the group tests; a type
            // matching none plays nothing.
            if (type >= 20 && type <= 22) PlayJingle(119);
            else if (AL_TypeIsGroup0(type)) PlayJingle(120);
            else if (AL_TypeIsGroup1(type)) PlayJingle(121);
        }
        break;
    case 4: after(b, CocoonTune.fade); break;
    default:
        if (++b.timerA > CocoonTune.finish) {
            AL_ClearCollisionEntry1Attr70(c);
            AL_EnableBodyCollision(c);
            return kBehaviorFinished;
        }
        break;
    }
    return kBehaviorContinue;
}

// Never reports itself finished: the sequence ends by removing the creature. Sub-states 3 and 4
// lead to death, 5 and 6 to rebirth.
int32_t AL_BehaviorDeath(Task* c) {
    MopiBehaviorState& b = state(c);
    MopiWork* w = AL_GetMopiWork(c);
    switch (b.subState) {
    case 0:
        settle(c, {47, 62, 42, 62}, {15, 15, 15, 45});
        AL_SetEyesKind(c, 3);
        AL_SetMouthKind(c, 4);
        AL_SetExpression(c, 5, 300);
        b.timerA = 0;
        b.subState = 1;
        break;
    case 1:
        if (after(b, CocoonTune.settle)) AL_CreateCocoon(c, AL_CanBeReborn(c) ? kCocoonRebirth : kCocoonDeath);
        break;
    case 2:
        if (!after(b, CocoonTune.closing)) break;
        // Hides the creature while the cocoon covers it, so nothing stands there when the cocoon
        // opens.
        w->flags &= ~(kMopiHeadSymbol | kMopiBodyDrawn | kMopiShadow);
        if (AL_CanBeReborn(c)) {
            AL_RebornAsEgg(c);
            // Overrides the 3 that the wait has just set, choosing the rebirth branch.
            b.subState = 5;
        } else {
            PlayJingle(122);
        }
        break;
    case 3:
    case 5:
        // One step for both branches: 3 moves on to 4, and 5 moves on to 6, which the default case
        // handles.
        if (after(b, CocoonTune.open)) AL_OpenCocoon(c);
        break;
    case 4:
        if (++b.timerA > 930) AL_DeleteMopi(c);
        break;
    default:
        // AL_RebornAsEgg has already removed the world entry and given the record to the egg, so
        // just the task is freed here.
        if (++b.timerA > 930) FreeTask(c);
        break;
    }
    return kBehaviorContinue;
}

void AL_CreateCocoon(Task* c, uint8_t kind) {
    MopiWork* w = AL_GetMopiWork(c);
    // One cocoon at a time; the link is set last, so a failed allocation leaves it null and a
    // later call can try again.
    if (w->cocoon != nullptr) return;
    Task* task = CreateChildTask(0, AL_CocoonExec, c);
    if (task == nullptr) return;
    auto* k = static_cast<CocoonWork*>(AllocMemoryZero(1, sizeof(CocoonWork)));
    if (k == nullptr) {
        FreeTask(task);
        return;
    }
    task->work = &k->head;
    task->display = AL_QueueCocoonDraw;
    task->destructor = AL_CocoonRelease;
    k->kind = kind;
    k->position = w->head.position;
    k->heading = w->head.rotation.y;
    w->cocoon = task;
}

void AL_OpenCocoon(Task* c) {
    // Expects a closed cocoon: the negative opacity step that fading relies on is set when filling
    // completes. The waits before this call must therefore cover growing as well as filling.
    if (CocoonWork* k = AL_GetCocoonWork(AL_GetMopiWork(c)->cocoon)) k->state = kCocoonFading;
}

CocoonWork* AL_GetCocoonWork(Task* cocoon) {
    // The head is the record's first member: the task's work is the record.
    return cocoon != nullptr && cocoon->work != nullptr ? reinterpret_cast<CocoonWork*>(cocoon->work) : nullptr;
}

void AL_CocoonExec(Task* cocoon) {
    CocoonWork* k = AL_GetCocoonWork(cocoon);
    if (k == nullptr) return;
    // The cocoon follows its creature's position, while the heading stays as it was at creation.
    if (cocoon->parent != nullptr && cocoon->parent->work != nullptr) k->position = cocoon->parent->work->position;
    const float span = 1.0f - CocoonTune.startOpacity;
    switch (k->state) {
    case kCocoonStart:
        k->opacity = CocoonTune.startOpacity;
        k->state = kCocoonGrowing;
        [[fallthrough]];
    case kCocoonGrowing:
        k->scale += (1.0f - k->scale) * CocoonTune.growth;
        // Each step closes a fraction of the remaining gap and would only creep towards 1, so the
        // last hundredth is snapped.
        if (k->scale >= 0.99f) {
            k->scale = 1.0f;
            k->opacityStep = span / static_cast<float>(CocoonTune.closing);
            k->state = kCocoonFilling;
        }
        break;
    case kCocoonFilling:
        k->opacity += k->opacityStep;
        if (k->opacity >= 1.0f) {
            k->opacity = 1.0f;
            k->opacityStep = -span / static_cast<float>(CocoonTune.fade);
            k->state = kCocoonClosed;
        }
        break;
    case kCocoonFading:
        k->opacity += k->opacityStep;
        if (k->opacity < CocoonTune.startOpacity) {
            k->opacity = CocoonTune.startOpacity;
            k->state = kCocoonShrinking;
        }
        break;
    case kCocoonShrinking:
        k->scale *= CocoonTune.shrink;
        // Freeing is the last thing done with the work; AL_CocoonRelease then clears the
        // creature's link.
        if (k->scale < 0.1f) FreeTask(cocoon);
        break;
    default: break;
    }
}

void AL_QueueCocoonDraw(Task* cocoon) {
    const CocoonWork* k = AL_GetCocoonWork(cocoon);
    if (k == nullptr || cocoon->parent == nullptr || AL_GetMopiWork(cocoon->parent) == nullptr) return;
    const uint32_t index = QueuedNext++ % kQueuedCocoons;
    QueuedCocoons[index] = {k->kind, k->heading, k->position, k->scale, k->opacity};
    // The depth value falls with camera distance: 100 gives -1.01 and 500 gives -1.05.
    LateDrawCallback(drawCocoon, index, -1.0f - 0.0001f * AL_GetCameraDistance(cocoon->parent), 1);
}

void AL_CocoonRelease(Task* cocoon) {
    Task* creature = cocoon->parent;
    MopiWork* w = creature != nullptr ? AL_GetMopiWork(creature) : nullptr;
    // Clears the link only if it still names this cocoon, so a newer one would keep its place.
    if (w != nullptr && w->cocoon == cocoon) w->cocoon = nullptr;
}
