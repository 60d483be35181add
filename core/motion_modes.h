#pragma once
// Motion table rows and the play modes they name. A row names the mode its
// motion runs in once it has started, and the playback keeps its own state in
// the same numbers. The player's motion state (player/player_motion.h) and the motion
// control of bosses and large enemies (objects/motion_control.h) share one
// numbering; a few modes belong to one of the two only, and 10 means a
// different thing to each. The character tables (core/bind) write them in
// their rows.
#include <cstdint>

#include "platform/kv/model.h"

enum MotionPlayMode : int16_t {
    kMotionSetUp = 0,            // the first update makes the playback's buffers
    kMotionChange = 1,           // a new motion was asked for
    kMotionFading = 2,           // blending from the present pose into the new motion
    kMotionLoop = 3,
    kMotionOnceThenNext = 4,     // play once, then the row's next motion
    kMotionOnceHold = 5,         // players: play once, hold the last frame, raise the end flag
    kMotionBackwardsThenNext = 6,
    kMotionBackwardsHold = 7,    // players
    kMotionOnceThenBlend = 8,    // players: play once, then blend into the next motion
    kMotionLoopAtSpeed = 9,      // loop, the frame step times a speed factor
    kMotionLoopAtStep = 10,      // players: loop, the frame step times the second speed factor
    kMotionByRatio = 10,         // motion control: the frame is the owner's ratio of the motion
    kMotionOnceAtStep = 11,      // advance by a step given from outside, then the next motion
    kMotionExternalFrame = 12,   // players: others set the frame; it is only wrapped
    kMotionRelease = 14,         // frees the blend buffers
    kMotionOnceAndHold = 15,     // motion control: play once, hold, toggle the held status bit
};

// One row of a motion table, indexed by motion number: the characters' rows
// bound from the character library, and the rows a motion control plays.
struct MotionTableEntry {
    Action* action;      // null in rows the character code completes later
    uint8_t nodeNumber;  // a character's highest posed node number (128 at most); a motion control's node count
    int8_t playMode;     // entered once the motion has started
    uint16_t nextMotion; // modes 4, 6 and 11 switch to it (a motion control reads the low byte); a looping row names itself
    float blendStep;     // per pass; 1.0 switches at once
    float frameStep;     // frames per pass
};
