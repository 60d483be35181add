/*
 * Runs the second table's standing cards, the scoring of the hand, its display on screen, and the
 * idea and idea-cap pieces. A card rises, waits for a hit, spins and shrinks away; TakeCard then
 * puts its value in the hand and draws it a new one. The fifth value makes ScoreHand pay the
 * rings, and a winning hand gets a result task that ends in StartCardBonus. The tasks meet in
 * JackorraState: cardTable and cardHand limit what DrawCardValue may return, and taken cards of
 * value 4 raise the ideaCount that IdeaDisplay reads.
 */
#include "stages/jackorra/cards.h"

#include <string>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_fog.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/level_state.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "frontend/hud/hud.h"
#include "host/trace.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"
#include "platform/sound/sound_effects.h"
#include "player/player_slots.h"
#include "stages/jackorra/bonus_timers.h"
#include "stages/jackorra/jackorra.h"
#include "stages/jackorra/table_hits.h"
#include "stages/jackorra/table_lamps.h"

CardModels JackorraCards{};

namespace {

constexpr uint8_t kKindCollision = 4;
// Rings by pay class, in the order ScoreCardHand numbers them: 0 a straight, 1 four alike, 2 three
// and a pair, 3 three alike, 4 two pairs, 5 one pair.
constexpr uint8_t kPays[6] = {100, 70, 50, 30, 20, 10};
// Taken off the card's size on each pass while it spins out, so a card of size 1 is gone after
// about fifty passes.
constexpr float kSpinOutStep = 0.02f;
constexpr uint32_t kAnyCardBonus = 0xF0000;

const CollisionEntry kCardBox = {0, kShapeBox, 0, 0, 0, {0, 0, 0}, 10.0f, 15.0f, 0.1f, 0, {0, 0, 0}};

// The card's work: its slot in the sub-mode, its value in byte B, the spin
// frames in the spare word, its placed yaw in the object word, the spin and
// its slow-down in words A and B, its raised height in scale y and its
// size while it spins out in scale z. The result task keeps its class in
// the mode and its frames in the spare half word.
uint8_t& Value(TaskWork* tw) { return tw->spareByteB; }
uint16_t& SpinFrames(TaskWork* tw) { return tw->spareWord; }
int32_t& PlacedYaw(TaskWork* tw) { return tw->objectInt; }
int32_t& Spin(TaskWork* tw) { return tw->workIntA; }
int32_t& SlowDown(TaskWork* tw) { return tw->workIntB; }
int16_t& FramesLeft(TaskWork* tw) { return tw->spareHalf; }

void TakeCard(TaskWork* tw);

// Ends a result: a winning hand's class starts its card bonus (opening the
// gate door) unless one runs; the two lowest close the door.
void StartCardBonus(int8_t payClass) {
    static void (*const timers[4])(Task*) = {BonusLampTimer3Exec, BonusLampTimer2Exec, BonusLampTimer1Exec,
                                              BonusLampTimer0Exec};
    // While one of these bits is set the door is left as it is too, even for a hand of class 4 or
    // 5.
    if ((JackorraState.flags & kAnyCardBonus) != 0) return;
    if (payClass >= 0 && payClass <= 3) {
        JackorraState.flags |= CardBonusBit(payClass);
        // The lamp frames run opposite to the timer table: class 0 takes BonusLampTimer3Exec with
        // entry 3, class 3 takes BonusLampTimer0Exec with entry 0. Reordering one means reordering
        // the other.
        CreateBonusTimer(timers[payClass], kBonusLampFrames[3 - payClass]);
        if (payClass == 1) JackorraState.dropTargetBonusCount = 0;
        if (payClass == 2) JackorraState.pathBonusCount = 0;
        if (payClass == 3) JackorraState.laneBonusCount = 1;
        JackorraState.flags &= ~JackorraFlag::GateDoorClosed;
    } else if ((JackorraState.flags & JackorraFlag::GateDoorClosed) == 0) {
        // Reached only with the door open, so a door that is already closed does not sound again.
        JackorraState.flags |= JackorraFlag::GateDoorClosed;
        PlaySound(kGateDoorSound, nullptr, 0, 0);
    }
}

// Pays the rings at once but leaves the bonus to the result task. A hand without a pay class still
// leaves its bits in cardResult and its trace line, but makes no task, sound or payout. If no task
// can be created, the rings are paid and no bonus follows.
void ScoreHand() {
    uint8_t hand[kHandSize];
    for (int i = 0; i < kHandSize; ++i) hand[i] = JackorraState.cardHand[i];
    const HandScore score = ScoreCardHand(hand);
    JackorraState.cardResult = score.result;
    std::string cards;
    for (uint8_t v : hand) cards += std::to_string(v);
    host::trace::event("stage", "jackorra hand " + cards + " pays " + std::to_string(score.rings));
    if (score.payClass < 0) return;
    if (Task* t = CreateTask(kTaskWork, 4, CardResultExec)) {
        // The class travels in mode, where CardResultExec picks it up for StartCardBonus.
        t->work->mode = score.payClass;
        FramesLeft(t->work) = kResultFrames;
    }
    PlaySound(kHandSound, nullptr, 0, 0);
    StartRingPayout(score.rings);
}

// A card that has spun out goes into the hand; the fifth completes it.
void TakeCard(TaskWork* tw) {
    // Counting stops at 255 here; IdeaDisplay cuts the count back to kIdeaCards when it draws.
    if (Value(tw) == 4 && JackorraState.ideaCount < 255) ++JackorraState.ideaCount;
    JackorraState.cardHand[JackorraState.cardHandCount % kHandSize] = Value(tw);
    if (++JackorraState.cardHandCount >= kHandSize) {
        // Only the count goes back to 0. The five values stay in cardHand, where the result task
        // still shows them and DrawCardValue still counts them until later cards overwrite them.
        JackorraState.cardHandCount = 0;
        ScoreHand();
    }
    // The draw comes after the entry into the hand, so the value just taken counts against the
    // limit.
    Value(tw) = DrawCardValue(tw->subMode);
    tw->position.y = tw->scale.y - kCardHidden;
    tw->scale.z = 1.0f;
    // Spinning has left the yaw at some other angle, and CardSpinFor measures hits against it, so
    // the placed yaw is put back.
    tw->rotation.y = PlacedYaw(tw);
    SpinFrames(tw) = 0;
    tw->mode = CardMode::Rising;
}

} // namespace

// Finds the suit first, then the groups of equal values, collecting bits in `result`; the class is
// read from the bits only at the end.
HandScore ScoreCardHand(const uint8_t (&hand)[kHandSize]) {
    uint8_t result = 0;
    uint32_t seen = 0;
    bool low = true, high = true;
    for (uint8_t v : hand) {
        low = low && v < 5;
        high = high && v >= 5;
        seen |= 1u << v;
    }
    // `seen` has one bit for each value present. Five low cards give 0x1F only when 0 to 4 each
    // occur once; 0, 1, 2, 3, 3 gives 0x0F and stays a plain low suit.
    if (low) result = seen == 0x1F ? CardResultBit::LowSuit | CardResultBit::Straight : CardResultBit::LowSuit;
    else if (high) result = seen == 0x3E0 ? CardResultBit::HighSuit | CardResultBit::Straight : CardResultBit::HighSuit;
    // A group is counted from its first card and marked, so its later cards do not count it again.
    // In 3, 3, 3, 7, 7 the first card finds two more and sets Three, the next two find none, and
    // the fourth finds one and sets Pair: class 2, 50 rings.
    bool matched[kHandSize] = {};
    for (int i = 0; i < kHandSize; ++i) {
        int count = 0;
        for (int j = i + 1; j < kHandSize; ++j) {
            if (matched[j] || hand[j] != hand[i]) continue;
            matched[i] = matched[j] = true;
            ++count;
        }
        if (count == 1) result |= (result & CardResultBit::Pair) ? CardResultBit::TwoPairs : CardResultBit::Pair;
        else if (count == 2) result |= CardResultBit::Three;
        else if (count == 3) result |= CardResultBit::Four;
    }
    int8_t payClass = -1;
    // The best hand is tested first because the bits overlap: two pairs leave Pair set beside
    // TwoPairs, and three with a pair would also pass the plain test for Three.
    if (result & CardResultBit::Straight) payClass = 0;
    else if (result & CardResultBit::Four) payClass = 1;
    else if ((result & CardResultBit::Three) && (result & CardResultBit::Pair)) payClass = 2;
    else if (result & CardResultBit::Three) payClass = 3;
    else if (result & CardResultBit::TwoPairs) payClass = 4;
    else if (result & CardResultBit::Pair) payClass = 5;
    // A hand with nothing but a suit bit keeps class -1 and pays 0.
    return {result, payClass, payClass < 0 ? uint8_t{0} : kPays[payClass]};
}

// Draws again until the value has room. Thirteen table slots and five hand places hold 18 values,
// enough to fill at most three of the nine up to five, so there is always a value left to find.
uint8_t DrawCardValue(uint8_t slot) {
    uint8_t v = 0;
    for (;;) {
        v = static_cast<uint8_t>(Random01() * kCardValues);
        int count = 0;
        for (uint8_t c : JackorraState.cardTable) count += c == v;
        for (uint8_t c : JackorraState.cardHand) count += c == v;
        if (count < 5) break;
    }
    // Until this store the slot's previous value is part of the count above.
    JackorraState.cardTable[slot % kCardSlots] = v;
    return v;
}

// Hit from one side of its face it spins one way, from the other the
// other way.
int32_t CardSpinFor(const TaskWork* card, float ballX, float ballZ) {
    // Angles run 65536 to the turn, and only the level position of the ball matters, not its
    // height.
    const int32_t toward = -AngleOfAtan2(card->position.z - ballZ, card->position.x - ballX);
    const int32_t a = (card->rotation.y - toward - 16384) & 0xFFFF;
    // Folding at the half turn gives both faces the same rule, so the sign changes at each
    // quarter. An `a` of 8192 gives d = -8192 and a spin of -2048, 24576 gives 8192 and 2048, and
    // 40960 gives -8192 again. A d of exactly 0 counts as negative.
    const int32_t d = a < 32768 ? a - 16384 : a - 49152;
    return d < 1 ? -kCardSpin : kCardSpin;
}

uint8_t CardValue(const TaskWork* card) { return card->spareByteB; }
uint8_t CardSlot(const TaskWork* card) { return card->subMode; }
int32_t CardSpinSpeed(const TaskWork* card) { return card->workIntA; }

// The placement values must be read before their fields are reused: scale.x gives the slot (15
// becomes slot 2), while scale.y and scale.z are overwritten. The height is saved before the card
// is sunk, since the saved value is where the rise stops.
void CardMain(Task* task) {
    TaskWork* tw = task->work;
    InitCollision(task, &kCardBox, 1, kKindCollision);
    tw->mode = CardMode::Rising;
    tw->subMode = static_cast<uint8_t>(static_cast<int32_t>(tw->scale.x) % kCardSlots);
    tw->scale.y = tw->position.y;
    tw->position.y -= kCardHidden;
    PlacedYaw(tw) = tw->rotation.y;
    tw->scale.z = 1.0f;
    Value(tw) = DrawCardValue(tw->subMode);
    task->exec = CardExec;
    task->display = CardDisplay;
    task->destructor = DestroyChildTasks;
}

// Steps the card's mode, then draws it and registers its shapes, so both use the position and yaw
// of this pass. Hits are looked at only while the card waits; one that rises or spins cannot be
// started again.
void CardExec(Task* task) {
    TaskWork* tw = task->work;
    const TaskWork* p = PlayerTaskWorks[0];
    switch (tw->mode) {
    case CardMode::Rising:
        // The 50 units at 0.5 a pass take 100 passes; the clamp below sets the exact height.
        tw->position.y += kCardRise;
        if (tw->position.y >= tw->scale.y) {
            tw->position.y = tw->scale.y;
            tw->mode = CardMode::Waiting;
        }
        break;
    case CardMode::Waiting:
        if (TableHitThisFrame(tw) && p != nullptr) {
            Spin(tw) = CardSpinFor(tw, p->position.x, p->position.z);
            // 2048 / 60 is 34 a pass, so in the fifty or so passes of shrinking the spin falls to
            // about 300 and does not reverse.
            SlowDown(tw) = Spin(tw) / 60;
            tw->mode = CardMode::Spinning;
        }
        break;
    case CardMode::Spinning:
        // At 2048 a pass, 120 passes make 3.75 turns before the card begins to shrink.
        if (++SpinFrames(tw) >= kCardSpinFrames) tw->mode = CardMode::SpinningOut;
        tw->rotation.y += Spin(tw);
        break;
    default:
        if (tw->scale.z >= 0.0f) {
            tw->scale.z -= kSpinOutStep;
            Spin(tw) -= SlowDown(tw);
            tw->rotation.y += Spin(tw);
        } else {
            TakeCard(tw);
        }
        break;
    }
    CardDisplay(task);
    RegisterTableShapes(tw);
}

// Draws only when no logic passes are left, so a frame with several passes shows the card once. A
// face that has not been built is skipped.
void CardDisplay(Task* task) {
    TaskWork* tw = task->work;
    const ObjectNode* face = JackorraCards.faces[Value(tw) % kCardValues];
    if (LogicPassesLeft != 0 || face == nullptr) return;
    GetJackorraTexlist(kTableTexlistId);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    // Only width and depth follow the size; the height stays, so the card narrows to an upright
    // line as it spins out.
    kvScale(nullptr, tw->scale.z, 1.0f, tw->scale.z);
    DrawModelCulledSorted(static_cast<Model*>(face->model), 1, 1.0f);
    kvPopMatrix1();
}

// The result stands for 120 frames on the second table, the scored hand
// blinking at the screen's right edge (its caption is left to the hand's
// trace line), then starts its bonus.
void CardResultExec(Task* task) {
    TaskWork* tw = task->work;
    // Leaving the table drops the result and its bonus; the rings were already paid by ScoreHand.
    if (CurrentAct != JackorraAct::TableB) {
        FreeTask(task);
        return;
    }
    // Eight frames shown, eight hidden. The full hand size is passed because cardHandCount went
    // back to 0 when the hand was completed.
    if ((FrameCount & 8) == 0) LateDrawCallback(DrawHandColumn, kHandSize, kHandDepth, 1);
    if (--FramesLeft(tw) > 0) return;
    StartCardBonus(tw->mode);
    FreeTask(task);
}

// A face per value: the low suit red, the high suit black, each value a
// shade of its own so a hand reads at a glance.
uint32_t CardFaceColour(uint8_t value) {
    // Values 2 and 7 share the shade 0x60 and become 0xFFF06060 and 0xFF606040. The highest shade
    // is 0x90, so it cannot spill into the next channel.
    const uint32_t shade = 0x30 + 0x18 * static_cast<uint32_t>(value % 5);
    return value < 5 ? 0xFF000000 | (0xF0u << 16) | (shade << 8) | shade
                     : 0xFF000000 | (shade << 16) | (shade << 8) | 0x40u;
}

void BuildCardModels() {
    for (int v = 0; v < kCardValues; ++v)
        JackorraCards.faces[v] = stand_in::BoxNode({{0, 15.0f, 0}, {10.0f, 15.0f, 0.5f}}, CardFaceColour(static_cast<uint8_t>(v)));
}

// Only the corner of the screen follows the scale; inset, step and card size are fixed. At a scale
// of 1, card 0 is centred on (592, 432) and card 1 on (592, 360), with 8 units between the cards.
HandColumnPlace HandColumnCard(int i) {
    const float x = 640.0f * ScreenScaleX - kHandColumnInset;
    const float y = 432.0f * ScreenScaleY - kHandColumnStep * static_cast<float>(i);
    return {x - kHandCardHalf.x, y - kHandCardHalf.y, x + kHandCardHalf.x, y + kHandCardHalf.y};
}

namespace {

void ScreenBox(const HandColumnPlace& at, uint32_t colour, float depth) {
    // The corners zigzag from left to right, the order a strip of two triangles needs.
    const float points[8] = {at.left, at.top, at.left, at.bottom, at.right, at.top, at.right, at.bottom};
    const uint32_t colours[4] = {colour, colour, colour, colour};
    const PolygonRecord record{points, colours, nullptr, 4};
    DrawPolygon2DOverlay(&record, 4, depth, kPrimStrip | kPrimAlpha);
}

} // namespace

// The first `count` cards of the hand from the bottom of the screen's right
// edge upward, over a half-transparent backdrop, each a face of its value's
// colour with the value on it.
void DrawHandColumn(uint32_t count) {
    const int n = static_cast<int>(count > kHandSize ? kHandSize : count);
    // Leaving before FogOff keeps it paired with FogOn, and keeps n - 1 below a valid card.
    if (n == 0) return;
    FogOff();
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    // Card 0 is the lowest, so one backdrop runs from the top of the last card to the bottom of
    // the first.
    const HandColumnPlace low = HandColumnCard(0), high = HandColumnCard(n - 1);
    ScreenBox({low.left - kHandBackdropMargin, high.top - kHandBackdropMargin, low.right + kHandBackdropMargin,
               low.bottom + kHandBackdropMargin},
              kHandBackdropColour, kHandDepth);
    for (int i = 0; i < n; ++i) {
        const uint8_t value = JackorraState.cardHand[i];
        const HandColumnPlace at = HandColumnCard(i);
        ScreenBox(at, CardFaceColour(value), kHandDepth);
        HudNumberRecord digit{HudNumberFlagA::UseScale, HudNumberFlagB::NoYOffset | HudNumberFlagB::AlignLeft, 9, value,
                              at.left + 8.0f, at.top + 16.0f, 1.4f, 0xFFFFFFFF};
        DrawHudNumberRecord(&digit);
    }
    FogOn();
}

// The hand shows at the screen's edge while it holds any card.
void CardHandMain(Task* task) {
    // The task has no state to step, so the same function serves for exec and display.
    task->exec = CardHandExec;
    task->display = CardHandExec;
    task->destructor = NullFunction;
}

void CardHandExec(Task*) {
    if (LogicPassesLeft != 0 || JackorraState.cardHandCount == 0) return;
    LateDrawCallback(DrawHandColumn, JackorraState.cardHandCount, kHandDepth, 1);
}

IdeaModels JackorraIdeas{};

// The lamps of the levels reached, in a row beside the idea (stage data
// in the full game; our own places here).
const Vec3 IdeaLampPlaces[4] = {{-12.0f, 0.0f, 20.0f}, {-4.0f, 0.0f, 20.0f}, {4.0f, 0.0f, 20.0f}, {12.0f, 0.0f, 20.0f}};

namespace {

float& Frame(TaskWork* tw) { return tw->workFloatA; }

// At 0.1 a pass the 15 frames take about 150 passes, then start again from 0.
void StepFrame(TaskWork* tw) {
    Frame(tw) += kIdeaFrameStep;
    if (Frame(tw) >= kIdeaFrames) Frame(tw) = 0.0f;
}

} // namespace

float IdeaFrame(const TaskWork* tw) { return tw->workFloatA; }

// Starting this task also resets shared state: the level goes back to 1, which draws no lamps and
// selects the first idea model and the first cap.
void IdeaMain(Task* task) {
    JackorraState.flags &= ~JackorraFlag::IdeaLampLit;
    JackorraState.ideacapLevel = 1;
    Frame(task->work) = 0.0f;
    task->exec = IdeaExec;
    task->display = IdeaDisplay;
    task->destructor = NullFunction;
}

void IdeaExec(Task* task) {
    StepFrame(task->work);
    IdeaDisplay(task);
}

void IdeaDisplay(Task* task) {
    const TaskWork* tw = task->work;
    if (LogicPassesLeft != 0) return;
    GetJackorraTexlist(kTableTexlistId);
    // Cards taken beyond the third are dropped here, during drawing, not when they are taken.
    if (JackorraState.ideaCount >= kIdeaCards) {
        JackorraState.ideaCount = kIdeaCards;
        // Level 1 picks model 0 and level 5 picks model 4; the remainder keeps other levels inside
        // the table.
        if ((JackorraState.flags & JackorraFlag::IdeaLampLit) == 0)
            DrawTablePieceAt(tw, JackorraIdeas.ideas[(JackorraState.ideacapLevel + 4) % 5], {0, 0, 0});
    }
    // Level 3 draws the lamps of levels 1 and 2. The limit of 4 matches the number of lamp places.
    for (int level = 1; level < JackorraState.ideacapLevel && level <= 4; ++level)
        DrawTablePieceAt(tw, JackorraIdeas.lamp, IdeaLampPlaces[level - 1]);
}

void IdeacapMain(Task* task) {
    Frame(task->work) = 0.0f;
    task->exec = IdeacapExec;
    task->display = IdeacapDisplay;
    task->destructor = NullFunction;
}

void IdeacapExec(Task* task) {
    StepFrame(task->work);
    IdeacapDisplay(task);
}

void IdeacapDisplay(Task* task) {
    // The level is 1-based and the caps are 0-based; at level 5 there is no cap left to show.
    const uint8_t level = JackorraState.ideacapLevel;
    if (LogicPassesLeft != 0 || level < 1 || level > 4) return;
    GetJackorraTexlist(kTableTexlistId);
    DrawTablePieceAt(task->work, JackorraIdeas.caps[level - 1], {0, 0, 0});
}

void BuildIdeaModels() {
    // Each level lowers only the red channel, from 0xFF down to 0x3F; the caps below raise theirs
    // from 0x80 to 0xE0. Neither reaches the alpha byte.
    for (int level = 0; level < 5; ++level)
        JackorraIdeas.ideas[level] = stand_in::BoxNode({{0, 8.0f, 0}, {6.0f, 8.0f, 6.0f}}, 0xFFFFF000 - 0x300000u * level);
    JackorraIdeas.lamp = stand_in::BoxNode({{0, 1.0f, 0}, {3.0f, 1.0f, 3.0f}}, 0xFFFFE0A0);
    for (int level = 0; level < 4; ++level)
        JackorraIdeas.caps[level] = stand_in::BoxNode({{0, 3.0f, 0}, {8.0f, 3.0f, 8.0f}}, 0xFF8040C0 + 0x200000u * level);
}
