#pragma once
// The ways off the castle's outside deck: the boat to Vellgrove, the raft to
// Orlumbra, the pier that takes the player between the two deck levels behind
// a fade to black, the deck hatch over the way down to the flying fortress,
// and the field's own trigger cylinders ("SCENE CHANGE"). The key flag, the
// boat-ready test and the pier's screen fade are shared with the other
// fields (Orlumbra's shaft fades with the pier's fade, Vellgrove's boat reads
// the boat-ready flag).
#include <cstdint>

#include "fields/field_control.h"

struct ObjectNode;
struct Task;

// Whether the current character's key event had happened when the field
// started: the level task's word, under the name the exits read it by. The
// boat, the raft, the pier and the parked plane do nothing while it is 0.
inline int32_t& SkarnholdKeyFlag = SkarnholdKeyEventState;

// The current character's boat-ready (raft-ready) flag, 0 or 1; 0 for a
// character without one.
int32_t GetBoatFlagByCharacter();
int32_t GetRaftFlagByCharacter();
// The current character's scene-change condition flag; -1 for a character
// without one (whose condition always passes).
int32_t SceneChangeConditionFlagOf(uint32_t character);

// The pier's screen fade: black over the whole screen, opaque at level 0 and
// clear at 1. Queued for late drawing; call it on the frame's drawing pass.
void DrawPierScreenFade(float level);

// The pier's fade level falls (rises) this much per frame.
constexpr float kPierFadeStep = 0.02f;

// Stops player 0 where he stands: his mode is reset to standing, his
// movement bits and every velocity, force and speed word are cleared.
void HaltPlayer0();

void ObjBoatMain(Task* task);       // "O BOAT"
// The boat's hull: the field's own stand-in, built the first time it is asked for.
ObjectNode* SkarnholdBoatHull();
void ObjRaftMain(Task* task);       // "O IKADA"
void ObjPierMain(Task* task);       // "O PIER"
void ObjDeckHatchMain(Task* task);  // "O AEROLUNE"
void ObjSkarnholdSceneChange(Task* task); // "SCENE CHANGE"

// Frames player 0 must stand in a boat's or raft's boarding cylinder.
constexpr int kBoardingFrames = 16;
