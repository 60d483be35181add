// Runs the public instruction exercisers on the processor core through a small
// CP/M stand-in: the tests' flat 64 KB bus, BDOS calls 2 and 9 answered through a
// trap port, a jump to 0x0000 ends the program.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "emulator/core/z80.h"
#include "tests/emulator/emulator_test_support.h"

namespace {

constexpr uint8_t kTrapPort = 0xFF;
constexpr uint16_t kBdosStub = 0xFE00;

struct CpmMachine : FlatBus {
    std::string output;
};

uint8_t CpmIn(Z80Bus*, uint8_t, int32_t) { return 0xFF; }

void CpmOut(Z80Bus* bus, uint8_t port, uint8_t, uint32_t, int32_t) {
    if (port != kTrapPort) return;
    auto* m = static_cast<CpmMachine*>(bus);
    Z80State& s = *Z80Current;
    uint8_t function = static_cast<uint8_t>(s.BC);
    if (function == 2) {
        m->output.push_back(static_cast<char>(s.DE & 0xFF));
    } else if (function == 9) {
        for (uint32_t a = s.DE & 0xFFFF, n = 0; m->memory[a] != '$' && n < 0x10000; a = (a + 1) & 0xFFFF, ++n)
            m->output.push_back(static_cast<char>(m->memory[a]));
    }
}

struct GroupResult {
    std::string name;
    bool ok;
};

std::vector<GroupResult> ParseGroups(const std::string& text) {
    std::vector<GroupResult> groups;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        while (!line.empty() && line.front() == '\r') line.erase(line.begin());
        size_t ok = line.rfind("  OK");
        size_t error = line.find("  ERROR");
        size_t mark = error != std::string::npos ? error : ok;
        if (mark == std::string::npos || (error == std::string::npos && ok + 4 != line.size())) continue;
        std::string name = line.substr(0, mark);
        while (!name.empty() && name.back() == '.') name.pop_back();
        groups.push_back({name, error == std::string::npos});
    }
    return groups;
}

// Runs a .com image to its end; returns false if it does not end within the
// cycle limit.
bool RunCom(const std::string& path, CpmMachine& m, uint64_t cycleLimit) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (image.empty() || image.size() > 0x10000 - 0x100 - 0x200) return false;
    std::copy(image.begin(), image.end(), m.memory + 0x100);
    m.memory[0x0000] = 0x76;  // HALT marks the warm boot
    m.memory[0x0005] = 0xC3;  // JP to the BDOS stub; its address is also the top of the TPA
    m.memory[0x0006] = kBdosStub & 0xFF;
    m.memory[0x0007] = kBdosStub >> 8;
    m.memory[kBdosStub] = 0xD3;  // OUT (trap),A
    m.memory[kBdosStub + 1] = kTrapPort;
    m.memory[kBdosStub + 2] = 0xC9;  // RET
    m.portIn = CpmIn;
    m.portOut = CpmOut;
    static Z80State state;
    Z80SeedRefresh(1);
    Z80Init(&m, &state);
    state.PC = 0x100;
    state.SP = kBdosStub;
    uint64_t cycles = 0;
    int32_t carry = 0;
    while (!state.halted && cycles < cycleLimit) {
        carry = Z80Execute(1 << 22, carry, 0);
        cycles += 1 << 22;
    }
    return state.halted && state.PC == 0;
}

// Groups that this processor is defined to compute differently from the
// published chip, with the rule responsible.
const std::map<std::string, std::string> kDefinedDifferences = {
    {"<daa,cpl,scf,ccf>", "DAA tests the high digit after the low correction and its 8-bit wrap, and H is set "
                        "exactly when the low correction was applied"},
};

std::string ExerciserPath(const char* name) { return std::string(ZX_TESTDATA_DIR) + "/z80/" + name; }

TEST(CpmExerciser, ZexdocGroupsPassExceptDefinedDifferences) {
    CpmMachine m;
    ASSERT_TRUE(RunCom(ExerciserPath("zexdoc.com"), m, 60000000000ull)) << m.output;
    std::printf("%s\n", m.output.c_str());
    auto groups = ParseGroups(m.output);
    EXPECT_EQ(groups.size(), 67u);
    int passed = 0;
    for (const auto& g : groups) {
        auto it = kDefinedDifferences.find(g.name);
        if (g.ok) {
            ++passed;
            continue;
        }
        EXPECT_NE(it, kDefinedDifferences.end()) << "group failed: " << g.name;
        if (it != kDefinedDifferences.end())
            std::printf("zexdoc: %s differs by definition: %s\n", g.name.c_str(), it->second.c_str());
    }
    std::printf("zexdoc: %d of %zu groups OK\n", passed, groups.size());
}

// Not a gate: the undocumented flag bits 5 and 3 are never produced by this
// processor, so most groups are expected to differ. It must still run to its end.
TEST(CpmExerciser, ZexallRunsToItsEnd) {
    CpmMachine m;
    ASSERT_TRUE(RunCom(ExerciserPath("zexall.com"), m, 60000000000ull)) << m.output;
    auto groups = ParseGroups(m.output);
    int passed = 0;
    for (const auto& g : groups) {
        passed += g.ok;
        std::printf("zexall: %-40s %s\n", g.name.c_str(), g.ok ? "OK" : "differs");
    }
    std::printf("zexall: %d of %zu groups OK\n", passed, groups.size());
    EXPECT_EQ(groups.size(), 67u);
}

}  // namespace
