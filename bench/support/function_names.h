/*
 * Turns a code address into a readable name by searching a sorted table of function start
 * addresses. The constructor does the costly work once: it loads the executable's bytes, finds the
 * load base, collects the function symbols and sorts them. Lookups then only subtract the base and
 * search, and demangle the name they find. The table's names point into the loaded bytes, so those
 * must stay unchanged for as long as lookups are made.
 */
#pragma once
// Names of the program's own functions by address, for the benchmarks'
// per-task figures: read from the running program's ELF symbol table
// (/proc/self/exe), so functions local to a file are found too. An address
// that no function holds (or a stripped program) gets its hex value.
#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class FunctionNames {
public:
    FunctionNames() {
        std::ifstream in("/proc/self/exe", std::ios::binary);
        image_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // Symbol values are relative to the program's load address.
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&Anchor), &info) != 0) base_ = reinterpret_cast<uintptr_t>(info.dli_fbase);
        ReadSymbols();
        std::sort(functions_.begin(), functions_.end(),
                  [](const Function& a, const Function& b) { return a.start < b.start; });
    }

    // Finds the first function starting after the address and steps back one, then checks that the
    // address falls inside that function. With functions at 0x1000 (size 0x20) and 0x1040, offset
    // 0x1010 gives the first one's name, while 0x1030 lies in the gap and gives hex.
    std::string nameOf(const void* address) const {
        const uintptr_t a = reinterpret_cast<uintptr_t>(address) - base_;
        auto it = std::upper_bound(functions_.begin(), functions_.end(), a,
                                   [](uintptr_t v, const Function& f) { return v < f.start; });
        if (it != functions_.begin()) {
            --it;
            // A symbol of size 0 counts as one byte long, so its exact start address still
            // matches.
            if (a < it->start + std::max<uint64_t>(it->size, 1)) return Demangled(it->name);
        }
        char hex[32];
        std::snprintf(hex, sizeof hex, "%p", address);
        return hex;
    }

private:
    struct Function {
        uint64_t start, size;
        const char* name;
    };

    static void Anchor() {}

    template <class T>
    bool Read(uint64_t offset, T* out) const {
        // The offset is tested first so that the unsigned subtraction cannot wrap.
        if (offset > image_.size() || image_.size() - offset < sizeof(T)) return false;
        std::memcpy(out, image_.data() + offset, sizeof(T));
        return true;
    }

    // An image that fails the header checks leaves the table empty, and every lookup then falls
    // back to hex.
    void ReadSymbols() {
        Elf64_Ehdr header{};
        if (!Read(0, &header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
            header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr))
            return;
        for (uint32_t i = 0; i < header.e_shnum; ++i) {
            Elf64_Shdr section{};
            if (!Read(header.e_shoff + uint64_t(i) * sizeof(Elf64_Shdr), &section) || section.sh_type != SHT_SYMTAB)
                continue;
            Elf64_Shdr strings{};
            // A symbol table's sh_link is the index of the section holding its names.
            if (!Read(header.e_shoff + uint64_t(section.sh_link) * sizeof(Elf64_Shdr), &strings)) continue;
            if (strings.sh_offset > image_.size() || image_.size() - strings.sh_offset < strings.sh_size) continue;
            for (uint64_t s = 0; s + sizeof(Elf64_Sym) <= section.sh_size; s += sizeof(Elf64_Sym)) {
                Elf64_Sym symbol{};
                if (!Read(section.sh_offset + s, &symbol) || ELF64_ST_TYPE(symbol.st_info) != STT_FUNC) continue;
                if (symbol.st_value == 0 || symbol.st_name >= strings.sh_size) continue;
                const char* name = image_.data() + strings.sh_offset + symbol.st_name;
                // The name must end within its string table, since it is later read as a C string.
                if (std::memchr(name, '\0', strings.sh_size - symbol.st_name) == nullptr) continue;
                functions_.push_back({symbol.st_value, symbol.st_size, name});
            }
        }
    }

    static std::string Demangled(const char* name) {
        int status = 0;
        char* plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
        // Names that do not demangle, such as plain C ones, are returned as they stand.
        std::string out = status == 0 && plain != nullptr ? plain : name;
        std::free(plain);
        return out;
    }

    std::vector<char> image_;
    std::vector<Function> functions_;
    uintptr_t base_ = 0;
};
