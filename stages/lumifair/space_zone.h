#pragma once
// The space tunnel that the cart tracks of Lumifair's act 0 and the cart race
// run through: light arches, lamps, search-light poles, planets, meteorites
// and blinking panels (no collision, only to be seen), and its three moving
// props: the ship, the satellite and the rocket.
#include <cstdint>

struct ObjectNode;
struct Task;
struct TexList;

// The tunnel's models; null until the stage data gives them (nothing is
// drawn then, but every member still runs).
struct SpaceZoneModels {
    TexList* texlist;      // "OBJ_SHAREOBJ"
    ObjectNode* arch1;
    ObjectNode* arch2;
    ObjectNode* subArch;   // its child is the spot light
    ObjectNode* lamp1;
    ObjectNode* lamp2;
    ObjectNode* pole;      // its child is the beam
    ObjectNode* panel;
    ObjectNode* bodies[6]; // meteorites 0-2, planets 3-5
    ObjectNode* ship;      // its child carries the lights
    const struct Action* satellite; // animated: one turn in 119 frames
    ObjectNode* rocket;    // the base, then the parts as its children
};
extern SpaceZoneModels SpaceModels;

// Texture-coordinate pairs of each model whose light scrolls.
constexpr int kArch1ScrollPairs = 56, kArch2ScrollPairs = 16, kPoleScrollPairs = 12, kShipFlamePairs = 4;

// The tunnel's members run in act 0 of Lumifair and in every act of the race.
bool SpaceZoneActive();
// Shifts the v (or u) of the first pairs of a model's first mesh.
void ScrollModelTexture(ObjectNode* node, int pairs, int16_t du, int16_t dv);

void ObjArch1(Task* task);
void ObjArch2(Task* task);
void SubArchMain(Task* task);
void ObjLight1(Task* task);
void ObjLight2(Task* task);
void ObjPole(Task* task);
void ObjPanel(Task* task);
void ObjMeteorite1(Task* task);
void ObjMeteorite2(Task* task);
void ObjMeteorite3(Task* task);
void ObjPlanet1(Task* task);
void ObjPlanet2(Task* task);
void ObjPlanet3(Task* task);
void ObjSpaceBody(Task* task);
void SpaceSceneryDisplay(Task* task);

// Work views for the tests: the sub-arch count an "O ARCH 2" asks for, the
// scroll offset, the pole's beam angle and the panel's blink value.
int ArchSubArchCount(float parameter2);
int16_t& SpaceScrollOffset(Task* task);
int32_t& PoleBeamAngle(Task* task);
float PanelBlink(int32_t phase);

void ObjShip(Task* task);
void ObjSatellite(Task* task);
// The rocket's small work: its spin and its wobble (angles).
struct RocketSpinWork {
    int32_t spin;
    int32_t wobble;
    int32_t wobbleStep;
};
void ObjRocket(Task* task);
