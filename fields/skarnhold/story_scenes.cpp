// Step scripts of the Skarnhold scenes. Each is a switch on the scene step:
// a step tests its conditions in order and returns at the first that fails,
// so the same step is tried again next pass; when all hold it acts and
// advances. After a deferred story event the step runs once more when the
// event starts: the event is seen by then, and the step advances.
#include <initializer_list>

#include "core/flow/game_state.h"
#include "core/flow/story/story.h"
#include "fields/skarnhold/story_scenes.h"
#include "core/ids.h"
#include "core/story_flags.h"
#include "core/task.h"
#include "core/work.h"
#include "events/scripts/event_ids.h"
#include "player/player_slots.h"
#include "player/player_helpers.h"

namespace {

using Step = int32_t;

bool At(int32_t level, int32_t act) { return CheckSceneLevelAct(level, act) != 0; }
// Not the same test as At: the last step of Ryn2 asks for At on SkarnholdIn and NextIs on
// Steamvault at once, so the two must be able to hold together for different levels.
bool NextIs(int32_t level, int32_t act) { return IsLevelAct(level, act) != 0; }
bool Cleared(int32_t level) { return GetCharacterLevelFlag(level) != 0; }
bool Flag(int32_t n) { return GetEventFlag(n) != 0; }
// By the note at the top, a deferred event makes its step run twice, so whatever a step does
// before this call must bear repeating. Setting or clearing a flag does.
void Event(EventId id) { StartStoryEvent(EventNumber(id)); }
void Go(int32_t level, int32_t act) { RequestLevelAndAct(level, act); }
void Advance() { AdvanceSceneStep(); }
void Set(std::initializer_list<int32_t> flags) {
    for (int32_t f : flags) SetEventFlag(f);
}
// The story's last movie plays unless the story was already completed once.
void MovieUnless(int32_t flag) { PendingMovie = Flag(flag) ? 0 : 7; }

// Player 0's z; a missing player is nowhere (the comparisons fail).
bool PlayerZ(float& z) {
    const TaskWork* w = PlayerTaskWorks[0];
    if (w == nullptr) return false;
    z = w->position.z;
    return true;
}
// False for a missing player, like the two tests below. That is why each direction has its own
// function: writing ZAtLeast as the negation of ZBelow would let a step pass with no player there.
bool ZBelow(float v) {
    float z;
    return PlayerZ(z) && z < v;
}
bool ZAtLeast(float v) {
    float z;
    return PlayerZ(z) && z >= v;
}
bool ZAtMost(float v) {
    float z;
    return PlayerZ(z) && z <= v;
}

// Either player in the sphere.
bool PlayerInSphere(float x, float y, float z, float radius) {
    const Vec3 point {x, y, z};
    return FindPlayerInSphere(&point, radius) != 0;
}

// Player 0 in the sphere: the search answers 1 + the slot it finds first,
// and the partner in slot 1 must not start player 0's scene.
bool Player0InSphere(float x, float y, float z, float radius) {
    const Vec3 point {x, y, z};
    return FindPlayerInSphere(&point, radius) == 1;
}

// Player 0 within radius of the point across the ground and within half
// height of it upright.
bool Player0InCylinder(float x, float y, float z, float radius, float halfHeight) {
    const TaskWork* w = PlayerTaskWorks[0];
    if (w == nullptr) return false;
    // The ground distance is compared squared, and both limits are inclusive. With y = 750 and a
    // half height of 10, heights from 740 to 760 count.
    const float dx = w->position.x - x, dz = w->position.z - z, dy = w->position.y - y;
    return dx * dx + dz * dz <= radius * radius && dy <= halfHeight && -dy <= halfHeight;
}

void Unlock(int32_t character) {
    UnlockCharacter(character);
}

// ---- character 0 ----

void Zibex10(Step step) {
    switch (step) {
    // Flag 146 is raised before the landing event and lowered in the next step, so it is up while
    // that event starts.
    case 0: if (!At(Level::SkarnholdOut, 0)) return; Set({146}); Event(EventId::PlaneLandsOnSkarnhold); break;
    case 1: if (!At(Level::SkarnholdOut, 0)) return; ClearEventFlag(146); Event(EventId::ZibexSkarnholdArrival); break;
    case 2: ClearEventFlag(82); SaveResumePoint(); break;
    case 3: if (!ZAtLeast(-500.0f)) return; Event(EventId::ZibexSkarnholdBoast); break;
    // The entrance is set before the move is requested. The request is for act 6 while the next
    // step waits for act 1, so the scene stands still all through act 6.
    case 4: SetEntrance(0); Go(Level::SkarnholdOut, 6); break;
    case 5: if (!At(Level::SkarnholdOut, 1)) return; Event(EventId::ZibexSkarnholdChange); break;
    case 6: SaveResumePoint(); break;
    case 7: if (!Player0InSphere(0.0f, 748.0f, 402.0f, 60.0f)) return; Event(EventId::ZibexWayToAerolune); break;
    case 8: if (!NextIs(Level::Aerolune, 0)) return; FinishStoryScene(); break;
    // Leaves without advancing, so a call after the last step changes nothing and the step number
    // does not run on.
    default: return;
    }
    Advance();
}

// Covers the deck scenes up to the return from Murko6. Several steps have no condition and follow
// directly on the one before, so their order alone decides the order of the events.
void Zibex11(Step step) {
    switch (step) {
    case 0: Event(EventId::ZibexSkarnholdLanding); Set({145, 144}); break;
    case 1: if (!At(Level::SkarnholdOut, 2)) return; SaveResumePoint(); break;
    case 2: Event(EventId::GraxolTakesTheBirdsGem); break;
    case 3: StartSceneCharacterSequence(1); break;
    // Step 3 starts another character's sequence and this step holds the scene until flag 164 is
    // up. Torvy9 waits in the same way on 223 and Q702Scene4 on 410.
    case 4: if (!Flag(164)) return; SaveResumePoint(); break;
    case 5: Event(EventId::RynShieldsQ702FromZibex); break;
    case 6: Unlock(Character::Q702); break;
    case 7: if (!At(Level::SkarnholdOut, 2) || !ZBelow(3000.0f)) return; Event(EventId::ZibexSkarnholdSwitch); break;
    // Step 0 raised flag 145, so this step cannot pass until that flag has been cleared, even with
    // the player already in act 3.
    case 8: if (!At(Level::SkarnholdOut, 3) || Flag(145)) return; Event(EventId::ZibexAlertOver); break;
    case 9: Set({143}); SaveResumePoint(); break;
    case 10: if (!At(Level::SkarnholdOut, 0) || !ZBelow(-200.0f)) return; Go(Level::Murko6, 0); break;
    // Waits on the level flag alone and does not ask where the player is. If the level is not
    // cleared, the step stays here and does not request Murko6 again.
    case 11: if (!Cleared(Level::Murko6)) return; Event(EventId::BrakklodArrivesAndTheVillainFlees); break;
    case 12: Set({StoryFlag::ZibexGardensOpen, 162, 163, 146, 144}); Go(Level::Orlumbra, 2); FinishStoryScene(); break;
    default: return;
    }
    Advance();
}

// ---- character 2 ----

void Torvy8(Step step) {
    // Runs step for step like Zibex10, down to the same z limit and the same sphere, with its own
    // flags and events. A change to the shared places has to be made in both.
    switch (step) {
    case 0: if (!At(Level::SkarnholdOut, 0)) return; Set({209}); Event(EventId::TorvyLandsOnTheFortress); break;
    // Flag 83 is this character's counterpart of 82 in Zibex10. Brakklod7, Ryn2, Q702Scene4 and
    // Gub4 clear 84 to 87 in the same way, one each near their start.
    case 1: if (!At(Level::SkarnholdOut, 0)) return; ClearEventFlag(209); ClearEventFlag(83); Event(EventId::TorvySkarnholdArrival); break;
    case 2: SaveResumePoint(); break;
    case 3: if (!ZAtLeast(-500.0f)) return; Event(EventId::TorvySkarnholdBoast); break;
    case 4: SetEntrance(0); Go(Level::SkarnholdOut, 6); break;
    case 5: if (!At(Level::SkarnholdOut, 1)) return; Event(EventId::TorvySkarnholdChange); break;
    case 6: SaveResumePoint(); break;
    case 7: if (!Player0InSphere(0.0f, 748.0f, 402.0f, 60.0f)) return; Event(EventId::TorvyWayToAerolune); break;
    case 8: if (!NextIs(Level::Aerolune, 0)) return; FinishStoryScene(); break;
    default: return;
    }
    Advance();
}

void Torvy9(Step step) {
    switch (step) {
    // Unlike the first step of Zibex11, this one waits for a place, SkarnholdIn act 1, before its
    // event.
    case 0: if (!At(Level::SkarnholdIn, 1)) return; Event(EventId::TorvySkarnholdLanding); Set({207, 208}); break;
    case 1: if (!At(Level::SkarnholdOut, 2)) return; SaveResumePoint(); break;
    case 2: Event(EventId::TorvyGraxolTakesTheBirdsGem); break;
    case 3: StartSceneCharacterSequence(3); break;
    case 4: if (!Flag(223)) return; SaveResumePoint(); break;
    case 5: Event(EventId::RynShieldsQ702FromTorvy); break;
    case 6:
        Unlock(Character::Ryn);
        SavePlayerTaskFunctions(0); // player 0 stops and is hidden
        break;
    case 7: Unlock(Character::Q702); break;
    // The movie is chosen before the flags are set, so the flags this step raises cannot affect
    // the choice. The other scenes that call MovieUnless keep the same order.
    case 8: MovieUnless(73); Set({207, 206, 221, 222, StoryFlag::TorvyGardensOpen}); Go(Level::VellgroveFirst, 3); FinishStoryScene(); break;
    default: return;
    }
    Advance();
}

// ---- character 3 ----

void Brakklod7(Step step) {
    switch (step) {
    case 0: if (!At(Level::SkarnholdOut, 0)) return; Event(EventId::BrakklodSensesTheGems); break;
    case 1: ClearEventFlag(84); SaveResumePoint(); break;
    case 2: if (!At(Level::SkarnholdOut, 0) || !ZAtMost(600.0f)) return; Event(EventId::BrakklodCameraJumps); break;
    // Entrance 5 instead of 0, and the next step waits for act 2 instead of act 1: this character
    // takes another way through the deck than Zibex10 and Torvy8.
    case 3: SetEntrance(5); Go(Level::SkarnholdOut, 6); break;
    case 4: if (!At(Level::SkarnholdOut, 2)) return; Event(EventId::BrakklodItKeepsChanging); Set({269}); break;
    case 5: SaveResumePoint(); break;
    // Heights from -76 to -36 count, within 100 across the ground, and only in act 5. The upright
    // limit keeps a player passing far above or below the point from starting the event.
    case 6: if (!At(Level::SkarnholdOut, 5) || !Player0InCylinder(-1.0f, -56.0f, 0.0f, 100.0f, 20.0f)) return; Event(EventId::BrakklodSensesAGem); break;
    case 7: if (!NextIs(Level::Aerolune, 2)) return; FinishStoryScene(); break;
    default: return;
    }
    Advance();
}

void Brakklod9(Step step) {
    switch (step) {
    case 0: if (!At(Level::SkarnholdOut, 5)) return; Event(EventId::BrakklodWakesOnSkarnhold); break;
    case 1: ClearEventFlag(268); Set({36}); SaveResumePoint(); break;
    case 2: if (!At(Level::SkarnholdOut, 0)) return; Event(EventId::BrakklodFindsTheLastPiece); break;
    // Only waits. The move is requested in the next step without a condition, so once z has been
    // below -220 the player cannot call it off by walking back.
    case 3: if (!At(Level::SkarnholdOut, 0) || !ZBelow(-220.0f)) return; break;
    case 4: Go(Level::Murko6, 1); break;
    case 5: if (!Cleared(Level::Murko6)) return; Event(EventId::BrakklodHasThePieces); break;
    // Clears 268 a second time after step 1, so it is down at the end even if it was raised in
    // between.
    case 6: MovieUnless(74); Set({StoryFlag::BrakklodGardensOpen, 266, 267}); ClearEventFlag(268); Go(Level::Orlumbra, 1); FinishStoryScene(); break;
    default: return;
    }
    Advance();
}

// ---- character 5 ----

void Ryn2(Step step) {
    switch (step) {
    // Raises 330 for the prisoner scenes. Ryn4 raises it again at its start and clears it in its
    // last step.
    case 0: Set({330}); ClearEventFlag(85); SaveResumePoint(); break;
    case 1: if (!At(Level::SkarnholdIn, 3)) return; Event(EventId::RynPrisonerOnSkarnhold); break;
    case 2: Unlock(Character::Q702); break;
    case 3: if (!At(Level::SkarnholdIn, 2)) return; Event(EventId::RynMoleHammerDare); break;
    case 4: if (!Flag(StoryFlag::RynHammerCongratulated)) return; Event(EventId::RynDisbelief); break;
    // Steps 4 and 5 wait for flags that this switch only reads. They are tested one after the
    // other, so a feather won early is not seen until the hammer flag has let step 4 pass.
    case 5: if (!Flag(StoryFlag::WarriorFeather)) return; SaveResumePoint(); break;
    // Both must hold: standing in SkarnholdIn act 1 is not enough until the move to Steamvault is
    // under way.
    case 6: if (!At(Level::SkarnholdIn, 1) || !NextIs(Level::Steamvault, 0)) return; FinishStoryScene(); break;
    default: return;
    }
    Advance();
}

void Ryn4(Step step) {
    switch (step) {
    case 0: if (!Cleared(Level::Steamvault)) return; Set({330}); SaveResumePoint(); break;
    case 1: if (!At(Level::SkarnholdOut, 5)) return; Event(EventId::RynWakesOnSkarnhold); break;
    case 2: if (!At(Level::SkarnholdOut, 2)) return; Event(EventId::GraxolCatchesUpWithRyn); break;
    // Has no condition, so it follows the event of step 2 without the player moving in between the
    // two steps' tests.
    case 3: Event(EventId::RynStandsBetweenZibexAndQ702); break;
    case 4: MovieUnless(75); Go(Level::VellgroveFirst, 3); Set({326, 340, 329, 328, StoryFlag::RynGardensOpen}); ClearEventFlag(330); FinishStoryScene(); break;
    default: return;
    }
    Advance();
}

void Ryn8(Step step) {
    switch (step) {
    case 0: SaveResumePoint(); break;
    case 1: if (!At(Level::SkarnholdOut, 0)) return; Event(EventId::RynFindsTheBirdsFamily); break;
    case 2: Go(Level::Zero, 0); break;
    // Waits for the clear without asking for a place, so the ending event follows as soon as the
    // flag is up. This scene sets no flags and picks no movie of its own.
    case 3: if (!Cleared(Level::Zero)) return; break;
    case 4: Event(EventId::RynEnding); break;
    case 5: FinishStoryScene(); break;
    default: return;
    }
    Advance();
}

// ---- character 6 ----

void Q702Scene1(Step step) {
    switch (step) {
    case 0: SaveResumePoint(); break;
    case 1: if (!At(Level::SkarnholdIn, 1)) return; Event(EventId::Q702CrewBriefing); break;
    // The flag is raised before the move is requested, so it is already up when Vellgrove is asked
    // for.
    case 2: Set({StoryFlag::Q702HotelFront}); Go(Level::VellgroveFirst, 3); FinishStoryScene(); break;
    default: return;
    }
    Advance();
}

// Puts player 0 back at the lift on its second pass, once the stage start
// has placed it.
void PlacePlayerSecondPass(Task* t) {
    // Runs once: the task frees itself straight after placing the player, so he can move freely
    // from then on.
    SetPlayerPosition(0, -73.0f, 1.0f, -36.8f);
    FreeTask(t);
}
void PlacePlayerFirstPass(Task* t) { t->exec = PlacePlayerSecondPass; }

// The jet booster flag is up and 391 still down only between getting the booster and step 9 of
// Q702Scene4, which raises 391. The player is put at the lift in that stretch and left alone
// before and after it.
void Q702Scene4Init() {
    if (!Flag(391) && Flag(StoryFlag::JetBooster)) CreateTask(0, 2, PlacePlayerFirstPass);
}

void Q702Scene4(Step step) {
    switch (step) {
    case 0: if (!At(Level::SkarnholdIn, 1)) return; Event(EventId::Q702RobotLineUp); Set({392}); break;
    case 1: ClearEventFlag(86); SaveResumePoint(); break;
    // Steps 2 to 4 play three events in a row without a test. The resume point comes only after
    // the last of them, so resuming from the one in step 1 goes through all three again.
    case 2: Event(EventId::Q702RotaryRoom); break;
    case 3: Event(EventId::Q702RobotFactory); break;
    case 4: Event(EventId::Q702WrongRoom); break;
    case 5: SaveResumePoint(); break;
    case 6: if (!At(Level::SkarnholdIn, 3)) return; Event(EventId::Q702RynAndTheBird); break;
    case 7: Unlock(Character::Ryn); break;
    case 8: if (!At(Level::SkarnholdIn, 1)) return; Event(EventId::Q702CalledToOrders); break;
    // Needs both the place and the booster. Raising 391 here also ends the special placing done by
    // Q702Scene4Init.
    case 9: if (!At(Level::SkarnholdIn, 0) || !Flag(StoryFlag::JetBooster)) return; Set({391}); break;
    case 10: if (!At(Level::SkarnholdIn, 1)) return; Event(EventId::Q702OrdersInside); break;
    case 11: if (!At(Level::SkarnholdOut, 2)) return; SaveResumePoint(); break;
    case 12: Event(EventId::Q702OrdersOnDeck); break;
    case 13: StartSceneCharacterSequence(5); break;
    case 14: if (!Flag(410)) return; break;
    case 15: if (!At(Level::SkarnholdOut, 2)) return; Event(EventId::RynStandsUpForQ702); break;
    // Lowers 392, which step 0 raised, so the flag is up for the length of this scene.
    case 16: ClearEventFlag(392); Set({395, 390, 408, 409, StoryFlag::Q702GardensOpen}); Go(Level::Orlumbra, 0); FinishStoryScene(); break;
    default: return;
    }
    Advance();
}

// Q702Scene4 already lowers 392 in its last step; clearing it again does no harm and makes sure it
// is down for this scene.
void Q702Scene8Init() { ClearEventFlag(392); }

void Q702Scene8(Step step) {
    switch (step) {
    case 0: if (!At(Level::SkarnholdOut, 0)) return; Event(EventId::Q702ReadsSeriesData); break;
    case 1: Set({391, 397}); SaveResumePoint(); break;
    // Waits for Steamvault to be cleared, and the next step then asks for the deck, so the rescue
    // event does not start while the player is still elsewhere.
    case 2: if (!Cleared(Level::Steamvault)) return; break;
    case 3: if (!At(Level::SkarnholdOut, 0)) return; Event(EventId::Q702RescueOfQ705); break;
    case 4: if (!At(Level::SkarnholdOut, 0) || !ZBelow(210.0f)) return; break;
    case 5: Go(Level::Q701R, 0); break;
    case 6: if (!Cleared(Level::Q701R)) return; Event(EventId::Q702FreesTheBirds); break;
    case 7: FinishStoryScene(); break;
    default: return;
    }
    Advance();
}

// ---- character 7 ----

void Gub4(Step step) {
    switch (step) {
    case 0: if (!At(Level::SkarnholdIn, 1)) return; ClearEventFlag(87); SaveResumePoint(); break;
    case 1: Event(EventId::GubSmellsHisFrog); break;
    // Follows step 0 without a test of its own, so it relies on that step having found the player
    // in SkarnholdIn act 1.
    case 2: if (!NextIs(Level::Steamvault, 0)) return; break;
    case 3: FinishStoryScene(); break;
    default: return;
    }
    Advance();
}

void Gub6(Step step) {
    switch (step) {
    case 0: if (!At(Level::SkarnholdIn, 1)) return; Event(EventId::GubFeelsTheFortressShake); break;
    case 1: Event(EventId::GubAlertOver); break;
    case 2: Set({455}); ClearEventFlag(457); SaveResumePoint(); break;
    case 3: if (!At(Level::SkarnholdOut, 0) || !Player0InCylinder(0.0f, 750.0f, -380.0f, 100.0f, 10.0f)) return; break;
    // Steps over the move when Murko6 is already cleared; the next step then passes at once.
    // Otherwise that step holds the scene until the level is won.
    case 4: if (!Cleared(Level::Murko6)) Go(Level::Murko6, 0); break;
    case 5: if (!Cleared(Level::Murko6)) return; break;
    // Only advances. Taking it out would shift the numbers of steps 7 and 8.
    case 6: break;
    // Either player may set this off, while the sphere tests in Zibex10 and Torvy8 count player 0
    // alone.
    case 7: if (!At(Level::SkarnholdOut, 0) || !PlayerInSphere(0.0f, 700.0f, -1100.0f, 40.0f)) return; Event(EventId::GubFindsSomethingToUse); break;
    case 8: MovieUnless(77); Go(Level::Orlumbra, 2); Set({StoryFlag::GubGardensOpen, 456, 468, 467}); FinishStoryScene(); break;
    default: return;
    }
    Advance();
}

} // namespace

// Each table pairs a setup function with the step switch. NullFunction fills the first place where
// a scene has nothing to prepare.
const SequenceStepTable Zibex10Steps = {NullFunction, Zibex10};
const SequenceStepTable Zibex11Steps = {NullFunction, Zibex11};
const SequenceStepTable Torvy8Steps = {NullFunction, Torvy8};
const SequenceStepTable Torvy9Steps = {NullFunction, Torvy9};
const SequenceStepTable Brakklod7Steps = {NullFunction, Brakklod7};
const SequenceStepTable Brakklod9Steps = {NullFunction, Brakklod9};
const SequenceStepTable Ryn2Steps = {NullFunction, Ryn2};
const SequenceStepTable Ryn4Steps = {NullFunction, Ryn4};
const SequenceStepTable Ryn8Steps = {NullFunction, Ryn8};
const SequenceStepTable Q702Scene1Steps = {NullFunction, Q702Scene1};
// This scene and the next have a real setup function in the first place; swapping the two entries
// would make the step switch the setup.
const SequenceStepTable Q702Scene4Steps = {Q702Scene4Init, Q702Scene4};
const SequenceStepTable Q702Scene8Steps = {Q702Scene8Init, Q702Scene8};
const SequenceStepTable Gub4Steps = {NullFunction, Gub4};
const SequenceStepTable Gub6Steps = {NullFunction, Gub6};
