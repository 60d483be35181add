#include "fields/message_files.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/flow/story/story_state.h"
#include "core/level_state.h"
#include "core/load/files.h"
#include "core/message/fonts.h"
#include "fields/field_control.h"

const FieldMessageFormat OrlumbraMessageFormat = {kOrlumbraWalkerEntries, kOrlumbraMessageBase, false};
const FieldMessageFormat VellgroveMessageFormat = {kVellgroveWalkerEntries, kVellgroveMessageBase, false};
const FieldMessageFormat PastMessageFormat = {kPastWalkerEntries, kPastMessageBase, true};

const char* FieldMessageFileName;

namespace {

// The parsed file: the bytes it came in (its texts stay there), its code
// strings copied into aligned codes, and its page lists as runs of text
// pointers. One file at a time, kept until the field ends or loads anew.
struct ParsedMessages {
    std::vector<char> bytes;
    std::vector<uint16_t> codes;
    std::vector<size_t> pageOffsets; // a text's offset + 1; 0 ends a run
    std::vector<const char*> pages;
    std::vector<HintTableEntry> entries;
    HintTable table{};
};
ParsedMessages Parsed;

constexpr uint16_t kEndScript = HintCode::EndScript;
constexpr uint16_t kNextAlternative = HintCode::EndAlternative;
constexpr size_t kEntryBytes = 8;

uint32_t Word(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 | static_cast<uint32_t>(b[at + 2]) << 16 |
           static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t Half(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

// An address of the file as an offset into it, or false when it points
// outside the file (need: bytes that must follow it).
bool OffsetOf(uint32_t address, uint32_t base, size_t size, size_t need, size_t& offset) {
    const uint32_t o = address - base; // modulo 2^32, as the addresses were built
    if (static_cast<uint64_t>(o) + need > size) return false;
    offset = o;
    return true;
}

// An entry's script as indices into Parsed.codes: the codes up to the end
// code; false when the string runs off the file.
bool CopyScript(std::span<const uint8_t> b, size_t at, size_t& first, int& alternatives) {
    first = Parsed.codes.size();
    alternatives = 1;
    for (size_t p = at;; p += 2) {
        if (p + 2 > b.size()) return false;
        const uint16_t code = Half(b, p);
        Parsed.codes.push_back(code);
        if (code == kEndScript) return true;
        if (code == kNextAlternative) ++alternatives;
    }
}

// An entry's page list: one run of text offsets per alternative, each ended
// by a 0 word. Texts are kept as offsets (+1; 0 ends a run) until the
// vectors stop growing.
bool CopyPages(std::span<const uint8_t> b, size_t at, uint32_t base, int alternatives, size_t& first) {
    first = Parsed.pageOffsets.size();
    for (size_t p = at; alternatives > 0; p += 4) {
        if (p + 4 > b.size()) return false;
        const uint32_t word = Word(b, p);
        if (word == 0) {
            Parsed.pageOffsets.push_back(0);
            --alternatives;
            continue;
        }
        size_t text = 0;
        if (!OffsetOf(word, base, b.size(), 1, text)) return false;
        if (std::memchr(b.data() + text, 0, b.size() - text) == nullptr) return false; // unended text
        Parsed.pageOffsets.push_back(text + 1);
    }
    return true;
}

} // namespace

void FreeFieldMessages() { Parsed = ParsedMessages{}; }

const HintTable* ParseFieldMessages(std::span<const uint8_t> b, const FieldMessageFormat& format) {
    FreeFieldMessages();
    if (b.size() < 8 || b.size() > kFieldMessageBufferSize) return nullptr;
    const int32_t count = static_cast<int32_t>(Word(b, 0) + format.walkerEntries);
    const int32_t entries = count > 0 ? count : 0;
    size_t table = 0;
    if (!OffsetOf(Word(b, 4), format.buildBase, b.size(), static_cast<size_t>(entries) * kEntryBytes, table)) {
        return nullptr;
    }
    struct Indices {
        bool script, pages;
        size_t firstCode, firstPage;
    };
    std::vector<Indices> found(static_cast<size_t>(entries));
    for (int32_t e = 0; e < entries; ++e) {
        const uint32_t scriptAddress = Word(b, table + e * kEntryBytes);
        const uint32_t pagesAddress = Word(b, table + e * kEntryBytes + 4);
        Indices& in = found[static_cast<size_t>(e)];
        int alternatives = 1;
        size_t at = 0;
        in.script = !(format.emptyEntries && scriptAddress == 0);
        if (in.script && (!OffsetOf(scriptAddress, format.buildBase, b.size(), 2, at) ||
                          !CopyScript(b, at, in.firstCode, alternatives))) {
            FreeFieldMessages();
            return nullptr;
        }
        in.pages = !(format.emptyEntries && pagesAddress == 0);
        if (in.pages && (!OffsetOf(pagesAddress, format.buildBase, b.size(), 4, at) ||
                         !CopyPages(b, at, format.buildBase, alternatives, in.firstPage))) {
            FreeFieldMessages();
            return nullptr;
        }
    }
    // Every address checked: keep the bytes and turn offsets into pointers.
    Parsed.bytes.assign(b.begin(), b.end());
    Parsed.pages.reserve(Parsed.pageOffsets.size());
    for (size_t text : Parsed.pageOffsets) Parsed.pages.push_back(text != 0 ? Parsed.bytes.data() + (text - 1) : nullptr);
    Parsed.entries.resize(found.size());
    for (size_t e = 0; e < found.size(); ++e) {
        Parsed.entries[e] = {found[e].script ? Parsed.codes.data() + found[e].firstCode : nullptr,
                             found[e].pages ? Parsed.pages.data() + found[e].firstPage : nullptr};
    }
    Parsed.table = {Parsed.entries.data(), entries};
    return &Parsed.table;
}

// ---- names ----

namespace {

constexpr char kLanguageLetters[kTextLanguageCount] = {'j', 'e', 'f', 's', 'g'};
// By character number; 0: no file for the slot.
constexpr char kSlotLetters[8] = {'z', 'l', 'f', 'd', 0, 'r', 'q', 'g'};
constexpr char kPastSlotLetters[8] = {'z', 0, 'f', 'd', 0, 'r', 'q', 'g'};
constexpr uint32_t kFinalStorySlot = 1;

const char* MessageName(const char* prefix, const char* letters, uint32_t slot, uint32_t language) {
    static char name[32];
    if (slot >= 8 || language >= kTextLanguageCount || letters[slot] == 0) return nullptr;
    std::snprintf(name, sizeof name, "%s_mes_%c_%c.bin", prefix, letters[slot], kLanguageLetters[language]);
    return name;
}

} // namespace

const char* OrlumbraMessageFileName(uint32_t character, uint32_t language) {
    return MessageName("ol", kSlotLetters, character, language);
}
const char* VellgroveMessageFileName(uint32_t character, uint32_t language) {
    return MessageName("vg", kSlotLetters, character, language);
}
const char* PastMessageFileName(uint32_t character, uint32_t language) {
    return MessageName("past", kPastSlotLetters, character, language);
}

// ---- loading ----

namespace {

// A file that is missing, too large or malformed leaves the pedestrians
// silent; the field's people still talk from the default table.
void LoadFieldMessages(const char* name, const FieldMessageFormat& format, const HintTable* defaults) {
    FieldMessageFileName = name;
    const HintTable* parsed = nullptr;
    FreeFieldMessages();
    if (name != nullptr && FieldMessageBuffer != nullptr) {
        const uint32_t size = GetSystemFileSize(name);
        if (size != 0 && size <= kFieldMessageBufferSize && LoadFile(name, FieldMessageBuffer, kFieldMessageBufferSize) == 0) {
            parsed = ParseFieldMessages({static_cast<const uint8_t*>(FieldMessageBuffer), size}, format);
        }
    }
    SetHintTableB(parsed);
    SetStageHintTable(defaults);
    CreateFieldAreaTask();
}

uint32_t MessageSlot(bool finalStoryAsSlot1) {
    return finalStoryAsSlot1 && FinalStorySwitch != 0 ? kFinalStorySlot : CurrentCharacter;
}

} // namespace

void LoadOrlumbraMessages() {
    LoadFieldMessages(OrlumbraMessageFileName(MessageSlot(true), TextLanguage), OrlumbraMessageFormat,
                      FieldDefaultHintTable(static_cast<int>(Field::Orlumbra), TextLanguage));
}
void LoadVellgroveMessages() {
    LoadFieldMessages(VellgroveMessageFileName(MessageSlot(true), TextLanguage), VellgroveMessageFormat,
                      FieldDefaultHintTable(static_cast<int>(Field::Vellgrove), TextLanguage));
}
void LoadPastMessages() {
    LoadFieldMessages(PastMessageFileName(MessageSlot(false), TextLanguage), PastMessageFormat,
                      FieldDefaultHintTable(static_cast<int>(Field::Past), TextLanguage));
}

// ---- default tables ----

namespace {

// Stand-in texts: the talking people's lines come with the fields' people.
// Each field answers every hint number it is asked for with one plain line,
// the same in every language, so a person placed before the real texts exist
// still shows a box.
constexpr HintPage kVellgrovePages[] = {{"Welcome to Vellgrove.", 0}, {nullptr, 0}};
constexpr HintPage kSkarnholdPages[] = {{"The castle keeps its secrets.", 0}, {nullptr, 0}};
constexpr HintPage kOrlumbraPages[] = {{"The jungle is wide; mind the paths.", 0}, {nullptr, 0}};
constexpr HintPage kPastPages[] = {{"The fire burns on the altar.", 0}, {nullptr, 0}};
constexpr uint16_t kPlainScript[] = {kEndScript};
constexpr int kStandInEntries = 64;

template <const HintPage* Pages>
struct StandInTable {
    HintTableEntry entries[kStandInEntries];
    HintTable table;
    StandInTable() : entries{}, table{entries, kStandInEntries} {
        for (HintTableEntry& e : entries) e = {kPlainScript, Pages};
    }
};
const StandInTable<kVellgrovePages> kVellgroveHints;
const StandInTable<kSkarnholdPages> kSkarnholdHints;
const StandInTable<kOrlumbraPages> kOrlumbraHints;
const StandInTable<kPastPages> kPastHints;

} // namespace

const HintTable* FieldDefaultHintTable(int field, uint32_t) {
    switch (static_cast<Field>(field)) {
    case Field::Vellgrove: return &kVellgroveHints.table;
    case Field::SkarnholdOut:
    case Field::SkarnholdIn: return &kSkarnholdHints.table;
    case Field::Orlumbra: return &kOrlumbraHints.table;
    case Field::Past: return &kPastHints.table;
    default: return nullptr;
    }
}
