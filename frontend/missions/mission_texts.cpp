/*
 * Builds the table of all mission texts at compile time from the string literals below.
 * BuildMissionTexts starts from a zeroed table and, for each language, copies the 60 shared
 * briefings and then that language's clear and not-found messages into fixed-size fields. Readers
 * need no setup call: they index the finished constant by language and text number.
 */
#include "frontend/missions/mission_texts.h"

#include <cstddef>

namespace {

// The briefings read the same in every language for now.
constexpr const char* kBriefings[60] = {
    "Bring my lost friend\nback to Tidemarl, please!",
    "Collect 10 rings and\nreach the top of Glacimor!",
    "Pop all the balloons\nover Tidemarl!",
    "Take every flag\nhidden around Glacimor!",
    "Find the gold medallions\nin Tidemarl!",
    "Catch the big mechanical\nfish near Glacimor!",
    "Find what I lost\nsomewhere in Tidemarl.",
    "Reach the goal in Glacimor\nbefore time runs out!",
    "Carry the tired traveller\nhome to Tidemarl!",
    "Take the flags on\nthe heights of Glacimor!",
    "Bring my lost friend\nback to Gusteryn, please!",
    "Collect 10 rings and\nreach the top of Jackorra!",
    "Pop all the balloons\nover Gusteryn!",
    "Take every flag\nhidden around Jackorra!",
    "Find the gold medallions\nin Gusteryn!",
    "Catch the big mechanical\nfish near Jackorra!",
    "Find what I lost\nsomewhere in Gusteryn.",
    "Reach the goal in Jackorra\nbefore time runs out!",
    "Carry the tired traveller\nhome to Gusteryn!",
    "Take the flags on\nthe heights of Jackorra!",
    "Bring my lost friend\nback to Lumifair, please!",
    "Collect 10 rings and\nreach the top of Forgemaw!",
    "Pop all the balloons\nover Lumifair!",
    "Take every flag\nhidden around Forgemaw!",
    "Find the gold medallions\nin Lumifair!",
    "Catch the big mechanical\nfish near Forgemaw!",
    "Find what I lost\nsomewhere in Lumifair.",
    "Reach the goal in Forgemaw\nbefore time runs out!",
    "Carry the tired traveller\nhome to Lumifair!",
    "Take the flags on\nthe heights of Forgemaw!",
    "Bring my lost friend\nback to Rushvane, please!",
    "Collect 10 rings and\nreach the top of Steamvault!",
    "Pop all the balloons\nover Rushvane!",
    "Take every flag\nhidden around Steamvault!",
    "Find the gold medallions\nin Rushvane!",
    "Catch the big mechanical\nfish near Steamvault!",
    "Find what I lost\nsomewhere in Rushvane.",
    "Reach the goal in Steamvault\nbefore time runs out!",
    "Carry the tired traveller\nhome to Rushvane!",
    "Take the flags on\nthe heights of Steamvault!",
    "Bring my lost friend\nback to Cindrel, please!",
    "Collect 10 rings and\nreach the top of Vellgrove!",
    "Pop all the balloons\nover Cindrel!",
    "Take every flag\nhidden around Vellgrove!",
    "Find the gold medallions\nin Cindrel!",
    "Catch the big mechanical\nfish near Vellgrove!",
    "Find what I lost\nsomewhere in Cindrel.",
    "Reach the goal in Vellgrove\nbefore time runs out!",
    "Carry the tired traveller\nhome to Cindrel!",
    "Take the flags on\nthe heights of Vellgrove!",
    "Bring my lost friend\nback to Aerolune, please!",
    "Collect 10 rings and\nreach the top of Skarnhold!",
    "Pop all the balloons\nover Aerolune!",
    "Take every flag\nhidden around Skarnhold!",
    "Find the gold medallions\nin Aerolune!",
    "Catch the big mechanical\nfish near Skarnhold!",
    "Find what I lost\nsomewhere in Aerolune.",
    "Reach the goal in Skarnhold\nbefore time runs out!",
    "Carry the tired traveller\nhome to Aerolune!",
    "Take the flags on\nthe heights of Skarnhold!",
};

// Language 0 is double-byte text (code page 949), languages 1-4 single-byte
// text (code page 1252).
constexpr const char* kClearMessages[kMissionTextLanguages] = {
    "\271\314\274\307 \305\254\270\256\276\356!",
    "Mission Clear!",
    "Mission Clear!",
    "Mission Clear!",
    "Mission Clear!",
};
// Octal escapes fix the bytes whatever the encoding of the source file. An octal escape ends after
// three digits, so in "trouv\351e" the last e stays a letter; a hexadecimal escape would have
// taken it as another digit.
constexpr const char* kNotFoundMessages[kMissionTextLanguages] = {
    "\303\243\300\273 \274\366 \276\370\275\300\264\317\264\331!",
    "Not found!",
    "Pas trouv\351e !",
    "No disponible",
    "Keine Daten",
};

// Writes no terminator itself and relies on the field being zeroed beforehand. At most 207
// characters are copied, so the last byte stays zero and a longer text is cut instead of running
// into the next field.
constexpr void CopyField(char* field, const char* text) {
    for (int32_t i = 0; i < kMissionTextFieldSize - 1 && text[i] != '\0'; ++i) field[i] = text[i];
}

constexpr MissionTextFields BuildMissionTexts() {
    // The empty braces zero every field. This supplies the terminators CopyField leaves out, and
    // makes texts 62 to 69 of each language read as empty strings.
    MissionTextFields t{};
    for (int32_t language = 0; language < kMissionTextLanguages; ++language) {
        // Points at the language's first field: language 2 starts at 2 x 70 = 140, so its clear
        // message lands in field 200 and its not-found message in 201.
        char (*fields)[kMissionTextFieldSize] = &t.fields[language * kMissionTextsPerLanguage];
        // The literal 60 matches the size of kBriefings and the number of the clear message; more
        // briefings would need all three changed together, or they would overwrite the messages.
        for (int32_t m = 0; m < 60; ++m) CopyField(fields[m], kBriefings[m]);
        CopyField(fields[kMissionClearText], kClearMessages[language]);
        CopyField(fields[kMissionNotFoundText], kNotFoundMessages[language]);
    }
    return t;
}

} // namespace

// constinit makes the build fail if the table could not be computed at compile time, so code that
// runs during static initialization already finds it filled. It takes 350 fields of 208 bytes,
// 72800 bytes in all.
constinit const MissionTextFields MissionTextTable = BuildMissionTexts();
