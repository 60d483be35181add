#pragma once
// Step scripts of the story scenes that take place in the past (level 34),
// one visit per scene, named by the story's scene table
// (core/flow/story/story_tables.cpp); fields/past/story_steps.cpp.
#include "core/flow/story/story_state.h"

extern const StoryStepTable Zibex13Steps;    // character 0, scene 13
extern const StoryStepTable Torvy6Steps;     // character 2, scene 6
extern const StoryStepTable Brakklod2Steps;  // character 3, scene 2
extern const StoryStepTable Brakklod5Steps;  // character 3, scene 5
extern const StoryStepTable Brakklod8Steps;  // character 3, scene 8
extern const StoryStepTable Ryn3Steps;       // character 5, scene 3
extern const StoryStepTable Q702Scene3Steps; // character 6, scene 3
extern const StoryStepTable Gub5Steps;       // character 7, scene 5
extern const StoryStepTable Final2Steps;     // the final story, scene 2
