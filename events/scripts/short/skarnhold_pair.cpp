// Zibex and Torvy together on the fortress's outside.
#include "events/scripts/short/skarnhold_pair.h"

#include "characters/torvy/torvy.h"
#include "characters/zibex/zibex.h"
#include "core/bind/bound_exports.h"
#include "core/bind/data_modules.h"
#include "events/event_api.h"
#include "events/scripts/gub/gub_scene_kit.h"
#include "events/scripts/torvy/torvy_scene_kit.h"

namespace {

// Lets a scene run with either character as player 0: PairOf sorts the two tasks by character, so
// the queue calls read the same in both stories. BindSkarnholdPairMotions has to fill Motions
// before the scenes queue its actions.
SceneMotionRecord Motions[std::size(kPairMotionFrames)];

} // namespace

// In Torvy's story player 0 is Torvy and slot 2 is Zibex, hence the swapped order. A pair taken
// before MakeCompanion does not update itself, so take it again afterwards.
SkarnholdPair PairOf(PairStory story) {
    Task* player = EV_GetPlayer(0);
    Task* made = EV_GetPlayer(kPairSlot);
    return story == PairStory::Zibex ? SkarnholdPair{player, made} : SkarnholdPair{made, player};
}

void MakeCompanion(PairStory story, Vec3 at, int32_t heading) {
    EV_CreatePlayer(kPairSlot, story == PairStory::Zibex ? TorvyMain : ZibexMain, at.x, at.y, at.z, 0, heading, 0);
}

const Action* PairMotionAction(PairMotion motion) { return Motions[static_cast<std::size_t>(motion)].get(); }

void BindSkarnholdPairMotions() {
    const bool loaded = AreDataModulesLoaded();
    ObjectNode* zibex = loaded ? CharacterBody("___ZIBEX_OBJECTS") : nullptr;
    ObjectNode* torvy = loaded ? CharacterBody("___FENNO_OBJECTS") : nullptr;
    for (std::size_t k = 0; k < std::size(Motions); ++k) {
        // Only index 3 goes on Torvy's body, so the enum and kPairMotionFrames must keep the same
        // order; without the modules, both bodies are bound as null.
        const bool isTorvy = static_cast<PairMotion>(k) == PairMotion::TorvyEventAction;
        Motions[k].Bind(isTorvy ? torvy : zibex, kPairMotionFrames[k]);
    }
}

void ZibexQueues(const SkarnholdPair& pair, const Action* action, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(pair.zibex, action, ZibexTexlist(), speed, mode, blend);
}
void TorvyQueues(const SkarnholdPair& pair, const Action* action, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(pair.torvy, action, TorvyTexlist(), speed, mode, blend);
}
