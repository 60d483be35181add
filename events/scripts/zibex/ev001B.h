#pragma once
// Zibex charges Q-702 on the fortress's deck, but Ryn throws herself in
// front of it and begs him to spare her friend; he gives in. Blasts shake
// the fortress, Torvy warns that it is losing height, and Zibex sends the
// two away and runs off after Graxol.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "events/scripts/model_link.h"

struct EventHeader;

constexpr int32_t kEv001BRynSlot = 2, kEv001BTorvySlot = 3, kEv001BQ702Slot = 4;
// Where the clean-up leaves Zibex, played or skipped.
constexpr float kEv001BEndX = -42.46f, kEv001BEndY = 1525.69f, kEv001BEndZ = 3240.8f;
constexpr int32_t kEv001BEndFacing = 0x8D17;
// Where he stands to face Q-702, and Q-702's spot ahead of him.
constexpr float kEv001BSpotX = 37.54f, kEv001BSpotZ = 3420.8f, kEv001BQ702Z = 3520.8f;

// Zibex's hand, held out as he tells Ryn to stand aside: the link of entry
// 6 of his object table, led to the scene's own hand while he speaks.
struct Ev001BWork {
    ModelLinkPatch hand;
};
extern Ev001BWork Ev001B;
// True while his body's link is as the model data has it.
bool Ev001BHandWhole();
// The scene's own hand node.
const ObjectNode* Ev001BHand();

extern const EventMessageTable<11> Ev001BLines;
extern const EventHeader Ev001BHeader;
void Ev001BMain(int32_t mode);
// Binds the scene's packs, its hand and the link it patches.
void BindEv001B();
