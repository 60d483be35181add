/*
 * Turns environment variables into typed settings for the rest of the host. Where a setting has a
 * test override, that wins; otherwise a function-local static keeps what the first call to get
 * that far read, so later changes to the environment go unseen. fixedClock and frameTiming are
 * kept the same way but have no override. shotFolder and inputScript keep nothing and read their
 * variables on each call.
 */
#include "host/env.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace host::env {

namespace {

std::optional<bool> headlessOverride;
std::optional<uint64_t> frameLimitOverride;
std::optional<bool> recordingOverride;
std::optional<std::vector<uint64_t>> shotFramesOverride;
std::optional<int64_t> shotLeadOverride;

// Reads leading digits and stops at the first other character: "12abc" is 12, while "abc" and null
// are 0.
uint64_t parseFrames(const char* text) {
    if (text == nullptr) return 0;
    uint64_t value = 0;
    for (const char* p = text; *p >= '0' && *p <= '9'; ++p) {
        // Tested before multiplying, so that value * 10 + 9 still fits; larger numbers saturate
        // instead of wrapping.
        if (value > (UINT64_MAX - 9) / 10) return UINT64_MAX;
        value = value * 10 + static_cast<uint64_t>(*p - '0');
    }
    return value;
}

} // namespace

bool headless() {
    if (headlessOverride) return *headlessOverride;
    static const bool fromEnvironment = [] {
        const char* text = std::getenv("ZX_HEADLESS");
        return text != nullptr && *text != '\0' && std::string(text) != "0";
    }();
    return fromEnvironment;
}

bool fixedClock() {
    static const bool fromEnvironment = [] {
        const char* text = std::getenv("ZX_CLOCK");
        return text != nullptr && std::string(text) == "fixed";
    }();
    return fromEnvironment;
}

bool frameTiming() {
    static const bool fromEnvironment = [] {
        const char* text = std::getenv("ZX_TIMING");
        return text != nullptr && *text != '\0' && std::string(text) != "0";
    }();
    return fromEnvironment;
}

std::vector<uint64_t> parseFrameList(const char* text) {
    std::vector<uint64_t> frames;
    if (text == nullptr) return frames;
    std::string item;
    for (const char* p = text;; ++p) {
        if (*p == ',' || *p == '\0') {
            // At most 18 digits pass, so std::stoull cannot overflow and throw. "30, 5,x,5" yields
            // 5, 5, 30: spaces are dropped, x is skipped and duplicates stay.
            if (!item.empty() && item.find_first_not_of("0123456789") == std::string::npos && item.size() < 19) {
                frames.push_back(std::stoull(item));
            }
            item.clear();
            if (*p == '\0') break;
        } else if (*p != ' ') {
            item += *p;
        }
    }
    std::sort(frames.begin(), frames.end());
    return frames;
}

// With an override in place the reference points into it, so do not keep it across
// setShotFramesForTest.
const std::vector<uint64_t>& shotFrames() {
    if (shotFramesOverride) return *shotFramesOverride;
    static const std::vector<uint64_t> fromEnvironment = parseFrameList(std::getenv("ZX_SHOT"));
    return fromEnvironment;
}

std::string shotFolder() {
    const char* text = std::getenv("ZX_SHOT_DIR");
    return text != nullptr && *text != '\0' ? text : ".";
}

int64_t shotLead() {
    if (shotLeadOverride) return *shotLeadOverride;
    static const int64_t fromEnvironment = [] {
        const char* text = std::getenv("ZX_SHOT_LEAD");
        // A digit must come first, since parseFrames would turn a bad value into 0, which is a
        // lead of its own and not the same as unset.
        if (text == nullptr || *text < '0' || *text > '9') return int64_t(-1);
        const uint64_t lead = parseFrames(text);
        return lead > uint64_t(INT64_MAX) ? INT64_MAX : int64_t(lead);
    }();
    return fromEnvironment;
}

std::string inputScript() {
    const char* text = std::getenv("ZX_INPUT");
    return text != nullptr ? text : "";
}

uint64_t frameLimit() {
    if (frameLimitOverride) return *frameLimitOverride;
    static const uint64_t fromEnvironment = parseFrames(std::getenv("ZX_FRAMES"));
    return fromEnvironment;
}

bool recordingGraphics() {
    if (recordingOverride) return *recordingOverride;
    static const bool fromEnvironment = [] {
        const char* text = std::getenv("ZX_GFX");
        return text != nullptr && std::string(text) == "recording";
    }();
    return fromEnvironment;
}

// A plain bool cannot clear the override: once set, it holds until the next call.
void setHeadlessForTest(bool on) { headlessOverride = on; }
void setRecordingGraphicsForTest(bool on) { recordingOverride = on; }
void setFrameLimitForTest(uint64_t frames) { frameLimitOverride = frames; }
void setShotFramesForTest(std::optional<std::vector<uint64_t>> frames) { shotFramesOverride = std::move(frames); }
void setShotLeadForTest(std::optional<int64_t> lead) { shotLeadOverride = lead; }

} // namespace host::env
