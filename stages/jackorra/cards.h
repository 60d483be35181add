#pragma once
// The second table's card game: thirteen standing cards show values; a
// card the ball hits spins, and once it has spun out its value goes into
// the hand of five. A full hand is scored like a small poker hand: a win
// pays rings and, after its result, starts one of four card bonuses or
// closes the gate door.
#include <cstdint>

#include "platform/kv/math.h"

struct ObjectNode;
struct Task;
struct TaskWork;

struct CardModels {
    ObjectNode* faces[9]; // values 0-8
};
extern CardModels JackorraCards;

constexpr int kCardSlots = 13, kHandSize = 5, kCardValues = 9;
constexpr uint8_t kNoCard = 10;
constexpr float kCardHidden = 50.0f, kCardRise = 0.5f;
constexpr int32_t kCardSpin = 2048;
constexpr uint16_t kCardSpinFrames = 120;
constexpr int32_t kHandSound = 244, kGateDoorSound = 243;
constexpr int16_t kResultFrames = 120;

namespace CardMode {
enum : int8_t { Rising = 0, Waiting = 1, Spinning = 2, SpinningOut = 3 };
}
// The result bits of a scored hand.
namespace CardResultBit {
enum : uint8_t { LowSuit = 0x01, HighSuit = 0x02, Straight = 0x04, Pair = 0x08, TwoPairs = 0x10, Three = 0x20, Four = 0x40 };
}
struct HandScore {
    uint8_t result; // CardResultBit
    int8_t payClass; // 0-5, or -1 for nothing
    uint8_t rings;
};
HandScore ScoreCardHand(const uint8_t (&hand)[kHandSize]);

// A value that occurs fewer than five times among the table's cards and
// the hand, put on the card's slot.
uint8_t DrawCardValue(uint8_t slot);

// The turn a hit gives a card standing at `yaw`, hit by a ball at `ball`.
int32_t CardSpinFor(const TaskWork* card, float ballX, float ballZ);

uint8_t CardValue(const TaskWork* card);
uint8_t CardSlot(const TaskWork* card);
int32_t CardSpinSpeed(const TaskWork* card);

void CardMain(Task* task);
void CardExec(Task* task);
void CardDisplay(Task* task);
void CardResultExec(Task* task);

void BuildCardModels();
uint32_t CardFaceColour(uint8_t value);

// The hand at the screen's right edge ("CardDisp" while it holds cards, the
// result panel blinking the scored hand): a column of faces from the
// bottom upward, over a half-transparent backdrop.
struct HandColumnPlace {
    float left, top, right, bottom;
};
constexpr float kHandColumnInset = 48.0f, kHandColumnStep = 72.0f, kHandBackdropMargin = 6.0f;
constexpr Vec3 kHandCardHalf{22.0f, 32.0f, 0.0f};
constexpr uint32_t kHandBackdropColour = 0x80000000;
constexpr float kHandDepth = -1.2f;
// Card `i` of the column, in screen units.
HandColumnPlace HandColumnCard(int i);
void DrawHandColumn(uint32_t count);
void CardHandMain(Task* task);
void CardHandExec(Task* task);

// The idea lamps: "Idea" shows the idea model of the idea-cap level once
// three cards of value 4 were taken (until the ride that raises the level
// takes it), and a lamp for each level already reached; "Ideacap" shows
// the cap of the level while it is below 5.
struct IdeaModels {
    ObjectNode* ideas[5];
    ObjectNode* lamp;
    ObjectNode* caps[4];
};
extern IdeaModels JackorraIdeas;
constexpr uint8_t kIdeaCards = 3;
constexpr float kIdeaFrameStep = 0.1f, kIdeaFrames = 15.0f;
extern const Vec3 IdeaLampPlaces[4];

float IdeaFrame(const TaskWork* tw);
void IdeaMain(Task* task);
void IdeaExec(Task* task);
void IdeaDisplay(Task* task);
void IdeacapMain(Task* task);
void IdeacapExec(Task* task);
void IdeacapDisplay(Task* task);
void BuildIdeaModels();
