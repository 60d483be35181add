#pragma once
// Step scripts of the story scenes that take place in Orlumbra, which the
// story's scene table (core/flow/story/story_tables.cpp) names; each comes
// with the init that sets the field's time of day when the scene's field is
// entered (fields/orlumbra/story_scenes.cpp).
#include "core/flow/story/story_state.h"

// Character 0.
extern const StoryStepTable Zibex2Steps, Zibex5Steps, Zibex9Steps, Zibex12Steps, Zibex14Steps, Zibex15Steps;
// Character 2.
extern const StoryStepTable Torvy1Steps, Torvy4Steps, Torvy5Steps, Torvy7Steps, Torvy11Steps;
// Character 3.
extern const StoryStepTable Brakklod0Steps, Brakklod4Steps, Brakklod6Steps, Brakklod10Steps, Brakklod11Steps;
// Character 5.
extern const StoryStepTable Ryn6Steps, Ryn7Steps;
// Character 6.
extern const StoryStepTable Q702Scene0Steps, Q702Scene5Steps, Q702Scene6Steps, Q702Scene7Steps;
// Character 7.
extern const StoryStepTable Gub0Steps, Gub2Steps, Gub7Steps;
// The final story.
extern const StoryStepTable Final0Steps, Final1Steps, Final3Steps;
