// What the final story's scenes share.
#include "events/scripts/final/final_scene_kit.h"

#include <cstring>

#include "core/bind/bound_exports.h"
#include "core/bind/data_modules.h"
#include "core/bind/program_data.h"
#include "core/flow/sound_sets.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/objects/actors/actor_models.h"
#include "events/objects/actors/seam_join.h"
#include "events/objects/effects/screen_effects.h"
#include "events/scripts/gub/gub_scene_kit.h"
#include "events/scripts/zibex/zibex_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "player/player_slots.h"

// Gives the final story's scenes their common shots, openings, fades, motions and texture lists.
// The motion records are shared globals: a bind function ties each to a model tree with its frame
// count, and helpers such as ZibexPlaysMotion then queue it on an actor. The trees come from
// loaded character modules, from the character in a player slot or from the prop models, so
// binding has to wait until those are there. Texture lists are looked for in the program first,
// with static ones here to fall back on.
ObjectNode* CrashedPlaneModel() { return GubSceneModels.crashedPlane; }

// The cut is immediate, and `curve` shapes the drift alone. The aim is set once, so a long drift
// lets the target slide off centre. For target (806.63, 150, -251.4), offset (-14, 10, -22) and
// drift (-4, 0, -4), the camera goes from (792.63, 160, -273.4) to (788.63, 160, -277.4).
void DriftingShot(Vec3 target, Vec3 offset, uint8_t curve, int32_t frames, Vec3 drift) {
    EventShotAt(EventCurve::Linear, 0, target, offset);
    if (frames > 0)
        EV_CameraMoveA(curve, frames, target.x + offset.x + drift.x, target.y + offset.y + drift.y,
                       target.z + offset.z + drift.z);
}

void OpenWithSoundSet(int32_t set, int32_t slots) {
    EV_StopPlayer(0);
    LoadSoundBank(set);
    InitEventSoundSlots(slots);
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
}

// A positive step brings the fade on and a negative one takes it off; a step of 1 either way does
// it in a single frame.
void FadeStep(EventTaskRef& fade, float step) {
    if (Task* t = fade) EV_SetScreenFadeStep(t, step);
}

// Blocks for 90 + 1 + 60 + 10 = 161 frames. At 1/60 a frame the picture is black after 60, leaving
// 30 of full black before the first sound. The fade sits in the caller's reference, so the
// caller's clean-up can reach it during the waits.
void CreatureBlackout(EventTaskRef& fade) {
    fade = EV_CreateScreenFade(1.0f / 60.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    EV_Wait(90);
    PlayEventSoundOneShot(kBlackoutSoundB, 0, 0, 0);
    FadeStep(fade, -1.0f);
    EV_Wait(1);
    FadeStep(fade, 1.0f);
    EV_Wait(60);
    PlayEventSoundOneShot(kBlackoutSoundA, 0, 0, 0);
    EV_Wait(10);
    FreeTaskRef(fade);
}


SceneMotionRecord ZibexEventMotionA, ZibexEventMotionB, ZibexEventMotionC, ZibexEventMotionD, ZibexEventMotionE,
    ZibexEventMotionF, ZibexEventMotionG, ZibexEventMotionH, ZibexEventMotionI, ZibexEventMotionJ, ZibexEventMotionK,
    ZibexEventMotionL;
SceneMotionRecord OssraEventAction, OssraEventActionB, OssraEventActionC, OssraEventActionD, OssraEventActionE,
    OssraEventActionF, OssraEventActionG, OssraEventActionH, OssraEventActionI, OssraEventActionJ, OssraEventActionK,
    OssraEventActionL, OssraEventActionM, OssraEventActionN;

SceneMotionRecord TorvyEventMotionA, TorvyEventMotionB, TorvyEventMotionC, TorvyEventMotionD, TorvyEventMotionE,
    TorvyEventMotionF, TorvyEventMotionG;

// Binds Torvy's motions as well as Zibex's. Bodies are asked for only once the data modules are
// loaded; before that the records are bound to null, so this has to run again afterwards.
void BindZibexEventMotions() {
    ObjectNode* torvy = AreDataModulesLoaded() ? CharacterBody("___FENNO_OBJECTS") : nullptr;
    for (SceneMotionRecord* m : {&TorvyEventMotionA, &TorvyEventMotionB, &TorvyEventMotionC, &TorvyEventMotionD,
                                 &TorvyEventMotionE, &TorvyEventMotionF, &TorvyEventMotionG})
        m->Bind(torvy, 30);
    ObjectNode* body = AreDataModulesLoaded() ? CharacterBody("___ZIBEX_OBJECTS") : nullptr;
    for (SceneMotionRecord* m : {&ZibexEventMotionC, &ZibexEventMotionD, &ZibexEventMotionE, &ZibexEventMotionF,
                                 &ZibexEventMotionG, &ZibexEventMotionH, &ZibexEventMotionI, &ZibexEventMotionJ,
                                 &ZibexEventMotionK})
        m->Bind(body, 30);
    ZibexEventMotionA.Bind(body, 15);
    ZibexEventMotionB.Bind(body, 15);
    ZibexEventMotionL.Bind(body, 60);
}

// The range check comes before PlayerWorks is indexed. A slot out of range, an empty one and a
// character without a table all give null.
const Action* FirstActionInSlot(int32_t slot) {
    const PlayerWork* pw = slot >= 0 && slot < kPlayerSlotCount ? PlayerWorks[slot] : nullptr;
    return pw && pw->motion.table ? pw->motion.table[0].action : nullptr;
}

ObjectNode* BodyInSlot(int32_t slot) {
    const Action* first = FirstActionInSlot(slot);
    return first ? first->object : nullptr;
}

void BindOssraEventActions(int32_t slot) {
    ObjectNode* body = BodyInSlot(slot);
    for (SceneMotionRecord* m : {&OssraEventAction, &OssraEventActionB, &OssraEventActionC, &OssraEventActionD,
                                 &OssraEventActionE, &OssraEventActionF, &OssraEventActionG, &OssraEventActionH,
                                 &OssraEventActionI, &OssraEventActionJ, &OssraEventActionK, &OssraEventActionL,
                                 &OssraEventActionM, &OssraEventActionN})
        m->Bind(body, 30);
}

void ZibexPlaysMotion(const SceneMotionRecord& motion, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(ZibexInScene(), motion.get(), ZibexSceneTexlist(), speed, mode, blend);
}

void OssraPlays(Task* ossra, const SceneMotionRecord& action, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(ossra, action.get(), ProgramTexlist("OSSRA"), speed, mode, blend);
}

SceneMotionRecord HoverPodActionA, HoverPodActionB;
SceneMotionRecord GemEventActionA, GemEventActionB, GemEventActionC;
SceneMotionRecord BlackGemIdleAction;
SceneMotionRecord BlackGemFlightActions[7];

ObjectNode* FinalStoryGemModel() { return GubSceneModels.yellowGem; }

// All the gem records share one tree, so a gem's colour depends on the texture list passed when
// its action is queued. A missing pod table gives a null tree for the pod's two records.
void BindFinalStoryProps() {
    const EventMotionEntry* pod = EventActorModelSlots.hoverPodMotions;
    ObjectNode* podTree = pod && pod[0].action ? pod[0].action->object : nullptr;
    HoverPodActionA.Bind(podTree, 32);
    HoverPodActionB.Bind(podTree, 96);
    ObjectNode* gem = FinalStoryGemModel();
    GemEventActionA.Bind(gem, 5);
    GemEventActionB.Bind(gem, 40);
    GemEventActionC.Bind(gem, 30);
    BlackGemIdleAction.Bind(gem, 33);
    for (SceneMotionRecord& flight : BlackGemFlightActions) flight.Bind(gem, 30);
}

TexList* SixteenPictureEffectList() {
    // Entry n shows picture n / 2, rounded down: entries 4 and 5 are both eveffect2. The arrays
    // are static, so all callers share one list and its pointer stays good.
    static TexListEntry pictures[16] = {
        {"eveffect0", 0, nullptr}, {"eveffect0", 0, nullptr}, {"eveffect1", 0, nullptr}, {"eveffect1", 0, nullptr},
        {"eveffect2", 0, nullptr}, {"eveffect2", 0, nullptr}, {"eveffect3", 0, nullptr}, {"eveffect3", 0, nullptr},
        {"eveffect4", 0, nullptr}, {"eveffect4", 0, nullptr}, {"eveffect5", 0, nullptr}, {"eveffect5", 0, nullptr},
        {"eveffect6", 0, nullptr}, {"eveffect6", 0, nullptr}, {"eveffect7", 0, nullptr}, {"eveffect7", 0, nullptr}};
    static TexList list = {pictures, 16};
    return &list;
}

TexList* GlowEffectList() {
    static TexListEntry pictures[3] = {{"eveffect0", 0, nullptr}, {"eveffect1", 0, nullptr}, {"eveffect2", 0, nullptr}};
    static TexList list = {pictures, 3};
    return &list;
}

TexList* FinalStoryPackList(const char* pack) {
    // The program's list wins, so a pack it already holds isn't given a second list here.
    if (TexList* list = ProgramTexlist(pack)) return list;
    struct OwnList {
        const char* pack;
        TexList list;
    };
    // Static, so a name gives the same list at each call, and what is loaded into it by one scene
    // is found by the next. A name in neither place gives null.
    static OwnList own[] = {{"M_EM_BLUE", {}}, {"M_EM_BLACK", {}}, {"SK_LIGHT", {}}, {"OSSRA", {}},
                            {"VK2CRASH", {}}, {"L_SIBUKI", {}}};
    for (OwnList& o : own) {
        if (std::strcmp(o.pack, pack) == 0) return &o.list;
    }
    return nullptr;
}
