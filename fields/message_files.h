#pragma once
// The hub fields' message files: the texts of the field's pedestrians, one
// file per field, character and text language ("ol_mes_z_j.bin"), read whole
// into the field message buffer and parsed into a native hint table that
// the message boxes take as their secondary table. The loaders also install
// the field's default hint table (the talking people's texts) and create the
// field's area task.
#include <cstdint>
#include <span>

#include "events/message_boxes.h"

// Walker entries that follow the placed people's in each field's files.
constexpr uint32_t kOrlumbraWalkerEntries = 5;
constexpr uint32_t kVellgroveWalkerEntries = 36;
constexpr uint32_t kPastWalkerEntries = 20;
// Addresses in the files are relative to the address they were built at.
constexpr uint32_t kOrlumbraMessageBase = 0x0CB4A000;
constexpr uint32_t kPastMessageBase = 0x0CB4A000;
constexpr uint32_t kVellgroveMessageBase = 0x0CB46000;

// How one field's files are laid out.
struct FieldMessageFormat {
    uint32_t walkerEntries; // K
    uint32_t buildBase;
    bool emptyEntries;      // a 0 address is an empty entry (the past)
};
extern const FieldMessageFormat OrlumbraMessageFormat, VellgroveMessageFormat, PastMessageFormat;

// A parsed file: its table points into `storage`, which the parser fills.
struct FieldMessageTable {
    HintTable table;
    HintTableEntry* entries;
    // Code strings stay in the file's bytes; page lists become null-ended
    // runs of text pointers, one run per alternative.
    const char** pageWords;
    uint16_t* scripts;
};

// Parses a loaded file of `bytes` (at most the field buffer's 49152) into
// native records allocated from the game heap. Null when any address points
// outside the file, the table does not fit or a string or list runs off the
// end: such a file is treated as missing. The result lives until
// FreeFieldMessages.
const HintTable* ParseFieldMessages(std::span<const uint8_t> bytes, const FieldMessageFormat& format);
void FreeFieldMessages();

// File names by field, character slot and language; null: no file.
const char* OrlumbraMessageFileName(uint32_t character, uint32_t language);
const char* VellgroveMessageFileName(uint32_t character, uint32_t language);
const char* PastMessageFileName(uint32_t character, uint32_t language);
// The name the last loader picked.
extern const char* FieldMessageFileName;

// Load the field's file (none is not an error), install both hint tables
// and create the field's area task.
void LoadOrlumbraMessages();
void LoadVellgroveMessages();
void LoadPastMessages();

// The default hint tables the fields install, by text language (the past has
// one for all languages; the Skarnhold fields only install theirs).
const HintTable* FieldDefaultHintTable(int field, uint32_t language);
