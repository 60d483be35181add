#pragma once
// Services the characters, the stage start and the story code use around a
// player: effects spawned at the player, pushing a touched object out of the
// body, the idle voice line, the stage's kill zones and fall heights, the
// story tables of each character and the announcement of a character that
// has become playable.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;
struct MotionWork;
struct PlayerWork;
struct ObjectNode;
struct SequenceRecord;

// A zone: the characters it applies to (bit c for character c) and its
// land object; a list ends at a null object.
struct ZoneCheckPair {
    uint32_t characterMask;
    ObjectNode* object;
};
// Per level (43), per act (8): the zone lists a stage's data provides, null
// where there are none.
extern const ZoneCheckPair* const* ZoneCheckTable[43];

struct UnlockRecord {
    int32_t character;   // negative ends the table
    const char* englishName;
    const char* japaneseName; // Shift-JIS
};
constexpr int kUnlockMessageCount = 40;
extern const char* const UnlockMessageTable[kUnlockMessageCount];
constexpr uint32_t kUnlockBufferSize = 64;

Task* CreatePlayerBurstEffectTask(TaskWork* tw);
void SpawnPlayerSurfaceRing(uint8_t slot, const Vec3* surfacePoint, void* record);
int32_t PlayerBurstEffect(TaskWork* tw);
void PlayerBoardSpray(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void GetRidingSurfaceHeight(TaskWork* player, TaskWork* object, PlayerWork* pw);
int32_t PlayLandingSound(TaskWork* tw);
void PlayerStageZoneCheck(Task* task);
// Puts the player of the slot into main mode 45, the mode a character
// enters when a stage object sends it off on its own (the robot's fast
// travel from a dash panel); an empty slot is left alone.
void MarkPlayerGone(int32_t slot);

const SequenceRecord* GetCharacterSoundTable(int32_t character);
uint32_t GetCharacterSoundCount(int32_t character);

int32_t UnlockCharacter(int32_t character);
Task* CreateCharacterUnlockTask(const UnlockRecord* record);
void CharacterUnlockTask(Task* task);
void CharacterUnlockTaskDestructor(Task* task);
// 1 from the creation of an announcement until its end.
uint32_t GetUnlockAnnouncementFlag();
