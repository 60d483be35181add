#pragma once
// What the final story's scenes share: the wreck of the aeroplane by the
// shore and the blackout with its two sounds that closes the opening
// scenes. Their shots by position and angles are Gub's (GubShot).
#include <cstdint>

#include "events/event_camera.h"
#include "events/scripts/event_frame.h"
#include "events/scripts/gub/gub_scene_kit.h"

struct ObjectNode;

// The crashed aeroplane's tree, the one Gub's last scene draws.
ObjectNode* CrashedPlaneModel();

// A shot of the scene's own: a cut to `offset` from `target`, turned to it,
// drifting by `drift` over `frames` along `curve` (no drift for 0 frames).
void DriftingShot(Vec3 target, Vec3 offset, uint8_t curve = EventCurve::Linear, int32_t frames = 0, Vec3 drift = {});

// The two sounds of the blackouts.
constexpr int32_t kBlackoutSoundA = 1333, kBlackoutSoundB = 1334;

// The opening of the creature's scenes: player 0 stopped, the sound set and
// its slots, then the event camera on, the controls off and the scene
// running.
void OpenWithSoundSet(int32_t set, int32_t slots);

// The step of a fade held in `fade`, when it holds one.
void FadeStep(EventTaskRef& fade, float step);
// The closing blackout of Graxol's pod and Brakklod at the shrine: black
// from 60 frames on, the scene seen for one frame between the two sounds,
// then black again until the fade is freed.
void CreatureBlackout(EventTaskRef& fade);


// Zibex's motions of the final story on his body, and Ossra's actions on
// hers: 30 frames each but for Zibex's first two (15) and his last (60).
extern SceneMotionRecord ZibexEventMotionA, ZibexEventMotionB, ZibexEventMotionC, ZibexEventMotionD,
    ZibexEventMotionE, ZibexEventMotionF, ZibexEventMotionG, ZibexEventMotionH, ZibexEventMotionI,
    ZibexEventMotionJ, ZibexEventMotionK, ZibexEventMotionL;
extern SceneMotionRecord OssraEventAction, OssraEventActionB, OssraEventActionC, OssraEventActionD,
    OssraEventActionE, OssraEventActionF, OssraEventActionG, OssraEventActionH, OssraEventActionI,
    OssraEventActionJ, OssraEventActionK, OssraEventActionL, OssraEventActionM, OssraEventActionN;
extern SceneMotionRecord TorvyEventMotionA, TorvyEventMotionB, TorvyEventMotionC, TorvyEventMotionD,
    TorvyEventMotionE, TorvyEventMotionF, TorvyEventMotionG;
// The first motion row of the character in player slot `slot`, and the body
// it plays on; null without a table.
const Action* FirstActionInSlot(int32_t slot);
ObjectNode* BodyInSlot(int32_t slot);
// A motion the scene waits out is played only while its actor is drawn: a
// wait no longer than this keeps an actor the camera lost from holding the
// scene.
constexpr int32_t kSceneQueueWaitMost = 300;

// Zibex's and Torvy's, after the libraries are bound.
void BindZibexEventMotions();
// Ossra's, on the body of the Ossra just made in player slot `slot`.
void BindOssraEventActions(int32_t slot);
// Queues a motion of the story on Zibex with his list.
void ZibexPlaysMotion(const SceneMotionRecord& motion, float speed, uint8_t mode, uint8_t blend);
// Queues an action of hers on Ossra with her list.
void OssraPlays(Task* ossra, const SceneMotionRecord& action, float speed, uint8_t mode, uint8_t blend);

// The props of the last fight's scenes, on the program's own trees: the
// hover pod's idle (32 frames) and jolt (96), the blue gem's idle (5), its
// flight to Zibex (40) and its black rest (30), and the black gems' idle
// (33) and flights to him (30 each). Bound when a scene starts, after the
// trees are.
extern SceneMotionRecord HoverPodActionA, HoverPodActionB;
extern SceneMotionRecord GemEventActionA, GemEventActionB, GemEventActionC;
extern SceneMotionRecord BlackGemIdleAction;
extern SceneMotionRecord BlackGemFlightActions[7];
void BindFinalStoryProps();
// The gems' tree.
ObjectNode* FinalStoryGemModel();

// The event effects' sixteen-picture burst (the eight pictures, two frames
// each) and three-picture glow lists.
TexList* SixteenPictureEffectList();
TexList* GlowEffectList();

// The list a scene loads a pack into: the program's own where it holds one,
// else one of the final story's, by name (a pack table ends at its first
// entry without a list, so a pack the program has no list for must not
// leave one empty).
TexList* FinalStoryPackList(const char* pack);
