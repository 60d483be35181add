#pragma once
// The touch that ends a stage: player 0 (never the second player) walking
// into an object's touch sphere, radius (scale x + 1) x 14; and the
// invisible trigger "C RELEASE" that clears the stage with it until the
// story has placed the end capsule instead (once Zibex cleared the stage).
#include "core/story_flags.h"

struct Task;

constexpr float kClearTouchUnit = 14.0f;
constexpr int kClearTouchedMode = 5;
constexpr int kReleaseCapsuleFlag = StoryFlag::ZibexClearedForgemaw;

// Trigger modes.
enum ReleaseTouchMode : signed char {
    kReleaseSetUp = 0,
    kReleaseWatching = 2,
    kReleasePlaceCapsule = 3,
    kReleaseCapsulePlaced = 4,
};

void CheckClearTouch(Task* task);
void ReleaseTouchMain(Task* task);
