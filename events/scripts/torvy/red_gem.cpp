// The red gem's motions with Torvy's.
#include "events/scripts/torvy/red_gem.h"

#include "core/draw/stand_in_models.h"
#include "events/event_api.h"
#include "events/event_tables.h"
#include "events/objects/actors/actor_models.h"
#include "events/scripts/torvy/torvy_scene_kit.h"

namespace {

// Pairs a body's held motions with a gem's own, both picked by a number from 1 to 5.
// BindTorvyGemMotions fills the table that TorvyGemMotion reads; HoldTheRedGem then queues the two
// halves with the same settings so they run together.
constexpr int kGemMotions = 5;
const Action* Held[kGemMotions] = {};
const Action* HeldBound = nullptr;

bool InRange(int n) { return n >= 1 && n <= kGemMotions; }

} // namespace

const Action* TorvyGemMotion(int n) { return InRange(n) ? Held[n - 1] : nullptr; }

void BindTorvyGemMotions() {
    // With no body HeldBound stays null, so a later call tries again; once bound, further calls
    // change nothing.
    if (HeldBound != nullptr) return;
    constexpr uint32_t kFrames[kGemMotions] = {32, 32, 32, 20, 32};
    const Action* body = TorvyEvMotion(1);
    HeldBound = body;
    for (int i = 0; i < kGemMotions && body != nullptr; ++i) Held[i] = stand_in::Held(body->object, kFrames[i]);
}

void RedGemPlays(Task* gem, int n, float speed, uint8_t mode, uint8_t blend) {
    // Guards the n - 1 index below; a number such as 0 or 6 queues nothing.
    if (!InRange(n)) return;
    const EventActorModels& m = EventActorModelSlots;
    EV_QueueAction(gem, m.redGem[n - 1], m.redGemTexlist, speed, mode, blend);
}

void HoldTheRedGem(Task* gem, int n, float speed, uint8_t mode, uint8_t blend, bool fresh) {
    if (fresh) {
        EV_ClearMotionQueue(EV_GetPlayer(0));
        EV_ClearMotionQueue(gem);
    }
    TorvyPlays(TorvyGemMotion(n), speed, mode, blend);
    RedGemPlays(gem, n, speed, mode, blend);
}
