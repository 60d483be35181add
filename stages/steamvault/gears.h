#pragma once
// The plant's gear wheels ("O HAGURUMA1" to "O HAGURUMA6"): each turns
// about the world z at its speed, backward while its switch is on, and
// carries a player standing on its teeth round with it. The six differ in
// their wheel and size only.
#include <cstdint>

struct ObjectNode;
struct Task;

// Wheels A to D and the land shape that goes with each; null until the
// stage data binds them.
struct SteamvaultGearModels {
    ObjectNode* wheels[4];
    ObjectNode* shapes[4];
};
extern SteamvaultGearModels SteamvaultGears;

constexpr float kGearNearReach = 148.0f, kGearRangeSq = 1000000.0f, kGearLargeScale = 1.5f;
constexpr int32_t kGearSound = 321;
constexpr uint16_t kGearPlayerNear = 0x0100;
constexpr uint32_t kGearLandFlags = 0x28000080;

// Member 1-6 in list order.
template <int Member> void SteamvaultGearMain(Task* task);
extern template void SteamvaultGearMain<1>(Task*);
extern template void SteamvaultGearMain<2>(Task*);
extern template void SteamvaultGearMain<3>(Task*);
extern template void SteamvaultGearMain<4>(Task*);
extern template void SteamvaultGearMain<5>(Task*);
extern template void SteamvaultGearMain<6>(Task*);
// The land node a gear turns with it; null before set-up or with no room.
ObjectNode* GearNode(const Task* gear);
