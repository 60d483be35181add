#include "garden/ui/ring_counter.h"

#include <algorithm>
#include <cstring>

#include "core/task.h"
#include "frontend/hud/counters.h"

RingCounter GardenRingCounter;

namespace {

// The ring bank is the game's score counter.
uint32_t GetRingBank() { return GetScore(); }
void SetRingBank(uint32_t value) { SetScore(std::min(value, kRingCounterMax)); }

void MakeDigits(uint32_t value, int8_t (&digits)[kRingCounterDigits]) {
    for (int32_t i = 0; i < kRingCounterDigits; ++i) {
        digits[i] = i == 0 || value > 0 ? static_cast<int8_t>(value % 10) : kBlankDigit;
        value /= 10;
    }
}

int32_t HighestPlace(uint32_t d) {
    int32_t p = 0;
    while (d >= 10 && p < kRingCounterDigits - 1) {
        d /= 10;
        ++p;
    }
    return p;
}

void RollUp(RingCounter& c, int32_t p) {
    int8_t* n = c.newDigits;
    while (p < kRingCounterDigits - 1 && n[p] == 9) ++p;
    for (int32_t i = p; i >= 0; --i) n[i] = n[i] == kBlankDigit ? 1 : n[i] == 9 ? 0 : static_cast<int8_t>(n[i] + 1);
    c.shown = AL_RingDigitsValue(c.newDigits);
    c.phase = 1;
    c.step = 1;
}

void RollDown(RingCounter& c, int32_t p) {
    int8_t* o = c.oldDigits;
    while (p < kRingCounterDigits - 1 && o[p] == 0) ++p;
    for (int32_t i = p; i >= 0; --i) {
        o[i] = o[i] <= 0 ? 9 : static_cast<int8_t>(o[i] - 1);
        const bool higherBlank = i + 1 >= kRingCounterDigits || o[i + 1] == kBlankDigit;
        if (o[i] == 0 && i > 0 && higherBlank) o[i] = kBlankDigit;
    }
    c.shown = AL_RingDigitsValue(c.oldDigits);
    c.phase = 2;
    c.step = -1;
}

} // namespace

uint32_t AL_RingDigitsValue(const int8_t (&digits)[kRingCounterDigits]) {
    uint32_t value = 0;
    for (int32_t i = kRingCounterDigits - 1; i >= 0; --i) value = value * 10 + (digits[i] > 0 ? digits[i] : 0);
    return value;
}

void AL_RingCounterCreate(float x, float y, uint32_t placement) {
    GardenRingCounter = RingCounter{};
    GardenRingCounter.task = CreateTask(0, 3, AL_RingCounterExec);
    AL_RingCounterPlace(x, y, placement);
}

void AL_RingCounterPlace(float x, float y, uint32_t placement) {
    if (placement & 1) x -= 94.0f;
    if (placement & 2) x -= 188.0f;
    if (placement & 4) y -= 94.0f;
    if (placement & 8) y -= 40.0f;
    GardenRingCounter.x = x;
    GardenRingCounter.y = y;
}

void AL_RingCounterSet(int64_t value) {
    const auto v = static_cast<uint32_t>(std::clamp<int64_t>(value, 0, kRingCounterMax));
    GardenRingCounter.target = v;
    MakeDigits(v, GardenRingCounter.targetDigits);
    SetRingBank(v);
}

void AL_RingCounterAdd(int32_t amount) { AL_RingCounterSet(int64_t{GardenRingCounter.target} + amount); }

void AL_RingCounterDestroy() {
    if (GardenRingCounter.task != nullptr) FreeTask(GardenRingCounter.task);
    GardenRingCounter.task = nullptr;
}

void AL_RingCounterExec(Task* task) {
    RingCounter& c = GardenRingCounter;
    if (c.state == 0) {
        task->display = AL_RingCounterDisp;
        c.target = c.shown = std::min(GetRingBank(), kRingCounterMax);
        c.phase = 0;
        c.state = 1;
        MakeDigits(c.target, c.targetDigits);
    }
    if (c.phase != 0 && c.phase != 3) {
        c.phase = static_cast<int8_t>(c.phase + c.step);
        return;
    }
    if (c.shown == c.target) {
        std::memcpy(c.oldDigits, c.targetDigits, kRingCounterDigits);
        std::memcpy(c.newDigits, c.targetDigits, kRingCounterDigits);
        return;
    }
    MakeDigits(c.shown, c.oldDigits);
    std::memcpy(c.newDigits, c.oldDigits, kRingCounterDigits);
    const bool up = c.target > c.shown;
    const uint32_t d = (up ? c.target - c.shown : c.shown - c.target) * 9 / 10;
    const int32_t p = HighestPlace(d);
    if (up) {
        RollUp(c, p);
    } else {
        RollDown(c, p);
    }
}

void AL_RingCounterDisp(Task*) {
    // pending: AL_DrawSpriteRect()
}
