#pragma once
// Step scripts of the story scenes that take place in Vellgrove (its first
// part), which the story's scene table (core/flow/story/story_tables.cpp)
// names; each comes with the init that sets the field's time of day when the
// scene's field is entered (fields/vellgrove/story_scenes.cpp).
#include "core/flow/story/story_state.h"

// Character 0.
extern const StoryStepTable Zibex0Steps, Zibex1Steps, Zibex3Steps, Zibex4Steps, Zibex6Steps, Zibex7Steps, Zibex8Steps;
// Character 2.
extern const StoryStepTable Torvy0Steps, Torvy2Steps, Torvy3Steps, Torvy10Steps;
// Character 3.
extern const StoryStepTable Brakklod1Steps, Brakklod3Steps;
// Character 5.
extern const StoryStepTable Ryn0Steps, Ryn1Steps, Ryn5Steps;
// Character 6.
extern const StoryStepTable Q702Scene2Steps;
// Character 7.
extern const StoryStepTable Gub1Steps, Gub3Steps;
