// The past's story visits: each starts its events when the player reaches
// the right place, saves the resume point, and at the end names the field
// scene that follows.
#include "fields/past/story_steps.h"

#include "core/flow/story/story_steps.h"
#include "core/ids.h"
#include "core/story_flags.h"

using namespace story_step;

namespace {

constexpr int32_t kPast = Level::Past;

// The altar's top, where several visits end.
constexpr Vec3 kAltar {-15.8f, -4.2f, 434.39f};
bool NearAltar(float radius) { return Near(kAltar.x, kAltar.y, kAltar.z, radius); }

// Off to the next field and the scene is over.
void NextField(int32_t level, int32_t act) {
    SetNextLevelAndAct(static_cast<uint8_t>(level), static_cast<uint8_t>(act));
    Finish();
}

// The first two steps of a visit: its opening event in the act, then the save.
void Opening(Step step, int32_t act, EventId event) {
    if (step == 0) {
        if (!At(kPast, act)) return;
        Event(event);
    } else {
        Save();
    }
    Advance();
}

void Zibex13(Step step) {
    switch (step) {
    case 0: case 1: Opening(step, 2, EventId::ZibexArrivesInThePast); return;
    case 2: if (!NearAltar(20.0f)) return; Event(EventId::OssraAndThePeopleOfThePast); break;
    case 3: EntranceOf(1); Go(Level::Orlumbra, 2); Finish(); break;
    default: return;
    }
    Advance();
}

// Holds at step 2 until an event of the visit has set flag 219.
void Torvy6(Step step) {
    switch (step) {
    case 0: case 1: Opening(step, 0, EventId::TorvyArrivesInThePast); return;
    case 2: if (!Flag(StoryFlag::RhythmBadge)) return; break;
    case 3: if (!At(kPast, 0) || !Near(17.69f, 0.0f, 480.85f, 30.0f)) return; Event(EventId::OssrasSayingToTorvy); break;
    case 4: NextField(33, 0); break;
    default: return;
    }
    Advance();
}

void Brakklod2(Step step) {
    switch (step) {
    case 0: case 1: Opening(step, 0, EventId::BrakklodInThePast); return;
    case 2: if (!Near(0.0f, 10.0f, 1165.0f, 300.0f)) return; Event(EventId::OssraPleadsWithHerFather); break;
    case 3: EntranceOf(1); NextField(26, 1); break;
    default: return;
    }
    Advance();
}

void Brakklod5(Step step) {
    switch (step) {
    case 0: case 1: Opening(step, 1, EventId::BrakklodInThePastAgain); return;
    case 2: if (!Near(0.0f, 90.0f, 48.0f, 40.0f) || !YAtLeast(89.0f)) return; Event(EventId::OssraBegsAtTheAltar); break;
    case 3: NextField(33, 1); break;
    default: return;
    }
    Advance();
}

void Brakklod8(Step step) {
    switch (step) {
    case 0: case 1: Opening(step, 2, EventId::BrakklodPastInRuin); return;
    case 2: if (!NearAltar(30.0f)) return; Event(EventId::OssraTellsBrakklod); break;
    case 3: EntranceOf(1); NextField(29, 5); break;
    default: return;
    }
    Advance();
}

// Moves on to act 1 of the past without ending the scene; the next step
// waits there.
void Ryn3(Step step) {
    switch (step) {
    case 0: case 1: Opening(step, 0, EventId::RynComesToInThePast); return;
    case 2:
        if (!Near(0.0f, 0.0f, 1450.0f, 30.0f) && !StageIs(kPast, 1)) return;
        SetNextLevelAndAct(kPast, 1);
        break;
    case 3: if (!At(kPast, 1) || !ZBelow(500.0f)) return; Event(EventId::RynSeesOssraCalmTheMopi); break;
    case 4: NextField(29, 5); break;
    default: return;
    }
    Advance();
}

void Q702Scene3(Step step) {
    switch (step) {
    case 0: case 1: Opening(step, 1, EventId::Q702ArrivesInThePast); return;
    case 2: if (!At(kPast, 1) || !ZBelow(800.0f)) return; Event(EventId::OssraAndTheLittleOnes); break;
    case 3: NextField(32, 1); break;
    default: return;
    }
    Advance();
}

void Gub5(Step step) {
    switch (step) {
    case 0: case 1: Opening(step, 1, EventId::GubInThePast); return;
    case 2:
        if (!At(kPast, 1) || !(Near(-2.74f, 7.51f, 254.65f, 40.0f) || ZBelow(285.0f))) return;
        Event(EventId::GubAndOssraAtTheGems);
        break;
    case 3: NextField(32, 1); break;
    default: return;
    }
    Advance();
}

void Final2(Step step) {
    switch (step) {
    case 0: Event(EventId::FinalNoDream); break;
    case 1: if (!ZBelow(500.0f)) return; Event(EventId::FinalChiefsCharge); break;
    case 2: Event(EventId::GemAltarInThePast); break;
    case 3: if (!NearAltar(50.0f)) return; Event(EventId::FinalOssraFound); break;
    case 4: if (!YAtLeast(90.0f) || !ZAtMost(100.0f)) return; Event(EventId::FinalOssraAtTheAltar); break;
    case 5: NextField(33, 1); break;
    default: return;
    }
    Advance();
}

} // namespace

const StoryStepTable Zibex13Steps = {nullptr, Zibex13};
const StoryStepTable Torvy6Steps = {nullptr, Torvy6};
const StoryStepTable Brakklod2Steps = {nullptr, Brakklod2};
const StoryStepTable Brakklod5Steps = {nullptr, Brakklod5};
const StoryStepTable Brakklod8Steps = {nullptr, Brakklod8};
const StoryStepTable Ryn3Steps = {nullptr, Ryn3};
const StoryStepTable Q702Scene3Steps = {nullptr, Q702Scene3};
const StoryStepTable Gub5Steps = {nullptr, Gub5};
const StoryStepTable Final2Steps = {nullptr, Final2};
