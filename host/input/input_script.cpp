/*
 * Turns a text script into events sorted by frame and plays them into a scripted back end. The
 * first call to inputScriptBackend or advanceInputScript loads the script, adds the pads it names
 * and applies frame 0; later advances move a cursor forward through the sorted list. Both entry
 * points share one run, and with no usable script one returns null and the other does nothing.
 */
#include "host/input/input_script.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>

#include "host/env.h"
#include "host/input/input.h"
#include "host/os/files.h"

namespace host::input {

namespace {

// Must not exceed ScriptedBackend's own limit of eight pads, because loadScript adds one for each
// index up to the highest used.
constexpr int kMaxScriptPads = 8;

// Accepts only a whole decimal word within low..high: "12x" fails since two of its three
// characters are used. out is left alone on failure.
bool parseInt(const std::string& word, int64_t low, int64_t high, int32_t& out) {
    if (word.empty() || word.size() > 12) return false;
    size_t used = 0;
    long long v = 0;
    try {
        v = std::stoll(word, &used, 10);
    } catch (...) {
        // Reached for words that do not start with a number, such as "Return"; twelve characters
        // cannot overflow a long long.
        return false;
    }
    if (used != word.size() || v < low || v > high) return false;
    out = static_cast<int32_t>(v);
    return true;
}

bool parseDownUp(const std::string& word, int32_t& out) {
    if (word == "down") out = 1;
    else if (word == "up") out = 0;
    else return false;
    return true;
}

// Numbers are tried before names, so "4" means usage 4 (the A key), not the key labelled 4.
bool parseKey(const std::string& word, int32_t& usage) {
    if (parseInt(word, 1, kUsageCount - 1, usage)) return true;
    const SDL_Scancode code = SDL_GetScancodeFromName(word.c_str());
    if (code == SDL_SCANCODE_UNKNOWN || code >= kUsageCount) return false;
    usage = static_cast<int32_t>(code);
    return true;
}

// The index must match the order of the axes array in applyScriptEvent: "rx" gives 3, which
// selects s.rx there.
bool parseAxis(const std::string& word, int32_t& axis) {
    static const char* const names[] = {"x", "y", "z", "rx", "ry", "rz"};
    for (int i = 0; i < 6; ++i) {
        if (word == names[i]) {
            axis = i;
            return true;
        }
    }
    return false;
}

// One line's words after the frame number.
bool parseEvent(const std::vector<std::string>& w, ScriptEvent& e) {
    using Kind = ScriptEvent::Kind;
    // Word counts are matched exactly, so a stray extra word rejects the line.
    if (w.size() == 3 && w[0] == "key") {
        e.kind = Kind::Key;
        return parseKey(w[1], e.code) && parseDownUp(w[2], e.value);
    }
    if (w.size() >= 4 && w[0] == "pad") {
        if (!parseInt(w[1], 0, kMaxScriptPads - 1, e.device)) return false;
        if (w[2] == "button" && w.size() == 5) {
            e.kind = Kind::PadButton;
            // applyScriptEvent indexes the 128 button bytes with this code unchecked, so the bound
            // has to hold here.
            return parseInt(w[3], 0, 127, e.code) && parseDownUp(w[4], e.value);
        }
        if (w[2] == "axis" && w.size() == 5) {
            e.kind = Kind::PadAxis;
            return parseAxis(w[3], e.code) && parseInt(w[4], 0, 65535, e.value);
        }
        if (w[2] == "hat" && w.size() == 4) {
            e.kind = Kind::PadHat;
            if (w[3] == "centre") {
                // Stored as -1, which no angle in 0..35999 can equal; the cast back to unsigned
                // restores kPovCentred.
                e.value = static_cast<int32_t>(kPovCentred);
                return true;
            }
            return parseInt(w[3], 0, 35999, e.value);
        }
        return false;
    }
    if (w.size() >= 3 && w[0] == "mouse") {
        if (w[1] == "move" && w.size() == 4) {
            e.kind = Kind::MouseMove;
            return parseInt(w[2], -100000, 100000, e.value) && parseInt(w[3], -100000, 100000, e.value2);
        }
        if (w[1] == "button" && w.size() == 4) {
            e.kind = Kind::MouseButton;
            return parseInt(w[2], 0, 7, e.code) && parseDownUp(w[3], e.value);
        }
        if (w[1] == "wheel" && w.size() == 3) {
            e.kind = Kind::MouseWheel;
            return parseInt(w[2], -1000, 1000, e.value);
        }
    }
    return false;
}

struct ScriptRun {
    ScriptedBackend backend;
    std::vector<ScriptEvent> events;
    // Index of the first event not yet applied.
    size_t next = 0;

    // Catches up on skipped frames and applies each event once. With events at 0, 5, 5 and 9,
    // frame 6 applies the first three and leaves next at 3.
    void applyUpTo(uint64_t frame) {
        while (next < events.size() && events[next].frame <= frame) applyScriptEvent(backend, events[next++]);
    }
};

ScriptRun* loadScript() {
    const std::string path = host::env::inputScript();
    if (path.empty()) return nullptr;
    const host::os::FileData file = host::os::readWholeFile(path);
    if (!file.ok) {
        std::fprintf(stderr, "input script: cannot read %s: %s\n", path.c_str(), file.error.c_str());
        return nullptr;
    }
    auto* run = new ScriptRun;
    std::string error;
    const std::string_view text(reinterpret_cast<const char*>(file.data.data()), file.data.size());
    if (!parseInputScript(text, run->events, error)) {
        std::fprintf(stderr, "input script %s: %s\n", path.c_str(), error.c_str());
        delete run;
        return nullptr;
    }
    // Highest index used plus one: a script that names only pad 2 still gets pads 0, 1 and 2.
    int pads = 0;
    for (const ScriptEvent& e : run->events) {
        if (e.kind == ScriptEvent::Kind::PadButton || e.kind == ScriptEvent::Kind::PadAxis ||
            e.kind == ScriptEvent::Kind::PadHat)
            pads = std::max(pads, e.device + 1);
    }
    for (int i = 0; i < pads; ++i) run->backend.addPad();
    // Has to follow addPad, since events for a pad that does not exist are ignored.
    run->applyUpTo(0);
    return run;
}

// The static runs loadScript once, so a failed load stays null and is not retried.
ScriptRun* scriptRun() {
    // Lives until the process ends: the input layer may read it at exit.
    static ScriptRun* run = loadScript();
    return run;
}

} // namespace

// Stops at the first bad line; out then holds the earlier events, still unsorted.
bool parseInputScript(std::string_view text, std::vector<ScriptEvent>& out, std::string& error) {
    out.clear();
    std::istringstream in {std::string(text)};
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        ScriptEvent e;
        int32_t frame = 0;
        if (w.size() < 2 || !parseInt(w[0], 0, 100'000'000, frame) ||
            !parseEvent(std::vector<std::string>(w.begin() + 1, w.end()), e)) {
            error = "line " + std::to_string(number) + ": cannot read \"" + line + "\"";
            return false;
        }
        e.frame = static_cast<uint64_t>(frame);
        out.push_back(e);
    }
    // Stable, so events of one frame keep their file order: down then up on the same frame ends
    // up.
    std::stable_sort(out.begin(), out.end(), [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    return true;
}

// Pad events set a state that stays until another event changes it, while mouse moves and wheel
// turns add to running totals.
void applyScriptEvent(ScriptedBackend& b, const ScriptEvent& e) {
    using Kind = ScriptEvent::Kind;
    switch (e.kind) {
    case Kind::Key: b.setKey(e.code, e.value != 0); break;
    case Kind::PadButton:
        if (e.device < b.joystickCount()) b.pad(e.device).state.buttons[e.code] = e.value ? 0x80 : 0;
        break;
    case Kind::PadAxis:
        if (e.device < b.joystickCount()) {
            JoystickState& s = b.pad(e.device).state;
            int32_t* axes[] = {&s.x, &s.y, &s.z, &s.rx, &s.ry, &s.rz};
            *axes[e.code] = e.value;
        }
        break;
    case Kind::PadHat:
        if (e.device < b.joystickCount()) b.pad(e.device).state.pov[0] = static_cast<uint32_t>(e.value);
        break;
    case Kind::MouseMove: b.moveMouse(e.value, e.value2); break;
    case Kind::MouseButton: b.setMouseButton(e.code, e.value != 0); break;
    case Kind::MouseWheel: b.turnWheel(e.value); break;
    }
}

// The run keeps ownership; callers must not delete the result.
ScriptedBackend* inputScriptBackend() {
    ScriptRun* run = scriptRun();
    return run != nullptr ? &run->backend : nullptr;
}

void advanceInputScript(uint64_t frame) {
    if (ScriptRun* run = scriptRun()) run->applyUpTo(frame);
}

} // namespace host::input
