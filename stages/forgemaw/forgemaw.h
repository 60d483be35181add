#pragma once
// Forgemaw, the factory (level 10, acts 0-5, one object list): its level task
// (the act set-ups of acts 0-2: music, ambient loop, switch flags, the effect
// sheet's texture list, Ryn's wait for the opening event and her fake-unit
// draw), its background task (fog, view and sky rows per act and clip
// level), the act-2 voice sequences, the robot appearance flags and the
// start-up clip edit of act 1's land.
//   forgemaw.cpp     the level and background tasks, the fog, the clip edit
//   stage_data.cpp   the land of acts 0-2 and the stand-in models
//   object_list.cpp  the kinds of the six acts
//   gates.cpp        the sliding gates, revolving door and shutter
//   colour_doors.cpp Ryn's colour doors, the sign door and the unit boxes
//   elevators.cpp    the cage and the sinking lift
//   drums.cpp        the oil drums
//   targets.cpp      the pop-up targets and the stage target on its track
//   effect_sprites.cpp the puffs and the effect sheet's hit flashes
//   kind_slots.cpp   the stage's kinds' model slots
//   release_touch.cpp the touch that ends the stage
#include <cstdint>

#include "stages/common/act_draw.h"

struct Task;
struct TexList;

// One act's fog and view row (acts 0-2); the view's far value by clip level.
extern const ActDrawRow ForgemawDrawTable[3];

// Music and ambient loops of acts 0 and 1 (act 2 plays act 0's music and no
// loop).
constexpr int32_t kForgemawMusicAct0 = 42, kForgemawMusicAct1 = 43;
constexpr int32_t kForgemawAmbientAct0 = 999, kForgemawAmbientAct1 = 1005;
// The act-2 voices: Q-702's pair, Zibex's one line three times.
constexpr int32_t kForgemawVoiceQ702First = 1593, kForgemawVoiceQ702Second = 1592, kForgemawVoiceZibex = 1588;
constexpr int32_t kForgemawProjection = 10922; // 60 degrees

// Act 1's land table as laid and as the clip level leaves it: three pieces
// held twice, first and last.
constexpr int16_t kForgemawAct1Entries = 122, kForgemawAct1Animated = 3, kForgemawDoubledPieces = 3;
constexpr float kForgemawAct1Distance = 1750.0f;
constexpr uint32_t kForgemawFirstCopyFlags = 0x80000001;
constexpr uint32_t kForgemawLastCopyBit = 0x00040000;
// The material attribute the highest clip level clears on the pieces.
constexpr uint32_t kForgemawClipMaterialBit = 0x00100000;

// The stage object list's effect sheet: entries 170-175 of the 176.
constexpr uint32_t kForgemawObjectTextures = 176, kForgemawEffectFirst = 170, kForgemawEffectCount = 6;

// Level task modes.
enum ForgemawLevelMode : int8_t {
    kForgemawStart = 0,
    kForgemawRunning = 1,
    kForgemawWaitEvent = 2,
    kForgemawFogOff = 3,
};

// Both set to the act by the act start: the act last seen and the act last
// set up; the level task compares them to find an act change.
extern uint8_t ForgemawActSetUp;
// The effect sheet's six pictures at the end of the stage's object list,
// set again by every act's set-up.
extern TexList ForgemawEffectTexList;
// Which of Ryn's five fake units is the true way on (0-4).
extern int32_t FakeRynChoice;
// Zibex's act-2 voice sequence plays once a run of the program.
extern int32_t ForgemawZibexVoicePlayed;

void ForgemawLevelTask(Task* task);
void ForgemawActStart(Task* task);
void ForgemawBgTask(Task* task);
void ForgemawVoiceTaskA(Task* task);
void ForgemawVoiceTaskB(Task* task);

void SetForgemawFog();
void SetForgemawView();
void SetForgemawEffectTexlist();
void SetupForgemawAct0();
void SetupForgemawAct1();
void SetupForgemawAct2();
void ChooseFakeRynUnit();

void ClearRobotAppearFlags();
int32_t GetRobotAppearFlag(int i);
void SetRobotAppearFlag(int i);

// The stage's own kinds' model slots (kind_slots.cpp).
void RegisterForgemawKindSlots();

// Called once at start-up, after the stage data is bound.
void ApplyClipLevelToForgemaw(int32_t clipLevel);
