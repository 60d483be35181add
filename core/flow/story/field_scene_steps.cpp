// Step scripts of the Vellgrove and Orlumbra scenes and their inits. A step
// that starts a deferred story event runs once more when the event starts:
// the event is seen by then, and the step advances.
#include "core/flow/story/field_scene_steps.h"

#include "core/flow/story/guide_light.h"
#include "core/flow/story/story_steps.h"
#include "core/task.h"

using namespace story_step;

namespace {

// ---- inits: the time of day the scene's field is entered at ----

void Day() { Time(0); }
// Field times run 0 day, 1 evening, 2 night; the template arguments and the bare Time calls in the
// steps below use the same numbers.
void Evening() { Time(1); }
void Night() { Time(2); }
// Time b once level n is cleared, else time a.
template <int32_t N, uint8_t A, uint8_t B>
void TimeByClear() { Time(Cleared(N) ? B : A); }
// Time t once level n is cleared; else the time stays.
template <int32_t N, uint8_t T>
void TimeOnlyIf() {
    if (Cleared(N)) Time(T);
}
// Event 62 is started by step 1 of Torvy5. Until it has been seen the field is entered by day;
// afterwards by evening, which matches the Time(1) that Torvy5 sets in step 2, so a later entry
// keeps the evening.
void SeenEvent62() { Time(GetEventSeenFlag(62) != 0 ? 1 : 0); }

// The player is put in place once his field's start has placed him.
void PlaceAtOrlumbraHut(Task* t) {
    SetPlayerPosition(0, 1280.0f, 0.0f, -256.0f);
    // The task frees itself on its first run, so the position is written once. Left alive, it
    // would put the player back at this point every time it ran.
    FreeTask(t);
}
// One-shot placement like the hut's, created by ZibexVellgroveAct3Start.
void PlaceInVellgroveAct3(Task* t) {
    SetPlayerPosition(0, 504.0f, -93.0f, 804.0f);
    FreeTask(t);
}

// Flag 273 and the daytime are set on every entry. The hut placement applies only while flag 298
// is set and 299 is still clear; once 299 is set, the player stays where the field's own start
// puts him.
void BrakklodOrlumbraStart() {
    Set({273});
    Time(0);
    if (Flag(298) && !Flag(299)) CreateTask(0, 2, PlaceAtOrlumbraHut);
}

// Init that follows the progress of Zibex3. With no story state the step counts as 0, giving
// evening. Steps 1 and 2 leave the time alone, and from step 3 on it is night, which restores the
// Time(2) that step 2 set during play.
void ZibexVellgroveAct3Start() {
    const int16_t step = CurrentStoryState != nullptr ? CurrentStoryState->sceneStep : 0;
    if (step == 0) Time(1);
    if (step >= 3) Time(2);
    // Zibex3 sets flag 131 in step 1 and 132 in step 2, so this placement can only happen between
    // those two steps, and only if flag 141 is set as well.
    if (Flag(131) && !Flag(132) && Flag(141)) CreateTask(0, 2, PlaceInVellgroveAct3);
}

// ---- character 0 ----

void Zibex0(Step step) {
    // Pattern of the step functions here: a return leaves the step as it is, so its condition is
    // tested again on the next call, while a break reaches Advance. A number past the last case
    // returns from default and does nothing, so calls after the end are harmless to the step
    // count.
    switch (step) {
    case 0: if (!At(26, 3)) return; Event(1); break;
    case 1: Go(15, 0); Finish(); break;
    default: return;
    }
    Advance();
}

void Zibex1(Step step) {
    switch (step) {
    // An empty step passes straight on to the next one. Removing it would shift the numbers of the
    // steps after it.
    case 0: break;
    case 1: if (!At(26, 4)) return; Event(3); break;
    case 2: if (!Cleared(1)) return; break;
    // Event stands first, and the step may run a second time if the event is deferred. Whatever
    // shares a step with an event must therefore bear being done twice, as setting flags does.
    case 3: Event(6); Unlock(2); Set({129, 130, 161, 82}); break;
    case 4: ClearTarget(33, 0); Finish(); break;
    default: return;
    }
    Advance();
}

// The Orlumbra visit that leads into level 20, shared by characters 0 and 2.
void OrlumbraFirstVisit(Step step, int32_t arrival, int32_t cleared) {
    // The two callers differ only in their event numbers: arrival before level 20 and cleared
    // after it. Zibex2 passes 7 and 8, Torvy1 passes 51 and 52.
    switch (step) {
    case 0: Save(); break;
    case 1:
        // All the tests must hold in the same call. Being at (33, 0) with z above 660 is not
        // enough while x is still 800 or less, or y 120 or less.
        if (!At(33, 0) || !ZAbove(660.0f) || !XAbove(800.0f) || !YAbove(120.0f)) return;
        Event(arrival);
        break;
    case 2: Go(20, 0); break;
    // Leaving for level 20 and waiting for its clear are separate steps, so the departure in step
    // 2 is not repeated while the level is still uncleared.
    case 3: if (!Cleared(20)) return; Event(cleared); break;
    case 4: Save(); break;
    // If level 2 was cleared earlier, this passes on the first call; the levels may be done in
    // either order.
    case 5: if (!Cleared(2)) return; break;
    case 6: ClearTarget(26, 1); Finish(); break;
    default: return;
    }
    Advance();
}
void Zibex2(Step step) { OrlumbraFirstVisit(step, 7, 8); }

void Zibex3(Step step) {
    switch (step) {
    case 0: Save(); break;
    case 1: if (!At(26, 3)) return; Set({128, 131}); break;
    // Catches the moment of leaving (26, 2) for (26, 0). The night is set here because the step is
    // not yet 3; from then on ZibexVellgroveAct3Start sets it on entry. Flag 132 also ends that
    // init's special placement.
    case 2: if (!At(26, 2) || !NextIs(26, 0)) return; Time(2); Set({132}); break;
    case 3: if (!At(26, 0)) return; Set({134, 136}); Save(); break;
    case 4: if (!At(26, 1) || !Cleared(9)) return; break;
    // Two events in a row get a step each, so that 374 is dealt with and the step advanced before
    // 9 is asked for.
    case 5: Set({133}); Event(374); break;
    case 6: Event(9); break;
    case 7: Go(26, 1); KindOne(); Finish(); break;
    default: return;
    }
    Advance();
}

void Zibex4(Step step) {
    switch (step) {
    case 0: Event(42); break;
    case 1: Save(); break;
    // The guide light number is not the character number: characters 0, 2, 3, 5, 6 and 7 use 0 to
    // 5 in that order, so Torvy3 passes 1 and Gub1 passes 5.
    case 2: ClearTarget(33, 0); Finish(); StartGuideLight(0); break;
    default: return;
    }
    Advance();
}

// The Orlumbra scene with the scene character sequence before level 17,
// shared by characters 0 and 2.
struct SequenceVisit {
    // Apart from sequence, which goes to Sequence, and sequenceDone, a story flag the script waits
    // on, these are event numbers in playing order. For Zibex5, {378, 40, 0, 165, 11, 12, 13}
    // opens with event 378, meets with 40, runs sequence 0 until flag 165, then plays 11 before
    // level 17, 12 after it and 13 at the temple.
    int32_t opening, meeting, sequence, sequenceDone, beforeStage, afterStage, atTemple;
};
// Steps 0 and 2 are left to the caller, which sets its own flags and sound there. Should either
// reach this function, default returns without advancing and the scene would stand still.
void OrlumbraSequenceVisit(Step step, const SequenceVisit& v) {
    switch (step) {
    case 1: Save(); break;
    // The sound bank and voice bank are asked for before the sequence that follows in the same
    // step; keep that order.
    case 3: LoadSoundBank(1); VoiceBank(71); Sequence(v.sequence); EntranceOf(5); break;
    // The wait on the flag comes before Save, so the save is made with the sequence already marked
    // as done.
    case 4: if (!Flag(v.sequenceDone)) return; Save(); break;
    case 5: Event(v.beforeStage); break;
    case 6: Go(17, 0); break;
    case 7: if (!Cleared(17)) return; break;
    case 8: Event(v.afterStage); break;
    case 9: Unlock(3); break;
    case 10: if (!At(33, 0) || !InCylinder(1422.0f, 202.0f, 737.0f, 144.0f, 10.0f)) return; Event(v.atTemple); break;
    case 11: Go(36, 0); Finish(); break;
    default: return;
    }
    Advance();
}

void Zibex5(Step step) {
    static constexpr SequenceVisit kVisit {378, 40, 0, 165, 11, 12, 13};
    switch (step) {
    case 0: Set({150}); Event(kVisit.opening); break;
    case 2:
        // Level 8 must be cleared and the player must stand at (33, 0) with z below 450 and x
        // below 500. Torvy4 uses the same test, and Brakklod4 the same spot without the level.
        if (!Cleared(8) || !At(33, 0) || !ZBelow(450.0f) || !XBelow(500.0f)) return;
        Event(kVisit.meeting);
        break;
    // Returns rather than breaks, because the shared function has already called Advance for the
    // steps it handles. A break would advance twice and skip a step.
    default: OrlumbraSequenceVisit(step, kVisit); return;
    }
    Advance();
}

void Zibex6(Step step) {
    switch (step) {
    case 0: Event(17); break;
    // Takes back flags that Zibex1 and Zibex3 set (130, 161 and 82 in the one, 136 in the other).
    // Zibex8 sets the same four again once level 4 is cleared.
    case 1: Clear({130, 136, 161, 82}); Save(); break;
    case 2: if (!At(26, 1)) return; Event(18); Unlock(5); break;
    case 3: if (!At(26, 3) || !XAbove(320.0f) || !ZAbove(1530.0f)) return; Event(19); Set({137}); break;
    case 4: Go(3, 0); Finish(); break;
    default: return;
    }
    Advance();
}

void Zibex7(Step step) {
    switch (step) {
    case 0: if (!Cleared(3)) return; Set({138}); Event(20); break;
    case 1: if (!At(26, 3)) return; Set({139}); Event(377); break;
    case 2: Save(); break;
    // The scene ends as the player heads for level 4, not after it. Zibex8 then begins by waiting
    // for that level's clear; Zibex14 and Zibex15 share out level 10 in the same way.
    case 3: if (!NextIs(4, 0)) return; Finish(); break;
    default: return;
    }
    Advance();
}

void Zibex8(Step step) {
    switch (step) {
    case 0: if (!Cleared(4) || !At(26, 1)) return; Event(21); Set({161, 82, 130, 136}); break;
    case 1: if (!NextIs(33, 0)) return; Finish(); break;
    default: return;
    }
    Advance();
}

void Zibex9(Step step) {
    switch (step) {
    case 0: MarkByteOne(); Save(); break;
    case 1: if (!At(33, 0)) return; Set({154}); break;
    case 2: Event(22); break;
    // Both tests are needed: the scene closes only on the way from (33, 1) to (5, 0), not when
    // level 5 is chosen from elsewhere.
    case 3: if (!At(33, 1) || !NextIs(5, 0)) return; Finish(); break;
    default: return;
    }
    Advance();
}

void Zibex12(Step step) {
    switch (step) {
    case 0: Set({147, 155, 156, 163}); break;
    case 1: if (!At(33, 2)) return; Event(30); break;
    case 2: Unlock(7); break;
    case 3: ClearTarget(7, 0); Finish(); break;
    default: return;
    }
    Advance();
}

void Zibex14(Step step) {
    switch (step) {
    case 0: Set({157}); break;
    case 1: if (!At(33, 2)) return; Event(35); break;
    case 2: Save(); break;
    case 3: if (!NextIs(10, 0)) return; Finish(); break;
    default: return;
    }
    Advance();
}

// One event once level n is cleared, then the scene ends.
void EventAfterClear(Step step, int32_t level, int32_t event) {
    // If the level is already cleared when the scene starts, the event comes on the first call.
    // The end has a step of its own, reached only after the event's step has advanced.
    switch (step) {
    case 0: if (!Cleared(level)) return; Event(event); break;
    case 1: Finish(); break;
    default: return;
    }
    Advance();
}
void Zibex15(Step step) { EventAfterClear(step, 10, 38); }

// ---- character 2 ----

void Torvy0(Step step) {
    switch (step) {
    // The one step in the file that asks StageIs where its neighbours ask At.
    case 0: if (!StageIs(26, 3)) return; Event(48); break;
    case 1: Go(1, 1); Set({193, 202, 220, 83}); break;
    case 2: if (!Cleared(1) || !At(26, 4)) return; Event(50); break;
    case 3: ClearTarget(33, 0); Finish(); break;
    default: return;
    }
    Advance();
}

void Torvy1(Step step) { OrlumbraFirstVisit(step, 51, 52); }

void Torvy2(Step step) {
    switch (step) {
    case 0: Set({192, 194, 203}); Save(); break;
    case 1: break;
    // Counterpart of steps 4 and 5 of Zibex3 in a single step: the clear of level 9 and being at
    // (26, 1) are required together, in whichever order they came about.
    case 2: if (!At(26, 1) || !Cleared(9)) return; Set({196}); Event(375); break;
    case 3: Event(53); break;
    case 4: Go(26, 1); KindOne(); Finish(); break;
    default: return;
    }
    Advance();
}

void Torvy3(Step step) {
    switch (step) {
    case 0: Event(86); break;
    case 1: Save(); break;
    case 2: ClearTarget(33, 0); Finish(); StartGuideLight(1); break;
    default: return;
    }
    Advance();
}

void Torvy4(Step step) {
    static constexpr SequenceVisit kVisit {379, 56, 2, 224, 57, 58, 59};
    switch (step) {
    case 0: Set({213}); Event(kVisit.opening); break;
    case 2:
        if (!Cleared(8) || !At(33, 0) || !ZBelow(450.0f) || !XBelow(500.0f)) return;
        // The banks are loaded only after the test has passed, so waiting calls do not load them
        // again and again, and before the event that follows.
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
    // Flags 220 and 83, set by Torvy0, are cleared here. Torvy7 and Torvy10 also clear the pair
    // for part of their run; Torvy7 sets both again before leaving for level 5, Torvy10 ends by
    // setting 220 and 221.
    case 0: Set({216}); Clear({220, 83}); break;
    case 1: if (!At(33, 2)) return; Event(62); break;
    case 2: Time(1); Go(33, 0); break;
    case 3: if (!At(33, 0)) return; Event(64); break;
    case 4: if (!At(33, 2) || !Near(-1193.45f, 49.84f, -194.97f, 240.0f)) return; Event(66); break;
    case 5: if (!NextIs(38, 0)) return; Finish(); break;
    default: return;
    }
    Advance();
}

void Torvy7(Step step) {
    switch (step) {
    case 0: if (!At(33, 0)) return; Event(70); break;
    case 1: Unlock(7); Set({216}); Clear({220, 83}); break;
    case 2: if (!At(33, 0) || !Near(1432.0f, 201.0f, 809.0f, 80.0f)) return; Event(71); break;
    case 3: Set({220, 83}); Go(5, 1); Finish(); break;
    default: return;
    }
    Advance();
}

void Torvy10(Step step) {
    switch (step) {
    case 0: if (!At(26, 3)) return; Event(77); break;
    case 1: Clear({220, 83}); Set({210}); Save(); break;
    case 2: Event(78); break;
    // Night is set along with the departure. On later entries the init agrees once level 4 is
    // cleared: TimeByClear<4, 1, 2> gives evening before the clear and night after it.
    case 3: Go(4, 0); Time(2); break;
    case 4: if (!Cleared(4) || !At(26, 1)) return; Event(80); break;
    case 5: Go(21, 0); break;
    // Level 21 is entered by the step before, so this waits across that visit and plays the event
    // when the clear is recorded.
    case 6: if (!Cleared(21)) return; Event(81); break;
    case 7: Set({220, 221}); Go(33, 0); Finish(); break;
    default: return;
    }
    Advance();
}

// One event, then the scene ends.
void OneEvent(Step step, int32_t event) {
    switch (step) {
    case 0: Event(event); break;
    case 1: Finish(); break;
    default: return;
    }
    Advance();
}
void Torvy11(Step step) { OneEvent(step, 82); }

// ---- character 3 ----

void Brakklod0(Step step) {
    switch (step) {
    case 0:
        if (!At(33, 1)) return;
        // Loaded and started at once, whether seen or not.
        EV_LoadEvent(128);
        EV_StartEvent();
        break;
    case 1: MarkByteOne(); MovieUnless(2, 74); EntranceOf(0); Go(26, 3); Finish(); break;
    default: return;
    }
    Advance();
}

void Brakklod1(Step step) {
    switch (step) {
    case 0: if (!At(26, 3)) return; Event(130); break;
    case 1: Set({84, 257}); Save(); break;
    case 2: break;
    case 3: if (!At(26, 0) || !Cleared(4)) return; Set({258}); break;
    case 4: if (!At(26, 1) || !NextIs(9, 0)) return; Finish(); break;
    default: return;
    }
    Advance();
}

void Brakklod3(Step step) {
    switch (step) {
    case 0: if (!At(26, 1)) return; Event(134); break;
    case 1: Save(); StartGuideLight(2); break;
    case 2: if (!At(26, 4)) return; Event(160); Set({300}); break;
    case 3: if (!Cleared(16)) return; break;
    case 4: Set({264, 265, 283}); Go(33, 0); Finish(); break;
    default: return;
    }
    Advance();
}

void Brakklod4(Step step) {
    switch (step) {
    case 0: if (!At(33, 0)) return; Set({274}); break;
    case 1: Event(137); break;
    case 2: Save(); break;
    // Two empty steps, each using up one call. They keep the numbers of the later steps in place.
    case 3: case 4: break;
    case 5: if (!Cleared(5)) return; break;
    case 6: if (!At(33, 0) || !ZBelow(450.0f) || !XBelow(500.0f)) return; Event(138); break;
    // From here the script runs like OrlumbraSequenceVisit from its step 3, four steps later and
    // without loading banks: sequence, wait on the flag, save, event, level 17, event. A change to
    // one path may be wanted in the other.
    case 7: Sequence(4); EntranceOf(5); break;
    case 8: if (!Flag(286)) return; Save(); break;
    case 9: Event(139); break;
    case 10: Go(17, 0); break;
    case 11: if (!Cleared(17)) return; break;
    case 12: Event(140); break;
    case 13: Set({276}); Save(); break;
    case 14: if (!At(33, 2) || !NextIs(7, 1)) return; Finish(); break;
    default: return;
    }
    Advance();
}

void Brakklod6(Step step) {
    switch (step) {
    case 0: Save(); break;
    case 1: if (!At(33, 1)) return; Event(145); break;
    case 2: Unlock(6); break;
    // Flag 84, set by Brakklod1, and flag 283, set by Brakklod3, are cleared once the event of
    // step 1 is over and level 6 is unlocked.
    case 3: MarkByteOne(); Set({280}); Clear({283, 84}); break;
    case 4: if (!At(33, 2) || !InCylinder(62.0f, 0.0f, -1736.0f, 200.0f, 50.0f)) return; Event(146); break;
    case 5: MovieUnless(8, 74); EntranceOf(4); Go(29, 0); Finish(); break;
    default: return;
    }
    Advance();
}

void Brakklod10(Step step) {
    switch (step) {
    case 0: if (!At(33, 1)) return; Event(157); break;
    case 1: MovieUnless(3, 74); Go(33, 1); KindOne(); Finish(); break;
    default: return;
    }
    Advance();
}

// Two empty steps, one event, then the scene ends.
void EventOnThirdStep(Step step, int32_t event) {
    switch (step) {
    case 0: case 1: break;
    case 2: Event(event); break;
    case 3: Finish(); break;
    default: return;
    }
    Advance();
}
void Brakklod11(Step step) { EventOnThirdStep(step, 159); }

// ---- character 5 ----

void Ryn0(Step step) {
    switch (step) {
    case 0: if (!At(26, 0)) return; Event(96); break;
    case 1: MovieUnless(4, 75); Go(26, 0); KindOne(); Finish(); break;
    default: return;
    }
    Advance();
}

void Ryn1(Step step) {
    switch (step) {
    case 0: case 1: break;
    case 2: Event(97); break;
    case 3: Set({320, 321, 85}); Save(); StartGuideLight(3); break;
    case 4: if (!At(26, 1)) return; Event(98); break;
    // The same corner as in step 3 of Zibex6: x above 320 and z above 1530 at (26, 3). As there,
    // the step after it leaves for level 3.
    case 5: if (!At(26, 3) || !XAbove(320.0f) || !ZAbove(1530.0f)) return; Event(99); Set({324}); break;
    case 6: Go(3, 1); break;
    case 7: if (!Cleared(3)) return; Set({325}); break;
    case 8: if (!At(26, 3)) return; Event(100); break;
    case 9: EntranceOf(0); Go(26, 1); break;
    case 10: if (!At(26, 1)) return; Event(117); break;
    case 11: Go(32, 3); Finish(); break;
    default: return;
    }
    Advance();
}

void Ryn5(Step step) {
    switch (step) {
    case 0: if (!At(26, 3)) return; Event(109); break;
    case 1: Set({326, 327, 333, 339}); Save(); break;
    case 2: EntranceOf(0); Go(33, 0); Finish(); break;
    default: return;
    }
    Advance();
}

void Ryn6(Step step) {
    switch (step) {
    case 0: if (!At(33, 0)) return; Set({335, 336, 341}); Save(); break;
    case 1: if (!At(33, 2) || !Near(68.8f, 0.0f, -1713.2f, 100.0f)) return; Event(110); break;
    // Nothing in this script sets flag 337; the step waits for it and saves only afterwards.
    case 2: if (!Flag(337)) return; Save(); break;
    case 3: if (!NextIs(10, 0)) return; Finish(); break;
    default: return;
    }
    Advance();
}

void Ryn7(Step step) {
    switch (step) {
    case 0: if (!Cleared(10) || !At(33, 3)) return; Event(112); break;
    case 1:
        Clear({85});
        // Other closing steps name their target through ClearTarget. This one writes the field
        // directly, so it has to test for a missing story state itself.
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
    case 0: if (!At(33, 3)) return; Event(176); break;
    case 1: Save(); break;
    // Position steps in this scene ask AnyNear without a level test, unlike the Near steps of the
    // other characters, which are paired with At.
    case 2: if (!AnyNear(34.34f, 108.73f, -140.86f, 50.0f)) return; Event(177); break;
    case 3: Go(10, 2); break;
    case 4: if (!Cleared(10)) return; break;
    case 5: if (!AnyNear(-140.36f, 0.27f, 5.44f, 20.0f)) return; Event(178); break;
    case 6: Save(); break;
    case 7: Event(180); break;
    case 8: Go(24, 0); break;
    case 9: if (!Cleared(24)) return; Event(181); break;
    case 10: MovieUnless(8, 76); EntranceOf(0); Go(32, 1); Finish(); break;
    default: return;
    }
    Advance();
}

void Q702Scene2(Step step) {
    switch (step) {
    case 0: Set({384, 86}); Save(); StartGuideLight(4); break;
    case 1: if (!NextIs(1, 0)) return; Finish(); break;
    default: return;
    }
    Advance();
}

void Q702Scene5(Step step) {
    switch (step) {
    case 0: Set({407, 405, 406, 399, 386, 396}); Save(); break;
    case 1: Event(195); break;
    case 2: break;
    case 3: ClearTarget(2, 0); Finish(); break;
    default: return;
    }
    Advance();
}

void Q702Scene6(Step step) {
    switch (step) {
    case 0: if (!Cleared(2) || !At(33, 0)) return; MarkByteOne(); Set({402, 404}); Event(380); break;
    case 1: if (!NextIs(5, 1)) return; Finish(); break;
    default: return;
    }
    Advance();
}

void Q702Scene7(Step step) {
    switch (step) {
    case 0: if (!Cleared(5)) return; Event(197); break;
    // Ends the use of flag 86, which Q702Scene2 set. Flags 82 to 87 go one to a character in the
    // order 0, 2, 3, 5, 6, 7, and several scripts switch their own off and on.
    case 1: Set({409}); Clear({86}); break;
    case 2: ClearTarget(29, 0); Finish(); break;
    default: return;
    }
    Advance();
}

// ---- character 7 ----

void Gub0(Step step) {
    switch (step) {
    case 0: if (!At(33, 2)) return; Event(208); break;
    case 1: Go(26, 3); Finish(); break;
    default: return;
    }
    Advance();
}

void Gub1(Step step) {
    switch (step) {
    case 0: if (!At(26, 3)) return; Event(209); break;
    case 1: Set({87}); Save(); break;
    case 2: if (!At(26, 0)) return; Event(210); break;
    case 3: if (!At(26, 2)) return; break;
    // The player has to have been at (26, 2) in the step before, so this asks for a return to (26,
    // 3). The next step's identical test then passes on the following call if he is still there.
    case 4: if (!At(26, 3)) return; Save(); break;
    case 5: if (!At(26, 3)) return; Set({450}); break;
    case 6: if (!Cleared(3)) return; Set({451, 452, 466}); break;
    case 7: if (!At(26, 3)) return; Set({453}); Event(376); break;
    case 8: Save(); StartGuideLight(5); break;
    case 9: if (!NextIs(33, 0)) return; Finish(); break;
    default: return;
    }
    Advance();
}

void Gub2(Step step) {
    switch (step) {
    case 0: if (!At(33, 0)) return; Set({460, 463}); Save(); Event(378); break;
    case 1: break;
    // Flags 466 and 87 are off just for the event of step 3; step 4 sets both again. Dropping
    // either half would leave them wrong for the scenes that follow.
    case 2: if (!Cleared(8)) return; Clear({466, 87}); break;
    case 3: if (!At(33, 0)) return; Event(211); break;
    case 4: Set({466, 87}); break;
    case 5: ClearTarget(26, 1); Finish(); break;
    default: return;
    }
    Advance();
}

void Gub3(Step step) {
    switch (step) {
    case 0: Set({448, 454}); Save(); break;
    case 1: if (!At(26, 3)) return; Event(227); break;
    case 2: if (!NextIs(1, 2)) return; Finish(); break;
    default: return;
    }
    Advance();
}

void Gub7(Step step) {
    switch (step) {
    case 0: Set({459}); break;
    case 1: if (!At(33, 2)) return; Event(226); break;
    case 2: Finish(); break;
    default: return;
    }
    Advance();
}

// ---- the final story ----

void Final0(Step step) {
    switch (step) {
    case 0: Event(240); break;
    // Movie is called without a condition here, where the character scripts use MovieUnless.
    case 1: Movie(2); Go(33, 2); KindOne(); Finish(); break;
    default: return;
    }
    Advance();
}

void Final1(Step step) {
    switch (step) {
    case 0: case 1: break;
    case 2: Event(242); break;
    case 3: Go(33, 1); break;
    case 4: if (!At(33, 1)) return; Event(243); break;
    case 5: Time(0); Go(33, 0); break;
    // The time goes back to day before the move to (33, 0), and the init, Day, sets the same on
    // entry, so the two do not conflict.
    case 6: if (!At(33, 0)) return; Event(244); break;
    case 7: if (!At(33, 1) || !Near(-35.0f, -264.0f, 2634.0f, 100.0f)) return; Event(245); break;
    case 8: Go(34, 2); Finish(); break;
    default: return;
    }
    Advance();
}

// The story's last scene never finishes: its last step only leaves for the
// final fight.
void Final3(Step step) {
    switch (step) {
    case 0: Event(249); break;
    case 1: if (!At(33, 2)) return; Event(250); break;
    // After this step Advance moves on to step 3, which has no case, so the departure is made once
    // and later calls do nothing.
    case 2: Movie(1); Go(19, 0); break;
    default: return;
    }
    Advance();
}

} // namespace

// Each table pairs the init with the step function, in that order. A const at namespace scope is
// private to its source file by default; the extern declarations in the included header are what
// make these visible to the scene table.
const StoryStepTable Zibex0Steps = {Night, Zibex0};
const StoryStepTable Zibex1Steps = {Day, Zibex1};
const StoryStepTable Zibex2Steps = {Day, Zibex2};
const StoryStepTable Zibex3Steps = {ZibexVellgroveAct3Start, Zibex3};
const StoryStepTable Zibex4Steps = {Day, Zibex4};
const StoryStepTable Zibex5Steps = {Day, Zibex5};
const StoryStepTable Zibex6Steps = {Evening, Zibex6};
// Reads as level, time before, time after: evening until level 3 is cleared, then night.
const StoryStepTable Zibex7Steps = {TimeByClear<3, 1, 2>, Zibex7};
const StoryStepTable Zibex8Steps = {TimeByClear<4, 2, 0>, Zibex8};
const StoryStepTable Zibex9Steps = {Day, Zibex9};
const StoryStepTable Zibex12Steps = {Day, Zibex12};
const StoryStepTable Zibex14Steps = {Evening, Zibex14};
const StoryStepTable Zibex15Steps = {TimeByClear<10, 1, 0>, Zibex15};

const StoryStepTable Torvy0Steps = {Day, Torvy0};
const StoryStepTable Torvy1Steps = {Day, Torvy1};
const StoryStepTable Torvy2Steps = {Night, Torvy2};
const StoryStepTable Torvy3Steps = {Day, Torvy3};
const StoryStepTable Torvy4Steps = {Day, Torvy4};
const StoryStepTable Torvy5Steps = {SeenEvent62, Torvy5};
const StoryStepTable Torvy7Steps = {Night, Torvy7};
const StoryStepTable Torvy10Steps = {TimeByClear<4, 1, 2>, Torvy10};
const StoryStepTable Torvy11Steps = {Day, Torvy11};

const StoryStepTable Brakklod0Steps = {Night, Brakklod0};
const StoryStepTable Brakklod1Steps = {TimeByClear<4, 0, 2>, Brakklod1};
const StoryStepTable Brakklod3Steps = {Night, Brakklod3};
const StoryStepTable Brakklod4Steps = {BrakklodOrlumbraStart, Brakklod4};
const StoryStepTable Brakklod6Steps = {Day, Brakklod6};
const StoryStepTable Brakklod10Steps = {Day, Brakklod10};
const StoryStepTable Brakklod11Steps = {Day, Brakklod11};

const StoryStepTable Ryn0Steps = {Evening, Ryn0};
const StoryStepTable Ryn1Steps = {Evening, Ryn1};
const StoryStepTable Ryn5Steps = {Evening, Ryn5};
const StoryStepTable Ryn6Steps = {Night, Ryn6};
const StoryStepTable Ryn7Steps = {TimeByClear<10, 2, 0>, Ryn7};

const StoryStepTable Q702Scene0Steps = {Day, Q702Scene0};
const StoryStepTable Q702Scene2Steps = {Day, Q702Scene2};
const StoryStepTable Q702Scene5Steps = {Day, Q702Scene5};
// TimeOnlyIf has no time for the uncleared case: with level 2 not yet cleared, the field keeps the
// time it already had, and after the clear it is evening.
const StoryStepTable Q702Scene6Steps = {TimeOnlyIf<2, 1>, Q702Scene6};
const StoryStepTable Q702Scene7Steps = {TimeOnlyIf<5, 2>, Q702Scene7};

const StoryStepTable Gub0Steps = {Night, Gub0};
const StoryStepTable Gub1Steps = {Day, Gub1};
// Day until level 8 is cleared, then night, which changes the time around step 2 of Gub2, where
// the script waits for that same clear.
const StoryStepTable Gub2Steps = {TimeByClear<8, 0, 2>, Gub2};
const StoryStepTable Gub3Steps = {Day, Gub3};
const StoryStepTable Gub7Steps = {Day, Gub7};

const StoryStepTable Final0Steps = {Night, Final0};
const StoryStepTable Final1Steps = {Day, Final1};
const StoryStepTable Final3Steps = {Day, Final3};
