/*
 * Keeps a seven-digit counter whose value changes at once while the digits on the screen catch up
 * in rolls. Setting a value stores the target and writes the bank; the task then moves the shown
 * value towards the target, one roll after another, and draws the digits after each step. All
 * functions share one global counter. Creating it resets everything, and the task's first run
 * loads the starting value from the bank.
 */
#include "garden/ui/ring_counter.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/draw/drawing.h"
#include "core/frame.h"
#include "core/task.h"
#include "frontend/hud/counters.h"
#include "garden/core/stages.h"
#include "garden/ui/draw_2d.h"
#include "host/trace.h"

RingCounter GardenRingCounter;

namespace {

// The ring bank is the game's score counter.
uint32_t GetRingBank() { return GetScore(); }
// Capped at what seven digits can show.
void SetRingBank(uint32_t value) { SetScore(std::min(value, kRingCounterMax)); }

// Digits are stored units first, with blanks above the leading one: 305 becomes 5, 0, 3 and four
// blanks. Place 0 is never blank, so zero shows as a single 0.
void MakeDigits(uint32_t value, int8_t (&digits)[kRingCounterDigits]) {
    for (int32_t i = 0; i < kRingCounterDigits; ++i) {
        digits[i] = i == 0 || value > 0 ? static_cast<int8_t>(value % 10) : kBlankDigit;
        value /= 10;
    }
}

// Index of the leading digit: 7 gives 0, 45 gives 1, 450 gives 2. It stops at the last place the
// counter has.
int32_t HighestPlace(uint32_t d) {
    int32_t p = 0;
    while (d >= 10 && p < kRingCounterDigits - 1) {
        d /= 10;
        ++p;
    }
    return p;
}

// "ring counter rolled to N" once a roll reaches what the bank holds.
void TraceArrival(const RingCounter& c) {
    if (c.shown == c.target) host::trace::event("garden", "ring counter rolled to " + std::to_string(c.shown));
}

// Adds one to place p and to each place below it, without carrying between them: 25 at place 1
// becomes 36, and 29 becomes 30. A 9 at place p moves the start up to the next place that can take
// the carry, so 95 becomes 106.
void RollUp(RingCounter& c, int32_t p) {
    int8_t* n = c.newDigits;
    while (p < kRingCounterDigits - 1 && n[p] == 9) ++p;
    for (int32_t i = p; i >= 0; --i) n[i] = n[i] == kBlankDigit ? 1 : n[i] == 9 ? 0 : static_cast<int8_t>(n[i] + 1);
    c.shown = AL_RingDigitsValue(c.newDigits);
    c.phase = 1;
    c.step = 1;
    TraceArrival(c);
}

void RollDown(RingCounter& c, int32_t p) {
    int8_t* o = c.oldDigits;
    while (p < kRingCounterDigits - 1 && o[p] == 0) ++p;
    // A blank counts as 0 and so turns into 1, which is how the number gains a digit.
    for (int32_t i = p; i >= 0; --i) {
        // Each place loses one and a 0 wraps to 9; the places skipped above are the zeros that
        // must borrow.
        o[i] = o[i] <= 0 ? 9 : static_cast<int8_t>(o[i] - 1);
        const bool higherBlank = i + 1 >= kRingCounterDigits || o[i + 1] == kBlankDigit;
        // Going from the top down lets blanks spread: 112 less one in three places is 001, where
        // both zeros turn blank in turn. The units place keeps its 0.
        if (o[i] == 0 && i > 0 && higherBlank) o[i] = kBlankDigit;
    }
    c.shown = AL_RingDigitsValue(c.oldDigits);
    c.phase = 2;
    c.step = -1;
    TraceArrival(c);
}

} // namespace

uint32_t AL_RingDigitsValue(const int8_t (&digits)[kRingCounterDigits]) {
    uint32_t value = 0;
    for (int32_t i = kRingCounterDigits - 1; i >= 0; --i) value = value * 10 + (digits[i] > 0 ? digits[i] : 0);
    return value;
}

void AL_RingCounterCreate(float x, float y, uint32_t placement) {
    // This drops the old task pointer without freeing the task, so an earlier counter must be
    // destroyed first. State 0 makes the first run read the bank.
    GardenRingCounter = RingCounter{};
    GardenRingCounter.task = CreateTask(0, 3, AL_RingCounterExec);
    AL_RingCounterPlace(x, y, placement);
}

void AL_RingCounterPlace(float x, float y, uint32_t placement) {
    // The counter is 188 wide and 40 high: bit 1 centres it on x, bit 2 puts its right edge at x,
    // and bit 8 puts its bottom edge at y.
    if (placement & 1) x -= 94.0f;
    if (placement & 2) x -= 188.0f;
    if (placement & 4) y -= 94.0f;
    if (placement & 8) y -= 40.0f;
    GardenRingCounter.x = x;
    GardenRingCounter.y = y;
}

void AL_RingCounterSet(int64_t value) {
    // The wide signed parameter lets sums below zero or past the maximum arrive intact and be
    // clamped here.
    const auto v = static_cast<uint32_t>(std::clamp<int64_t>(value, 0, kRingCounterMax));
    GardenRingCounter.target = v;
    MakeDigits(v, GardenRingCounter.targetDigits);
    // The bank gets the final value at once; the rolling is for show and nobody has to wait for
    // it.
    SetRingBank(v);
}

// Adds to the target, not to the shown value, so amounts added during a roll are not lost. The
// first run has to come before it, since that loads the target from the bank. The 64-bit sum lets
// a negative amount work with the unsigned target.
void AL_RingCounterAdd(int32_t amount) { AL_RingCounterSet(int64_t{GardenRingCounter.target} + amount); }

void AL_RingCounterDestroy() {
    if (GardenRingCounter.task != nullptr) FreeTask(GardenRingCounter.task);
    // Cleared so that a second call does not free the task again.
    GardenRingCounter.task = nullptr;
}

namespace {

void StepCounter(Task* task) {
    RingCounter& c = GardenRingCounter;
    if (c.state == 0) {
        task->display = AL_RingCounterDisp;
        // Shown and target start equal, so the counter appears with its value in place instead of
        // rolling up from zero. Later runs do not read the bank again.
        c.target = c.shown = std::min(GetRingBank(), kRingCounterMax);
        c.phase = 0;
        c.state = 1;
        MakeDigits(c.target, c.targetDigits);
    }
    // Phases 0 and 3 are the resting ends of a roll. Between them each run moves one phase, and a
    // new target has to wait until the roll is over.
    if (c.phase != 0 && c.phase != 3) {
        c.phase = static_cast<int8_t>(c.phase + c.step);
        return;
    }
    if (c.shown == c.target) {
        // With both rows alike the display draws whole, still digits.
        std::memcpy(c.oldDigits, c.targetDigits, kRingCounterDigits);
        std::memcpy(c.newDigits, c.targetDigits, kRingCounterDigits);
        return;
    }
    MakeDigits(c.shown, c.oldDigits);
    std::memcpy(c.newDigits, c.oldDigits, kRingCounterDigits);
    const bool up = c.target > c.shown;
    // Nine tenths of the distance picks a place whose roll cannot overshoot. A roll at place 1
    // moves by up to 11: a distance of 12 gives 10 and so place 1, while 11 gives 9 and stays at
    // place 0. The largest distance times 9 still fits 32 bits.
    const uint32_t d = (up ? c.target - c.shown : c.shown - c.target) * 9 / 10;
    const int32_t p = HighestPlace(d);
    if (up) {
        RollUp(c, p);
    } else {
        RollDown(c, p);
    }
}

} // namespace

// The counter draws itself on the frame's last pass, wherever it shows (the
// market's menus, the machine's rings): no other pass draws it in play.
void AL_RingCounterExec(Task* task) {
    StepCounter(task);
    if (task->display != nullptr) task->display(task);
}

namespace {

constexpr float kCellSize = 22.0f;
constexpr float kDigitWidth = 16.0f;

// Part of digit d's name-font cell: `height` units from `from` down the
// cell, drawn from `top` on the screen.
void DrawDigitPart(int8_t d, float left, float top, float from, float height) {
    // Blank places are -1 and draw nothing, and a part of no height is skipped.
    if (d < 0 || height <= 0.0f) return;
    // Digits 0 to 7 sit in columns 15 to 22 of the first row, 8 and 9 in columns 0 and 1 of the
    // second.
    const float column = d <= 7 ? static_cast<float>(d + 15) : static_cast<float>(d - 8);
    const float row = d <= 7 ? 0.0f : 1.0f;
    // The inset of 1.5 on each side keeps the neighbouring cells out: digit 3 lies in column 18
    // and takes 397.5 to 416.5.
    const float u0 = column * kCellSize + 1.5f, u1 = column * kCellSize + kCellSize - 1.5f;
    // Maps 22 screen units onto 21 texels, half a texel in from the top and bottom of the cell.
    const float v0 = row * kCellSize + 0.5f + from * (kCellSize - 1.0f) / kCellSize;
    const float v1 = v0 + height * (kCellSize - 1.0f) / kCellSize;
    const GardenSpriteRect r{static_cast<int16_t>(left),
                             static_cast<int16_t>(left + kDigitWidth),
                             static_cast<int16_t>(top),
                             static_cast<int16_t>(top + height),
                             static_cast<int16_t>(u0 * 8.0f),
                             static_cast<int16_t>(u1 * 8.0f),
                             static_cast<int16_t>(v0 * 16.0f),
                             static_cast<int16_t>(v1 * 16.0f)};
    AL_DrawSpriteRect(&r, 0xFFFFFFFF);
}

} // namespace

void AL_RingCounterDisp(Task*) {
    const RingCounter& c = GardenRingCounter;
    TexList* list = AL_GardenTexList("AL_TEX_COMMON");
    if (LogicPassesLeft != 0 || list == nullptr || IsTexlistNotLoaded(list)) return;
    const auto x = static_cast<int16_t>(c.x), y = static_cast<int16_t>(c.y);
    // Three plates side by side, 32 + 140 + 16 = 188 units wide; the middle one stretches a narrow
    // strip of the texture.
    const GardenSpriteRect plates[3] = {
        {x, static_cast<int16_t>(x + 32), y, static_cast<int16_t>(y + 40), 2320, 3312, 1808, 3056},
        {static_cast<int16_t>(x + 32), static_cast<int16_t>(x + 172), y, static_cast<int16_t>(y + 40), 3344, 3568,
         1808, 3056},
        {static_cast<int16_t>(x + 172), static_cast<int16_t>(x + 188), y, static_cast<int16_t>(y + 40), 3600, 4080,
         1808, 3056}};
    SetTexlist(list);
    SelectTexture(0);
    AL_Begin2DSprites();
    AL_DrawSpriteRects(plates, 3, 0xFFFFFFFF);
    SelectTexture(1);
    // Centres the 22-unit digits in the 40-unit plate.
    const float top = c.y + 9.0f;
    // Rolling up the new digit comes down from above; rolling down it comes
    // up from below.
    const float split = static_cast<float>(c.phase) * kCellSize / 3.0f;
    for (int32_t i = 0; i < kRingCounterDigits; ++i) {
        // Place 0 is the units digit at the right; each higher place lies 20 further left, the
        // seventh at x + 52.
        const float left = c.x + 172.0f - 20.0f * static_cast<float>(i);
        const int8_t was = c.oldDigits[i], now = c.newDigits[i];
        if (was == now) {
            DrawDigitPart(now, left, top, 0.0f, kCellSize);
            continue;
        }
        const int8_t upper = c.step > 0 ? now : was, lower = c.step > 0 ? was : now;
        // The two parts together fill one 22-unit cell. At phase 1 the bottom 7.33 units of the
        // upper digit stand above the top 14.67 of the lower one.
        DrawDigitPart(upper, left, top, kCellSize - split, split);
        DrawDigitPart(lower, left, top + split, 0.0f, kCellSize - split);
    }
    AL_End2DSprites();
}
