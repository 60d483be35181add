#pragma once
// Everything an event script calls: the runtime and its wait, the actor
// calls, the actor control record, the event camera, the message boxes, and
// the event models and actors, and the scenes' effects and props.
// Scripts written against other names of the same calls find them below;
// each behaves exactly as the call it names.
#include "events/event_calls.h"
#include "events/event_camera.h"
#include "events/event_runtime.h"
#include "events/message_boxes.h"
#include "events/objects/actors/boss_pose_calls.h"
#include "events/objects/actors/event_actors.h"
#include "events/objects/actors/graxol_pod.h"
#include "events/objects/actors/hover_pod.h"
#include "events/objects/actors/joined_actors.h"
#include "events/objects/actors/murko_forms.h"
#include "events/objects/actors/seam_join.h"
#include "events/objects/actors/shape_frog.h"
#include "events/objects/effects/camera_particles.h"
#include "events/objects/effects/debris.h"
#include "events/objects/effects/effect_sprites.h"
#include "events/objects/effects/event_props.h"
#include "events/objects/effects/light_effects.h"
#include "events/objects/effects/movers.h"
#include "events/objects/effects/past_person.h"
#include "events/objects/effects/screen_effects.h"
#include "events/objects/effects/screen_polygons.h"
#include "events/objects/effects/slots.h"
#include "events/objects/effects/small_props.h"
#include "events/objects/effects/water_effects.h"
#include "events/player_control.h"

// Look mode 2 toward a world point: the same call as EV_LookAlong.
inline constexpr auto EV_LookAtPos = EV_LookAlong;

// An event actor created into a task reference: the same call as EV_CreateEffect.
inline constexpr auto EV_CreateActorAt = EV_CreateEffect;
inline constexpr auto EV_CreateActorRef = EV_CreateEffect;
inline constexpr auto EV_CreateActor = EV_CreateEffect;

// Recorded pad input and its 3-byte steps: PadInputList and PadInputRecord.
using InputRecord = PadInputList;
using EventPadScript = PadInputList;
using EventPadSequence = PadInputList;
using EventPadFrame = PadInputRecord;

// Replaying recorded pad input on a child thread: the same call as EV_PlayPadInput.
inline constexpr auto EV_StartInputPlayback = EV_PlayPadInput;
inline constexpr auto EV_StartThread = EV_PlayPadInput;

// Waiting for an actor's queues to run empty: EV_WaitMotionQueue and EV_WaitPathQueue.
inline constexpr auto EV_WaitMotionQueueEmpty = EV_WaitMotionQueue;
inline constexpr auto EV_WaitMotionQueueEnd = EV_WaitMotionQueue;
inline constexpr auto EV_WaitPathQueueEnd = EV_WaitPathQueue;
inline constexpr auto EV_WaitPathEnd = EV_WaitPathQueue;

// The robot factory's set, drawn 500 above the origin, and its free:
// EV_CreateFactoryScenery and EV_FreeFactoryScenery.
inline constexpr auto EV_CreateRobotFactoryScene = EV_CreateFactoryScenery;
inline constexpr auto EV_FreeRobotFactoryScene = EV_FreeFactoryScenery;
