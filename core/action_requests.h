#pragma once
// The action request codes a player's character acts on. They live below the
// player framework because the input reads one of them too: a seated player
// in a character's ride mode takes the fixed mouse commands.
#include <cstdint>

// Action request codes: the sub-mode byte of the player's work while the
// pending flag is set. Each character decides what a code makes it do. The
// pose codes hold the player still in a pose of the character's own, and the
// stage actions (catapults, bars, boards, pinball, lifts) mean different
// things to different characters, so those two kinds keep their numbers.
enum ActionRequestCode : uint8_t {
    kRequestSpring = 1,
    kRequestGardenCarry = 2,    // carried by a garden object
    kRequestBounce = 3,
    kRequestDash = 4,
    kRequestAction5 = 5,
    kRequestLaunch = 6,         // launch of kind 1 (and any kind but 2 and 3)
    kRequestLaunchKind2 = 7,
    kRequestLaunchKind3 = 8,
    kRequestByKind2 = 9,
    kRequestByKind3 = 10,
    kRequestAction11 = 11,
    kRequestByKind = 12,        // kind 1; also sent alone to stop and hold the player
    kRequestBallPose = 13,      // held curled up, as on a seat that throws him
    kRequestPose14 = 14,
    kRequestPushPose = 15,      // held in the pose of pushing against a wall
    kRequestPose16 = 16,
    kRequestPose17 = 17,
    kRequestSeated = 18,        // seated in a ride
    kRequestStageClear = 19,
    kRequestPose20 = 20,
    kRequestPose21 = 21,
    kRequestPose22 = 22,
    kRequestPose23 = 23,
    kRequestStop = 24,          // back to normal play
    kRequestLaunchDirected = 25,
    kRequestPath = 26,
    kRequestLaunch28 = 28,
    kRequestPathAt = 29,
    kRequestGrab = 30,
    kRequestPathFrom = 31,
    kRequestHold = 32,
    kRequestCaught = 33,
    kRequestStageAction34 = 34,
    kRequestAction35 = 35,
    kRequestTakeAir = 36,       // a breath from an air bubble
    kRequestAction37 = 37,
    kRequestStageAction38 = 38,
    kRequestDrown = 39,         // out of air
    kRequestStageAction40 = 40,
    kRequestStageAction41 = 41,
    kRequestStageAction42 = 42,
    kRequestStageAction43 = 43,
    kRequestBoard = 44,
    kRequestStageAction45 = 45,
    kRequestStageAction46 = 46,
    kRequestStageAction47 = 47,
    kRequestFlight = 48,
    kRequestSelectPose = 49,    // the character select's pose
    kRequestMiss = 50,
};
