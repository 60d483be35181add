#include "core/flow/game_binding.h"

#include "bosses/boss_tables.h"
#include "bosses/kind_slots.h"
#include "characters/gub/fishing/fishing_models.h"
#include "enemies/enemy_models.h"
#include "events/event_tables.h"
#include "events/objects/actors/actor_binding.h"
#include "events/objects/effects/effect_models.h"
#include "events/scripts/stand_in_scenes.h"
#include "fields/field_tables.h"
#include "fields/kind_slots.h"
#include "fields/orlumbra/orlumbra_models.h"
#include "fields/past/past_models.h"
#include "fields/skarnhold/field_objects.h"
#include "fields/vellgrove/city_scenery.h"
#include "garden/objects/race_set_objects.h"
#include "objects/common/common_object_models.h"
#include "objects/common/kind_slots.h"
#include "objects/effects/sprite_spawners.h"
#include "stages/dunmarro/stage_data.h"
#include "stages/forgemaw/forgemaw.h"
#include "stages/jackorra/stage_data.h"
#include "stages/hammer/hammer.h"
#include "stages/kind_slots.h"
#include "stages/lumifair/lumifair_models.h"
#include "stages/lumitrack/lumitrack.h"
#include "stages/nimbrel/nimbrel.h"
#include "stages/rushvane/stage_data.h"

// No flag here remembers an earlier call, so a second call runs the whole list again and relies on
// the registration functions to accept that.
void InstallGameBinding() {
    // Library binders run in this order, then the stand-ins in this order.
    RegisterEventTableBinding();
    RegisterFieldTableBinding();
    RegisterOrlumbraBinding();
    RegisterPastBinding();
    RegisterSkarnholdBinding();
    RegisterVellgroveBinding();
    RegisterBossTableBinding();
    RegisterCommonObjectBinding();
    RegisterEnemyModelBinding();
    RegisterFishingModelBinding();
    RegisterLumifairModelBinding();
    // Kind slots are registered apart from tables and models, so some folders have two lines:
    // Orlumbra has a binding above and its slots below. A folder that brings both needs both
    // calls.
    RegisterNimbrelKindSlots();
    RegisterRushvaneKindSlots();
    RegisterCommonKindSlots();
    RegisterDunmarroKindSlots();
    RegisterForgemawKindSlots();
    RegisterJackorraKindSlots();
    RegisterHammerKindSlots();
    RegisterOrlumbraKindSlots();
    RegisterPastKindSlots();
    RegisterLumitrackKindSlots();
    RegisterMurko0KindSlots();
    RegisterMurko2KindSlots();
    RegisterMurko6KindSlots();
    RegisterStompaxKindSlots();
    RegisterTidemarlKindSlots();
    RegisterGusterynKindSlots();
    RegisterLumifairKindSlots();
    RegisterCindrelKindSlots();
    RegisterAeroluneKindSlots();
    RegisterVinecryptKindSlots();
    RegisterGlacimorKindSlots();
    RegisterPerfectMurkoKindSlots();
    RegisterSteamvaultKindSlots();
    RegisterRaceCourseKindSlots();
    RegisterVellgroveKindSlots();
    RegisterSkarnholdKindSlots();
    RegisterSpriteFxBinding();
    RegisterEventActorBinding();
    RegisterEventEffectBinding();
    // The scenes go in once the models and packs they use are bound.
    RegisterStandInSceneBinding();
}
