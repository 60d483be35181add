// The game program with the data kit's effects scene in its event table,
// started in field 26-3 as a story step starts it (e2e/story_event_run.h).
//
//     kit_effects_run       (the environment as for the game program)
#include "e2e/story_event_run.h"
#include "events/scripts/stand_in_scenes.h"

int main() { return story_event_run::Run(kKitEffectsEventNumber, "kit effects", InstallKitEffectsEvent); }
