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
#include "support/test_paths.h"

namespace {

constexpr uint8_t kTrapPort = 0xFF;
// The stub's address doubles as the first stack pointer and as the limit for the loaded image.
constexpr uint16_t kBdosStub = 0xFE00;

struct CpmMachine : FlatBus {
    std::string output;
};

uint8_t CpmIn(Z80Bus*, uint8_t, int32_t) { return 0xFF; }

// Runs while the calling program's registers are still live: C holds the BDOS function and DE its
// argument. Function 2 appends the character in E; function 9 appends the text at DE up to, but
// without, '$'. Other functions do nothing and return through the stub.
void CpmOut(Z80Bus* bus, uint8_t port, uint8_t, uint32_t, int32_t) {
    if (port != kTrapPort) return;
    auto* m = static_cast<CpmMachine*>(bus);
    Z80State& s = *Z80Current;
    uint8_t function = static_cast<uint8_t>(s.BC);
    if (function == 2) {
        m->output.push_back(static_cast<char>(s.DE & 0xFF));
    } else if (function == 9) {
        // n stops the loop after one full turn of memory when there is no '$', as the address
        // wraps from 0xFFFF to 0.
        for (uint32_t a = s.DE & 0xFFFF, n = 0; m->memory[a] != '$' && n < 0x10000; a = (a + 1) & 0xFFFF, ++n)
            m->output.push_back(static_cast<char>(m->memory[a]));
    }
}

struct GroupResult {
    std::string name;
    bool ok;
};

// Turns the exerciser's printed text into one result per group line. For example "neg.....  OK"
// becomes the name neg with ok true; lines with neither mark are skipped. The names must come out
// exactly as the tables below spell them, since they are looked up by equality.
std::vector<GroupResult> ParseGroups(const std::string& text) {
    std::vector<GroupResult> groups;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // A last line without a newline still counts; start then moves to the end of the text.
        start = end == std::string::npos ? text.size() : end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        while (!line.empty() && line.front() == '\r') line.erase(line.begin());
        size_t ok = line.rfind("  OK");
        size_t error = line.find("  ERROR");
        size_t mark = error != std::string::npos ? error : ok;
        // OK must end the line (its mark is 4 characters long), whereas ERROR may be followed by
        // more text and wins if both occur.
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
    // At most 0xFD00 bytes: loaded at 0x100 they end before 0xFE00, where the stub begins. An
    // empty image is refused as well.
    if (image.empty() || image.size() > 0x10000 - 0x100 - 0x200) return false;
    std::copy(image.begin(), image.end(), m.memory + 0x100);
    m.memory[0x0000] = 0x76;  // HALT marks the warm boot
    m.memory[0x0005] = 0xC3;  // JP to the BDOS stub; its address is also the top of the TPA
    m.memory[0x0006] = kBdosStub & 0xFF;
    m.memory[0x0007] = kBdosStub >> 8;
    // A program calls address 5, which jumps here, and the OUT hands over to CpmOut; RET then goes
    // back to the program's own call.
    m.memory[kBdosStub] = 0xD3;  // OUT (trap),A
    m.memory[kBdosStub + 1] = kTrapPort;
    m.memory[kBdosStub + 2] = 0xC9;  // RET
    m.portIn = CpmIn;
    m.portOut = CpmOut;
    static Z80State state;
    Z80SeedRefresh(1);
    Z80Init(&m, &state);
    // Set after Z80Init so that it cannot replace them. CP/M programs start at 0x100, and a push
    // lowers SP first, so the stack grows down from 0xFDFF without touching the stub.
    state.PC = 0x100;
    state.SP = kBdosStub;
    uint64_t cycles = 0;
    int32_t carry = 0;
    while (!state.halted && cycles < cycleLimit) {
        // The run goes in slices of 4194304 cycles, each result passed to the next call. cycles
        // counts the slices asked for, so the limit is checked only between them.
        carry = Z80Execute(1 << 22, carry, 0);
        cycles += 1 << 22;
    }
    // A HALT anywhere else is not a proper end; only the one at address 0 counts.
    return state.halted && state.PC == 0;
}

// Groups that this processor is defined to compute differently from the
// published chip, with the rule responsible.
const std::map<std::string, std::string> kDefinedDifferences = {
    {"<daa,cpl,scf,ccf>", "DAA tests the high digit after the low correction and its 8-bit wrap, and H is set "
                        "exactly when the low correction was applied"},
};

std::string ExerciserPath(const char* name) { return (test_paths::testData() / "z80" / name).string(); }

// A failed group must be listed in kDefinedDifferences. A listed group may also pass, and then
// counts as passed.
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
        // EXPECT_NE does not stop the test, so the iterator is checked again before it is read.
        if (it != kDefinedDifferences.end())
            std::printf("zexdoc: %s differs by definition: %s\n", g.name.c_str(), it->second.c_str());
    }
    std::printf("zexdoc: %d of %zu groups OK\n", passed, groups.size());
}

// zexall also checks the undocumented flag bits 5 and 3, which this processor
// never produces. These groups pass all the same: their instructions leave F
// alone, or the exerciser's operands never set those result bits.
const std::set<std::string> kZexallPassing = {
    "bit n,(<ix,iy>+1)",
    "<inc,dec> bc",
    "<inc,dec> de",
    "<inc,dec> hl",
    "<inc,dec> ix",
    "<inc,dec> iy",
    "<inc,dec> sp",
    "<inc,dec> ixh",
    "<inc,dec> ixl",
    "<inc,dec> iyh",
    "ld <bc,de>,(nnnn)",
    "ld hl,(nnnn)",
    "ld sp,(nnnn)",
    "ld <ix,iy>,(nnnn)",
    "ld (nnnn),<bc,de>",
    "ld (nnnn),hl",
    "ld (nnnn),sp",
    "ld (nnnn),<ix,iy>",
    "ld <bc,de,hl,sp>,nnnn",
    "ld <ix,iy>,nnnn",
    "ld a,<(bc),(de)>",
    "ld <b,c,d,e,h,l,(hl),a>,nn",
    "ld (<ix,iy>+1),nn",
    "ld <b,c,d,e>,(<ix,iy>+1)",
    "ld <h,l>,(<ix,iy>+1)",
    "ld a,(<ix,iy>+1)",
    "ld <ixh,ixl,iyh,iyl>,nn",
    "ld <bcdehla>,<bcdehla>",
    "ld <bcdexya>,<bcdexya>",
    "ld a,(nnnn) / ld (nnnn),a",
    "ldd<r> (1)",
    "<set,res> n,<bcdehl(hl)a>",
    "<set,res> n,(<ix,iy>+1)",
    "ld (<ix,iy>+1),<b,c,d,e>",
    "ld (<ix,iy>+1),<h,l>",
    "ld (<ix,iy>+1),a",
    "ld (<bc,de>),a",
};

// The rules that make the other groups differ from the published chip.
const char* const kNoUndocumentedBits =
    "flag bits 5 and 3 are never produced: the instruction clears them or keeps the old ones";
const char* const kBlockUndocumentedBits =
    "flag bits 5 and 3 of the block instructions (taken by the chip from A plus the byte moved or compared) "
    "are never produced";

// The texts are only printed; the test checks that the group fails, not why. Names here and in
// kZexallPassing must not overlap, as the passing list takes precedence.
const std::map<std::string, std::string> kZexallDifferences = {
    {"<adc,sbc> hl,<bc,de,hl,sp>", kNoUndocumentedBits},
    {"add hl,<bc,de,hl,sp>", kNoUndocumentedBits},
    {"add ix,<bc,de,ix,sp>", kNoUndocumentedBits},
    {"add iy,<bc,de,iy,sp>", kNoUndocumentedBits},
    {"aluop a,nn", kNoUndocumentedBits},
    {"aluop a,<b,c,d,e,h,l,(hl),a>", kNoUndocumentedBits},
    {"aluop a,<ixh,ixl,iyh,iyl>", kNoUndocumentedBits},
    {"aluop a,(<ix,iy>+1)", kNoUndocumentedBits},
    {"bit n,<b,c,d,e,h,l,(hl),a>", kNoUndocumentedBits},
    {"cpd<r>", kBlockUndocumentedBits},
    {"cpi<r>", kBlockUndocumentedBits},
    {"<daa,cpl,scf,ccf>",
     "DAA tests the high digit after the low correction and sets H exactly when that correction was applied; "
     "flag bits 5 and 3 are never produced"},
    {"<inc,dec> a", kNoUndocumentedBits},
    {"<inc,dec> b", kNoUndocumentedBits},
    {"<inc,dec> c", kNoUndocumentedBits},
    {"<inc,dec> d", kNoUndocumentedBits},
    {"<inc,dec> e", kNoUndocumentedBits},
    {"<inc,dec> h", kNoUndocumentedBits},
    {"<inc,dec> l", kNoUndocumentedBits},
    {"<inc,dec> (hl)", kNoUndocumentedBits},
    {"<inc,dec> (<ix,iy>+1)", kNoUndocumentedBits},
    {"<inc,dec> iyl", kNoUndocumentedBits},
    {"ldd<r> (2)", kBlockUndocumentedBits},
    {"ldi<r> (1)", kBlockUndocumentedBits},
    {"ldi<r> (2)", kBlockUndocumentedBits},
    {"neg", kNoUndocumentedBits},
    {"<rrd,rld>", kNoUndocumentedBits},
    {"<rlca,rrca,rla,rra>", "RLCA and RRCA keep flag bits 5 and 3, RLA and RRA clear them; none copies them from A"},
    {"shf/rot (<ix,iy>+1)", kNoUndocumentedBits},
    {"shf/rot <b,c,d,e,h,l,(hl),a>", kNoUndocumentedBits},
};

// Stricter than the zexdoc test: each group has to behave as its list says, so a listed difference
// that starts to pass fails the test until it is moved.
TEST(CpmExerciser, ZexallGroupsPassOrDifferByTheirRule) {
    // Checked before the long run: 37 passing and 30 differing names cover the 67 groups.
    ASSERT_EQ(kZexallPassing.size() + kZexallDifferences.size(), 67u);
    CpmMachine m;
    ASSERT_TRUE(RunCom(ExerciserPath("zexall.com"), m, 60000000000ull)) << m.output;
    auto groups = ParseGroups(m.output);
    EXPECT_EQ(groups.size(), 67u);
    std::set<std::string> seen;
    for (const auto& g : groups) {
        seen.insert(g.name);
        bool pinned = kZexallPassing.count(g.name) != 0;
        auto difference = kZexallDifferences.find(g.name);
        // Stops at an unlisted name, which makes reading difference->second below valid.
        ASSERT_TRUE(pinned || difference != kZexallDifferences.end()) << "group not listed: " << g.name;
        if (pinned) {
            EXPECT_TRUE(g.ok) << "group no longer passes: " << g.name;
        } else {
            EXPECT_FALSE(g.ok) << "group now passes; move it to the passing list: " << g.name;
            std::printf("zexall: %s differs by definition: %s\n", g.name.c_str(), difference->second.c_str());
        }
    }
    // With 67 results, all of them listed, 67 distinct names mean that no group was missing or
    // printed twice.
    EXPECT_EQ(seen.size(), 67u);
}

}  // namespace
