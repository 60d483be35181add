// Step scripts of the Orlumbra scenes and their inits. A step that starts a
// deferred story event runs once more when the event starts: the event is
// seen by then, and the step advances.
#include "fields/orlumbra/story_scenes.h"

#include "core/flow/story/guide_light.h"
#include "core/flow/story/story_steps.h"
#include "core/ids.h"
#include "core/story_flags.h"
#include "core/task.h"

using namespace story_step;

namespace {

// Evening once Torvy has dreamt of the chase.
void EveningAfterTorvysDream() { Time(GetEventSeenFlag(EventNumber(EventId::TorvysDream)) != 0 ? 1 : 0); }

// The player is put in place once his field's start has placed him.
void PlaceAtOrlumbraHut(Task* t) {
    SetPlayerPosition(0, 1280.0f, 0.0f, -256.0f);
    // Freed in the call that moves the player, so the placing happens once and later movement is
    // left alone.
    FreeTask(t);
}

void BrakklodOrlumbraStart() {
    Set({273});
    Time(0);
    // The hut is used while 298 is set and 299 is still clear. 299 is also character 3's flag for
    // cage slot 0, so giving that cage a nonzero value through SetCageFlag ends this placing.
    if (Flag(298) && !Flag(299)) CreateTask(0, 2, PlaceAtOrlumbraHut);
}

// ---- character 0 ----

// The Orlumbra visit that leads into level 20, shared by characters 0 and 2.
void OrlumbraFirstVisit(Step step, EventId arrival, EventId cleared) {
    // The step functions below share one pattern: a return leaves the step as it is, so its
    // condition is tested again on the next call, while a break reaches the Advance at the end.
    // Finish is followed by that Advance too, so a later call would find no case and stop at
    // default. A condition placed before Event is tested again on the event's second pass and must
    // still hold then.
    switch (step) {
    case 0: Save(); break;
    case 1:
        // All three bounds must hold at once: at x 900, y 130, z 650 the step still waits, because
        // z has to pass 660.
        if (!At(Level::Orlumbra, 0) || !ZAbove(660.0f) || !XAbove(800.0f) || !YAbove(120.0f)) return;
        Event(arrival);
        break;
    case 2: Go(Level::Stingrax, 0); break;
    case 3: if (!Cleared(Level::Stingrax)) return; Event(cleared); break;
    case 4: Save(); break;
    case 5: if (!Cleared(Level::Gusteryn)) return; break;
    case 6: ClearTarget(Level::VellgroveFirst, 1); Finish(); break;
    default: return;
    }
    Advance();
}
void Zibex2(Step step) { OrlumbraFirstVisit(step, EventId::GraxolArrivesInOrlumbra, EventId::GraxolSnatchesTheGem); }

// The Orlumbra scene with the scene character sequence before level 17,
// shared by characters 0 and 2.
struct SequenceVisit {
    // The caller plays opening and meeting itself in steps 0 and 2; the shared steps use the rest.
    // sequenceDone is the number of the flag that step 4 waits for, not a value.
    EventId opening, meeting;
    int32_t sequence, sequenceDone;
    EventId beforeStage, afterStage, atTemple;
};
void OrlumbraSequenceVisit(Step step, const SequenceVisit& v) {
    // Steps 0 and 2 have no case here and must be caught by the caller: passed on, they would hit
    // default, return without Advance and leave the story standing.
    switch (step) {
    case 1: Save(); break;
    case 3: LoadSoundBank(1); VoiceBank(71); Sequence(v.sequence); EntranceOf(5); break;
    // The flag tells that the sequence is over: 165 for character 0, 224 for character 2. Saving
    // waits for it, so this script makes no save while the sequence is running.
    case 4: if (!Flag(v.sequenceDone)) return; Save(); break;
    case 5: Event(v.beforeStage); break;
    case 6: Go(Level::Murko4, 0); break;
    case 7: if (!Cleared(Level::Murko4)) return; break;
    case 8: Event(v.afterStage); break;
    // Unlocking has a step of its own because whatever stands before Event in a step runs on both
    // of its passes.
    case 9: Unlock(Character::Brakklod); break;
    case 10: if (!At(Level::Orlumbra, 0) || !InCylinder(1422.0f, 202.0f, 737.0f, 144.0f, 10.0f)) return; Event(v.atTemple); break;
    // Go and Finish share the step, so this scene does not wait for the stage it leads to, unlike
    // steps 6 and 7.
    case 11: Go(Level::NimbrelA, 0); Finish(); break;
    default: return;
    }
    Advance();
}

void Zibex5(Step step) {
    static constexpr SequenceVisit kVisit {
        EventId::OrlumbraViewA,           EventId::BrakklodBlocksTheWay,       0, 165,
        EventId::MurkoTakesItsFourthForm, EventId::VillainFliesOffAfterMurko4, EventId::TorvysAircraftTakesOffWithZibex};
    switch (step) {
    case 0: Set({150}); Event(kVisit.opening); break;
    case 2:
        if (!Cleared(Level::Glacimor) || !At(Level::Orlumbra, 0) || !ZBelow(450.0f) || !XBelow(500.0f)) return;
        Event(kVisit.meeting);
        break;
    // The shared function advances by itself, so this must return; falling through to the Advance
    // below would move on twice, from step 3 to 5.
    default: OrlumbraSequenceVisit(step, kVisit); return;
    }
    Advance();
}

void Zibex9(Step step) {
    switch (step) {
    case 0: MarkByteOne(); Save(); break;
    case 1: if (!At(Level::Orlumbra, 0)) return; Set({154}); break;
    case 2: Event(EventId::RynIsLiftedToSkarnhold); break;
    // There is no Go here: NextIs tests a departure that the player makes himself, and the scene
    // ends with it.
    case 3: if (!At(Level::Orlumbra, 1) || !NextIs(Level::Cindrel, 0)) return; Finish(); break;
    default: return;
    }
    Advance();
}

void Zibex12(Step step) {
    switch (step) {
    // 155 and 163 are character 0's mine cart and raft flags, so both services open before the
    // wait for Orlumbra 2 begins.
    case 0: Set({StoryFlag::ZibexKey, 155, 156, 163}); break;
    case 1: if (!At(Level::Orlumbra, 2)) return; Event(EventId::ZibexLandsInTheJungle); break;
    case 2: Unlock(Character::Gub); break;
    case 3: ClearTarget(Level::Vinecrypt, 0); Finish(); break;
    default: return;
    }
    Advance();
}

void Zibex14(Step step) {
    switch (step) {
    case 0: Set({StoryFlag::ZibexOrlumbraAct3Way}); break;
    case 1: if (!At(Level::Orlumbra, 2)) return; Event(EventId::ZibexSeesThePodLeave); break;
    case 2: Save(); break;
    case 3: if (!NextIs(Level::Forgemaw, 0)) return; Finish(); break;
    default: return;
    }
    Advance();
}

// One event once level n is cleared, then the scene ends.
void EventAfterClear(Step step, int32_t level, EventId event) {
    switch (step) {
    case 0: if (!Cleared(level)) return; Event(event); break;
    case 1: Finish(); break;
    default: return;
    }
    Advance();
}
void Zibex15(Step step) { EventAfterClear(step, Level::Forgemaw, EventId::ZibexAndTorvyTakeToTheSky); }

// ---- character 2 ----

void Torvy1(Step step) { OrlumbraFirstVisit(step, EventId::TorvyVillainDemandsTheGem, EventId::TorvyVillainFeedsTheGem); }

void Torvy4(Step step) {
    static constexpr SequenceVisit kVisit {
        EventId::OrlumbraViewB, EventId::BrakklodKnocksTorvyBack, 2, 224, EventId::TorvyMurkoTakesItsFourthForm,
        EventId::TorvyVillainLeavesForTheFortress, EventId::TorvyTakesOffWithZibexOnTheWing};
    switch (step) {
    case 0: Set({213}); Event(kVisit.opening); break;
    case 2:
        if (!Cleared(Level::Glacimor) || !At(Level::Orlumbra, 0) || !ZBelow(450.0f) || !XBelow(500.0f)) return;
        LoadSoundBank(49);
        VoiceBank(69);
        Event(kVisit.meeting);
        break;
    default: OrlumbraSequenceVisit(step, kVisit); return;
    }
    Advance();
}

void Torvy5(Step step) {
    switch (step) {
    // 216 is character 2's mine cart flag and 220 his train flag: the carts run and the train
    // stops. Nothing in this script sets 220 again, so the train stays away into Torvy7, which
    // restores it in its last step.
    case 0: Set({216}); Clear({220, StoryFlag::TorvyGardensOpen}); break;
    case 1: if (!At(Level::Orlumbra, 2)) return; Event(EventId::TorvysDream); break;
    // Time 1 agrees with what the init picks once the dream has been seen, so a restart of the
    // script does not change the evening back.
    case 2: Time(1); Go(Level::Orlumbra, 0); break;
    case 3: if (!At(Level::Orlumbra, 0)) return; Event(EventId::TorvyWakes); break;
    case 4: if (!At(Level::Orlumbra, 2) || !Near(-1193.45f, 49.84f, -194.97f, 240.0f)) return; Event(EventId::FrogTakesTheRedGem); break;
    case 5: if (!NextIs(Level::Dunmarro, 0)) return; Finish(); break;
    default: return;
    }
    Advance();
}

void Torvy7(Step step) {
    switch (step) {
    case 0: if (!At(Level::Orlumbra, 0)) return; Event(EventId::TorvyGetsTheRedGem); break;
    case 1: Unlock(Character::Gub); Set({216}); Clear({220, StoryFlag::TorvyGardensOpen}); break;
    case 2: if (!At(Level::Orlumbra, 0) || !Near(1432.0f, 201.0f, 809.0f, 80.0f)) return; Event(EventId::TorvysNewPlaneTakesOff); break;
    // Train flag 220 comes back before the departure to Cindrel, which ends the closure begun in
    // Torvy5.
    case 3: Set({220, StoryFlag::TorvyGardensOpen}); Go(Level::Cindrel, 1); Finish(); break;
    default: return;
    }
    Advance();
}

// One event, then the scene ends.
void OneEvent(Step step, EventId event) {
    switch (step) {
    case 0: Event(event); break;
    case 1: Finish(); break;
    default: return;
    }
    Advance();
}
void Torvy11(Step step) { OneEvent(step, EventId::TorvyEnding); }

// ---- character 3 ----

void Brakklod0(Step step) {
    switch (step) {
    case 0:
        if (!At(Level::Orlumbra, 1)) return;
        // Loaded and started at once, whether seen or not.
        EV_LoadEvent(EventNumber(EventId::BrakklodOpening));
        EV_StartEvent();
        break;
    case 1: MarkByteOne(); MovieUnless(2, StoryFlag::BrakklodStoryComplete); EntranceOf(0); Go(Level::VellgroveFirst, 3); Finish(); break;
    default: return;
    }
    Advance();
}

void Brakklod4(Step step) {
    switch (step) {
    case 0: if (!At(Level::Orlumbra, 0)) return; Set({274}); break;
    case 1: Event(EventId::BrakklodWondersAboutZibex); break;
    case 2: Save(); break;
    case 3: case 4: break;
    case 5: if (!Cleared(Level::Cindrel)) return; break;
    case 6: if (!At(Level::Orlumbra, 0) || !ZBelow(450.0f) || !XBelow(500.0f)) return; Event(EventId::BrakklodGoesForZibex); break;
    case 7: Sequence(4); EntranceOf(5); break;
    // 286 marks the end of sequence 4 started in step 7, in the same way as 165 and 224 for the
    // shared visits; the save waits for it.
    case 8: if (!Flag(286)) return; Save(); break;
    case 9: Event(EventId::BrakklodCaptureBeam); break;
    case 10: Go(Level::Murko4, 0); break;
    case 11: if (!Cleared(Level::Murko4)) return; break;
    case 12: Event(EventId::BrakklodFortressRises); break;
    // 276 is this character's mine cart flag. It is set before Save so that the saved state has
    // the carts running.
    case 13: Set({276}); Save(); break;
    case 14: if (!At(Level::Orlumbra, 2) || !NextIs(Level::Vinecrypt, 1)) return; Finish(); break;
    default: return;
    }
    Advance();
}

void Brakklod6(Step step) {
    switch (step) {
    case 0: Save(); break;
    case 1: if (!At(Level::Orlumbra, 1)) return; Event(EventId::BrakklodSetsThePieces); break;
    case 2: Unlock(Character::Q702); break;
    // 280 opens the base for character 3 through IsForgemawOpen, and clearing 283 stops his train.
    // No step of this scene sets 283 again.
    case 3: MarkByteOne(); Set({280}); Clear({283, StoryFlag::BrakklodGardensOpen}); break;
    case 4: if (!At(Level::Orlumbra, 2) || !InCylinder(62.0f, 0.0f, -1736.0f, 200.0f, 50.0f)) return; Event(EventId::BrakklodFollowsQ702); break;
    case 5: MovieUnless(8, StoryFlag::BrakklodStoryComplete); EntranceOf(4); Go(Level::SkarnholdOut, 0); Finish(); break;
    default: return;
    }
    Advance();
}

void Brakklod10(Step step) {
    switch (step) {
    case 0: if (!At(Level::Orlumbra, 1)) return; Event(EventId::GreatGemMadeWhole); break;
    case 1: MovieUnless(3, StoryFlag::BrakklodStoryComplete); Go(Level::Orlumbra, 1); ChangeAsCleared(); Finish(); break;
    default: return;
    }
    Advance();
}

// Two empty steps, one event, then the scene ends.
void EventOnThirdStep(Step step, EventId event) {
    switch (step) {
    // Each empty step takes up one call of its own, so the event is first tried on the third.
    case 0: case 1: break;
    case 2: Event(event); break;
    case 3: Finish(); break;
    default: return;
    }
    Advance();
}
void Brakklod11(Step step) { EventOnThirdStep(step, EventId::BrakklodEnding); }

// ---- character 5 ----

void Ryn6(Step step) {
    switch (step) {
    // 335 and 341 are character 5's mine cart and raft flags. The At test stands in front, so this
    // step leaves them untouched until the player reaches this part, and Save then keeps them.
    case 0: if (!At(Level::Orlumbra, 0)) return; Set({335, StoryFlag::RynOrlumbraAct3Way, 341}); Save(); break;
    case 1: if (!At(Level::Orlumbra, 2) || !Near(68.8f, 0.0f, -1713.2f, 100.0f)) return; Event(EventId::RynFindsTheBridge); break;
    // No step here sets this flag, so the script rests until something else does; the save follows
    // that.
    case 2: if (!Flag(StoryFlag::RynForgemawWay)) return; Save(); break;
    case 3: if (!NextIs(Level::Forgemaw, 0)) return; Finish(); break;
    default: return;
    }
    Advance();
}

void Ryn7(Step step) {
    switch (step) {
    case 0: if (!Cleared(Level::Forgemaw) || !At(Level::Orlumbra, 3)) return; Event(EventId::RynSearchesOn); break;
    case 1:
        Clear({StoryFlag::RynGardensOpen});
        // There may be no current story state; the target is then left alone and the scene still
        // finishes.
        if (CurrentStoryState != nullptr) CurrentStoryState->target = 0xFFFF;
        Finish();
        break;
    default: return;
    }
    Advance();
}

// ---- character 6 ----

void Q702Scene0(Step step) {
    switch (step) {
    case 0: if (!At(Level::Orlumbra, 3)) return; Event(EventId::Q702Activation); break;
    case 1: Save(); break;
    case 2: if (!AnyNear(34.34f, 108.73f, -140.86f, 50.0f)) return; Event(EventId::Q702ShootingRangeDoor); break;
    case 3: Go(Level::Forgemaw, 2); break;
    case 4: if (!Cleared(Level::Forgemaw)) return; break;
    // Reached after the Forgemaw clear, so standing on this spot before the stage starts nothing.
    case 5: if (!AnyNear(-140.36f, 0.27f, 5.44f, 20.0f)) return; Event(EventId::Q702ShootingRangePraise); break;
    case 6: Save(); break;
    case 7: Event(EventId::Q702MatchAnnounced); break;
    case 8: Go(Level::Q701, 0); break;
    case 9: if (!Cleared(Level::Q701)) return; Event(EventId::Q702MatchVerdict); break;
    case 10: MovieUnless(8, StoryFlag::Q702StoryComplete); EntranceOf(0); Go(Level::SkarnholdIn, 1); Finish(); break;
    default: return;
    }
    Advance();
}

void Q702Scene5(Step step) {
    switch (step) {
    // 407, 405 and 406 are character 6's train, mine cart and base flags, so three ways open
    // together. His raft flag, 409, is left for Q702Scene7.
    case 0: Set({407, 405, 406, 399, 386, StoryFlag::Q702Key}); Save(); break;
    case 1: Event(EventId::Q702DamagedMemory); break;
    case 2: break;
    case 3: ClearTarget(Level::Gusteryn, 0); Finish(); break;
    default: return;
    }
    Advance();
}

void Q702Scene6(Step step) {
    switch (step) {
    // Both conditions guard the flags too, so this step leaves 402 and 404 alone until Gusteryn is
    // cleared and the player is back. On the event's second pass they are set again, which changes
    // nothing.
    case 0: if (!Cleared(Level::Gusteryn) || !At(Level::Orlumbra, 0)) return; MarkByteOne(); Set({402, 404}); Event(EventId::OrlumbraViewC); break;
    case 1: if (!NextIs(Level::Cindrel, 1)) return; Finish(); break;
    default: return;
    }
    Advance();
}

void Q702Scene7(Step step) {
    switch (step) {
    case 0: if (!Cleared(Level::Cindrel)) return; Event(EventId::Q702RescueReport); break;
    case 1: Set({409}); Clear({StoryFlag::Q702GardensOpen}); break;
    case 2: ClearTarget(Level::SkarnholdOut, 0); Finish(); break;
    default: return;
    }
    Advance();
}

// ---- character 7 ----

void Gub0(Step step) {
    switch (step) {
    case 0: if (!At(Level::Orlumbra, 2)) return; Event(EventId::GubOpening); break;
    case 1: Go(Level::VellgroveFirst, 3); Finish(); break;
    default: return;
    }
    Advance();
}

void Gub2(Step step) {
    switch (step) {
    // 463 is character 7's mine cart flag. Save comes after the flags so that the saved state
    // holds them.
    case 0: if (!At(Level::Orlumbra, 0)) return; Set({460, 463}); Save(); Event(EventId::OrlumbraViewA); break;
    case 1: break;
    // 466 is character 7's train flag. It is cleared here and set again in step 4, so his train is
    // out of service until the frog's event is past.
    case 2: if (!Cleared(Level::Glacimor)) return; Clear({466, StoryFlag::GubGardensOpen}); break;
    case 3: if (!At(Level::Orlumbra, 0)) return; Event(EventId::FrogLeapsFreeOfTorvy); break;
    case 4: Set({466, StoryFlag::GubGardensOpen}); break;
    case 5: ClearTarget(Level::VellgroveFirst, 1); Finish(); break;
    default: return;
    }
    Advance();
}

void Gub7(Step step) {
    switch (step) {
    case 0: Set({StoryFlag::GubKey}); break;
    case 1: if (!At(Level::Orlumbra, 2)) return; Event(EventId::GubEnding); break;
    case 2: Finish(); break;
    default: return;
    }
    Advance();
}

// ---- the final story ----

void Final0(Step step) {
    switch (step) {
    case 0: Event(EventId::FinalWreckOfTheVortalk); break;
    case 1: Movie(2); Go(Level::Orlumbra, 2); ChangeAsCleared(); Finish(); break;
    default: return;
    }
    Advance();
}

void Final1(Step step) {
    switch (step) {
    case 0: case 1: break;
    case 2: Event(EventId::FinalGraxolBeforeMurko); break;
    case 3: Go(Level::Orlumbra, 1); break;
    case 4: if (!At(Level::Orlumbra, 1)) return; Event(EventId::FinalBrakklodTakesTheGems); break;
    case 5: Time(0); Go(Level::Orlumbra, 0); break;
    case 6: if (!At(Level::Orlumbra, 0)) return; Event(EventId::FinalSerapholmIsFalling); break;
    // No Go leads to part 1 this time: the player has to travel there himself and reach the spot.
    case 7: if (!At(Level::Orlumbra, 1) || !Near(-35.0f, -264.0f, 2634.0f, 100.0f)) return; Event(EventId::FinalNewsAtTheShrine); break;
    case 8: Go(Level::Past, 2); Finish(); break;
    default: return;
    }
    Advance();
}

// The story's last scene never finishes: its last step only leaves for the
// final fight.
void Final3(Step step) {
    switch (step) {
    case 0: Event(EventId::FinalZibexWakes); break;
    case 1: if (!At(Level::Orlumbra, 2)) return; Event(EventId::FinalWreckedAeroplane); break;
    // The Advance below still moves past this step, so later calls end in default and do not start
    // the movie or the fight again.
    case 2: Movie(1); Go(Level::PerfectMurko, 0); break;
    default: return;
    }
    Advance();
}

} // namespace

// Each table pairs an init with its step function. A const at namespace scope is private to its
// file unless an extern declaration comes first, so a new table needs one before it can be used
// elsewhere.
const StoryStepTable Zibex2Steps = {Day, Zibex2};
const StoryStepTable Zibex5Steps = {Day, Zibex5};
const StoryStepTable Zibex9Steps = {Day, Zibex9};
const StoryStepTable Zibex12Steps = {Day, Zibex12};
const StoryStepTable Zibex14Steps = {Evening, Zibex14};
const StoryStepTable Zibex15Steps = {TimeByClear<Level::Forgemaw, 1, 0>, Zibex15};

const StoryStepTable Torvy1Steps = {Day, Torvy1};
const StoryStepTable Torvy4Steps = {Day, Torvy4};
// This init reads the event's seen flag rather than a level clear, because the dream that changes
// the time happens within the scene itself.
const StoryStepTable Torvy5Steps = {EveningAfterTorvysDream, Torvy5};
const StoryStepTable Torvy7Steps = {Night, Torvy7};
const StoryStepTable Torvy11Steps = {Day, Torvy11};

const StoryStepTable Brakklod0Steps = {Night, Brakklod0};
const StoryStepTable Brakklod4Steps = {BrakklodOrlumbraStart, Brakklod4};
const StoryStepTable Brakklod6Steps = {Day, Brakklod6};
const StoryStepTable Brakklod10Steps = {Day, Brakklod10};
const StoryStepTable Brakklod11Steps = {Day, Brakklod11};

const StoryStepTable Ryn6Steps = {Night, Ryn6};
const StoryStepTable Ryn7Steps = {TimeByClear<Level::Forgemaw, 2, 0>, Ryn7};

const StoryStepTable Q702Scene0Steps = {Day, Q702Scene0};
const StoryStepTable Q702Scene5Steps = {Day, Q702Scene5};
const StoryStepTable Q702Scene6Steps = {TimeOnlyIf<Level::Gusteryn, 1>, Q702Scene6};
const StoryStepTable Q702Scene7Steps = {TimeOnlyIf<Level::Cindrel, 2>, Q702Scene7};

const StoryStepTable Gub0Steps = {Night, Gub0};
const StoryStepTable Gub2Steps = {TimeByClear<Level::Glacimor, 0, 2>, Gub2};
const StoryStepTable Gub7Steps = {Day, Gub7};

const StoryStepTable Final0Steps = {Night, Final0};
const StoryStepTable Final1Steps = {Day, Final1};
const StoryStepTable Final3Steps = {Day, Final3};
