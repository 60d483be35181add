#pragma once
// Step scripts of the story scenes that take place in Vellgrove (level 26)
// and Orlumbra (level 33), named by the story's scene table
// (story_tables.cpp); each comes with the init that sets the field's time of
// day when the scene's field is entered (field_scene_steps.cpp).
#include "core/flow/story/story_state.h"

// Character 0.
extern const StoryStepTable Zibex0Steps, Zibex1Steps, Zibex2Steps, Zibex3Steps, Zibex4Steps, Zibex5Steps,
    Zibex6Steps, Zibex7Steps, Zibex8Steps, Zibex9Steps, Zibex12Steps, Zibex14Steps, Zibex15Steps;
// Character 2.
extern const StoryStepTable Torvy0Steps, Torvy1Steps, Torvy2Steps, Torvy3Steps, Torvy4Steps, Torvy5Steps,
    Torvy7Steps, Torvy10Steps, Torvy11Steps;
// Character 3.
extern const StoryStepTable Brakklod0Steps, Brakklod1Steps, Brakklod3Steps, Brakklod4Steps, Brakklod6Steps,
    Brakklod10Steps, Brakklod11Steps;
// Character 5.
extern const StoryStepTable Ryn0Steps, Ryn1Steps, Ryn5Steps, Ryn6Steps, Ryn7Steps;
// Character 6.
extern const StoryStepTable Q702Scene0Steps, Q702Scene2Steps, Q702Scene5Steps, Q702Scene6Steps, Q702Scene7Steps;
// Character 7.
extern const StoryStepTable Gub0Steps, Gub1Steps, Gub2Steps, Gub3Steps, Gub7Steps;
// The final story.
extern const StoryStepTable Final0Steps, Final1Steps, Final3Steps;
