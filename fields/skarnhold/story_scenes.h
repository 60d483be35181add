#pragma once
// Step scripts of the story scenes that take place in the two Skarnhold
// fields (outside, level 29; inside, level 32), which the story's scene
// table (core/flow/story/story_tables.cpp) names. The scripts of the other
// hub fields are in their own folders (fields/vellgrove/story_scenes.h,
// fields/orlumbra/story_scenes.h, fields/past/story_steps.h).
#include "core/flow/story/story_state.h"

extern const SequenceStepTable Zibex10Steps;  // character 0, scene 10
extern const SequenceStepTable Zibex11Steps;  // character 0, scene 11
extern const SequenceStepTable Torvy8Steps;   // character 2, scene 8
extern const SequenceStepTable Torvy9Steps;   // character 2, scene 9
extern const SequenceStepTable Brakklod7Steps; // character 3, scene 7
extern const SequenceStepTable Brakklod9Steps; // character 3, scene 9
extern const SequenceStepTable Ryn2Steps;     // character 5, scene 2
extern const SequenceStepTable Ryn4Steps;     // character 5, scene 4
extern const SequenceStepTable Ryn8Steps;     // character 5, scene 8
extern const SequenceStepTable Q702Scene1Steps; // character 6, scene 1
extern const SequenceStepTable Q702Scene4Steps; // character 6, scene 4
extern const SequenceStepTable Q702Scene8Steps; // character 6, scene 8
extern const SequenceStepTable Gub4Steps;     // character 7, scene 4
extern const SequenceStepTable Gub6Steps;     // character 7, scene 6
