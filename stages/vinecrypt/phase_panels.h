#pragma once
// The room of moving wall panels: floor switches ("O TSWITCH") step a phase
// 0-3 that all the room's switches and panels share; each panel ("O
// TPANEL") has a route of four places, one per phase, and the phases in
// which it is active. A step makes every panel glide from its old place to
// its new one in 60 passes; an active panel lights up, flashes once, and
// turns the gravity of a player close in front of it toward itself, so he
// stands on the wall.
//
// Switch (TaskWork): mode 1 while stood on, workFloatB the button's height.
// Panel (TaskWork): spareWord its mask (bits 0-3 its active phases, bits 4-6
// its route, from its placed rotation x), spareByteB bit 0 active, bit 1
// glow, bit 2 pulse; subMode 1 once the activation's flash is made;
// position its home, scale its place now, rotation.y its yaw; workPtrB its
// land node. Flash (TaskWork): objectFloat its size, workFloatA its fade.
#include <cstdint>

#include "platform/kv/math.h"

struct Model;
struct ObjectNode;
struct Task;
struct TexList;

struct PanelPhaseStateRecord {
    uint32_t counter;  // passes since the last step (back to 0 after 239 while idle)
    uint8_t moving;    // 1 while the panels glide
    uint8_t phase;     // 0-3
    uint8_t lastFrame; // low byte of the logic frame count when last stepped
    uint8_t users;     // live switches and panels
};
extern PanelPhaseStateRecord PanelPhaseState;

constexpr int kPanelRoutes = 8, kPanelPhases = 4;
struct PanelRouteStep {
    int8_t side, up; // in units of kPanelRouteUnit
};
extern const PanelRouteStep PanelRouteTable[kPanelRoutes][kPanelPhases];
constexpr float kPanelRouteUnit = 50.0f;
constexpr uint32_t kPanelGlidePasses = 60, kPanelIdleWrap = 240;

constexpr float kPhaseButtonUp = 7.0f, kPhaseButtonDown = 1.0f, kPhaseButtonRise = 0.3f;
constexpr float kPhaseSwitchReach = 15.0f, kPhaseSwitchLow = 5.0f, kPhaseSwitchHigh = 15.0f;
constexpr int32_t kPhaseSwitchSound = 196;
constexpr uint32_t kPhaseLampLit = 0x2000000;

// The box in front of an active panel in which a player's gravity turns.
constexpr float kPanelFrontHalfWidth = 25.0f, kPanelFrontNear = 4.0f, kPanelFrontFar = 11.0f;
constexpr uint32_t kPanelLandFlags = 0x28000001;
constexpr uint8_t kPanelActive = 0x1, kPanelGlow = 0x2, kPanelPulse = 0x4;

// The place of a panel at its home for a route step.
Vec3 PanelPlace(const Vec3& home, int32_t yaw, float side, float up);

void StepPanelPhase(Task* task);
void PhaseSwitchMain(Task* task);
void PhaseSwitchExec(Task* task);
void DrawPhaseSwitch(Task* task);
void ReleasePhaseUser(Task* task);
void PhasePanelMain(Task* task);
void PhasePanelExec(Task* task);
void PlacePanelIdle(Task* task);
void PlacePanelMoving(Task* task);
void DrawPhasePanel(Task* task);
void ReleasePhasePanel(Task* task);
void PanelFlashExec(Task* task);
void DrawPanelFlash(Task* task);

struct PhasePanelModels {
    ObjectNode* switchObject; // its child is the button
    Model* switchLamps;       // the model whose materials 0 and 1 are the lamps
    Model* panel;             // material 1 takes texture 1 while active
    Model* glow;
    Model* pulse;
    ObjectNode* panelLand;    // the template of each panel's land node
    TexList* panelTexlist;    // the panel's six pictures
};
extern PhasePanelModels PhasePanels;
