#pragma once
// Act 1's monitor room: the large monitor ("O Crash TV"), which bursts once
// the talking monitor has spoken and lets the robot out; the talking
// monitor ("O ROBO TV"), which shows its message once the first hole group
// is filled (switch 4) and then turns switch 5 on; the small monitors
// showing static ("O SUB TV"); and the monitor wall ("O BANJI").
#include <cstdint>

#include "platform/kv/math.h"

struct ObjectNode;
struct Task;

// Their shapes; null until the stage data binds them.
struct SteamvaultMonitorModels {
    ObjectNode* crashTv;
    ObjectNode* crashTvShape;
    ObjectNode* brokenTv;
    ObjectNode* brokenTvShape;
    ObjectNode* crashTvPieces; // the first piece; the others are its siblings
    ObjectNode* roboTv;        // its body, its screen mesh in the first child
    ObjectNode* roboScreen;    // the message, drawn from "ROBOTV"
    ObjectNode* subTv;         // its body, its two screens in its first two children
    ObjectNode* wall[2];
    ObjectNode* wallShape;
};
extern SteamvaultMonitorModels SteamvaultMonitors;
// The talking monitor the large monitor made; null once it has ended.
extern Task* RoboTvTask;

constexpr Vec3 kCrashTvPlace = {540.0f, 153.0f, -2789.4f};
constexpr Vec3 kRoboTvPlace = {540.0f, 228.0f, -2605.0f};
constexpr int32_t kMonitorYaw = 16384;
constexpr float kMonitorRangeSq = 250000.0f, kMonitorWallReach = 148.0f;
constexpr int32_t kMessageSwitch = 4, kSpokenSwitch = 5;
constexpr int32_t kMonitorBurstSound = 309, kMonitorTalkSound = 324;
constexpr int32_t kMessageWait = 60, kMessagePictures = 69;
constexpr uint32_t kMonitorLandFlags = 0x20000000;
constexpr uint16_t kMonitorPlayerNear = 0x0100;

// The large monitor's modes: standing, the burst pass, burst.
constexpr int8_t kCrashTvStanding = 1, kCrashTvBursting = 2, kCrashTvBurst = 3;
// The talking monitor's: static, waiting, speaking, spoken.
constexpr int8_t kRoboTvStatic = 1, kRoboTvWaiting = 2, kRoboTvSpeaking = 3, kRoboTvSpoken = 4;

void CrashTvMain(Task* task);
void RoboTvMain(Task* task);
void SubTvMain(Task* task);
void MonitorWallMain(Task* task);
// The picture the talking monitor's screen shows.
uint32_t RoboTvPicture();
