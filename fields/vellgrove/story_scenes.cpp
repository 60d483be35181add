// Step scripts of the Vellgrove scenes and their inits. A step that starts a
// deferred story event runs once more when the event starts: the event is
// seen by then, and the step advances.
#include "fields/vellgrove/story_scenes.h"

#include "core/flow/story/guide_light.h"
#include "core/flow/story/story_steps.h"
#include "core/ids.h"
#include "core/story_flags.h"
#include "core/task.h"

using namespace story_step;

namespace {

// The player is put in place once his field's start has placed him.
void PlaceInVellgroveAct3(Task* t) {
    SetPlayerPosition(0, 504.0f, -93.0f, 804.0f);
    // Freeing the task on its first run makes the placement happen once. If it stayed alive, each
    // further run would put the player back on this spot.
    FreeTask(t);
}

// Sets up the field from how far Zibex3 has got. With no story state the step counts as 0 and time
// 1 is chosen. At steps 1 and 2 neither Time call runs. From step 3 on time 2 is chosen, matching
// the Time(2) that Zibex3 makes in step 2, so a later start agrees with what that step left.
void ZibexVellgroveAct3Start() {
    const int16_t step = CurrentStoryState != nullptr ? CurrentStoryState->sceneStep : 0;
    if (step == 0) Time(1);
    if (step >= 3) Time(2);
    // Zibex3 raises 131 in its step 1 and 132 in its step 2, so this holds just between those two
    // steps, and then only with the shoes. The move is left to a task because a position set here
    // would be overwritten when the field places the player.
    if (Flag(131) && !Flag(132) && Flag(StoryFlag::LightSpeedShoes)) CreateTask(0, 2, PlaceInVellgroveAct3);
}

// ---- character 0 ----

void Zibex0(Step step) {
    // The pattern of all the scenes here: a return leaves the step as it is, so its conditions are
    // tested again on the next call, while a break goes on to Advance below the switch. Conditions
    // stand first in a case, so nothing in it happens while it waits.
    switch (step) {
    case 0: if (!At(Level::VellgroveFirst, 3)) return; Event(EventId::ZibexOpening); break;
    // Advance still runs after Finish and moves the step past the last case. From there the
    // default returns without doing anything.
    case 1: Go(Level::Murko0, 0); Finish(); break;
    default: return;
    }
    Advance();
}

void Zibex1(Step step) {
    switch (step) {
    // Does nothing but advance; the wait for area 4 belongs to step 1.
    case 0: break;
    case 1: if (!At(Level::VellgroveFirst, 4)) return; Event(EventId::TorvysPlaneOverTheBeach); break;
    case 2: if (!Cleared(Level::Tidemarl)) return; break;
    // These flags do not last for the whole story: Zibex6 clears 130, 161 and the gardens flag in
    // its step 1, and Zibex8 raises them again.
    case 3: Event(EventId::ZibexAndTorvyAfterTidemarl); Unlock(Character::Torvy); Set({StoryFlag::ZibexHotelFront, 130, 161, StoryFlag::ZibexGardensOpen}); break;
    case 4: ClearTarget(Level::Orlumbra, 0); Finish(); break;
    default: return;
    }
    Advance();
}

void Zibex3(Step step) {
    switch (step) {
    case 0: Save(); break;
    // Raising 131 opens the span in which ZibexVellgroveAct3Start moves the player; 132 in the
    // next step closes it.
    case 1: if (!At(Level::VellgroveFirst, 3)) return; Set({StoryFlag::ZibexBarricadeGone, 131}); break;
    // Both must hold: the player is in area 2 and the next place is area 0. Being in area 2 alone
    // does not change the time.
    case 2: if (!At(Level::VellgroveFirst, 2) || !NextIs(Level::VellgroveFirst, 0)) return; Time(2); Set({132}); break;
    case 3: if (!At(Level::VellgroveFirst, 0)) return; Set({StoryFlag::ZibexHotelBack, StoryFlag::ZibexStationBack}); Save(); break;
    case 4: if (!At(Level::VellgroveFirst, 1) || !Cleared(Level::Jackorra)) return; break;
    // Steps 5 and 6 start one event each. Since a step is run again for its event, two events in a
    // single case would not get a step of their own to advance from.
    case 5: Set({133}); Event(EventId::VellgroveViewA); break;
    case 6: Event(EventId::GraxolsBeamInVellgrove); break;
    // The change leads to area 1, where step 4 already required the player to be. The other scenes
    // that call ChangeAsCleared, Torvy2 and Ryn0, also go to the area they had waited for.
    case 7: Go(Level::VellgroveFirst, 1); ChangeAsCleared(); Finish(); break;
    default: return;
    }
    Advance();
}

void Zibex4(Step step) {
    switch (step) {
    case 0: Event(EventId::TorvyAndZibexTakeStock); break;
    case 1: Save(); break;
    // The guide light number is not the character number. The scenes here use 0 to 5 in the order
    // of the characters, so character 2 passes 1 and character 7 passes 5.
    case 2: ClearTarget(Level::Orlumbra, 0); Finish(); StartGuideLight(0); break;
    default: return;
    }
    Advance();
}

void Zibex6(Step step) {
    switch (step) {
    case 0: Event(EventId::ZibexFallsIntoVellgrove); break;
    // Takes back what Zibex1 step 3 and Zibex3 step 3 had raised. The clearing comes before Save,
    // so the flags are already down when the save is made. Zibex8 step 0 raises the same four, and
    // the two lists have to match for everything shut here to open again.
    case 1: Clear({130, StoryFlag::ZibexStationBack, 161, StoryFlag::ZibexGardensOpen}); Save(); break;
    case 2: if (!At(Level::VellgroveFirst, 1)) return; Event(EventId::RynCatchesUpWithZibex); Unlock(Character::Ryn); break;
    // Area 3 alone is not enough; the player must also be past both limits. At x 400 and z 1500,
    // for example, the step keeps waiting. Ryn1 step 5 tests the same limits for her side of the
    // scene.
    case 3: if (!At(Level::VellgroveFirst, 3) || !XAbove(320.0f) || !ZAbove(1530.0f)) return; Event(EventId::RynHeadsForLumifair); Set({137}); break;
    case 4: Go(Level::Lumifair, 0); Finish(); break;
    default: return;
    }
    Advance();
}

void Zibex7(Step step) {
    switch (step) {
    case 0: if (!Cleared(Level::Lumifair)) return; Set({138}); Event(EventId::ZibexHasLostRyn); break;
    case 1: if (!At(Level::VellgroveFirst, 3)) return; Set({139}); Event(EventId::VellgroveViewD); break;
    case 2: Save(); break;
    case 3: if (!NextIs(Level::Rushvane, 0)) return; Finish(); break;
    default: return;
    }
    Advance();
}

void Zibex8(Step step) {
    switch (step) {
    // Clearing Rushvane has no effect here until the player is also in area 1, and the four flags
    // stay down until then.
    case 0: if (!Cleared(Level::Rushvane) || !At(Level::VellgroveFirst, 1)) return; Event(EventId::RynIsCarriedOff); Set({161, StoryFlag::ZibexGardensOpen, 130, StoryFlag::ZibexStationBack}); break;
    case 1: if (!NextIs(Level::Orlumbra, 0)) return; Finish(); break;
    default: return;
    }
    Advance();
}

// ---- character 2 ----

void Torvy0(Step step) {
    switch (step) {
    case 0: if (!StageIs(Level::VellgroveFirst, 3)) return; Event(EventId::TorvysPlaneComesDown); break;
    case 1: Go(Level::Tidemarl, 1); Set({StoryFlag::TorvyHotelFront, 202, 220, StoryFlag::TorvyGardensOpen}); break;
    case 2: if (!Cleared(Level::Tidemarl) || !At(Level::VellgroveFirst, 4)) return; Event(EventId::TorvyAndZibexSetOff); break;
    case 3: ClearTarget(Level::Orlumbra, 0); Finish(); break;
    default: return;
    }
    Advance();
}

void Torvy2(Step step) {
    switch (step) {
    // Character 2 gets the barricade, hotel and station flags in one step, while Zibex3 spreads
    // its own over steps 1 and 3.
    case 0: Set({StoryFlag::TorvyBarricadeGone, StoryFlag::TorvyHotelBack, StoryFlag::TorvyStationBack}); Save(); break;
    case 1: break;
    case 2: if (!At(Level::VellgroveFirst, 1) || !Cleared(Level::Jackorra)) return; Set({196}); Event(EventId::VellgroveViewB); break;
    case 3: Event(EventId::TorvyWhiteGemTaken); break;
    case 4: Go(Level::VellgroveFirst, 1); ChangeAsCleared(); Finish(); break;
    default: return;
    }
    Advance();
}

void Torvy3(Step step) {
    switch (step) {
    case 0: Event(EventId::TorvyAndZibexCountTheGems); break;
    case 1: Save(); break;
    case 2: ClearTarget(Level::Orlumbra, 0); Finish(); StartGuideLight(1); break;
    default: return;
    }
    Advance();
}

void Torvy10(Step step) {
    switch (step) {
    case 0: if (!At(Level::VellgroveFirst, 3)) return; Event(EventId::MissileComesDownOnTheCity); break;
    // 220 was raised by Torvy0 step 1 and stays down from here until step 7 raises it again with
    // 221.
    case 1: Clear({220, StoryFlag::TorvyGardensOpen}); Set({StoryFlag::TorvyKey}); Save(); break;
    case 2: Event(EventId::TorvyGoesAlone); break;
    case 3: Go(Level::Rushvane, 0); Time(2); break;
    // Step 3 sends the player to Rushvane, and the scene rests here until that level is cleared
    // and he stands in area 1. Step 5 then goes straight to Stompax, and step 6 waits for its
    // clear.
    case 4: if (!Cleared(Level::Rushvane) || !At(Level::VellgroveFirst, 1)) return; Event(EventId::GraxolConfrontsTorvyAtTheMissile); break;
    case 5: Go(Level::Stompax, 0); break;
    case 6: if (!Cleared(Level::Stompax)) return; Event(EventId::TorvyWinsOnHisOwn); break;
    case 7: Set({220, 221}); Go(Level::Orlumbra, 0); Finish(); break;
    default: return;
    }
    Advance();
}

// ---- character 3 ----

void Brakklod1(Step step) {
    switch (step) {
    case 0: if (!At(Level::VellgroveFirst, 3)) return; Event(EventId::BrakklodResolves); break;
    case 1: Set({StoryFlag::BrakklodGardensOpen, StoryFlag::BrakklodHotelFront}); Save(); break;
    case 2: break;
    // The back of the hotel opens only after Rushvane is cleared, and only once the player is in
    // area 0; step 4 then needs area 1 with Jackorra next.
    case 3: if (!At(Level::VellgroveFirst, 0) || !Cleared(Level::Rushvane)) return; Set({StoryFlag::BrakklodHotelBack}); break;
    case 4: if (!At(Level::VellgroveFirst, 1) || !NextIs(Level::Jackorra, 0)) return; Finish(); break;
    default: return;
    }
    Advance();
}

void Brakklod3(Step step) {
    switch (step) {
    case 0: if (!At(Level::VellgroveFirst, 1)) return; Event(EventId::BrakklodBackInVellgrove); break;
    case 1: Save(); StartGuideLight(2); break;
    case 2: if (!At(Level::VellgroveFirst, 4)) return; Event(EventId::BrakklodChasesGraxol); Set({300}); break;
    case 3: if (!Cleared(Level::Murko2)) return; break;
    case 4: Set({264, StoryFlag::BrakklodStationBack, 283}); Go(Level::Orlumbra, 0); Finish(); break;
    default: return;
    }
    Advance();
}

// ---- character 5 ----

void Ryn0(Step step) {
    switch (step) {
    case 0: if (!At(Level::VellgroveFirst, 0)) return; Event(EventId::RynOpening); break;
    case 1: MovieUnless(4, StoryFlag::RynStoryComplete); Go(Level::VellgroveFirst, 0); ChangeAsCleared(); Finish(); break;
    default: return;
    }
    Advance();
}

void Ryn1(Step step) {
    switch (step) {
    // Two steps that only advance, so the first event belongs to step 2.
    case 0: case 1: break;
    case 2: Event(EventId::RynProtectsTheBird); break;
    case 3: Set({StoryFlag::RynHotelFront, StoryFlag::RynHotelBack, StoryFlag::RynGardensOpen}); Save(); StartGuideLight(3); break;
    case 4: if (!At(Level::VellgroveFirst, 1)) return; Event(EventId::RynFindsZibex); break;
    case 5: if (!At(Level::VellgroveFirst, 3) || !XAbove(320.0f) || !ZAbove(1530.0f)) return; Event(EventId::RynRidesUpToLumifair); Set({324}); break;
    case 6: Go(Level::Lumifair, 1); break;
    case 7: if (!Cleared(Level::Lumifair)) return; Set({325}); break;
    case 8: if (!At(Level::VellgroveFirst, 3)) return; Event(EventId::RobotSeizesRyn); break;
    // The seizure takes place in area 3 and the next event in area 1. This step asks for the
    // change, and step 10 waits until the player is there.
    case 9: EntranceOf(0); Go(Level::VellgroveFirst, 1); break;
    case 10: if (!At(Level::VellgroveFirst, 1)) return; Event(EventId::RobotCarriesRynOff); break;
    case 11: Go(Level::SkarnholdIn, 3); Finish(); break;
    default: return;
    }
    Advance();
}

void Ryn5(Step step) {
    switch (step) {
    case 0: if (!At(Level::VellgroveFirst, 3)) return; Event(EventId::RynBackWithThePendant); break;
    case 1: Set({326, StoryFlag::RynStationBack, StoryFlag::RynKey, 339}); Save(); break;
    case 2: EntranceOf(0); Go(Level::Orlumbra, 0); Finish(); break;
    default: return;
    }
    Advance();
}

// ---- character 6 ----

void Q702Scene2(Step step) {
    switch (step) {
    case 0: Set({StoryFlag::Q702HotelFront, StoryFlag::Q702GardensOpen}); Save(); StartGuideLight(4); break;
    case 1: if (!NextIs(Level::Tidemarl, 0)) return; Finish(); break;
    default: return;
    }
    Advance();
}

// ---- character 7 ----

void Gub1(Step step) {
    // The visits count only in this order: area 3, 0, 2, then 3 again. Going to area 2 while step
    // 2 waits for area 0 changes nothing, since only the current case is tested.
    switch (step) {
    case 0: if (!At(Level::VellgroveFirst, 3)) return; Event(EventId::GubCallsForHisFrog); break;
    case 1: Set({StoryFlag::GubGardensOpen}); Save(); break;
    case 2: if (!At(Level::VellgroveFirst, 0)) return; Event(EventId::GubFindsTheFrog); break;
    case 3: if (!At(Level::VellgroveFirst, 2)) return; break;
    // Steps 4 and 5 wait for the same area, so one visit can satisfy both. The save is asked for a
    // step before 450 is raised.
    case 4: if (!At(Level::VellgroveFirst, 3)) return; Save(); break;
    case 5: if (!At(Level::VellgroveFirst, 3)) return; Set({450}); break;
    case 6: if (!Cleared(Level::Lumifair)) return; Set({451, 452, 466}); break;
    case 7: if (!At(Level::VellgroveFirst, 3)) return; Set({453}); Event(EventId::VellgroveViewC); break;
    case 8: Save(); StartGuideLight(5); break;
    case 9: if (!NextIs(Level::Orlumbra, 0)) return; Finish(); break;
    default: return;
    }
    Advance();
}

void Gub3(Step step) {
    switch (step) {
    case 0: Set({StoryFlag::GubHotelFront, 454}); Save(); break;
    case 1: if (!At(Level::VellgroveFirst, 3)) return; Event(EventId::FrogHopsAway); break;
    case 2: if (!NextIs(Level::Tidemarl, 2)) return; Finish(); break;
    default: return;
    }
    Advance();
}

} // namespace

// A const at namespace scope is private to its file in C++ unless an extern declaration comes
// first, so each table needs one in the header for other files to link to it. A table pairs the
// routine for the start with the scene's steps.
const StoryStepTable Zibex0Steps = {Night, Zibex0};
const StoryStepTable Zibex1Steps = {Day, Zibex1};
const StoryStepTable Zibex3Steps = {ZibexVellgroveAct3Start, Zibex3};
const StoryStepTable Zibex4Steps = {Day, Zibex4};
const StoryStepTable Zibex6Steps = {Evening, Zibex6};
const StoryStepTable Zibex7Steps = {TimeByClear<Level::Lumifair, 1, 2>, Zibex7};
const StoryStepTable Zibex8Steps = {TimeByClear<Level::Rushvane, 2, 0>, Zibex8};

const StoryStepTable Torvy0Steps = {Day, Torvy0};
const StoryStepTable Torvy2Steps = {Night, Torvy2};
const StoryStepTable Torvy3Steps = {Day, Torvy3};
// The level named here is the one whose clear step 4 of Torvy10 waits for; Brakklod1 pairs with
// its step 3 in the same way.
const StoryStepTable Torvy10Steps = {TimeByClear<Level::Rushvane, 1, 2>, Torvy10};

const StoryStepTable Brakklod1Steps = {TimeByClear<Level::Rushvane, 0, 2>, Brakklod1};
const StoryStepTable Brakklod3Steps = {Night, Brakklod3};

const StoryStepTable Ryn0Steps = {Evening, Ryn0};
const StoryStepTable Ryn1Steps = {Evening, Ryn1};
const StoryStepTable Ryn5Steps = {Evening, Ryn5};

const StoryStepTable Q702Scene2Steps = {Day, Q702Scene2};

const StoryStepTable Gub1Steps = {Day, Gub1};
const StoryStepTable Gub3Steps = {Day, Gub3};
