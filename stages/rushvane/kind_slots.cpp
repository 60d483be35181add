// The slots the city's own kinds read, for the stage start's "unbound" line
// and the drawing checks. The shapes are the program's own (stage_data.cpp),
// the pictures the city's object packs.
#include <vector>

#include "core/bind/slot_binding.h"
#include "core/ids.h"
#include "objects/common/rings.h"
#include "stages/rushvane/breakables.h"
#include "stages/rushvane/fountain.h"
#include "stages/rushvane/glass_crane.h"
#include "stages/rushvane/helicopters.h"
#include "stages/rushvane/knockables.h"
#include "stages/rushvane/lights_signs.h"
#include "stages/rushvane/loop_elevator.h"
#include "stages/rushvane/missile.h"
#include "stages/rushvane/object_rows.h"
#include "stages/rushvane/platforms.h"
#include "stages/rushvane/stage_data.h"
#include "stages/rushvane/street_props.h"
#include "stages/rushvane/swing_gondola.h"

namespace {

// The street props and the rows of them the list places as one kind.
void registerStreetPropSlots() {
    // Each row ties a kind's name to the single model slot it draws from. Slots may be shared: "O
    // GRAFTC" reads the same one as "HIGH RAFT C", and "O GPINPIN" the same one as "O PinPin", so
    // one bound model serves both the prop and its row. "O GCURB" and "O GRAFTA" have models of
    // their own in RushvaneRowModels, and "O GCLIGHT" shares the corner lamp with "O CLIGHT" of
    // the stage table. A new prop needs a row here besides its place in RushvanePropModels, or the
    // unbound line and the drawing checks will not know of it.
    static const std::vector<KindModelSlots> rows = {
        {"HIGH RAFT A", {ZX_MODEL_SLOT(RushvanePropModels[kPropHighRaftA])}, Level::Rushvane},
        {"HIGH RAFT C", {ZX_MODEL_SLOT(RushvanePropModels[kPropHighRaftC])}, Level::Rushvane},
        {"O STP4T", {ZX_MODEL_SLOT(RushvanePropModels[kPropStp4t])}, Level::Rushvane},
        {"O Bench", {ZX_MODEL_SLOT(RushvanePropModels[kPropBench])}, Level::Rushvane},
        {"O FENCE", {ZX_MODEL_SLOT(RushvanePropModels[kPropFence])}, Level::Rushvane},
        {"O POSTER0", {ZX_MODEL_SLOT(RushvanePropModels[kPropPoster0])}, Level::Rushvane},
        {"O POSTER1", {ZX_MODEL_SLOT(RushvanePropModels[kPropPoster1])}, Level::Rushvane},
        {"O POSTER2", {ZX_MODEL_SLOT(RushvanePropModels[kPropPoster2])}, Level::Rushvane},
        {"O SIGN1", {ZX_MODEL_SLOT(RushvanePropModels[kPropSign1])}, Level::Rushvane},
        {"O GREEN", {ZX_MODEL_SLOT(RushvanePropModels[kPropGreen])}, Level::Rushvane},
        {"O GREENA", {ZX_MODEL_SLOT(RushvanePropModels[kPropGreenA])}, Level::Rushvane},
        {"O GREENB", {ZX_MODEL_SLOT(RushvanePropModels[kPropGreenB])}, Level::Rushvane},
        {"O GREEND", {ZX_MODEL_SLOT(RushvanePropModels[kPropGreenD])}, Level::Rushvane},
        {"O LAMP01", {ZX_MODEL_SLOT(RushvanePropModels[kPropLamp01])}, Level::Rushvane},
        {"O LAMP02", {ZX_MODEL_SLOT(RushvanePropModels[kPropLamp02])}, Level::Rushvane},
        {"O PinPin", {ZX_MODEL_SLOT(RushvanePropModels[kPropPinPin])}, Level::Rushvane},
        {"O Curb", {ZX_MODEL_SLOT(RushvanePropModels[kPropCurb])}, Level::Rushvane},
        {"O Fence02", {ZX_MODEL_SLOT(RushvanePropModels[kPropFence02])}, Level::Rushvane},
        {"O GREENE", {ZX_MODEL_SLOT(RushvanePropModels[kPropGreenE])}, Level::Rushvane},
        {"O SIBA01", {ZX_MODEL_SLOT(RushvanePropModels[kPropSiba01])}, Level::Rushvane},
        {"O SIBA02", {ZX_MODEL_SLOT(RushvanePropModels[kPropSiba02])}, Level::Rushvane},
        {"O GG", {ZX_MODEL_SLOT(RushvanePropModels[kPropGG])}, Level::Rushvane},
        {"O FF", {ZX_MODEL_SLOT(RushvanePropModels[kPropFF])}, Level::Rushvane},
        {"O HELIP L", {ZX_MODEL_SLOT(RushvanePropModels[kPropHelipad])}, Level::Rushvane},
        {"O TUNAGI", {ZX_MODEL_SLOT(RushvanePropModels[kPropTunagi])}, Level::Rushvane},
        {"O GFENCE", {ZX_MODEL_SLOT(RushvanePropModels[kPropFF])}, Level::Rushvane},
        {"O GFENCE02", {ZX_MODEL_SLOT(RushvanePropModels[kPropFence02])}, Level::Rushvane},
        {"O GPINPIN", {ZX_MODEL_SLOT(RushvanePropModels[kPropPinPin])}, Level::Rushvane},
        {"O GFF", {ZX_MODEL_SLOT(RushvanePropModels[kPropFence])}, Level::Rushvane},
        {"O GRAFTC", {ZX_MODEL_SLOT(RushvanePropModels[kPropHighRaftC])}, Level::Rushvane},
        {"O GGRENA", {ZX_MODEL_SLOT(RushvanePropModels[kPropGreenA])}, Level::Rushvane},
        {"O GGRENB", {ZX_MODEL_SLOT(RushvanePropModels[kPropGreenB])}, Level::Rushvane},
        {"O GGREND", {ZX_MODEL_SLOT(RushvanePropModels[kPropGreenD])}, Level::Rushvane},
        {"O GCURB", {ZX_MODEL_SLOT(RushvaneRowModels.curb)}, Level::Rushvane},
        {"O GRAFTA", {ZX_MODEL_SLOT(RushvaneRowModels.raft)}, Level::Rushvane},
        {"O GCLIGHT", {ZX_MODEL_SLOT(RushvaneLights.cornerLamp)}, Level::Rushvane},
    };
    // The vector is static, so it is built on the first call and its rows remain valid after the
    // return, even if the registry were to keep pointers into them.
    RegisterKindModelSlots(rows);
}

} // namespace

// Hands over the stage's own kinds first and the street props second. A row lists the shapes and
// texture lists its kind reads, so a slot added to one of the model structs has to be added here
// as well. Kinds that differ just in behaviour repeat the same slots, as "O GLASS" and "O GLASS2"
// or "O HeliA" and "O HeliB" do. The glass rows name shards[0] alone out of the 13, so the other
// shards are not covered by them. The helicopter on the path has no row; it draws from the same
// RushvaneHelicopters.
void RegisterRushvaneKindSlots() {
    // The fountain's water material belongs to the land the stage loads, not
    // to a slot start-up binds: it is not in the row.
    static const std::vector<KindModelSlots> rows = {
        {"O FOUNT",
         {ZX_MODEL_SLOT(RushvaneFountain.jet), ZX_MODEL_SLOT(RushvaneFountain.wobble),
          ZX_MODEL_SLOT(RushvaneFountain.pulse), ZX_MODEL_SLOT(RushvaneFountain.texlists[0]),
          ZX_MODEL_SLOT(RushvaneFountain.texlists[1]), ZX_MODEL_SLOT(RushvaneFountain.texlists[2]),
          ZX_MODEL_SLOT(RushvaneFountain.texlists[3])},
         Level::Rushvane},
        {"O EV",
         {ZX_MODEL_SLOT(RushvaneElevator.frame), ZX_MODEL_SLOT(RushvaneElevator.car)},
         Level::Rushvane},
        {"O CRANE",
         {ZX_MODEL_SLOT(RushvaneGlassCrane.craneBase), ZX_MODEL_SLOT(RushvaneGlassCrane.craneArm)},
         Level::Rushvane},
        {"O GLASS",
         {ZX_MODEL_SLOT(RushvaneGlassCrane.pane), ZX_MODEL_SLOT(RushvaneGlassCrane.shards[0])},
         Level::Rushvane},
        {"O GLASS2",
         {ZX_MODEL_SLOT(RushvaneGlassCrane.pane), ZX_MODEL_SLOT(RushvaneGlassCrane.shards[0])},
         Level::Rushvane},
        {"O TANKA",
         {ZX_MODEL_SLOT(RushvaneTanks.body[0]), ZX_MODEL_SLOT(RushvaneTanks.body[1]),
          ZX_MODEL_SLOT(RushvaneTanks.body[2]), ZX_MODEL_SLOT(RushvaneTanks.panel[0]),
          ZX_MODEL_SLOT(RushvaneTanks.panel[1]), ZX_MODEL_SLOT(RushvaneTanks.panel[2]),
          ZX_MODEL_SLOT(RushvaneTanks.fittings[0]), ZX_MODEL_SLOT(RushvaneTanks.fittings[1]),
          ZX_MODEL_SLOT(RushvaneTanks.fittings[2]), ZX_MODEL_SLOT(RushvaneTanks.smallPart)},
         Level::Rushvane},
        {"O SIGNB",
         {ZX_MODEL_SLOT(RushvaneSignBoard.board), ZX_MODEL_SLOT(RushvaneSignBoard.cracked),
          ZX_MODEL_SLOT(RushvaneSignBoard.piece), ZX_MODEL_SLOT(RushvaneSignBoard.pictures[0]),
          ZX_MODEL_SLOT(RushvaneSignBoard.pictures[1]), ZX_MODEL_SLOT(RushvaneSignBoard.pictures[2]),
          ZX_MODEL_SLOT(RushvaneSignBoard.pictures[3]), ZX_MODEL_SLOT(RushvaneSignBoard.pictures[4])},
         Level::Rushvane},
        {"O TurnAsi",
         {ZX_MODEL_SLOT(RushvaneGondola.pivot), ZX_MODEL_SLOT(RushvaneGondola.arm),
          ZX_MODEL_SLOT(RushvaneGondola.gondola)},
         Level::Rushvane},
        {"O SLIGHT",
         {ZX_MODEL_SLOT(RushvaneLights.lightBase), ZX_MODEL_SLOT(RushvaneLights.lightHead),
          ZX_MODEL_SLOT(RushvaneLights.glowTexlist)},
         Level::Rushvane},
        {"O ARCADE01", {ZX_MODEL_SLOT(RushvaneLights.arcade[0])}, Level::Rushvane},
        {"O ARCADE02", {ZX_MODEL_SLOT(RushvaneLights.arcade[1])}, Level::Rushvane},
        {"O ARCADE03", {ZX_MODEL_SLOT(RushvaneLights.arcade[2])}, Level::Rushvane},
        {"O JAMER",
         {ZX_MODEL_SLOT(RushvanePlatforms.panel), ZX_MODEL_SLOT(RushvanePlatforms.panelTexlists[0]),
          ZX_MODEL_SLOT(RushvanePlatforms.panelTexlists[1])},
         Level::Rushvane},
        {"O STP4S", {ZX_MODEL_SLOT(RushvanePlatforms.slab)}, Level::Rushvane},
        {"O FLYST",
         {ZX_MODEL_SLOT(RushvanePlatforms.step), ZX_MODEL_SLOT(RushvanePlatforms.stepLand)},
         Level::Rushvane},
        {"O Post1", {ZX_MODEL_SLOT(RushvaneLights.posts[0])}, Level::Rushvane},
        {"O Post4", {ZX_MODEL_SLOT(RushvaneLights.posts[1])}, Level::Rushvane},
        {"O Nbox1", {ZX_MODEL_SLOT(RushvaneLights.nbox[0])}, Level::Rushvane},
        {"O Nbox2", {ZX_MODEL_SLOT(RushvaneLights.nbox[1])}, Level::Rushvane},
        {"O Nbox3", {ZX_MODEL_SLOT(RushvaneLights.nbox[2])}, Level::Rushvane},
        {"O Nbox4", {ZX_MODEL_SLOT(RushvaneLights.nbox[3])}, Level::Rushvane},
        {"O NEON1",
         {ZX_MODEL_SLOT(RushvaneLights.neon[0]), ZX_MODEL_SLOT(RushvaneLights.neonTexlists[0])},
         Level::Rushvane},
        {"O NEON2",
         {ZX_MODEL_SLOT(RushvaneLights.neon[1]), ZX_MODEL_SLOT(RushvaneLights.neonTexlists[1])},
         Level::Rushvane},
        {"O NEON3",
         {ZX_MODEL_SLOT(RushvaneLights.neon[2]), ZX_MODEL_SLOT(RushvaneLights.neonTexlists[2])},
         Level::Rushvane},
        {"O NEON4",
         {ZX_MODEL_SLOT(RushvaneLights.neon[3]), ZX_MODEL_SLOT(RushvaneLights.neonTexlists[3])},
         Level::Rushvane},
        {"O KANBANA", {ZX_MODEL_SLOT(RushvaneLights.kanban[0])}, Level::Rushvane},
        {"O KANBANB", {ZX_MODEL_SLOT(RushvaneLights.kanban[1])}, Level::Rushvane},
        {"O BAKETU",
         {ZX_MODEL_SLOT(RushvaneKnockables.bucket[0]), ZX_MODEL_SLOT(RushvaneKnockables.bucket[1])},
         Level::Rushvane},
        {"O HYDBASS",
         {ZX_MODEL_SLOT(RushvaneKnockables.hydrant), ZX_MODEL_SLOT(RushvaneKnockables.stump)},
         Level::Rushvane},
        {"O Cone1", {ZX_MODEL_SLOT(RushvaneKnockables.cones[0])}, Level::Rushvane},
        {"O Cone2", {ZX_MODEL_SLOT(RushvaneKnockables.cones[1])}, Level::Rushvane},
        {"O LAMP", {ZX_MODEL_SLOT(RushvaneLights.lamp), ZX_MODEL_SLOT(RushvaneLights.lampGlow)}, Level::Rushvane},
        {"O CLIGHT", {ZX_MODEL_SLOT(RushvaneLights.cornerLamp)}, Level::Rushvane},
        {"O Escalator1",
         {ZX_MODEL_SLOT(RushvanePlatforms.escalatorSteps[0]),
          ZX_MODEL_SLOT(RushvanePlatforms.escalatorFrames[0]),
          ZX_MODEL_SLOT(RushvanePlatforms.escalatorLand[0])},
         Level::Rushvane},
        {"O Escalator2",
         {ZX_MODEL_SLOT(RushvanePlatforms.escalatorSteps[1]),
          ZX_MODEL_SLOT(RushvanePlatforms.escalatorFrames[1]),
          ZX_MODEL_SLOT(RushvanePlatforms.escalatorLand[1])},
         Level::Rushvane},
        {"O Antena", {ZX_MODEL_SLOT(RushvaneLights.mast)}, Level::Rushvane},
        {"O Tokei",
         {ZX_MODEL_SLOT(RushvaneLampClock.clock), ZX_MODEL_SLOT(RushvaneLampClock.pendulum)},
         Level::Rushvane},
        {"O Lmpa",
         {ZX_MODEL_SLOT(RushvaneLampClock.lamp), ZX_MODEL_SLOT(RushvaneLampClock.glow)},
         Level::Rushvane},
        {"O StPlant01", {ZX_MODEL_SLOT(RushvanePlantModels[0])}, Level::Rushvane},
        {"O StPlant02", {ZX_MODEL_SLOT(RushvanePlantModels[1])}, Level::Rushvane},
        {"O HeliA",
         {ZX_MODEL_SLOT(RushvaneHelicopters.body), ZX_MODEL_SLOT(RushvaneHelicopters.rotor),
          ZX_MODEL_SLOT(RushvaneHelicopters.blurredRotor), ZX_MODEL_SLOT(RushvaneHelicopters.beam)},
         Level::Rushvane},
        {"O HeliB",
         {ZX_MODEL_SLOT(RushvaneHelicopters.body), ZX_MODEL_SLOT(RushvaneHelicopters.rotor),
          ZX_MODEL_SLOT(RushvaneHelicopters.blurredRotor), ZX_MODEL_SLOT(RushvaneHelicopters.beam)},
         Level::Rushvane},
        {"O HW BELL",
         {ZX_MODEL_SLOT(RushvaneBellModels.bell), ZX_MODEL_SLOT(RushvaneBellModels.clapper)},
         Level::Rushvane},
        {"O RING2", {ZX_LIBRARY_SLOT(RingModel)}, Level::Rushvane},
        {"MISSILE",
         {ZX_MODEL_SLOT(RushvaneMissile.tree), ZX_MODEL_SLOT(RushvaneMissile.exhaust),
          ZX_MODEL_SLOT(RushvaneMissile.glowTexlist)},
         Level::Rushvane},
    };
    // An index cannot be read off a kind's name: "O NEON3" uses entry 2 of both its arrays, but "O
    // Post4" uses posts[1]. Paired arrays have to keep the same index, as the neon shapes and
    // their texture lists do, and likewise the steps, frames and land of an escalator. The ring is
    // the one entry made with ZX_LIBRARY_SLOT, because its model comes from the common ring code
    // and not from this stage's structs.
    RegisterKindModelSlots(rows);
    // No name stands in both tables, so one run of this function does not hand over the same kind
    // twice. The tables are built once, but a second call would pass both to the registry again.
    registerStreetPropSlots();
}
