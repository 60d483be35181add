#pragma once
// Timed effects on a player: the speed-up, the two barriers, invincibility
// and the invulnerability after a restart; the miss (losing a life) and its
// restart request; the underwater count-down; a sound that repeats while a
// player stays in one mode. Each is a small task acting on the PlayerWork.
#include <cstdint>

struct Task;

// PlayerWork effect bits.
constexpr uint16_t kEffectBarrier = 0x0001;
constexpr uint16_t kEffectThunderBarrier = 0x0002;
constexpr uint16_t kEffectMiss = 0x4000;
constexpr uint16_t kEffectInvulnerable = 0x8000;

// Passes a speed-up lasts, and the miss's wait before the restart.
constexpr uint32_t kSpeedUpPasses = 600;
constexpr uint32_t kMissWaitPasses = 121;

// Set by the game state: replaces Zibex's miss sound and every drowning sound
// by a voice line.
extern uint8_t MissVoiceFlag;

Task* StartSpeedUpEffect(uint8_t slot);
void SpeedUpTaskInit(Task* task);
void SpeedUpTaskExec(Task* task);
void SpeedUpTaskDestructor(Task* task);
void StartBarrierEffect(uint8_t slot);
void StartBarrier2Effect(uint8_t slot);
void StartInvincibleEffect(uint8_t slot);
Task* StartHurtInvulnerability(uint8_t slot);
void HurtInvulnerabilityExec(Task* task);

void StartPlayerMiss(uint8_t slot);
uint32_t StartMissSequence(int32_t slot);
uint32_t StartMissSequenceChild(Task* parent, int32_t slot);
int32_t StartMissCameraAndVoice(uint8_t slot);
void PlayerMissTaskExec(Task* task);

// The count-down task's small work.
struct PlayerCountdownWork {
    uint32_t slot;      // of the player under water
    uint32_t passes;    // run so far
};
void PlayerCountdownTask(Task* task);
void PlayerCountdownDisplay(Task* task);
// The number record the count-down draws its digit with.
struct HudNumberRecord;
void PlayerCountdownDestructor(Task* task);
// The digit (5 down to 1) and its scale shown after c passes of the
// count-down; false while nothing is drawn.
bool CountdownDigitAt(int32_t c, int32_t* digit, float* scale);

void* PlayPlayerSoundWhileInMode(uint32_t sound, uint8_t slot, uint16_t mode);
void PlayerModeSoundTaskExec(Task* task);
