#pragma once
// The mission texts: per language 70 fixed 208-byte fields, 0-59 the mission
// briefings, 60 the clear message, 61 the text of a mission not yet found.
#include <cstdint>

constexpr int32_t kMissionTextsPerLanguage = 70;
constexpr int32_t kMissionTextLanguages = 5;
constexpr int32_t kMissionTextFieldSize = 208;
constexpr int32_t kMissionClearText = 60;
constexpr int32_t kMissionNotFoundText = 61;

// Zero-terminated text with line feeds, indexed language x 70 + text.
struct MissionTextFields {
    char fields[kMissionTextLanguages * kMissionTextsPerLanguage][kMissionTextFieldSize];
};
extern const MissionTextFields MissionTextTable;
