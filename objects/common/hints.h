#pragma once
// Hints in the stages: the glowing orb that rises when player 0 comes near,
// circles the player while the stage's hint plays and flies off; the same
// orb sent by boss and event code with a message of its own; the guide orb
// that shows the hunter the way; and the hovering hint box that talks when
// the player presses the action button in front of it.
#include <cstdint>

#include "events/message_boxes.h"

struct Task;
struct Model;

// What the hints need of the message boxes: the boxes themselves unless a
// test puts recorders in their place (null: no hint is found, nothing is shown).
struct HintMessageServices {
    uint32_t (*getStageHint)(int32_t number, HintRecord* out);
    void (*showHintEntry)(const HintRecord* record);
    void (*setMessageBusyFlagPtr)(uint8_t* flag); // the next box keeps it at 1 while it shows
    void (*abortMessage)();
};
inline constexpr HintMessageServices DefaultHintMessageServices = {GetStageHint, ShowHintEntry,
                                                                   SetMessageBusyFlagPtr, AbortMessage};

// Exported for tests.
extern HintMessageServices HintMessageHooks;

// Orb modes. The message task flies off in mode 2 and shrinks in mode 3.
enum HintOrbMode : int8_t {
    kHintOrbRise = 0,
    kHintOrbWait = 1,
    kHintOrbCircle = 2,
    kHintOrbFly = 3,
    kHintOrbRest = 4,
};
enum HintMessageMode : int8_t {
    kHintMessageAppear = 0,
    kHintMessageCircle = 1,
    kHintMessageFly = 2,
    kHintMessageShrink = 3,
};
constexpr uint8_t kHintOrbPlaced = 0;
constexpr uint8_t kHintOrbMessage = 1;
constexpr uint16_t kHintOrbRisePasses = 60;
constexpr uint16_t kHintOrbFlyPasses = 240;
constexpr uint16_t kHintOrbRestPasses = 300;
constexpr uint16_t kHintMessageAppearPasses = 24;

enum GuideOrbMode : int8_t { kGuideOrbWait = 0, kGuideOrbCircle = 1, kGuideOrbLead = 2 };
constexpr uint16_t kGuideOrbCirclePasses = 102;
constexpr uint16_t kGuideOrbLeadPasses = 180;
// "This way!" in the five text languages, one page of 60 passes each.
// Exported for tests.
extern const HintRecord GuideOrbHintRecord[5];

enum HintBoxMode : int8_t {
    kHintBoxIdle = 0,
    kHintBoxApproach = 1,
    kHintBoxTalk = 2,
    kHintBoxWaitMessage = 3,
    kHintBoxTurnBack = 4,
};
// The box's work, hung on its TaskWork.
struct HintBoxWork {
    int32_t turnSpeed;
    int32_t hoverAngle;
    int32_t homeYaw;
    int32_t wantedYaw;
    float baseHeight;
    float groundHeight;
    float shadowOffset;
    float talkRange;
    Model* modelCopy;
    HintRecord hint;
};
constexpr uint32_t kHintBoxScreenMaterial = 10;
// The box (at least kHintBoxScreenMaterial + 1 materials), its screen and
// its shadow; bound at start-up (null: nothing drawn).
extern Model* HintBoxModel;
extern Model* HintBoxScreenModel;
extern Model* HintBoxShadowModel;
constexpr int32_t kHintBoxEventFlag = 483; // lets the box work during an event

// The message task while it exists.
// Exported for tests.
extern Task* CurrentHintMessageTask;

Task* ShowHintMessages(const HintPage* pages, int32_t voice);
void CloseHintMessage();

void HintOrbMain(Task* task);
void HintOrbExec(Task* task);
void HintMessageTaskExec(Task* task);
void GuideOrbMain(Task* task);
void GuideOrbExec(Task* task);
void InitHintBox(Task* task);
void HintBoxExec(Task* task);
void HintBoxDisplay(Task* task);
void HintBoxCamera(Task* box);
void HintBoxFacePlayer(Task* box);
HintBoxWork* GetHintBoxWork(Task* box);
// A box's own copy of HintBoxModel (its screen material dark), which a box
// recolours as it lights up; freed with FreeModelCopy. Null when it cannot
// be had.
Model* CopyHintBoxModel();
void FreeModelCopy(HintBoxWork* w);
// The screen colour of the box (ARGB), opaque black without a model copy.
uint32_t GetHintBoxScreenColour(Task* box);
